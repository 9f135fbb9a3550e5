// The document painted with QPainter on a QPdfWriter into memory. Tables are laid out by hand so
// that no cell wraps: the font shrinks until the widest row fits the page.

#include "platform/PrintDocument.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>

#include "GlobalClasses/ByteStream.h"
#include "platform/GuiApplication.h"

namespace ardelio {

namespace {

// The writer's resolution; every length the painter uses below is in these dots, 300 to the inch.
constexpr int kDpi = 300;
// Tables start at this size and shrink by 0.25 points at a time, down to kSmallestTablePoints.
constexpr double kTablePoints = 8.5;
constexpr double kSmallestTablePoints = 5;
const QColor kHeadingColour(0xC5, 0x26, 0x20);
const QColor kRuleColour(0x90, 0x90, 0x90);
const QColor kHeaderFill(0xEE, 0xEE, 0xEE);

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A4, and any value not listed, maps to A4.
QPageSize::PageSizeId PageSizeOf(TPaperSize paper) {
    switch (paper) {
        case TPaperSize::A5:
            return QPageSize::A5;
        case TPaperSize::A3:
            return QPageSize::A3;
        case TPaperSize::Letter:
            return QPageSize::Letter;
        case TPaperSize::Legal:
            return QPageSize::Legal;
        default:
            return QPageSize::A4;
    }
}

QFont Font(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    // Ligatures ("fi") would come out of the PDF as characters of their own and spoil searching.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Paints blocks one after another down the device's pages. y_ holds the current height from the
// top of the page in device dots. Each block moves y_ down and starts a new page when it would not
// fit.
class Pages {
public:
    Pages(QPagedPaintDevice& writer, QPainter& painter) : writer_(writer), painter_(painter) {}

    // Text kinds differ only in size, boldness, colour and the space after them, which is measured
    // in lines of their font.
    void Block(const TPrintBlock& block) {
        switch (block.kind) {
            case TPrintBlock::Kind::Title:
                Text(block.text, Font(14, true), Qt::black, 0.6);
                break;
            case TPrintBlock::Kind::Heading:
                Text(block.text, Font(10, true), kHeadingColour, 0.5);
                break;
            case TPrintBlock::Kind::Note:
                Text(block.text, Font(9, true), Qt::black, 0.6);
                break;
            case TPrintBlock::Kind::Paragraph:
                Text(block.text, Font(9, false), Qt::black, 0.6);
                break;
            case TPrintBlock::Kind::Table:
                Table(block.table);
                break;
            case TPrintBlock::Kind::Drawing:
                Drawing(block.text, block.drawing);
                break;
        }
    }

private:
    // Sizes as the device reports them, in dots; y_ is compared against Height().
    double Width() const { return writer_.width(); }
    double Height() const { return writer_.height(); }

    // Room for height more on this page, else a new page.
    void Need(double height) {
        // At the top of a page nothing breaks, even for a block taller than the page, so an
        // oversized block is painted where it stands instead of leaving an empty page.
        if (y_ > 0 && y_ + height > Height()) {
            writer_.newPage();
            y_ = 0;
        }
    }

    void Text(const std::string& text, const QFont& font, const QColor& colour, double spaceAfterLines) {
        painter_.setFont(font);
        const QFontMetricsF metrics(font, &writer_);
        // The full width and an unbounded height make bounds as tall as all the wrapped lines.
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, Width(), 1e9), Qt::TextWordWrap, Q(text));
        Need(bounds.height());
        painter_.setPen(colour);
        painter_.drawText(QRectF(0, y_, Width(), bounds.height()), Qt::TextWordWrap, Q(text));
        // The space after is a fraction of the font's line height, such as 0.6 of a 9-point line.
        y_ += bounds.height() + metrics.height() * spaceAfterLines;
    }

    // One table's fonts, column widths, padding and row height at one point size; the widths are
    // in dots and include the padding on both sides.
    struct Layout {
        QFont font, bold;
        std::vector<double> widths;
        double padding = 0, rowHeight = 0;
    };

