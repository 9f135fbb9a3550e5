/*
 * Converts an export model into a tinygltf model and writes it as one file. Build encodes each
 * picture a material uses as JPEG and adds materials in the export model's order, so a primitive's
 * material index carries over unchanged. It then turns each non-empty node into a mesh and a node
 * of one scene. A BufferBuilder appends every image and vertex array to a single buffer, giving
 * each its own view and, for vertex data, an accessor. WriteGltf checks the extension, builds the
 * model, serialises it to memory and then writes the file atomically.
 */
#include "export/GltfWriter.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/UtilFunctions.h"
#include "platform/Bitmap.h"
#include "platform/Jpeg.h"

namespace ardelio::exporter {

namespace {

constexpr int kJpegQuality = 90;

// One buffer for everything; each view starts on a 4-byte boundary as accessors need.
class BufferBuilder {
public:
    // The single buffer is created here, so every view refers to buffer 0.
    explicit BufferBuilder(tinygltf::Model& model) : model_(model) { model_.buffers.emplace_back(); }

    int AddView(const void* data, std::size_t size, int target) {
        auto& bytes = model_.buffers[0].data;
        // The buffer is padded with zeros before each view: a buffer of 7 bytes grows to 8, and
        // the view starts at offset 8.
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bytes.size();
        view.byteLength = size;
        view.target = target;
        const auto* first = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), first, first + size);
        model_.bufferViews.push_back(view);
        return static_cast<int>(model_.bufferViews.size()) - 1;
    }

    int AddFloats(const std::vector<float>& values, int components, int type, bool withBounds) {
        tinygltf::Accessor accessor;
        accessor.bufferView =
            AddView(values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        // The count is per element: 12 floats with 3 components make 4 accessor entries.
        accessor.count = values.size() / components;
        accessor.type = type;
        // Bounds are asked for positions, since glTF requires min and max on POSITION accessors.
        // Each float goes to axis i % components, so (1, 5, 2, 3, 0, 4) gives a minimum of (1, 0,
        // 2) and a maximum of (3, 5, 4).
        if (withBounds) {
            accessor.minValues.assign(components, std::numeric_limits<double>::max());
            accessor.maxValues.assign(components, std::numeric_limits<double>::lowest());
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::size_t axis = i % components;
                accessor.minValues[axis] = std::min<double>(accessor.minValues[axis], values[i]);
                accessor.maxValues[axis] = std::max<double>(accessor.maxValues[axis], values[i]);
            }
        }
        model_.accessors.push_back(accessor);
        return static_cast<int>(model_.accessors.size()) - 1;
    }

private:
    tinygltf::Model& model_;
};

std::vector<std::uint8_t> JpegOf(const RgbImage& image) {
    Bitmap bitmap(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        // Rows are read width*3 bytes apart with no padding, in the image's top-down order.
        const std::uint8_t* in = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
        for (int x = 0; x < image.width; ++x) {
            // Red and blue are exchanged for each pixel, so the bitmap's scan lines receive the
            // channels in the reverse of the RgbImage's order.
            row[x * 3] = in[x * 3 + 2];
            row[x * 3 + 1] = in[x * 3 + 1];
            row[x * 3 + 2] = in[x * 3];
        }
    }
    return EncodeJpeg(bitmap, kJpegQuality);
}

tinygltf::Material MaterialOf(const ExportMaterial& material, int texture) {
    tinygltf::Material out;
    out.name = material.name;
    auto& pbr = out.pbrMetallicRoughness;
    pbr.baseColorFactor.assign(material.colour.begin(), material.colour.end());
    if (texture >= 0) pbr.baseColorTexture.index = texture;
    // Tiles and furniture are dielectric; a mirror is a polished metal, glass a smooth dielectric.
    pbr.metallicFactor = material.mirror ? 1.0 : 0.0;
    pbr.roughnessFactor = material.mirror || material.glass ? 0.05 : 0.5;
    // Any opacity below 1 switches the material to blending; a fully opaque material keeps glTF's
    // default opaque mode.
    if (material.colour[3] < 1) out.alphaMode = "BLEND";
    // The view shows both sides of every face.
    out.doubleSided = true;
    return out;
}

