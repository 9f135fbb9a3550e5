// Tile pictures: the scrambled file form both ways, previews and texture bitmaps, the short
// retry of an unreadable file, and pictures fetched from a real local catalogue server.

#include <gtest/gtest.h>

#include <filesystem>

#include "TileTestSupport.h"
#include "catalogue/TileTree.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Checks tile pictures from end to end: the saver's scrambled file form and its round trip, the
// previews and textures built from a decoded picture, the short retry of an unreadable file, and
// fetching pictures and the database from a local HTTP server. TilePictureTest builds tiles in a
// fresh tree, with their pictures in the fixture's pictures folder. TileDownloadTest also starts a
// test server that serves files under temp/root, and points the tiles server setting at it. Retry
// waits reach the fixture's waits list through its hook, so the tests check their count and total.
// Every saver here gets the same key, kKey.
const std::vector<std::uint8_t> kKey(kTilePictureKey.begin(), kTilePictureKey.end());

// Reads a whole file through ReadFile and copies it into a byte vector, so it compares directly
// with the vectors that PictureJpeg returns.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    const std::string bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// Each test has its own tile tree. Every MakeTile call adds a new child under the root, so several
// tiles in one test do not share a collection.
class TilePictureTest : public TilesFixture {
protected:
    // A tile of a fresh collection whose picture (when given) lies in the pictures folder.
    TTile* MakeTile(const std::string& pictureName, const std::vector<std::uint8_t>& bytes = {}) {
        // An empty byte list writes nothing, which leaves the picture missing. Tests that need a
        // file with empty contents write it themselves after MakeTile.
        if (!bytes.empty()) WriteFile(PicturesFolder() + pictureName, AsString(bytes));
        TTile* tile = tree.Root()->AddChild()->AddTile();
        tile->name = "t";
        // The escaping-name test shows that a name that leaves the folder ends up with an empty
        // picturePath here.
        tile->SetPicture(PicturesFolder(), pictureName);
        return tile;
    }
    static Colour At(const Bitmap& b, int x, int y) { return b.Pixel(x, y); }
    // JPEG coding shifts colours, so pixels are compared channel by channel within a tolerance.
    // For example, (185, 45, 20) is still near kRed (200, 30, 30), because the differences are 15,
    // 15 and 10, all at most 40.
    static bool Near(Colour a, Colour b, int tolerance = 40) {
        return std::abs(RedOf(a) - RedOf(b)) <= tolerance && std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
               std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
    }

    TTileTree tree;
};

// These are the two colours PictureJpeg paints: kRed on the left half and kBlue on the right.
const Colour kRed = RgbColour(200, 30, 30), kBlue = RgbColour(30, 30, 200);

TEST_F(TilePictureTest, APlainPictureIsWrittenBackScrambledAndReadsTheSameAgain) {
    const std::vector<std::uint8_t> plain = PictureJpeg(64, 48);
    // Bytes 6 to 9 of the plain JPEG hold the JFIF tag. The saver replaces exactly these four
    // bytes with its marker when it scrambles.
    ASSERT_EQ(std::string(plain.begin() + 6, plain.begin() + 10), "JFIF");
    WriteFile(temp / "plain.jpg", AsString(plain));

    TJPEGImageCustomSaver saver(kKey.data(), static_cast<int>(kKey.size()));
    saver.LoadFromFile(temp / "plain.jpg");
    EXPECT_TRUE(saver.Loaded());
    // A file without the marker loads as plain.
    EXPECT_FALSE(saver.WasScrambled());
    ASSERT_NE(saver.Jpeg(), nullptr);
    ASSERT_TRUE(saver.SaveToFile(temp / "scrambled.jpg"));

    const std::vector<std::uint8_t> scrambled = FileBytes(temp / "scrambled.jpg");
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_EQ(std::string(scrambled.begin() + 6, scrambled.begin() + 10), "QOR_");
    // The scramble is checked against a single byte, all key bytes XORed together. The test
    // requires it to be nonzero, or the comparison below could not tell scrambled bytes from plain
    // ones.
    std::uint8_t folded = 0;
    for (std::uint8_t k : kKey)
        folded ^= k;
    ASSERT_NE(folded, 0);
    // The sizes match and every byte outside the marker equals plain XOR folded, so scrambling
    // neither adds nor removes bytes.
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i >= 6 && i < 10) continue;  // the marker
        ASSERT_EQ(scrambled[i], plain[i] ^ folded) << "byte " << i;
    }

    TJPEGImageCustomSaver again(kKey.data(), static_cast<int>(kKey.size()));
    again.LoadFromFile(temp / "scrambled.jpg");
    EXPECT_TRUE(again.WasScrambled());
    ASSERT_NE(again.Jpeg(), nullptr);
    // The JPEG bytes come back exactly: nothing was compressed again.
    EXPECT_EQ(again.Jpeg()->Data(), plain);
    // Writing a scrambled picture back gives the same file.
    ASSERT_TRUE(again.SaveToFile(temp / "twice.jpg"));
    // Saving a loaded scrambled picture reproduces the first scrambled file byte for byte.
    EXPECT_EQ(FileBytes(temp / "twice.jpg"), scrambled);
}

