// The sample tile catalogue: producers' collections (some nested two levels), tiles of every
// kind and both counting methods with procedural pictures (glazes, marble and stone veining,
// wood planks, mosaics, decor borders), stored scrambled below <out>/TILES.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FlatTextWriter.h"
#include "SampleWriters.h"
#include "catalogue/JPEGImageCustomSaver.h"
#include "platform/Jpeg.h"

namespace ardelio::sample {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Picture pixels per millimetre of tile.
constexpr double kPixelsPerMm = 0.4;

// ---- noise ----

double Hash01(int x, int y, std::uint32_t seed) {
    // Mixes the seed and both coordinates into one 32-bit value; unsigned arithmetic wraps, so
    // negative coordinates work and the same inputs always give the same result.
    std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    // These shift-and-multiply rounds spread every input bit over the whole word before the low
    // bits are taken.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by 2^24, so the result lies in [0, 1) and never reaches 1.
    return (h & 0xFFFFFFu) / 16777216.0;
}

double Smooth(double t) {
    // Smoothstep: 0 gives 0, 0.5 gives 0.5 and 1 gives 1, with zero slope at both ends, so the
    // noise shows no creases at lattice lines.
    return t * t * (3 - 2 * t);
}

double ValueNoise(double x, double y, std::uint32_t seed) {
    // floor rather than truncation keeps negative coordinates in the right cell: x = -0.3 gives ix
    // = -1 and a fraction of 0.7.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = Smooth(x - ix), fy = Smooth(y - iy);
    const double a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    const double c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    // Bilinear blend of the four hashed corners with smoothed weights, first along x on both rows,
    // then between the rows along y; the result stays within the corners' range, so in [0, 1).
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise in [0, 1].
double Fbm(double x, double y, std::uint32_t seed, int octaves) {
    // total sums the amplitudes so the weighted sum can be scaled back into [0, 1); every caller
    // here passes 2 to 6 octaves, so total is never zero.
    double sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave uses its own seed, offset by 101, so it is not a rescaled copy of the one
        // before.
        sum += amplitude * ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        total += amplitude;
        // Each octave has half the weight of the one before and a frequency 2.03 times higher.
        amplitude *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / total;
}

// ---- colours ----

Colour Mix(Colour a, Colour b, double t) {
    // Clamping lets callers pass weighted sums above 1, as WoodPixel does, without overshooting
    // the second colour.
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [&](std::uint8_t x, std::uint8_t y) {
        // Per channel with rounding; the difference is taken in int, so a darker target works: 200
        // towards 100 at t = 0.35 gives 165.
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return RgbColour(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

Colour Brighter(Colour c, double amount) {
    // Positive amounts move towards white and negative ones towards black by that fraction: -0.18
    // keeps 82% of each channel.
    return amount >= 0 ? Mix(c, colours::White, amount) : Mix(c, colours::Black, -amount);
}

constexpr Colour kGold = RgbColour(196, 160, 72);
// Grout between mosaic chips; MosaicPixel returns it unshaded.
constexpr Colour kGrout = RgbColour(214, 212, 206);

// ---- pictures ----

enum class Style { Glaze, Crackle, Marble, Stone, Slate, Wood, Mosaic, Border, Floral };

// Everything that decides a picture besides its size and seed: style picks the pixel function, and
// base and accent are the two colours it blends.
struct Look {
    Style style;
    Colour base;
    Colour accent;
    int motif = 0;  // borders: 0 waves, 1 meander, 2 diamonds, 3 flowers
};

// The edge of a glazed tile catches the light.
Colour Bevel(Colour c, int x, int y, int w, int h) {
    // Distance in pixels to the nearest picture edge: 0 on the outermost ring, 1 on the next.
    const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
    // The outer ring is darkened by 18% and the ring inside it lightened by 10%; a 40 × 40 picture
    // keeps its 36 × 36 interior unchanged.
    if (edge == 0) return Brighter(c, -0.18);
    if (edge == 1) return Brighter(c, 0.10);
    return c;
}

Colour Gloss(Colour c, double u, double v) {
    // Squared distance from a highlight centred at (0.28, 0.22) in coordinates scaled by the
    // longer side, towards the top left.
    const double d = (u - 0.28) * (u - 0.28) + (v - 0.22) * (v - 0.22);
    // At most 14% towards white at the centre, fading fast: at a distance of 0.33 the exponent is
    // about -0.98 and the lift about 5%.
    return Brighter(c, 0.14 * std::exp(-d * 9));
}

Colour GlazePixel(const Look& look, int x, int y, int w, int h, std::uint32_t seed, bool crackle) {
    // Both coordinates are divided by the longer side, so noise features in a 100 × 160 picture
    // have the same size as in a square one and are not stretched.
    const double s = std::max(w, h);
    const double u = x / s, v = y / s;
    // The accent shows through at most 35%, in soft clouds of four-octave noise.
    Colour c = Mix(look.base, look.accent, 0.35 * Fbm(u * 3, v * 3, seed, 4));
    // About 0.4% of pixels, chosen by hashing their position, become dark pin-holes.
    if (Hash01(x, y, seed + 7) > 0.996) c = Brighter(c, -0.12);
    if (crackle) {
        const double n = Fbm(u * 5, v * 5, seed + 13, 3);
        // sin(n·40) crosses zero along contour lines of the noise, so pixels near those lines form
        // a network of thin dark cracks.
        if (std::abs(std::sin(n * 40)) < 0.06) c = Brighter(c, -0.10);
    }
    return Gloss(c, u, v);
}

Colour MarblePixel(const Look& look, int x, int y, int w, int h, std::uint32_t seed) {
    const double s = std::max(w, h);
    const double u = x / s, v = y / s;
    // Vein coordinate: a diagonal gradient bent by noise, so the veins wander across the tile.
    const double t = u * 3 + v * 1.6 + 2.2 * Fbm(u * 3, v * 3, seed, 4);
    // 1 − |sin(tπ)| peaks at 1 where t is a whole number, and the 12th power narrows each peak
    // into a thin vein.
    const double vein = std::pow(1 - std::abs(std::sin(t * kPi)), 12);
    // Finer veins in another direction, with a sharper power of 40 and 60% strength.
    const double fine =
        0.6 *
        std::pow(1 - std::abs(std::sin((u * 7 - v * 4 + 2.5 * Fbm(u * 7, v * 7, seed + 3, 4)) * kPi)), 40);
    const double cloud = Fbm(u * 2, v * 2, seed + 5, 3);
    Colour c = Mix(look.base, Brighter(look.base, -0.12), cloud);
    // max takes whichever vein is stronger at the pixel, so crossing veins never go past the
    // accent.
    c = Mix(c, look.accent, std::max(vein, fine));
    return Gloss(c, u, v);
}

Colour StonePixel(const Look& look, int x, int y, int w, int h, std::uint32_t seed, bool layered) {
    const double s = std::max(w, h);
    const double u = x / s, v = y / s;
    const double n = Fbm(u * 6, v * 6, seed, 6);
    double t = n;
    // Slate: half of the noise is replaced by bands along y, with the noise shifting their phase
    // so the layers wobble.
    if (layered) t = 0.5 * n + 0.5 * (0.5 + 0.5 * std::sin(v * 60 + n * 8));
    Colour c = Mix(look.base, look.accent, t);
    // One hash per pixel: about 3% of pixels become light specks and 2% dark ones.
    const double grain = Hash01(x, y, seed + 11);
    if (grain > 0.97) c = Brighter(c, 0.25);
    if (grain < 0.02) c = Brighter(c, -0.3);
    return c;
}

// Grain runs along the picture's longer side.
Colour WoodPixel(const Look& look, int x, int y, int w, int h, std::uint32_t seed) {
    // along is true for landscape and square pictures; a is the position along the grain and b
    // across it, each in 0..1 of its own side.
    const bool along = w >= h;
    const double length = along ? w : h, across = along ? h : w;
    const double a = (along ? x : y) / length, b = (along ? y : x) / across;
    // Two knots push the rings aside.
    double knot = 0;
    for (int k = 0; k < 2; ++k) {
        // Knot centres come from the seed alone: ka lies in [0.2, 0.8) along the plank and kb in
        // [0.25, 0.75) across it.
        const double ka = 0.2 + 0.6 * Hash01(k, 1, seed), kb = 0.25 + 0.5 * Hash01(k, 2, seed);
        // The distance along the plank is rescaled by length/across, so each knot is round in
        // pixels rather than stretched along the plank.
        const double da = (a - ka) * length / across, db = b - kb;
        knot += 0.9 * std::exp(-(da * da + db * db) * 60);
    }
    // Rings run along the plank, about nine across its width, bent by noise and pushed aside by
    // the knots.
    const double phase = b * 9 + 1.3 * Fbm(a * 2, b * 3, seed, 4) + knot;
    const double rings = 0.5 + 0.5 * std::sin(phase * 2 * kPi);
    const double streak = Fbm(a * 40, b * 2, seed + 9, 2);
    // These weights can add up past 1; Mix clamps t.
    Colour c = Mix(look.base, look.accent, 0.55 * std::pow(rings, 3) + 0.35 * streak + 0.6 * knot * rings);
    // Distance to the two long edges; darkening the two outermost pixel lines there draws the
    // plank's seam.
    const int edge = along ? std::min(y, h - 1 - y) : std::min(x, w - 1 - x);
    if (edge < 2) c = Brighter(c, -0.25);
    return c;
}

Colour MosaicPixel(const Look& look, int x, int y, int w, int h, std::uint32_t seed) {
    // Chips are a twelfth of the longer side but at least 4 pixels: a 120-pixel sheet gets
    // 10-pixel chips, and a 40-pixel module 4-pixel ones.
    const int chip = std::max(std::max(w, h) / 12, 4);
    const int cx = x / chip, cy = y / chip, ix = x % chip, iy = y % chip;
    // Row and column 0 of each chip are grout, so every chip carries its own top and left grout
    // line.
    if (ix == 0 || iy == 0) return kGrout;
    const Colour palette[] = {look.base, look.accent, Mix(look.base, look.accent, 0.5),
                              Brighter(look.base, 0.25), Brighter(look.accent, -0.15)};
    // One hash per chip picks one of five colours; the hash is below 1, so the index is 0 to 4 and
    // % 5 only bounds it.
    Colour c = palette[static_cast<int>(Hash01(cx, cy, seed) * 5) % 5];
    // On top of the chip colour, a variation of up to ±4% per pixel.
    c = Brighter(c, 0.08 * (Hash01(x, y, seed + 3) - 0.5));
    // Each chip has its own little highlight.
    const double du = (ix - chip * 0.3) / chip, dv = (iy - chip * 0.3) / chip;
    return Brighter(c, 0.18 * std::exp(-(du * du + dv * dv) * 12));
}

// A Greek key of 8 × 8 cells: 1 where the line runs.
constexpr const char* kMeander[8] = {"11111110", "00000010", "01111010", "01000010",
                                     "01011110", "01000000", "01111111", "00000000"};

bool BorderMotif(int motif, double a, double b, double band) {
    // a runs along the border in units of the band's height, b across the band (0 to 1).
    switch (motif) {
        case 0:
            // Waves: a sine line of half-width 0.09 around the middle of the band, one crest for
            // each band height.
            return std::abs(b - (0.5 + 0.28 * std::sin(a * kPi))) < 0.09;
        case 1: {
            // Meander: the fractional part of a picks one of 8 columns in an 8 × 8 cell per band
            // height; clamping keeps b = 1 inside the table.
            const int col = static_cast<int>(std::floor(std::fmod(a, 1.0) * 8));
            const int row = std::clamp(static_cast<int>(b * 8), 0, 7);
            return kMeander[row][std::clamp(col, 0, 7)] == '1';
        }
        case 2: {
            // Diamonds: a ring between Manhattan distances 0.28 and 0.42 from each cell's centre.
            const double f = std::fmod(a, 1.0) - 0.5;
            const double d = std::abs(f) + std::abs(b - 0.5);
            return d < 0.42 && d > 0.28;
        }
        default: {
            const double f = (std::fmod(a, 1.0) - 0.5) * 1.0, g = b - 0.5;
            const double r = std::sqrt(f * f + g * g), theta = std::atan2(g, f);
            (void)band;
            // Flowers: a round centre up to 0.1, then five petals whose outline 0.42·(0.55 +
            // 0.45·cos 5θ) ranges from 0.042 to 0.42, and a gap from 0.1 to 0.14.
            return r < 0.1 || (r < 0.42 * (0.55 + 0.45 * std::cos(5 * theta)) && r > 0.14);
        }
    }
}

Colour BorderPixel(const Look& look, int x, int y, int w, int h, std::uint32_t seed) {
    const bool along = w >= h;
    const double length = along ? w : h, across = along ? h : w;
    // a runs along the border and b across it, both in band heights: a 100 × 40 picture (250 × 100
    // mm) gives a from 0 to 2.5.
    const double a = (along ? x : y) / across, b = (along ? y : x) / across;
    Colour c = GlazePixel(look, x, y, w, h, seed, false);
    // Two gold lines near the long edges win over both the motif and the bevel; their gloss gets
    // the position along the border rescaled to 0..1 of its length.
    if ((b > 0.10 && b < 0.16) || (b > 0.84 && b < 0.90)) return Gloss(kGold, a / (length / across), b);
    // The motif fills the middle 60% of the band, rescaled to 0..1 across it, and repeats 1.6
    // times per band height, so the 100 × 40 border shows 4 repeats.
    if (b > 0.2 && b < 0.8 && BorderMotif(look.motif, a * 1.6, (b - 0.2) / 0.6, across)) c = look.accent;
    return Bevel(c, x, y, w, h);
}

// A big flower with leaves on a glaze.
Colour FloralPixel(const Look& look, int x, int y, int w, int h, std::uint32_t seed) {
    // The ground is a glaze whose accent is only 8% darker than the base, so it stays nearly flat
    // under the flower.
    Colour c = GlazePixel(Look{Style::Glaze, look.base, Brighter(look.base, -0.08)}, x, y, w, h, seed, false);
    // Scaled by the shorter side so the flower fits a tall picture's width; its centre sits at
    // mid-width and 42% of the height.
    const double s = std::min(w, h);
    const double cx = w * 0.5, cy = h * 0.42;
    const double dx = (x - cx) / s, dy = (y - cy) / s;
    const double r = std::sqrt(dx * dx + dy * dy), theta = std::atan2(dy, dx);
    // |cos 3θ| has six lobes, so the petal radius swings between 0.16 and 0.32 of the shorter
    // side.
    const double petal = 0.32 * (0.5 + 0.5 * std::abs(std::cos(3 * theta)));
    const Colour leaf = Mix(RgbColour(70, 120, 60), look.accent, 0.2);
    // The stem wiggles sideways as dy grows and is 0.03 wide.
    const double stem = std::abs(dx + 0.04 * std::sin(dy * 12));
    // The order settles overlaps: the gold centre first, then petals lightening up to 45% towards
    // white at their tips, then the stem on the larger-y side, then two leaves that start at dy
    // 0.25 and spread out to |dx| 0.3.
    if (r < 0.06)
        c = kGold;
    else if (r < petal)
        c = Mix(look.accent, colours::White, r / petal * 0.45);
    else if (dy > 0 && stem < 0.015)
        c = leaf;
    else if (dy > 0.25 && std::abs(std::abs(dx) - (dy - 0.25) * 0.8) < 0.05 && std::abs(dx) < 0.3)
        c = leaf;
    // Bevel comes last, so the tile edge also frames the flower.
    return Bevel(c, x, y, w, h);
}

Bitmap TilePicture(const Look& look, int w, int h, std::uint32_t seed) {
    // Each pixel depends only on its position, the size, the look and the seed, so a given seed
    // always gives the same picture.
    Bitmap picture(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Colour c = look.base;
            switch (look.style) {
                case Style::Glaze:
                    // Only glaze and crackle are bevelled here; border and floral pictures bevel
                    // themselves, and the other styles run edge to edge.
                    c = Bevel(GlazePixel(look, x, y, w, h, seed, false), x, y, w, h);
                    break;
                case Style::Crackle:
                    c = Bevel(GlazePixel(look, x, y, w, h, seed, true), x, y, w, h);
                    break;
                case Style::Marble:
                    c = MarblePixel(look, x, y, w, h, seed);
                    break;
                case Style::Stone:
                    c = StonePixel(look, x, y, w, h, seed, false);
                    break;
                case Style::Slate:
                    c = StonePixel(look, x, y, w, h, seed, true);
                    break;
                case Style::Wood:
                    c = WoodPixel(look, x, y, w, h, seed);
                    break;
                case Style::Mosaic:
                    c = MosaicPixel(look, x, y, w, h, seed);
                    break;
                case Style::Border:
                    c = BorderPixel(look, x, y, w, h, seed);
                    break;
                case Style::Floral:
                    c = FloralPixel(look, x, y, w, h, seed);
                    break;
            }
            picture.SetPixel(x, y, c);
        }
    }
    return picture;
}

// ---- the catalogue ----

struct CollectionSpec {
    // Collection 211 sits under 21, which sits under 2; collections 6 and 7 write their parent as
    // "" and "-1" where the other top collections write "0".
    int id;
    const char* parent;  // PARENTID as written
    const char* name;
    const char* producer;
};

struct TileSpec {
    // Id of a CollectionSpec; x and y are the tile's sizes in millimetres and also set its
    // picture's size through kPixelsPerMm.
    int collection;
    std::string name;
    int x, y;
    int kind;    // 0 universal, 1 floor, 2 wall, 3 decor
    int method;  // 1 pieces, 0 area
    Look look;
    // The picture lies across the tile's sizes (a landscape picture of a tile written taller
    // than wide): the catalogue turns such tiles to follow their pictures.
    bool across = false;
};

const char* const kVistula = "Ceramika Vistula";
const char* const kOrvanta = "Kamionka Orvanta";
const char* const kNadodrze = "Gres Nadodrze";

std::vector<CollectionSpec> Collections() {
    return {
        {1, "0", "Bianco Classic", kVistula},
        {11, "1", "Bianco Classic Dekory", kVistula},
        {2, "0", "Marmo Reale", kOrvanta},
        {21, "2", "Marmo Reale Podłoga", kOrvanta},
        {211, "21", "Marmo Reale Listwy", kOrvanta},
        {3, "0", "Legno Rustico", kNadodrze},
        {4, "0", "Mozaika Morska", kVistula},
        {5, "0", "Kamień Górski", kNadodrze},
        {51, "5", "Kamień Górski Stopnice", kNadodrze},
        {6, "", "Łazienka Retro", kOrvanta},
        {61, "6", "Łazienka Retro Dekory", kOrvanta},
        {7, "-1", "Zielony Ogród", kVistula},
        // Withdrawn: no tiles left, so it is not shown.
        {8, "0", "Wycofane", kNadodrze},
    };
}

std::string Size(int x, int y) {
    // Size(250, 400) gives "250x400", which ends every tile's name and, through Slug, its
    // picture's file name.
    return std::to_string(x) + "x" + std::to_string(y);
}

std::vector<TileSpec> Tiles() {
    std::vector<TileSpec> tiles;
    // Appends in order; a tile's index later fixes its id, picture seed, price separator and box
    // format, so reordering these calls changes the written catalogue.
    auto add = [&](int collection, std::string name, int x, int y, int kind, int method, Look look,
                   bool across = false) {
        tiles.push_back({collection, std::move(name), x, y, kind, method, look, across});
    };

    // Bianco Classic: glazed wall tiles, floor and universal ones.
    const Colour white = RgbColour(244, 243, 238), cream = RgbColour(236, 226, 204),
                 grey = RgbColour(196, 198, 200);
    add(1, "Bianco Classic Biała " + Size(250, 400), 250, 400, 2, 0,
        {Style::Glaze, white, RgbColour(226, 226, 222)});
    add(1, "Bianco Classic Kremowa " + Size(250, 400), 250, 400, 2, 0,
        {Style::Glaze, cream, RgbColour(220, 206, 180)});
    // across: the 120 × 240 pixel picture is drawn as 240 × 120.
    add(1, "Bianco Classic Biała " + Size(300, 600), 300, 600, 2, 0,
        {Style::Glaze, white, RgbColour(222, 222, 218)}, true);
    // This is tiles[3], whose PICTURE the catalogue writes in capitals.
    add(1, "Bianco Classic Szara " + Size(300, 600), 300, 600, 2, 0,
        {Style::Glaze, grey, RgbColour(170, 172, 176)});
    add(1, "Bianco Classic Podłoga Biała " + Size(330, 330), 330, 330, 1, 0, {Style::Stone, white, grey});
    add(1, "Bianco Classic Podłoga Szara " + Size(330, 330), 330, 330, 1, 0,
        {Style::Stone, grey, RgbColour(150, 150, 154)});
    add(1, "Bianco Classic Uniwersalna " + Size(200, 200), 200, 200, 0, 0, {Style::Glaze, white, cream});
    add(1, "Bianco Classic Cokół " + Size(300, 100), 300, 100, 3, 1, {Style::Border, grey, white, 2});
    // Bianco Classic Dekory: borders and decors, counted in pieces.
    const Colour navy = RgbColour(40, 62, 120);
    add(11, "Bianco Classic Listwa Fala " + Size(250, 100), 250, 100, 3, 1, {Style::Border, white, navy, 0});
    add(11, "Bianco Classic Listwa Meander " + Size(300, 100), 300, 100, 3, 1,
        {Style::Border, white, navy, 1});
    add(11, "Bianco Classic Dekor Kwiat " + Size(250, 400), 250, 400, 3, 1,
        {Style::Floral, white, RgbColour(90, 110, 190)});
    add(11, "Bianco Classic Dekor Kwiat " + Size(300, 600), 300, 600, 3, 1,
        {Style::Floral, cream, RgbColour(180, 90, 120)});
    add(11, "Bianco Classic Narożnik " + Size(100, 100), 100, 100, 3, 1, {Style::Border, white, navy, 3});

    // Marmo Reale: marbles on the wall, on the floor, and their borders.
    struct Marble {
        const char* name;
        Colour base, vein;
    };
    const Marble marbles[] = {{"Bianco Carrara", RgbColour(236, 236, 234), RgbColour(128, 132, 140)},
                              {"Nero Marquina", RgbColour(34, 34, 38), RgbColour(230, 230, 226)},
                              {"Calacatta Oro", RgbColour(240, 234, 222), RgbColour(184, 150, 84)},
                              {"Verde Alpi", RgbColour(40, 86, 66), RgbColour(210, 226, 214)}};
    // Each marble gives a wall tile, a universal tile and a floor tile.
    for (const Marble& m : marbles) {
        add(2, std::string("Marmo Reale ") + m.name + " " + Size(300, 600), 300, 600, 2, 0,
            {Style::Marble, m.base, m.vein});
        add(2, std::string("Marmo Reale ") + m.name + " " + Size(600, 600), 600, 600, 0, 0,
            {Style::Marble, m.base, m.vein});
        add(21, std::string("Marmo Reale Podłoga ") + m.name + " " + Size(600, 1200), 600, 1200, 1, 0,
            {Style::Marble, m.base, m.vein});
    }
    add(21, "Marmo Reale Podłoga Bianco Carrara " + Size(450, 450), 450, 450, 1, 0,
        {Style::Marble, marbles[0].base, marbles[0].vein});
    add(21, "Marmo Reale Podłoga Nero Marquina " + Size(450, 450), 450, 450, 1, 0,
        {Style::Marble, marbles[1].base, marbles[1].vein});
    // Only the first two marbles get borders: a meander on gold and diamonds in the vein colour.
    for (int i = 0; i < 2; ++i) {
        add(211, std::string("Marmo Reale Listwa ") + marbles[i].name + " " + Size(600, 100), 600, 100, 3, 1,
            {Style::Border, marbles[i].base, kGold, 1});
        add(211, std::string("Marmo Reale Listwa ") + marbles[i].name + " " + Size(300, 100), 300, 100, 3, 1,
            {Style::Border, marbles[i].base, marbles[i].vein, 2});
    }

    // Legno Rustico: wood-look planks, written taller than wide, pictures lying down.
    struct Wood {
        const char* name;
        Colour light, dark;
    };
    const Wood woods[] = {{"Dąb", RgbColour(196, 156, 104), RgbColour(140, 98, 56)},
                          {"Orzech", RgbColour(130, 88, 58), RgbColour(78, 50, 32)},
                          {"Jesion", RgbColour(222, 200, 162), RgbColour(176, 150, 110)},
                          {"Wenge", RgbColour(84, 62, 48), RgbColour(40, 28, 22)},
                          {"Sosna", RgbColour(226, 188, 130), RgbColour(184, 130, 70)}};
    for (const Wood& w : woods) {
        // Both plank sizes lie across, so their pictures are landscape and the grain runs along
        // the width.
        add(3, std::string("Legno Rustico ") + w.name + " " + Size(150, 600), 150, 600, 1, 0,
            {Style::Wood, w.light, w.dark}, true);
        // Only Sosna, the one name starting with 'S', is universal; the other woods are floor
        // tiles.
        add(3, std::string("Legno Rustico ") + w.name + " " + Size(200, 1200), 200, 1200,
            w.name[0] == 'S' ? 0 : 1, 0, {Style::Wood, w.light, w.dark}, true);
    }

    // Mozaika Morska: mosaic sheets and single modules, counted in pieces.
    struct Sea {
        const char* name;
        Colour a, b;
    };
    const Sea seas[] = {{"Niebieska", RgbColour(40, 90, 170), RgbColour(120, 170, 220)},
                        {"Turkusowa", RgbColour(30, 150, 160), RgbColour(150, 215, 210)},
                        {"Piaskowa", RgbColour(214, 194, 150), RgbColour(170, 140, 100)},
                        {"Grafitowa", RgbColour(60, 62, 70), RgbColour(130, 132, 140)},
                        {"Mix", RgbColour(40, 90, 170), RgbColour(214, 194, 150)}};
    for (const Sea& s : seas)
        add(4, std::string("Mozaika Morska ") + s.name + " " + Size(300, 300), 300, 300, 0, 1,
            {Style::Mosaic, s.a, s.b});
    // Single modules only for the first three colours.
    for (int i = 0; i < 3; ++i)
        add(4, std::string("Mozaika Morska Moduł ") + seas[i].name + " " + Size(100, 100), 100, 100, 2, 1,
            {Style::Mosaic, seas[i].a, seas[i].b});

    // Kamień Górski: stone floor and universal tiles, and steps.
    struct Stone {
        const char* name;
        Colour a, b;
        Style style;
    };
    const Stone stones[] = {{"Grafit", RgbColour(70, 72, 76), RgbColour(110, 112, 116), Style::Stone},
                            {"Piaskowiec", RgbColour(206, 180, 140), RgbColour(170, 140, 100), Style::Stone},
                            {"Łupek", RgbColour(76, 80, 84), RgbColour(120, 116, 104), Style::Slate},
                            {"Bazalt", RgbColour(50, 50, 54), RgbColour(90, 90, 96), Style::Stone}};
    for (const Stone& s : stones) {
        add(5, std::string("Kamień Górski ") + s.name + " " + Size(600, 600), 600, 600, 1, 0,
            {s.style, s.a, s.b});
        add(5, std::string("Kamień Górski ") + s.name + " " + Size(300, 600), 300, 600, 0, 0,
            {s.style, s.a, s.b});
        // Steps are counted in pieces and their pictures lie across.
        add(51, std::string("Kamień Górski Stopnica ") + s.name + " " + Size(300, 600), 300, 600, 1, 1,
            {s.style, s.a, s.b}, true);
    }

    // Łazienka Retro: small glazed wall tiles in colours, and their decors.
    struct Retro {
        const char* name;
        Colour c;
    };
    const Retro retros[] = {{"Miętowa", RgbColour(170, 220, 196)},  {"Różowa", RgbColour(236, 178, 186)},
                            {"Błękitna", RgbColour(160, 196, 230)}, {"Żółta", RgbColour(240, 216, 120)},
                            {"Czarna", RgbColour(30, 30, 32)},      {"Biała", RgbColour(246, 246, 242)}};
    for (const Retro& r : retros) {
        // Each colour comes as a crackled square and a plain 200 × 100 tile, with accents 12% and
        // 10% darker.
        add(6, std::string("Łazienka Retro ") + r.name + " " + Size(100, 100), 100, 100, 2, 0,
            {Style::Crackle, r.c, Brighter(r.c, -0.12)});
        add(6, std::string("Łazienka Retro ") + r.name + " Kafel " + Size(200, 100), 200, 100, 2, 0,
            {Style::Glaze, r.c, Brighter(r.c, -0.1)});
    }
    const char* const motifs[] = {"Fala", "Meander", "Romby", "Kwiaty"};
    // Border i uses motif i, from 0 waves to 3 flowers, on the i-th retro colour with a near-black
    // line.
    for (int i = 0; i < 4; ++i)
        add(61, std::string("Łazienka Retro Listwa ") + motifs[i] + " " + Size(200, 100), 200, 100, 3, 1,
            {Style::Border, retros[i].c, RgbColour(30, 30, 32), i});
    add(61, "Łazienka Retro Dekor Kwiat " + Size(200, 200), 200, 200, 3, 1,
        {Style::Floral, retros[5].c, RgbColour(200, 70, 90)});

    // Zielony Ogród: green glazes with floral decors.
    const Colour greens[] = {RgbColour(120, 170, 110), RgbColour(70, 120, 80), RgbColour(200, 220, 180)};
    const char* const greenNames[] = {"Trawa", "Butelka", "Pistacja"};
    for (int i = 0; i < 3; ++i)
        add(7, std::string("Zielony Ogród ") + greenNames[i] + " " + Size(250, 400), 250, 400, 2, 0,
            {Style::Glaze, greens[i], Brighter(greens[i], -0.15)});
    add(7, "Zielony Ogród Dekor Liście " + Size(250, 400), 250, 400, 3, 1,
        {Style::Floral, greens[2], RgbColour(240, 150, 60)});
    add(7, "Zielony Ogród Listwa " + Size(250, 100), 250, 100, 3, 1,
        {Style::Border, greens[2], greens[1], 3});
    return tiles;
}

// File names without Polish letters, spaces or capitals.
std::string Slug(const std::string& text) {
    // Polish letters take two bytes each in UTF-8 and are matched as whole sequences before any
    // single byte is looked at.
    static const std::pair<const char*, char> kLetters[] = {
        {"ą", 'a'}, {"ć", 'c'}, {"ę", 'e'}, {"ł", 'l'}, {"ń", 'n'}, {"ó", 'o'},
        {"ś", 's'}, {"ź", 'z'}, {"ż", 'z'}, {"Ą", 'a'}, {"Ć", 'c'}, {"Ę", 'e'},
        {"Ł", 'l'}, {"Ń", 'n'}, {"Ó", 'o'}, {"Ś", 's'}, {"Ź", 'z'}, {"Ż", 'z'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [letter, ascii] : kLetters) {
            const std::string_view l(letter);
            // compare stops at the end of text, so a partial sequence at the very end never
            // matches.
            if (text.compare(i, l.size(), l) == 0) {
                out += ascii;
                i += l.size();
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        const char c = text[i++];
        // Other characters, including bytes of letters missing from the table, become one
        // underscore; none is written at the start and runs collapse, so "Łazienka Retro Miętowa
        // 100x100" gives "lazienka_retro_mietowa_100x100".
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    return out;
}

// Prices written both ways, as the shops' exports have them.
std::string Price(int cents, bool comma) {
    char text[32];
    // Whole units, the chosen separator and two-digit cents: 1250 gives "12,50" or "12.50".
    std::snprintf(text, sizeof text, "%d%c%02d", cents / 100, comma ? ',' : '.', cents % 100);
    return text;
}

// What a box holds, as shops write it: tiles counted in pieces by pieces, most others by area
// (with a comma or a point), some of those by pieces too, and every seventh tile without a box.
void AddBox(Row& row, const TileSpec& t, std::size_t i) {
    std::string pieces, area;
    const int mm2 = t.x * t.y;
    // Every seventh tile (i % 7 == 5) keeps both fields empty, as does a tile of zero area.
    if (i % 7 != 5 && mm2 > 0) {
        if (t.method == 1) {
            // Pieces per box by tile area: 100 × 100 (10 000 mm²) gives 20, 200 × 200 gives 10,
            // 300 × 600 gives 5.
            pieces = std::to_string(mm2 < 30000 ? 20 : mm2 < 100000 ? 10 : 5);
        } else {
            // About one and a half square metres of whole tiles.
            const int perBox = std::max(1, 1'500'000 / mm2);
            // Every fifth tile (i % 5 == 2) states its box in pieces even though it is counted by
            // area.
            if (i % 5 == 2)
                pieces = std::to_string(perBox);
            else
                area = Price(static_cast<int>(std::lround(perBox * (mm2 / 10'000.0))), i % 2 == 0);
        }
    }
    // Both columns are always added, empty when unused, so every row has the same fields.
    row.emplace_back("BOX_PIECES", pieces);
    row.emplace_back("BOX_AREA", area);
}

bool WriteScrambledPicture(const std::string& path, const Bitmap& picture) {
    // The JPEG, at quality 88, first goes to the final path; the saver then reads that file and
    // writes its scrambled form over it with the tile picture key.
    if (!WriteBytes(path, EncodeJpeg(picture, 88))) return false;
    TJPEGImageCustomSaver saver(kTilePictureKey.data(), kTilePictureKeyLength);
    // A load failure arrives as an exception and becomes false, like a failed write.
    try {
        saver.LoadFromFile(path);
    } catch (const std::exception&) {
        return false;
    }
    return saver.SaveToFile(path);
}

}  // namespace

bool WriteTilesCatalogue(const std::string& outRoot) {
    const std::string folder = outRoot + "/TILES/";
    const std::string pictures = folder + "TILESPICT/";
    std::error_code error;
    // This overload reports through error instead of throwing; a folder that cannot be made shows
    // up later as failed writes.
    std::filesystem::create_directories(pictures, error);
    FlatTextWriter db("2026-12-01");

    // The tables are written in this order: base_info, the collections, then the tiles.
    db.BeginTable("base_info");
    db.AddRow({{"BASE_NAME", "Płytki Orvanta"}, {"LAST_CHANGES", "2026-12-01"}});
    db.EndTable();

    db.BeginTable("t_collections");
    // parent is written as given, so "", "0" and "-1" reach the file unchanged.
    for (const CollectionSpec& c : Collections())
        db.AddRow({{"ID", std::to_string(c.id)},
                   {"PARENTID", c.parent},
                   {"NAME", c.name},
                   {"PRODUCER", c.producer}});
    db.EndTable();

    // ok collects picture failures; the database is still written when a picture fails.
    bool ok = true;
    db.BeginTable("tiles");
    const std::vector<TileSpec> tiles = Tiles();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TileSpec& t = tiles[i];
        // Ids follow the order of Tiles(): the 83 tiles get 1001 to 1083, clear of the extra row
        // 1999.
        const int id = 1001 + static_cast<int>(i);
        std::string picture = Slug(t.name) + ".jpg";
        // One catalogue row spells its picture in capitals: file look-ups ignore letter case.
        const std::string written = i == 3 ? "BIANCO_CLASSIC_SZARA_300X600.JPG" : picture;
        // Rough prices per square metre (area) or per piece, some with a comma, some with a point.
        const int cents =
            (t.method == 1 ? 900 : 3900) + static_cast<int>(Hash01(id, 5, 77) * 12000) / 10 * 10;
        Row row = {{"ID", std::to_string(id)},
                   {"COLLECTION", std::to_string(t.collection)},
                   {"NAME", t.name},
                   {"PICTURE", written},
                   {"X", std::to_string(t.x)},
                   {"Y", std::to_string(t.y)},
                   {"PRICE", Price(cents, i % 2 == 0)},
                   {"TYPE", std::to_string(t.kind)},
                   {"COUNTING_METHOD", std::to_string(t.method)}};
        AddBox(row, t, i);
        db.AddRow(row);
        // 0.4 pixels per millimetre with at least 8 pixels: 250 × 400 mm gives 100 × 160, and 100
        // × 100 gives 40 × 40.
        int w = std::max(static_cast<int>(std::lround(t.x * kPixelsPerMm)), 8);
        int h = std::max(static_cast<int>(std::lround(t.y * kPixelsPerMm)), 8);
        // A tile marked across gets a turned picture: 150 × 600 mm becomes 240 × 60 instead of 60
        // × 240.
        if (t.across) std::swap(w, h);
        // The write comes before && ok, so every picture is still attempted after an earlier
        // failure.
        ok = WriteScrambledPicture(pictures + picture,
                                   TilePicture(t.look, w, h, 1000u + static_cast<std::uint32_t>(i))) &&
             ok;
    }
    // A row without a picture is not a tile.
    db.AddRow({{"ID", "1999"},
               {"COLLECTION", "1"},
               {"NAME", "Bianco Classic Próbka"},
               {"PICTURE", ""},
               {"X", "100"},
               {"Y", "100"},
               {"PRICE", "0"},
               {"TYPE", "0"},
               {"COUNTING_METHOD", "1"},
               {"BOX_PIECES", ""},
               {"BOX_AREA", ""}});
    db.EndTable();

    // The gzipped database is saved last; its own failure or any picture failure makes the result
    // false.
    return db.SaveGzip(folder + "tilesorv.db") && ok;
}

}  // namespace ardelio::sample
