// The bill's lines, its HTML page and where that page is written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "GlobalClasses/Encoding.h"
#include "platform/System.h"
#include "report/HtmlReport.h"
#include "report/Report.h"
#include "report/ReportTestSupport.h"
#include "report/TileReportItem.h"

namespace ardelio {
namespace {

using testing::MakeTile;

// Each test builds catalogue elements owned by the fixture, places instances of them, and fills
// the report from those placements and the group list.
class Bill : public ::testing::Test {
protected:
    // The C locale keeps numbers and money written with a point whatever the machine's settings.
    void SetUp() override { std::setlocale(LC_ALL, "C"); }

    // The group is stored as the text of its number; the returned pointer stays valid because the
    // fixture's vector owns the element.
    TElement* Catalogue(const std::string& name, int group, float price) {
        auto element = std::make_unique<TElement>();
        element->BaseData()->name = name;
        element->BaseData()->group = std::to_string(group);
        element->BaseData()->price = price;
        catalogue.push_back(std::move(element));
        return catalogue.back().get();
    }
    // Each call is one placed instance, so placing an element twice counts it twice on its line.
    void Place(TElement* element) { placed.push_back(std::make_unique<TElementEx>(element)); }

    // "Sierota" carries 99 as its second number; the test below expects an element of group 4 to
    // be billed under an empty group.
    std::vector<TGroupItem> groups = {
        {"Szafki", {1, 0}},
        {"Łazienka", {2, 0}},
        {"Wanny", {3, 2}},
        {"Sierota", {4, 99}},
    };
    std::vector<std::unique_ptr<TElement>> catalogue;
    std::vector<std::unique_ptr<TElementEx>> placed;
    TReport report;
};

// Lines merge by group and by name ignoring case, keeping the first name: two tubs at 1200.5 make
// one line worth 2401, and the total is 2401 + 250 + 80 = 2731.
TEST_F(Bill, ElementsOfOneGroupAndNameMakeOneLine) {
    TElement* wanna = Catalogue("Wanna 170", 3, 1200.5f);
    Place(wanna);
    Place(Catalogue("Szafka A", 1, 250));
    Place(Catalogue("WANNA 170", 3, 1200.5f));  // the same name ignoring case
    Place(Catalogue("Lustro", 4, 80));          // a group the tree does not show
    FillElementLines(report, placed, &groups);
    // Three lines: the mirror alone, the cabinet and the merged tub.
    ASSERT_EQ(report.elements.size(), 3u);
    // Sorted by group: "", "Szafki", "Wanny".
    EXPECT_EQ(report.elements[0].group, "");
    EXPECT_EQ(report.elements[1].group, "Szafki");
    const TReportElementLine& line = report.elements[2];
    EXPECT_EQ(line.group, "Wanny");
    EXPECT_EQ(line.name, "Wanna 170");
    EXPECT_EQ(line.quantity, 2);
    EXPECT_DOUBLE_EQ(line.value, 2401);
    EXPECT_DOUBLE_EQ(report.elementsTotal, 2401 + 250 + 80);
    // Cells are group, name, count, price and value, money with two decimals.
    const TReportCells cells = report.ElementCells(line, ReportNumbers::kPlain);
    EXPECT_EQ(cells, (TReportCells{"Wanny", "Wanna 170", "2", "1200.50", "2401.00"}));
    EXPECT_EQ(report.ElementsTotalText(ReportNumbers::kPlain), "2731.00");

    // A new price from the window's dialog: the line and the catalogue take it.
    EXPECT_TRUE(report.SetElementPrice(2, 12.5));
    EXPECT_FLOAT_EQ(wanna->BaseData()->price, 12.5f);
    EXPECT_EQ(report.ElementCells(report.elements[2], ReportNumbers::kPlain)[4], "25.00");
    EXPECT_DOUBLE_EQ(report.elementsTotal, 25 + 250 + 80);
    // 0 or less leaves the line.
    EXPECT_FALSE(report.SetElementPrice(2, 0));
    EXPECT_FALSE(report.SetElementPrice(2, -4));
    // An index past the three lines is refused as well.
    EXPECT_FALSE(report.SetElementPrice(7, 10));
    EXPECT_FLOAT_EQ(wanna->BaseData()->price, 12.5f);
}

// Two free chairs merge into one line whose price and value cells are empty; with no total text
// the page has no total row, hence no COLSPAN anywhere.
TEST_F(Bill, ElementWithoutPriceHasEmptyCellsAndNoTotal) {
    Place(Catalogue("Krzesło", 1, 0));
    Place(Catalogue("Krzesło", 1, 0));
    FillElementLines(report, placed, &groups);
    ASSERT_EQ(report.elements.size(), 1u);
    EXPECT_EQ(report.ElementCells(report.elements[0], ReportNumbers::kPlain),
              (TReportCells{"Szafki", "Krzesło", "2", "", ""}));
    EXPECT_EQ(report.ElementsTotalText(ReportNumbers::kPlain), "");
    const std::vector<std::string> html = BuildHtmlReport(report, ReportNumbers::kPlain, "13.12.2026");
    for (const std::string& line : html)
        EXPECT_EQ(line.find("COLSPAN"), std::string::npos) << line;
}

// The pieces tile is billed by its piece count, 60 × 4.50 = 270; area tiles by their area rounded
// up, 12.34 → 13 m² × 50 = 650 and 0.05 → 1 m² × 2 = 2; 270 + 650 + 2 = 922.
TEST_F(Bill, TileLinesWithUnitsProducerAndTotal) {
    TTileTree tree;
    TTileTreeNode* collection = tree.Root()->AddChild();
    collection->Data().producer = "Ceramika Zet";
    TTile* pieces = MakeTile(collection, "Mozaika", 300, 240, 4.5f, kCountedInPieces);
    TTile* floor = MakeTile(collection, "Gres", 300, 300, 50);
    // A tile outside any collection has no producer and is listed as "Nieznany".
    TTile orphan(nullptr);
    orphan.name = "Sama";
    orphan.price = 2;
    TTileReportItemManager items;
    items.Add(pieces, 3.92, 60);
    items.Add(floor, 12.34, 138);
    items.Add(&orphan, 0.05, 1);
    // Merging comes before rounding, so the entries of one tile are summed before they are rounded
    // up.
    items.MergeByTile();
    items.RoundItemsUp();
    FillTileLines(report, items);
    ASSERT_EQ(report.tiles.size(), 3u);
    EXPECT_EQ(report.TileCells(report.tiles[0], ReportNumbers::kPlain),
              (TReportCells{"Ceramika Zet", "Mozaika", "4.50", "60 szt", "270.00"}));
    EXPECT_EQ(report.TileCells(report.tiles[1], ReportNumbers::kPlain),
              (TReportCells{"Ceramika Zet", "Gres", "50.00", "13 m2", "650.00"}));
    EXPECT_EQ(report.TileCells(report.tiles[2], ReportNumbers::kPlain),
              (TReportCells{"Nieznany", "Sama", "2.00", "1 m2", "2.00"}));
    EXPECT_EQ(report.TilesTotalText(ReportNumbers::kPlain), "922.00");
}

TEST_F(Bill, HtmlOfAnEmptyDesign) {
    // An empty report gives only the frame and the closing line with the date passed in: no tables
    // and no warning note.
    const std::vector<std::string> html = BuildHtmlReport(report, ReportNumbers::kPlain, "13.12.2026");
    const std::vector<std::string> expected = {
        "<HTML>",
        "<HEAD> <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Windows-1250\"></HEAD>",
        "<BODY>",
        "<BR><HR><P>Wygenerowano automatycznie w programie Ardelio (13.12.2026)</P>",
        "</HTML>",
    };
    EXPECT_EQ(html, expected);
}

// Text in cells is escaped (<, >, &, ") and a character outside Windows-1250 is written as a
// numeric reference.
TEST_F(Bill, HtmlLayoutWithBothPartsEscaped) {
    Place(Catalogue("Szafka <b>&\"x\"", 1, 10));
    FillElementLines(report, placed, &groups);
    TTileTree tree;
    TTileTreeNode* collection = tree.Root()->AddChild();
    collection->Data().producer = "Zet";
    TTile* tile = MakeTile(collection, "Płytka ☃", 100, 100, 3);
    TTileReportItemManager items;
    items.Add(tile, 1, 100);
    FillTileLines(report, items);

    // Each tag and each cell's text takes a line of its own; each table ends with a total row
    // spanning the first four columns, and the warning note follows the tile table.
    const std::vector<std::string> html = BuildHtmlReport(report, ReportNumbers::kPlain, "d");
    std::vector<std::string> expected = {
        "<HTML>",
        "<HEAD> <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Windows-1250\"></HEAD>",
        "<BODY>",
        "<HR><P>Zestawienie elementów wykorzystanych w projekcie:</P>",
        "<TABLE border=\"1\">",
        "<TR>",
        "<TD>",
        "<B>Grupa</B>",
        "</TD>",
        "<TD>",
        "<B>Nazwa</B>",
        "</TD>",
        "<TD>",
        "<B>Liczba</B>",
        "</TD>",
        "<TD>",
        "<B>Cena</B>",
        "</TD>",
        "<TD>",
        "<B>Wartość</B>",
        "</TD>",
        "</TR>",
        "<TR>",
        "<TD>",
        "Szafki",
        "</TD>",
        "<TD>",
        "Szafka &lt;b&gt;&amp;&quot;x&quot;",
        "</TD>",
        "<TD>",
        "1",
        "</TD>",
        "<TD>",
        "10.00",
        "</TD>",
        "<TD>",
        "10.00",
        "</TD>",
        "</TR>",
        "<TR>",
        "<TD COLSPAN=\"4\" ALIGN=\"right\">",
        "<B>Razem:</B>",
        "</TD>",
        "<TD>",
        "10.00",
        "</TD>",
        "</TR>",
        "</TABLE>",
        "<BR><HR><P>Zestawienie płytek wykorzystanych w projekcie:</P>",
        "<TABLE border=\"1\">",
        "<TR>",
        "<TD>",
        "<B>Producent</B>",
        "</TD>",
        "<TD>",
        "<B>Nazwa</B>",
        "</TD>",
        "<TD>",
        "<B>Cena</B>",
        "</TD>",
        "<TD>",
        "<B>Ilość</B>",
        "</TD>",
        "<TD>",
        "<B>Wartość netto</B>",
        "</TD>",
        "</TR>",
        "<TR>",
        "<TD>",
        "Zet",
        "</TD>",
        "<TD>",
        "Płytka &#9731;",
        "</TD>",
        "<TD>",
        "3.00",
        "</TD>",
        "<TD>",
        "1 m2",
        "</TD>",
        "<TD>",
        "3.00",
        "</TD>",
        "</TR>",
        "<TR>",
        "<TD COLSPAN=\"4\" ALIGN=\"right\">",
        "<B>Razem:</B>",
        "</TD>",
        "<TD>",
        "3.00",
        "</TD>",
        "</TR>",
        "</TABLE>",
        "<P><B>UWAGA ! Podana ilość oraz wartość wykorzystanych materialów ma charakter przybliżony i wymaga "
        "weryfikacji przed dokonaniem zamówienia !</B></P>",
        "<BR><HR><P>Wygenerowano automatycznie w programie Ardelio (d)</P>",
        "</HTML>",
    };
    EXPECT_EQ(html, expected);
}

// Each test gets its own random temporary root; XDG_RUNTIME_DIR is saved here and restored after.
class ReportFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::setlocale(LC_ALL, "C");
        root = std::filesystem::temp_directory_path() /
               ("ardelio-report-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root);
        // Saved only when set, so TearDown can unset it when it was absent.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) saved = runtime;
    }
    void TearDown() override {
        if (saved)
            setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        // Clears the opener a test installed so later tests do not run its script.
        SetSystemOpener("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Binary mode keeps the CR LF line ends the checks look for.
    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::filesystem::path root;
    std::optional<std::string> saved;
};

TEST_F(ReportFolder, WrittenInWindows1250WithCrLfInThePrivateFolder) {
    const auto runtime = root / "run";
    std::filesystem::create_directory(runtime);
    // A folder of mode 0700 is accepted as private; the next test shows a 0755 one refused.
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    TReport report;
    const std::string path = SaveHtmlReport(report, false);
    EXPECT_EQ(path, (runtime / "ard_report.htm").string());
    const std::string bytes = ReadAll(path);
    EXPECT_TRUE(bytes.starts_with("<HTML>\r\n<HEAD> "));
    EXPECT_TRUE(bytes.ends_with(")</P>\r\n</HTML>\r\n"));
    // The expected words are converted to Windows-1250 before searching, since the file holds
    // those bytes.
    EXPECT_NE(bytes.find(Utf8ToCp1250("Wygenerowano automatycznie")), std::string::npos);

    // Written again: replaced; the folder named with a trailing slash gives the same file.
    setenv("XDG_RUNTIME_DIR", (runtime.string() + "/").c_str(), 1);
    // The same path comes back and the file holds the same bytes, so the second save replaced the
    // first.
    EXPECT_EQ(SaveHtmlReport(report, false), path);
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(ReportFolder, ASharedRuntimeFolderIsNotUsed) {
    const auto shared = root / "shared";
    std::filesystem::create_directory(shared);
    chmod(shared.c_str(), 0755);
    setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    // A folder others can read is passed over; a private folder of its own is made instead.
    const std::string folder = PrivateReportFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, shared.string());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The folder made is a directory readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(PrivateReportFolder(), folder);  // one folder for the run
    unsetenv("XDG_RUNTIME_DIR");
    // With the variable gone the same folder is still returned, so the choice holds for the whole
    // run.
    EXPECT_EQ(PrivateReportFolder(), folder);
}

TEST_F(ReportFolder, OpenedWithTheSystemOpener) {
    const auto runtime = root / "run";
    std::filesystem::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const auto opener = root / "opener.sh";
    const auto seen = root / "seen";
    {
        // The script prints each argument followed by "|" into a ".part" file and renames it, so
        // the file the test waits for appears complete; one path gives "path|".
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << seen.string() << ".part' && mv '" << seen.string()
               << ".part' '" << seen.string() << "'\n";
    }
    chmod(opener.c_str(), 0700);
    SetSystemOpener(opener.string());
    // An empty report is still saved, and true asks for it to be opened.
    const std::string path = SaveHtmlReport(TReport(), true);
    ASSERT_FALSE(path.empty());
    // The opener may finish after the save returns, so the test polls up to 500 × 10 ms, five
    // seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadAll(seen), path + "|");

    SetSystemOpener((root / "missing-opener").string());
    // An opener that does not exist makes opening report failure.
    EXPECT_FALSE(OpenWithSystem(path));
}

}  // namespace
}  // namespace ardelio
