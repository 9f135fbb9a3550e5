#pragma once
// A room in an offscreen 3D view, driven through the tiling controller, and tiles with pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "catalogue/FlatTextTestSupport.h"
#include "catalogue/Tile.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Jpeg.h"
#include "platform/Paths.h"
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

// A tile catalogue of one tile, loaded from a data root of its own for the object's lifetime: the
// tile settings look a surface's registered tile up only while a catalogue is loaded.
class LoadedTileCatalogue {
public:
    LoadedTileCatalogue()
        : root_(std::filesystem::temp_directory_path() /
                ("ardelio-tile-catalogue-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(root_ / "data/TILES");
        SetDataRoot((root_ / "data").string());
        SetConfigDir((root_ / "config").string());
        const std::string tables =
            "<TABLE \"t_collections\">\n<TR>\n<TD \"ID\">1</TD>\n<TD \"PARENTID\">0</TD>\n"
            "<TD \"NAME\">Test</TD>\n<TD \"PRODUCER\">P</TD>\n</TR>\n</TABLE>\n"
            "<TABLE \"tiles\">\n<TR>\n<TD \"ID\">1</TD>\n<TD \"COLLECTION\">1</TD>\n"
            "<TD \"NAME\">T</TD>\n<TD \"PICTURE\">t.jpg</TD>\n<TD \"X\">250</TD>\n"
            "<TD \"Y\">400</TD>\n<TD \"PRICE\">1</TD>\n<TD \"TYPE\">2</TD>\n"
            "<TD \"COUNTING_METHOD\">0</TD>\n</TR>\n</TABLE>\n";
        loaded_ = WriteGzip((root_ / "data/TILES/tilesorv.db").string(), Db(tables)) &&
                  TTilesDBLoader::Instance().LoadTiles();
    }
    ~LoadedTileCatalogue() {
        TTilesDBLoader::DestroyInstance();
        SetDataRoot("");
        SetConfigDir("");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    LoadedTileCatalogue(const LoadedTileCatalogue&) = delete;
    LoadedTileCatalogue& operator=(const LoadedTileCatalogue&) = delete;
    bool Loaded() const { return loaded_; }

private:
    std::filesystem::path root_;
    bool loaded_ = false;
};

}  // namespace ardelio::testing
