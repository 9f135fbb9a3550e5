#pragma once
// Who owns the OpenGL context the 3D view draws with: the app's OpenGL window, or the offscreen
// context of the command-line tool and the tests.

namespace ardelio {

class GLContextProvider {
public:
    virtual ~GLContextProvider() = default;
    // Makes the context current on this thread with its framebuffer bound; false when it cannot.
    virtual bool MakeCurrent() = 0;
    virtual void DoneCurrent() = 0;
    // The framebuffer a frame is drawn into (0 = the window system's own).
    virtual unsigned DefaultFramebuffer() const = 0;
    // Size of that framebuffer in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Shows a finished frame (the swap of buffers); nothing to do offscreen.
    virtual void Present() {}
};

}  // namespace ardelio
