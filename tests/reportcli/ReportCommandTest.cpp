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

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

class ReportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("ardelio-reportcli-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    CliOutcome Run(const std::vector<std::string>& args) {
        return RunCli(args, {"ARDELIO_DATA=" + (folder / "data").string(),
                             "ARDELIO_CONFIG=" + (folder / "config").string()});
    }

    // "layer NAME: faces=F area=A" of ardelio-cli wall, in mm².
    double WallLayerArea(const std::vector<std::string>& args, const std::string& layer) {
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
    const fs::path examples = fs::path(ARDELIO_SOURCE_DIR) / "examples";
    if (!fs::exists(examples)) GTEST_SKIP() << "no example designs";
    // Element sizes from the catalogue: id → width, height, elevation.
    const CliOutcome catalogue = Run({"catalogue", "list"});
    ASSERT_EQ(catalogue.exitCode, 0) << catalogue.err;
    std::map<int, std::array<double, 3>> sizes;
    for (const std::string& line : Split(catalogue.out, '\n')) {
        if (!line.starts_with("element ")) continue;
        const int id = std::stoi(line.substr(8));
        const auto size = Split(
            line.substr(line.find("size=") + 5, line.find(' ', line.find("size=")) - line.find("size=") - 5),
            'x');
        const double elevation = std::stod(line.substr(line.find("elevation=") + 10));
        sizes[id] = {std::stod(size[0]), std::stod(size[2]), elevation};
    }

    int checked = 0;
    for (const auto& entry : fs::directory_iterator(examples)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const nlohmann::json design = nlohmann::json::parse(ReadWhole(entry.path()));
        const fs::path project = folder / (entry.path().stem().string() + ".npf");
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
        for (const std::string& line : Split(bill.out, '\n')) {
            const auto cells = Split(line, '\t');
            if (cells.empty()) continue;
            if (cells[0] == "tile" && cells.size() == 6) quantities[cells[2]] = cells[4];
            if (cells[0] == "element") {
                ASSERT_EQ(cells.size(), 6u) << line;
                elements += std::stoi(cells[3]);
            }
        }
        EXPECT_EQ(elements, static_cast<int>(design["elements"].size()));

        // The surfaces each tile lies on, in mm², from the room and wall commands.
        const auto& room = design["room"];
        const int shape = room["shape"];
        std::string dims;
        for (const auto& d : room["dims"])
            dims += (dims.empty() ? "" : ",") + std::to_string(d.get<int>());
        std::map<std::string, double> expected;
        for (const auto& tile : design["tiles"]) {
            const std::string name = tile["tile"];
            if (tile["surface"] == "floor") {
                ASSERT_EQ(shape, 0) << "the floor is checked on rectangles";
                expected[name] += room["dims"][0].get<double>() * room["dims"][1].get<double>() * 100;
                continue;
            }
            const int wall = tile["wall"];
            std::vector<std::string> args = {"--shape", std::to_string(shape), "--dims", dims,
                                             "--wall",  std::to_string(wall)};
            for (const auto& w : design.value("walls", nlohmann::json::array()))
                if (w["wall"] == wall) {
                    args.insert(args.end(), {"--tiled", std::to_string(w.value("tiled", 1200)), "--decor",
                                             std::to_string(w.value("decor", 100))});
                }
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
        for (const auto& [name, area] : expected) {
            ASSERT_TRUE(quantities.count(name)) << name << " is not on the bill:\n" << bill.out;
            const std::string& quantity = quantities[name];
            if (quantity.ends_with(" szt")) {
                EXPECT_GT(std::stoi(quantity), 0) << name;
                continue;
            }
            EXPECT_EQ(quantity, std::to_string(static_cast<long long>(std::ceil(area / 1e6 - 1e-6))) + " m2")
                << name << ": " << area << " mm²";
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
