// How long the window's event loop is kept from running while slow things happen: a start against
// a catalogue server that accepts and never answers, an update against one that sends a byte a
// second, the import of a 50 MB model, and the first switch to 3D of the kitchen example. A
// zero-interval timer fires on every pass of the loop; its largest gap is the longest stall.
// Goals: at most 100 ms each, 300 ms for the 3D switch. The network's timeouts are the
// program's own (5 s to connect, 15 s without a byte), so the first phase takes about 15 s.
//
// Usage: bench_responsiveness [start] [update] [import] [3d] (all when none is named; under a
// display for the 3D phase, e.g. xvfb-run)

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "AppTestSupport.h"
#include "StallMeter.h"
#include "TestServers.h"
#include "app/Application.h"
#include "app/ImportModelDialog.h"
#include "app/MainWindow.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ModelWorker.h"
#include "net/NetModule.h"
#include "platform/Settings.h"
#include "view3d/MyOpenGL.h"

namespace {

using namespace ardelio;
namespace fs = std::filesystem;

void Say(const char* text) {
    std::puts(text);
}

void Report(const char* phase, std::chrono::milliseconds stall, int goal) {
    std::printf("longest stall during %s: %lld ms (goal %d ms)\n", phase,
                static_cast<long long>(stall.count()), goal);
    std::fflush(stdout);
}

// Runs the event loop until done says so (or the time is up).
bool RunUntil(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Both catalogue servers at one test server answering with fault.
void UseServer(const testing::TestHttpServer& server) {
    WriteSetting(kServersSection, "elements", server.Host());
    WriteSetting(kServersSection, "tiles", server.Host());
    WriteSetting(kNetworkSection, "online", "online");
}

void ServeDatabases(const std::string& www) {
    for (const char* database : {"/projektowanie/dataorv/orv.db", "/projektowanie/tilesorv/tilesorv.db"}) {
        const fs::path file = www + database;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(100000, 'x');
    }
}

void StartAgainstASilentServer(const std::string& www) {
    testing::TestHttpServer server(www, "silent");
    if (!server.Start()) return Say("no test server");
    UseServer(server);
    ApplicationObjects objects;
    objects.Window().show();
    test::RoomEditorAnswerer answerer;
    test::StallMeter meter;
    objects.FirstActivation("");
    Report("start against a silent server", meter.Longest(), 100);
}

void UpdateAgainstATricklingServer(const std::string& www) {
    testing::TestHttpServer server(www, "drip");
    if (!server.Start()) return Say("no test server");
    UseServer(server);
    ApplicationObjects objects;
    objects.Window().show();
    test::RoomEditorAnswerer answerer;
    // The start's own transfer is cancelled from the foot strip: this phase is the update.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (!objects.Window().CancelWorkButton()->isHidden()) objects.Window().CancelWorkButton()->click();
    });
    cancel.start(100);
    objects.FirstActivation("");
    cancel.stop();
    test::StallMeter meter;
    objects.RetryCatalogues();
    RunUntil([] { return false; }, 5);
    objects.Window().CancelWorkButton()->click();
    RunUntil([&] { return !objects.Window().Work().Busy(); }, 10);
    Report("update against a trickling server", meter.Longest(), 100);
}

// A wavy grid of 490,000 triangles in OBJ text with normals and texture coordinates: about 55 MB,
// below the import's limit on triangles.
std::string WriteModel(const std::string& folder) {
    const std::string path = folder + "/duzy.obj";
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return path;
    constexpr int kColumns = 500, kRows = 490;
    for (int row = 0; row <= kRows; ++row)
        for (int column = 0; column <= kColumns; ++column) {
            const double x = column * 0.001234567, y = row * 0.001234567,
                         z = 0.01 * ((column * 7 + row * 3) % 11);
            std::fprintf(out, "v %.9f %.9f %.9f\nvn %.9f %.9f %.9f\nvt %.9f %.9f\n", x, y, z, 0.0, 0.0, 1.0,
                         column / double(kColumns), row / double(kRows));
        }
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            const long a = static_cast<long>(row - 1) * (kColumns + 1) + column, b = a + 1,
                       c = a + kColumns + 1, d = c + 1;
            std::fprintf(out,
                         "f %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\nf %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\n", a,
                         a, a, b, b, b, d, d, d, a, a, a, d, d, d, c, c, c);
        }
    std::fclose(out);
    return path;
}

// The phases without a network name no catalogue server.
void UseNoServer() {
    WriteSetting(kServersSection, "elements", "");
    WriteSetting(kServersSection, "tiles", "");
}

void ImportALargeModel(const std::string& folder) {
    UseNoServer();
    const std::string model = WriteModel(folder);
    ApplicationObjects objects;
    objects.Window().show();
    objects.UseDatabase(objects.Databases().ActiveEntry());
    objects.Window().NewRoom(0, {400, 300, 0, 0, 0});
    // The file is chosen, the import dialog answered with OK once it has read the model.
    bool done = false, okPressed = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A refusal is told and not retried.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                std::fprintf(stderr, "%s\n", box->text().toStdString().c_str());
                box->reject();
            }
            if (auto* dialog = qobject_cast<ImportModelDialog*>(widget);
                dialog && dialog->isVisible() && !dialog->Busy() && !okPressed) {
                okPressed = true;
                dialog->OkButton()->click();
            }
        }
    });
    answer.start(50);
    objects.Window().chooseFile = [&](const QString&, const QString&, bool, const QString&) {
        return QString::fromStdString(model);
    };
    test::StallMeter meter;
    QTimer::singleShot(0, [&] {
        objects.Window().Action("ImportModel1")->trigger();
        done = true;
    });
    RunUntil([&] { return done; }, 300);
    Report("import of a 50 MB model", meter.Longest(), 100);
    if (!okPressed) std::puts("(the import dialog did not come up)");
}

void FirstSwitchTo3D(const std::string& folder, const std::string& data) {
    const std::string project = folder + "/kuchnia.npf";
    const std::string command = std::string("'" ARDELIO_BINARY_DIR "/src/cli/ardelio-cli' design '") +
                                ARDELIO_SOURCE_DIR "/examples/kitchen.json' --out '" + project +
                                "' --data '" + data + "' >/dev/null";
    if (std::system(command.c_str()) != 0) return Say("ardelio-cli design failed");
    UseNoServer();
    ApplicationObjects objects;
    objects.Window().showMaximized();
    objects.UseDatabase(objects.Databases().ActiveEntry());
    objects.LoadTileCatalogue();
    if (objects.Window().OpenProject(project) < 0) return Say("the kitchen does not open");
    RunUntil([] { return false; }, 1);
    if (QApplication::platformName() == "offscreen") return Say("the 3D switch needs a display");
    test::StallMeter meter;
    objects.Window().SwitchTo3D();
    RunUntil([] { return false; }, 2);
    Report("the first switch to 3D of the kitchen", meter.Longest(), 300);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    if (!data.Available()) {
        std::puts("the sample catalogue was not generated (target sample-data)");
        return 1;
    }
    SetModelWorkerProgram(ARDELIO_BINARY_DIR "/src/cli/ardelio-cli");
    const std::string www = config.Path() + "/www";
    ServeDatabases(www);
    // Phases may be named to run alone: start, update, import, 3d.
    const auto wanted = [&](const char* phase) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == phase) return true;
        return false;
    };
    if (wanted("start")) StartAgainstASilentServer(www);
    if (wanted("update")) UpdateAgainstATricklingServer(www);
    if (wanted("import")) ImportALargeModel(config.Path());
    if (wanted("3d")) FirstSwitchTo3D(config.Path(), data.Path());
    return 0;
}
