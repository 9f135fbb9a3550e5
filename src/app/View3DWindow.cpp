#include "app/View3DWindow.h"

#include <GL/gl.h>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPolygonF>
#include <QSurfaceFormat>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/TileDrag.h"
#include "scene/DesignController.h"

namespace ardelio {

namespace {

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

View3DWindow::View3DWindow() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    setFormat(format);
    // A click on the view leaves the keyboard focus where it was, with the main window's widgets.
    setFlag(Qt::WindowDoesNotAcceptFocus);
}

View3DWindow::~View3DWindow() {
    // The view gives back its lists and textures while its context is still there.
    makeCurrent();
    view_.reset();
    doneCurrent();
}

bool View3DWindow::CanShow() {
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

QImage View3DWindow::GrabFrame() {
    if (!view_ || !MakeCurrent()) return {};
    paintGL();
    return grabFramebuffer();
}

QWidget* View3DWindow::Embed(View3DWindow* window, QWidget* parent) {
    // Only the container and its parents become native windows, not every widget beside them.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QWidget* container = QWidget::createWindowContainer(window, parent);
    container->setFocusPolicy(Qt::NoFocus);
    container->setMinimumSize(64, 64);
    return container;
}

bool View3DWindow::MakeCurrent() {
    if (!context()) return false;
    makeCurrent();  // binds the window's framebuffer as well
    // A window without its surface (hidden, on some platforms) cannot be drawn into.
    return QOpenGLContext::currentContext() == context();
}

void View3DWindow::DoneCurrent() {
    doneCurrent();
}

unsigned View3DWindow::DefaultFramebuffer() const {
    return defaultFramebufferObject();
}

int View3DWindow::Width() const {
    return static_cast<int>(std::lround(width() * devicePixelRatio()));
}

int View3DWindow::Height() const {
    return static_cast<int>(std::lround(height() * devicePixelRatio()));
}

void View3DWindow::initializeGL() {
    view_ = std::make_unique<TMyOpenGL>(this, Width(), Height());
    view_->redrawRequest = [this] { update(); };
    if (onViewCreated) onViewCreated(*view_);
}

void View3DWindow::resizeGL(int, int) {
    if (view_) view_->Resize(Width(), Height());
}

// Mouse positions go to the view in device pixels, as its viewport and picking count them.
namespace {
int Device(double logical, double ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}
}  // namespace

void View3DWindow::paintGL() {
    if (!view_) return;
    // A new device pixel ratio (another screen) changes the size in pixels without a resize.
    if (view_->width != Width() || view_->height != Height()) view_->Resize(Width(), Height());
    view_->RenderFrame();
    DrawDropTarget();
    DrawStartMarker();
}

template <typename Paint>
void View3DWindow::PaintOverFrame(Paint paint) {
    // The painter draws over the finished picture, past the frame's own tests (the floor mirror's
    // stencil, depth), and resets what it touched: the view finds its state as it set it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (GLenum capability : {GL_STENCIL_TEST, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_CULL_FACE})
        glDisable(capability);
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
    }
    glPopClientAttrib();
    glPopAttrib();
}

void View3DWindow::DrawStartMarker() {
    if (!startSurface_) return;
    PaintOverFrame([&](QPainter& painter) {
        painter.setPen(QPen(QColor(208, 0, 0), 3));
        constexpr double r = 9;
        painter.drawEllipse(startMarker_, r, r);
        painter.drawLine(startMarker_ - QPointF(1.6 * r, 0), startMarker_ + QPointF(1.6 * r, 0));
        painter.drawLine(startMarker_ - QPointF(0, 1.6 * r), startMarker_ + QPointF(0, 1.6 * r));
    });
}

namespace {

// The convex hull of the points, counter-clockwise (Andrew's monotone chain).
QPolygonF ConvexHull(std::vector<QPointF> points) {
    std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    if (points.size() < 3) return QPolygonF(QList<QPointF>(points.begin(), points.end()));
    auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return QPolygonF(QList<QPointF>(hull.begin(), hull.end()));
}

}  // namespace

void View3DWindow::DrawDropTarget() {
    const TObject3DLayer* layer = dropObject_ ? dropObject_->Layer(dropLayer_) : nullptr;
    if (!layer) return;
    // Walls and the floor lie in the view's coordinates, moved by their position alone.
    const Vector3f at = dropObject_->position;
    const double ratio = devicePixelRatio();
    std::vector<QPointF> points;
    for (const auto& face : layer->faces)
        for (const Point3& v : face->vertices) {
            double x = 0, y = 0;
            const Vector3f scene{static_cast<float>(v.x + at.x), static_cast<float>(v.y + at.y),
                                 static_cast<float>(v.z + at.z)};
            if (view_->ScreenPointOf(scene, x, y)) points.emplace_back(x / ratio, y / ratio);
        }
    if (points.size() < 3) return;
    PaintOverFrame([&](QPainter& painter) {
        painter.setPen(QPen(QColor(255, 160, 0), 3));
        painter.drawPolygon(ConvexHull(std::move(points)));
    });
}

void View3DWindow::SetDropTarget(const TObject3D* object, int layer) {
    if (object == dropObject_ && layer == dropLayer_) return;
    dropObject_ = object;
    dropLayer_ = layer;
    update();
}

void View3DWindow::mousePressEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (!view_ || !button) return;
    const double r = devicePixelRatio();
    // Ctrl+drag on a tiled band or the floor moves its pattern's start point.
    if (tileController_ && event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        SurfaceRef surface;
        TPoint2 at;
        if (tileController_->SurfacePointAt(Device(event->position().x(), r),
                                            Device(event->position().y(), r), surface, at)) {
            startSurface_ = std::make_unique<SurfaceRef>(surface);
            startMarker_ = event->position();
            update();
            return;
        }
    }
    view_->MouseDown(*button, Device(event->position().x(), r), Device(event->position().y(), r),
                     MouseModifiers{.shift = (event->modifiers() & Qt::ShiftModifier) != 0});
}

