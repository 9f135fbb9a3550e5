// A program that furnishes a design the way the window does, saves it, changes it further, lets
// the autosave write its copy, says "saved" on its output and waits to be killed.
// autosave-helper STATE_DIR DATA_ROOT PROJECT_FILE

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

#include "app/AutosaveController.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "scene/DesignController.h"
#include "scene/SceneSetup.h"

using namespace ardelio;

namespace {

std::chrono::steady_clock::time_point now{};

// The first catalogue elements that stand on the floor, up to count of them.
std::vector<int> FloorElements(const Design& design, std::size_t count) {
    std::vector<int> ids;
    for (TElement* element : design.ElementsCatalogue()->Elements()) {
        const TElementDaneBazowe& d = *element->BaseData();
        if (d.placementKind == kPlacementOrdinary && !d.restsOnOthers && d.mountingHeight == 0 &&
            element->PlanPicture() && d.width <= 800 && d.depth <= 800 && ids.size() < count)
            ids.push_back(d.ID);
    }
    return ids;
}

int Fail(const char* what) {
    std::fprintf(stdout, "failed: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: autosave-helper STATE_DIR DATA_ROOT PROJECT_FILE");
    QApplication application(argc, argv);
    SetStateDir(argv[1]);
    SetDataRoot(argv[2]);
    InstallUiHooks(std::make_unique<ScriptedUiHooks>());

    TListaBaz databases;
    Design design(DesignServices{&databases, &TTilesDBLoader::Instance()});
    DesignController controller(design);
    if (!controller.UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded())
        return Fail("no elements catalogue");
    if (!UseOffscreenPlan(design.Scene(), 1000, 800)) return Fail("no plan");
    if (!controller.NewRoom(2, {500, 300, 100, 200, 150}).Succeeded()) return Fail("no room");
    const std::vector<int> ids = FloorElements(design, 3);
    if (ids.size() < 3) return Fail("too few elements");
    if (!controller.PlaceElement({ids[0], {1000, 1000}, 0.0f, {}, true}).Succeeded()) return Fail("place");
    if (!controller.SaveProject(argv[3]).Succeeded()) return Fail("save");

    AutosaveController autosave(design, controller, AutosaveSlot::Claim(argv[1]), std::chrono::minutes(2),
                                [] { return now; });
    // Work that only the copy holds.
    if (!controller.PlaceElement({ids[1], {2500, 1200}, 90.0f, {}, true}).Succeeded()) return Fail("place");
    if (!controller.PlaceElement({ids[2], {1500, 2200}, 0.0f, {}, true}).Succeeded()) return Fail("place");
    if (!controller.SetReflectionFactor(0.5f).Succeeded()) return Fail("reflection");
    now += std::chrono::minutes(2);
    if (!autosave.SaveIfDue() || !autosave.Slot()->HasCopy()) return Fail("autosave");

    std::fprintf(stdout, "saved %d\n", design.ElementNumbers());
    std::fflush(stdout);
    for (;;)
        pause();
}