TEST_F(TilePictureTest, TheMarkerCountsInAnyLetterCaseAndScramblingTwiceGivesTheBytesBack) {
    const std::vector<std::uint8_t> plain = PictureJpeg(32, 32);
    std::vector<std::uint8_t> bytes = plain;
    // ScrambleBytes undoes itself: applying it twice restores the input, and an empty key leaves
    // the bytes unchanged.
    ScrambleBytes(bytes, kKey);
    EXPECT_NE(bytes, plain);
    ScrambleBytes(bytes, kKey);
    EXPECT_EQ(bytes, plain);
    ScrambleBytes(bytes, {});  // no key: unchanged
    EXPECT_EQ(bytes, plain);

    // The marker is matched in any letter case. Each variant is written over the scrambled bytes
    // at offsets 6 to 9, and each file must still decode to the original JPEG.
    for (const char* marker : {"QOR_", "qor_", "QoR_"}) {
        std::vector<std::uint8_t> file = plain;
        ScrambleBytes(file, kKey);
        std::copy(marker, marker + 4, file.begin() + 6);
        WriteFile(temp / "m.jpg", AsString(file));
        TJPEGImageCustomSaver saver(kKey.data(), static_cast<int>(kKey.size()));
        saver.LoadFromFile(temp / "m.jpg");
        EXPECT_TRUE(saver.WasScrambled()) << marker;
        ASSERT_NE(saver.Jpeg(), nullptr);
        EXPECT_EQ(saver.Jpeg()->Data(), plain) << marker;
    }
}

TEST_F(TilePictureTest, PlainFilesCanBeRefusedAndMissingOrEmptyFilesAreNoPictures) {
    WriteFile(temp / "plain.jpg", AsString(PictureJpeg(16, 16)));
    TJPEGImageCustomSaver saver(kKey.data(), static_cast<int>(kKey.size()));
    // With AllowLoadUncoded off, a plain file still counts as loaded but gives no JPEG, so callers
    // must check Jpeg() as well as Loaded().
    saver.AllowLoadUncoded = false;
    saver.LoadFromFile(temp / "plain.jpg");
    EXPECT_TRUE(saver.Loaded());
    EXPECT_EQ(saver.Jpeg(), nullptr);

    // A missing file throws runtime_error with a fixed message and clears the loaded state. An
    // empty file does not throw but leaves the saver unloaded, and SaveToFile then returns false
    // without creating the output file.
    try {
        saver.LoadFromFile(temp / "missing.jpg");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TJPEGImageCustomSaver FileNotExists");
    }
    EXPECT_FALSE(saver.Loaded());
    WriteFile(temp / "empty.jpg", "");
    saver.LoadFromFile(temp / "empty.jpg");
    EXPECT_FALSE(saver.Loaded());
    EXPECT_FALSE(saver.SaveToFile(temp / "out.jpg"));
    EXPECT_FALSE(fs::exists(temp / "out.jpg"));
}

