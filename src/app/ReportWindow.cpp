/*
 * Shows a design's bill in a dialog: elements with prices, tiles, and an order worked out from the
 * report and a waste percentage. It offers commands to save an HTML page, print, save a PDF and
 * set up the page. Run builds the report and surface plans from the controller, and SetReport
 * fills the lists. Every waste change rebuilds the order and stores the percentage. Files are
 * written on a QtConcurrent worker, one at a time, and FinishWrite reports each outcome once; the
 * hooks askPrice, showTile, showWarning and openUrl replace the built-in dialogs and browser call
 * when set.
 */
#include "app/ReportWindow.h"

#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "app/PriceEditor.h"
#include "app/TilePropertiesDialog.h"
#include "app/UiSupport.h"
#include "platform/Settings.h"
#include "report/BillDocument.h"
#include "report/HtmlReport.h"
#include "report/ReportFormat.h"
#include "scene/DesignController.h"

namespace ardelio {

namespace {

constexpr int kCaptionText = 50, kElementsHeaderText = 48, kTilesHeaderText = 80, kTotalText = 136,
              kSaveHintText = 49, kOkText = 6, kSaveFailedText = 19;
// Header texts of the element and tile lists, as text-table numbers in column order.
constexpr std::array<int, 5> kElementColumns = {51, 52, 53, 15, 54};
constexpr std::array<int, 5> kTileColumns = {109, 52, 15, 110, 122};
QString TilesHintText() {
    return UiText(1019);
}
QString PrintCaption() {
    return UiText(1020);
}
QString PdfCaption() {
    return UiText(1021);
}
QString PageSetupCaption() {
    return UiText(1022);
}
QString PrintFailedText() {
    return UiText(1023);
}
QString OrderNameText() {
    return UiText(1024);
}
QString WasteCaption() {
    return UiText(1025);
}
// Each list item keeps, on column 0, the index of its line in the report or order, so a clicked
// row maps back to its line.
constexpr int kRowRole = Qt::UserRole;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* Header(const QString& text, const char* name, QWidget* parent) {
    auto* header = new QLabel(text, parent);
    header->setObjectName(name);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, kHeaderColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(palette);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    header->setContentsMargins(6, 4, 6, 4);
    return header;
}

// A flat, read-only list that selects whole rows and sizes every column to its contents instead of
// stretching the last.
QTreeWidget* List(const QStringList& columns, const char* name, const QString& spoken, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(spoken);
    list->header()->setAccessibleName(spoken + QStringLiteral(" – kolumny"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

QStringList Texts(const auto& numbers) {
    QStringList texts;
    for (int number : numbers)
        texts << UiText(number);
    return texts;
}

// Row cells of the lists; the numeric columns are right-aligned.
void AddRow(QTreeWidget* list, const auto& cells, int row, std::initializer_list<int> numeric) {
    auto* item = new QTreeWidgetItem(list);
    for (std::size_t c = 0; c < cells.size(); ++c)
        item->setText(static_cast<int>(c), Q(cells[c]));
    for (int c : numeric)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kRowRole, row);
    list->addTopLevelItem(item);
}

// A total line: its caption and the total, both empty unless there is a total.
QHBoxLayout* TotalLine(QLabel*& label, QLabel*& total, const char* labelName, const char* totalName,
                       QWidget* parent) {
    auto* line = new QHBoxLayout;
    // The stretch comes first, pushing caption and total to the right end of the line.
    line->addStretch(1);
    label = new QLabel(parent);
    label->setObjectName(labelName);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    total = new QLabel(parent);
    total->setObjectName(totalName);
    total->setFont(bold);
    total->setMinimumWidth(100);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(label);
    line->addWidget(total);
    return line;
}

int RowOf(const QTreeWidget* list, int row) {
    const QTreeWidgetItem* item =
        row >= 0 && row < list->topLevelItemCount() ? list->topLevelItem(row) : nullptr;
    // A row outside the list, such as -1 from indexOfTopLevelItem for an unknown item, gives -1,
    // which each caller takes as nothing to do.
    return item ? item->data(0, kRowRole).toInt() : -1;
}

}  // namespace

TRaportForm1::TRaportForm1(QWidget* parent) : QDialog(parent) {
    setObjectName("RaportForm1");
    setWindowTitle(UiText(kCaptionText));
    setSizeGripEnabled(true);
    setMinimumSize(300, 300);
    resize(760, 600);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Neither part can be dragged shut.
    splitter->setChildrenCollapsible(false);

    auto* upper = new QWidget(splitter);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(Header(UiText(kElementsHeaderText), "Panel2", upper));
    elements_ = List(Texts(kElementColumns), "ListView1", UiText(kElementsHeaderText), upper);
    upperLayout->addWidget(elements_, 1);
    upperLayout->addLayout(
        TotalLine(elementsTotalLabel_, elementsTotal_, "Panel9", "PanelElementsTotal", upper));
    connect(elements_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { EditElementPrice(elements_->indexOfTopLevelItem(item)); });

    // The lower part holds both tiles and order; ShowTiles hides it whole when the report has no
    // tiles.
    tilePart_ = new QWidget(splitter);
    tilePart_->setObjectName("Panel4");
    auto* lowerLayout = new QVBoxLayout(tilePart_);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(Header(UiText(kTilesHeaderText), "Panel5", tilePart_));
    tiles_ = List(Texts(kTileColumns), "ListView2", UiText(kTilesHeaderText), tilePart_);
    tiles_->setToolTip(TilesHintText());
    lowerLayout->addWidget(tiles_, 1);
    lowerLayout->addLayout(TotalLine(tilesTotalLabel_, tilesTotal_, "Panel11", "PanelTilesTotal", tilePart_));
    connect(tiles_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ShowTileDetails(tiles_->indexOfTopLevelItem(item)); });

    // The order part: what to buy in whole boxes with the waste allowance.
    auto* orderHeader = new QHBoxLayout;
    orderTitle_ = Header(QString(), "PanelOrder", tilePart_);
    orderHeader->addWidget(orderTitle_, 1);
    auto* wasteLabel = new QLabel(WasteCaption(), tilePart_);
    waste_ = new QDoubleSpinBox(tilePart_);
    waste_->setObjectName("WasteEdit");
    // Waste may run from 0 to 1000 % in steps of one, kept to one decimal.
    waste_->setRange(0, 1000);
    waste_->setDecimals(1);
    waste_->setSingleStep(1);
    waste_->setSuffix(QStringLiteral(" %"));
    waste_->setAccessibleName(WasteCaption());
    wasteLabel->setBuddy(waste_);
    orderHeader->addWidget(wasteLabel);
    orderHeader->addWidget(waste_);
    lowerLayout->addLayout(orderHeader);
    QStringList orderColumns;
    for (const std::string& header : OrderHeaders())
        orderColumns << Q(header);
    orderList_ = List(orderColumns, "ListViewOrder", OrderNameText(), tilePart_);
    lowerLayout->addWidget(orderList_, 1);
    QLabel* orderTotalLabel = nullptr;
    lowerLayout->addLayout(
        TotalLine(orderTotalLabel, orderTotal_, "PanelOrderLabel", "PanelOrderTotal", tilePart_));
    // Unlike the element and tile totals, the order total's caption is set once here and always
    // shown.
    orderTotalLabel->setText(UiText(kTotalText));
    layout->addWidget(splitter, 1);

    auto* bar = new QHBoxLayout;
    save_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), this);
    save_->setObjectName("SpeedButton1");
    save_->setToolTip(UiText(kSaveHintText));
    connect(save_, &QPushButton::clicked, this, [this] { SaveHtml(); });
    print_ = new QPushButton(PrintCaption(), this);
    print_->setObjectName("PrintButton");
    connect(print_, &QPushButton::clicked, this, &TRaportForm1::Print);
    pdf_ = new QPushButton(PdfCaption(), this);
    pdf_->setObjectName("PdfButton");
    connect(pdf_, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, PdfCaption(), QString(), QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty()) return;
        // A name without a suffix gets .pdf: bill becomes bill.pdf, while bill.txt is kept as
        // chosen.
        SavePdf(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".pdf") : path);
    });
    pageSetup_ = new QPushButton(PageSetupCaption(), this);
    pageSetup_->setObjectName("PageSetupButton");
    connect(pageSetup_, &QPushButton::clicked, this, &TRaportForm1::PageSetup);
    close_ = new QPushButton(UiText(kOkText), this);
    close_->setObjectName("Zamknij");
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(save_);
    bar->addWidget(print_);
    bar->addWidget(pdf_);
    bar->addWidget(pageSetup_);
    bar->addStretch(1);
    bar->addWidget(close_);
    layout->addLayout(bar);

    // The watcher's finished signal brings the end of each write back to FinishWrite on the
    // window's thread.
    writeWatcher_ = new QFutureWatcher<bool>(this);
    connect(writeWatcher_, &QFutureWatcher<bool>::finished, this, &TRaportForm1::FinishWrite);

    // The spin box's signals stay blocked until the constructor ends, so loading the stored
    // percentage neither rebuilds the order nor stores it again.
    const QSignalBlocker quiet(waste_);
    waste_->setValue(BillWastePercent());
    // The order's percentage is set before any report arrives; SetReport rebuilds the order from
    // it.
    order_.wastePercent = waste_->value();
    connect(waste_, &QDoubleSpinBox::valueChanged, this, [this](double percent) {
        SetWastePercent(percent);
        StoreBillWastePercent(percent);
    });
    NameControls(this);
}