// Empty on success.
std::string Build(const ExportModel& source, tinygltf::Model& model) {
    model.asset.version = "2.0";
    model.asset.generator = "Ardelio";
    BufferBuilder buffer(model);

    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    sampler.wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT;
    sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
    model.samplers.push_back(sampler);

    // Textures that no material uses stay out: a validator counts them as unused.
    std::vector<int> textureIndex(source.textures.size(), -1);
    // Each texture a material refers to is encoded once. textureIndex maps an export texture index
    // to its glTF texture and stays −1 until that texture is encoded, so a second material with
    // the same picture reuses it.
    for (const auto& material : source.materials) {
        if (material.texture < 0 || material.texture >= static_cast<int>(source.textures.size()) ||
            textureIndex[material.texture] >= 0)
            continue;
        const ExportTexture& picture = source.textures[material.texture];
        const std::vector<std::uint8_t> jpeg = JpegOf(picture.pixels);
        // One picture that fails to encode ends the whole export.
        if (jpeg.empty()) return "cannot encode the picture " + picture.name;
        tinygltf::Image image;
        image.mimeType = "image/jpeg";
        // Images are stored as buffer views rather than as separate files, so both .glb and .gltf
        // carry them inside.
        image.bufferView = buffer.AddView(jpeg.data(), jpeg.size(), 0);
        model.images.push_back(image);
        tinygltf::Texture texture;
        texture.name = picture.name;
        // Every texture uses the one repeating sampler, so tile pictures repeat when coordinates
        // pass 1.
        texture.sampler = 0;
        texture.source = static_cast<int>(model.images.size()) - 1;
        model.textures.push_back(texture);
        textureIndex[material.texture] = static_cast<int>(model.textures.size()) - 1;
    }
    for (const auto& material : source.materials)
        model.materials.push_back(
            MaterialOf(material, material.texture >= 0 ? textureIndex[material.texture] : -1));

    tinygltf::Scene scene;
    scene.name = "room";
    for (const auto& node : source.nodes) {
        tinygltf::Mesh mesh;
        mesh.name = node.name;
        for (const auto& primitive : node.primitives) {
            if (primitive.positions.empty()) continue;
            tinygltf::Primitive out;
            out.mode = TINYGLTF_MODE_TRIANGLES;
            // Material indices pass through unchanged because the materials were added above in
            // the export model's order.
            out.material = primitive.material;
            out.attributes["POSITION"] = buffer.AddFloats(primitive.positions, 3, TINYGLTF_TYPE_VEC3, true);
            out.attributes["NORMAL"] = buffer.AddFloats(primitive.normals, 3, TINYGLTF_TYPE_VEC3, false);
            if (!primitive.texCoords.empty())
                out.attributes["TEXCOORD_0"] =
                    buffer.AddFloats(primitive.texCoords, 2, TINYGLTF_TYPE_VEC2, false);
            mesh.primitives.push_back(std::move(out));
        }
        if (mesh.primitives.empty()) continue;
        model.meshes.push_back(std::move(mesh));
        tinygltf::Node out;
        out.name = node.name;
        out.mesh = static_cast<int>(model.meshes.size()) - 1;
        model.nodes.push_back(std::move(out));
        scene.nodes.push_back(static_cast<int>(model.nodes.size()) - 1);
    }
    // Without a node nothing is written, and an existing file is left untouched.
    if (model.nodes.empty()) return "the design has nothing to export";
    model.scenes.push_back(std::move(scene));
    model.defaultScene = 0;
    // The sampler is dropped when no texture refers to it, for the same reason unused textures are
    // left out.
    if (model.samplers.size() && model.textures.empty()) model.samplers.clear();
    return {};
}

}  // namespace

bool IsGltfPath(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    return EqualsIgnoringCase(extension, ".glb") || EqualsIgnoringCase(extension, ".gltf");
}

std::string WriteGltf(const ExportModel& source, const std::string& path) {
    if (!IsGltfPath(path)) return path + ": the file name must end in .glb or .gltf";
    // The extension alone chooses binary or JSON; IsGltfPath has already ruled out any other
    // extension.
    const bool binary = EqualsIgnoringCase(std::filesystem::path(path).extension().string(), ".glb");
    tinygltf::Model model;
    if (std::string error = Build(source, model); !error.empty()) return error;
    std::ostringstream bytes;
    tinygltf::TinyGLTF writer;
    // The model goes to memory first as compact JSON, so a failure here leaves no partial file.
    if (!writer.WriteGltfSceneToStream(&model, bytes, false, binary)) return "cannot write the model";
    const std::string text = std::move(bytes).str();
    if (!WriteFileAtomically(path, text.data(), text.size())) return "cannot write " + path;
    return {};
}

}  // namespace ardelio::exporter
