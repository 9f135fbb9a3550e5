/*
 * Writes a model in two passes. First every layer's corners are quantised to 16-bit integers,
 * shared within the layer through a map, and turned into quads of indices with a mask per face; a
 * model over any limit fails here, before any byte is written. Then a Writer emits the header,
 * each layer's fixed record and its arrays, little-endian. SaveDwxFile builds the bytes in memory,
 * optionally gzips them, and writes the file atomically.
 */
#include "view3d/DwxWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "GlobalClasses/Encoding.h"

namespace ardelio {

namespace {

// Caps vertices and faces per layer so counts and indices fit their 16-bit fields.
constexpr int kMaxCount = 32000;

class Writer {
public:
    explicit Writer(ByteStream& out) : out_(out) {}
    bool ok() const { return ok_; }
    // The flag is sticky: once a write fails, the && skips all later writes, and ok() tells
    // whether everything went out.
    void Bytes(const void* p, std::size_t n) { ok_ = ok_ && out_.WriteAll(p, n); }
    void Zeros(std::size_t n) {
        static const std::uint8_t zeros[64] = {};
        while (n > 0) {
            const std::size_t step = std::min(n, sizeof zeros);
            Bytes(zeros, step);
            n -= step;
        }
    }
    void U8(std::uint8_t v) { Bytes(&v, 1); }
    // Bytes are split by hand, so the file is little-endian whatever the host's byte order.
    void U16(std::uint16_t v) {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        Bytes(b, 2);
    }
    void U32(std::uint32_t v) {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        Bytes(b, 4);
    }
    void F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }

private:
    ByteStream& out_;
    bool ok_ = true;
};

// Clamps to 0..1 and rounds, so 0.5 becomes 127.5 and then 128.
std::uint8_t ColourByte(float c) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

float ChooseDivisor(const TObject3D& model) {
    double largest = 0;
    for (const auto& layer : model.layers)
        for (const auto& face : layer->faces)
            for (const auto& v : face->vertices)
                largest = std::max({largest, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (largest <= 32767) return 1.0f;
    // With a largest coordinate of 65534, the divisor is 0.5 * 0.9999 = 0.49995, and 65534 scales
    // to about 32764. The 0.9999 margin keeps rounding from passing 32767.
    return static_cast<float>(32767.0 / largest) * 0.9999f;
}

std::int16_t Quantise(double value, float divisor) {
    const double scaled = std::nearbyint(value * divisor);
    // The clamp keeps the conversion to int16 in range for values that still overflow, for
    // instance with a divisor the caller chose.
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

}  // namespace

bool WriteDwx(const TObject3D& model, ByteStream& out, float divisor) {
    // The layer count is written as a single byte.
    if (model.layers.size() > 255) return false;
    // Zero, negative, NaN and infinite divisors all fall back to the automatic choice.
    if (!(divisor > 0) || !std::isfinite(divisor)) divisor = ChooseDivisor(model);

    // Index every layer first so that nothing is written for a model that cannot be stored.
    struct LayerData {
        std::vector<std::array<std::int16_t, 3>> vertices;
        std::vector<std::array<std::uint16_t, 4>> faces;
        std::vector<std::uint8_t> masks;
    };
    std::vector<LayerData> data(model.layers.size());
    for (std::size_t l = 0; l < model.layers.size(); ++l) {
        const auto& layer = *model.layers[l];
        LayerData& d = data[l];
        if (layer.faces.size() > kMaxCount) return false;
        std::unordered_map<std::uint64_t, std::uint16_t> index;
        for (const auto& face : layer.faces) {
            std::array<std::uint16_t, 4> corners{};
            std::uint8_t mask = 0;
            for (int c = 0; c < 4; ++c) {
                const Point3& v = face->vertices[c];
                const std::array<std::int16_t, 3> q = {Quantise(v.x, divisor), Quantise(v.y, divisor),
                                                       Quantise(v.z, divisor)};
                // Each coordinate goes through uint16 before shifting so negative values are not
                // sign-extended into the other fields; the three fill 48 bits.
                const std::uint64_t key = std::uint64_t{static_cast<std::uint16_t>(q[0])} << 32 |
                                          std::uint64_t{static_cast<std::uint16_t>(q[1])} << 16 |
                                          static_cast<std::uint16_t>(q[2]);
                // The candidate index is the vertex's future position, used only if the key is
                // new. The limit is checked before the push, so index 32000 is never stored.
                auto [it, added] = index.try_emplace(key, static_cast<std::uint16_t>(d.vertices.size()));
                if (added) {
                    if (d.vertices.size() >= kMaxCount) return false;
                    d.vertices.push_back(q);
                }
                corners[c] = it->second;
                // Bit c is set when corner c's edge flag is false.
                if (!v.edge) mask |= static_cast<std::uint8_t>(1 << c);
            }
            d.faces.push_back(corners);
            d.masks.push_back(mask);
        }
    }

    Writer w(out);
    // Header: the three letters, the version as one byte (201), six zero bytes, a zero record
    // count, the divisor's float bits, twelve zero bytes, then the layer count.
    w.Bytes("DWX", 3);
    w.U8(kDwxWriteVersion);
    w.Zeros(6);
    w.U32(0);  // no records in the skipped block
    w.F32(divisor);
    w.Zeros(12);
    w.U8(static_cast<std::uint8_t>(model.layers.size()));
    for (std::size_t l = 0; l < model.layers.size(); ++l) {
        const auto& parameters = model.layers[l]->parameters;
        char name[32] = {};
        // The name is converted to code page 1250 and cut or zero-padded to 32 bytes, so a name of
        // 32 bytes or more has no terminating zero.
        const std::string encoded = Utf8ToCp1250(parameters.name);
        std::memcpy(name, encoded.data(), std::min(encoded.size(), sizeof name));
        w.Bytes(name, sizeof name);
        const std::uint8_t colour[4] = {ColourByte(parameters.colour.x), ColourByte(parameters.colour.y),
                                        ColourByte(parameters.colour.z), 0};
        w.Bytes(colour, 4);
        w.Zeros(61);
        const LayerData& d = data[l];
        // These counts fit 16 bits because the first pass capped them at 32000.
        w.U16(static_cast<std::uint16_t>(d.vertices.size()));
        for (const auto& v : d.vertices)
            for (std::int16_t c : v)
                w.U16(static_cast<std::uint16_t>(c));
        w.U16(static_cast<std::uint16_t>(d.faces.size()));
        // All face masks come first, then all index quads in the same face order.
        w.Bytes(d.masks.data(), d.masks.size());
        for (const auto& f : d.faces)
            for (std::uint16_t i : f)
                w.U16(i);
    }
    return w.ok();
}

// A window of 15 + 16 asks zlib for a gzip wrapper. The output is sized by deflateBound plus a
// margin so that one Z_FINISH call ends the stream. Any other result yields an empty vector, which
// SaveDwxFile treats as failure.
std::vector<std::uint8_t> GzipBytes(const std::vector<std::uint8_t>& bytes) {
    z_stream z{};
    std::vector<std::uint8_t> out;
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
    out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(result == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

bool SaveDwxFile(const TObject3D& model, const std::string& path, bool gzip, float divisor) {
    MemoryStream stream;
    if (!WriteDwx(model, stream, divisor)) return false;
    // Without compression the memory stream's bytes are written unchanged.
    if (!gzip) return WriteFileAtomically(path, stream.Data().data(), stream.Data().size());
    const std::vector<std::uint8_t> packed = GzipBytes(stream.Data());
    return !packed.empty() && WriteFileAtomically(path, packed.data(), packed.size());
}

}  // namespace ardelio
