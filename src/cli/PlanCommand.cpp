// ardelio-cli plan: a room of the editor's shapes with elements of the active catalogue dropped
// on it the way the main window drops them, drawn as the plan (and, when asked, built in 3D),
// without a window.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "cli/CliCommands.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "room/RoomShapes.h"
#include "scene/ObjectsManager.h"
#include "scene/SceneSetup.h"

namespace ardelio::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: ardelio-cli plan OUT.png|OUT.jpg --shape N [--dims A,B,C,D,E] [--place ID,X,Y[,ANGLE] ...]"
    " [--size WxH] [--3d OUT.jpg] [--data DIR]\n";

// Hands the command name and usage text to the shared reporter, so every message from Parse comes
// out the same way; its result is what RunPlan returns for bad arguments.
int UsageError(std::string_view message) {
    return cli::UsageError("plan", message, kUsage);
}

// Splits text at each separator and reads every part wholly as a T. An empty part, trailing
// characters, an out-of-range number or, for floating types, an infinity or NaN empties the whole
// result. Example: "3,1.5,-2" as double gives {3, 1.5, -2}, while "3,,2" or "3," gives nothing.
template <typename T>
std::optional<std::vector<T>> Numbers(std::string_view text, char separator) {
    std::vector<T> values;
    while (true) {
        const auto cut = text.find(separator);
        const std::string_view part = text.substr(0, cut);
        T value{};
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) return std::nullopt;
        }
        values.push_back(value);
        if (cut == std::string_view::npos) return values;
        // Drops the part and its separator; a separator at the very end leaves an empty text,
        // which the next turn refuses.
        text.remove_prefix(cut + 1);
    }
}

// One --place request. x and y are scaled by the plan's scale and shifted by its offset to give
// the pixel of the drop; angle stays empty when only three numbers were given.
struct Placement {
    int id = 0;
    double x = 0, y = 0;  // mm from the room's inner top-left corner
    std::optional<double> angle;
};

// shape -1 means not given, which Parse refuses. dims are used only when dimsGiven, else the
// shape's defaults; entries past those --dims gave stay 0.
struct PlanArgs {
    std::string out, out3d;
    int shape = -1;
    std::array<int, 5> dims{};
    bool dimsGiven = false;
    std::vector<Placement> places;
    int width = 1000, height = 800;
};

// Reads arguments left to right and returns an empty string on success, else the message. A known
// option whose value would lie past the end falls to the last branch as unexpected. The first bare
// argument is the output, and a second one is refused. --data takes effect at once, even if a
// later argument fails.
std::string Parse(const Args& args, PlanArgs& plan) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--shape" && hasValue) {
            const auto v = Numbers<int>(args[++i], ',');
            // Exactly one integer, from 0 to kRoomShapeCount - 1.
            if (!v || v->size() != 1 || (*v)[0] < 0 || (*v)[0] >= kRoomShapeCount) return "bad --shape";
            plan.shape = (*v)[0];
        } else if (arg == "--dims" && hasValue) {
            const auto v = Numbers<int>(args[++i], ',');
            // One to five integers, each from 0 to 999, fill dims from the front: "300,200" gives
            // {300, 200, 0, 0, 0}.
            if (!v || v->empty() || v->size() > 5) return "bad --dims";
            for (std::size_t k = 0; k < v->size(); ++k) {
                if ((*v)[k] < 0 || (*v)[k] > 999) return "bad --dims";
                plan.dims[k] = (*v)[k];
            }
            plan.dimsGiven = true;
        } else if (arg == "--place" && hasValue) {
            const auto v = Numbers<double>(args[++i], ',');
            // Element identifiers take every positive int: the user's own start at 2,000,000,001.
            if (!v || v->size() < 3 || v->size() > 4 || (*v)[0] != std::trunc((*v)[0]) || (*v)[0] < 0 ||
                (*v)[0] > std::numeric_limits<int>::max() || std::abs((*v)[1]) > 1e6 ||
                std::abs((*v)[2]) > 1e6)
                return "bad --place";
            // The id checks above (whole, from 0 to INT_MAX) keep this cast in range; each
            // coordinate lies within ±1e6 mm.
            Placement p{static_cast<int>((*v)[0]), (*v)[1], (*v)[2], std::nullopt};
            if (v->size() == 4) p.angle = (*v)[3];
            plan.places.push_back(p);
        } else if (arg == "--size" && hasValue) {
            const auto v = Numbers<int>(args[++i], 'x');
            // Width and height each from 16 to 8192, written with an 'x', as in "1200x900".
            if (!v || v->size() != 2 || (*v)[0] < 16 || (*v)[1] < 16 || (*v)[0] > 8192 || (*v)[1] > 8192)
                return "bad --size";
            plan.width = (*v)[0];
            plan.height = (*v)[1];
        } else if (arg == "--3d" && hasValue) {
            plan.out3d = args[++i];
        } else if (arg == "--data" && hasValue) {
            SetDataRoot(args[++i]);
        } else if (!arg.empty() && arg[0] != '-' && plan.out.empty()) {
            plan.out = arg;
        } else {
            return "unexpected argument " + arg;
        }
    }
    if (plan.out.empty()) return "missing output picture";
    if (plan.shape < 0) return "missing --shape";
    return {};
}

