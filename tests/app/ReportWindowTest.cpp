// The bill's window: element lines with a price changed through the price editor, the tile part
// hidden without tiles, the order part following the waste allowance, the page it saves and
// opens, the PDF written on a worker, and the bill on a printer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppTestSupport.h"
#include "CliRunner.h"
#include "app/PriceEditor.h"
#include "app/ReportWindow.h"
#include "app/UiSupport.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"
#include "report/ReportFormat.h"

namespace ardelio {
namespace {

// Formats with the report's own locale, so the expected text matches what the window shows
// whatever the machine's locale is.
QString Money(double value) {
    return QString::fromStdString(FormatMoney(value, ReportNumbers::kLocale));
}

// Two element lines (one of three pieces at 10, one without a price) and no tiles.
TReport ElementsOnly() {
    // The first line is worth 3 × 10 = 30 and the priceless line adds 0, so the stated elements
    // total of 30 agrees with the lines.
    TReport report;
    report.elements.push_back({"Szafki", "Szafka 60", 3, 10, 30, nullptr});
    report.elements.push_back({"Wanny", "Wanna", 1, 0, 0, nullptr});
    report.elementsTotal = 30;
    return report;
}

// Splits the file at CRLF pairs only: a file with no CRLF gives no lines, and text after the last
// CRLF is dropped, so an expected count also checks that every line ends in CRLF.
std::vector<std::string> FileLines(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> lines;
    std::string all = bytes.str(), line;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.push_back(all.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Members are built in declaration order, so the scoped config folder exists before the window
// reads or writes settings, and it outlives the window on teardown.
class ReportWindowTest : public ::testing::Test {
protected:
    // The hooks record each URL and warning instead of opening a browser or a message box;
    // returning true tells the window that opening the page succeeded.
    void SetUp() override {
        window.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        window.showWarning = [this](const QString& text) { warnings.push_back(text); };
    }
    // The process id in the name keeps parallel test runs from writing to the same file.
    static std::string TempPdf(const std::string& name) {
        return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".pdf"))
            .string();
    }
    test::ScopedConfigDir config;
    TRaportForm1 window;
    std::vector<QUrl> opened;
    std::vector<QString> warnings;
};

TEST_F(ReportWindowTest, APriceOf12Point5OnALineOfThreeShows37Point50AndTheTotal) {
    window.SetReport(ElementsOnly());
    window.show();
    QTreeWidget* list = window.ElementsList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(3), Money(10));
    EXPECT_EQ(list->topLevelItem(1)->text(3), "");
    EXPECT_EQ(window.ElementsTotalLabel()->text(), QString::fromUtf8("Razem:"));
    EXPECT_EQ(window.ElementsTotal()->text(), Money(30));

    std::vector<double> asked;
    std::optional<double> answer = 12.5;
    window.askPrice = [&](double price) {
        asked.push_back(price);
        return answer;
    };
    // Emitting the signal stands in for a double click on the first line; the price hook is asked
    // once, with that line's price of 10.
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(asked, std::vector<double>{10});
    // 12.5 × 3 pieces gives 37.50, and with 0 on the other line the total becomes 37.50 as well.
    EXPECT_EQ(list->topLevelItem(0)->text(3), Money(12.5));
    EXPECT_EQ(list->topLevelItem(0)->text(4), Money(37.5));
    EXPECT_EQ(window.ElementsTotal()->text(), Money(37.5));

