// The walls block of project files from outside: any bytes must give a clean true or false, and
// whatever room they give must rebuild, draw itself on the plan and build its walls.
#include <cstddef>
#include <cstdint>

#include "GlobalClasses/ByteStream.h"
#include "plan2d/DDX.h"
#include "room/Walls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ardelio::MemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    ardelio::TWalls room;
    room.LoadFromStream(&stream);
    if (room.Count() > 64) return 0;  // the cost grows with the walls, not with the bytes
    room.Normalize();
    room.screenWidth = 320;
    room.screenHeight = 240;
    ardelio::DDXDraw plan(320, 240, [](const ardelio::CanvasPixels&) { return ardelio::ddresult::Ok; });
    plan.BeginFrame();
    room.DrawPlan(&plan);
    plan.EndFrame();
    for (const auto& wall : room.segments) {
        wall->ConfigureBand("SCIANA_DECOR", 250, 50);
        wall->BuildObject(0, 0, 1, wall->tiledHeight, wall->decorHeight);
    }
    return 0;
}
