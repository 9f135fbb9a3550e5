#include "app/WallLengths.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "scene/Design.h"

namespace ardelio {

QString WallLengthText(double millimetres) {
    return QString("%1 cm").arg(std::lround(millimetres / 10.0));
}

void PaintWallLengths(QPainter& painter, const Design& design) {
    if (!design.HasRoom() || !design.PlanSurface()) return;
    const PlanTransform plan = design.Plan();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const WallLine& wall : design.WallLines()) {
        if (wall.length < 1) continue;
        double x1, y1, x2, y2;
        plan.ToPlan(wall.from, x1, y1);
        plan.ToPlan(wall.to, x2, y2);
        const double pixels = std::hypot(x2 - x1, y2 - y1);
        const QString text = WallLengthText(wall.length);
        if (pixels < metrics.horizontalAdvance(text) + 8) continue;
        double angle = std::atan2(y2 - y1, x2 - x1) * 180.0 / M_PI;
        // Text never stands upside down.
        if (angle > 90.0 || angle <= -90.0) angle += 180.0;
        painter.save();
        painter.translate((x1 + x2) / 2.0, (y1 + y2) / 2.0);
        painter.rotate(angle);
        // Inside the room, just off the wall's inner face.
        const QRect box = metrics.boundingRect(text).adjusted(-3, -1, 3, 1);
        const bool clockwise = std::abs(std::atan2(y2 - y1, x2 - x1) * 180.0 / M_PI - angle) < 1;
        const int offset = clockwise ? 4 : -4 - box.height();
        const QRect placed(-box.width() / 2, offset, box.width(), box.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawRoundedRect(placed, 3, 3);
        painter.setPen(QColor(0, 0, 128));
        painter.drawText(placed, Qt::AlignCenter, text);
        painter.restore();
    }
    painter.restore();
}

}  // namespace ardelio