    // Cancelled or not above 0: the line stays.
    for (std::optional<double> refused : {std::optional<double>{}, std::optional<double>{0.0}}) {
        // Each refused answer is tried against the same line, so the value and total must still be
        // 37.50 after both.
        answer = refused;
        window.EditElementPrice(0);
        EXPECT_EQ(list->topLevelItem(0)->text(4), Money(37.5));
        EXPECT_EQ(window.ElementsTotal()->text(), Money(37.5));
    }
    // The line without a price gets one.
    answer = 100;
    // The second line has one piece, so a price of 100 gives a value of 100 and a total of 37.5 +
    // 100 = 137.5.
    window.EditElementPrice(1);
    EXPECT_EQ(list->topLevelItem(1)->text(4), Money(100));
    EXPECT_EQ(window.ElementsTotal()->text(), Money(137.5));
}

TEST_F(ReportWindowTest, ThePriceEditorOpensAtTheLinesPriceAndItsOkApplies) {
    window.SetReport(ElementsOnly());
    window.show();
    struct Case {
        QString typed;
        bool ok;
        QString value;
    };
    // OK with a price, OK with an empty field (price 0, not applied), cancel.
    const Case cases[] = {{"12", true, Money(36)}, {"", true, Money(36)}, {"50", false, Money(36)}};
    QString shownText;
    int shownPosition = -1;
    for (const Case& c : cases) {
        // The zero-delay timer fires inside the price editor's own modal loop, started by
        // EditElementPrice, so it finds the editor visible and answers it.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* editor = qobject_cast<TForm1*>(w); editor && editor->isVisible()) {
                    shownText = editor->Field()->text();
                    shownPosition = editor->UpDownPosition();
                    editor->Field()->setText(c.typed);
                    (c.ok ? editor->OkButton() : editor->CancelButton())->click();
                }
        });
        // Case by case: typing 12 with OK gives 12 × 3 = 36; an empty field with OK reads as price
        // 0 and is not applied; cancel leaves it too, so the value stays 36.
        window.EditElementPrice(0);
        EXPECT_EQ(window.ElementsList()->topLevelItem(0)->text(4), c.value) << c.typed.toStdString();
    }
    // These hold what the last editor showed: it opened at 12, the price applied in the first
    // case.
    EXPECT_EQ(shownText, "12");
    EXPECT_EQ(shownPosition, 12);
    EXPECT_EQ(window.ElementsTotal()->text(), Money(36));
}

TEST_F(ReportWindowTest, AnEmptyBillShowsNoTilePartAndItsPageHoldsOnlyTheFrame) {
    window.SetReport(TReport{});
    window.show();
    EXPECT_EQ(window.ElementsList()->topLevelItemCount(), 0);
    EXPECT_FALSE(window.TilePart()->isVisible());
    EXPECT_EQ(window.ElementsTotalLabel()->text(), "");
    EXPECT_EQ(window.ElementsTotal()->text(), "");
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Zestawienie"));

    // Written on a worker: the buttons that write wait for it, the page opens when it is written.
    QSignalSpy finished(&window, &TRaportForm1::writeFinished);
    // SaveHtml returns true once the write has started; the second call below is refused while
    // that write runs.
    ASSERT_TRUE(window.SaveHtml());
    EXPECT_TRUE(window.Writing());
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    EXPECT_FALSE(window.PdfButton()->isEnabled());
    EXPECT_TRUE(window.PrintButton()->isEnabled());
    EXPECT_FALSE(window.SaveHtml());
    // wait() runs the event loop until writeFinished arrives; its first argument is the written
    // path and its second is the success flag.
    ASSERT_TRUE(finished.wait());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished[0][1].toBool());
    EXPECT_TRUE(window.SaveButton()->isEnabled());
    EXPECT_TRUE(window.PdfButton()->isEnabled());
    EXPECT_TRUE(warnings.empty());
    const QString path = finished[0][0].toString();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));
    EXPECT_TRUE(path.endsWith("/ard_report.htm"));
    const std::vector<std::string> lines = FileLines(path);
    // Only the frame is written for an empty bill, five lines in all; the second line is not
    // checked here.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "<HTML>");
    EXPECT_EQ(lines[2], "<BODY>");
    // rfind from position 0 tests that the line starts with the given text.
    EXPECT_EQ(lines[3].rfind("<BR><HR><P>", 0), 0u);
    EXPECT_EQ(lines[4], "</HTML>");
    std::filesystem::remove(path.toStdString());
}

