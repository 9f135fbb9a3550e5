#pragma once
// A photo that refines while it renders, for a worker thread: at once a picture of half the size
// (one sample, denoised, enlarged), then passes at full size, each few shown denoised, until the
// samples asked for are taken, the time is up or the caller cancels. What a window shows and
// saves; it owns its scene and shares nothing with the design.

#include <atomic>
#include <functional>

#include "photo/PathTracer.h"
#include "photo/PhotoScene.h"
#include "platform/Bitmap.h"

namespace ardelio::photo {

struct PhotoFrame {
    Bitmap picture;          // the full size, enlarged for the preview
    int samples = 0;         // per pixel at full size; 0 for the preview
    double seconds = 0;      // since Run began
    double secondsLeft = 0;  // estimated, until the samples or the time asked for
    bool preview = false;
    bool finished = false;  // the last frame: done, or cancelled
};

struct PhotoBudget {
    int samples = 256;     // stops after this many (0: no limit)
    double seconds = 120;  // or after this long (0: no limit)
};

class ProgressivePhoto {
public:
    // Throws std::runtime_error when the renderer cannot be had.
    ProgressivePhoto(PhotoScene scene, int width, int height);
    ~ProgressivePhoto();

    // Renders and hands every frame to show (on this thread); the last one has finished set. When
    // cancelled, the last frame has no picture and the samples of the frame shown before.
    void Run(const PhotoBudget& budget, const std::atomic<bool>& cancel,
             const std::function<void(const PhotoFrame&)>& show);

private:
    PhotoScene scene_;
    int width_, height_;
};

// The picture enlarged to width × height, bilinearly.
Bitmap Enlarged(const Bitmap& picture, int width, int height);

}  // namespace ardelio::photo
