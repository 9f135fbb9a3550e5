/*
 * Draws each pictogram as strokes on a 64-unit square and turns it into pixmaps of any size. Paint
 * holds one drawing per pictogram, built from the shared helpers Pen, Arrow, Magnifier and Box.
 * Draw gives each call a fresh transparent pixmap and a painter scaled so that the 64 units fill
 * it. PictogramIcon collects several sizes into a QIcon with normal and greyed disabled variants.
 * ModeImage puts one drawing on a square, optionally with a highlight behind it.
 */
#include "app/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace ardelio {

namespace {

// Draw scales the painter by size/kSide, so at 16 pixels the factor is 0.25 and a point at 32
// lands on pixel 8.
constexpr int kSide = 64;  // drawing units; the icon scales them

const QColor kInk{60, 60, 60};
const QColor kAccent{197, 38, 32};

// The width is in drawing units and scales with the painter, so the default 4 becomes 1 pixel in a
// 16-pixel icon; round caps and joins round off stroke ends and corners.
QPen Pen(const QColor& colour, double width = 4) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the shaft and two head strokes: d is the unit direction times 10, n is d turned a quarter,
// and each head ends at to − d ± 0.8n. From (30,48) to (30,28): d = (0,−10), n = (10,0), heads end
// at (38,38) and (22,38). from and to must differ, because the length divides.
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y()) * 10;
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d + n * 0.8);
    p.drawLine(to, to - d - n * 0.8);
}

// The ring's lower-right rim lies at about 27 + 16/√2 ≈ 38.3, so the handle starts just outside it
// at (39,39). The horizontal bar alone is the minus; plus adds the vertical bar across the same
// centre.
void Magnifier(QPainter& p, const QColor& ink, bool plus) {
    p.setPen(Pen(ink, 5));
    p.drawEllipse(QPointF(27, 27), 16, 16);
    p.drawLine(QPointF(39, 39), QPointF(56, 56));
    p.setPen(Pen(ink, 4));
    p.drawLine(QPointF(19, 27), QPointF(35, 27));
    if (plus) p.drawLine(QPointF(27, 19), QPointF(27, 35));
}

// The brush goes back to none, so the arrow drawn after the box is only stroked.
void Box(QPainter& p, const QColor& ink) {
    p.setPen(Pen(ink));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(16, 30, 32, 24));
    p.setBrush(Qt::NoBrush);
}

