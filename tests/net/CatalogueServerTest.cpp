// The whole story of an online catalogue: the generated sample catalogue is published with
// ardelio-cli publish, served by Python's static file server on 127.0.0.1, and data roots are
// brought up to date from it with ardelio-cli update, as a start without a window does.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "GlobalClasses/GzipReader.h"
#include "TestServers.h"

namespace ardelio {
namespace {

namespace fs = std::filesystem;
using testing::CliOutcome;
using testing::ReadFile;
using testing::WriteFile;

// Every file below root (relative path → bytes), without the response headers the module
// leaves beside what it fetched.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    // The error_code overloads make a missing root give an empty map instead of throwing; the map
    // then compares whole trees byte for byte.
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file() || it->path().filename().string().ends_with("_HEADER")) continue;
        files[fs::relative(it->path(), root).string()] = ReadFile(it->path().string());
    }
    return files;
}

// A missing folder counts as zero files, which is what a wiped cache folder is expected to show.
int CountFiles(const std::string& folder) {
    int count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

// The listing without the picture column: tile pictures arrive when first drawn, not on update.
std::string WithoutPictureColumn(std::string listing) {
    // After each erase the search starts again from the front, so every occurrence of both columns
    // is removed.
    for (const char* column : {" picture=yes", " picture=no"})
        for (std::size_t at; (at = listing.find(column)) != std::string::npos;)
            listing.erase(at, std::string_view(column).size());
    return listing;
}

class CatalogueServerTest : public ::testing::Test {
protected:
    // Copies the generated sample into source, publishes it into www and serves www; every test
    // then starts with a config whose catalogue servers point at that server.
    void SetUp() override {
        const std::string sample = ARDELIO_BINARY_DIR "/sample-data";
        ASSERT_TRUE(fs::is_directory(sample)) << "build the sample-data target first";
        fs::copy(sample, source, fs::copy_options::recursive);
        // nosample is passed as the sample-data folder so nothing can be installed from it;
        // noservers is a config folder with no ini written into it, used to read a data root
        // locally.
        fs::create_directories(temp / "nosample");
        fs::create_directories(temp / "noservers");
        const CliOutcome published = Cli({"publish", source, www});
        ASSERT_EQ(published.exitCode, 0) << published.err;
        server = std::make_unique<testing::StaticHttpServer>(www, temp / "static.log");
        ASSERT_TRUE(server->Start()) << "python3 -m http.server did not start";
        UseServer(server->Host());
    }

    // Rewrites the whole ini on every call, so a later call replaces both the server and the
    // online setting.
    void UseServer(const std::string& host, const std::string& online = "online") {
        WriteFile(temp / "config/ardelio.ini",
                  "[servers]\nelements=" + host + "\ntiles=" + host + "\n[network]\nonline=" + online + "\n");
    }
    // No sample catalogue to fall back on: what a data root holds comes from the server.
    CliOutcome Cli(const std::vector<std::string>& args, const std::string& config = {}) const {
        // An explicit config folder replaces the default one written by UseServer.
        return testing::RunCli(args, {"ARDELIO_CONFIG=" + (config.empty() ? temp / "config" : config),
                                      "ARDELIO_SAMPLE_DATA=" + temp / "nosample"});
    }
    CliOutcome Update(const std::string& root) const { return Cli({"update", "--data", root}); }
    // A plan with two elements: one whose pictures the server has under the element's PATH, one
    // (142) whose pictures it has only in the element's numbered folder.
    CliOutcome Plan(const std::string& root, const std::string& element = "101") const {
        // Places the element at (1000, 1000) in a 450 × 450 room of shape 0, which makes the CLI
        // load that element's plan picture.
        return Cli({"plan", temp / "plan.png", "--shape", "0", "--dims", "450,450", "--place",
                    element + ",1000,1000", "--data", root});
    }
    // The published elements database changes (one price), as a catalogue author changes it.
    void ChangeElementsDatabase() {
        const std::string database = source + "/DATAORV/orv.db";
        const auto plain = ReadGzipFile(database);
        ASSERT_TRUE(plain);
        std::string text(reinterpret_cast<const char*>(plain->Data().data()), plain->Size());
        // Only the first occurrence is replaced, and the 6 passed to replace is the length of
        // "549.99".
        const auto at = text.find("549.99");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 6, "499.99");
        // The database is written back as plain text; publishing compresses it again, as
        // PublishedLayout checks.
        WriteFile(database, text);
        const CliOutcome published = Cli({"publish", source, www});
        ASSERT_EQ(published.exitCode, 0) << published.err;
    }
    // Counts only successful (200) requests for exactly this path.
    int RequestsFor(const std::string& path) const {
        int count = 0;
        for (const auto& request : server->Requests())
            count += request.path == path && request.status == 200;
        return count;
    }

    // Members are initialised in declaration order, so temp has to come before the paths built
    // from it.
    testing::TempDir temp;
    const std::string source = temp / "source", www = temp / "www", root = temp / "root";
    std::unique_ptr<testing::StaticHttpServer> server;
};

