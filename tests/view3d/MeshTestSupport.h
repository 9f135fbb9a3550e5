/*
 * Builds model-file byte strings field by field in little-endian order. DwxHeader, AppendLayer and
 * DwxFile write the header, the divisor, the layer count and then each DwxLayerSpec in turn, with
 * fields that depend on the version. Load runs such bytes through TObject3D::LoadFromStream. P and
 * AddBox build geometry directly, and SharedGLContext with ARDELIO_REQUIRE_GL give GL tests one
 * current context or a skip.
 */
#pragma once
// Builders of model-file bytes and small models for the mesh tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "RequireGl.h"
#include "view3d/Object3D.h"
#include "view3d/OffscreenContext.h"

namespace ardelio::testing {

// One layer as written: each vertex is three signed 16-bit coordinates, each face four 16-bit
// vertex indices, and each mask one byte per face.
struct DwxLayerSpec {
    std::string name;  // bytes as stored (Windows-1250)
    std::uint8_t colour[4] = {0, 0, 0, 0};
    std::vector<std::array<std::int16_t, 3>> vertices;
    std::vector<std::array<std::uint16_t, 4>> faces;
    std::vector<std::uint8_t> masks;  // written for version 201 and above
};

class Bytes {
public:
    std::vector<std::uint8_t> data;
    Bytes& Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    Bytes& Zeros(std::size_t n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Bytes& U8(std::uint8_t v) { return Raw(&v, 1); }
    // The low byte is written first.
    Bytes& U16(std::uint16_t v) {
        const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
        return Raw(b, 2);
    }
    Bytes& I32(std::int32_t v) {
        // The cast to unsigned keeps the bit pattern, so the shifts on negative values are well
        // defined.
        const auto u = static_cast<std::uint32_t>(v);
        const std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16),
                                   std::uint8_t(u >> 24)};
        return Raw(b, 4);
    }
    Bytes& F32(float v) {
        std::int32_t bits;
        // The float's bits are copied into an integer, so its exact bit pattern is written.
        std::memcpy(&bits, &v, 4);
        return I32(bits);
    }
};

// Header up to (not including) the divisor; version 202+ gets four empty blocks.
inline Bytes DwxHeader(int version, const char* magic = "DWX") {
    Bytes b;
    // Three magic bytes, then one version byte (values above 255 wrap) and six zero bytes.
    b.Raw(magic, 3).U8(static_cast<std::uint8_t>(version)).Zeros(6);
    if (version >= 202) {
        for (int i = 0; i < 4; ++i)
            b.I32(0);
    } else {
        b.I32(0);
    }
    return b;
}

inline void AppendLayer(Bytes& b, int version, const DwxLayerSpec& layer) {
    char name[32] = {};
    // The name field is 32 bytes padded with zeros; a longer name is cut to 32 bytes with no
    // terminator.
    std::memcpy(name, layer.name.data(), std::min<std::size_t>(32, layer.name.size()));
    // After the name come the four colour bytes and then 61 zero bytes.
    b.Raw(name, 32).Raw(layer.colour, 4).Zeros(61);
    // Counts are 16-bit, so more than 65535 vertices or faces would wrap.
    b.U16(static_cast<std::uint16_t>(layer.vertices.size()));
    for (const auto& v : layer.vertices)
        for (auto c : v)
            b.U16(static_cast<std::uint16_t>(c));
    b.U16(static_cast<std::uint16_t>(layer.faces.size()));
    // From version 201 on, one mask byte per face comes before the indices; faces beyond the end
    // of masks get 0.
    if (version >= 201) {
        for (std::size_t i = 0; i < layer.faces.size(); ++i)
            b.U8(i < layer.masks.size() ? layer.masks[i] : 0);
    }
    for (const auto& f : layer.faces)
        for (auto i : f)
            b.U16(i);
}

inline std::vector<std::uint8_t> DwxFile(int version, const std::vector<DwxLayerSpec>& layers,
                                         float divisor = 1.0f) {
    Bytes b = DwxHeader(version);
    // The divisor is written as a float, then twelve zero bytes, then the layer count as a single
    // byte.
    b.F32(divisor).Zeros(12).U8(static_cast<std::uint8_t>(layers.size()));
    for (const auto& layer : layers)
        AppendLayer(b, version, layer);
    return b.data;
}

inline DwxLayerSpec UnitQuadLayer(std::string name = "blat", std::uint8_t mask = 0) {
    DwxLayerSpec layer;
    layer.name = std::move(name);
    layer.colour[0] = 255;
    layer.colour[1] = 128;
    layer.colour[2] = 0;
    // A 100 by 100 square at height 30, with its corner at (10, 20).
    layer.vertices = {{{10, 20, 30}}, {{110, 20, 30}}, {{110, 120, 30}}, {{10, 120, 30}}};
    layer.faces = {{{0, 1, 2, 3}}};
    layer.masks = {mask};
    return layer;
}

inline bool Load(TObject3D& model, const std::vector<std::uint8_t>& bytes) {
    MemoryStream stream(bytes);
    return model.LoadFromStream(stream);
}

inline Point3 P(double x, double y, double z) {
    return Point3(x, y, z, true);
}

// An axis-aligned box as six outward faces in one layer.
inline void AddBox(TObject3DLayer& layer, double x0, double y0, double z0, double x1, double y1, double z1) {
    layer.AddQuad(P(x0, y0, z0), P(x0, y1, z0), P(x1, y1, z0), P(x1, y0, z0));  // bottom
    layer.AddQuad(P(x0, y0, z1), P(x1, y0, z1), P(x1, y1, z1), P(x0, y1, z1));  // top
    layer.AddQuad(P(x0, y0, z0), P(x1, y0, z0), P(x1, y0, z1), P(x0, y0, z1));
    layer.AddQuad(P(x1, y0, z0), P(x1, y1, z0), P(x1, y1, z1), P(x1, y0, z1));
    layer.AddQuad(P(x1, y1, z0), P(x0, y1, z0), P(x0, y1, z1), P(x1, y1, z1));
    layer.AddQuad(P(x0, y1, z0), P(x0, y0, z0), P(x0, y0, z1), P(x0, y1, z1));
}

// One offscreen context for the whole test program, made current; none when EGL cannot be had.
inline OffscreenGLContext* SharedGLContext(std::string* why = nullptr) {
    // Function-local statics: the context is made on the first call and lives until the program
    // ends, and reason keeps the failure text for later callers.
    static std::string reason;
    static std::unique_ptr<OffscreenGLContext> context = OffscreenGLContext::Create(64, 64, &reason);
    // The context is made current on every call, so a test that switched contexts gets the shared
    // one back.
    if (context) context->MakeCurrent();
    if (why) *why = reason;
    return context.get();
}

// GTEST_SKIP must run in the test body itself, hence a macro.
#define ARDELIO_REQUIRE_GL(ctx)                                 \
    std::string ctx##Why;                                       \
    auto* ctx = ::ardelio::testing::SharedGLContext(&ctx##Why); \
    if (!ctx) ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL context (EGL, Mesa surfaceless): " << ctx##Why

}  // namespace ardelio::testing
