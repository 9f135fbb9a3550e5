// The elements catalogue and its elements against a real local catalogue server: database
// updates with their cache wipe, and the element file look-up with its fallbacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ElementTestSupport.h"
#include "platform/Jpeg.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// The fixture turns the network setting online and starts a local HTTP server that serves
// temp/root. It registers the list's active entry with a net module, so loading a catalogue can
// download from that server.
class ElemBaseDownloadTest : public ElementsFixture {
protected:
    void SetUp() override {
        ElementsFixture::SetUp();
        ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "online"));
        // If the server script cannot start, every test in this fixture fails here in SetUp.
        ASSERT_TRUE(server.Start())
            << "the test HTTP server (python3 tests/net/http_server.py) did not start";
        TNetModule& module = CreateNetModule();
        module.SetTimeouts(5, 2);
        RegisterActiveEntryProvider(module, databases);
    }

    // Adds and activates an entry that points at the test server. Its path "/db/" plus "test.db"
    // names the file that ServeDatabase writes under root/db/, and every request path the tests
    // check starts with "/db/".
    TParametryBaz* ServerEntry() {
        TParametryBaz* entry = databases.AddEntry();
        entry->Activate();
        entry->server = "127.0.0.1";
        entry->port = std::to_string(server.Port());
        entry->path = "/db/";
        entry->databaseName = "SERVED";
        entry->fileName = "test.db";
        return entry;
    }
    // The database is stored gzip-compressed at the one path the served entry downloads.
    void ServeDatabase(const std::string& body) {
        const std::string path = temp / "root/db/test.db";
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(WriteGzip(path, Db(body)));
    }
    // Puts a file beside the served database, under root/db/, so that it answers requests for
    // "/db/" plus name.
    void Serve(const std::string& name, const std::string& bytes) {
        WriteFile(temp / ("root/db/" + name), bytes);
    }
    // Gives the local path of a file inside the data folder that belongs to the database name
    // SERVED.
    std::string Local(const std::string& name) const { return Folder("SERVED") + name; }
    // Returns the path of every request received so far, in order. Tests compare the size before
    // and after a call to see exactly which downloads that call made.
    std::vector<std::string> SeenPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : server.Requests())
            paths.push_back(request.path);
        return paths;
    }
    // Makes a solid-colour JPEG of the given size, used to check how pictures are scaled.
    static std::string Jpeg(int width, int height) {
        const auto bytes = EncodeJpeg(Bitmap(width, height, RgbColour(90, 60, 30)), 90);
        return std::string(bytes.begin(), bytes.end());
    }

    // Serves from the same temp/root folder that ServeDatabase and Serve write into.
    TestHttpServer server{temp / "root"};
};

const std::string kOneElement =
    Table("ELEMENTY", {{"ID=42", "NAME=Szafka", "PATH=szafka", "S=600", "G=400", "W=800"}});

