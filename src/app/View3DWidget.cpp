/*
 * Hosts the 3D view (TMyOpenGL) in a QOpenGLWidget. The view is created in initializeGL, once a
 * context exists, and is released in the destructor with that context current. Resize and paint
 * are forwarded to it, and mouse positions are converted from logical to device pixels first. Each
 * handler checks view_, because events can arrive before the first initializeGL.
 */
#include "app/View3DWidget.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QSurfaceFormat>

#include <cmath>
#include <optional>

namespace ardelio {

namespace {

// Buttons other than left, right and middle give nullopt, and their events are dropped.
std::optional<MouseButton> ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return MouseButton::Left;
        case Qt::RightButton:
            return MouseButton::Right;
        case Qt::MiddleButton:
            return MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

}  // namespace

View3DWidget::View3DWidget(QWidget* parent) : QOpenGLWidget(parent) {
    // Requests a compatibility profile with a 24-bit depth buffer and an 8-bit stencil buffer.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    setFormat(format);
    setMinimumSize(64, 64);
}

View3DWidget::~View3DWidget() {
    // The view gives back its lists and textures while its context is still there.
    makeCurrent();
    view_.reset();
    doneCurrent();
}

bool View3DWidget::CanShow() {
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

bool View3DWidget::MakeCurrent() {
    // Before the widget is first shown it has no context, so false is returned.
    if (!context()) return false;
    makeCurrent();  // binds the widget's framebuffer object as well
    return isValid();
}

void View3DWidget::DoneCurrent() {
    doneCurrent();
}

unsigned View3DWidget::DefaultFramebuffer() const {
    return defaultFramebufferObject();
}

int View3DWidget::Width() const {
    // Logical size times the pixel ratio: 800 × 1.25 gives 1000 device pixels.
    return static_cast<int>(std::lround(width() * devicePixelRatioF()));
}

int View3DWidget::Height() const {
    return static_cast<int>(std::lround(height() * devicePixelRatioF()));
}

void View3DWidget::initializeGL() {
    // redrawRequest maps to update(), which schedules a paintGL instead of drawing at once.
    // onViewCreated is called only after this hook-up.
    view_ = std::make_unique<TMyOpenGL>(this, Width(), Height());
    view_->redrawRequest = [this] { update(); };
    if (onViewCreated) onViewCreated(*view_);
}

void View3DWidget::resizeGL(int, int) {
    // Qt's arguments are ignored, and the size is taken again from Width and Height.
    if (view_) view_->Resize(Width(), Height());
}

void View3DWidget::paintGL() {
    if (view_) view_->RenderFrame();
}

// Mouse positions go to the view in device pixels, as its viewport and picking count them.
namespace {
int Device(double logical, double ratio) {
    // Rounded to the nearest pixel: 10.3 at ratio 1.5 gives 15.45, which rounds to 15.
    return static_cast<int>(std::lround(logical * ratio));
}
}  // namespace

void View3DWidget::mousePressEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (!view_ || !button) return;
    const double r = devicePixelRatioF();
    // Shift is the only modifier passed to the view.
    view_->MouseDown(*button, Device(event->position().x(), r), Device(event->position().y(), r),
                     MouseModifiers{.shift = (event->modifiers() & Qt::ShiftModifier) != 0});
}

void View3DWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!view_) return;
    const double r = devicePixelRatioF();
    view_->MouseMove(Device(event->position().x(), r), Device(event->position().y(), r),
                     MouseModifiers{.shift = (event->modifiers() & Qt::ShiftModifier) != 0});
}

void View3DWidget::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (!view_ || !button) return;
    const double r = devicePixelRatioF();
    view_->MouseUp(*button, Device(event->position().x(), r), Device(event->position().y(), r));
}

void View3DWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (!view_ || !button) return;
    const double r = devicePixelRatioF();
    const int x = Device(event->position().x(), r), y = Device(event->position().y(), r);
    // Qt sends the second press of a double click as this event: no drag starts from it.
    view_->MouseDown(*button, x, y, MouseModifiers{.doubleClick = true});
    // DoubleClick receives the coordinates shifted by the view's viewOrigin, unlike the MouseDown
    // just before it.
    if (*button == MouseButton::Left) view_->DoubleClick(x + view_->viewOrigin.x, y + view_->viewOrigin.y);
}

}  // namespace ardelio
