#pragma once
// Pictures the program draws itself: its icon, the database icons of the room editor's list and
// the pictures of the four room shapes.

#include <QPixmap>

namespace ardelio {

QPixmap ProgramIcon(int size);
// 32 × 32: a database drum with a green check mark when chosen, a red burst otherwise.
QPixmap DatabaseIcon(bool chosen);
// 94 × 92: the room shape's outline with the letters of the sides it measures; a chosen shape is
// framed.
QPixmap ShapePicture(int shape, bool chosen);

}  // namespace ardelio
