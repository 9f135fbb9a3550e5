#pragma once
// Pictures written by the benchmark programs on request, so that the frames of two builds can be
// compared pixel by pixel: ARDELIO_BENCH_PICTURES names the folder.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Bitmap.h"

namespace ardelio::bench {

// The folder asked for, or empty.
inline std::string PictureFolder() {
    const char* folder = std::getenv("ARDELIO_BENCH_PICTURES");
    return folder ? folder : "";
}

// As binary PPM (red, green, blue; rows from the top).
inline bool WritePpm(const Bitmap& bitmap, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << bitmap.Width() << ' ' << bitmap.Height() << "\n255\n";
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const char rgb[3] = {static_cast<char>(row[x * 3 + 2]), static_cast<char>(row[x * 3 + 1]),
                                 static_cast<char>(row[x * 3])};
            out.write(rgb, 3);
        }
    }
    return static_cast<bool>(out);
}

}  // namespace ardelio::bench
