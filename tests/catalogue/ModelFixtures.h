#pragma once
// Small model files made on the spot: boxes in Wavefront OBJ with MTL materials and texture
// pictures.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Jpeg.h"
#include "platform/Picture.h"

namespace ardelio::testing {

struct ObjMaterial {
    ObjMaterial(std::string name, double r, double g, double b, std::string texture = {})
        : name(std::move(name)), r(r), g(g), b(b), texture(std::move(texture)) {}
    std::string name;
    double r = 1, g = 1, b = 1;
    std::string texture;  // map_Kd, "" for none
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A box of w × h × d in the file's units (y up: h is the height, d the depth), its six sides
// shared out over the materials in turn; the MTL file beside it.
inline std::string WriteBoxObj(const std::filesystem::path& folder, const std::string& stem, double w,
                               double h, double d, const std::vector<ObjMaterial>& materials) {
    std::string obj = "# box\n";
    if (!materials.empty()) obj += "mtllib " + stem + ".mtl\n";
    const double corners[8][3] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0},
                                  {0, 0, d}, {w, 0, d}, {w, h, d}, {0, h, d}};
    for (const auto& c : corners)
        obj += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    const char* sides[6] = {"1 4 3 2", "5 6 7 8", "1 2 6 5", "4 8 7 3", "1 5 8 4", "2 3 7 6"};
    for (int s = 0; s < 6; ++s) {
        if (!materials.empty()) obj += "usemtl " + materials[s * materials.size() / 6].name + "\n";
        obj += std::string("f ") + sides[s] + "\n";
    }
    WriteText(folder / (stem + ".obj"), obj);
    if (!materials.empty()) {
        std::string mtl;
        for (const ObjMaterial& m : materials) {
            mtl += "newmtl " + m.name + "\nKd " + std::to_string(m.r) + " " + std::to_string(m.g) + " " +
                   std::to_string(m.b) + "\n";
            if (!m.texture.empty()) mtl += "map_Kd " + m.texture + "\n";
        }
        WriteText(folder / (stem + ".mtl"), mtl);
    }
    return (folder / (stem + ".obj")).string();
}

// A two-coloured picture: the left half one colour, the right half the other.
inline void WriteTexturePicture(const std::filesystem::path& path, Colour left, Colour right, bool asJpeg) {
    Bitmap picture(16, 16, left);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            picture.SetPixel(x, y, right);
    const auto bytes = asJpeg ? EncodeJpeg(picture, 95) : EncodeBmp(picture);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Colours equal within the tolerance per component (JPEG is not exact).
inline bool NearColour(Colour a, Colour b, int tolerance = 12) {
    auto near = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return near(RedOf(a), RedOf(b)) && near(GreenOf(a), GreenOf(b)) && near(BlueOf(a), BlueOf(b));
}

}  // namespace ardelio::testing