TRaportForm1::~TRaportForm1() {
    // The worker holds copies only; waiting keeps a file from being left half written.
    write_.waitForFinished();
}

void TRaportForm1::Run(QWidget* parent, DesignController& controller) {
    // A local, modal window: Run returns only once it is closed.
    TRaportForm1 window(parent);
    window.SetReport(BuildReport(controller.design()));
    window.SetPlans(SurfacePlans(controller.design()));
    window.exec();
}

void TRaportForm1::SetReport(TReport report) {
    report_ = std::move(report);
    ShowElements();
    ShowTiles();
    // Passing the spin box's own value just rebuilds the order from the new report.
    SetWastePercent(waste_->value());
}

void TRaportForm1::SetWastePercent(double percent) {
    // A call from code sets the box with its signals blocked, so it neither calls back here nor
    // stores the value. The order then uses the box's value, which may be clamped to 0 to 1000 or
    // rounded to one decimal, e.g. 12.34 becomes 12.3.
    if (waste_->value() != percent) {
        const QSignalBlocker quiet(waste_);
        waste_->setValue(percent);
    }
    order_ = BuildOrder(report_, waste_->value());
    ShowOrder();
}

void TRaportForm1::ShowElements() {
    elements_->clear();
    // Row i carries index i, the element's place in report_.elements.
    for (std::size_t i = 0; i < report_.elements.size(); ++i)
        AddRow(elements_, report_.ElementCells(report_.elements[i], ReportNumbers::kLocale),
               static_cast<int>(i), {2, 3, 4});
    ShowElementTotal();
}

