/*
 * Turns tiled surfaces into cutting plans: SurfacePlans lays out each surface that has a layout
 * request and gives the plan its name and grout. Each plan can then be drawn as print shapes,
 * written as an SVG page in millimetres or dumped as tab-separated lines. Both drawings show
 * pieces coloured by whole or cut, holes, outlines, size labels on cut pieces and a marker at the
 * layout origin. PieceSize measures a piece in its tile's frame and also feeds the offcut
 * counting; LabelFont sizes the labels from the tile and the surface extent.
 */
#include "report/CuttingPlan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "catalogue/Tile.h"
#include "room/Walls.h"
#include "scene/Design.h"
#include "scene/ObjectsManager.h"
#include "scene/TiledSurfaces.h"
#include "tiling/TilingRecord.h"

namespace ardelio {

namespace {

// Millimetres to the micrometre, in the fewest digits.
std::string Mm(double value) {
    // Example: 12.34567 becomes 12.346; -0.0004 rounds to -0 and is written as 0, not "-0".
    const double rounded = std::round(value * 1000) / 1000;
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded);
    return error == std::errc{} ? std::string(text, end) : "0";
}

// Vertices as "x,y" pairs separated by single spaces, the form of an SVG points list and of the
// LayoutLines records.
std::string Points(const TPolygon2& polygon) {
    std::string text;
    for (const TPoint2& p : polygon) {
        if (!text.empty()) text += ' ';
        text += Mm(p.x) + ',' + Mm(p.y);
    }
    return text;
}

// Names from catalogues and files go into XML text.
std::string Escaped(std::string_view text) {
    // Only & < > and " are replaced; every other byte, including multi-byte UTF-8, is copied
    // unchanged.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Mean of the vertices, not the area centroid; an empty polygon gives the origin because the zero
// sum is divided by 1.
TPoint2 Centre(const TPolygon2& polygon) {
    TPoint2 sum;
    for (const TPoint2& p : polygon)
        sum = {sum.x + p.x, sum.y + p.y};
    const double n = polygon.empty() ? 1 : static_cast<double>(polygon.size());
    return {sum.x / n, sum.y / n};
}

struct CutLabel {
    TPoint2 at;
    double size = 0;
    bool upright = false;
    std::string text;
};

// The size of every cut piece written along its longer side, smaller where it would not fit
// (at most font), left out where it would be unreadable.
std::vector<CutLabel> CutLabels(const TSurfaceLayout& laid, double font) {
    std::vector<CutLabel> labels;
    for (const TLayoutPiece& piece : laid.pieces) {
        if (piece.whole) continue;
        const auto [w, h] = PieceSize(piece);
        const std::string text = std::to_string(w) + "×" + std::to_string(h);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const TPoint2& p : piece.outline)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        // Bounding box in drawing axes: the text may take 85% of its longer side, and its height
        // 80% of the shorter.
        const double along = 0.85 * std::max(x1 - x0, y1 - y0), across = 0.8 * std::min(x1 - x0, y1 - y0);
        // "×" is two bytes of one character.
        const double size = std::min({font, along / (0.62 * static_cast<double>(text.size() - 1)), across});
        // Labels shrunk below a quarter of font are dropped; the 8 above is kept since it is at
        // least 4. A label is turned upright when its box is taller than wide.
        if (size < font * 0.25) continue;
        labels.push_back({Centre(piece.outline), size, y1 - y0 > x1 - x0, text});
    }
    return labels;
}

// The font of a plan's labels, in the surface's millimetres.
double LabelFont(const TSurfacePlan& plan, double extent) {
    // Shorter tile side, at least 1, or 100 without a tile. Example: a 300×600 tile on a surface
    // 4000 across gives max(60, 57.1) = 60; the result is within 8..80.
    const double tileSide = plan.tile ? std::max(1, std::min(plan.tile->width, plan.tile->height)) : 100;
    return std::clamp(std::max(tileSide / 5, extent / 70), 8.0, 80.0);
}

}  // namespace