TEST_F(CatalogueServerTest, EmptyDataRootGetsBothCataloguesAsPublished) {
    const CliOutcome update = Update(root);
    // Exact output: the elements catalogue was installed, no cache files were wiped, the tiles
    // database was fetched.
    EXPECT_EQ(update.out, "elements: installed\nwiped: 0\ntiles: fetched\n");
    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(ReadFile(root + "/DATAORV/orv.db"), ReadFile(source + "/DATAORV/orv.db"));
    EXPECT_EQ(ReadFile(root + "/TILES/tilesorv.db"), ReadFile(source + "/TILES/tilesorv.db"));

    // The listings of the published data root, read locally, and of the updated one, which
    // fetches the models it lists as the window would.
    const CliOutcome published = Cli({"catalogue", "list", "--data", source}, temp / "noservers");
    const CliOutcome listed = Cli({"catalogue", "list", "--data", root});
    ASSERT_EQ(published.exitCode, 0) << published.err;
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, published.out);
    EXPECT_NE(published.out.find(" model=yes "), std::string::npos);
    const CliOutcome publishedTiles = Cli({"tiles", "list", "--data", source}, temp / "noservers");
    const CliOutcome listedTiles = Cli({"tiles", "list", "--data", root});
    ASSERT_EQ(publishedTiles.exitCode, 0) << publishedTiles.err;
    EXPECT_EQ(listedTiles.exitCode, 0) << listedTiles.err;
    // Tile listings are compared without the picture column, since pictures arrive only when first
    // drawn.
    EXPECT_EQ(WithoutPictureColumn(listedTiles.out), WithoutPictureColumn(publishedTiles.out));
    EXPECT_NE(publishedTiles.out.find("picture=yes"), std::string::npos);
}

TEST_F(CatalogueServerTest, UnchangedDatabaseKeepsTheCachedPictures) {
    ASSERT_EQ(Update(root).exitCode, 0);
    // The plan makes the CLI fetch the element's plan picture into the cache.
    ASSERT_EQ(Plan(root).exitCode, 0);
    const std::string cached = root + "/DATAORV/2d/szafka_dolna_40.jpg";
    ASSERT_TRUE(testing::FileExists(cached));
    const auto before = Snapshot(root + "/DATAORV");

    const CliOutcome second = Update(root);
    EXPECT_EQ(second.out, "elements: unchanged\nwiped: 0\ntiles: fetched\n");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Snapshot(root + "/DATAORV"), before);
    // One request in total: the first plan fetched the picture and the unchanged update did not
    // wipe it.
    EXPECT_EQ(RequestsFor("/projektowanie/dataorv/2d/szafka_dolna_40.jpg"), 1);
}

