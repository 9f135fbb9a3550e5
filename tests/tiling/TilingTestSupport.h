#pragma once
// A room in an offscreen 3D view, driven through the tiling controller, and tiles with pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "catalogue/Tile.h"
#include "platform/Jpeg.h"
#include "room/RoomTestSupport.h"
#include "scene/ObjectsManager.h"
#include "scene/SceneSetup.h"
#include "scene/TilingController.h"

namespace ardelio::testing {

// Tiles of the given sizes whose pictures lie in a folder of their own; each picture has the
// tile's proportions, so making a texture keeps the tile's sides as they are.
class TestTiles {
public:
    TestTiles()
        : folder_(std::filesystem::temp_directory_path() /
                  ("ardelio-tiling-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(folder_);
    }
    ~TestTiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TTile* Make(const std::string& name, int width, int height, Colour colour) {
        auto tile = std::make_unique<TTile>(nullptr);
        tile->name = name;
        tile->width = width;
        tile->height = height;
        Bitmap picture(width / 5, height / 5, colour);
        const std::vector<std::uint8_t> jpeg = EncodeJpeg(picture, 90);
        const std::string file = name + ".jpg";
        WriteFileAtomically((folder_ / file).string(), jpeg.data(), jpeg.size());
        tile->SetPicture(folder_.string() + "/", file);
        tiles_.push_back(std::move(tile));
        return tiles_.back().get();
    }

private:
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<TTile>> tiles_;
};

}  // namespace ardelio::testing
