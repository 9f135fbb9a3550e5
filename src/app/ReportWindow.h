#pragma once
// The bill of quantities in a window: the placed elements and the laid tiles in two lists with
// their totals, and under the tiles the order part with its waste allowance. An element's price
// can be changed, a tile's details opened, and the bill saved as a web page (opened in the
// browser), written as a PDF or printed. The page and the PDF are written on a worker from a copy
// of the bill, the window staying live meanwhile.

#include <QDialog>
#include <QFuture>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/PrintDocument.h"
#include "report/CuttingPlan.h"
#include "report/OrderLines.h"
#include "report/Report.h"

class QDoubleSpinBox;
template <typename T>
class QFutureWatcher;
class QLabel;
class QPrinter;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ardelio {

class DesignController;

class TRaportForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TRaportForm1(QWidget* parent = nullptr);
    ~TRaportForm1() override;

    // The command: the bill of the design counted and shown modally.
    static void Run(QWidget* parent, DesignController& controller);

    // The bill counted from the scene, or one already counted.
    void SetReport(TReport report);
    // The cutting plans the printed bill and its PDF end with, a page per tiled surface.
    void SetPlans(std::vector<TSurfacePlan> plans) { plans_ = std::move(plans); }
    const TReport& Report() const { return report_; }
    const TOrder& Order() const { return order_; }

    // The waste allowance of the order part, in percent; the order is worked out again.
    void SetWastePercent(double percent);

    // A double click on an element line: the price editor, and its price applied.
    void EditElementPrice(int row);
    // The price editor's answer for the line (none: cancelled); the line and the total follow.
    void ApplyElementPrice(int row, std::optional<double> price);
    // A double click on a tile line: the tile's details.
    void ShowTileDetails(int row);
    // Starts writing the page, opened in the browser once written; false when it cannot start
    // (no folder for it: the failure is shown at once; a write under way).
    bool SaveHtml();
    // The bill on the printer as its dialog set it up; false when it could not be printed.
    bool PrintOn(QPrinter& printer) const;
    // The print dialog (A4 unless the user chooses otherwise), then the bill printed.
    void Print();
    // The page setup dialog; the printer and the PDF keep its paper and orientation.
    void PageSetup();
    // The printer of this window, on A4 until the user sets it up otherwise.
    QPrinter& Printer();
    // The paper and orientation of the printer as the PDF takes them.
    TPageSetup PdfPage();
    // Starts writing the bill as a PDF file chosen by the user; false while a write is under way.
    bool SavePdf(const QString& path);
    // A page or PDF is being written (the save and PDF buttons are off meanwhile).
    bool Writing() const { return static_cast<bool>(afterWrite_); }
    // Closing waits for a write under way and tells its outcome first.
    void done(int result) override;

    // How the window asks and shows; tests answer instead of the user.
    std::function<std::optional<double>(double price)> askPrice;
    std::function<void(TTile* tile)> showTile;
    std::function<bool(const QUrl& url)> openUrl;
    std::function<void(const QString& text)> showWarning;

signals:
    // A page or PDF write has ended; the file's path, and whether it was written.
    void writeFinished(const QString& path, bool written);

public:
    QTreeWidget* ElementsList() const { return elements_; }
    QTreeWidget* TilesList() const { return tiles_; }
    QTreeWidget* OrderList() const { return orderList_; }
    QLabel* ElementsTotalLabel() const { return elementsTotalLabel_; }
    QLabel* ElementsTotal() const { return elementsTotal_; }
    QLabel* TilesTotalLabel() const { return tilesTotalLabel_; }
    QLabel* TilesTotal() const { return tilesTotal_; }
    QLabel* OrderTitleLabel() const { return orderTitle_; }
    QLabel* OrderTotal() const { return orderTotal_; }
    QWidget* TilePart() const { return tilePart_; }
    QDoubleSpinBox* WasteField() const { return waste_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* PrintButton() const { return print_; }
    QPushButton* PdfButton() const { return pdf_; }
    QPushButton* PageSetupButton() const { return pageSetup_; }
    QPushButton* CloseButton() const { return close_; }

private:
    void ShowElements();
    void ShowElementTotal();
    void ShowTiles();
    void ShowOrder();
    std::string Date() const;
    void Warn(const QString& text);
    // Runs write on a worker (it must hold copies only); after runs here with its outcome.
    void StartWrite(const QString& path, std::function<bool()> write,
                    std::function<void(bool written)> after);
    void FinishWrite();

    TReport report_;
    std::vector<TSurfacePlan> plans_;
    TOrder order_;
    QTreeWidget* elements_ = nullptr;
    QTreeWidget* tiles_ = nullptr;
    QTreeWidget* orderList_ = nullptr;
    QLabel* elementsTotalLabel_ = nullptr;
    QLabel* elementsTotal_ = nullptr;
    QLabel* tilesTotalLabel_ = nullptr;
    QLabel* tilesTotal_ = nullptr;
    QLabel* orderTitle_ = nullptr;
    QLabel* orderTotal_ = nullptr;
    QWidget* tilePart_ = nullptr;
    QDoubleSpinBox* waste_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* pageSetup_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QPushButton* close_ = nullptr;
    QFuture<bool> write_;
    QFutureWatcher<bool>* writeWatcher_ = nullptr;
    QString writePath_;
    std::function<void(bool written)> afterWrite_;
};

}  // namespace ardelio