TEST_F(TilePictureTest, AWidePictureBecomesAPreviewCentredInTheSquareAndAStretchedTexture) {
    TTile* tile = MakeTile("wide.jpg", PictureJpeg(160, 80));
    const Bitmap* preview = tile->PreviewBitmap();
    ASSERT_NE(preview, nullptr);
    // The preview is an 80 by 80 square. The 160 by 80 picture is halved to fit, giving 80 by 40.
    ASSERT_EQ(preview->Width(), 80);
    ASSERT_EQ(preview->Height(), 80);
    // 80 × 40 drawn 20 pixels from the top; white above and below.
    for (int y : {0, 19, 60, 79})
        EXPECT_EQ(At(*preview, 40, y), colours::White) << y;
    // Rows 21 to 58 lie inside the drawn band. Columns 10 and 70 sit well inside the red and blue
    // halves, away from the blurred seam at x 40.
    for (int y : {21, 40, 58}) {
        EXPECT_TRUE(Near(At(*preview, 10, y), kRed)) << y;
        EXPECT_TRUE(Near(At(*preview, 70, y), kBlue)) << y;
    }
    const Bitmap* texture = tile->TextureBitmap();
    ASSERT_NE(texture, nullptr);
    // The texture is 256 by 256 here, so the wide picture is stretched vertically, while Aspect
    // keeps the picture's own ratio: 160 / 80 = 2.
    EXPECT_EQ(texture->Width(), 256);
    EXPECT_EQ(texture->Height(), 256);
    EXPECT_FLOAT_EQ(tile->Aspect(), 2.0f);
    // The texture keeps red on the left and blue on the right over its full height, so it is not
    // turned.
    EXPECT_TRUE(Near(At(*texture, 20, 250), kRed));
    EXPECT_TRUE(Near(At(*texture, 236, 5), kBlue));
    EXPECT_TRUE(tile->MakeBitmaps(TTile::kBothBitmaps));  // both exist: nothing to do
}

TEST_F(TilePictureTest, SmallPicturesArePreviewedAtTheirOwnSizeAndBordersFrameThePicture) {
    struct Case {
        int w, h, border;
        int previewW, previewH;
        float aspect;
    };
    // Pictures no larger than the 80 by 80 preview keep their own size, and a border adds twice
    // its width: 60 by 60 with border 10 becomes 80 by 80. Aspect is the picture's width over its
    // height, for example 50 / 30, and the border does not change it.
    const Case cases[] = {
        {50, 30, 0, 50, 30, 50.0f / 30}, {80, 80, 0, 80, 80, 1}, {60, 60, 10, 80, 80, 1}, {8, 4, 0, 8, 4, 2}};
    for (const Case& c : cases) {
        // Each case gets its own file name, so no case reads another case's picture.
        TTile* tile = MakeTile("p" + std::to_string(c.w) + "_" + std::to_string(c.border) + ".jpg",
                               PictureJpeg(c.w, c.h));
        // The border is set before MakeBitmaps, which builds both bitmaps with it.
        tile->border = c.border;
        ASSERT_TRUE(tile->MakeBitmaps(TTile::kBothBitmaps)) << c.w;
        const Bitmap* preview = tile->PreviewBitmap();
        EXPECT_EQ(preview->Width(), c.previewW) << c.w;
        EXPECT_EQ(preview->Height(), c.previewH) << c.w;
        EXPECT_FLOAT_EQ(tile->Aspect(), c.aspect) << c.w;
        if (c.border > 0) {
            // The corner is mid-grey border. x 12 lies just past the 10-pixel border, inside the
            // red half of the picture.
            EXPECT_EQ(At(*preview, 0, 0), RgbColour(128, 128, 128));
            EXPECT_TRUE(Near(At(*preview, 12, 40), kRed));
        }
    }
}

TEST_F(TilePictureTest, AMissingPictureWithoutServerIsNoneAtOnceAndThePreviewSaysSo) {
    TTile* tile = MakeTile("missing.jpg");
    // With no server set and no file, LoadPicture fails at once: it sets downloadFailed and
    // records no retry wait.
    EXPECT_EQ(tile->LoadPicture(), nullptr);
    EXPECT_TRUE(tile->downloadFailed);
    EXPECT_TRUE(waits.empty());
    EXPECT_FALSE(tile->MakeBitmaps(TTile::kBothBitmaps));
    EXPECT_EQ(tile->TextureBitmap(), nullptr);
    // TextureBitmap returns null when there is no picture, but PreviewBitmap throws.
    try {
        tile->PreviewBitmap();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TTileWithBitmaps::PreviewBitmap() is NULL");
    }
    EXPECT_TRUE(waits.empty());
}

