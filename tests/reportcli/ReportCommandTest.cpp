// ardelio-cli report on the example designs: the bill's tile areas are the floor's and the wall
// bands' areas less their openings, as ardelio-cli room, wall and catalogue show them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace {

namespace fs = std::filesystem;
using ardelio::testing::CliOutcome;
using ardelio::testing::ReadWhole;
using ardelio::testing::RunCli;

// std::getline drops a trailing empty field, so one is added back: "a,b," gives {"a","b",""} and
// "a,,b" keeps its empty middle field. Empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// Each test works in its own temporary folder. The CLI's data and config locations point inside
// it, and TearDown removes the folder.
class ReportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The random_device suffix keeps concurrent test processes from sharing a folder.
        folder = fs::temp_directory_path() / ("ardelio-reportcli-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps TearDown from throwing when removal fails; the failure is
        // ignored.
        fs::remove_all(folder, ignored);
    }

    // Every run gets ARDELIO_DATA and ARDELIO_CONFIG under the test folder. The config folder
    // exists only once WriteSettings creates it.
    CliOutcome Run(const std::vector<std::string>& args) {
        return RunCli(args, {"ARDELIO_DATA=" + (folder / "data").string(),
                             "ARDELIO_CONFIG=" + (folder / "config").string()});
    }

    // "layer NAME: faces=F area=A" of ardelio-cli wall, in mm².
    double WallLayerArea(const std::vector<std::string>& args, const std::string& layer) {
        // This runs "wall ARGS" and finds the line beginning "layer NAME:". It parses the number
        // after "area=", and stod stops at the first character that is not part of a number. A
        // missing layer records a failure and returns 0.
        std::vector<std::string> all = {"wall"};
        all.insert(all.end(), args.begin(), args.end());
        const CliOutcome wall = Run(all);
        EXPECT_EQ(wall.exitCode, 0) << wall.err;
        for (const std::string& line : Split(wall.out, '\n'))
            if (line.starts_with("layer " + layer + ":"))
                return std::stod(line.substr(line.find("area=") + 5));
        ADD_FAILURE() << "no layer " << layer << " in\n" << wall.out;
        return 0;
    }

    fs::path folder;
};

