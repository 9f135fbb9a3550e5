/*
 * Creates an OpenGL context with no window, using EGL on the surfaceless Mesa platform, and gives
 * it a framebuffer object as its drawing target. Create gets the process-wide display, binds
 * desktop OpenGL, makes the context current without a surface, loads the framebuffer functions
 * through eglGetProcAddress, and then builds colour and depth-stencil renderbuffers. MakeCurrent
 * rebinds that framebuffer and the viewport every time, because there is no window surface to give
 * a default target. ReadPixels turns OpenGL's bottom-up rows into top-down RGB. The destructor
 * deletes the GL objects while their context is current, then destroys the context.
 */
#include "view3d/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace ardelio {

namespace {

// The display is initialised once per process and kept: terminating it under other live
// contexts would pull their ground away.
EGLDisplay SharedDisplay(std::string& why) {
    // These statics keep the first call's outcome, so a failure is reported again on every later
    // call and never retried.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The extension entry point may be missing, in which case the display stays
        // EGL_NO_DISPLAY.
        if (getPlatformDisplay)
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) {
            failure = "EGL has no surfaceless Mesa platform (eglGetPlatformDisplayEXT)";
        } else if (!eglInitialize(display, nullptr, nullptr)) {
            display = EGL_NO_DISPLAY;
            failure = "eglInitialize failed on the surfaceless platform";
        }
    }
    why = failure;
    return display;
}

}  // namespace

// The framebuffer-object functions are reached through pointers from eglGetProcAddress rather than
// called directly. They are loaded once the context is current.
struct OffscreenGLContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    template <typename F>
    bool Load(F& f, const char* name) {
        f = reinterpret_cast<F>(eglGetProcAddress(name));
        return f != nullptr;
    }
    // Loading stops at the first missing function, so later pointers may stay null.
    bool LoadAll() {
        return Load(genFramebuffers, "glGenFramebuffers") &&
               Load(deleteFramebuffers, "glDeleteFramebuffers") &&
               Load(bindFramebuffer, "glBindFramebuffer") && Load(genRenderbuffers, "glGenRenderbuffers") &&
               Load(deleteRenderbuffers, "glDeleteRenderbuffers") &&
               Load(bindRenderbuffer, "glBindRenderbuffer") &&
               Load(renderbufferStorage, "glRenderbufferStorage") &&
               Load(framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
               Load(checkFramebufferStatus, "glCheckFramebufferStatus");
    }
};

std::unique_ptr<OffscreenGLContext> OffscreenGLContext::Create(int width, int height, std::string* whyNot) {
    std::string why;
    // Reports the reason only when the caller asked for one, and always yields nullptr.
    auto fail = [&](std::string reason) {
        if (whyNot) *whyNot = std::move(reason);
        return nullptr;
    };
    if (width < 1 || height < 1) return fail("the framebuffer size must be at least 1×1");
    const EGLDisplay display = SharedDisplay(why);
    if (display == EGL_NO_DISPLAY) return fail(why);
    // eglBindAPI is per thread, so the context is created for desktop OpenGL on the calling
    // thread.
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL offers no desktop OpenGL (eglBindAPI)");

    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint configCount = 0;
    // Without any configuration (software rendering offers none) a context needs no config at
    // all: it only ever draws into our framebuffer object (EGL_KHR_no_config_context).
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
        config = EGL_NO_CONFIG_KHR;

    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // A compatibility profile is tried first for the fixed-function calls used when drawing. If
    // that fails, a context with default attributes is tried.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, compatibility);
    if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("eglCreateContext failed for a compatibility OpenGL context");

    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<OffscreenGLContext> result(new OffscreenGLContext);
    result->impl_ = std::make_unique<Impl>();
    result->impl_->display = display;
    result->impl_->context = context;
    result->width_ = width;
    result->height_ = height;
    // On any failure from here, returning destroys result, and its destructor releases the
    // context. DeleteFramebuffer returns early when the function pointers were never loaded.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return fail("eglMakeCurrent without a surface failed (EGL_KHR_surfaceless_context)");
    if (!result->impl_->LoadAll()) return fail("the OpenGL context has no framebuffer objects");
    if (!result->CreateFramebuffer()) return fail("the framebuffer object is incomplete");
    // This binds the framebuffer object and sets the viewport, so the first draw lands in it.
    result->MakeCurrent();
    return result;
}

OffscreenGLContext::~OffscreenGLContext() {
    if (!impl_) return;
    if (impl_->context != EGL_NO_CONTEXT) {
        // GL objects belong to their context, so they are deleted only when that context can be
        // made current.
        if (eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context))
            DeleteFramebuffer();
        eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(impl_->display, impl_->context);
    }
}

bool OffscreenGLContext::MakeCurrent() {
    if (!impl_ || !eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context))
        return false;
    impl_->bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    return true;
}

void OffscreenGLContext::DoneCurrent() {
    if (impl_) eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool OffscreenGLContext::CreateFramebuffer() {
    Impl& gl = *impl_;
    // The framebuffer is bound before the attachments, because attaching acts on the bound
    // framebuffer.
    gl.genFramebuffers(1, &framebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.genRenderbuffers(1, &colourBuffer_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    gl.genRenderbuffers(1, &depthStencilBuffer_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer_);
    // One combined buffer is attached as both the depth and the stencil attachment.
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    // Drawing and reading are directed at the colour attachment; there is no window back buffer.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width_, height_);
    return gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void OffscreenGLContext::DeleteFramebuffer() {
    Impl& gl = *impl_;
    // Guards a context whose function loading stopped early.
    if (!gl.bindFramebuffer) return;
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer_) gl.deleteFramebuffers(1, &framebuffer_);
    if (colourBuffer_) gl.deleteRenderbuffers(1, &colourBuffer_);
    if (depthStencilBuffer_) gl.deleteRenderbuffers(1, &depthStencilBuffer_);
    framebuffer_ = colourBuffer_ = depthStencilBuffer_ = 0;
}

bool OffscreenGLContext::Resize(int width, int height) {
    // The context is made current first so the old objects are deleted in it. The new buffers
    // start empty.
    if (width < 1 || height < 1 || !MakeCurrent()) return false;
    DeleteFramebuffer();
    width_ = width;
    height_ = height;
    return CreateFramebuffer();
}

RgbImage OffscreenGLContext::ReadPixels() {
    RgbImage image;
    if (!MakeCurrent()) return image;
    image.width = width_;
    image.height = height_;
    const std::size_t row = static_cast<std::size_t>(width_) * 3;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
    // An alignment of 1 keeps rows tightly packed: width 101 gives rows of 303 bytes, not 304.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgb.resize(bottomUp.size());
    // OpenGL's row 0 is the bottom, so output row y takes input row height − 1 − y.
    for (int y = 0; y < height_; ++y)
        std::memcpy(image.rgb.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(height_ - 1 - y) * row, row);
    return image;
}

std::string OffscreenGLContext::Renderer() const {
    // glGetString gives null when no context is current, and then the result is empty.
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

}  // namespace ardelio