TEST_F(TilePictureTest, AnUnreadableFileIsRetriedBrieflyOnceAndThenTakenAsItIs) {
    // An empty file and a file of text that is not a JPEG both count as unreadable.
    for (const std::string& bytes : {std::string(), std::string("not a picture at all")}) {
        waits.clear();
        // MakeTile gets no bytes, because for MakeTile an empty string would mean no file at all,
        // so the file is written on the next line.
        TTile* tile = MakeTile("bad" + std::to_string(bytes.size()) + ".jpg");
        WriteFile(PicturesFolder() + "bad" + std::to_string(bytes.size()) + ".jpg", bytes);
        EXPECT_EQ(tile->LoadPicture(), nullptr);
        // The first failed read waits through the retry hook, more than 0 and at most 500 in
        // total. It does not set downloadFailed, because the file exists.
        EXPECT_GT(TotalWait(), 0);
        EXPECT_LE(TotalWait(), 500);
        EXPECT_FALSE(tile->downloadFailed);
        // The same file again: no more waiting.
        const int first = TotalWait();
        // The tile remembers that this file already had its grace, so the total stays at first.
        EXPECT_EQ(tile->LoadPicture(), nullptr);
        EXPECT_EQ(TotalWait(), first);
        // Once it is a picture it reads at once.
        WriteFile(tile->picturePath, AsString(PictureJpeg(20, 20)));
        // Once the file is replaced by a real JPEG, the next read succeeds with no further wait.
        EXPECT_NE(tile->LoadPicture(), nullptr);
        EXPECT_EQ(TotalWait(), first);
    }
}

// The window's thread reads an unreadable file once and never waits; the grace is left to a
// later read on a thread that may wait, and the tile remembers nothing the quick read could not tell.
TEST_F(TilePictureTest, AThreadThatMayNotWaitReadsOnceAndLeavesTheGraceToALaterRead) {
    TTile* tile = MakeTile("late.jpg");
    WriteFile(tile->picturePath, "half written");
    // While waits are not allowed on this thread, both reads return null, record no wait and leave
    // downloadFailed unset.
    TTile::SetRetryWaitsOnThisThread(false);
    EXPECT_EQ(tile->LoadPicture(), nullptr);
    EXPECT_EQ(tile->LoadPicture(), nullptr);
    TTile::SetRetryWaitsOnThisThread(true);
    EXPECT_TRUE(waits.empty());
    EXPECT_FALSE(tile->downloadFailed);
    // The quick reads recorded nothing, so once waits are allowed again this read still gets the
    // grace and waits.
    EXPECT_EQ(tile->LoadPicture(), nullptr);
    EXPECT_GT(TotalWait(), 0);

    // What a worker reads from a copy goes back to the tile only when adopted.
    const TTile::PictureSource source = tile->Source();
    WriteFile(tile->picturePath, AsString(PictureJpeg(160, 80)));
    TTile::PictureOutcome preview = TTile::LoadPreview(source);
    ASSERT_NE(preview.picture, nullptr);
    // The outcome's picture is already the preview, sized to the tile's previewWidth and
    // previewHeight. A successful read leaves unreadableStamp empty.
    EXPECT_EQ(preview.picture->Width(), tile->previewWidth);
    EXPECT_EQ(preview.picture->Height(), tile->previewHeight);
    EXPECT_TRUE(preview.unreadableStamp.empty());
    tile->Adopt(preview);
    EXPECT_NE(tile->LoadPicture(), nullptr);

    TTile* missing = MakeTile("missing.jpg");
    // The static LoadPicture on a Source reports the missing file only in its outcome. The tile's
    // own downloadFailed changes only when that outcome is adopted.
    const TTile::PictureOutcome none = TTile::LoadPicture(missing->Source());
    EXPECT_EQ(none.picture, nullptr);
    EXPECT_TRUE(none.downloadFailed);
    EXPECT_FALSE(missing->downloadFailed);
    missing->Adopt(none);
    EXPECT_TRUE(missing->downloadFailed);
}