void TRaportForm1::ShowElementTotal() {
    const std::string total = report_.ElementsTotalText(ReportNumbers::kLocale);
    // The caption shows only when there is a total text; an empty total clears both labels.
    elementsTotalLabel_->setText(total.empty() ? QString() : UiText(kTotalText));
    elementsTotal_->setText(Q(total));
}

void TRaportForm1::ShowTiles() {
    tiles_->clear();
    tilePart_->setVisible(!report_.tiles.empty());
    for (std::size_t i = 0; i < report_.tiles.size(); ++i)
        AddRow(tiles_, report_.TileCells(report_.tiles[i], ReportNumbers::kLocale), static_cast<int>(i),
               {2, 3, 4});
    const std::string total = report_.TilesTotalText(ReportNumbers::kLocale);
    tilesTotalLabel_->setText(total.empty() ? QString() : UiText(kTotalText));
    tilesTotal_->setText(Q(total));
}

void TRaportForm1::ShowOrder() {
    orderTitle_->setText(Q(OrderTitle(order_.wastePercent)));
    orderList_->clear();
    for (std::size_t i = 0; i < order_.lines.size(); ++i)
        AddRow(orderList_, OrderCells(order_.lines[i], ReportNumbers::kLocale), static_cast<int>(i),
               {2, 3, 4, 5, 6, 7});
    orderTotal_->setText(Q(OrderTotalText(order_, ReportNumbers::kLocale)));
}

