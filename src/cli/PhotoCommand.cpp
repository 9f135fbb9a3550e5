// ardelio-cli photo FILE.npf OUT.jpg|OUT.png: a path-traced, denoised picture of a project from the
// camera render uses, for a number of samples or a time.

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "cli/CliCommands.h"
#include "cli/ProjectSupport.h"
#include "photo/Denoiser.h"
#include "photo/PathTracer.h"
#include "photo/PhotoPicture.h"
#include "photo/SceneFromView.h"
#include "platform/Paths.h"
#include "scene/ProjectFile.h"

namespace ardelio::cli {

namespace {

// Parses the options into PhotoArgs, loads the project into a scene session whose view is the
// picture's size, and builds the scene with the camera centred. A PathTracer made from that view
// adds samples until either the sample count or the time budget is reached. The raw buffers are
// then denoised, exposed from their colour and saved. The run ends by printing the samples taken
// and the seconds spent.
constexpr const char* kUsage =
    "Usage: ardelio-cli photo FILE.npf OUT.jpg|OUT.png [--size WxH] [--seconds S | --samples N] "
    "[--sun AZIMUTH,ELEVATION] [--data DIR]\n";
// Used when neither --samples nor --seconds is given.
constexpr double kDefaultSeconds = 10;
constexpr int kMaxSamples = 100000;
constexpr double kMaxSeconds = 3600;

struct PhotoArgs {
    std::string project, out;
    int width = 800, height = 600;
    int samples = 0;     // 0: by time
    double seconds = 0;  // 0: by samples
    photo::PhotoLighting lighting;
};

// The whole text must be a number, so "12s" and "" fail.
bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

// Empty on success, else what was wrong.
std::string Parse(const Args& args, PhotoArgs& parsed) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--size" && hasValue) {
            if (!ParseSize(args[++i], parsed.width, parsed.height)) return "--size wants WxH";
        } else if (args[i] == "--samples" && hasValue) {
            double n = 0;
            // The range is checked before the cast, so the cast stays within int; 2.5 fails
            // because it differs from its integer part.
            if (!ParseNumber(args[++i], n) || n < 1 || n > kMaxSamples || n != static_cast<int>(n))
                return "--samples wants a whole number from 1 to " + std::to_string(kMaxSamples);
            parsed.samples = static_cast<int>(n);
        } else if (args[i] == "--seconds" && hasValue) {
            // Written as !(> 0) so that a NaN, which from_chars can read, is refused too.
            if (!ParseNumber(args[++i], parsed.seconds) || !(parsed.seconds > 0) ||
                parsed.seconds > kMaxSeconds)
                return "--seconds wants a number above 0 and at most 3600";
        } else if (args[i] == "--sun" && hasValue) {
            const std::string value = args[++i];
            const auto comma = value.find(',');
            double azimuth = 0, elevation = 0;
            // Only the elevation is limited; the azimuth may be any number.
            if (comma == std::string::npos || !ParseNumber(value.substr(0, comma), azimuth) ||
                !ParseNumber(value.substr(comma + 1), elevation) || elevation < -90 || elevation > 90)
                return "--sun wants AZIMUTH,ELEVATION in degrees (elevation from -90 to 90)";
            parsed.lighting.sunAzimuthDegrees = static_cast<float>(azimuth);
            parsed.lighting.sunElevationDegrees = static_cast<float>(elevation);
        } else if (args[i] == "--data" && hasValue) {
            SetDataRoot(args[++i]);
        } else if (!args[i].starts_with("--")) {
            files.push_back(args[i]);
        } else {
            return "unexpected argument " + args[i];
        }
    }
    if (files.size() != 2) return "wants FILE.npf and the picture to write";
    // Both budgets are 0 unless given, so a value above 0 shows which option was used.
    if (parsed.samples > 0 && parsed.seconds > 0) return "--seconds and --samples exclude each other";
    if (parsed.samples == 0 && parsed.seconds == 0) parsed.seconds = kDefaultSeconds;
    parsed.project = files[0];
    parsed.out = files[1];
    if (!photo::IsPictureFileName(parsed.out))
        return parsed.out + ": the picture must be .jpg, .jpeg or .png";
    return {};
}

int Fail(const std::string& message) {
    std::cerr << "ardelio-cli photo: " << message << '\n';
    return 1;
}

}  // namespace

int RunPhoto(const Args& args) {
    PhotoArgs parsed;
    if (const std::string error = Parse(args, parsed); !error.empty())
        return UsageError("photo", error, kUsage);
    std::string error;
    // The view is made at the picture's size, so the tracer renders at the same size.
    auto session = OpenSceneSession(kPlanWidth, kPlanHeight, parsed.width, parsed.height, error);
    if (!session) return Fail(error);
    if (!session->drawing3D) return Fail("no OpenGL: " + session->whyNo3D);
    const int code = LoadProjectFile(session->Scene(), parsed.project);
    if (code < 0) return Fail(parsed.project + ": not loaded (code " + std::to_string(code) + ")");
    TObjectsManager& scene = session->Scene();
    scene.CentreCamera();
    // The camera is centred before building, and the tracer reads the built view.
    scene.BuildScene();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::unique_ptr<photo::PathTracer> tracer;
    try {
        tracer = std::make_unique<photo::PathTracer>(photo::SceneFromView(*scene.View(), parsed.lighting),
                                                     parsed.width, parsed.height);
    } catch (const std::exception& e) {
        return Fail(std::string("cannot render: ") + e.what());
    }
    // The cancel flag is never set, so every pass runs to its end.
    const std::atomic<bool> never{false};
    auto elapsed = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // By time, a pass is begun while the time it will take still fits.
    double lastPass = 0;
    // At least one sample is always taken, however short the time budget.
    do {
        const double before = elapsed();
        tracer->AddSample(never);
        lastPass = elapsed() - before;
    } while (parsed.samples > 0 ? tracer->Samples() < parsed.samples
                                : elapsed() + lastPass <= parsed.seconds);

    const photo::FrameBuffers buffers = tracer->Buffers();
    const std::vector<photo::Vec3> denoised = photo::Denoise(buffers);
    const Bitmap picture =
        photo::ToPicture(denoised, buffers.width, buffers.height, photo::AutoExposure(buffers.colour));
    // Taken before saving, so the time counts tracing, denoising and conversion but not the file
    // write.
    const double seconds = elapsed();
    if (!photo::SavePicture(picture, parsed.out)) return Fail("cannot write " + parsed.out);
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.2f", seconds);
    std::cout << "samples: " << tracer->Samples() << "\nseconds: " << secondsText << "\nsaved: " << parsed.out
              << '\n';
    return 0;
}

}  // namespace ardelio::cli
