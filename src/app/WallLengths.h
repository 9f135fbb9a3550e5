#pragma once
// The length of every wall written along its inner line on the plan, in centimetres (as the
// room editor takes them).

#include <QString>

class QPainter;

namespace ardelio {

class Design;

// "360 cm" for 3600 mm; lengths are rounded to whole centimetres.
QString WallLengthText(double millimetres);
void PaintWallLengths(QPainter& painter, const Design& design);

}  // namespace ardelio
