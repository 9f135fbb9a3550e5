#pragma once
// The length of every wall on the plan, in centimetres (as the room editor takes them), drawn as
// architects dimension a wall: a dimension line outside the room, parallel to the wall, between two
// extension lines from the wall's inner corners, with the length written on its outer side.

#include <QLineF>
#include <QPointF>
#include <QString>

#include <vector>

class QPainter;

namespace ardelio {

class Design;

// "360 cm" for 3600 mm; lengths are rounded to whole centimetres.
QString WallLengthText(double millimetres);

// One wall's dimension in plan pixels.
struct WallDimension {
    QString text;
    QLineF line;           // the dimension line, outside the wall
    QLineF fromExtension;  // the extension lines, from the wall's inner corners past the line
    QLineF toExtension;
    QPointF textCentre;  // the text's centre, beyond the line
    double angle = 0;    // the text's angle in degrees, never upside down
};

// The dimensions of the design's walls on its plan; walls too short on the plan for their text have
// none.
std::vector<WallDimension> WallDimensions(const Design& design);
void PaintWallLengths(QPainter& painter, const Design& design);

}  // namespace ardelio
