// Any bytes as a model file to import: the first byte picks the kind (OBJ, PLY, STL, OFF, glTF,
// binary glTF, Collada, 3DS, FBX, zip) and its top bit the up axis, the rest is the file. Reading must
// refuse or accept without crashing, and what it accepts must fit every size.
// Seeds: corpus_models/ beside this file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "catalogue/ModelImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kKinds[] = {".obj", ".ply", ".stl", ".off", ".gltf",
                                         ".glb", ".dae", ".3ds", ".fbx", ".zip"};
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("ardelio-fuzz-model-" + std::to_string(::getpid()) + kKinds[(data[0] & 0x7F) % std::size(kKinds)]))
            .string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    std::string error;
    try {
        if (auto model = ardelio::ReadModelFile(path, data[0] & 0x80, error)) {
            model->GuessedSizeMm();
            ardelio::FitToSize(*model->object, {600, 400, 800});
        }
    } catch (const std::bad_alloc&) {
        // Refused as the worker refuses it; libFuzzer's own memory limit catches the rest.
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
