#pragma once
// The 3D view's own OpenGL window: the view's context provider (compatibility profile, depth and
// stencil), paints its frames and hands it the mouse in device pixels. It lives in the main window
// as a native child window, so that the main window itself is never composed through OpenGL.

#include <QOpenGLWindow>

#include <functional>
#include <memory>

#include "view3d/GLContext.h"
#include "view3d/MyOpenGL.h"

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

namespace ardelio {

class DesignController;
class TTileTreeNode;
struct OperationResult;
struct SurfaceRef;

class View3DWindow : public QOpenGLWindow, public GLContextProvider {
    Q_OBJECT
public:
    View3DWindow();
    ~View3DWindow() override;

    // False on platforms where an OpenGL window cannot live (Qt's offscreen platform).
    static bool CanShow();
    // The widget that shows the window among the parent's widgets (owning it); Qt's container
    // passes it the mouse and the drags.
    static QWidget* Embed(View3DWindow* window, QWidget* parent);

    // None until the window has its context (first shown).
    TMyOpenGL* View() const { return view_.get(); }
    // Called once the view exists, to fill its scene.
    std::function<void(TMyOpenGL&)> onViewCreated;

    // Tiles dragged from the tile list are laid through the controller, found in the catalogue
    // tree; no controller: the view takes no drops.
    void AcceptTileDrops(DesignController* controller, std::function<TTileTreeNode*()> catalogue);
    // Whether every drop lays single tiles (the tile panel's single-tile image is on).
    std::function<bool()> singleTilesOn;
    // After each drop, with what it did (the window shows or hides the tile settings command).
    std::function<void(const OperationResult&)> onTileDropped;

    // Whether the surface a dragged tile would go on is outlined now.
    bool ShowsDropTarget() const { return dropObject_ != nullptr; }
    // Whether a Ctrl+drag is moving a tiled surface's start point (its new place marked).
    bool MovesTileStart() const { return startSurface_ != nullptr; }

    // A frame drawn as the window draws it (drop outline and start marker too), read back; Qt's own
    // grab reads whatever the back buffer holds after the last swap.
    QImage GrabFrame();

    bool MakeCurrent() override;
    void DoneCurrent() override;
    unsigned DefaultFramebuffer() const override;
    int Width() const override;
    int Height() const override;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A window has no handlers of its own for drags: they come through here.
    bool event(QEvent* event) override;

private:
    void dragEnterEvent(QDragEnterEvent* event);
    void dragMoveEvent(QDragMoveEvent* event);
    void dragLeaveEvent(QDragLeaveEvent* event);
    void dropEvent(QDropEvent* event);
    // Whether a tile may go at the event's position: a wall band or the floor is there, which is
    // then outlined as the drop's target.
    bool TileDropAllowed(const QDropEvent& event);
    // The object's layer (by index) outlined as the drop's target; none clears it.
    void SetDropTarget(const TObject3D* object, int layer);
    // The outline of the target layer's faces as the frame shows them.
    void DrawDropTarget();
    // Where a dragged start point would go: a ring with a cross.
    void DrawStartMarker();
    // Paints over the finished frame with Qt's painter, the view's GL state kept.
    template <typename Paint>
    void PaintOverFrame(Paint paint);

    std::unique_ptr<TMyOpenGL> view_;
    DesignController* tileController_ = nullptr;
    std::function<TTileTreeNode*()> catalogue_;
    // The surface under a dragged tile (the view's object and layer index), outlined while the
    // drag is over it.
    const TObject3D* dropObject_ = nullptr;
    int dropLayer_ = -1;
    // The band or floor whose start point a Ctrl+drag moves, and the pointer.
    std::unique_ptr<SurfaceRef> startSurface_;
    QPointF startMarker_;
};

}  // namespace ardelio