std::string PlanTitle(const TSurfacePlan& plan) {
    // Reads like "name — layout — tile — whole 12, cut 5", with an empty tile part when the plan
    // has no tile.
    return plan.name + " — " + std::string(LayoutName(plan.layout)) + " — " +
           (plan.tile ? plan.tile->name : "") + " — whole " + std::to_string(plan.laid.whole) + ", cut " +
           std::to_string(plan.laid.cut);
}

TPrintDrawing CuttingPlanDrawing(const TSurfacePlan& plan) {
    TPrintDrawing drawing;
    const TSurfaceLayout& laid = plan.laid;
    const auto points = [](const TPolygon2& polygon) {
        std::vector<std::pair<double, double>> out;
        for (const TPoint2& p : polygon)
            out.emplace_back(p.x, p.y);
        return out;
    };
    // Bounding box over the outlines only; with no outlines the extent is negative, so LabelFont
    // goes by the tile side alone and the ring radius falls back to 10.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const TPolygon2& outline : laid.outlines)
        for (const TPoint2& p : outline)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    // Shapes are added in paint order: pieces, then holes over them, then unfilled outlines on
    // top; labels and the ring follow.
    for (const TLayoutPiece& piece : laid.pieces)
        drawing.shapes.push_back({points(piece.outline), piece.whole ? 0xECE8DFu : 0xF6C49Eu,
                                  piece.whole ? 0x8C8C8Cu : 0xC0561Au, true, 0.2});
    for (const TPolygon2& hole : laid.holes)
        drawing.shapes.push_back({points(hole), 0xDDE6F0u, 0, true, 0.6});
    for (const TPolygon2& outline : laid.outlines)
        drawing.shapes.push_back({points(outline), 0, 0, false, 0.8});
    for (const CutLabel& label : CutLabels(laid, LabelFont(plan, std::max(x1 - x0, y1 - y0)) * 0.8))
        drawing.labels.push_back({label.at.x, label.at.y, label.size, label.upright, label.text});
    // The start point: a red ring.
    const double r = std::max(10.0, (x1 - x0 + y1 - y0) / 160);
    TPrintDrawing::Shape ring{{}, 0, 0xD00000u, false, 1.0};
    // 24 vertices 15° apart (π/12) approximate a circle of radius r round the origin; r is at
    // least 10, e.g. 5000/160 = 31.25 for a 3000×2000 surface.
    for (int i = 0; i < 24; ++i)
        ring.points.emplace_back(laid.origin.x + r * std::cos(i * 3.14159265358979 / 12),
                                 laid.origin.y + r * std::sin(i * 3.14159265358979 / 12));
    drawing.shapes.push_back(std::move(ring));
    return drawing;
}

std::vector<TSurfacePlan> SurfacePlans(TObjectsManager& scene) {
    std::vector<TSurfacePlan> plans;
    const TTilingRecord& record = scene.Tiling();
    for (const TTiledSurface& surface : TiledSurfacesOf(scene)) {
        TLayoutRequest request;
        // Surfaces without a layout request get no plan; refused layouts still do, with the
        // refusal kept in laid.
        if (!LayoutRequestOf(surface, request)) continue;
        const bool floor = surface.kind == TTiledSurface::Kind::Floor;
        // Grout comes from the tiling record; a surface the record does not list gets grout 0.
        const TSurfaceTiling* tiling =
            floor ? record.FloorTile(surface.layer) : record.BandTile(surface.wall, surface.layer);
        TSurfacePlan plan;
        plan.name = floor ? "floor" : "wall " + std::to_string(surface.wall) + " " + surface.layer;
        plan.fileName = floor ? "floor" : "wall-" + std::to_string(surface.wall) + "-" + surface.layer;
        plan.tile = surface.tile;
        plan.layout = surface.layout;
        plan.rotation = surface.rotation;
        plan.groutWidth = tiling ? tiling->groutWidth : 0;
        plan.laid = LayOutSurface(request);
        plans.push_back(std::move(plan));
    }
    return plans;
}