    Layout Measure(const TPrintTable& table, double points, bool breakHeaders) const {
        Layout layout{Font(points, false), Font(points, true), {}, 0, 0};
        const QFontMetricsF plain(layout.font, &writer_), bold(layout.bold, &writer_);
        // Padding is 0.8 of an average character on each side, and a row is 1.45 lines tall.
        layout.padding = plain.averageCharWidth() * 0.8;
        layout.rowHeight = plain.height() * 1.45;
        const std::size_t columns = table.header.size();
        layout.widths.assign(columns, 0);
        // Cells beyond the header's count are ignored, so the header fixes the number of columns;
        // a negative totalColumn wraps to a huge index and is ignored too.
        const auto widen = [&](std::size_t column, double width) {
            if (column < columns) layout.widths[column] = std::max(layout.widths[column], width);
        };
        // Headers may break between words when the page is narrow; cells never do.
        for (std::size_t c = 0; c < columns; ++c) {
            const QString header = Q(table.header[c]);
            // With breakHeaders set, only the widest word of a header counts, so a header such as
            // "Unit price" may wrap under a narrow column.
            if (!breakHeaders) widen(c, bold.horizontalAdvance(header));
            for (const QString& word : header.split(u' ', Qt::SkipEmptyParts))
                widen(c, bold.horizontalAdvance(word));
        }
        for (const auto& row : table.rows)
            for (std::size_t c = 0; c < row.size(); ++c)
                widen(c, plain.horizontalAdvance(Q(row[c])));
        // The total widens only its own column, in bold; the label before it is not measured.
        if (!table.total.empty())
            widen(static_cast<std::size_t>(table.totalColumn), bold.horizontalAdvance(Q(table.total)));
        for (double& width : layout.widths)
            width += 2 * layout.padding;
        return layout;
    }

    static double Sum(const std::vector<double>& widths) {
        double sum = 0;
        for (double w : widths)
            sum += w;
        return sum;
    }

    // A header row is as tall as a data row, or taller by whatever extra wrapped lines the tallest
    // header needs within its column.
    double HeaderHeight(const TPrintTable& table, const Layout& layout) const {
        const QFontMetricsF bold(layout.bold, &writer_);
        double height = layout.rowHeight;
        for (std::size_t c = 0; c < table.header.size(); ++c) {
            // The extra dot matches the cell width used in Header, so measuring and painting wrap
            // at the same words.
            const QRectF r = bold.boundingRect(QRectF(0, 0, layout.widths[c] - 2 * layout.padding + 1, 1e9),
                                               Qt::TextWordWrap, Q(table.header[c]));
            height = std::max(height, r.height() + layout.rowHeight - bold.height());
        }
        return height;
    }

    void Header(const TPrintTable& table, const Layout& layout, double height) {
        // The shaded band spans all the columns, and the rule under it closes it off.
        painter_.fillRect(QRectF(0, y_, Sum(layout.widths), height), kHeaderFill);
        painter_.setFont(layout.bold);
        painter_.setPen(Qt::black);
        double x = 0;
        for (std::size_t c = 0; c < table.header.size(); ++c) {
            const QRectF cell(x + layout.padding, y_, layout.widths[c] - 2 * layout.padding + 1, height);
            painter_.drawText(cell, Qt::AlignVCenter | Qt::TextWordWrap | Align(table, c),
                              Q(table.header[c]));
            x += layout.widths[c];
        }
        y_ += height;
        Rule(Sum(layout.widths));
    }

    static Qt::Alignment Align(const TPrintTable& table, std::size_t column) {
        return column < table.rightAligned.size() && table.rightAligned[column] ? Qt::AlignRight
                                                                                : Qt::AlignLeft;
    }

    void Rule(double width) {
        painter_.setPen(QPen(kRuleColour, 1));
        painter_.drawLine(QPointF(0, y_), QPointF(width, y_));
    }

