// The corner logo: the word "Ardelio" in a small built-in pixel font, so the program needs no
// picture file for it.

#include <GL/gl.h>
#include <GL/glu.h>

#include <string_view>

#include "view3d/MyOpenGL.h"

namespace ardelio {

namespace {

// Size of the logo picture in pixels; DrawLogo draws a quad of the same 120 × 34 size.
constexpr int kLogoWidth = 120, kLogoHeight = 34;

// 5×7 glyphs, one row a string, '#' lit.
struct Glyph {
    char letter;
    std::string_view rows[7];
};

// Only the letters of the logo's word are present; any other letter has no glyph.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'d', {"....#", "....#", ".##.#", "#..##", "#...#", "#..##", ".##.#"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
};

const Glyph* FindGlyph(char letter) {
    for (const Glyph& glyph : kGlyphs)
        if (glyph.letter == letter) return &glyph;
    return nullptr;
}

}  // namespace

// Worked layout: each letter advances 12 pixels, so seven letters span 7 × 12 - 2 = 82 pixels, the
// last letter's trailing gap dropped; left is (120 - 82) / 2 = 19, and glyphs cover rows 5 to 19.
Bitmap LogoPicture() {
    Bitmap logo(kLogoWidth, kLogoHeight, colours::Black);
    constexpr std::string_view kWord = "Ardelio";
    constexpr int kScale = 2, kAdvance = 6 * kScale;
    const int wordWidth = static_cast<int>(kWord.size()) * kAdvance - kScale;
    const int left = (kLogoWidth - wordWidth) / 2, top = 5;
    const Colour ink = RgbColour(235, 200, 120);
    int x = left;
    for (const char letter : kWord) {
        // A letter without a glyph draws nothing but still advances x, leaving a blank.
        if (const Glyph* glyph = FindGlyph(letter)) {
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyph->rows[row][column] == '#')
                        logo.FillRect(PlanRect{x + column * kScale, top + row * kScale,
                                               x + (column + 1) * kScale, top + (row + 1) * kScale},
                                      ink);
        }
        x += kAdvance;
    }
    // A tiled floor under the word: a row of small squares.
    const int lineTop = top + 7 * kScale + 4;
    const Colour tile = RgbColour(110, 150, 190);
    // Tiles step 6 pixels while their right edge stays within the word: from 19 up to 97, giving
    // 14 tiles.
    for (int tileLeft = left; tileLeft + 4 <= left + wordWidth; tileLeft += 6)
        logo.FillRect(PlanRect{tileLeft, lineTop, tileLeft + 4, lineTop + 4}, tile);
    return logo;
}

int TMyOpenGL::CreateLogoTexture() {
    if (!MakeCurrent()) return 0;
    // A throwaway display list checks that GL answers before any texture work; 0 comes back when
    // it does not.
    const GLuint probe = glGenLists(1);
    if (probe == 0) return 0;
    glDeleteLists(probe, 1);

    const Bitmap logo = LogoPicture();
    const int w = logo.Width(), h = logo.Height();
    // Bottom row first, blue, green, red, alpha; black is see-through.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Texture rows start at the bottom, so the picture's rows are read from the last one up.
        const std::uint8_t* row = logo.ScanLine(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            p[0] = row[x * 3];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3 + 2];
            // Any non-black pixel becomes opaque, every black one transparent.
            p[3] = (p[0] | p[1] | p[2]) != 0 ? 255 : 0;
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint id = 0;
    glGenTextures(1, &id);
    logoTexture = id != 0 ? static_cast<int>(id) : -1;
    if (id == 0) return logoTexture;
    glBindTexture(GL_TEXTURE_2D, id);
    // GL_MODULATE multiplies texels by the current colour, which DrawLogo sets to white.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return logoTexture;
}

}  // namespace ardelio