TEST_F(CatalogueServerTest, ChangedDatabaseEmptiesTheCacheFoldersAndPicturesComeAgain) {
    ASSERT_EQ(Update(root).exitCode, 0);
    ASSERT_EQ(Plan(root).exitCode, 0);
    ASSERT_EQ(Cli({"catalogue", "list", "--data", root}).exitCode, 0);  // fetches every model
    const std::string cached = root + "/DATAORV/2d/szafka_dolna_40.jpg";
    ASSERT_TRUE(testing::FileExists(cached));
    // Counts what the cache folders held before the change; the next update must report exactly
    // this number as wiped.
    int cachedFiles = 0;
    for (const char* folder : {"3d", "2d", "preview", "kolory"})
        cachedFiles += CountFiles(root + "/DATAORV/" + folder);
    ASSERT_GT(cachedFiles, 1);

    ChangeElementsDatabase();
    const CliOutcome update = Update(root);
    EXPECT_EQ(update.out,
              "elements: installed\nwiped: " + std::to_string(cachedFiles) + "\ntiles: fetched\n");
    EXPECT_EQ(update.exitCode, 0) << update.err;
    // kolory/preview is checked as well; CountFiles gives zero for a folder that no longer exists.
    for (const char* folder : {"3d", "2d", "preview", "kolory", "kolory/preview"})
        EXPECT_EQ(CountFiles(root + "/DATAORV/" + folder), 0) << folder;
    // Compared with the published copy, which is gzip-compressed, and not with the source, which
    // now holds plain text.
    EXPECT_EQ(ReadFile(root + "/DATAORV/orv.db"), ReadFile(www + "/projektowanie/dataorv/orv.db"));

    ASSERT_EQ(Plan(root).exitCode, 0);
    EXPECT_TRUE(testing::FileExists(cached));
    // A second request for the picture shows it was fetched again after the wipe.
    EXPECT_EQ(RequestsFor("/projektowanie/dataorv/2d/szafka_dolna_40.jpg"), 2);
}

TEST_F(CatalogueServerTest, OfflineWorksFromTheLocalCopy) {
    const struct {
        const char* name;
        bool updatedBefore;
        const char* out;
        int exitCode;
    } cases[] = {
        {"with local catalogues", true, "elements: local\nwiped: 0\ntiles: offline\n", 0},
        {"with an empty data root", false, "elements: failed\nwiped: 0\ntiles: offline\n", 1},
    };
    for (const auto& c : cases) {
        // Each case gets its own data root, so the first case's catalogues cannot reach the
        // second.
        const std::string data = temp / (std::string("offline ") + c.name);
        // Switches back to online before the optional update, since the previous case left the
        // config offline.
        UseServer(server->Host());
        if (c.updatedBefore) {
            ASSERT_EQ(Update(data).exitCode, 0) << c.name;
        }
        const auto before = Snapshot(data);
        const int requests = static_cast<int>(server->Requests().size());
        UseServer(server->Host(), "offline");
        const CliOutcome update = Update(data);
        EXPECT_EQ(update.out, c.out) << c.name;
        EXPECT_EQ(update.exitCode, c.exitCode) << c.name << ": " << update.err;
        // Offline, the update must send no request at all.
        EXPECT_EQ(static_cast<int>(server->Requests().size()), requests) << c.name;
        EXPECT_EQ(Snapshot(data), before) << c.name;
        if (!c.updatedBefore) {
            // The empty root's failure must carry the tile loader's error message.
            EXPECT_NE(update.err.find("Baza płytek nie została załadowana!"), std::string::npos)
                << update.err;
            // Nothing half-made stays to stop the sample catalogue from being installed later.
            EXPECT_FALSE(fs::exists(data + "/TILES")) << c.name;
            EXPECT_FALSE(fs::exists(data + "/DATAORV")) << c.name;
        }
        const CliOutcome tiles = Cli({"tiles", "list", "--data", data});
        // Listing tiles succeeds offline only when an earlier update left local catalogues.
        EXPECT_EQ(tiles.exitCode, c.exitCode) << c.name << ": " << tiles.err;
    }
}