TEST_F(ReportWindowTest, TileLinesOpenTheirDetailsAndTheOrderFollowsTheWaste) {
    TTileTreeNode root;
    TTileTreeNode* collection = root.AddChild();
    collection->Data().producer = "Vistula";
    TTile* tile = collection->AddTile();
    tile->name = "Biała";
    tile->price = 40;
    tile->width = 300;
    tile->height = 300;
    tile->boxArea = 1.44;
    TReport report = ElementsOnly();
    TReportTileLine line;
    line.producer = "Vistula";
    line.name = "Biała";
    line.price = 40;
    line.quantity = 13;
    line.exactQuantity = 12.34;
    line.value = 520;
    // The line keeps a pointer to the catalogue tile, and that pointer is what the details hook
    // receives on a double click.
    line.tile = tile;
    report.tiles.push_back(line);
    report.tilesTotal = 520;
    // The waste allowance is set before the report, so the order part is built with 10 % from the
    // start.
    window.SetWastePercent(10);
    window.SetReport(report);
    window.show();

    EXPECT_TRUE(window.TilePart()->isVisible());
    ASSERT_EQ(window.TilesList()->topLevelItemCount(), 1);
    EXPECT_EQ(window.TilesList()->topLevelItem(0)->text(0), "Vistula");
    // The tile list shows the rounded quantity of 13, not the exact 12.34.
    EXPECT_EQ(window.TilesList()->topLevelItem(0)->text(3), "13 m2");
    EXPECT_EQ(window.TilesTotal()->text(), Money(520));

    std::vector<TTile*> shown;
    window.showTile = [&](TTile* t) { shown.push_back(t); };
    emit window.TilesList()->itemDoubleClicked(window.TilesList()->topLevelItem(0), 1);
    EXPECT_EQ(shown, std::vector<TTile*>{tile});

    // 12.34 m² + 10 % = 13.574: 14 m², in 10 boxes of 1.44 m² (14.4 m²).
    ASSERT_EQ(window.OrderList()->topLevelItemCount(), 1);
    EXPECT_EQ(window.OrderList()->topLevelItem(0)->text(3), "10");
    // 40 per m² × 14.4 m² in ten boxes gives 576.
    EXPECT_EQ(window.OrderTotal()->text(), Money(40 * 14.4));
    EXPECT_TRUE(window.OrderTitleLabel()->text().contains("straty 10 %"));
    // No waste: 12.34 m² in 9 boxes (12.96 m²).
    window.WasteField()->setValue(0);
    EXPECT_EQ(window.OrderList()->topLevelItem(0)->text(3), "9");
    EXPECT_TRUE(window.OrderTitleLabel()->text().contains("straty 0 %"));
    EXPECT_DOUBLE_EQ(window.Order().wastePercent, 0);
}