void View3DWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!view_) return;
    if (startSurface_) {
        startMarker_ = event->position();
        update();
        return;
    }
    const double r = devicePixelRatio();
    view_->MouseMove(Device(event->position().x(), r), Device(event->position().y(), r),
                     MouseModifiers{.shift = (event->modifiers() & Qt::ShiftModifier) != 0});
}

void View3DWindow::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (!view_ || !button) return;
    const double r = devicePixelRatio();
    if (startSurface_ && event->button() == Qt::LeftButton) {
        // Let go over the same surface: its pattern starts there, to the millimetre (one step).
        const std::unique_ptr<SurfaceRef> moving = std::move(startSurface_);
        SurfaceRef surface;
        TPoint2 at;
        OperationResult result = OperationResult::Refused("let go off the surface");
        if (tileController_->SurfacePointAt(Device(event->position().x(), r),
                                            Device(event->position().y(), r), surface, at) &&
            surface.kind == moving->kind && surface.wall == moving->wall && surface.layer == moving->layer)
            result = tileController_->SetTileOrigin(
                surface, {TTileOrigin::Kind::Point, std::round(at.x), std::round(at.y)});
        update();
        if (onTileDropped) onTileDropped(result);
        return;
    }
    view_->MouseUp(*button, Device(event->position().x(), r), Device(event->position().y(), r));
}

void View3DWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (!view_ || !button) return;
    const double r = devicePixelRatio();
    const int x = Device(event->position().x(), r), y = Device(event->position().y(), r);
    // Qt sends the second press of a double click as this event: no drag starts from it.
    view_->MouseDown(*button, x, y, MouseModifiers{.doubleClick = true});
    if (*button == MouseButton::Left) view_->DoubleClick(x + view_->viewOrigin.x, y + view_->viewOrigin.y);
}

// ---- Tile drops ----

void View3DWindow::AcceptTileDrops(DesignController* controller, std::function<TTileTreeNode*()> catalogue) {
    tileController_ = controller;
    catalogue_ = std::move(catalogue);
}

bool View3DWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            return true;
        case QEvent::DragMove:
            dragMoveEvent(static_cast<QDragMoveEvent*>(event));
            return true;
        case QEvent::DragLeave:
            dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
            return true;
        case QEvent::Drop:
            dropEvent(static_cast<QDropEvent*>(event));
            return true;
        default:
            return QOpenGLWindow::event(event);
    }
}

bool View3DWindow::TileDropAllowed(const QDropEvent& event) {
    // One pick tells whether a tile may go there (a wall band or the floor) and what to outline.
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    const double r = devicePixelRatio();
    const bool picked =
        view_ && tileController_ && HasTile(event.mimeData()) &&
        view_->PickSurface(Device(event.position().x(), r), Device(event.position().y(), r), object, layer);
    const SurfaceKind kind = picked ? tileController_->SurfaceOf(object, layer).kind : SurfaceKind::None;
    const bool allowed = kind == SurfaceKind::WallBand || kind == SurfaceKind::Floor;
    if (allowed && layer)
        SetDropTarget(object, object->FindLayer(layer->Name()));
    else
        SetDropTarget(nullptr, -1);
    return allowed;
}

void View3DWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Entered anywhere: the moves then tell where the tile may go.
    if (view_ && tileController_ && HasTile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void View3DWindow::dragMoveEvent(QDragMoveEvent* event) {
    // The answer holds only for this pixel, so every move asks again.
    if (TileDropAllowed(*event))
        event->acceptProposedAction();
    else
        event->ignore(QRect(event->position().toPoint(), QSize(1, 1)));
}

void View3DWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropTarget(nullptr, -1);
    event->accept();
}

void View3DWindow::dropEvent(QDropEvent* event) {
    // The drop lays the surface's objects again: the outline lets go of them first.
    SetDropTarget(nullptr, -1);
    if (!view_ || !tileController_) return event->ignore();
    TTile* tile = DraggedTile(event->mimeData(), catalogue_ ? catalogue_() : nullptr);
    if (!tile) return event->ignore();
    const double r = devicePixelRatio();
    const bool single = (event->modifiers() & Qt::ShiftModifier) != 0 || (singleTilesOn && singleTilesOn());
    const OperationResult result = tileController_->DropTile(tile, Device(event->position().x(), r),
                                                             Device(event->position().y(), r), single);
    event->acceptProposedAction();
    update();
    if (onTileDropped) onTileDropped(result);
}

}  // namespace ardelio