void TRaportForm1::EditElementPrice(int row) {
    const int line = RowOf(elements_, row);
    if (line < 0) return;
    // The report index stored on the item is used rather than the visible row.
    const double current = report_.elements[static_cast<std::size_t>(line)].price;
    std::optional<double> price;
    // When askPrice is set it answers instead of the price editor; either way an empty optional
    // can come back.
    if (askPrice) {
        price = askPrice(current);
    } else {
        // The built-in editor runs modally, and its PriceToApply decides what is applied.
        TForm1 editor(this);
        editor.SetPrice(current);
        editor.exec();
        price = editor.PriceToApply();
    }
    ApplyElementPrice(row, price);
}

void TRaportForm1::ApplyElementPrice(int row, std::optional<double> price) {
    const int line = RowOf(elements_, row);
    if (line < 0) return;
    // Cancelled or refused prices leave the line; the total is worked out again all the same.
    report_.SetElementPrice(static_cast<std::size_t>(line), price.value_or(0));
    const TReportCells cells =
        report_.ElementCells(report_.elements[static_cast<std::size_t>(line)], ReportNumbers::kLocale);
    // Only columns 3 and 4 are rewritten from the fresh cells; the item is found by its visible
    // row.
    QTreeWidgetItem* item = elements_->topLevelItem(row);
    item->setText(3, Q(cells[3]));
    item->setText(4, Q(cells[4]));
    ShowElementTotal();
}

void TRaportForm1::ShowTileDetails(int row) {
    const int line = RowOf(tiles_, row);
    if (line < 0) return;
    TTile* tile = report_.tiles[static_cast<std::size_t>(line)].tile;
    if (showTile)
        showTile(tile);
    else
        TTilePropertiesForm1::Run(this, tile);
}

std::string TRaportForm1::Date() const {
    return ShortDateToday();
}

void TRaportForm1::Warn(const QString& text) {
    if (showWarning)
        showWarning(text);
    else
        QMessageBox::warning(this, UiText(12), text);
}

void TRaportForm1::StartWrite(const QString& path, std::function<bool()> write,
                              std::function<void(bool written)> after) {
    // Only saving is barred while a write runs; Print and page setup stay available.
    save_->setEnabled(false);
    pdf_->setEnabled(false);
    writePath_ = path;
    afterWrite_ = std::move(after);
    // An exception thrown by write becomes false, so the future always ends with a result
    // FinishWrite can read.
    write_ = QtConcurrent::run([write = std::move(write)] {
        try {
            return write();
        } catch (const std::exception&) {
            return false;
        }
    });
    // setFuture ties the watcher to this write in place of any earlier one.
    writeWatcher_->setFuture(write_);
}

void TRaportForm1::FinishWrite() {
    // Called when the worker ends and when closing waits for it: the outcome is told once.
    if (!afterWrite_) return;
    const bool written = write_.result();
    // afterWrite_ is emptied before after runs, so a second call for the same write returns at
    // once, and a write started inside after keeps its own callback.
    const std::function<void(bool)> after = std::move(afterWrite_);
    afterWrite_ = nullptr;
    // The path is copied for the signal, since a write started during after may replace
    // writePath_.
    const QString path = writePath_;
    save_->setEnabled(true);
    pdf_->setEnabled(true);
    // A warning box runs its own event loop, in which another write may start.
    after(written);
    emit writeFinished(path, written);
}