    // A table without a header prints nothing, its rows included.
    void Table(const TPrintTable& table) {
        if (table.header.empty()) return;
        double points = kTablePoints;
        // Headers are first measured whole; if the table is too wide, they may wrap, and then the
        // font shrinks. Going from 8.5 down to 5 points takes at most 14 steps.
        Layout layout = Measure(table, points, false);
        if (Sum(layout.widths) > Width()) layout = Measure(table, points, true);
        while (Sum(layout.widths) > Width() && points > kSmallestTablePoints) {
            points -= 0.25;
            layout = Measure(table, points, true);
        }
        // Still too wide: the widest column gives up what is missing and its texts are elided.
        const double excess = Sum(layout.widths) - Width();
        std::size_t widest = 0;
        if (excess > 0) {
            widest = static_cast<std::size_t>(std::max_element(layout.widths.begin(), layout.widths.end()) -
                                              layout.widths.begin());
            // The column keeps at least one dot inside its padding, and at that floor the table
            // still overruns the page. Example: widths 300, 900 and 400 on a 1500-dot page give an
            // excess of 100, so the 900 column becomes 800.
            layout.widths[widest] = std::max(layout.widths[widest] - excess, 2 * layout.padding + 1);
        }
        const double headerHeight = HeaderHeight(table, layout);
        // The header is kept on the same page as at least one row.
        Need(headerHeight + layout.rowHeight);
        Header(table, layout, headerHeight);
        const QFontMetricsF plain(layout.font, &writer_);
        for (const auto& row : table.rows) {
            // Each new page repeats the header before the remaining rows.
            if (y_ + layout.rowHeight > Height()) {
                writer_.newPage();
                y_ = 0;
                Header(table, layout, headerHeight);
            }
            painter_.setFont(layout.font);
            painter_.setPen(Qt::black);
            double x = 0;
            // Extra cells are skipped, and short rows leave their last columns blank.
            for (std::size_t c = 0; c < row.size() && c < layout.widths.size(); ++c) {
                const double inner = layout.widths[c] - 2 * layout.padding;
                QString text = Q(row[c]);
                // Only cells of the shrunken column are elided; its header wraps instead.
                if (excess > 0 && c == widest) text = plain.elidedText(text, Qt::ElideRight, inner);
                painter_.drawText(QRectF(x + layout.padding, y_, inner + 1, layout.rowHeight),
                                  Qt::AlignVCenter | Align(table, c), text);
                x += layout.widths[c];
            }
            y_ += layout.rowHeight;
            Rule(Sum(layout.widths));
        }
        if (!table.total.empty()) Total(table, layout);
        y_ += layout.rowHeight * 0.8;
    }