std::vector<TSurfacePlan> SurfacePlans(Design& design) {
    return SurfacePlans(design.Scene());
}

// The surface line always comes first; a refused layout adds one refused line and stops, otherwise
// the outline, hole and piece records (with each piece's tile number) and the count follow, one
// tab-separated record per line.
std::string LayoutLines(const TSurfacePlan& plan) {
    std::ostringstream out;
    const TSurfaceLayout& laid = plan.laid;
    out << "surface\t" << plan.name << '\t' << LayoutName(plan.layout) << '\t'
        << (plan.tile ? plan.tile->width : 0) << '\t' << (plan.tile ? plan.tile->height : 0) << '\t'
        << plan.groutWidth << '\t' << plan.rotation << '\t' << Mm(laid.origin.x) << '\t' << Mm(laid.origin.y)
        << '\n';
    if (!laid.refusal.empty()) {
        out << "refused\t" << laid.refusal << '\n';
        return out.str();
    }
    for (const TPolygon2& outline : laid.outlines)
        out << "outline\t" << Points(outline) << '\n';
    for (const TPolygon2& hole : laid.holes)
        out << "hole\t" << Points(hole) << '\n';
    for (const TLayoutPiece& piece : laid.pieces)
        out << "piece\t" << (piece.whole ? "whole" : "cut") << '\t' << piece.tile << '\t'
            << Points(piece.outline) << '\n';
    out << "count\t" << laid.whole << '\t' << laid.cut << '\n';
    return out.str();
}

// Edge corners[0]→[1] gives axis u and corners[0]→[3] axis v, and every outline vertex is
// projected onto both. Example: corners (0,0), (300,0), …, (0,600) and an outline spanning x
// 0..120, y 0..600 give {120, 600}; a rotated tile is measured the same way in its own frame.
std::pair<int, int> PieceSize(const TLayoutPiece& piece) {
    const TPoint2 o = piece.corners[0];
    const TPoint2 u{piece.corners[1].x - o.x, piece.corners[1].y - o.y},
        v{piece.corners[3].x - o.x, piece.corners[3].y - o.y};
    const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
    // Degenerate tile edges or an empty outline measure {0, 0}; the negated test also catches NaN
    // lengths.
    if (!(lu > 0 && lv > 0) || piece.outline.empty()) return {0, 0};
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    for (const TPoint2& p : piece.outline) {
        const double a = ((p.x - o.x) * u.x + (p.y - o.y) * u.y) / lu;
        const double b = ((p.x - o.x) * v.x + (p.y - o.y) * v.y) / lv;
        u0 = std::min(u0, a), u1 = std::max(u1, a), v0 = std::min(v0, b), v1 = std::max(v1, b);
    }
    return {static_cast<int>(std::lround(u1 - u0)), static_cast<int>(std::lround(v1 - v0))};
}

