#pragma once
// A plain document for paper: a title, headings, paragraphs and tables with an optional total
// row, laid out on pages (A4 by default) and written as a PDF. Texts are UTF-8; table cells stay
// on one line, so a row of the document is a row of text in the PDF.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A printer of the window, or any other paged device of Qt's, painted by the backend.
class QPagedPaintDevice;

namespace ardelio {

struct TPrintTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> rightAligned;  // per column; columns not listed are aligned left
    // A total row when total is not empty: the label right-aligned before totalColumn, the total
    // in it.
    std::string totalLabel;
    std::string total;
    int totalColumn = 0;
};

// A drawing in its own units (y up), fitted to the rest of a page below its caption: filled
// polygons and labels.
struct TPrintDrawing {
    struct Shape {
        std::vector<std::pair<double, double>> points;
        std::uint32_t fill = 0xFFFFFF;  // 0xRRGGBB
        std::uint32_t stroke = 0;
        bool filled = true;
        double strokePoints = 0.25;  // on paper, whatever the scale
    };
    struct Label {
        double x = 0, y = 0;   // its middle
        double size = 10;      // in the drawing's units
        bool upright = false;  // read from below, turned a quarter left
        std::string text;
    };
    std::vector<Shape> shapes;
    std::vector<Label> labels;
};

struct TPrintBlock {
    enum class Kind { Title, Heading, Paragraph, Note, Table, Drawing };
    Kind kind = Kind::Paragraph;
    std::string text;  // all but tables; a drawing's caption
    TPrintTable table;
    TPrintDrawing drawing;  // on a page of its own
};

struct TPrintDocument {
    std::string title;  // the PDF's title
    std::vector<TPrintBlock> blocks;
};

enum class TPaperSize { A4, A5, A3, Letter, Legal };

struct TPageSetup {
    TPaperSize paper = TPaperSize::A4;
    bool landscape = false;
    double marginMm = 15;
};

// The document as the bytes of a PDF; empty when it cannot be made.
std::string PdfOfDocument(const TPrintDocument& document, const TPageSetup& page = {});
// The document painted on a device that is already set up (a printer after its dialog), in the
// device's page layout; false when it cannot be painted.
bool PaintDocument(const TPrintDocument& document, QPagedPaintDevice& device);
// Replaces the file as a whole; false (the previous file intact) on failure.
bool WritePdfDocument(const TPrintDocument& document, const std::string& path, const TPageSetup& page = {});

}  // namespace ardelio