TEST_F(TilePictureTest, PictureNamesIgnoreLetterCaseButNeverLeaveTheFolder) {
    // The name differs from the file on disk only in letter case, and LocalPicturePath resolves it
    // to the existing lowercase file.
    TTile* tile = MakeTile("Mixed.JPG");
    WriteFile(PicturesFolder() + "mixed.jpg", AsString(PictureJpeg(20, 10)));
    EXPECT_EQ(tile->LocalPicturePath(), PicturesFolder() + "mixed.jpg");
    EXPECT_NE(tile->LoadPicture(), nullptr);

    // A real picture sits one level above the pictures folder, so any name that resolved to it
    // would load.
    WriteFile(temp / "data/TILES/outside.jpg", AsString(PictureJpeg(20, 10)));
    // Parent steps with either slash, an absolute path and a step back out of a subfolder all
    // leave the folder. Each one gives an empty picturePath and no picture.
    for (const char* name : {"../outside.jpg", "..\\outside.jpg", "/etc/hostname", "sub/../../outside.jpg"}) {
        TTile* escaping = MakeTile(name);
        escaping->server = "127.0.0.1:9";  // would be asked if the name were taken
        EXPECT_EQ(escaping->picturePath, "") << name;
        EXPECT_EQ(escaping->LoadPicture(), nullptr) << name;
    }
}

// ---- downloads ----

class TileDownloadTest : public TilesFixture {
protected:
    // The server must start before the tiles setting is written, because the setting's value is
    // its Host. The online setting makes the loader use the network.
    void SetUp() override {
        TilesFixture::SetUp();
        ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "online"));
        ASSERT_TRUE(server.Start())
            << "the test HTTP server (python3 tests/net/http_server.py) did not start";
        ASSERT_TRUE(WriteSetting(kServersSection, "tiles", server.Host()));
        CreateNetModule().SetTimeouts(5, 2);
    }
    // Places a file under temp/root, so the server answers for it at the same path.
    void Serve(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(temp / ("root" + path)).parent_path());
        WriteFile(temp / ("root" + path), bytes);
    }
    // Writes the gzip'd database at the path that LoadTiles requests from the server.
    void ServeDatabase(const std::string& body) {
        fs::create_directories(temp / "root/projektowanie/tilesorv");
        ASSERT_TRUE(WriteGzip(temp / "root/projektowanie/tilesorv/tilesorv.db", Db(body)));
    }
    // Counts the requests the server saw for one exact path. The tests use it to show a file was
    // fetched exactly once.
    int RequestsFor(const std::string& path) const {
        int count = 0;
        for (const auto& request : server.Requests())
            count += request.path == path;
        return count;
    }

    // Serves files from temp/root, which Serve and ServeDatabase fill.
    TestHttpServer server{temp / "root"};
};

// Folder of tile pictures on the server. The picture named Red.JPG is requested here as red.jpg.
const std::string kPicturesPath = "/projektowanie/tilesorv/tliespict/";