// The drop of a catalogue element at the pixel, as the plan's drag and drop does it.
TElementEx* Drop(TObjectsManager& scene, TElement* element, int x, int y, std::optional<double> angle) {
    // The placement kind picks between the in-wall and free placement calls at both steps below.
    const bool inWall = element->BaseData()->placementKind == kPlacementInWall;
    scene.StartDrag(element);
    TElementEx* preview = scene.DragElement();
    // The angle is set before either placement call, so both see the turned preview.
    if (angle) preview->SetAngle(static_cast<float>(*angle));
    // This first call brings the preview to the pixel before any snapping; its answer is not used,
    // and the second call, after the snap, decides.
    inWall ? scene.PlaceInWall(x, y) : scene.PlaceFree(x, y);
    // An angle given stands for CTRL held: no turning for an element that is not set into a wall.
    if (inWall || !angle) scene.SnapPreviewToWall();
    bool accepted = inWall ? scene.PlaceInWall(x, y) : scene.PlaceFree(x, y);
    // A wall element wholly inside the room stands in no wall.
    if (inWall && accepted) accepted = !scene.MovePreview(x, y);
    // Only an accepted drop is added; EndDrag runs either way, so each drop ends its drag before
    // the next one starts, and null means refused.
    TElementEx* placed = accepted ? scene.AddElement(element, true) : nullptr;
    scene.EndDrag();
    return placed;
}

}  // namespace

// Builds the chosen room on an offscreen plan, drops each placement in the given order, prints one
// line per placement and writes the plan picture, then the 3D picture when --3d was given. An
// unknown element id makes the exit code 1 but the run goes on; a refused drop or a collision
// changes nothing. A missing surface or an unwritable picture returns 1 at once.
int RunPlan(const Args& args) {
    PlanArgs plan;
    if (const std::string error = Parse(args, plan); !error.empty()) return UsageError(error);
    InstallSampleCatalogueIfMissing(DataRoot());
    TListaBaz databases;
    // With a server in the settings, pictures and models missing here are fetched as the window does.
    struct NetModuleScope {
        // Runs on every return path and calls DestroyNetModule whether or not a module was
        // created.
        ~NetModuleScope() { DestroyNetModule(); }
    } netModule;
    // The provider is registered before the catalogue loads, so the load already goes through it.
    if (!ElementsServerHost().empty()) RegisterActiveEntryProvider(CreateNetModule(), databases);
    TObjectsManager scene;
    scene.LoadElementsDatabase(AddDefaultDatabaseEntry(databases));
    // A load error is only reported; the run goes on with whatever the catalogue holds.
    if (!scene.ElementsDatabase()->LoadError().empty())
        std::cerr << scene.ElementsDatabase()->LoadError() << '\n';
    if (!UseOffscreenPlan(scene, plan.width, plan.height)) {
        std::cerr << "ardelio-cli plan: no plan surface of that size\n";
        return 1;
    }
    // The room exists before this first redraw, which sets the scale and offset that the drops
    // below use.
    BuildRoomShape(*scene.Walls(), plan.shape, plan.dimsGiven ? plan.dims : RoomShape(plan.shape).defaults);
    scene.RedrawPlan();
    char line[160];
    // Printed so that a caller can repeat the millimetre-to-pixel mapping used for the drops.
    std::snprintf(line, sizeof line, "plan: %dx%d scale=%.4f offset=%.1f,%.1f\n", plan.width, plan.height,
                  scene.planScale, scene.planOffsetX, scene.planOffsetY);
    std::cout << line;
    int exitCode = 0;
    for (std::size_t i = 0; i < plan.places.size(); ++i) {
        const Placement& p = plan.places[i];
        TElement* element = scene.ElementsDatabase()->FindElement(p.id);
        std::cout << "element " << i << ": id=" << p.id;
        if (!element) {
            std::cout << " unknown\n";
            exitCode = 1;
            continue;
        }
        // Truncated toward zero. Example: scale 0.5, offset 100,50 and a place at 1200,800 mm give
        // the pixel 700,450.
        const int x = static_cast<int>(scene.planOffsetX + p.x * scene.planScale);
        const int y = static_cast<int>(scene.planOffsetY + p.y * scene.planScale);
        TElementEx* placed = Drop(scene, element, x, y, p.angle);
        scene.RedrawPlan();
        std::cout << " kind=" << int(element->BaseData()->placementKind) << " at=" << x << ',' << y;
        if (!placed) {
            std::cout << " refused\n";
            continue;
        }
        std::cout << " angle=" << placed->angle << " placed";
        // Printed only when the element stands in a wall.
        if (TWallSegment* wall = scene.WallOfElement(placed))
            std::cout << " wall=" << scene.Walls()->IndexOf(wall);
        // A collision is only reported; the element stays placed.
        if (scene.CollidesWithElements(placed)) std::cout << " collides";
        std::cout << ' ' << element->BaseData()->name << '\n';
    }
    scene.RedrawPlan();
    if (!scene.Plan()->BackBuffer().SaveToFile(plan.out)) {
        std::cerr << "ardelio-cli plan: cannot write " << plan.out << '\n';
        return 1;
    }
    std::cout << plan.out << ' ' << plan.width << 'x' << plan.height << '\n';
    // The view is made only after the plan picture is written, so a failure here returns 1 with
    // the plan already on disk.
    if (!plan.out3d.empty()) {
        std::string whyNot;
        if (!UseOffscreenView(scene, plan.width, plan.height, &whyNot)) {
            std::cerr << "ardelio-cli plan: no offscreen OpenGL: " << whyNot << '\n';
            return 1;
        }
        TMyOpenGL* view = scene.View();
        scene.CentreCamera();
        scene.BuildScene();
        const auto jpeg = view->Capture(90);
        // An empty capture counts as a failed write too.
        if (!jpeg || jpeg->IsEmpty() || !jpeg->SaveToFile(plan.out3d)) {
            std::cerr << "ardelio-cli plan: cannot write " << plan.out3d << '\n';
            return 1;
        }
        std::cout << plan.out3d << ' ' << view->objects.size() << " objects\n";
    }
    return exitCode;
}

}  // namespace ardelio::cli