// Three catalogues are made for one entry. The first downloads the database. The second gets the
// same checksum and keeps the caches. The third sees a changed file, replaces the database and
// empties the cache folders.
TEST_F(ElemBaseDownloadTest, AChangedDatabaseReplacesTheFileAndWipesTheCaches) {
    ServeDatabase(kOneElement);
    TParametryBaz* entry = ServerEntry();
    // Held outside the scopes so that later catalogues can compare against the first download's
    // checksum.
    std::uint32_t firstChecksum = 0;
    {
        TElemBase base(entry);
        ASSERT_EQ(base.Elements().Count(), 1);
        firstChecksum = base.DatabaseChecksum();
        EXPECT_NE(firstChecksum, 0u);
        // No temporary download file may be left behind after a load.
        EXPECT_FALSE(fs::exists(Local("test.temp")));
    }
    // Places a fake cached file in each folder, so that the wipe can be checked folder by folder
    // afterwards.
    for (const char* cached : {"3d/szafka.dwx", "2d/szafka.jpg", "preview/szafka.jpg", "kolory/t.jpg",
                               "kolory/preview/t.jpg", "bigpreview/szafka.jpg"})
        WriteFile(Local(cached), "cached");

    // The same database again: the download is dropped, the caches stay.
    {
        TElemBase same(entry);
        EXPECT_EQ(same.DatabaseChecksum(), firstChecksum);
        EXPECT_TRUE(fs::exists(Local("2d/szafka.jpg")));
        EXPECT_FALSE(fs::exists(Local("test.temp")));
    }

    ServeDatabase(kOneElement + Table("GRUPY", {{"ID=1", "PARENTID=0", "NAME=Nowa"}}));
    TElemBase changed(entry);
    EXPECT_NE(changed.DatabaseChecksum(), firstChecksum);
    // Each element records the checksum of the database it was read from.
    EXPECT_EQ(changed.Elements().Item(0)->BaseData()->databaseChecksum, changed.DatabaseChecksum());
    // The new file's tables, not the ones the entry had loaded before.
    ASSERT_EQ(changed.Groups().size(), 1u);
    // The wiped folders stay as empty directories. kolory/t.jpg, which sits directly in kolory, is
    // removed as well.
    for (const char* sub : {"3d", "2d", "preview", "kolory/preview"}) {
        EXPECT_TRUE(fs::is_directory(Local(sub))) << sub;
        EXPECT_TRUE(fs::is_empty(Local(sub))) << sub;
    }
    EXPECT_FALSE(fs::exists(Local("kolory/t.jpg")));
    EXPECT_TRUE(fs::exists(Local("bigpreview/szafka.jpg")));  // not one of the cache folders
    EXPECT_FALSE(fs::exists(Local("test.temp")));
}

// After one successful download, the served file is removed and the engine's tables are cleared.
// The next catalogue must then read the installed copy, and no message reaches the user.
TEST_F(ElemBaseDownloadTest, WithoutTheServerTheInstalledDatabaseIsUsedSilently) {
    ServeDatabase(kOneElement);
    TParametryBaz* entry = ServerEntry();
    { TElemBase first(entry); }
    fs::remove(temp / "root/db/test.db");
    // Clearing the engine stops the catalogue from reusing tables that are already loaded, so it
    // has to read the file.
    entry->Engine()->Clear();
    TElemBase again(entry);
    EXPECT_EQ(again.Elements().Count(), 1);
    EXPECT_TRUE(ui->shown.empty());
}

// The preview exists only under the element's ID folder. LoadPreview first asks for the name built
// from PATH, and only after that fails does it ask for the ID-based name: two requests, in that
// order.
TEST_F(ElemBaseDownloadTest, AFileOnlyUnderTheIdFallbackIsFetchedByTheSecondRequest) {
    ServeDatabase(kOneElement);
    Serve("42/preview/preview.jpg", Jpeg(200, 100));
    TElemBase base(ServerEntry());
    TElement* element = base.FindElement(42);
    ASSERT_TRUE(element);
    const auto before = SeenPaths().size();
    ASSERT_TRUE(element->LoadPreview(50, 50));
    const auto paths = SeenPaths();
    ASSERT_EQ(paths.size(), before + 2);
    EXPECT_EQ(paths[before], "/db/preview/szafka.jpg");
    EXPECT_EQ(paths[before + 1], "/db/42/preview/preview.jpg");
    // The fetched file is stored locally under the PATH-based name, even though it came from the
    // ID folder.
    EXPECT_TRUE(fs::exists(Local("preview/szafka.jpg")));
    // Fitted into the box, wider than high: the width decides.
    EXPECT_EQ(element->Preview()->Width(), 50);
    // A 200x100 picture fitted into 50x50 is scaled by 50/200 = 0.25, which gives 50 x 25.
    EXPECT_EQ(element->Preview()->Height(), 25);
    EXPECT_FALSE(element->PreviewFailed());
}