// Antialiasing and the default ink pen are set once here, and cases change pen or brush only for
// their own later strokes. The switch has no default, so a pictogram without a case leaves the
// pixmap transparent.
void Paint(QPainter& p, Pictogram pictogram, const QColor& ink) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Pen(ink));
    switch (pictogram) {
        case Pictogram::NewRoom:
            p.drawPolyline(QPolygonF({{8, 22}, {8, 56}, {44, 56}}));
            p.drawPolyline(QPolygonF({{8, 22}, {30, 22}}));
            p.setPen(Pen(kAccent, 5));
            p.drawLine(QPointF(48, 8), QPointF(48, 32));
            p.drawLine(QPointF(36, 20), QPointF(60, 20));
            break;
        case Pictogram::DeleteElement:
            p.drawRect(QRectF(18, 20, 28, 36));
            p.drawLine(QPointF(12, 16), QPointF(52, 16));
            p.drawLine(QPointF(26, 10), QPointF(38, 10));
            p.drawLine(QPointF(27, 28), QPointF(27, 48));
            p.drawLine(QPointF(37, 28), QPointF(37, 48));
            break;
        case Pictogram::CollisionOn:
        case Pictogram::CollisionOff: {
            // Both collision states share the two squares; off greys the ring and strikes a line
            // through it.
            const bool on = pictogram == Pictogram::CollisionOn;
            p.setBrush(QColor(220, 220, 220));
            p.drawRect(QRectF(8, 14, 26, 26));
            p.drawRect(QRectF(30, 26, 26, 26));
            // The brush is cleared before the ring, so only the squares are filled.
            p.setBrush(Qt::NoBrush);
            p.setPen(Pen(on ? kAccent : QColor(150, 150, 150), 5));
            p.drawEllipse(QPointF(32, 33), 8, 8);
            if (!on) p.drawLine(QPointF(14, 56), QPointF(52, 10));
            break;
        }
        case Pictogram::WholeSurfaceTiles:
            p.setBrush(QColor(220, 220, 220));
            // x and y take 8, 24 and 40, giving a 3×3 grid of 14-unit tiles with 2-unit gaps.
            for (int x = 8; x < 56; x += 16)
                for (int y = 8; y < 56; y += 16)
                    p.drawRect(QRectF(x, y, 14, 14));
            break;
        case Pictogram::SingleTile:
            // The same grid, but unfilled because no brush is set; the filled square at (24,24)
            // covers the grid's centre cell exactly.
            for (int x = 8; x < 56; x += 16)
                for (int y = 8; y < 56; y += 16)
                    p.drawRect(QRectF(x, y, 14, 14));
            p.setBrush(kAccent);
            p.drawRect(QRectF(24, 24, 14, 14));
            break;
        case Pictogram::Report:
            p.drawRect(QRectF(14, 6, 36, 52));
            // y takes 18, 27, 36 and 45, so the page shows four text lines.
            for (int y = 18; y <= 46; y += 9)
                p.drawLine(QPointF(20, y), QPointF(44, y));
            break;
        case Pictogram::LoadProject: {
            // The outline rises to a tab from (24,14) to (30,20); closeSubpath joins (54,52) back
            // to the start at (6,52).
            QPainterPath folder;
            folder.moveTo(6, 52);
            folder.lineTo(6, 14);
            folder.lineTo(24, 14);
            folder.lineTo(30, 20);
            folder.lineTo(54, 20);
            folder.lineTo(54, 52);
            folder.closeSubpath();
            p.drawPath(folder);
            p.setPen(Pen(kAccent, 5));
            Arrow(p, {30, 48}, {30, 28});
            break;
        }
        case Pictogram::SaveProject:
            p.drawRoundedRect(QRectF(8, 8, 48, 48), 4, 4);
            p.drawRect(QRectF(18, 8, 26, 16));
            // The brush is set after the outline and top rectangle, so only the lower rectangle is
            // filled.
            p.setBrush(QColor(220, 220, 220));
            p.drawRect(QRectF(16, 34, 32, 22));
            break;
        case Pictogram::SaveView:
            p.drawRoundedRect(QRectF(6, 18, 52, 36), 5, 5);
            p.drawRect(QRectF(20, 10, 16, 8));
            p.drawEllipse(QPointF(32, 36), 11, 11);
            break;
        case Pictogram::Photo:
            p.drawRoundedRect(QRectF(6, 22, 44, 32), 5, 5);
            p.drawRect(QRectF(16, 15, 14, 7));
            p.drawEllipse(QPointF(28, 38), 9, 9);
            p.setPen(Pen(kAccent, 4));
            p.drawEllipse(QPointF(51, 13), 5, 5);
            // Eight rays at 45° steps run from radius 8 to 11 around the sun's centre, outside its
            // 5-unit ring.
            for (int ray = 0; ray < 8; ++ray) {
                const double a = ray * 3.14159265358979 / 4;
                p.drawLine(QPointF(51 + 8 * std::cos(a), 13 + 8 * std::sin(a)),
                           QPointF(51 + 11 * std::cos(a), 13 + 11 * std::sin(a)));
            }
            break;
        case Pictogram::ZoomIn:
        case Pictogram::ZoomOut:
            Magnifier(p, ink, pictogram == Pictogram::ZoomIn);
            break;
        case Pictogram::Help: {
            // The "?" is centred in the whole kSide square, and its 36-pixel font scales with the
            // painter like the strokes do.
            p.drawEllipse(QPointF(32, 32), 26, 26);
            QFont font = p.font();
            font.setPixelSize(36);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, "?");
            break;
        }
        case Pictogram::TileSettings:
            p.setBrush(QColor(210, 225, 240));
            // The cells step by 16 but are 15 wide, leaving 1-unit gaps.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    p.drawRect(QRectF(8 + column * 16, 8 + row * 16, 15, 15));
            break;
        case Pictogram::RaiseElement:
        case Pictogram::LowerElement: {
            // Raise points the arrow up (y decreasing); lower ends it at y 26, above the box's top
            // edge at 30.
            Box(p, ink);
            p.setPen(Pen(kAccent, 5));
            if (pictogram == Pictogram::RaiseElement)
                Arrow(p, {32, 26}, {32, 4});
            else
                Arrow(p, {32, 4}, {32, 26});
            break;
        }
        case Pictogram::Undo:
        case Pictogram::Redo: {
            // Redo mirrors undo about x = 32: each pair of x values sums to 64 (14/50, 40/24,
            // 62/2). The arrow head sits at the curve's start point.
            const bool undo = pictogram == Pictogram::Undo;
            QPainterPath curve;
            curve.moveTo(undo ? 14 : 50, 26);
            curve.cubicTo(undo ? 40 : 24, 10, undo ? 62 : 2, 34, undo ? 40 : 24, 52);
            p.drawPath(curve);
            Arrow(p, {undo ? 24.0 : 40.0, 30}, {undo ? 14.0 : 50.0, 26});
            break;
        }
        case Pictogram::PlanMode:
            p.drawRect(QRectF(10, 10, 44, 44));
            p.drawLine(QPointF(10, 32), QPointF(30, 32));
            p.drawLine(QPointF(38, 10), QPointF(38, 30));
            break;
        case Pictogram::View3DMode: {
            // The rhombus is the cube's top; the polyline and the middle line draw its two visible
            // sides.
            const QPolygonF top({{32, 8}, {56, 20}, {32, 32}, {8, 20}});
            p.drawPolygon(top);
            p.drawPolyline(QPolygonF({{8, 20}, {8, 44}, {32, 56}, {56, 44}, {56, 20}}));
            p.drawLine(QPointF(32, 32), QPointF(32, 56));
            break;
        }
        case Pictogram::Close:
            // Close and Minimise use a 6-unit pen.
            p.setPen(Pen(ink, 6));
            p.drawLine(QPointF(16, 16), QPointF(48, 48));
            p.drawLine(QPointF(48, 16), QPointF(16, 48));
            break;
        case Pictogram::Minimise:
            p.setPen(Pen(ink, 6));
            p.drawLine(QPointF(16, 46), QPointF(48, 46));
            break;
    }
}

