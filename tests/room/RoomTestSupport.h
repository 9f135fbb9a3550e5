#pragma once
// Rooms and wall openings for the room tests.

#include <memory>
#include <vector>

#include "catalogue/Element.h"
#include "room/Walls.h"

namespace ardelio::test {

// The walls of an axis-parallel rectangle, clockwise on the plan, normalised.
inline void MakeRectangle(TWalls& room, double width, double depth) {
    room.AddSegment(Point3(0, 0, 0), Point3(width, 0, 0));
    room.AddSegment(Point3(width, 0, 0), Point3(width, depth, 0));
    room.AddSegment(Point3(width, depth, 0), Point3(0, depth, 0));
    room.AddSegment(Point3(0, depth, 0), Point3(0, 0, 0));
    room.Normalize();
}

// Wall elements placed on a plan of scale 1 without offset, as ardelio-cli wall places them.
class Openings {
public:
    // An opening whose centre lies `along` millimetres from the wall's inner start.
    TElementEx* Add(TWallSegment& wall, double along, float elevation, float width, float height) {
        auto element = std::make_unique<TElement>();
        auto placed = std::make_unique<TElementEx>(element.get());
        placed->width = width;
        placed->height = height;
        placed->elevation = elevation;
        const double length = wall.Length();
        const double ux = length > 0 ? (wall.end.x - wall.start.x) / length : 0;
        const double uy = length > 0 ? (wall.end.y - wall.start.y) / length : 0;
        placed->x = static_cast<float>(wall.start.x + along * ux - wall.thickness);
        placed->y = static_cast<float>(wall.start.y + along * uy - wall.thickness);
        wall.elements.Add(placed.get());
        catalogue_.push_back(std::move(element));
        placed_.push_back(std::move(placed));
        return placed_.back().get();
    }

private:
    std::vector<std::unique_ptr<TElement>> catalogue_;
    std::vector<std::unique_ptr<TElementEx>> placed_;
};

}  // namespace ardelio::test