// Only the small preview is served. The large preview asks once and, once marked failed, never
// asks again. The plan picture costs two requests on its first failure and none when PlanPicture
// is called afterwards. One file's failure does not block another file.
TEST_F(ElemBaseDownloadTest, AFailedFileIsNotAskedForAgainAndFailuresArePerFile) {
    ServeDatabase(kOneElement);
    Serve("preview/szafka.jpg", Jpeg(20, 20));
    TElemBase base(ServerEntry());
    TElement* element = base.FindElement(42);
    const auto before = SeenPaths().size();
    EXPECT_EQ(element->LoadLargePreview(), nullptr);
    EXPECT_TRUE(element->LargePreviewFailed());
    EXPECT_EQ(SeenPaths().size(), before + 1);  // BIGPREVIEW/ only: the large preview has no ID fallback
    EXPECT_EQ(SeenPaths().back(), "/db/bigpreview/szafka.jpg");
    EXPECT_EQ(element->LoadLargePreview(), nullptr);
    EXPECT_EQ(SeenPaths().size(), before + 1);

    EXPECT_FALSE(element->LoadPlanPicture());
    EXPECT_TRUE(element->PlanPictureFailed());
    EXPECT_EQ(SeenPaths().size(), before + 3);
    // PlanPicture does not request a file that is already marked failed.
    EXPECT_EQ(element->PlanPicture(), nullptr);
    EXPECT_EQ(SeenPaths().size(), before + 3);

    // The small preview is still fetched.
    EXPECT_TRUE(element->LoadPreview(100, 100));
    EXPECT_EQ(element->Preview()->Width(), 20);  // smaller than the box: kept as it is
    EXPECT_EQ(SeenPaths().size(), before + 4);
}

// Files already in the data folder are found whatever their letter case, including under the ID
// folder, so no request is made.
TEST_F(ElemBaseDownloadTest, LocalFilesAreFoundIgnoringCaseAndInTheNumberedFolder) {
    ServeDatabase(kOneElement);
    TElemBase base(ServerEntry());
    TElement* element = base.FindElement(42);
    WriteFile(Local("42/PREVIEW/PREVIEW.JPG"), Jpeg(30, 60));
    WriteFile(Local("2d/SZAFKA.JPG"), Jpeg(60, 40));
    const auto before = SeenPaths().size();
    EXPECT_TRUE(element->LoadPreview(30, 30));
    // A 30x60 picture fitted into 30x30 is scaled by 30/60 = 0.5, which gives 15 x 30.
    EXPECT_EQ(element->Preview()->Width(), 15);
    EXPECT_EQ(element->Preview()->Height(), 30);
    ASSERT_TRUE(element->LoadPlanPicture());
    // The plan picture is loaded as transparent, with white as its transparent colour.
    EXPECT_TRUE(element->PlanPicture()->transparent);
    EXPECT_EQ(element->PlanPicture()->transparentColour, colours::White);
    EXPECT_EQ(element->PlanPicture()->Width(), 60);
    EXPECT_EQ(SeenPaths().size(), before);  // nothing downloaded
}

// Element paths that climb out (../../escape), are absolute (/etc/passwd) or are empty give no
// files. No load succeeds and no request reaches the server.
TEST_F(ElemBaseDownloadTest, PathsLeadingOutsideTheDataFolderHaveNoFiles) {
    ServeDatabase(Table("ELEMENTY", {{"ID=-1", "NAME=A", "PATH=../../escape"},
                                     {"ID=-1", "NAME=B", "PATH=/etc/passwd"},
                                     {"ID=-1", "NAME=C", "PATH="}}));
    // A real picture is placed under the data root, so reading outside the element folders would
    // have something to find.
    WriteFile(temp / "data/escape.jpg", Jpeg(10, 10));
    TElemBase base(ServerEntry());
    ASSERT_EQ(base.Elements().Count(), 3);
    const auto before = SeenPaths().size();
    for (TElement* element : base.Elements()) {
        EXPECT_FALSE(element->LoadPreview(10, 10)) << element->BaseData()->name;
        EXPECT_FALSE(element->LoadModel());
        EXPECT_EQ(element->LoadLargePreview(), nullptr);
    }
    // On failure, the printed list shows which unexpected requests were made.
    EXPECT_EQ(SeenPaths().size(), before) << ::testing::PrintToString(SeenPaths());
}

}  // namespace
}  // namespace ardelio::testing
