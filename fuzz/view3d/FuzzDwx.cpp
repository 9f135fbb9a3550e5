// Model files from outside: the loader must turn any bytes into a clean true or false.
#include <cstddef>
#include <cstdint>

#include "GlobalClasses/ByteStream.h"
#include "view3d/Object3D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ardelio::MemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    ardelio::TObject3D model;
    if (model.LoadFromStream(stream)) {
        // What callers do next with a loaded model must hold up too.
        model.SetNormals(true);
        for (auto& layer : model.layers)
            layer->BoxMapping(300, 0);
        model.Area();
    }
    return 0;
}
