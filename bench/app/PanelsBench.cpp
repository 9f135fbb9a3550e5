// The element list of the catalogue panel with a group of 1,000 elements: listing the group with
// the previews drawn from the picture cache, and scrolling the list by one page, each against
// reading the 1,000 preview files alone, measured in one run. Goals: listing at most 50 ms and a
// page at most 16 ms; the ratios to the baseline are printed.
//
// Usage: bench_panels [google benchmark flags]

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchReporter.h"
#include "GlobalClasses/Encoding.h"
#include "app/CataloguePanel.h"
#include "catalogue/DatabaseList.h"
#include "platform/Jpeg.h"
#include "platform/Paths.h"
#include "scene/DesignController.h"

namespace {

using namespace ardelio;

// Number of elements in the one group. Prepare writes one record and one preview file per element,
// and the baseline reads the same 1,000 files.
constexpr int kElements = 1000;
// Id of the only group. Every element's PARENTID points at it, and each benchmark asks the panel
// to show it.
constexpr int kGroup = 1;

// Temporary folder made by Prepare and set as the data root. main removes it once the fixture is
// gone.
std::string g_root;

// Appends one field of a record in the flat-text form: the field name in quotes inside a TD tag,
// then the value as given, then the closing tag and a newline.
void Cell(std::string& out, const char* field, const std::string& value) {
    out += "<TD \"";
    out += field;
    out += "\">";
    out += value;
    out += "</TD>\n";
}

// One group of 1,000 elements, each with a preview picture of its own.
void Prepare() {
    // The process id is in the folder name, so two runs at the same time do not write into each
    // other's files.
    g_root = (std::filesystem::temp_directory_path() / ("ardelio-bench-panels-" + std::to_string(::getpid())))
                 .string();
    std::filesystem::create_directories(g_root + "/BENCH/preview");
    std::string text = "<DATABASE>\n<DATE>2026-12-01</DATE>\n<TABLE \"GRUPY\">\n<TR>\n";
    Cell(text, "ID", std::to_string(kGroup));
    Cell(text, "PARENTID", "0");
    Cell(text, "NAME", "Szafki");
    text += "</TR>\n</TABLE>\n<TABLE \"ELEMENTY\">\n";
    // Random starts from its default seed, so the preview colours are the same on every run. Each
    // element takes two numbers from it, one for the background and one for the square.
    bench::Random random;
    for (int e = 1; e <= kElements; ++e) {
        text += "<TR>\n";
        Cell(text, "ID", std::to_string(e));
        Cell(text, "PARENTID", std::to_string(kGroup));
        Cell(text, "NAME", "szafka model " + std::to_string(e));
        Cell(text, "PRODUCENT", "Producent");
        Cell(text, "S", "600");
        Cell(text, "G", "500");
        Cell(text, "W", "850");
        Cell(text, "WWSTAW", "0");
        Cell(text, "ORDER", "0");
        Cell(text, "PATH", "el_" + std::to_string(e));
        Cell(text, "OPIS", "Szafka");
        Cell(text, "WYMIARY", "60x50x85");
        Cell(text, "CENA", "100");
        Cell(text, "AKTYWNY", "TRUE");
        text += "</TR>\n";
        Bitmap preview(96, 96, RgbColour(static_cast<std::uint8_t>(random.Next() % 256), 180, 120));
        preview.FillRect({20, 20, 76, 76}, RgbColour(40, 40, static_cast<std::uint8_t>(random.Next() % 256)));
        // File names follow each element's PATH value, el_N, so element 7 gets el_7.jpg.
        // BM_ReadPreviews reads these files back by the same pattern.
        WriteJpegFile(g_root + "/BENCH/preview/el_" + std::to_string(e) + ".jpg", preview, 90);
    }
    text += "</TABLE>\n</DATABASE>\n";
    // The text is built as UTF-8 and converted by Utf8ToCp1250 before it is written as bench.db.
    std::ofstream(g_root + "/BENCH/bench.db", std::ios::binary) << Utf8ToCp1250(text);
    // The data root is set only after BENCH/bench.db and the previews exist, because the catalogue
    // entry made in Fixture names that folder and file.
    SetDataRoot(g_root);
}

// Members are initialised in the order they are declared. design keeps &list, and controller is
// built from design, so this order must stay. The constructor body runs after all of them, and
// members are destroyed in reverse, so panel goes first.
struct Fixture {
    Fixture() {
        entry = list.AddEntry();
        entry->databaseName = "BENCH";
        entry->fileName = "bench.db";
        entry->localOnly = true;
        controller.UseElementsCatalogue(entry);
        panel = std::make_unique<CataloguePanel>(design, controller);
        // A wide, short panel. The element list is scrolled with its horizontal bar, as
        // BM_ScrollPage does.
        panel->resize(1280, 180);
        panel->show();
        // Lets the show and the layout take effect before anything is measured or grabbed.
        QApplication::processEvents();
    }
    TListaBaz list;
    TParametryBaz* entry = nullptr;
    Design design{DesignServices{&list, nullptr}};
    DesignController controller{design};
    std::unique_ptr<CataloguePanel> panel;
};
// Points at main's fixture only while that fixture exists; the benchmark functions reach the panel
// through it.
Fixture* g_fixture = nullptr;

// What a user sees: the list's visible part drawn.
void Draw() {
    // grab() paints the list widget into a pixmap. DoNotOptimize keeps that result, so the
    // painting cannot be dropped.
    benchmark::DoNotOptimize(g_fixture->panel->ElementList()->grab());
}

// Baseline: the 1,000 preview files read and decoded.
void BM_ReadPreviews(benchmark::State& state) {
    for (auto _ : state) {
        for (int e = 1; e <= kElements; ++e) {
            Bitmap picture;
            benchmark::DoNotOptimize(
                ReadJpegFile(g_root + "/BENCH/preview/el_" + std::to_string(e) + ".jpg", picture));
        }
    }
}
BENCHMARK(BM_ReadPreviews)->Unit(benchmark::kMillisecond);

void BM_ListGroup(benchmark::State& state) {
    for (auto _ : state) {
        // The group is listed again on every iteration, so each one rebuilds the list and draws
        // it.
        g_fixture->panel->ShowGroupElements(kGroup);
        Draw();
    }
    state.counters["items"] = g_fixture->panel->ElementList()->Model().rowCount();
}
BENCHMARK(BM_ListGroup)->Unit(benchmark::kMillisecond);

void BM_ScrollPage(benchmark::State& state) {
    g_fixture->panel->ShowGroupElements(kGroup);
    QScrollBar* bar = g_fixture->panel->ElementList()->horizontalScrollBar();
    for (auto _ : state) {
        // Moves one page forward and wraps to the start once past the end. For example, with
        // maximum 5000 and page step 1280, the values go 0, 1280, 2560, 3840, and then back to 0.
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        Draw();
    }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when neither a display nor a platform is given, so the
    // benchmark runs without a screen.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    Prepare();
    {
        Fixture fixture;
        g_fixture = &fixture;
        // Every preview in the cache once, as after the first look at the group.
        fixture.panel->ShowGroupElements(kGroup);
        QScrollBar* bar = fixture.panel->ElementList()->horizontalScrollBar();
        // Steps through every page and clamps the last one to the maximum. For example, with
        // maximum 5000 and page step 1280, the values are 0, 1280, 2560, 3840 and 5000, so every
        // preview is drawn once.
        for (int at = 0; at < bar->maximum() + bar->pageStep(); at += bar->pageStep()) {
            bar->setValue(std::min(at, bar->maximum()));
            Draw();
        }
        std::printf("elements listed: %d, pictures cached: %d\n",
                    fixture.panel->ElementList()->Model().rowCount(), fixture.panel->Pictures().Size());
        // Initialize reads the benchmark flags after the warm-up. The flags go to both
        // QApplication and the benchmark library.
        benchmark::Initialize(&argc, argv);
        bench::TimesReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        // Best returns zero for a benchmark that was filtered out or failed. The check below then
        // skips the summary instead of dividing by zero.
        const double read = reporter.Best("BM_ReadPreviews").real;
        const double list = reporter.Best("BM_ListGroup").real;
        const double page = reporter.Best("BM_ScrollPage").real;
        if (read > 0 && list > 0 && page > 0) {
            std::printf("reading the previews alone: %.2f ms\n", read);
            std::printf("listing the group from the cache: %.2f ms, ratio %.3f (goal <= 50 ms: %s)\n", list,
                        list / read, list <= 50 ? "met" : "missed");
            std::printf("scrolling one page: %.2f ms, ratio %.3f (goal <= 16 ms: %s)\n", page, page / read,
                        page <= 16 ? "met" : "missed");
        }
        // Cleared before the fixture is destroyed, so no pointer to it remains.
        g_fixture = nullptr;
    }
    std::filesystem::remove_all(g_root);
    return 0;
}