TEST_F(ReportWindowTest, ThePrintedBillHoldsTheListsAndTotals) {
    window.SetReport(ElementsOnly());
    const std::string pdf =
        (std::filesystem::temp_directory_path() / ("ardelio-print-" + std::to_string(getpid()) + ".pdf"))
            .string();
    {
        // The inner scope ends the printer before the file's existence and size are checked.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        ASSERT_TRUE(window.PrintOn(printer));
    }
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // A size above 500 bytes tells a PDF with content from an empty or cut-off file.
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);
    const testing::CliOutcome text = testing::PdfText(pdf);
    // The text is read back through the pdftotext tool; when it is not installed, the test stops
    // here with that message.
    ASSERT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils) is needed: " << text.err;
    EXPECT_NE(text.out.find("Szafka 60"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Razem:"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(FormatMoney(30, ReportNumbers::kLocale)), std::string::npos) << text.out;
    std::filesystem::remove(pdf);
}

TEST_F(ReportWindowTest, ThePdfTakesThePrintersPaperAndOrientation) {
    window.SetReport(ElementsOnly());
    // A fresh window's printer is A4 portrait, and PdfPage reports the same.
    EXPECT_EQ(window.Printer().pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(window.PdfPage().paper, TPaperSize::A4);
    EXPECT_FALSE(window.PdfPage().landscape);
    window.Printer().setPageSize(QPageSize(QPageSize::A5));
    window.Printer().setPageOrientation(QPageLayout::Landscape);
    // PdfPage follows the printer's settings as changed after SetReport, without the report being
    // set again.
    EXPECT_EQ(window.PdfPage().paper, TPaperSize::A5);
    EXPECT_TRUE(window.PdfPage().landscape);
    const std::string pdf = TempPdf("ardelio-bill");
    QSignalSpy finished(&window, &TRaportForm1::writeFinished);
    ASSERT_TRUE(window.SavePdf(QString::fromStdString(pdf)));
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(finished[0][0].toString().toStdString(), pdf);
    EXPECT_TRUE(finished[0][1].toBool());
    EXPECT_TRUE(warnings.empty());
    const testing::CliOutcome text = testing::PdfText(pdf);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Szafka 60"), std::string::npos) << text.out;
    std::filesystem::remove(pdf);
}

TEST_F(ReportWindowTest, APdfThatCannotBeWrittenIsToldWhenItsWriteEnds) {
    window.SetReport(ElementsOnly());
    QSignalSpy finished(&window, &TRaportForm1::writeFinished);
    // The parent of this path is a name ending in .pdf that is never created as a folder, so the
    // file cannot be written.
    const std::string pdf = TempPdf("ardelio-no-such-folder") + "/bill.pdf";
    // Starting still succeeds; the failure is known only when the worker ends, so no warning
    // exists before then.
    ASSERT_TRUE(window.SavePdf(QString::fromStdString(pdf)));
    EXPECT_TRUE(warnings.empty());
    ASSERT_TRUE(finished.wait());
    EXPECT_FALSE(finished[0][1].toBool());
    ASSERT_EQ(warnings.size(), 1u);
    // A single warning, with the UI text number 19, is given once the write ends, and the PDF
    // button is enabled again.
    EXPECT_EQ(warnings[0], UiText(19));
    EXPECT_TRUE(window.PdfButton()->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Closing waits for the write under way and tells its outcome before the window goes; a window
// destroyed without closing waits too. Either way the file is whole.
TEST_F(ReportWindowTest, ClosingWhileAWriteRunsWaitsForItAndTellsItsOutcomeOnce) {
    const std::string closed = TempPdf("ardelio-closed"), destroyed = TempPdf("ardelio-destroyed");
    window.SetReport(ElementsOnly());
    window.show();
    QSignalSpy finished(&window, &TRaportForm1::writeFinished);
    ASSERT_TRUE(window.SavePdf(QString::fromStdString(closed)));
    // Rejecting the dialog waits for the write, so writeFinished has already been emitted when
    // reject returns.
    window.reject();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished[0][1].toBool());
    EXPECT_FALSE(window.Writing());
    // Running the queued events shows that no second writeFinished is left pending.
    QApplication::processEvents();
    EXPECT_EQ(finished.size(), 1);

    auto other = std::make_unique<TRaportForm1>();
    other->SetReport(ElementsOnly());
    ASSERT_TRUE(other->SavePdf(QString::fromStdString(destroyed)));
    // Destroying the second window while its write runs must still leave a whole PDF, checked
    // below together with the first.
    other.reset();
    QApplication::processEvents();
    for (const std::string& pdf : {closed, destroyed}) {
        const testing::CliOutcome text = testing::PdfText(pdf);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        EXPECT_NE(text.out.find("Szafka 60"), std::string::npos) << text.out;
        std::filesystem::remove(pdf);
    }
}

TEST_F(ReportWindowTest, EveryControlHasAName) {
    window.SetReport(ElementsOnly());
    // Each control UiSupport counts as actionable must carry an accessible name; a failure prints
    // its class and object name.
    for (QWidget* control : ActionableControls(&window))
        EXPECT_FALSE(control->accessibleName().isEmpty())
            << control->metaObject()->className() << " " << control->objectName().toStdString();
}

}  // namespace
}  // namespace ardelio