// Usage errors exit 2: no file, two files, or --html without a path. A missing or unparsable
// project exits 1, and the missing one prints nothing to stdout.
TEST_F(ReportCommand, WrongArgumentsAndUnreadableFiles) {
    EXPECT_EQ(Run({"report"}).exitCode, 2);
    EXPECT_EQ(Run({"report", "a.npf", "b.npf"}).exitCode, 2);
    EXPECT_EQ(Run({"report", "a.npf", "--html"}).exitCode, 2);
    const CliOutcome missing = Run({"report", (folder / "missing.npf").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    std::ofstream(folder / "junk.npf") << "not a project";
    EXPECT_EQ(Run({"report", (folder / "junk.npf").string()}).exitCode, 1);
}

TEST_F(ReportCommand, ExampleDesignsBillTheirSurfaces) {
    // ARDELIO_SOURCE_DIR comes from the build; without an examples folder the test is skipped
    // rather than failed.
    const fs::path examples = fs::path(ARDELIO_SOURCE_DIR) / "examples";
    if (!fs::exists(examples)) GTEST_SKIP() << "no example designs";
    // Element sizes from the catalogue: id → width, height, elevation.
    const CliOutcome catalogue = Run({"catalogue", "list"});
    ASSERT_EQ(catalogue.exitCode, 0) << catalogue.err;
    std::map<int, std::array<double, 3>> sizes;
    // Each "element ID … size=AxBxC … elevation=E" line gives the id from the text after "element
    // ". Of the three 'x'-separated sizes the first is kept as width and the third as height, and
    // the middle one is skipped.
    for (const std::string& line : Split(catalogue.out, '\n')) {
        if (!line.starts_with("element ")) continue;
        const int id = std::stoi(line.substr(8));
        const auto size = Split(
            line.substr(line.find("size=") + 5, line.find(' ', line.find("size=")) - line.find("size=") - 5),
            'x');
        const double elevation = std::stod(line.substr(line.find("elevation=") + 10));
        sizes[id] = {std::stod(size[0]), std::stod(size[2]), elevation};
    }

    // This counts the tiles whose m² quantity was compared, so the final check fails if every
    // design was skipped or billed only in pieces.
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(examples)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const nlohmann::json design = nlohmann::json::parse(ReadWhole(entry.path()));
        const fs::path project = folder / (entry.path().stem().string() + ".npf");
        // Each example JSON is turned into a project with "design" and then billed. The HTML page
        // must be framed by <HTML> and </HTML>, each followed by CRLF.
        const CliOutcome made = Run({"design", entry.path().string(), "--out", project.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const fs::path page = folder / "page.htm";
        const CliOutcome bill = Run({"report", project.string(), "--html", page.string()});
        ASSERT_EQ(bill.exitCode, 0) << bill.err;
        const std::string html = ReadWhole(page);
        EXPECT_TRUE(html.starts_with("<HTML>\r\n")) << html.substr(0, 40);
        EXPECT_TRUE(html.ends_with("</HTML>\r\n"));

        // The bill's tile lines: name → quantity with unit.
        std::map<std::string, std::string> quantities;
        int elements = 0;
        // On the tab-separated bill, tile lines with six cells map cell 2, the name, to cell 4,
        // the quantity with its unit. Element lines add their cell 3 count.
        for (const std::string& line : Split(bill.out, '\n')) {
            const auto cells = Split(line, '\t');
            if (cells.empty()) continue;
            if (cells[0] == "tile" && cells.size() == 6) quantities[cells[2]] = cells[4];
            if (cells[0] == "element") {
                ASSERT_EQ(cells.size(), 6u) << line;
                elements += std::stoi(cells[3]);
            }
        }
        // The element quantities must add up to exactly the number of entries in the design's
        // elements array.
        EXPECT_EQ(elements, static_cast<int>(design["elements"].size()));

        // The surfaces each tile lies on, in mm², from the room and wall commands.
        const auto& room = design["room"];
        // The shape and the dims, joined with commas, are passed on to each wall command.
        const int shape = room["shape"];
        std::string dims;
        for (const auto& d : room["dims"])
            dims += (dims.empty() ? "" : ",") + std::to_string(d.get<int>());
        std::map<std::string, double> expected;
        // Expected areas accumulate per tile name across surfaces. The floor is checked only on
        // rectangles, where dims[0] × dims[1] cm² × 100 gives mm². For example, 300 × 250 gives
        // 7.5e6 mm².
        for (const auto& tile : design["tiles"]) {
            const std::string name = tile["tile"];
            if (tile["surface"] == "floor") {
                ASSERT_EQ(shape, 0) << "the floor is checked on rectangles";
                expected[name] += room["dims"][0].get<double>() * room["dims"][1].get<double>() * 100;
                continue;
            }
            // --tiled and --decor are passed only when the design lists that wall, with 1200 and
            // 100 when the entry omits them. Otherwise the wall command uses its own band heights.
            const int wall = tile["wall"];
            std::vector<std::string> args = {"--shape", std::to_string(shape), "--dims", dims,
                                             "--wall",  std::to_string(wall)};
            for (const auto& w : design.value("walls", nlohmann::json::array()))
                if (w["wall"] == wall) {
                    args.insert(args.end(), {"--tiled", std::to_string(w.value("tiled", 1200)), "--decor",
                                             std::to_string(w.value("decor", 100))});
                }
            // Each element on this wall becomes an opening given as "at,elevation,width,height",
            // with the sizes looked up from the catalogue.
            for (const auto& element : design["elements"])
                if (element.contains("wall") && element["wall"] == wall) {
                    const auto& s = sizes.at(element["id"].get<int>());
                    args.insert(
                        args.end(),
                        {"--opening", std::to_string(element["at"].get<int>()) + "," + std::to_string(s[2]) +
                                          "," + std::to_string(s[0]) + "," + std::to_string(s[1])});
                }
            expected[name] += WallLayerArea(args, tile["band"]);
        }
        // Every tile with an expected area must be on the bill. Quantities in pieces ("szt") are
        // only checked to be positive, and the rest must be the area in m² rounded up.
        for (const auto& [name, area] : expected) {
            ASSERT_TRUE(quantities.count(name)) << name << " is not on the bill:\n" << bill.out;
            const std::string& quantity = quantities[name];
            if (quantity.ends_with(" szt")) {
                EXPECT_GT(std::stoi(quantity), 0) << name;
                continue;
            }
            // Subtracting 1e-6 keeps float noise from adding a square metre: 9,000,000.0001 mm²
            // still gives "9 m2", and 7.5e6 mm² gives "8 m2".
            EXPECT_EQ(quantity, std::to_string(static_cast<long long>(std::ceil(area / 1e6 - 1e-6))) + " m2")
                << name << ": " << area << " mm²";
            ++checked;
        }
    }
    // At least one m² quantity must have been compared across all the examples.
    EXPECT_GT(checked, 0);
}

}  // namespace

namespace {

// The bathroom example's tiles by hand (walls counted from 0 as `ardelio-cli room` prints them;
// the room is 3000 × 2500 inside, tiled band 0-2000, decor band 2000-2100, 10 % waste):
// - floor "Podłoga Szara 330x330", no box: 7.5 m² + 10 % = 8.25 → 9 m². Cells of 330 from the
//   floor's corner: 10 columns (the last 30 wide) × 8 rows (the last 190 high), 9 × 7 whole, 17 cut.
// - tiled band "Biała 250x400", boxes of 1,50 m²: walls of 6, 5, 6 and 5 m² less the door
//   (880 × 2000 of the band) and the window (600 × 600) = 19.88 m²; + 10 % = 21.868 → 22 m²,
//   ⌈21.868 / 1.5⌉ = 15 boxes = 22.5 m². Cells of 250 × 400, 5 rows: the door (160-1040 along
//   wall 0, full height) leaves columns 1-3 empty and cuts columns 0 and 4 (10 cut, 35 whole); the
//   window (950-1550, 1400-2000 on wall 1) cuts columns 3-6 of row 3 and 3 and 6 of row 4, and
//   empties 4 and 5 of row 4 (6 cut, 42 whole); walls 2 and 3 are whole (60 + 50).
// - decor band "Listwa Fala 250x100", pieces, 20 to a box: 12 + 10 + 12 + 10 = 44 cells;
//   + 10 % = 48.4 → 49 pieces, 3 boxes = 60 pieces. The door, 2050 high, cuts columns 0-4 of
//   wall 0's decor band: 5 cut, 39 whole.
// - single tiles "Dekor Kwiat 250x400", 5 to a box: 3 pieces + 10 % = 3.3 → 4, 1 box = 5,
//   on whole cells: 3 whole, 0 cut.
struct HandCount {
    // All fields are strings so they compare directly with the printed order cells 2, 3, 4, 5, 7
    // and 8.
    const char* name;
    const char* quantity;
    const char* boxes;
    const char* boxed;
    const char* whole;
    const char* cut;
};
// The whole and cut totals follow the hand count. For the wall tile, 35 + 42 + 60 + 50 = 187 whole
// and 10 + 6 = 16 cut. The floor has 10 × 8 = 80 cells less 63 whole, which leaves 17 cut.
constexpr HandCount kBathroom[] = {
    {"Bianco Classic Podłoga Szara 330x330", "9 m2", "-", "9 m2", "63", "17"},
    {"Bianco Classic Biała 250x400", "22 m2", "15", "22.5 m2", "187", "16"},
    {"Bianco Classic Listwa Fala 250x100", "49 szt", "3", "60 szt", "39", "5"},
    {"Bianco Classic Dekor Kwiat 250x400", "4 szt", "1", "5 szt", "3", "0"},
};

// Runs of whitespace collapse to single spaces with no leading or trailing space, so "  a \t b "
// becomes "a b". This lets PDF text extraction and tab-joined rows compare equal.
std::string JoinWords(const std::string& text) {
    std::istringstream in(text);
    std::string joined;
    for (std::string word; in >> word;)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Every order test starts from the bathroom example, built into a project in the test folder. An
// ASSERT failure in SetUp ends the test before its body.
class OrderCommand : public ReportCommand {
protected:
    void SetUp() override {
        ReportCommand::SetUp();
        project = (folder / "bathroom.npf").string();
        const CliOutcome made =
            Run({"design", (fs::path(ARDELIO_SOURCE_DIR) / "examples" / "bathroom.json").string(), "--out",
                 project});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // This keeps the cells of every output line whose first tab-separated cell equals kind, in
    // output order.
    std::vector<std::vector<std::string>> Lines(const std::string& out, const std::string& kind) {
        std::vector<std::vector<std::string>> lines;
        for (const std::string& line : Split(out, '\n')) {
            auto cells = Split(line, '\t');
            if (!cells.empty() && cells[0] == kind) lines.push_back(cells);
        }
        return lines;
    }
    // The file lands where Run's ARDELIO_CONFIG points, and each call replaces the previous
    // settings.
    void WriteSettings(const std::string& text) {
        fs::create_directories(folder / "config");
        std::ofstream(folder / "config" / "ardelio.ini") << text;
    }

    std::string project;
};

TEST_F(OrderCommand, OrderLinesFollowTheBillAndMatchAHandCount) {
    const CliOutcome bill = Run({"report", project});
    ASSERT_EQ(bill.exitCode, 0) << bill.err;
    const CliOutcome ordered = Run({"report", project, "--order"});
    ASSERT_EQ(ordered.exitCode, 0) << ordered.err;
    // The bill's own lines stay exactly as they are; the order comes after them.
    ASSERT_TRUE(ordered.out.starts_with(bill.out)) << ordered.out;

    const auto tiles = Lines(bill.out, "tile");
    const auto order = Lines(ordered.out, "order");
    ASSERT_EQ(order.size(), tiles.size());
    ASSERT_EQ(order.size(), std::size(kBathroom));
    double total = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& line = order[i];
        // An order line has nine cells: kind, the tile line's cell 1, name, quantity, boxes, boxed
        // quantity, value, whole and cut.
        ASSERT_EQ(line.size(), 9u);
        SCOPED_TRACE(line[2]);
        EXPECT_EQ(line[1], tiles[i][1]);  // the tile lines' order
        EXPECT_EQ(line[2], tiles[i][2]);
        const HandCount* hand = nullptr;
        for (const HandCount& h : kBathroom)
            if (line[2] == h.name) hand = &h;
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(line[3], hand->quantity);
        EXPECT_EQ(line[4], hand->boxes);
        EXPECT_EQ(line[5], hand->boxed);
        EXPECT_EQ(line[7], hand->whole);
        EXPECT_EQ(line[8], hand->cut);
        // The value is the tile's price times what the boxes hold.
        const double price = std::stod(tiles[i][3]);
        // stod reads only the leading number of "22.5 m2", so the value is the price times 22.5
        // printed with two decimals.
        char value[64];
        std::snprintf(value, sizeof value, "%.2f", price * std::stod(line[5]));
        EXPECT_EQ(line[6], value);
        total += std::stod(line[6]);
    }
    const auto orderTotal = Lines(ordered.out, "order-total");
    ASSERT_EQ(orderTotal.size(), 1u);
    // Each value is printed rounded to cents, so the tolerance allows their sum to differ from the
    // total by about a cent.
    EXPECT_NEAR(std::stod(orderTotal[0].at(1)), total, 0.011);
    // The order-total line must be the very last line of the output.
    EXPECT_TRUE(ordered.out.ends_with(orderTotal[0][0] + "\t" + orderTotal[0][1] + "\n"));

    // No waste: the bill's quantities; the setting gives the default, --waste overrides it.
    WriteSettings("[bill]\nwaste=0\n");
    // With waste set to 0, each order quantity equals the bill's own quantity in tile cell 4.
    const auto none = Lines(Run({"report", project, "--order"}).out, "order");
    ASSERT_EQ(none.size(), tiles.size());
    for (std::size_t i = 0; i < none.size(); ++i)
        EXPECT_EQ(none[i][3], tiles[i][4]) << none[i][2];
    // --waste overrides the waste=0 setting, and 10 reproduces the default run, which matches the
    // 10 % hand count.
    EXPECT_EQ(Lines(Run({"report", project, "--order", "--waste", "10"}).out, "order"), order);
    WriteSettings("[bill]\nwaste=lots\n");
    // An unparsable setting is treated as absent, so the 10 % default applies.
    EXPECT_EQ(Lines(Run({"report", project, "--order"}).out, "order"), order);
    WriteSettings("[bill]\nwaste=50\n");
    // "7,5" is accepted with a decimal comma as 7.5 and overrides the setting of 50.
    const auto half = Lines(Run({"report", project, "--order", "--waste", "7,5"}).out, "order");
    ASSERT_EQ(half.size(), order.size());
    // With 7.5 % waste the wall tile still needs 22 m² and ⌈21.371 / 1.5⌉ = 15 boxes.
    EXPECT_EQ(half[1][3], "22 m2");  // 19.88 × 1.075 = 21.371
    EXPECT_EQ(half[1][4], "15");
}

TEST_F(OrderCommand, ThePdfAgreesWithTheBillAndTheOrderLineByLine) {
    const fs::path pdf = folder / "bill.pdf";
    const CliOutcome ordered = Run({"report", project, "--order"});
    ASSERT_EQ(ordered.exitCode, 0) << ordered.err;
    // The PDF run uses the same environment as Run, plus LC_ALL=C.
    const CliOutcome written = RunCli({"report", project, "--pdf", pdf.string()},
                                      {"ARDELIO_DATA=" + (folder / "data").string(),
                                       "ARDELIO_CONFIG=" + (folder / "config").string(), "LC_ALL=C"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // The PDF does not change what is printed.
    EXPECT_TRUE(ordered.out.starts_with(written.out));

    // A nonzero exit here means the PDF could not be turned into text.
    const CliOutcome text = ardelio::testing::PdfText(pdf.string());
    ASSERT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils, installed by scripts/setup): " << text.err;
    std::vector<std::string> pdfLines;
    std::string all;
    // Each PDF text line is normalised for whole-line matching. They are also joined into one
    // string for searches that may span lines.
    for (const std::string& line : Split(text.out, '\n')) {
        pdfLines.push_back(JoinWords(line));
        all += pdfLines.back() + " ";
    }
    int rows = 0;
    // Every printed line with at least two cells must appear exactly once in the PDF as one line:
    // its cells after the kind, joined with spaces. A "-total" line becomes "Razem: X", and a
    // total of 0 is skipped.
    for (const std::string& line : Split(ordered.out, '\n')) {
        auto cells = Split(line, '\t');
        if (cells.size() < 2) continue;
        const std::string kind = cells[0];
        cells.erase(cells.begin());
        std::string row;
        for (const std::string& cell : cells)
            row += cell + " ";
        if (kind.ends_with("-total")) {
            if (std::stod(cells[0]) > 0)
                row = "Razem: " + cells[0];
            else
                continue;
        }
        EXPECT_EQ(std::count(pdfLines.begin(), pdfLines.end(), JoinWords(row)), 1)
            << kind << ": " << row << "\n"
            << text.out;
        ++rows;
    }
    // The minimum is four tile rows, four order rows and at least three more rows.
    EXPECT_GE(rows, 2 * static_cast<int>(std::size(kBathroom)) + 3);
    EXPECT_NE(all.find("Zestawienie płytek wykorzystanych w projekcie:"), std::string::npos);
    EXPECT_NE(all.find(JoinWords("UWAGA ! Podana ilość oraz wartość wykorzystanych materialów ma charakter "
                                 "przybliżony i wymaga weryfikacji przed dokonaniem zamówienia !")),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Wygenerowano automatycznie w programie Ardelio ("), std::string::npos);
    EXPECT_NE(all.find("naddatek na docinki i straty 10 %"), std::string::npos);
}

TEST_F(OrderCommand, WrongOrderArgumentsAndTheHtmlOrderTable) {
    // Each bad combination exits 2 with nothing printed. These are: --waste without a value, a
    // non-number, a negative value, a value over 1000, or nan; --waste without --order; and --pdf
    // without a path or with an empty one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--order", "--waste"},
                                                 {"--order", "--waste", "lots"},
                                                 {"--order", "--waste", "-1"},
                                                 {"--order", "--waste", "1001"},
                                                 {"--order", "--waste", "nan"},
                                                 {"--waste", "5"},
                                                 {"--pdf"},
                                                 {"--pdf", ""}}) {
        std::vector<std::string> all = {"report", project};
        all.insert(all.end(), args.begin(), args.end());
        const CliOutcome outcome = Run(all);
        EXPECT_EQ(outcome.exitCode, 2) << all.back();
        EXPECT_EQ(outcome.out, "");
    }
    // A PDF path inside a folder that does not exist is a run-time failure, so it exits 1.
    const CliOutcome unwritable = Run({"report", project, "--pdf", (folder / "none" / "x.pdf").string()});
    EXPECT_EQ(unwritable.exitCode, 1);

    const fs::path plain = folder / "plain.htm", ordered = folder / "ordered.htm";
    ASSERT_EQ(Run({"report", project, "--html", plain.string()}).exitCode, 0);
    ASSERT_EQ(Run({"report", project, "--html", ordered.string(), "--order"}).exitCode, 0);
    const std::string a = ReadWhole(plain), b = ReadWhole(ordered);
    EXPECT_EQ(a.find("Opakowania"), std::string::npos);
    // Windows-1250: "Ilość w opakowaniach" has its ś as 0x9C.
    EXPECT_NE(b.find("Ilo\x9c\xe6 w opakowaniach"), std::string::npos);
    // The ordered page must be the plain page with the order table inserted just before the
    // closing part that starts at the last "<BR><HR><P>".
    const std::string closing = a.substr(a.rfind("<BR><HR><P>"));
    EXPECT_TRUE(b.ends_with(closing));
    EXPECT_TRUE(b.starts_with(a.substr(0, a.size() - closing.size())));
}

// ardelio-cli layout on a design laid in patterns: every surface's lines, the bill's whole and cut
// pieces are the layout's counts, and the cutting plans are written.
TEST_F(ReportCommand, LayoutPrintsEverySurfaceAndTheBillCountsItsPieces) {
    // "layout" follows the same exit codes as "report": 2 for usage errors and 1 for a missing
    // project.
    EXPECT_EQ(Run({"layout"}).exitCode, 2);
    EXPECT_EQ(Run({"layout", "a.npf", "--svg"}).exitCode, 2);
    EXPECT_EQ(Run({"layout", (folder / "missing.npf").string()}).exitCode, 1);

    const fs::path script = folder / "patterns.json";
    std::ofstream(script) << R"({
      "room": {"shape": 0, "dims": [300, 250, 0, 0, 0]},
      "elements": [{"id": 172, "wall": 0, "at": 600}],
      "tiles": [
        {"surface": "floor", "tile": "Legno Rustico Dąb 150x600", "pattern": "herringbone", "origin": "balanced"},
        {"surface": "wall", "wall": 0, "band": "SCIANA_PLYTKI", "tile": "Bianco Classic Biała 300x600",
         "pattern": "offset-1/2", "origin": [100, 0]},
        {"surface": "wall", "wall": 1, "band": "SCIANA_PLYTKI", "tile": "Bianco Classic Biała 300x600",
         "pattern": "diagonal", "origin": "centre"}
      ]
    })";
    const fs::path project = folder / "patterns.npf";
    const CliOutcome made = Run({"design", script.string(), "--out", project.string()});
    // A design build that fails with a message mentioning OpenGL skips the test instead of failing
    // it.
    if (made.exitCode != 0 && made.err.find("OpenGL") != std::string::npos) GTEST_SKIP() << made.err;
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const fs::path svg = folder / "plans";
    const CliOutcome layout = Run({"layout", project.string(), "--svg", svg.string()});
    ASSERT_EQ(layout.exitCode, 0) << layout.err;

    // "surface" lines, which have nine cells, set the current surface and its pattern. "count"
    // lines give that surface's whole and cut pieces. "piece" lines must be whole or cut, and
    // every other line kind must be "outline".
    std::map<std::string, std::pair<int, int>> counts;  // surface → whole, cut
    std::map<std::string, std::string> patterns;
    std::string surface;
    int pieces = 0, holes = 0;
    for (const std::string& line : Split(layout.out, '\n')) {
        if (line.empty()) continue;
        const std::vector<std::string> cells = Split(line, '\t');
        if (cells[0] == "surface") {
            ASSERT_EQ(cells.size(), 9u) << line;
            surface = cells[1];
            patterns[surface] = cells[2];
        } else if (cells[0] == "count") {
            counts[surface] = {std::stoi(cells[1]), std::stoi(cells[2])};
        } else if (cells[0] == "piece") {
            EXPECT_TRUE(cells[1] == "whole" || cells[1] == "cut") << line;
            ++pieces;
        } else if (cells[0] == "hole") {
            ++holes;
        } else {
            EXPECT_EQ(cells[0], "outline") << line;
        }
    }
    EXPECT_EQ(patterns["floor"], "herringbone");
    EXPECT_EQ(patterns["wall 0 SCIANA_PLYTKI"], "offset-1/2");
    EXPECT_EQ(patterns["wall 1 SCIANA_PLYTKI"], "diagonal");
    // The map's operator[] gives "" for a surface that is missing, so this passes whether wall 2
    // is absent or printed without a pattern.
    EXPECT_EQ(patterns["wall 2 SCIANA_PLYTKI"], "");
    EXPECT_GT(pieces, 100);
    EXPECT_TRUE(layout.out.find("surface\twall 0 SCIANA_PLYTKI\toffset-1/2\t600\t300\t0\t0\t100\t0\n") !=
                std::string::npos)
        << layout.out.substr(0, 400);
    // Each counted surface has pieces and an SVG plan, named floor.svg or
    // wall-N-SCIANA_PLYTKI.svg. N is taken as the single character after "wall ".
    for (const auto& [name, count] : counts) {
        EXPECT_GT(count.first + count.second, 0) << name;
        EXPECT_TRUE(fs::exists(
            svg / ((name == "floor" ? std::string("floor") : "wall-" + name.substr(5, 1) + "-SCIANA_PLYTKI") +
                   ".svg")))
            << name;
    }
    EXPECT_TRUE(ReadWhole(svg / "floor.svg").starts_with("<?xml"));

    // The order's whole and cut pieces per tile are the surfaces' sums.
    const CliOutcome bill = Run({"report", project.string(), "--order"});
    ASSERT_EQ(bill.exitCode, 0) << bill.err;
    std::map<std::string, std::pair<int, int>> ordered;
    for (const std::string& line : Split(bill.out, '\n')) {
        const std::vector<std::string> cells = Split(line, '\t');
        // Order lines map the tile name to its whole (cell 7) and cut (cell 8) piece counts.
        if (cells.size() >= 9 && cells[0] == "order" && cells.size() >= 9)
            ordered[cells[2]] = {std::stoi(cells[7]), std::stoi(cells[8])};
    }
    // The printable bill ends with a cutting plan per surface.
    const fs::path pdf = folder / "bill.pdf";
    ASSERT_EQ(Run({"report", project.string(), "--pdf", pdf.string()}).exitCode, 0);
    const CliOutcome text = ardelio::testing::PdfText(pdf.string());
    // The PDF's cutting-plan headings are checked only when text extraction succeeded.
    if (text.exitCode == 0) {
        EXPECT_NE(text.out.find("floor — herringbone — Legno Rustico Dąb 150x600 — whole " +
                                std::to_string(counts["floor"].first)),
                  std::string::npos)
            << text.out;
        EXPECT_NE(text.out.find("wall 1 SCIANA_PLYTKI — diagonal"), std::string::npos);
    }
    const auto wall0 = counts["wall 0 SCIANA_PLYTKI"], wall1 = counts["wall 1 SCIANA_PLYTKI"];
    // The floor tile's pieces equal the floor's counts. The wall tile, laid on walls 0 and 1, must
    // total both walls' counts.
    EXPECT_EQ(ordered["Legno Rustico Dąb 150x600"], counts["floor"]);
    EXPECT_EQ(ordered["Bianco Classic Biała 300x600"],
              std::make_pair(wall0.first + wall1.first, wall0.second + wall1.second));
}

}  // namespace
