#pragma once
// Hand-made pieces of a design for the bill: catalogue tiles and elements, a floor object and a
// room whose walls are built as the scene builds them.

#include <memory>
#include <string>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"
#include "room/RoomShapes.h"
#include "room/Walls.h"
#include "view3d/Object3D.h"

namespace ardelio::testing {

inline TTile* MakeTile(TTileTreeNode* collection, const std::string& name, int x, int y, float price,
                       int countingMethod = 0) {
    TTile* tile = collection->AddTile();
    tile->name = name;
    tile->width = x;
    tile->height = y;
    tile->price = price;
    tile->countingMethod = countingMethod;
    return tile;
}

// A floor object with one layer "PODLOGA" of a width × depth mm rectangle.
inline std::unique_ptr<TObject3D> MakeFloor(float width, float depth) {
    auto floor = std::make_unique<TObject3D>();
    floor->name = "PODLOGA";
    TObject3DLayer* layer = floor->AddLayer();
    layer->SetName("PODLOGA");
    layer->AddFace(
        TFace3D(Point3(0, 0, 0), Point3(width, 0, 0), Point3(width, depth, 0), Point3(0, depth, 0)));
    return floor;
}

// A rectangular room; walls are built into objects kept here and set as the segments' scene
// objects. Openings are wall elements at x mm along a wall.
class TestRoom {
public:
    TestRoom(int widthCm, int depthCm) { BuildRoomShape(room, 0, {widthCm, depthCm, 0, 0, 0}); }

    TWallSegment* WallOfLength(float mm) {
        for (const auto& s : room.segments)
            if (std::abs(s->Length() - mm) < 1) return s.get();
        return nullptr;
    }

    void AddOpening(TWallSegment* segment, float x, float elevation, float width, float height) {
        auto element = std::make_unique<TElement>();
        TElementDaneBazowe* base = element->BaseData();
        base->width = width;
        base->height = height;
        base->mountingHeight = elevation;
        base->placementKind = kPlacementInWall;
        auto wallElement = std::make_unique<TElementEx>(element.get());
        const double length = segment->Length();
        const double ux = (segment->end.x - segment->start.x) / length;
        const double uy = (segment->end.y - segment->start.y) / length;
        wallElement->x = static_cast<float>(segment->start.x + x * ux - room.thickness);
        wallElement->y = static_cast<float>(segment->start.y + x * uy - room.thickness);
        segment->elements.Add(wallElement.get());
        catalogue.push_back(std::move(element));
        placed.push_back(std::move(wallElement));
    }

    void BuildWalls() {
        objects.clear();
        for (const auto& s : room.segments) {
            objects.push_back(s->BuildObject(0, 0, 1, s->tiledHeight, s->decorHeight));
            s->sceneObject = objects.back().get();
        }
    }

    ~TestRoom() {
        for (const auto& s : room.segments) {
            s->sceneObject = nullptr;
            s->builtObject = nullptr;
            s->elements.Clear();
        }
    }

    TWalls room;
    std::vector<std::unique_ptr<TElement>> catalogue;
    std::vector<std::unique_ptr<TElementEx>> placed;
    std::vector<std::unique_ptr<TObject3D>> objects;
};

}  // namespace ardelio::testing