TEST_F(TileDownloadTest, TheDatabaseComesFromTheServerAndAMissingPictureOnceThenStaysScrambled) {
    ServeDatabase(Table("t_collections", {Collection("1", "0", "Served")}) +
                  Table("tiles", {TileRow("1", "Red", "Red.JPG"), TileRow("1", "Gone", "gone.jpg")}));
    const std::vector<std::uint8_t> plain = PictureJpeg(120, 60);
    Serve(kPicturesPath + "red.jpg", AsString(plain));

    RecordedProgress progress;
    const std::vector<std::string>& begun = progress.begun;
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    loader.SetProgress(&progress);
    // LoadTiles downloads the database with one request and stores it in the local tiles folder.
    // The first progress step begun is the download.
    ASSERT_TRUE(loader.LoadTiles());
    EXPECT_EQ(begun.front(), "Pobieranie bazy płytek...");
    EXPECT_EQ(RequestsFor("/projektowanie/tilesorv/tilesorv.db"), 1);
    EXPECT_TRUE(fs::exists(TilesFolder() + "tilesorv.db"));

    // FindTile ignores letter case, so red in served finds the tile Red in collection Served.
    TTile* red = loader.FindTile("red", "served", "");
    ASSERT_NE(red, nullptr);
    // Each loaded tile carries the server host, which its picture download uses.
    EXPECT_EQ(red->server, server.Host());
    const auto picture = red->LoadPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 120);
    EXPECT_EQ(RequestsFor(kPicturesPath + "red.jpg"), 1);
    // Stored scrambled: the marker, and the JPEG bytes under it unchanged.
    const std::vector<std::uint8_t> stored = FileBytes(PicturesFolder() + "Red.JPG");
    EXPECT_EQ(std::string(stored.begin() + 6, stored.begin() + 10), "QOR_");
    TJPEGImageCustomSaver saver(kKey.data(), static_cast<int>(kKey.size()));
    saver.LoadFromFile(PicturesFolder() + "Red.JPG");
    // The stored file decodes back to exactly the served bytes, so the JPEG was scrambled in place
    // and not coded again.
    EXPECT_EQ(saver.Jpeg()->Data(), plain);
    // Present now: read without asking the server.
    EXPECT_NE(red->LoadPicture(), nullptr);
    // The second load reads the stored file, so the request count stays at one.
    EXPECT_EQ(RequestsFor(kPicturesPath + "red.jpg"), 1);

    // A picture the server does not have: asked once, no waiting, not asked again this run.
    TTile* gone = loader.FindTile("gone", "", "");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->LoadPicture(), nullptr);
    EXPECT_TRUE(gone->downloadFailed);
    EXPECT_EQ(gone->LoadPicture(), nullptr);
    EXPECT_FALSE(gone->MakeBitmaps(TTile::kBothBitmaps));
    // Neither the second LoadPicture nor MakeBitmaps asks the server again, and no file is written
    // for the missing picture.
    EXPECT_EQ(RequestsFor(kPicturesPath + "gone.jpg"), 1);
    EXPECT_TRUE(waits.empty());
    EXPECT_FALSE(fs::exists(PicturesFolder() + "gone.jpg"));
}

TEST_F(TileDownloadTest, AFailedDatabaseDownloadKeepsTheLocalDatabase) {
    WriteDatabase(Table("t_collections", {Collection("1", "0", "Local")}) +
                  Table("tiles", {TileRow("1", "t")}));
    // The file is kept to show that a failed download leaves the local database byte for byte as
    // it was.
    const std::string before = ReadFile(TilesFolder() + "tilesorv.db");
    RecordedProgress progress;
    const std::vector<std::string>& ended = progress.ended;
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    loader.SetProgress(&progress);
    ASSERT_TRUE(loader.LoadTiles());  // the server has no database
    EXPECT_EQ(RequestsFor("/projektowanie/tilesorv/tilesorv.db"), 1);
    // The tree is read from the local database.
    EXPECT_EQ(loader.Tree()->ChildAt(0)->Name(), "Local");
    EXPECT_EQ(ReadFile(TilesFolder() + "tilesorv.db"), before);
    // Both progress steps end with the same label, the failed download included.
    EXPECT_EQ(ended, (std::vector<std::string>{"zakończone", "zakończone"}));
}

TEST_F(TileDownloadTest, TheEndpointGetsPort80WhenTheSettingNamesNone) {
    ASSERT_TRUE(WriteSetting(kServersSection, "tiles", "tiles.example.com"));
    // A host without a port gets :80 added, an explicit port stays as written, and an empty
    // setting gives an empty endpoint.
    EXPECT_EQ(TTilesDBLoader::TilesServerEndpoint(), "tiles.example.com:80");
    ASSERT_TRUE(WriteSetting(kServersSection, "tiles", "tiles.example.com:8080"));
    EXPECT_EQ(TTilesDBLoader::TilesServerEndpoint(), "tiles.example.com:8080");
    ASSERT_TRUE(WriteSetting(kServersSection, "tiles", ""));
    EXPECT_EQ(TTilesDBLoader::TilesServerEndpoint(), "");
}

}  // namespace
}  // namespace ardelio::testing
