// ardelio-cli model: inspecting element model files (".dwx").

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "GlobalClasses/GzipReader.h"
#include "cli/CliCommands.h"
#include "view3d/Object3D.h"

namespace ardelio::cli {

namespace {

// Loads a .dwx element model and prints its version, size and layer count, then one line per layer
// with its name, colour as 0–255 bytes, face count, rounded area and hidden-edge count. Only the
// "info FILE" form is accepted.
constexpr const char* kUsage = "Usage: ardelio-cli model info FILE\n";

int UsageError(std::string_view message) {
    return cli::UsageError("model", message, kUsage);
}

int ColourByte(float component) {
    // A component of 0.5 gives 127.5, which lround makes 128; 1.0 gives 255.
    return static_cast<int>(std::lround(component * 255.0f));
}

int HiddenEdges(const TObject3DLayer& layer) {
    int hidden = 0;
    for (const auto& face : layer.faces)
        for (const auto& v : face->vertices)
            hidden += v.edge ? 0 : 1;
    return hidden;
}

int Info(const std::string& path) {
    TObject3D model;
    if (!model.LoadFromFile(path)) {
        std::cerr << "ardelio-cli model: cannot load the model file " << path << '\n';
        return 1;
    }
    // The loader has checked the header; the version byte is the fourth of the (unpacked) stream.
    const auto stream = ReadGzipFile(path);
    // The file is read a second time to get the unpacked bytes; a stream shorter than four bytes
    // reports version 0.
    const int version = stream->Data().size() > 3 ? stream->Data()[3] : 0;
    std::printf("file: %s\nversion: %d\nsize: %.1f %.1f %.1f\nlayers: %zu\n", path.c_str(), version,
                model.modelSize.x, model.modelSize.y, model.modelSize.z, model.layers.size());
    for (std::size_t i = 0; i < model.layers.size(); ++i) {
        const TObject3DLayer& layer = *model.layers[i];
        const auto& colour = layer.parameters.colour;
        std::printf("layer %zu: name=%s colour=%d,%d,%d faces=%zu area=%lld hidden-edges=%d\n", i,
                    layer.parameters.name.c_str(), ColourByte(colour.x), ColourByte(colour.y),
                    ColourByte(colour.z), layer.faces.size(), std::llround(layer.Area(1)),
                    HiddenEdges(layer));
    }
    return 0;
}

}  // namespace

int RunModel(const Args& args) {
    // Exactly two arguments are needed, the word info and the file.
    if (args.size() != 2 || args[0] != "info") return UsageError("expected: info FILE");
    return Info(args[1]);
}

}  // namespace ardelio::cli