void TRaportForm1::done(int result) {
    // While a write runs, closing waits for it and tells its outcome first; the watcher's later
    // finished signal then finds afterWrite_ empty.
    if (Writing()) {
        write_.waitForFinished();
        FinishWrite();
    }
    QDialog::done(result);
}

bool TRaportForm1::SaveHtml() {
    // Only one write at a time: a second request starts nothing and returns false.
    if (Writing()) return false;
    const std::string folder = PrivateReportFolder();
    const std::string path = folder.empty() ? std::string() : folder + "/" + std::string(kHtmlReportName);
    // An empty folder leaves the path empty, which is reported as a failed save.
    if (path.empty()) {
        Warn(UiText(kSaveFailedText));
        return false;
    }
    // The page's lines are made here: the report's lines point into the catalogues.
    StartWrite(
        Q(path),
        [lines = BuildHtmlReport(report_, ReportNumbers::kLocale, Date()), path] {
            return WriteHtmlReport(lines, path);
        },
        [this, path](bool written) {
            if (!written) {
                Warn(UiText(kSaveFailedText));
                return;
            }
            const QUrl url = QUrl::fromLocalFile(Q(path));
            // openUrl, when set, is called with the file's URL instead of the desktop services.
            if (openUrl)
                openUrl(url);
            else
                QDesktopServices::openUrl(url);
        });
    return true;
}

bool TRaportForm1::PrintOn(QPrinter& printer) const {
    // Printing paints on the window's thread with the order and plans and returns PaintDocument's
    // result.
    return PaintDocument(BuildBillDocument(report_, &order_, ReportNumbers::kLocale, Date(), &plans_),
                         printer);
}

QPrinter& TRaportForm1::Printer() {
    // One printer is made on first use, high resolution on A4 and named after the window. Page
    // setup changes it, and both Print and the PDF page read it.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageSize(QPageSize(QPageSize::A4));
        printer_->setDocName(UiText(kCaptionText));
    }
    return *printer_;
}

void TRaportForm1::Print() {
    QPrintDialog dialog(&Printer(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // A failed paint gets a warning; a cancelled print dialog gets none.
    if (!PrintOn(Printer())) QMessageBox::warning(this, UiText(12), PrintFailedText());
}

void TRaportForm1::PageSetup() {
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

TPageSetup TRaportForm1::PdfPage() {
    const QPageLayout layout = Printer().pageLayout();
    TPageSetup page;
    // Only A5, A3, Letter and Legal carry over; every other page size, custom ones included, is
    // written as A4, so B5 gives an A4 PDF.
    switch (layout.pageSize().id()) {
        case QPageSize::A5:
            page.paper = TPaperSize::A5;
            break;
        case QPageSize::A3:
            page.paper = TPaperSize::A3;
            break;
        case QPageSize::Letter:
            page.paper = TPaperSize::Letter;
            break;
        case QPageSize::Legal:
            page.paper = TPaperSize::Legal;
            break;
        default:
            page.paper = TPaperSize::A4;
    }
    page.landscape = layout.orientation() == QPageLayout::Landscape;
    return page;
}

bool TRaportForm1::SavePdf(const QString& path) {
    if (Writing()) return false;
    // The document is made here, since the bill's lines and plans point into the catalogues; the
    // worker only paints it, with QPdfWriter, which unlike QPrinter works off the window's thread.
    StartWrite(
        path,
        [document = BuildBillDocument(report_, &order_, ReportNumbers::kLocale, Date(), &plans_),
         page = PdfPage(), file = path.toStdString()] { return WritePdfDocument(document, file, page); },
        [this](bool written) {
            // Only failure is reported; a written PDF is not opened.
            if (!written) Warn(UiText(kSaveFailedText));
        });
    return true;
}

}  // namespace ardelio