// Element 142's plan picture is asked for under the element's name first, gets 404, then comes
// from its numbered folder and is stored locally under the name.
TEST_F(CatalogueServerTest, FileOnlyUnderItsNumberedNameArrivesOnTheSecondRequest) {
    ASSERT_EQ(Update(root).exitCode, 0);
    ASSERT_EQ(Plan(root, "142").exitCode, 0);
    std::vector<std::pair<std::string, int>> requests;
    for (const auto& request : server->Requests())
        if (request.path.find("/2d/") != std::string::npos)
            requests.emplace_back(request.path, request.status);
    EXPECT_EQ(requests, (std::vector<std::pair<std::string, int>>{
                            {"/projektowanie/dataorv/2d/umywalka_60_postument.jpg", 404},
                            {"/projektowanie/dataorv/142/2d/2d.jpg", 200},
                        }));
    // The stored file matches the source's numbered file, whose folder and file names are in
    // capitals.
    EXPECT_EQ(ReadFile(root + "/DATAORV/2d/umywalka_60_postument.jpg"),
              ReadFile(source + "/DATAORV/142/2D/2D.JPG"));
}

// A design on a data root filled from the server: the plan pictures and models of the elements it
// places arrive when first needed, as in the window.
TEST_F(CatalogueServerTest, ADesignFetchesTheFilesOfTheElementsItPlaces) {
    ASSERT_EQ(Update(root).exitCode, 0);
    WriteFile(temp / "design.json", R"({"room": {"shape": 0, "dims": [450, 450, 0, 0, 0]},)"
                                    R"( "elements": [{"id": 101, "x": 1000, "y": 1000, "angle": 0}]})");
    const CliOutcome design =
        Cli({"design", temp / "design.json", "--out", temp / "design.npf", "--data", root});
    EXPECT_EQ(design.exitCode, 0) << design.err;
    EXPECT_TRUE(fs::exists(temp / "design.npf"));
    // At least one successful 2d request shows the design fetched plan pictures of the element it
    // placed.
    int planPictures = 0;
    for (const auto& request : server->Requests())
        planPictures += request.path.find("/2d/") != std::string::npos && request.status == 200;
    EXPECT_GT(planPictures, 0);
}

TEST_F(CatalogueServerTest, ServerBreakingMidTransferLeavesEveryInstalledFile) {
    for (const char* fault : {"truncate", "reset"}) {
        // A separate data root per fault, filled from the working server and with one plan picture
        // cached before the server goes bad.
        const std::string data = temp / (std::string("broken ") + fault);
        UseServer(server->Host());
        ASSERT_EQ(Update(data).exitCode, 0) << fault;
        ASSERT_EQ(Plan(data).exitCode, 0) << fault;
        const auto before = Snapshot(data);
        ASSERT_TRUE(before.count("DATAORV/2d/szafka_dolna_40.jpg")) << fault;

        // Serves the same www folder but breaks each response in the named way.
        testing::TestHttpServer broken(www, fault);
        ASSERT_TRUE(broken.Start()) << fault;
        UseServer(broken.Host());
        const CliOutcome update = Update(data);
        EXPECT_EQ(update.out, "elements: failed\nwiped: 0\ntiles: failed\n") << fault;
        // Failed downloads still end the update with exit code 0, unlike the offline case with an
        // empty root.
        EXPECT_EQ(update.exitCode, 0) << fault << ": " << update.err;
        // A plan that needs pictures not fetched yet: they break off too.
        EXPECT_EQ(Plan(data, "105").exitCode, 0) << fault;
        // At least three requests reached the broken server, so the unchanged snapshot below is
        // not due to it never being asked.
        EXPECT_GE(broken.Requests().size(), 3u) << fault;
        // Neither broken responses nor the plan's failed downloads left a partial file or changed
        // an installed one.
        EXPECT_EQ(Snapshot(data), before) << fault;
    }
}

