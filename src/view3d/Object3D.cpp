/*
 * Turns model files into layers of four-corner faces and reshapes, queries and places the
 * resulting object. LoadFromFile picks a plain or a gzip stream. LoadFromStream checks the header,
 * skips the blocks it does not use, reads the coordinate divisor and hands each layer record to
 * ReadLayer, then moves the geometry to the origin and sets flat normals. The other methods work
 * on those layers in millimetres: the bounding box, scaling and baked rotation, glass ordering,
 * textures, and plan footprint and height queries. ModelTransform turns position, size, mirroring
 * and rotation into the matrix the view draws with. PrepareElementModel fixes the order of those
 * steps for a freshly loaded element.
 */
#include "view3d/Object3D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/GzipReader.h"
#include "GlobalClasses/UtilFunctions.h"
#include "view3d/TextCase.h"
#include "view3d/TextureManager.h"

namespace ardelio {

namespace {

// Upper bound on a layer's vertex and face counts; the 16-bit fields could hold up to 65535, and
// any count above this fails the layer.
constexpr int kMaxCount = 32000;
// Coordinates beyond this (a broken divisor) would overflow the float arithmetic downstream.
constexpr double kMaxCoordinate = 1e7;

// Little-endian reads over a stream; every read fails softly at the end of the stream.
class Reader {
public:
    // Holds the stream by reference, so the stream must outlive the reader.
    explicit Reader(ByteStream& stream) : stream_(stream) {}

