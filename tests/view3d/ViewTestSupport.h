#pragma once
// Offscreen views and reference pictures for the tests of the 3D view.

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "RequireGl.h"
#include "platform/Bitmap.h"
#include "view3d/MyOpenGL.h"
#include "view3d/OffscreenContext.h"

namespace ardelio {
// The offscreen view's size in the view tests.
inline constexpr int kWidth = 320, kHeight = 240;
}  // namespace ardelio

namespace ardelio::testing {

// A fresh context for each test, so no state of an earlier test leaks into a picture.
inline std::unique_ptr<OffscreenGLContext> ViewContext(int width, int height, std::string& why) {
    return OffscreenGLContext::Create(width, height, &why);
}

#define ARDELIO_REQUIRE_VIEW_GL(ctx, w, h)                      \
    std::string ctx##Why;                                       \
    auto ctx = ::ardelio::testing::ViewContext(w, h, ctx##Why); \
    if (!ctx) ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL context (EGL, Mesa surfaceless): " << ctx##Why

inline QImage ToQImage(const Bitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        uchar* out = image.scanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            out[x * 3] = row[x * 3 + 2];
            out[x * 3 + 1] = row[x * 3 + 1];
            out[x * 3 + 2] = row[x * 3];
        }
    }
    return image;
}

struct PictureDifference {
    int differing = 0;  // pixels with a channel off by more than the tolerance
    int largest = 0;    // largest difference of one channel
    double Fraction(const QImage& image) const {
        return static_cast<double>(differing) / (static_cast<double>(image.width()) * image.height());
    }
};

inline PictureDifference Compare(const QImage& a, const QImage& b, int tolerance) {
    PictureDifference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int off = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, off);
            if (off > tolerance) ++d.differing;
        }
    return d;
}

// Compares with tests/view3d/references/NAME.png: at most maxFraction of the pixels may differ
// by more than tolerance levels in a channel. ARDELIO_UPDATE_REFERENCES=1 writes the reference
// instead; a mismatch leaves the picture made beside the build for a look.
inline void ExpectMatchesReference(const Bitmap& bitmap, const std::string& name, int tolerance = 6,
                                   double maxFraction = 0.003) {
    namespace fs = std::filesystem;
    const QImage actual = ToQImage(bitmap);
    const fs::path reference = fs::path(ARDELIO_SOURCE_DIR) / "tests/view3d/references" / (name + ".png");
    if (const char* update = std::getenv("ARDELIO_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        fs::create_directories(reference.parent_path());
        ASSERT_TRUE(actual.save(QString::fromStdString(reference.string()), "PNG"));
        return;
    }
    QImage expected;
    ASSERT_TRUE(expected.load(QString::fromStdString(reference.string()), "PNG"))
        << "no reference " << reference;
    expected = expected.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(expected.size(), actual.size());
    const PictureDifference d = Compare(actual, expected, tolerance);
    if (d.Fraction(actual) > maxFraction) {
        const fs::path made = fs::path(ARDELIO_BINARY_DIR) / "view3d-actual" / (name + ".png");
        fs::create_directories(made.parent_path());
        actual.save(QString::fromStdString(made.string()), "PNG");
        ADD_FAILURE() << name << ": " << d.differing << " pixels differ (largest " << d.largest << "); made "
                      << made;
    }
}

}  // namespace ardelio::testing