// Each published file must have the same bytes as its source; element 142's numbered files are
// published in lower case.
TEST_F(CatalogueServerTest, PublishedLayout) {
    const struct {
        const char* published;
        const char* local;  // below the source data root
    } files[] = {
        {"projektowanie/dataorv/orv.db", "DATAORV/orv.db"},
        {"projektowanie/dataorv/3d/szafka_dolna_40.dwx", "DATAORV/3d/szafka_dolna_40.dwx"},
        {"projektowanie/dataorv/preview/szafka_dolna_40.jpg", "DATAORV/preview/szafka_dolna_40.jpg"},
        {"projektowanie/dataorv/bigpreview/szafka_dolna_40.jpg", "DATAORV/bigpreview/szafka_dolna_40.jpg"},
        {"projektowanie/dataorv/142/3d/3d.dwx", "DATAORV/142/3D/3D.DWX"},
        {"projektowanie/dataorv/142/preview/preview.jpg", "DATAORV/142/PREVIEW/PREVIEW.JPG"},
        {"projektowanie/tilesorv/tilesorv.db", "TILES/tilesorv.db"},
        // The catalogue row spells this picture in capitals; the module asks in lower case.
        {"projektowanie/tilesorv/tliespict/bianco_classic_szara_300x600.jpg",
         "TILES/TILESPICT/bianco_classic_szara_300x600.jpg"},
    };
    for (const auto& f : files) {
        ASSERT_TRUE(testing::FileExists(www + "/" + f.published)) << f.published;
        EXPECT_EQ(ReadFile(www + "/" + f.published), ReadFile(source + "/" + f.local)) << f.published;
    }
    // The plan picture that exists only in the numbered folder is not published under the
    // element's name, which is why that request gets 404.
    EXPECT_FALSE(testing::FileExists(www + "/projektowanie/dataorv/2d/umywalka_60_postument.jpg"));

    const CliOutcome again = Cli({"publish", source, www});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // The publish summary names, for each catalogue, one database, the counts of published files
    // and missing=0.
    EXPECT_TRUE(again.out.starts_with("elements: database=1 previews=")) << again.out;
    EXPECT_NE(again.out.find(" missing=0\ntiles: database=1 pictures="), std::string::npos) << again.out;
    EXPECT_TRUE(again.out.ends_with(" missing=0\n")) << again.out;

    // A plain-text database is published gzip-compressed.
    ChangeElementsDatabase();
    const std::string published = www + "/projektowanie/dataorv/orv.db";
    // After ChangeElementsDatabase wrote plain text into the source, the published database is
    // gzip again and unpacks to that text.
    EXPECT_TRUE(IsGzipFile(published));
    const auto text = ReadGzipFile(published);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->Data().data()), text->Size()),
              ReadFile(source + "/DATAORV/orv.db"));
}

// Rewrites a gzip database of the source as plain text with one value replaced.
void ReplaceInDatabase(const std::string& database, const std::string& from, const std::string& to) {
    // Unlike ChangeElementsDatabase, this replaces every occurrence and takes the names to swap
    // from the caller.
    const auto plain = ReadGzipFile(database);
    ASSERT_TRUE(plain);
    std::string text(reinterpret_cast<const char*>(plain->Data().data()), plain->Size());
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), to);
    WriteFile(database, text);
}

