/*
 * Paints the program's own pictures into fresh antialiased pixmaps and returns them. ProgramIcon
 * works on a 32-unit grid scaled to the requested size, while DatabaseIcon draws at fixed pixel
 * coordinates. ShapePicture takes an outline's corners and its letters, both on a 10 × 10 grid,
 * from ArtOf and maps every point through one scale and offset, so outline and letters stay in
 * register.
 */
#include "app/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <vector>

#include "app/UiSupport.h"

namespace ardelio {

QPixmap ProgramIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // One grid unit in pixels: for size 64, s is 2, and the rounded backdrop spans 2 to 62 px with
    // corners of radius 10.
    const double s = size / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kHeaderColour);
    p.drawRoundedRect(QRectF(1 * s, 1 * s, 30 * s, 30 * s), 5 * s, 5 * s);
    // Four tiles with their grout.
    p.setBrush(Qt::white);
    // Tiles start at 6 and 17 units (6 + 11) and are 9 wide, so a 2-unit gap between them lets the
    // backdrop show as grout.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            p.drawRect(QRectF((6 + column * 11) * s, (6 + row * 11) * s, 9 * s, 9 * s));
    // The lower-right tile at (17, 17) is painted over in a dark colour, leaving three white tiles
    // and one dark one.
    p.setBrush(QColor(44, 7, 0));
    p.drawRect(QRectF(17 * s, 17 * s, 9 * s, 9 * s));
    return pixmap;
}

QPixmap DatabaseIcon(bool chosen) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The drum: a cylinder of three discs.
    const QColor body(96, 112, 140), top(150, 166, 196);
    p.setPen(QPen(QColor(40, 48, 64), 1));
    p.setBrush(body);
    p.drawRect(QRectF(4, 8, 18, 18));
    p.drawEllipse(QRectF(4, 22, 18, 7));
    // Without a pen, this slightly smaller rectangle covers the upper half of the base ellipse's
    // outline inside the body, so only its lower curve stays visible.
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(4.5, 9, 17, 16));
    p.setPen(QPen(QColor(40, 48, 64), 1));
    p.setBrush(top);
    p.drawEllipse(QRectF(4, 4, 18, 7));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree; starting at 180° and sweeping 180° draws the lower
    // half of each ellipse, marking two disc seams down the drum.
    p.drawArc(QRectF(4, 11, 18, 7), 180 * 16, 180 * 16);
    p.drawArc(QRectF(4, 16, 18, 7), 180 * 16, 180 * 16);
    if (chosen) {
        p.setPen(QPen(QColor(0, 150, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(17, 21), QPointF(22, 27), QPointF(30, 13)}));
    } else {
        QPolygonF burst;
        // Sixteen points at steps of π/8 around (23, 22), radius 8 on even i and 4 on odd i, make
        // an eight-pointed star; i = 0 gives (31, 22).
        for (int i = 0; i < 16; ++i) {
            const double r = i % 2 ? 4.0 : 8.0, a = i * 3.14159265 / 8;
            burst << QPointF(23 + r * std::cos(a), 22 + r * std::sin(a));
        }
        p.setPen(QPen(QColor(128, 0, 0), 1));
        p.setBrush(QColor(230, 30, 30));
        p.drawPolygon(burst);
    }
    return pixmap;
}

namespace {

struct Letter {
    QPointF at;  // on the 10 × 10 grid of the outline
    char letter;
};

struct ShapeArt {
    std::vector<QPointF> corners;
    std::vector<Letter> letters;
};

// Each outline in about the proportions of its default entries, each letter beside the side it
// measures, clear of the others.
ShapeArt ArtOf(int shape) {
    // Shapes 0 to 2 have their own cases; every other value, negative ones included, gets the
    // default outline.
    switch (shape) {
        case 0:
            return {{{3, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 3}},
                    {{{6.5, -1}, 'A'}, {{-1, 6.5}, 'B'}, {{0.6, 0.6}, 'C'}}};
        case 1:
            return {{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {0, 10}},
                    {{{5, 11}, 'A'}, {{-1, 5}, 'B'}, {{11, 7.5}, 'C'}, {{2.5, -1}, 'D'}}};
        case 2:
            return {{{0, 0}, {10, 0}, {10, 6}, {7, 6}, {7, 9}, {3, 9}, {3, 6}, {0, 6}},
                    {{{5, -1}, 'A'}, {{-1, 3}, 'B'}, {{7.9, 7.8}, 'C'}, {{5, 10}, 'D'}, {{8.5, 5}, 'E'}}};
        default:
            return {{{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 7}, {4, 7}, {4, 10}, {0, 10}},
                    {{{5, -1}, 'A'}, {{-1, 5}, 'B'}, {{9, 11}, 'C'}, {{7.1, 8.7}, 'D'}, {{6, 6}, 'E'}}};
    }
}

}  // namespace

QPixmap ShapePicture(int shape, bool chosen) {
    constexpr int kWidth = 94, kHeight = 92;
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const ShapeArt art = ArtOf(shape);
    // Ten grid units become 62 px: the outline spans x 16 to 78 and y 14 to 76, and a letter at -1
    // or 11 lands at 9.8 or 84.2 px, still inside the pixmap.
    const double scale = 6.2, left = 16, top = 14;
    auto at = [&](QPointF c) { return QPointF(left + c.x() * scale, top + c.y() * scale); };
    QPolygonF outline;
    for (QPointF c : art.corners)
        outline << at(c);
    p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(236, 236, 236));
    p.drawPolygon(outline);

    QFont font("Arial");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kHeaderColour);
    for (const Letter& letter : art.letters) {
        const QPointF pos = at(letter.at);
        p.drawText(QRectF(pos.x() - 6, pos.y() - 7, 12, 14), Qt::AlignCenter, QString(QChar(letter.letter)));
    }
    if (chosen) {
        p.setPen(QPen(kHeaderColour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, 1, kWidth - 2, kHeight - 2));
    }
    return pixmap;
}

}  // namespace ardelio