    bool Bytes(void* dst, std::size_t n) { return stream_.ReadExact(dst, n); }
    // Checks what remains before seeking, so a length running past the end fails instead of moving
    // the position beyond the data.
    bool Skip(std::uint64_t n) {
        if (stream_.Remaining() < n) return false;
        stream_.Seek(stream_.Position() + n);
        return true;
    }
    bool U8(std::uint8_t& v) { return Bytes(&v, 1); }
    bool U16(std::uint16_t& v) {
        std::uint8_t b[2];
        if (!Bytes(b, 2)) return false;
        // Low byte first: bytes 34 12 give 0x1234.
        v = static_cast<std::uint16_t>(b[0] | b[1] << 8);
        return true;
    }
    bool I32(std::int32_t& v) {
        std::uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        // Each byte is widened before shifting so that b[3] << 24 is unsigned arithmetic; the cast
        // then reads the top bit as the sign, so FF FF FF FF gives −1.
        v = static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                                      std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
        return true;
    }
    // A count that must not be negative.
    bool Count(std::uint64_t& v) {
        std::int32_t n;
        // A negative count is rejected here, so converting it to 64 bits can never produce an
        // enormous length.
        if (!I32(n) || n < 0) return false;
        v = static_cast<std::uint64_t>(n);
        return true;
    }
    bool F32(float& v) {
        std::int32_t bits;
        if (!I32(bits)) return false;
        static_assert(sizeof(float) == 4);
        // Copies the bit pattern into the float rather than converting the integer's value.
        std::memcpy(&v, &bits, 4);
        return true;
    }

private:
    ByteStream& stream_;
};

// The blocks between the header and the divisor, skipped by length.
bool SkipVersionBlocks(Reader& in, int version) {
    std::uint64_t count = 0;
    // Versions below 202 have one block of 12-byte records.
    if (version < 202) return in.Count(count) && in.Skip(count * 12);
    // Fixed record size per block; block 2 has records of varying length, so its entry is 0 and it
    // is walked record by record below.
    const std::uint64_t recordSizes[4] = {56, 48, 0, 72};
    for (int block = 0; block < 4; ++block) {
        if (!in.Count(count)) return false;
        for (std::uint64_t e = 0; e < count; ++e) {
            std::uint64_t k = 0;
            // Every entry starts with 36 bytes and then the count of its records.
            if (!in.Skip(36) || !in.Count(k)) return false;
            if (block != 2) {
                if (!in.Skip(k * recordSizes[block])) return false;
                continue;
            }
            for (std::uint64_t s = 0; s < k; ++s) {
                std::uint64_t m = 0;
                // A block-2 record is a count m, 25 bytes, then m items of 32 bytes.
                if (!in.Count(m) || !in.Skip(25) || !in.Skip(m * 32)) return false;
            }
        }
    }
    return true;
}

std::uint16_t U16At(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// One layer record; false (and nothing appended) when it is broken.
bool ReadLayer(Reader& in, int version, double divisor, TObject3DLayer& layer) {
    // One byte longer than the field and zeroed, so strlen stops within 33 bytes even when all 32
    // name bytes are non-zero.
    char name[33] = {};
    std::uint8_t colour[4];
    if (!in.Bytes(name, 32) || !in.Bytes(colour, 4) || !in.Skip(61)) return false;
    layer.parameters.name = Cp1250ToUtf8(std::string_view(name, std::strlen(name)));
    layer.parameters.colour = Vector3f{colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f};

    std::uint16_t vertexCount = 0;
    if (!in.U16(vertexCount) || vertexCount > kMaxCount) return false;
    // Vertices are read in one piece: three 16-bit coordinates, 6 bytes each.
    std::vector<std::uint8_t> raw(std::size_t{vertexCount} * 6);
    if (!in.Bytes(raw.data(), raw.size())) return false;
    std::vector<Point3> vertices(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const std::uint8_t* p = raw.data() + i * 6;
        // The 16-bit cast restores the sign before dividing: the bytes 18 FC are −1000, which
        // gives −100 with a divisor of 10.
        const double x = static_cast<std::int16_t>(U16At(p)) / divisor;
        const double y = static_cast<std::int16_t>(U16At(p + 2)) / divisor;
        const double z = static_cast<std::int16_t>(U16At(p + 4)) / divisor;
        // A tiny divisor such as 1e−6 turns 1000 into 1e9, so the layer fails here.
        if (std::fabs(x) > kMaxCoordinate || std::fabs(y) > kMaxCoordinate || std::fabs(z) > kMaxCoordinate)
            return false;
        vertices[i] = Point3(x, y, z, true);
    }

    std::uint16_t faceCount = 0;
    if (!in.U16(faceCount) || faceCount > kMaxCount) return false;
    std::vector<std::uint8_t> masks;
    // From version 201 on, one edge-mask byte per face comes before the index block.
    if (version >= 201) {
        masks.resize(faceCount);
        if (!in.Bytes(masks.data(), masks.size())) return false;
    }
    raw.resize(std::size_t{faceCount} * 8);
    if (!in.Bytes(raw.data(), raw.size())) return false;
    layer.faces.reserve(faceCount);
    for (std::size_t f = 0; f < faceCount; ++f) {
        auto face = std::make_unique<TFace3D>();
        for (int c = 0; c < 4; ++c) {
            const std::uint16_t index = U16At(raw.data() + f * 8 + c * 2);
            // Each face holds four 16-bit vertex indices; an index past the vertex list fails the
            // layer.
            if (index >= vertexCount) return false;
            face->vertices[c] = vertices[index];
        }
        face->ComputeNormal();
        if (!masks.empty())
            for (int c = 0; c < 4; ++c)
                face->vertices[c].edge = (masks[f] >> c & 1) == 0;
        layer.AddFace(std::move(face));
    }
    return true;
}

}  // namespace

void TObject3D::Reset() {
    name.clear();
    ClearLayers();
    smoothNormals = false;
    visible = true;
    castsShadow = true;
    restsOnOthers = false;
    firstPickName = 0;
}

void TObject3D::ClearLayers() {
    layers.clear();
    // Placement and sizes are zeroed as well, so a reload or copy starts from an empty box.
    position = rotation = targetSize = modelSize = Vector3f{};
    mirrorY = 0;
    fileName.clear();
}

bool TObject3D::LoadFromFile(const std::string& path) {
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    // A version byte at offset 3 means a plain model; anything else goes through the gzip reader.
    std::unique_ptr<MemoryStream> stream;
    unsigned char head[4] = {};
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        const bool full = std::fread(head, 1, 4, file) == 4;
        std::fclose(file);
        // The byte after the three-letter tag, checked against the range 200..204, decides that
        // the file is read as plain bytes; a short file or any other value goes to the gzip
        // reader.
        if (full && head[3] >= 200 && head[3] <= 204) {
            stream = std::make_unique<MemoryStream>();
            if (!ReadFileBytes(path, stream->Data())) return false;
        }
    }
    if (!stream) stream = ReadGzipFile(path);
    // The name is set before loading, so it holds the path even when loading fails; fileName is
    // set only on success.
    name = path;
    if (!LoadFromStream(*stream)) return false;
    fileName = path;
    return true;
}

bool TObject3D::LoadFromStream(ByteStream& stream) {
    try {
        // Rewinds so that a stream read before is parsed from its start.
        stream.Seek(0);
        Reader in(stream);
        char magic[3];
        if (!in.Bytes(magic, 3)) return false;
        const std::string_view m(magic, 3);
        // Only the whole tag in upper case or in lower case is accepted.
        if (m != "DWX" && m != "dwx") return false;
        std::uint8_t version = 0;
        if (!in.U8(version) || version < 200) return false;
        // Layers are cleared only after the tag and version pass, so an unrecognised stream leaves
        // the object as it was.
        ClearLayers();
        if (!in.Skip(6) || !SkipVersionBlocks(in, version)) return false;
        float divisor = 1.0f;
        // A divisor that cannot be read falls back to 1, though the 12-byte skip that follows then
        // fails the load.
        if (!in.F32(divisor)) divisor = 1.0f;
        // A zero or non-finite divisor would turn every coordinate into infinity.
        if (divisor == 0 || !std::isfinite(divisor)) divisor = 1.0f;
        std::uint8_t layerCount = 0;
        // The layer count is one byte, so an object has at most 255 layers from a file.
        if (!in.Skip(12) || !in.U8(layerCount)) return false;
        layers.reserve(layerCount);
        for (int i = 0; i < layerCount; ++i) {
            LayerPtr layer(new TObject3DLayer);
            layer->parameters.index = i;
            // A broken layer is dropped with its LayerPtr, while layers read before it stay in the
            // object.
            if (!ReadLayer(in, version, divisor, *layer)) return false;
            layers.push_back(std::move(layer));
        }
        // Shifts the box to start at zero, which also sets modelSize and targetSize to the loaded
        // extent.
        MoveToOrigin();
        SetNormals(false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TObject3D::CopyFrom(const TObject3D* source) {
    ClearLayers();
    // With no source, only the placement is reset; name and flags keep their old values.
    if (!source) return;
    position = source->position;
    rotation = source->rotation;
    targetSize = source->targetSize;
    modelSize = source->modelSize;
    smoothNormals = source->smoothNormals;
    name = source->name;
    mirrorY = source->mirrorY;
    castsShadow = source->castsShadow;
    restsOnOthers = source->restsOnOthers;
    int index = 0;
    for (const auto& from : source->layers) {
        TObject3DLayer* layer = AddLayer();
        layer->parameters = from->parameters;
        layer->faces.reserve(from->faces.size());
        for (const auto& face : from->faces)
            layer->AddFace(*face);
        // Set after the parameters are copied, because that copy brings the source layer's index.
        layer->parameters.index = index++;
    }
    // Recomputes the sizes from the copied faces, so targetSize ends up equal to modelSize rather
    // than the source's targetSize.
    ComputeBoundingBox();
}

TObject3DLayer* TObject3D::AddLayer() {
    layers.emplace_back(new TObject3DLayer);
    // A new layer's index is its position in the list.
    layers.back()->parameters.index = static_cast<int>(layers.size()) - 1;
    return layers.back().get();
}

TObject3DLayer* TObject3D::AddExistingLayer(TObject3DLayer* layer) {
    if (!layer) return nullptr;
    auto found =
        std::find_if(layers.begin(), layers.end(), [&](const LayerPtr& l) { return l.get() == layer; });
    // A layer already in the list is not added twice; only its index is refreshed.
    if (found == layers.end()) {
        layers.emplace_back(layer);
        found = layers.end() - 1;
    }
    layer->parameters.index = static_cast<int>(found - layers.begin());
    return layer;
}

bool TObject3D::RemoveLayer(TObject3DLayer* layer) {
    auto found =
        std::find_if(layers.begin(), layers.end(), [&](const LayerPtr& l) { return l.get() == layer; });
    if (found == layers.end()) return false;
    // Erasing runs LayerDeleter, which deletes the layer unless it is shared.
    layers.erase(found);
    return true;
}

int TObject3D::FindLayer(std::string_view layerName) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (EqualsIgnoringCase(layers[i]->parameters.name, layerName)) return static_cast<int>(i);
    return -1;
}

void TObject3D::SetRotation(float x, float y, float z) {
    // Any angle above 359 becomes 0: 360 and 400 both give 0, while negative angles pass
    // unchanged.
    auto wrap = [](float angle) { return angle > 359 ? 0.0f : angle; };
    rotation = Vector3f{wrap(x), wrap(y), wrap(z)};
}

void TObject3D::SetColour(int red, int green, int blue) {
    for (auto& layer : layers)
        layer->parameters.colour = Vector3f{red / 255.0f, green / 255.0f, blue / 255.0f};
}

void TObject3D::MirrorX(double x0) {
    for (auto& layer : layers)
        layer->MirrorX(x0);
}

Vector3f TObject3D::ComputeBoundingBox() {
    // Sentinels of ±100000: with no faces the sizes become 200000 on every axis and the minimum
    // returned is 100000.
    float minX = 100000, minY = 100000, minZ = 100000;
    float maxX = -100000, maxY = -100000, maxZ = -100000;
    for (const auto& layer : layers) {
        for (const auto& face : layer->faces) {
            for (const auto& v : face->vertices) {
                const float x = static_cast<float>(v.x), y = static_cast<float>(v.y),
                            z = static_cast<float>(v.z);
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
            }
        }
    }
    modelSize = Vector3f{std::fabs(maxX - minX), std::fabs(maxY - minY), std::fabs(maxZ - minZ)};
    targetSize = modelSize;
    return Vector3f{minX, minY, minZ};
}

// Subtracting the minimum corner makes the geometry span 0..modelSize on each axis.
void TObject3D::MoveToOrigin() {
    const Vector3f minimum = ComputeBoundingBox();
    for (auto& layer : layers) {
        for (auto& face : layer->faces) {
            for (auto& v : face->vertices) {
                v.x -= minimum.x;
                v.y -= minimum.y;
                v.z -= minimum.z;
            }
        }
    }
}

void TObject3D::ScaleToTarget() {
    // A zero model extent keeps factor 1 instead of dividing by zero; a target of 2000 over a
    // model of 1000 doubles that axis.
    auto factor = [](float target, float model) { return model != 0 ? target / model : 1.0f; };
    const Vector3f factors{factor(targetSize.x, modelSize.x), factor(targetSize.y, modelSize.y),
                           factor(targetSize.z, modelSize.z)};
    for (auto& layer : layers)
        layer->Scale(factors);
}

void TObject3D::BakeRotation() {
    // Turns about the middle of targetSize, so scaling must already be applied; rotation is then
    // zeroed so ModelTransform does not turn the object again.
    const Point3 centre(targetSize.x / 2.0, targetSize.y / 2.0, targetSize.z / 2.0);
    for (auto& layer : layers)
        layer->Rotate(rotation, &centre);
    rotation = Vector3f{};
}

void TObject3D::SetNormals(bool smooth) {
    smoothNormals = smooth;
    for (auto& layer : layers)
        layer->SetNormals(smooth);
}

void TObject3D::MoveGlassLayersBack() {
    auto isGlass = [&](std::size_t i) { return IsGlassLayerName(layers[i]->parameters.name); };
    // i walks from the front and j from the back. When i finds glass, j steps back past glass to
    // the last other layer and they swap, so [G, A, G, B] becomes [B, A, G, G]; the order among
    // layers is not kept.
    std::size_t i = 0, j = layers.size();
    for (; i < j; ++i) {
        if (!isGlass(i)) continue;
        do
            --j;
        while (j > i && isGlass(j));
        if (j > i) std::swap(layers[i], layers[j]);
    }
}

bool TObject3D::HasGlassLayer() const {
    return std::any_of(layers.begin(), layers.end(),
                       [](const LayerPtr& l) { return IsGlassLayerName(l->parameters.name); });
}

void TObject3D::StyleGlassAndMirrors() {
    // Every layer is styled before the reordering, so that glass layers passed over from the back
    // and mirrors exchanged to the front get their looks too.
    const Vector3f tint{178.5f / 255.0f, 178.5f / 255.0f, 204.0f / 255.0f};
    for (auto& layer : layers) {
        const std::string& layerName = layer->parameters.name;
        if (IsMirrorLayerName(layerName)) {
            layer->parameters.colour = tint;
        } else if (IsGlassLayerName(layerName)) {
            layer->parameters.colour = tint;
            layer->parameters.opacity = 70;
        }
    }
    MoveGlassLayersBack();
}

bool TObject3D::SetLayerTexture(TTextureManager* manager, int layerIndex, int textureId, int width,
                                int height) {
    TObject3DLayer* layer = Layer(layerIndex);
    // Fails without a manager, for a texture id of 0 or below, or for an index outside the layers.
    if (!manager || textureId <= 0 || !layer) return false;
    layer->parameters.textureId = textureId;
    layer->parameters.textureManager = manager;
    layer->BoxMapping(width, height);
    return true;
}

bool TObject3D::SetLayerTextureByName(TTextureManager* manager, int layerIndex,
                                      const std::string& textureFile, int width, int height) {
    TObject3DLayer* layer = Layer(layerIndex);
    if (!manager || !layer) return false;
    // An empty file name sets texture id 0, but the manager and box mapping are still applied.
    layer->parameters.textureId = textureFile.empty() ? 0 : manager->LoadTexture(textureFile);
    layer->parameters.textureManager = manager;
    layer->BoxMapping(width, height);
    return true;
}

Region TObject3D::FootprintRegion() const {
    double lowest = 100000;
    std::vector<const TFace3D*> bottom;
    for (const auto& layer : layers) {
        for (const auto& face : layer->faces) {
            for (const auto& v : face->vertices) {
                // Keeps the faces that reach the lowest z seen so far, judged at each face's first
                // vertex at or below it; a lower face restarts the list.
                if (v.z < lowest) {
                    lowest = v.z;
                    bottom.assign(1, face.get());
                    break;
                }
                if (v.z == lowest) {
                    bottom.push_back(face.get());
                    break;
                }
            }
        }
    }
    Region region = Region::Empty();
    for (const TFace3D* face : bottom) {
        PlanPoint corners[4];
        for (int c = 0; c < 4; ++c) {
            const Point3& v = face->vertices[c];
            // Plan corners shift x by +modelSize.x/2 and y by −modelSize.y/2, then truncate to
            // whole millimetres.
            corners[c] = PlanPoint{TruncateToInt(v.x + position.x + modelSize.x / 2.0),
                                   TruncateToInt(v.y + position.y - modelSize.y / 2.0)};
        }
        region = region.United(Region::Polygon(corners, PolygonFill::Alternate));
    }
    return region;
}

bool TObject3D::TopOverRegion(const Region& region, float& height) const {
    // Starts at −100000, so the first face that meets the region wins; when none meets, the result
    // is false and the height stays at −100000.
    height = -100000;
    bool found = false;
    for (const auto& layer : layers) {
        for (const auto& face : layer->faces) {
            double top = face->vertices[0].z;
            for (const auto& v : face->vertices)
                top = std::max(top, v.z);
            const float h = static_cast<float>(top + position.z);
            // A face no higher than the best so far is skipped before the costlier polygon test.
            if (!(h > height)) continue;
            PlanPoint corners[4];
            for (int c = 0; c < 4; ++c) {
                const Point3& v = face->vertices[c];
                corners[c] = PlanPoint{TruncateToInt(v.x + modelSize.x / 2.0 + position.x),
                                       TruncateToInt(v.y + position.y - modelSize.y / 2.0)};
            }
            if (Region::Polygon(corners, PolygonFill::Winding).Intersected(region).IsEmpty()) continue;
            height = h;
            found = true;
        }
    }
    return found;
}

Macierz4x4 TObject3D::ModelTransform() const {
    auto factor = [](float target, float model) { return model != 0 ? double{target} / model : 1.0; };
    Macierz4x4 m = Macierz4x4::Identity();
    m[0] = factor(targetSize.x, modelSize.x);
    m[5] = factor(targetSize.y, modelSize.y);
    m[10] = factor(targetSize.z, modelSize.z);

    // Moves the position toward zero by half the size: 1000 with size 400 gives 800, −1000 gives
    // −800, and 0 stays 0.
    auto centred = [](double p, double size) { return p > 0 ? p - size / 2 : p < 0 ? p + size / 2 : p; };
    const double px = centred(position.x, targetSize.x);
    double py = centred(position.y, targetSize.y);
    // Reflects about mirrorY and shifts back by the size: mirrorY 500, py 100 and size 200 give
    // 700.
    if (mirrorY != 0) py = py + (mirrorY - py) * 2 - targetSize.y;

    auto multiply = [&m](const Macierz4x4& b) {
        Macierz4x4 r;
        MatrixMultiply(r, m, b);
        m = r;
    };
    Macierz4x4 translate = Macierz4x4::Identity();
    // Millimetres become metres here, matching the metre centre used for the turns below.
    translate[12] = px * 0.001;
    translate[13] = py * 0.001;
    translate[14] = position.z * 0.001;
    multiply(translate);

    const double cx = targetSize.x / 2.0 * 0.001, cy = targetSize.y / 2.0 * 0.001,
                 cz = targetSize.z / 2.0 * 0.001;
    Macierz4x4 turn;
    if (mirrorY != 0) {
        // A mirrored object gets an extra half turn about the third axis, around its centre.
        MatrixRotateAbout(turn, 0, 0, 180, cx, cy, cz);
        multiply(turn);
    }
    MatrixRotateAbout(turn, rotation.x, rotation.y, rotation.z, cx, cy, cz);
    multiply(turn);
    return m;
}

void TObject3D::PushModelTransform() const {
    const Macierz4x4 m = ModelTransform();
    glPushMatrix();
    // Leaves the pushed matrix on the stack; the caller must pop it.
    glMultMatrixd(m.m);
}

double TObject3D::Area(double unitFactor) const {
    double sum = 0;
    for (const auto& layer : layers)
        sum += layer->Area(1);
    // Layer areas are summed in unit 1, and a factor of 0 is treated as 1.
    return sum / (unitFactor == 0 ? 1 : unitFactor);
}

void PrepareElementModel(TObject3D& model, const Vector3f& catalogueSize) {
    // Mirrors about the model's own middle, so the geometry stays within its box.
    model.MirrorX(model.modelSize.x / 2.0);
    model.SetColour(255, 255, 255);
    model.StyleGlassAndMirrors();
    model.targetSize = catalogueSize;
    // Scales before BakeRotation, whose turning centre is taken from targetSize.
    model.ScaleToTarget();
    model.SetRotation(0, 0, 180);
    model.BakeRotation();
    // Re-zeroes the box after the turn, which also resets modelSize and targetSize from the turned
    // geometry.
    model.MoveToOrigin();
}

}  // namespace ardelio
