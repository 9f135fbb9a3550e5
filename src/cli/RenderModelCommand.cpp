// ardelio-cli render-model: one element model on a grey floor, drawn offscreen as the 3D view
// draws it (shadows, mirroring floor) and saved as a JPEG.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string_view>

#include "cli/CliCommands.h"
#include "view3d/MyOpenGL.h"
#include "view3d/OffscreenContext.h"
#include "view3d/SceneSamples.h"

namespace ardelio::cli {

namespace {

// Loads one model file, prepares it with PrepareElementModel, and stands it centred on a grey
// floor in an offscreen OpenGL view. It then aims the camera so the whole model fits and writes
// the captured frame to the output path. RunRenderModel parses the arguments and runs each step in
// turn; ParseSize reads --size, and AimAtModel sets the camera from the model's size. Exit code 2
// means bad arguments and 1 a file, context or write failure; 0 means success, after the path and
// pixel size are printed.
constexpr std::string_view kUsage = "usage: ardelio-cli render-model FILE.dwx OUT.jpg [--size WxH]\n";
constexpr int kMaxSide = 8192;

// Only a lowercase 'x' between two plain decimal numbers is accepted, each from 1 to kMaxSide:
// "1024x768" passes, while "1024X768", "0x600" and "800x600x2" fail. Width may already be
// overwritten when height fails.
bool ParseSize(std::string_view text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto number = [](std::string_view digits, int& value) {
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return ec == std::errc() && end == digits.data() + digits.size() && value >= 1 && value <= kMaxSide;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// Keeps the default camera's direction and height angle, at a distance that shows the whole model.
void AimAtModel(TMyOpenGL& view, const Vector3f& size) {
    // Half the box diagonal bounds the model, and the distance that fits it in the view cone is
    // that radius over the sine of half the field of view, plus 15%, at least 0.6. For example, a
    // 600×600×2000 box gives a radius of 1086.3. With a 45° field of view, 1.0863 / 0.3827 × 1.15
    // = 3.26, so the distance is 32.6 after ×10 and the 5–200 clamp, and eye.z = 1 + 32.6 × 0.1 ×
    // 0.544 = 2.78.
    const double radius =
        0.5 * std::sqrt(double{size.x} * size.x + double{size.y} * size.y + double{size.z} * size.z);
    const double halfAngle = view.fieldOfView * 0.5 * 3.14159265358979 / 180;
    const double metres = std::max(radius * 0.001 / std::sin(halfAngle) * 1.15, 0.6);
    TMyOpenGLParameters& p = *view.parameters;
    p.distance = static_cast<float>(std::clamp(metres * 10, 5.0, 200.0));
    const double defaultRise = 4.35 / 8.0;  // eye height over orbit radius of the default camera
    view.SetTarget(0, 0, size.z / 2);
    p.eye.z = static_cast<float>(size.z / 2 * 0.001 + p.distance * 0.1 * defaultRise);
    p.heightRatio = p.eye.z / p.distance;
    view.SetupLights();
}

}  // namespace

int RunRenderModel(const Args& args) {
    std::vector<std::string> positional;
    int width = 800, height = 600;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size") {
            if (i + 1 >= args.size() || !ParseSize(args[i + 1], width, height)) {
                std::cerr << "ardelio-cli render-model: --size wants WxH, each from 1 to " << kMaxSide << "\n"
                          << kUsage;
                return 2;
            }
            ++i;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2 || positional[0].empty() || positional[1].empty()) {
        std::cerr << kUsage;
        return 2;
    }

    auto model = std::make_unique<TObject3D>();
    if (!model->LoadFromFile(positional[0])) {
        std::cerr << "ardelio-cli render-model: " << positional[0] << " is not a readable model file\n";
        return 1;
    }
    PrepareElementModel(*model, model->modelSize);
    // The size is copied here because the model is moved into the view further down.
    const Vector3f size = model->targetSize;

    std::string why;
    const auto context = OffscreenGLContext::Create(width, height, &why);
    if (!context) {
        std::cerr << "ardelio-cli render-model: no offscreen OpenGL context: " << why << "\n";
        return 1;
    }
    TMyOpenGL view(context.get(), width, height);
    // Standing centred on the origin: a negative position is moved by half the size.
    model->position = Vector3f{-size.x, -size.y, 0};
    const double margin = std::max({1500.0, 1.5 * size.x, 1.5 * size.y});
    view.AddObject(MakeFloorObject(-size.x / 2 - margin, -size.y / 2 - margin, size.x / 2 + margin,
                                   size.y / 2 + margin, Vector3f{0.6f, 0.6f, 0.6f}));
    view.AddObject(std::move(model));
    AimAtModel(view, size);

    const auto jpeg = view.Capture(90);
    if (!jpeg || jpeg->IsEmpty() || !jpeg->SaveToFile(positional[1])) {
        std::cerr << "ardelio-cli render-model: cannot write " << positional[1] << "\n";
        return 1;
    }
    std::cout << positional[1] << " " << width << "x" << height << "\n";
    return 0;
}

}  // namespace ardelio::cli
