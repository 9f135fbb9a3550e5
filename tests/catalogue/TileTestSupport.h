/*
 * Fixture and builders shared by the tile tests. TilesFixture points the data root and config
 * folder into a temporary directory of each test's own, installs scripted UI hooks, clears the
 * global parameters, fixes the decimal separator to a point, and sends tile retry waits to its
 * waits list. TearDown undoes each of these and destroys the loader and network instances, so no
 * state carries into the next test. The free functions build database rows with every column and a
 * two-colour JPEG whose halves the tests can still find after scaling.
 */
#pragma once
// Shared set-up of the tile catalogue tests: a data root and settings of their own, scripted
// user-interface hooks, tile databases written on the spot and tile pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FlatTextTestSupport.h"
#include "GlobalClasses/GlobalParameters.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/JPEGImageCustomSaver.h"
#include "catalogue/Tile.h"
#include "catalogue/TilesDBLoader.h"
#include "net/NetModule.h"
#include "net/TestServers.h"
#include "platform/Jpeg.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"

namespace ardelio::testing {

class TilesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(temp / "data");
        SetConfigDir(temp / "config");
        std::filesystem::create_directories(PicturesFolder());
        auto hooks = std::make_unique<ScriptedUiHooks>();
        ui = hooks.get();
        // The old hooks are kept so that TearDown can reinstall them.
        previousHooks = InstallUiHooks(std::move(hooks));
        GlobalParameters() = {};
        SetDecimalSeparator('.');
        // Each retry wait is handed to this hook, which records its length, so tests can count the
        // waits and sum them with TotalWait.
        TTile::SetRetryWait([this](int ms) { waits.push_back(ms); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before the fixture goes away.
        TTile::SetRetryWait(nullptr);
        TTilesDBLoader::DestroyInstance();
        DestroyNetModule();
        InstallUiHooks(std::move(previousHooks));
        SetDataRoot("");
        SetConfigDir("");
        GlobalParameters() = {};
        SetDecimalSeparator(0);
    }

    // Both folder paths end in a slash, so picture names are appended directly.
    std::string TilesFolder() const { return temp / "data/TILES/"; }
    std::string PicturesFolder() const { return TilesFolder() + "TILESPICT/"; }
    // The tile database of the local folder, gzip'd.
    void WriteDatabase(const std::string& body, const std::string& name = "tilesorv.db") {
        ASSERT_TRUE(WriteGzip(TilesFolder() + name, Db(body)));
    }
    int TotalWait() const {
        int total = 0;
        for (int w : waits)
            total += w;
        return total;
    }

    TempDir temp;
    ScriptedUiHooks* ui = nullptr;
    std::unique_ptr<UiHooks> previousHooks;
    std::vector<int> waits;
};

// A collections row and a tiles row with every column.
inline std::vector<std::string> Collection(const std::string& id, const std::string& parent,
                                           const std::string& name, const std::string& producer = "P") {
    // Values stay plain text, so tests can write malformed ones such as a non-numeric id.
    return {"ID=" + id, "PARENTID=" + parent, "NAME=" + name, "PRODUCER=" + producer};
}
inline std::vector<std::string> TileRow(const std::string& collection, const std::string& name,
                                        const std::string& picture = "t.jpg", const std::string& price = "1",
                                        const std::string& id = "1", const std::string& x = "300",
                                        const std::string& y = "600", const std::string& type = "2",
                                        const std::string& method = "0") {
    return {"ID=" + id, "COLLECTION=" + collection, "NAME=" + name, "PICTURE=" + picture,       "X=" + x,
            "Y=" + y,   "PRICE=" + price,           "TYPE=" + type, "COUNTING_METHOD=" + method};
}

// A picture of the given size: left half red, right half blue, as JPEG bytes.
inline std::vector<std::uint8_t> PictureJpeg(int width, int height) {
    // The bitmap is filled red, then repainted blue from column width/2 to the right edge.
    Bitmap bitmap(width, height, RgbColour(200, 30, 30));
    bitmap.FillRect(PlanRect{width / 2, 0, width, height}, RgbColour(30, 30, 200));
    return EncodeJpeg(bitmap, 95);
}
inline std::string AsString(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace ardelio::testing