// Each call has its own painter on a new pixmap, so the pen or brush a case leaves behind never
// reaches another drawing.
QPixmap Draw(Pictogram pictogram, const QColor& ink, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.scale(size / double(kSide), size / double(kSide));
    Paint(painter, pictogram, ink);
    return pixmap;
}

}  // namespace

// Five sizes in the ink colour, then the same five in grey for the Disabled mode, give QIcon a
// prepared pixmap for each of these sizes.
QIcon PictogramIcon(Pictogram pictogram, bool light) {
    const QColor ink = light ? QColor(Qt::white) : kInk;
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(Draw(pictogram, ink, size));
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(Draw(pictogram, QColor(170, 170, 170), size), QIcon::Disabled);
    return icon;
}

// When marked, a translucent white rounded square goes under the drawing. The pictogram itself is
// drawn at three quarters of the size and centred, in white when marked and a pale tint otherwise.
QPixmap ModeImage(Pictogram mode, bool marked, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (marked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 70));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 8.0, size / 8.0);
    }
    // Integer division: size 30 gives inner 22 and an offset of (30 − 22)/2 = 4 on each side.
    const int inner = size * 3 / 4;
    painter.drawPixmap((size - inner) / 2, (size - inner) / 2,
                       Draw(mode, marked ? QColor(Qt::white) : QColor(240, 180, 175), inner));
    return pixmap;
}

}  // namespace ardelio