    void Drawing(const std::string& caption, const TPrintDrawing& drawing) {
        // A drawing always starts a page. Afterwards y_ is set to the page height, so the next
        // block starts a new page as well.
        if (y_ > 0) {
            writer_.newPage();
            y_ = 0;
        }
        Text(caption, Font(10, true), kHeadingColour, 0.5);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const auto& shape : drawing.shapes)
            for (const auto& [x, y] : shape.points)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        // A drawing with no points, or one flat in either direction, prints only its caption.
        if (!(x1 > x0 && y1 > y0)) return;
        // One scale for both axes keeps proportions. It is the smaller of width over span and
        // remaining height over span: 2000 dots over 100 units and 1500 dots over 50 units give
        // 20.
        const double scale = std::min(Width() / (x1 - x0), (Height() - y_) / (y1 - y0));
        const double left = (Width() - (x1 - x0) * scale) / 2;
        const auto at = [&](double x, double y) {
            // y is flipped because the drawing's y grows upwards; the drawing is centred across
            // the page and placed just below the caption.
            return QPointF(left + (x - x0) * scale, y_ + (y1 - y) * scale);
        };
        // Device dots per point, so stroke widths and label sizes are in points whatever the
        // scale.
        const double pointPixels = writer_.logicalDpiY() / 72.0;
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing);
        for (const auto& shape : drawing.shapes) {
            QPolygonF polygon;
            for (const auto& [x, y] : shape.points)
                polygon << at(x, y);
            // Colours are 0xRRGGBB.
            const auto colour = [](std::uint32_t rgb) {
                return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
            };
            painter_.setBrush(shape.filled ? QBrush(colour(shape.fill)) : QBrush(Qt::NoBrush));
            painter_.setPen(QPen(colour(shape.stroke), shape.strokePoints * pointPixels));
            painter_.drawPolygon(polygon);
        }
        painter_.setPen(QColor(0x6B, 0x2A, 0x05));
        for (const auto& label : drawing.labels) {
            // A label's size times scale is in dots, and dividing by pointPixels gives points.
            // Labels under 3.5 points are left out, and larger ones are capped at 9.
            const double points = label.size * scale / pointPixels;
            if (points < 3.5) continue;
            painter_.setFont(Font(std::min(points, 9.0), false));
            const QPointF middle = at(label.x, label.y);
            painter_.save();
            painter_.translate(middle);
            if (label.upright) painter_.rotate(-90);
            // A large rectangle around the origin lets AlignCenter centre the text on the label's
            // middle, turned when upright.
            painter_.drawText(QRectF(-5000, -1000, 10000, 2000), Qt::AlignCenter, Q(label.text));
            painter_.restore();
        }
        painter_.restore();
        y_ = Height();
    }

    void Total(const TPrintTable& table, const Layout& layout) {
        Need(layout.rowHeight);
        // Clamping puts a negative or too large totalColumn in the first or the last column.
        const int column = std::clamp(table.totalColumn, 0, static_cast<int>(layout.widths.size()) - 1);
        double before = 0;
        for (int c = 0; c < column; ++c)
            before += layout.widths[static_cast<std::size_t>(c)];
        painter_.setFont(layout.bold);
        painter_.setPen(Qt::black);
        // The label fills everything left of the total column, right-aligned just short of it.
        painter_.drawText(QRectF(0, y_, before - layout.padding, layout.rowHeight),
                          Qt::AlignVCenter | Qt::AlignRight, Q(table.totalLabel));
        painter_.drawText(QRectF(before + layout.padding, y_, layout.widths[static_cast<std::size_t>(column)],
                                 layout.rowHeight),
                          Qt::AlignVCenter | Align(table, static_cast<std::size_t>(column)), Q(table.total));
        y_ += layout.rowHeight;
    }

    QPagedPaintDevice& writer_;  // a PDF writer here; a printer paints the same pages
    QPainter& painter_;
    // Height already used on the current page, in dots.
    double y_ = 0;
};

}  // namespace

std::string PdfOfDocument(const TPrintDocument& document, const TPageSetup& page) {
    // When EnsureGuiApplication fails, no PDF is made and the result is empty.
    if (!EnsureGuiApplication()) return {};
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) return {};
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setTitle(Q(document.title));
        writer.setCreator(QStringLiteral("Ardelio"));
        // The margin is clamped to 0 to 50 mm, the same on all four sides.
        const double margin = std::clamp(page.marginMm, 0.0, 50.0);
        writer.setPageLayout(QPageLayout(QPageSize(PageSizeOf(page.paper)),
                                         page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter));
        if (!PaintDocument(document, writer)) return {};
    }
    return bytes.toStdString();
}

bool PaintDocument(const TPrintDocument& document, QPagedPaintDevice& device) {
    QPainter painter;
    // A device that cannot be painted yields false; otherwise the result of ending the painter is
    // returned.
    if (!painter.begin(&device)) return false;
    Pages pages(device, painter);
    for (const TPrintBlock& block : document.blocks)
        pages.Block(block);
    return painter.end();
}

bool WritePdfDocument(const TPrintDocument& document, const std::string& path, const TPageSetup& page) {
    const std::string bytes = PdfOfDocument(document, page);
    // An empty result is never written, so a PDF that could not be made leaves any existing file
    // as it was.
    return !bytes.empty() && WriteFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace ardelio
