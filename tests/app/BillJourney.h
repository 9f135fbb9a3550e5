#pragma once
// The bill a user opens in the main window, read as rows, and compared with what ardelio-cli
// reports for the same file: shared by the journeys in plan mode and in the 3D view.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "app/MainWindow.h"
#include "app/ReportWindow.h"

namespace ardelio::test {

// The bathroom example built into a project by ardelio-cli, and the CLI's report of it with the
// order part; error says why when it could not be built or reported.
struct ExampleProject {
    std::string path;
    std::string report;
    std::string error;
    bool built = false;
};

inline ExampleProject BuildBathroom(const std::string& dataRoot) {
    ExampleProject example;
    example.path = (std::filesystem::path(dataRoot) / "lazienka.npf").string();
    const testing::CliOutcome built = testing::RunCli(
        {"design", ARDELIO_SOURCE_DIR "/examples/bathroom.json", "--out", example.path, "--data", dataRoot});
    if (built.exitCode != 0) {
        example.error = "ardelio-cli could not build the example: " + built.err;
        return example;
    }
    example.built = true;
    const testing::CliOutcome reported =
        testing::RunCli({"report", example.path, "--order", "--data", dataRoot});
    if (reported.exitCode != 0) example.error = "ardelio-cli could not report the example: " + reported.err;
    example.report = reported.out;
    return example;
}

// The tab-separated lines of the CLI's output that begin with the kind, without it.
inline std::vector<QStringList> CliLines(const std::string& output, const std::string& kind) {
    std::vector<QStringList> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kind + "\t", 0) == 0)
            lines.push_back(QString::fromStdString(line.substr(kind.size() + 1)).split('\t'));
    return lines;
}

inline std::vector<QStringList> RowsOf(const QTreeWidget* list) {
    std::vector<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows.push_back(cells);
    }
    return rows;
}

struct BillRows {
    std::vector<QStringList> tiles;
    std::vector<QStringList> order;
};

// The bill the window's command opens, read and closed again.
inline BillRows OpenBill(MainWindow& window) {
    BillRows rows;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* bill = qobject_cast<TRaportForm1*>(w); bill && bill->isVisible()) {
                rows.tiles = RowsOf(bill->TilesList());
                rows.order = RowsOf(bill->OrderList());
                bill->accept();
            }
    });
    QAction* report = window.findChild<QAction*>("Raport1");
    EXPECT_NE(report, nullptr);
    if (report) report->trigger();
    return rows;
}

// Producer, name, quantity and the whole and cut pieces as the CLI has them; the window writes its
// numbers in the user's locale, so those are compared as numbers.
inline void ExpectBillAsCli(const BillRows& bill, const std::string& cliReport) {
    const std::vector<QStringList> tiles = CliLines(cliReport, "tile");
    const std::vector<QStringList> order = CliLines(cliReport, "order");
    ASSERT_FALSE(tiles.empty());
    ASSERT_EQ(bill.tiles.size(), tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(bill.tiles[i].mid(0, 2), tiles[i].mid(0, 2)) << "tile line " << i;
        EXPECT_EQ(bill.tiles[i][3].section(' ', 0, 0), tiles[i][3].section(' ', 0, 0))
            << "quantity of line " << i;
    }
    ASSERT_EQ(bill.order.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_GE(bill.order[i].size(), 8);
        EXPECT_EQ(bill.order[i].mid(0, 2), order[i].mid(0, 2)) << "order line " << i;
        EXPECT_EQ(bill.order[i].mid(6, 2), order[i].mid(6, 2)) << "whole and cut of order line " << i;
    }
}

}  // namespace ardelio::test