// Names with Polish letters: element files in Windows-1250, tile pictures in ISO 8859-2, as a
// server that maps percent-escapes to bytes (nginx, the test server) finds them.
TEST_F(CatalogueServerTest, PolishNamesArriveThroughAServerOfBytes) {
    // The databases hold Windows-1250; the files of the data root have UTF-8 names.
    ReplaceInDatabase(source + "/DATAORV/orv.db", "szafka_dolna_40", "Szafka_\xa3\xb9ka_40");
    // Renames the element's files in all four folders to the UTF-8 name the data root uses,
    // keeping each extension.
    for (const char* file : {"2d/szafka_dolna_40.jpg", "3d/szafka_dolna_40.dwx",
                             "preview/szafka_dolna_40.jpg", "bigpreview/szafka_dolna_40.jpg"}) {
        const fs::path from = source + "/DATAORV/" + file;
        fs::rename(from, from.parent_path() / ("Szafka_Łąka_40" + from.extension().string()));
    }
    // The tile picture's name in the tiles database is given as Windows-1250 bytes with a
    // capitalised extension; the file on disk gets the matching UTF-8 name.
    ReplaceInDatabase(source + "/TILES/tilesorv.db", "bianco_classic_biala_300x600.jpg",
                      "Bia\xb3\x61 \x9c\x63iana.JPG");
    fs::rename(source + "/TILES/TILESPICT/bianco_classic_biala_300x600.jpg",
               source + "/TILES/TILESPICT/Biała ściana.JPG");
    // Published into a separate folder so the running static server's tree is not changed.
    const std::string bytes = temp / "bytes";
    const CliOutcome published = Cli({"publish", source, bytes});
    ASSERT_EQ(published.exitCode, 0) << published.err;
    EXPECT_NE(published.out.find(" missing=0\n"), std::string::npos) << published.out;
    // The published names are the byte forms in lower case, including the extension; reading them
    // back proves publish found each source file and wrote it there.
    EXPECT_EQ(ReadFile(bytes + "/projektowanie/dataorv/2d/szafka_\xb3\xb9ka_40.jpg"),
              ReadFile(source + "/DATAORV/2d/Szafka_Łąka_40.jpg"));
    EXPECT_EQ(ReadFile(bytes + "/projektowanie/tilesorv/tliespict/bia\xb3\x61 \xb6\x63iana.jpg"),
              ReadFile(source + "/TILES/TILESPICT/Biała ściana.JPG"));

    // The test server maps percent-escapes straight to bytes, so it finds the byte-named files
    // published above.
    testing::TestHttpServer byteServer(bytes);
    ASSERT_TRUE(byteServer.Start());
    UseServer(byteServer.Host());
    ASSERT_EQ(Update(root).out, "elements: installed\nwiped: 0\ntiles: fetched\n");
    ASSERT_EQ(Plan(root).exitCode, 0);
    // The fetched picture is stored under its UTF-8 name again with the source's bytes.
    EXPECT_EQ(ReadFile(root + "/DATAORV/2d/Szafka_Łąka_40.jpg"),
              ReadFile(source + "/DATAORV/2d/Szafka_Łąka_40.jpg"));
}

TEST_F(CatalogueServerTest, PublishRefusesWhatWouldWriteIntoTheDataOrElsewhere) {
    // Whatever publish is asked to do, the source data root must stay byte for byte as it was.
    const auto before = Snapshot(source);
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {"inside the data root", {"publish", source, source + "/www"}, 2},
        {"the data root itself", {"publish", source, source}, 2},
        {"inside through ..", {"publish", source, temp / "www/../source/DATAORV/out"}, 2},
        {"around the data root", {"publish", source, temp.Path()}, 2},
        {"no data root", {"publish", temp / "missing", temp / "out"}, 2},
        {"one folder only", {"publish", source}, 2},
        {"no catalogue", {"publish", temp / "nosample", temp / "out"}, 1},
    };
    // Bad or dangerous paths give exit code 2; a data root without a catalogue gives 1.
    for (const auto& c : cases) {
        const CliOutcome outcome = Cli(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.err;
        EXPECT_EQ(Snapshot(source), before) << c.name;
    }

    // A link in the output folder leads nowhere it could write.
    const std::string outside = temp / "outside", out = temp / "linked";
    fs::create_directories(outside);
    fs::create_directories(out);
    // projektowanie inside the output folder is a link to a folder outside it.
    fs::create_directory_symlink(outside, out + "/projektowanie");
    const CliOutcome linked = Cli({"publish", source, out});
    EXPECT_EQ(linked.exitCode, 1);
    // Publish fails with 1 and writes nothing through the link.
    EXPECT_TRUE(fs::is_empty(outside));
}

}  // namespace
}  // namespace ardelio
