// The sample elements catalogue: groups, elements of every placement kind with their models and
// pictures, textures and texture links, written below <out>/DATAORV.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "FlatTextWriter.h"
#include "SampleModel.h"
#include "SampleWriters.h"
#include "platform/Jpeg.h"
#include "view3d/DwxWriter.h"

namespace ardelio::sample {

namespace {

// Layer pairs each layer name with one of these colours, and builder.Colours() is passed on to the
// renderers when the previews are drawn.
constexpr Colour kWood = RgbColour(176, 132, 90);
constexpr Colour kFront = RgbColour(214, 208, 196);
constexpr Colour kTop = RgbColour(120, 100, 80);
constexpr Colour kMetal = RgbColour(150, 152, 158);
constexpr Colour kCeramic = RgbColour(222, 224, 228);
constexpr Colour kInside = RgbColour(190, 198, 206);
constexpr Colour kGlass = RgbColour(150, 196, 210);
constexpr Colour kMirror = RgbColour(172, 182, 204);
constexpr Colour kFabric = RgbColour(112, 124, 150);
constexpr Colour kRug = RgbColour(160, 56, 52);
constexpr Colour kRugPattern = RgbColour(200, 160, 90);
constexpr Colour kFrame = RgbColour(205, 200, 190);
constexpr Colour kDark = RgbColour(60, 60, 64);

using Build = std::function<void(ModelBuilder&, double s, double g, double w)>;

// Stacks, on the third coordinate, legs up to 100, the body from 100 to w − 30, and a 30-thick
// top. Above s = 500 there are two fronts. For s = 600 each is 300 wide, spanning 2..298 and
// 302..598, leaving 2 on each side.
void BaseCabinet(ModelBuilder& m, double s, double g, double w) {
    m.Layer("NOGI", kDark).Box(20, 60, 0, s - 20, g - 20, 100);
    m.Layer("KORPUS", kWood).Box(0, 20, 100, s, g, w - 30);
    const int doors = s > 500 ? 2 : 1;
    const double doorWidth = s / doors;
    for (int i = 0; i < doors; ++i) {
        m.Layer("FRONT", kFront).Box(i * doorWidth + 2, 0, 104, (i + 1) * doorWidth - 2, 20, w - 34);
        // With two fronts the handles sit close to where the fronts meet: for s = 600 they are at
        // 260 and 330. With one front (s = 400) the handle is at s − 40 = 360.
        const double hx = doors == 2 ? (i == 0 ? (i + 1) * doorWidth - 40 : i * doorWidth + 30) : s - 40;
        m.Layer("UCHWYT", kMetal).Box(hx, -0.0, w - 200, hx + 10, 8, w - 60);
    }
    m.Layer("BLAT", kTop).Box(0, 0, w - 30, s, g, w);
}

// Same door and handle rules as BaseCabinet, but with no legs or top. The body fills 0..w and each
// front is inset 2 at both ends. The handles stay at 30..160 whatever w is.
void WallCabinet(ModelBuilder& m, double s, double g, double w) {
    m.Layer("KORPUS", kWood).Box(0, 20, 0, s, g, w);
    const int doors = s > 500 ? 2 : 1;
    const double doorWidth = s / doors;
    for (int i = 0; i < doors; ++i) {
        m.Layer("FRONT", kFront).Box(i * doorWidth + 2, 0, 2, (i + 1) * doorWidth - 2, 20, w - 2);
        const double hx = doors == 2 ? (i == 0 ? (i + 1) * doorWidth - 40 : i * doorWidth + 30) : s - 40;
        m.Layer("UCHWYT", kMetal).Box(hx, 0, 30, hx + 10, 8, 160);
    }
}

// Two fronts split at w/2 with a 4 gap, and one handle from w/2 − 200 to w/2 − 40, just below the
// split. For w = 1700 the fronts are 104..848 and 852..1696 and the handle is 650..810.
void TallCabinet(ModelBuilder& m, double s, double g, double w) {
    m.Layer("NOGI", kDark).Box(20, 60, 0, s - 20, g - 20, 100);
    m.Layer("KORPUS", kWood).Box(0, 20, 100, s, g, w);
    m.Layer("FRONT", kFront).Box(2, 0, 104, s - 2, 20, w / 2 - 2).Box(2, 0, w / 2 + 2, s - 2, 20, w - 4);
    m.Layer("UCHWYT", kMetal).Box(s - 40, 0, w / 2 - 200, s - 30, 8, w / 2 - 40);
}

// A frame of two 60-wide jambs and a 60-high head. A 40-thick leaf is centred on g/2 between them
// with 2 clearance; for s = 880 the leaf spans 62..818. The handle is always at 1000..1025 on the
// third coordinate, whatever w is.
void Door(ModelBuilder& m, double s, double g, double w) {
    m.Layer("RAMA", kFrame)
        .Box(0, 0, 0, 60, g, w)
        .Box(s - 60, 0, 0, s, g, w)
        .Box(60, 0, w - 60, s - 60, g, w);
    m.Layer("SKRZYDLO", kWood).Box(62, g / 2 - 20, 0, s - 62, g / 2 + 20, w - 62);
    m.Layer("KLAMKA", kMetal).Box(s - 170, g / 2 - 70, 1000, s - 110, g / 2 + 70, 1025);
}

// The pane is 44 thick against the leaf's 40, so it stands out 2 on each face of the leaf. It runs
// from 900 up to w − 250.
void GlassDoor(ModelBuilder& m, double s, double g, double w) {
    Door(m, s, g, w);
    m.Layer("SZYBA", kGlass).Box(180, g / 2 - 22, 900, s - 180, g / 2 + 22, w - 250);
}

// Four 70-wide frame bars surround a pane 12 thick, centred on g/2.
void Window(ModelBuilder& m, double s, double g, double w) {
    m.Layer("RAMA", kFrame)
        .Box(0, 0, 0, s, g, 70)
        .Box(0, 0, w - 70, s, g, w)
        .Box(0, 0, 70, 70, g, w - 70)
        .Box(s - 70, 0, 70, s, g, w - 70);
    // A middle bar is added only above s = 1000. The 1200 and 1500 windows get one; the 600 and
    // 900 windows do not.
    if (s > 1000) m.Box(s / 2 - 35, 0, 70, s / 2 + 35, g, w - 70);
    m.Layer("SZYBA", kGlass).Box(70, g / 2 - 6, 70, s - 70, g / 2 + 6, w - 70);
    m.Layer("KLAMKA", kMetal).Box(s / 2 - 60, -0.0, w / 2, s / 2 - 45, 12, w / 2 + 120);
}

// For w = 12 the fabric fills 0..9.6 and the pattern, inset 12% on each side, fills 9.6..12. A
// smaller fabric patch, inset 20%, rises to 11.3 inside the pattern.
void Rug(ModelBuilder& m, double s, double g, double w) {
    m.Layer("TKANINA", kRug).Box(0, 0, 0, s, g, w * 0.8);
    m.Layer("WZOR", kRugPattern).Box(s * 0.12, g * 0.12, w * 0.8, s * 0.88, g * 0.88, w);
    m.Layer("TKANINA", kRug).Box(s * 0.2, g * 0.2, w * 0.8, s * 0.8, g * 0.8, w * 0.9 + 0.5);
}

// Two stacked ellipses. The fabric fills the s × g outline up to 0.8 w; the pattern, at 0.35 of s
// and g, sits above it up to w.
void RoundRug(ModelBuilder& m, double s, double g, double w) {
    m.Layer("TKANINA", kRug).Ellipse(s / 2, g / 2, 0, w * 0.8, s / 2, g / 2, 40);
    m.Layer("WZOR", kRugPattern).Ellipse(s / 2, g / 2, w * 0.8, w, s * 0.35, g * 0.35, 40);
}

// The steel top is four bands in the last 10 of w: front 0..60, back g − 80..g, left 0..40, and a
// drainer from 0.55 s to s. A thin plate at w − 11..w − 10.5 covers the bowl, which fills 0..w −
// 11 between the bands. For s = 780 the bowl ends at 429.
void KitchenSink(ModelBuilder& m, double s, double g, double w) {
    m.Layer("STAL", kMetal)
        .Box(0, 0, w - 10, s, 60, w)
        .Box(0, g - 80, w - 10, s, g, w)
        .Box(0, 60, w - 10, 40, g - 80, w)
        .Box(s * 0.55, 60, w - 10, s, g - 80, w)
        .Box(40, 60, w - 11, s * 0.55 - 1, g - 80, w - 10.5);
    m.Layer("KOMORA", kInside).Box(40, 60, 0, s * 0.55, g - 80, w - 11);
    // The tap stands on the top at 0.3 s, 40 in from the back edge.
    m.Layer("ARMATURA", kDark).Cylinder(s * 0.3, g - 40, w, w + 1, 25, 16);
}

// The inner ellipse takes the top 10% of w. Its radii are 25 smaller than the body's.
void CountertopBasin(ModelBuilder& m, double s, double g, double w) {
    m.Layer("CERAMIKA", kCeramic).Ellipse(s / 2, g / 2, 0, w * 0.9, s / 2, g / 2, 40);
    m.Layer("WNETRZE", kInside).Ellipse(s / 2, g / 2, w * 0.9, w, s / 2 - 25, g / 2 - 25, 40);
}

// A pedestal appears only when w exceeds 400. For w = 850 the body starts at 670 and a column
// fills 0..670. For w = 180 the body starts at 0 and no column is made.
void Basin(ModelBuilder& m, double s, double g, double w) {
    const double bodyBottom = w > 400 ? w - 180 : 0;
    if (bodyBottom > 0) m.Layer("POSTUMENT", kCeramic).Cylinder(s / 2, g - 140, 0, bodyBottom, 90, 24);
    m.Layer("CERAMIKA", kCeramic)
        .Box(0, g - 120, bodyBottom, s, g, w)
        .Ellipse(s / 2, g - 120, bodyBottom, w, s / 2, g - 120, 32);
    // The bowl runs from w − 1 to w + 0.5, so it shows just above the body's top.
    m.Layer("WNETRZE", kInside).Ellipse(s / 2, g - 150, w - 1, w + 0.5, s / 2 - 50, g - 190, 32);
    m.Layer("ARMATURA", kMetal).Cylinder(s / 2, g - 50, w, w + 0.8, 20, 12);
}

// Four walls 70 thick up to w, an inner floor up to 120, and a tap near the s end, centred on g.
void Bath(ModelBuilder& m, double s, double g, double w) {
    m.Layer("OBUDOWA", kCeramic)
        .Box(0, 0, 0, s, 70, w)
        .Box(0, g - 70, 0, s, g, w)
        .Box(0, 70, 0, 70, g - 70, w)
        .Box(s - 70, 70, 0, s, g - 70, w);
    m.Layer("WNETRZE", kInside).Box(70, 70, 0, s - 70, g - 70, 120);
    m.Layer("ARMATURA", kMetal).Cylinder(s - 35, g / 2, w, w + 1, 22, 12);
}

// Two straight sides 90 thick run along the far edges, plus an ellipse centred on the corner (s,
// g) with radii s and g. The inner ellipse is 110 smaller in both radii and sits on top of the
// body.
void CornerBath(ModelBuilder& m, double s, double g, double w) {
    m.Layer("OBUDOWA", kCeramic).Box(0, g - 90, 0, s, g, w).Box(s - 90, 0, 0, s, g - 90, w);
    m.Layer("OBUDOWA", kCeramic).Ellipse(s, g, 0, w, s, g, 48);
    m.Layer("WNETRZE", kInside).Ellipse(s, g, w, w + 0.5, s - 110, g - 110, 48);
}

// A tray 60 high with a drain on its top. Glass 8 thick runs from 60 up to w: fixed along the back
// and right edges, door panes along the front half and the left edge. Metal profiles sit in the
// back-right corner and along the front top.
void ShowerTray(ModelBuilder& m, double s, double g, double w) {
    m.Layer("BRODZIK", kCeramic).Box(0, 0, 0, s, g, 60);
    m.Layer("ODPLYW", kMetal).Cylinder(s / 2, g / 2, 60, 61, 40, 16);
    m.Layer("SZYBA", kGlass).Box(0, g - 8, 60, s, g, w).Box(s - 8, 0, 60, s, g - 8, w);
    m.Layer("DRZWI-S", kGlass).Box(0, 0, 60, s * 0.5, 8, w).Box(0, 8, 60, 8, g - 8, w);
    m.Layer("PROFIL", kMetal).Box(s - 20, g - 20, 60, s, g, w).Box(0, 0, w - 20, s, 20, w);
}

// A tray 40 high with one 10-thick glass wall at 0.4 s across the full g. A 20-wide profile caps
// its top 25.
void WalkIn(ModelBuilder& m, double s, double g, double w) {
    m.Layer("BRODZIK", kCeramic).Box(0, 0, 0, s, g, 40);
    m.Layer("SZKLO HARTOWANE", kGlass).Box(s * 0.4, 0, 40, s * 0.4 + 10, g, w);
    m.Layer("PROFIL", kMetal).Box(s * 0.4 - 5, 0, w - 25, s * 0.4 + 15, g, w);
}

// A cistern appears only when w exceeds 500. For w = 800 the seat stops at 400 and the cistern
// fills 400..800 at the back. For w = 350 the seat top is w itself. The bowl and back block end 30
// below the seat, where the lid takes the last 30.
void Toilet(ModelBuilder& m, double s, double g, double w) {
    const bool tank = w > 500;
    const double seat = tank ? 400 : w;
    m.Layer("CERAMIKA", kCeramic)
        .Ellipse(s / 2, 270, 0, seat - 30, s / 2 - 10, 270, 32)
        .Box(20, g - 200, 0, s - 20, g - 120, seat - 30);
    m.Layer("DESKA", kFront).Ellipse(s / 2, 270, seat - 30, seat, s / 2, 270, 32);
    if (tank) m.Layer("SPLUCZKA", kCeramic).Box(0, g - 180, seat, s, g, w);
}

// The frame sits 6 back; the glass fills the front 6, inset 30 on every side.
void Mirror(ModelBuilder& m, double s, double g, double w) {
    m.Layer("RAMA", kWood).Box(0, 6, 0, s, g, w);
    m.Layer("LUSTRO", kMirror).Box(30, 0, 30, s - 30, 6, w - 30);
}

// Two mirror doors split at s/2 with a 4 gap, and a strip 0.5 thin laid on the top.
void MirrorCabinet(ModelBuilder& m, double s, double g, double w) {
    m.Layer("KORPUS", kWood).Box(0, 20, 0, s, g, w);
    m.Layer("LUSTRO", kMirror).Box(2, 0, 2, s / 2 - 2, 20, w - 2).Box(s / 2 + 2, 0, 2, s - 2, 20, w - 2);
    m.Layer("OSWIETLENIE", kDark).Box(0, 0, w, s, g, w + 0.5);
}

// The board is the top 25 of w. Two brackets, 60..80 in from each end, hold it at the back from g
// − 30 to g.
void Shelf(ModelBuilder& m, double s, double g, double w) {
    m.Layer("BLAT", kWood).Box(0, 0, w - 25, s, g, w);
    m.Layer("WSPORNIK", kMetal).Box(60, g - 30, 0, 80, g, w - 25).Box(s - 80, g - 30, 0, s - 60, g, w - 25);
}

void GlassShelf(ModelBuilder& m, double s, double g, double w) {
    m.Layer("SZKLO", kGlass).Box(0, 0, w - 8, s, g, w);
    m.Layer("WSPORNIK", kMetal).Box(0, g - 25, 0, 20, g, w - 8).Box(s - 20, g - 25, 0, s, g, w - 8);
}

// Sides 20 thick, a back 10 thick, and five shelves 20 thick whose tops are at 60 + i(w − 80)/4.
// For w = 1800 the tops are 60, 490, 920, 1350 and 1780, so the highest stays 20 below the sides.
void Bookcase(ModelBuilder& m, double s, double g, double w) {
    m.Layer("KORPUS", kWood)
        .Box(0, 0, 0, 20, g, w)
        .Box(s - 20, 0, 0, s, g, w)
        .Box(20, g - 10, 0, s - 20, g, w);
    for (int i = 0; i < 5; ++i) {
        const double z = 60 + i * (w - 80) / 4;
        m.Layer("POLKI", kFront).Box(20, 0, z - 20, s - 20, g - 10, z);
    }
}

// A top 35 thick on four 60 × 60 legs, each inset 40 from its corner.
void Table(ModelBuilder& m, double s, double g, double w) {
    m.Layer("BLAT", kTop).Box(0, 0, w - 35, s, g, w);
    m.Layer("NOGI", kDark)
        .Box(40, 40, 0, 100, 100, w - 35)
        .Box(s - 100, 40, 0, s - 40, 100, w - 35)
        .Box(40, g - 100, 0, 100, g - 40, w - 35)
        .Box(s - 100, g - 100, 0, s - 40, g - 40, w - 35);
}

// A round top 30 thick on a column of radius 45 from 40 up. The column stands on a disc 40 high
// with radius 0.3 s.
void RoundTable(ModelBuilder& m, double s, double g, double w) {
    m.Layer("BLAT", kTop).Ellipse(s / 2, g / 2, w - 30, w, s / 2, g / 2, 48);
    m.Layer("NOGI", kDark)
        .Cylinder(s / 2, g / 2, 40, w - 30, 45, 20)
        .Cylinder(s / 2, g / 2, 0, 40, s * 0.3, 32);
}

// Legs up to 430, inset 20 from the edges. The seat spans 430..470 and the back, 40 deep at the
// rear, runs from 470 to w.
void Chair(ModelBuilder& m, double s, double g, double w) {
    m.Layer("NOGI", kDark)
        .Box(20, 20, 0, 60, 60, 430)
        .Box(s - 60, 20, 0, s - 20, 60, 430)
        .Box(20, g - 60, 0, 60, g - 20, 430)
        .Box(s - 60, g - 60, 0, s - 20, g - 20, 430);
    m.Layer("SIEDZISKO", kWood).Box(0, 0, 430, s, g, 470);
    m.Layer("OPARCIE", kWood).Box(10, g - 40, 470, s - 10, g, w);
}

// The same leg plan, inset 30 and up to 420. The fabric forms a seat up to 490 and a back 70 deep
// above it, up to w.
void UpholsteredChair(ModelBuilder& m, double s, double g, double w) {
    m.Layer("NOGI", kDark)
        .Box(30, 30, 0, 65, 65, 420)
        .Box(s - 65, 30, 0, s - 30, 65, 420)
        .Box(30, g - 65, 0, 65, g - 30, 420)
        .Box(s - 65, g - 65, 0, s - 30, g - 30, 420);
    m.Layer("TKANINA", kFabric).Box(0, 0, 420, s, g, 490).Box(0, g - 70, 490, s, g, w);
}

// Three legs up to w − 40: two at 0.3 g and one at 0.8 g. A round seat of radius s/2 takes the
// last 40.
void Stool(ModelBuilder& m, double s, double g, double w) {
    m.Layer("NOGI", kDark)
        .Cylinder(s * 0.25, g * 0.3, 0, w - 40, 15, 10)
        .Cylinder(s * 0.75, g * 0.3, 0, w - 40, 15, 10)
        .Cylinder(s / 2, g * 0.8, 0, w - 40, 15, 10);
    m.Layer("SIEDZISKO", kWood).Cylinder(s / 2, g / 2, w - 40, w, s / 2, 32);
}

// Holds one catalogue row and how to build its model. s, g and w go both to the S, G and W columns
// and to build.
struct ElementSpec {
    int id;
    const char* name;
    int group;
    const char* producer;
    double s, g, w;
    const char* mounting;  // WWSTAW as written
    const char* order;     // ORDER as written
    const char* price;     // CENA as written
    // Written as PATH and used as the base of the element's file names; with numberedFolder set,
    // only bigpreview still uses it.
    const char* path;
    Build build;
    // (layer, "id;id;")
    std::vector<std::pair<const char*, const char*>> links;
    // Written as WYMIARY, empty unless an entry gives it.
    const char* dimensions = "";
    // Written as AKTYWNY. Entries set it to TRUE or FALSE, or leave it empty.
    const char* active = "";
    bool numberedFolder = false;  // files only in the element's numbered folder
};

// Producer names, written to PRODUCENT and quoted in OPIS.
const char* const kMeble = "Ardelio Meble";
const char* const kSanitaria = "Sanitaria";
const char* const kStolarka = "Stolarka Polska";

using L = std::vector<std::pair<const char*, const char*>>;
// Shared layer-to-texture lists whose numbers are TEKSTURY ids. For example, FRONT offers textures
// 5, 6, 1 and 2 in that order.
const L kCabinetLinks = {{"FRONT", "5;6;1;2;"}, {"KORPUS", "1;2;3;4;"}, {"BLAT", "3;1;6;7;"}};
const L kWallCabinetLinks = {{"FRONT", "5;6;1;2;"}, {"KORPUS", "1;2;3;4;"}};
const L kCeramicLinks = {{"CERAMIKA", "22;23;"}, {"ARMATURA", "21;"}};
const L kDoorLinks = {{"SKRZYDLO", "24;25;1;"}, {"RAMA", "24;25;"}};

// Every field is written as it stands. Prices come with and without a currency word or decimals.
// Some entries have a mounting of -1, and one has a layer named "" and another one named "*".
// Element 203 has no links, 142 has numberedFolder set, and 299 has AKTYWNY FALSE.
std::vector<ElementSpec> Elements() {
    return {
        // Kitchen base cabinets (standing, kind 0).
        {101, "Szafka dolna 40", 21, kMeble, 400, 560, 850, "0", "0", "420", "szafka_dolna_40", BaseCabinet,
         kCabinetLinks, "40x56x85 cm"},
        {102, "Szafka dolna 60", 21, kMeble, 600, 560, 850, "0", "0", "549.99", "szafka_dolna_60",
         BaseCabinet, kCabinetLinks, "60x56x85 cm", "TRUE"},
        {103, "Szafka dolna 80", 21, kMeble, 800, 560, 850, "0", "0", "689 zł", "szafka_dolna_80",
         BaseCabinet, kCabinetLinks},
        {104, "Szafka zlewowa 80", 21, kMeble, 800, 560, 850, "0", "0", "599 PLN", "szafka_zlewowa_80",
         BaseCabinet, kCabinetLinks},
        {105, "Szafka dolna 100", 21, kMeble, 1000, 560, 850, "0", "0", "799", "szafka_dolna_100",
         BaseCabinet, kCabinetLinks},
        // Wall cabinets with their mounting height (kind 1).
        {111, "Szafka wisząca 40", 22, kMeble, 400, 320, 720, "1400", "1", "310", "szafka_wiszaca_40",
         WallCabinet, kWallCabinetLinks},
        {112, "Szafka wisząca 60", 22, kMeble, 600, 320, 720, "1400", "1", "389.50", "szafka_wiszaca_60",
         WallCabinet, kWallCabinetLinks},
        {113, "Szafka wisząca 80", 22, kMeble, 800, 320, 720, "1400", "1", "459 zł", "szafka_wiszaca_80",
         WallCabinet, kWallCabinetLinks},
        {114,
         "Okap kuchenny 60",
         22,
         kMeble,
         600,
         500,
         400,
         "1500",
         "1",
         "899",
         "okap_60",
         WallCabinet,
         {{"KORPUS", "21;7;"}}},
        // Sinks resting on the cabinets under them.
        {121,
         "Zlewozmywak jednokomorowy",
         23,
         kSanitaria,
         780,
         500,
         200,
         "-1",
         "0",
         "349",
         "zlewozmywak_1k",
         KitchenSink,
         {{"STAL", "21;"}}},
        {122, "Umywalka nablatowa owalna", 12, kSanitaria, 560, 400, 150, "-1", "0", "459 zł",
         "umywalka_nablatowa", CountertopBasin, kCeramicLinks},
        // Bathroom furniture.
        {131, "Szafka pod umywalkę 60", 11, kMeble, 600, 450, 800, "0", "0", "899", "szafka_umywalkowa_60",
         BaseCabinet, kCabinetLinks},
        {132, "Szafka pod umywalkę 80", 11, kMeble, 800, 450, 800, "0", "0", "1099", "szafka_umywalkowa_80",
         BaseCabinet, kCabinetLinks},
        {133, "Słupek łazienkowy 35", 11, kMeble, 350, 330, 1700, "0", "0", "759.90", "slupek_35",
         TallCabinet, kWallCabinetLinks},
        {134, "Szafka wisząca łazienkowa", 11, kMeble, 500, 200, 600, "1200", "1", "329",
         "szafka_lazienkowa_wiszaca", WallCabinet, kWallCabinetLinks},
        // Ceramics.
        {141, "Umywalka 50", 12, kSanitaria, 500, 420, 180, "820", "0", "259", "umywalka_50", Basin,
         kCeramicLinks},
        {142, "Umywalka 60 z postumentem", 12, kSanitaria, 600, 480, 850, "0", "0", "449",
         "umywalka_60_postument", Basin, kCeramicLinks, "", "", true},
        {143,
         "Miska WC kompakt",
         12,
         kSanitaria,
         370,
         650,
         800,
         "0",
         "0",
         "799 zł",
         "wc_kompakt",
         Toilet,
         {{"CERAMIKA", "22;23;"}, {"DESKA", "22;5;"}}},
        {144,
         "Miska WC wisząca",
         12,
         kSanitaria,
         360,
         530,
         350,
         "400",
         "0",
         "699",
         "wc_wiszaca",
         Toilet,
         {{"CERAMIKA", "22;23;"}}},
        {145,
         "Bidet wiszący",
         12,
         kSanitaria,
         360,
         530,
         350,
         "400",
         "0",
         "549",
         "bidet",
         Toilet,
         {{"CERAMIKA", "22;23;"}}},
        // Baths and showers.
        {151,
         "Wanna prostokątna 150",
         13,
         kSanitaria,
         1500,
         700,
         560,
         "0",
         "0",
         "899",
         "wanna_150",
         Bath,
         {{"OBUDOWA", "22;19;"}}},
        {152,
         "Wanna prostokątna 170",
         13,
         kSanitaria,
         1700,
         750,
         560,
         "0",
         "0",
         "1199",
         "wanna_170",
         Bath,
         {{"OBUDOWA", "22;19;"}}},
        {153,
         "Wanna narożna 140",
         13,
         kSanitaria,
         1400,
         1400,
         560,
         "0",
         "0",
         "1899 zł",
         "wanna_narozna_140",
         CornerBath,
         {{"OBUDOWA", "22;"}}},
        {154,
         "Brodzik 80 z kabiną",
         13,
         kSanitaria,
         800,
         800,
         1950,
         "0",
         "0",
         "1299",
         "kabina_80",
         ShowerTray,
         {{"BRODZIK", "22;"}, {"PROFIL", "21;"}}},
        {155,
         "Brodzik 90 z kabiną",
         13,
         kSanitaria,
         900,
         900,
         1950,
         "0",
         "0",
         "1399",
         "kabina_90",
         ShowerTray,
         {{"BRODZIK", "22;"}, {"PROFIL", "21;"}}},
        {156,
         "Kabina walk-in 120",
         13,
         kSanitaria,
         1200,
         900,
         2000,
         "0",
         "0",
         "1699.00",
         "walk_in_120",
         WalkIn,
         {{"BRODZIK", "22;23;"}}},
        // Mirrors.
        {161,
         "Lustro 60x80",
         14,
         kMeble,
         600,
         30,
         800,
         "1100",
         "1",
         "199",
         "lustro_60x80",
         Mirror,
         {{"RAMA", "1;2;3;"}}},
        {162,
         "Lustro 80x100",
         14,
         kMeble,
         800,
         30,
         1000,
         "1000",
         "1",
         "259",
         "lustro_80x100",
         Mirror,
         {{"RAMA", "1;2;3;"}}},
        {163,
         "Szafka lustrzana 60",
         14,
         kMeble,
         600,
         150,
         700,
         "1250",
         "1",
         "499",
         "szafka_lustrzana_60",
         MirrorCabinet,
         {{"KORPUS", "1;5;"}}},
        // Doors and windows, set into walls (kind 3).
        {171, "Drzwi 70", 31, kStolarka, 780, 100, 2050, "0", "2", "650", "drzwi_70", Door, kDoorLinks},
        {172, "Drzwi 80", 31, kStolarka, 880, 100, 2050, "0", "2", "690 zł", "drzwi_80", Door, kDoorLinks},
        {173, "Drzwi 90 przeszklone", 31, kStolarka, 980, 100, 2050, "0", "2", "890", "drzwi_90_szyba",
         GlassDoor, kDoorLinks},
        {174, "Drzwi 100", 31, kStolarka, 1080, 100, 2050, "0", "2", "950", "drzwi_100", Door, kDoorLinks},
        {181,
         "Okno 60x60",
         32,
         kStolarka,
         600,
         120,
         600,
         "1400",
         "2",
         "390",
         "okno_60x60",
         Window,
         {{"RAMA", "24;7;"}}},
        {182,
         "Okno 90x120",
         32,
         kStolarka,
         900,
         120,
         1200,
         "900",
         "2",
         "650",
         "okno_90x120",
         Window,
         {{"RAMA", "24;7;"}}},
        {183,
         "Okno 120x140",
         32,
         kStolarka,
         1200,
         120,
         1400,
         "850",
         "2",
         "890",
         "okno_120x140",
         Window,
         {{"RAMA", "24;7;"}}},
        {184,
         "Okno balkonowe 150",
         32,
         kStolarka,
         1500,
         120,
         2200,
         "0",
         "2",
         "1490",
         "okno_balkonowe",
         Window,
         {{"RAMA", "24;7;"}}},
        // Rugs: nothing collides with them (kind 2).
        {191,
         "Dywan 120x170",
         42,
         kMeble,
         1200,
         1700,
         12,
         "0",
         "-1",
         "299",
         "dywan_120x170",
         Rug,
         {{"TKANINA", "10;11;"}, {"WZOR", "11;10;"}}},
        {192,
         "Dywan 160x230",
         42,
         kMeble,
         1600,
         2300,
         12,
         "0",
         "-1",
         "549",
         "dywan_160x230",
         Rug,
         {{"TKANINA", "10;11;"}}},
        {193,
         "Dywanik łazienkowy",
         42,
         kMeble,
         500,
         800,
         10,
         "0",
         "-1",
         "59.99",
         "dywanik",
         Rug,
         {{"", "11;10;"}}},
        {194,
         "Dywan okrągły 150",
         42,
         kMeble,
         1500,
         1500,
         12,
         "0",
         "-1",
         "399",
         "dywan_okragly",
         RoundRug,
         {{"TKANINA", "10;11;"}}},
        // Shelves.
        {201,
         "Półka 60",
         43,
         kMeble,
         600,
         250,
         220,
         "1200",
         "1",
         "89",
         "polka_60",
         Shelf,
         {{"BLAT", "1;2;3;4;"}}},
        {202,
         "Półka 90",
         43,
         kMeble,
         900,
         250,
         220,
         "1200",
         "1",
         "119",
         "polka_90",
         Shelf,
         {{"BLAT", "1;2;3;4;"}}},
        {203,
         "Półka szklana 50",
         43,
         kMeble,
         500,
         150,
         120,
         "1300",
         "1",
         "79",
         "polka_szklana",
         GlassShelf,
         {}},
        {204,
         "Regał 80",
         43,
         kMeble,
         800,
         350,
         1800,
         "0",
         "0",
         "599",
         "regal_80",
         Bookcase,
         {{"KORPUS", "1;2;3;"}, {"POLKI", "5;1;"}}},
        // Tables and chairs.
        {211,
         "Stół 120x80",
         41,
         kMeble,
         1200,
         800,
         760,
         "0",
         "0",
         "699",
         "stol_120x80",
         Table,
         {{"BLAT", "1;2;3;4;"}, {"NOGI", "7;21;"}}},
        {212,
         "Stół 160x90",
         41,
         kMeble,
         1600,
         900,
         760,
         "0",
         "0",
         "899",
         "stol_160x90",
         Table,
         {{"BLAT", "1;2;3;4;"}, {"NOGI", "7;21;"}}},
        {213,
         "Stół okrągły 100",
         41,
         kMeble,
         1000,
         1000,
         760,
         "0",
         "0",
         "749",
         "stol_okragly",
         RoundTable,
         {{"*", "2;1;"}}},
        {214,
         "Stolik kawowy",
         41,
         kMeble,
         900,
         500,
         450,
         "0",
         "0",
         "349",
         "stolik_kawowy",
         Table,
         {{"BLAT", "3;1;"}}},
        {215,
         "Krzesło",
         41,
         kMeble,
         440,
         500,
         900,
         "0",
         "0",
         "189",
         "krzeslo",
         Chair,
         {{"SIEDZISKO", "1;2;3;"}, {"OPARCIE", "1;2;3;"}}},
        {216,
         "Krzesło tapicerowane",
         41,
         kMeble,
         480,
         540,
         920,
         "0",
         "0",
         "329 zł",
         "krzeslo_tapicerowane",
         UpholsteredChair,
         {{"TKANINA", "8;9;"}}},
        {217,
         "Taboret",
         41,
         kMeble,
         360,
         360,
         650,
         "0",
         "0",
         "99",
         "taboret",
         Stool,
         {{"SIEDZISKO", "1;4;"}}},
        // Withdrawn from the offer: not listed.
        {299,
         "Szafka wycofana",
         21,
         kMeble,
         600,
         560,
         850,
         "0",
         "0",
         "1",
         "szafka_wycofana",
         BaseCabinet,
         {},
         "",
         "FALSE"},
    };
}

// The picture drawn for a texture is always square; W and H are written only to the table.
struct TextureSpec {
    int id;
    const char* path;
    const char* name;
    int w, h;
    const char* group;
    Colour a, b;
    int kind;  // 0 plain, 1 grain, 2 weave, 3 tiles, 4 planks, 5 pattern
};

// Ids 1 to 25 are the numbers the link lists refer to. An empty group is written as an empty
// GROUPT.
std::vector<TextureSpec> Textures() {
    return {
        {1, "dab_naturalny", "Dąb_naturalny", 600, 600, "Drewno", RgbColour(190, 150, 100),
         RgbColour(165, 120, 75), 1},
        {2, "orzech", "Orzech", 600, 600, "Drewno", RgbColour(120, 80, 50), RgbColour(95, 60, 35), 1},
        {3, "wenge", "Wenge", 600, 600, "Drewno", RgbColour(70, 50, 40), RgbColour(45, 32, 25), 1},
        {4, "buk", "Buk", 600, 600, "Drewno", RgbColour(215, 170, 125), RgbColour(195, 150, 105), 1},
        {5, "bialy_polysk", "Biały_połysk", 500, 500, "Fronty", RgbColour(240, 240, 238),
         RgbColour(228, 228, 226), 0},
        {6, "szary_mat", "Szary_mat", 500, 500, "Fronty", RgbColour(150, 150, 150), RgbColour(140, 140, 140),
         0},
        {7, "antracyt", "Antracyt", 500, 500, "Fronty", RgbColour(60, 62, 66), RgbColour(50, 52, 56), 0},
        {8, "tkanina_bez", "Tkanina_beżowa", 200, 200, "Tkaniny", RgbColour(210, 190, 160),
         RgbColour(180, 160, 130), 2},
        {9, "tkanina_szara", "Tkanina_szara", 200, 200, "Tkaniny", RgbColour(130, 130, 135),
         RgbColour(105, 105, 110), 2},
        {10, "dywan_czerwony", "Dywan_czerwony", 800, 800, "", RgbColour(170, 40, 40),
         RgbColour(210, 170, 90), 5},
        {11, "dywan_niebieski", "Dywan_niebieski", 800, 800, "", RgbColour(40, 70, 150),
         RgbColour(200, 200, 220), 5},
        {12, "panele_dab", "Panele_dąb", 1200, 200, "Podłogi", RgbColour(185, 145, 95),
         RgbColour(160, 120, 75), 4},
        {13, "panele_orzech", "Panele_orzech", 1200, 200, "Podłogi", RgbColour(125, 85, 55),
         RgbColour(100, 65, 40), 4},
        {14, "terakota", "Płytki_terakota", 300, 300, "", RgbColour(185, 95, 60), RgbColour(120, 110, 100),
         3},
        {15, "gres_szary", "PŁYTKI_GRES_SZARE", 600, 600, "", RgbColour(140, 140, 138), RgbColour(90, 90, 90),
         3},
        {16, "sciana_biala", "Sciana_biała", 1000, 1000, "", RgbColour(245, 245, 240),
         RgbColour(240, 240, 235), 0},
        {17, "sciana_bezowa", "Ściana_beżowa", 1000, 1000, "", RgbColour(225, 205, 175),
         RgbColour(220, 200, 170), 0},
        {18, "sciana_mietowa", "Ściana_miętowa", 1000, 1000, "", RgbColour(180, 220, 200),
         RgbColour(175, 215, 195), 0},
        {19, "plytki_scienne_biale", "Płytki_ścienne_białe", 200, 250, "", RgbColour(238, 238, 236),
         RgbColour(180, 180, 180), 3},
        {20, "dekor_liscie", "Dekor_liście", 200, 250, "Dekory", RgbColour(230, 235, 225),
         RgbColour(80, 140, 70), 5},
        {21, "chrom", "Chrom", 100, 100, "Metale", RgbColour(200, 205, 210), RgbColour(150, 155, 160), 1},
        {22, "ceramika_biala", "Ceramika_biała", 100, 100, "Ceramika", RgbColour(245, 245, 245),
         RgbColour(235, 235, 238), 0},
        {23, "ceramika_czarna", "Ceramika_czarna", 100, 100, "Ceramika", RgbColour(35, 35, 38),
         RgbColour(25, 25, 28), 0},
        {24, "framuga_biala", "Framuga_biała", 300, 300, "Stolarka", RgbColour(235, 233, 228),
         RgbColour(220, 218, 212), 0},
        {25, "framuga_dab", "Framuga_dąb", 300, 300, "Stolarka", RgbColour(180, 140, 95),
         RgbColour(155, 115, 70), 1},
    };
}

// Scrambles a 32-bit integer with shifts, xors and multiplies that wrap modulo 2^32. The same
// input always gives the same output, so the pictures come out identical on every run.
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Blends a towards b channel by channel, with t clamped to 0..1, rounding to the nearest integer.
// Red 190 and 165 at t = 0.5 give 177.5, stored as 178.
Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [&](std::uint8_t x, std::uint8_t y) {
        // The uint8 operands are promoted to int, so y − x may go negative without wrapping.
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return RgbColour(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

// Fills a size × size picture with a blend between a and b chosen per pixel by kind. mix near 0
// gives a; near 1 gives b.
Bitmap TexturePicture(const TextureSpec& t, int size) {
    Bitmap picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size;
            // Noise in 0..1 comes from the hash's low byte, seeded by texture id and pixel index,
            // so each texture gets its own pattern.
            const double noise =
                (Hash(static_cast<std::uint32_t>(t.id * 1000003 + y * size + x)) & 0xFF) / 255.0;
            double mix = 0;
            switch (t.kind) {
                case 1:  // grain: wavy stripes
                    // Stripes along v, wobbling along u with a phase offset by the id. The sine
                    // term swings ±0.4 around 0.5 and noise adds up to 0.1, so mix stays within
                    // 0.1..1.0.
                    mix = 0.5 + 0.5 * std::sin((v * 18 + 0.6 * std::sin(u * 9 + t.id)) * 3.14159) * 0.8 +
                          0.1 * noise;
                    break;
                case 2:  // weave
                    // Checks of 3 × 3 pixels alternate between 0 and 0.7, plus up to 0.3 noise.
                    mix = ((x / 3 + y / 3) % 2) * 0.7 + 0.3 * noise;
                    break;
                case 3: {  // tiles with joints
                    // Two tiles per side. For size 128 each tile is 64, and the joints drawn in b
                    // are columns and rows 0, 1, 64 and 65. The tiles themselves stay near a.
                    const int tile = size / 2;
                    mix = (x % tile < 2 || y % tile < 2) ? 1.0 : 0.15 * noise;
                    break;
                }
                case 4:  // planks
                    // Four planks per side, 32 rows each at size 128. The first two rows of each
                    // plank are joints in b. The plank index shifts the sine phase by 1.7 so
                    // neighbours differ, and the body stays within 0.2..0.7. Callers pass sizes
                    // 128 and 32.
                    mix = (y % (size / 4) < 2)
                              ? 1.0
                              : 0.4 + 0.4 * std::sin((u * 30 + (y / (size / 4)) * 1.7)) * 0.5 + 0.1 * noise;
                    break;
                case 5: {  // pattern of rings
                    const double dx = u - 0.5, dy = v - 0.5;
                    // Distance from the centre times 8 counts rings, and the first quarter of each
                    // ring is drawn in b. A corner lies about 0.71 away, so about 5.7 rings fit.
                    mix = std::fmod(std::sqrt(dx * dx + dy * dy) * 8, 1.0) < 0.25 ? 1.0 : 0.1 * noise;
                    break;
                }
                default:
                    // Plain: noise only, at most a quarter of the way to b.
                    mix = 0.25 * noise;
            }
            picture.SetPixel(x, y, Mix(t.a, t.b, mix));
        }
    }
    return picture;
}

// %g keeps 600 as "600" and 0.5 as "0.5". Values needing more than six significant digits would
// switch to exponent form.
std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// Fills four tables in one FlatTextWriter and writes the element and texture files under DATAORV,
// then saves the tables gzipped as orv.db. Returns true only if every file and the save succeeded.
bool WriteElementsCatalogue(const std::string& outRoot) {
    const std::string folder = outRoot + "/DATAORV/";
    FlatTextWriter db("2026-12-01");

    db.BeginTable("GRUPY");
    // PARENTID 0 marks the four top groups and the rest point to them. Each element's PARENTID is
    // one of the second-level ids.
    const std::vector<std::tuple<int, int, const char*>> groups = {
        {1, 0, "Łazienka"},        {2, 0, "Kuchnia"},           {3, 0, "Stolarka"},
        {4, 0, "Wyposażenie"},     {11, 1, "Meble łazienkowe"}, {12, 1, "Ceramika sanitarna"},
        {13, 1, "Wanny i kabiny"}, {14, 1, "Lustra"},           {21, 2, "Szafki dolne"},
        {22, 2, "Szafki wiszące"}, {23, 2, "Zlewozmywaki"},     {31, 3, "Drzwi"},
        {32, 3, "Okna"},           {41, 4, "Stoły i krzesła"},  {42, 4, "Dywany"},
        {43, 4, "Półki i regały"},
    };
    for (const auto& [id, parent, name] : groups)
        db.AddRow({{"ID", std::to_string(id)}, {"PARENTID", std::to_string(parent)}, {"NAME", name}});
    db.EndTable();

    // Each write runs before "&& ok", so one failure does not stop the later files; ok only
    // remembers it.
    bool ok = true;
    db.BeginTable("ELEMENTY");
    // Kept in a variable because WARSTWY_N goes through the same list again.
    const auto elements = Elements();
    for (const ElementSpec& e : elements) {
        // OPIS joins name and producer, e.g. "Krzesło z kolekcji Ardelio Meble".
        Row row = {{"ID", std::to_string(e.id)},
                   {"PARENTID", std::to_string(e.group)},
                   {"NAME", e.name},
                   {"PRODUCENT", e.producer},
                   {"S", Num(e.s)},
                   {"G", Num(e.g)},
                   {"W", Num(e.w)},
                   {"WWSTAW", e.mounting},
                   {"ORDER", e.order},
                   {"PATH", e.path},
                   {"OPIS", std::string(e.name) + " z kolekcji " + e.producer},
                   {"WYMIARY", e.dimensions},
                   {"CENA", e.price}};
        // Every row has every column: the engine takes the column names from the first row.
        row.push_back({"AKTYWNY", e.active});
        db.AddRow(row);

        // Each element's model is built fresh and drawn three ways: a top view at 0.25 for the
        // plan, and previews with arguments 96 and 320.
        ModelBuilder builder;
        e.build(builder, e.s, e.g, e.w);
        const Bitmap top = RenderTopView(builder.Model(), builder.Colours(), 0.25);
        const Bitmap preview = RenderPreview(builder.Model(), builder.Colours(), 96);
        const Bitmap large = RenderPreview(builder.Model(), builder.Colours(), 320);
        const std::string name = e.path;
        // numberedFolder moves the model, plan and small preview into a folder named by the id,
        // with fixed upper-case names. Element 142 gets 142/3D/3D.DWX, 142/2D/2D.JPG and
        // 142/PREVIEW/PREVIEW.JPG; the others use 3d/<path>.dwx, 2d/<path>.jpg and
        // preview/<path>.jpg.
        const std::string model =
            e.numberedFolder ? std::to_string(e.id) + "/3D/3D.DWX" : "3d/" + name + ".dwx";
        const std::string plan =
            e.numberedFolder ? std::to_string(e.id) + "/2D/2D.JPG" : "2d/" + name + ".jpg";
        const std::string small =
            e.numberedFolder ? std::to_string(e.id) + "/PREVIEW/PREVIEW.JPG" : "preview/" + name + ".jpg";
        std::error_code error;
        // Only the model's folder is made here, through the error_code overload, so a failure does
        // not throw.
        std::filesystem::create_directories(std::filesystem::path(folder + model).parent_path(), error);
        ok = SaveDwxFile(builder.Model(), folder + model, false) && ok;
        ok = WriteBytes(folder + plan, EncodeJpeg(top, 90)) && ok;
        ok = WriteBytes(folder + small, EncodeJpeg(preview, 90)) && ok;
        ok = WriteBytes(folder + "bigpreview/" + name + ".jpg", EncodeJpeg(large, 90)) && ok;
    }
    db.EndTable();

    db.BeginTable("TEKSTURY");
    // Each texture gets a 128 picture under kolory/ and a 32 one under kolory/preview/, both named
    // by its path.
    for (const TextureSpec& t : Textures()) {
        db.AddRow({{"ID", std::to_string(t.id)},
                   {"PATH", t.path},
                   {"NAME", t.name},
                   {"W", std::to_string(t.w)},
                   {"H", std::to_string(t.h)},
                   {"GROUPT", t.group}});
        ok = WriteBytes(folder + "kolory/" + t.path + ".jpg", EncodeJpeg(TexturePicture(t, 128), 90)) && ok;
        ok =
            WriteBytes(folder + "kolory/preview/" + t.path + ".jpg", EncodeJpeg(TexturePicture(t, 32), 90)) &&
            ok;
    }
    db.EndTable();

    db.BeginTable("WARSTWY_N");
    // One row per link pair. Element 203 adds none, and the layer names "" and "*" go out as
    // given.
    for (const ElementSpec& e : elements)
        for (const auto& [layer, ids] : e.links)
            db.AddRow({{"ObjectID", std::to_string(e.id)}, {"TextureID", ids}, {"LayerName", layer}});
    // The room's floor and walls.
    const std::vector<std::pair<const char*, const char*>> room = {{"FLOOR", "12;13;14;15;"},
                                                                   {"WALLS", "16;17;"},
                                                                   {"WALLS0", "19;14;"},
                                                                   {"WALLS1", "20;"},
                                                                   {"WALLS2", "16;18;24;"}};
    // ObjectID 0 is used for the room's own layers; no element uses that id.
    for (const auto& [layer, ids] : room)
        db.AddRow({{"ObjectID", "0"}, {"TextureID", ids}, {"LayerName", layer}});
    db.EndTable();

    // The database is saved even if some file failed. The result is false if either failed.
    return db.SaveGzip(folder + "orv.db") && ok;
}

}  // namespace ardelio::sample
