/*
 * Turns the design's walls into dimension drawings on the plan and paints them. WallDimensions
 * maps each wall's ends through the plan transform and finds which way the room winds from the
 * shoelace sum, which gives every wall its outward side. It then places the dimension line, the
 * extension lines, the text centre and an upright text angle. PaintWallLengths recomputes these on
 * each call and draws them with ticks and a light box behind each text.
 */
#include "app/WallLengths.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "scene/Design.h"

namespace ardelio {

namespace {

// Measuring in WallDimensions and drawing in PaintWallLengths use this same font, so the fit test
// matches the drawn text.
constexpr int kTextPixels = 12;
// Past the wall's outer face: the dimension line, then its text.
constexpr double kLineGap = 10;
constexpr double kTextGap = 9;
// Extension lines run this many pixels past the dimension line.
constexpr double kExtensionOvershoot = 4;

QFont DimensionFont() {
    QFont font;
    font.setPixelSize(kTextPixels);
    return font;
}

}  // namespace

QString WallLengthText(double millimetres) {
    // Rounds half away from zero: 3605 mm gives 360.5, shown as "361 cm", and 3604 mm gives "360
    // cm".
    return QString("%1 cm").arg(std::lround(millimetres / 10.0));
}

std::vector<WallDimension> WallDimensions(const Design& design) {
    std::vector<WallDimension> dimensions;
    if (!design.HasRoom()) return dimensions;
    const PlanTransform plan = design.Plan();
    const std::vector<WallLine> walls = design.WallLines();
    std::vector<QLineF> lines;
    for (const WallLine& wall : walls) {
        double x1, y1, x2, y2;
        plan.ToPlan(wall.from, x1, y1);
        plan.ToPlan(wall.to, x2, y2);
        lines.emplace_back(x1, y1, x2, y2);
    }
    // No walls means no dimensions, and the area sum below would be zero.
    if (lines.empty()) return dimensions;
    // The walls go round the room: the sign of its area tells on which side of each the room lies.
    double twiceArea = 0;
    // For a square through (0,0), (10,0), (10,10) and (0,10), the sum is 200. For its first wall,
    // along is (1,0) and left is (0,1), so out is (0,-1), away from the interior at y > 0.
    for (const QLineF& line : lines)
        twiceArea += line.x1() * line.y2() - line.x2() * line.y1();
    const QFontMetrics metrics(DimensionFont());
    // Wall thickness in plan pixels, so the dimension line clears the wall's outer face and not
    // just its inner line.
    const double thickness = plan.thickness * plan.scale;
    for (std::size_t i = 0; i < walls.size(); ++i) {
        const QLineF& inner = lines[i];
        // Zero-length walls are skipped before the division by the length below.
        if (walls[i].length < 1 || inner.length() < 1) continue;
        WallDimension dimension;
        dimension.text = WallLengthText(walls[i].length);
        // A wall needs its text width plus 8 pixels of length on the plan, or it gets no
        // dimension.
        if (inner.length() < metrics.horizontalAdvance(dimension.text) + 8) continue;
        const QPointF along = (inner.p2() - inner.p1()) / inner.length();
        const QPointF left(-along.y(), along.x());
        const QPointF out = twiceArea > 0 ? -left : left;
        const double atLine = thickness + kLineGap;
        dimension.line = QLineF(inner.p1() + out * atLine, inner.p2() + out * atLine);
        // Extension lines start at the inner corners and end kExtensionOvershoot beyond the
        // dimension line.
        dimension.fromExtension = QLineF(inner.p1(), inner.p1() + out * (atLine + kExtensionOvershoot));
        dimension.toExtension = QLineF(inner.p2(), inner.p2() + out * (atLine + kExtensionOvershoot));
        dimension.textCentre = dimension.line.center() + out * kTextGap;
        double angle = std::atan2(along.y(), along.x()) * 180.0 / M_PI;
        // Flips angles outside (-90, 90] by 180 so text never reads upside down. A wall drawn
        // leftwards gives 180, which becomes 360 (the same as 0), and -90 becomes 90.
        if (angle > 90.0 || angle <= -90.0) angle += 180.0;
        dimension.angle = angle;
        dimensions.push_back(dimension);
    }
    return dimensions;
}

void PaintWallLengths(QPainter& painter, const Design& design) {
    // Without a plan surface nothing is drawn. save and restore leave the caller's painter as it
    // was.
    if (!design.PlanSurface()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = DimensionFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QColor ink(0, 0, 128);
    for (const WallDimension& dimension : WallDimensions(design)) {
        painter.setPen(QPen(ink, 1));
        painter.drawLine(dimension.fromExtension);
        painter.drawLine(dimension.toExtension);
        painter.drawLine(dimension.line);
        // The architect's ticks at the ends of the line.
        const QPointF along = (dimension.line.p2() - dimension.line.p1()) / dimension.line.length();
        // Along plus its perpendicular points at 45 degrees, so each tick is a slash of about 9.9
        // pixels (2 × 3.5 × √2) across the line's end.
        const QPointF tick = (along + QPointF(-along.y(), along.x())) * 3.5;
        for (const QPointF& end : {dimension.line.p1(), dimension.line.p2()})
            painter.drawLine(end - tick, end + tick);
        painter.save();
        painter.translate(dimension.textCentre);
        painter.rotate(dimension.angle);
        // The text box is padded 3 pixels sideways and 1 vertically, then centred on the origin
        // that translate and rotate put at textCentre.
        const QRect box = metrics.boundingRect(dimension.text).adjusted(-3, -1, 3, 1);
        const QRect placed(-box.width() / 2, -box.height() / 2, box.width(), box.height());
        painter.setPen(Qt::NoPen);
        // Mostly opaque white, so the length stays readable over the plan drawing under it.
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawRoundedRect(placed, 3, 3);
        painter.setPen(ink);
        painter.drawText(placed, Qt::AlignCenter, dimension.text);
        painter.restore();
    }
    painter.restore();
}

}  // namespace ardelio
