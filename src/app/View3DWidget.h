#pragma once
// The 3D view in a window: a QOpenGLWidget that is the view's context provider (compatibility
// profile, depth and stencil), paints its frames and hands it the mouse in device pixels.

#include <QOpenGLWidget>

#include <functional>
#include <memory>

#include "view3d/GLContext.h"
#include "view3d/MyOpenGL.h"

namespace ardelio {

class View3DWidget : public QOpenGLWidget, public GLContextProvider {
    Q_OBJECT
public:
    explicit View3DWidget(QWidget* parent = nullptr);
    ~View3DWidget() override;

    // False on platforms where an OpenGL widget cannot live (Qt's offscreen platform).
    static bool CanShow();

    // None until the widget has its context (first shown).
    TMyOpenGL* View() const { return view_.get(); }
    // Called once the view exists, to fill its scene.
    std::function<void(TMyOpenGL&)> onViewCreated;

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

private:
    std::unique_ptr<TMyOpenGL> view_;
};

}  // namespace ardelio
