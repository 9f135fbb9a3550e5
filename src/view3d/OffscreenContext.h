#pragma once
// An OpenGL context without a window or an X server: EGL on Mesa's surfaceless platform, drawing
// into a framebuffer object with RGBA colour, 24-bit depth and 8-bit stencil.

#include <memory>
#include <string>

#include "view3d/GLContext.h"
#include "view3d/TextureManager.h"

namespace ardelio {

class OffscreenGLContext : public GLContextProvider {
public:
    // A current context of the given size; none (and the reason in whyNot) when EGL or a
    // compatibility-profile OpenGL context cannot be had.
    static std::unique_ptr<OffscreenGLContext> Create(int width, int height, std::string* whyNot = nullptr);
    ~OffscreenGLContext() override;
    OffscreenGLContext(const OffscreenGLContext&) = delete;
    OffscreenGLContext& operator=(const OffscreenGLContext&) = delete;

    bool MakeCurrent() override;
    void DoneCurrent() override;
    unsigned DefaultFramebuffer() const override { return framebuffer_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // New framebuffer size; the contents are lost.
    bool Resize(int width, int height);
    // The colour buffer, rows from the top.
    RgbImage ReadPixels();
    // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string Renderer() const;

    struct Impl;

private:
    OffscreenGLContext() = default;
    bool CreateFramebuffer();
    void DeleteFramebuffer();

    std::unique_ptr<Impl> impl_;
    unsigned framebuffer_ = 0, colourBuffer_ = 0, depthStencilBuffer_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace ardelio