std::string CuttingPlanSvg(const TSurfacePlan& plan) {
    const TSurfaceLayout& laid = plan.laid;
    // With no outline points the box stays 0..1000; the first point replaces these defaults
    // instead of widening them.
    double x0 = 0, y0 = 0, x1 = 1000, y1 = 1000;
    bool first = true;
    for (const TPolygon2& outline : laid.outlines)
        for (const TPoint2& p : outline) {
            if (first) x0 = x1 = p.x, y0 = y1 = p.y, first = false;
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    // Labels as large as a tile allows, the title readable on the whole drawing.
    const double extent = std::max(x1 - x0, y1 - y0);
    const double font = LabelFont(plan, extent);
    // Example: outlines 3000×2500 and a 300×300 tile give font 60, margin max(240, 150) = 240, a
    // 3480×3100 page and top 2860, so the outline's top edge lands at 360, below the title band.
    const double margin = std::max(font * 4, 0.05 * extent);
    const double left = x0 - margin, top = y1 + margin + font * 2;  // the title above
    const double width = x1 - x0 + 2 * margin, height = y1 - y0 + 2 * margin + font * 2;
    // Surface y runs up, the drawing's down.
    const auto point = [&](TPoint2 p) { return Mm(p.x - left) + ',' + Mm(top - p.y); };
    const auto polygon = [&](const TPolygon2& shape) {
        std::string text;
        for (const TPoint2& p : shape)
            text += (text.empty() ? "" : " ") + point(p);
        return text;
    };

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Mm(width) << "mm\" height=\"" << Mm(height)
        << "mm\" viewBox=\"0 0 " << Mm(width) << ' ' << Mm(height)
        << "\" font-family=\"DejaVu Sans, sans-serif\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << Mm(font) << "\" y=\"" << Mm(font * 1.5) << "\" font-size=\"" << Mm(font)
        << "\" font-weight=\"bold\">" << Escaped(PlanTitle(plan)) << "</text>\n";
    if (!laid.refusal.empty()) {
        svg << "<text x=\"" << Mm(font) << "\" y=\"" << Mm(font * 3) << "\" font-size=\"" << Mm(font) << "\">"
            << Escaped(laid.refusal) << "</text>\n</svg>\n";
        return svg.str();
    }
    // Outlines are stroked four times and holes three times this width; unlike the print drawing,
    // holes are painted after the outlines here.
    const double thin = std::max(0.5, font / 20);
    svg << "<g stroke-linejoin=\"round\">\n";
    for (const TLayoutPiece& piece : laid.pieces)
        svg << "<polygon points=\"" << polygon(piece.outline) << "\" fill=\""
            << (piece.whole ? "#ece8df" : "#f6c49e") << "\" stroke=\""
            << (piece.whole ? "#8c8c8c" : "#c0561a") << "\" stroke-width=\"" << Mm(thin) << "\"/>\n";
    for (const TPolygon2& outline : laid.outlines)
        svg << "<polygon points=\"" << polygon(outline) << "\" fill=\"none\" stroke=\"black\" stroke-width=\""
            << Mm(thin * 4) << "\"/>\n";
    for (const TPolygon2& hole : laid.holes)
        svg << "<polygon points=\"" << polygon(hole) << "\" fill=\"#dde6f0\" stroke=\"black\" stroke-width=\""
            << Mm(thin * 3) << "\"/>\n";
    svg << "</g>\n<g text-anchor=\"middle\" fill=\"#6b2a05\">\n";
    for (const CutLabel& label : CutLabels(laid, font * 0.8)) {
        const std::string x = Mm(label.at.x - left), y = Mm(top - label.at.y);
        svg << "<text x=\"" << x << "\" y=\"" << y << "\" dy=\"0.35em\" font-size=\"" << Mm(label.size)
            << '"';
        // Upright labels turn about their own anchor; dy 0.35em shifts the text down to sit
        // roughly centred on it.
        if (label.upright) svg << " transform=\"rotate(-90 " << x << ' ' << y << ")\"";
        svg << '>' << label.text << "</text>\n";
    }
    svg << "</g>\n";
    // The start point: a cross in a ring.
    const double r = font * 0.8;
    const TPoint2 o = laid.origin;
    // The cross arms reach 1.5 r either side of the origin, past the ring.
    svg << "<g stroke=\"#d00000\" stroke-width=\"" << Mm(thin * 3) << "\" fill=\"none\">"
        << "<circle cx=\"" << Mm(o.x - left) << "\" cy=\"" << Mm(top - o.y) << "\" r=\"" << Mm(r) << "\"/>"
        << "<path d=\"M" << point({o.x - 1.5 * r, o.y}) << " L" << point({o.x + 1.5 * r, o.y}) << " M"
        << point({o.x, o.y - 1.5 * r}) << " L" << point({o.x, o.y + 1.5 * r}) << "\"/></g>\n";
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace ardelio
