#pragma once
// The 3D view: draws a scene of TObject3D with a camera, three lights, a mirroring floor and
// shadows, compiles its passes into display lists, picks objects, layers and tile faces with the
// selection buffer, lifts elements resting on others and captures its picture.
//
// The view draws through a GLContextProvider it does not own: the app's OpenGL window or the
// offscreen context of the command-line tool and the tests. Every call that touches OpenGL makes
// that context current first; without a usable context the view keeps its state and draws nothing.

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "GlobalClasses/Geometry.h"
#include "platform/Bitmap.h"
#include "platform/Jpeg.h"
#include "view3d/GLContext.h"
#include "view3d/MyOpenGLParameters.h"
#include "view3d/Object3D.h"
#include "view3d/TextureManager.h"

namespace ardelio {

enum class MouseButton { Left, Right, Middle };

// Keys and click kind held during a mouse event.
struct MouseModifiers {
    bool shift = false;
    bool doubleClick = false;  // the second press of a double click
};

class TMyOpenGLBase {
public:
    TMyOpenGLBase(GLContextProvider* context, int width, int height);
    virtual ~TMyOpenGLBase();
    TMyOpenGLBase(const TMyOpenGLBase&) = delete;
    TMyOpenGLBase& operator=(const TMyOpenGLBase&) = delete;

    virtual void SetupViewport() = 0;

    // True when the view has a context and made it current.
    bool MakeCurrent();
    bool HasContext() const { return hasContext_; }

    GLContextProvider* context = nullptr;  // borrowed
    int width = 0, height = 0;             // viewport, pixels
    int fieldOfView = 45;                  // vertical, degrees
    std::unique_ptr<TMyOpenGLParameters> parameters;
    Vector3f lightPosition{};
    int logoTexture = -1;

protected:
    // Graphics state at construction, in the documented order.
    void InitGraphicsState();

private:
    bool hasContext_ = false;
};

class TMyOpenGL : public TMyOpenGLBase {
public:
    using SelectCallback = std::function<void(int base, int layer)>;

    // The context must be current or able to become so; none (or one that fails) leaves a view
    // that keeps its objects and camera but draws and picks nothing.
    TMyOpenGL(GLContextProvider* context, int width, int height);
    ~TMyOpenGL() override;

    void Resize(int newWidth, int newHeight);
    void SetupViewport() override;
    void SetupLights();
    void SetTarget(float x, float y, float z);
    // distance −= 2·steps within [5, 200]; the caller redraws.
    void Zoom(int steps);

    // Owns the object; gives it the next pick base and puts transparent things last. Returns the
    // index at which it was appended (the ordering may have moved it since); none appends nothing.
    int AddObject(std::unique_ptr<TObject3D> object);
    // Removes and deletes the object; false when it is not in the view.
    bool RemoveObject(TObject3D* object);
    TObject3D* FindObject(int pickBase) const;
    // The first object named so ignoring case, or none.
    TObject3D* FindObjectNamed(std::string_view objectName) const;
    void ClearObjects();
    void InvalidateLists();
    void SetMirrorFloor(bool on);
    // Lifts objects that rest on others onto the first element under them.
    void StackObjects();
    // Transparent objects last, glass layers last inside every object.
    void OrderTransparent();

    // One frame: now, or through the redraw request when one is installed (the widget's update).
    void Redraw();
    // Draws one frame into the context's framebuffer now (the widget's paint calls this).
    void RenderFrame();
    // Frames asked for through Redraw (drawn or requested).
    long RedrawCount() const { return redrawCount_; }

    // The picture shown: renders a frame and reads it back (rows from the top).
    Bitmap CaptureBitmap();
    // The picture as a JPEG of the given quality (90 unless the caller says otherwise).
    std::unique_ptr<JpegImage> Capture(int quality = 90);
    int CreateLogoTexture();

    // Mouse events in panel pixels (device pixels, y down).
    void MouseDown(MouseButton button, int x, int y, MouseModifiers modifiers = {});
    void MouseMove(int x, int y, MouseModifiers modifiers = {});
    void MouseUp(MouseButton button, int x, int y, MouseModifiers modifiers = {});
    // Screen position; viewOrigin is subtracted before picking.
    void DoubleClick(int screenX, int screenY);

    // Selects the object and layer under the point; the same one again (or nothing) deselects.
    void PickSelect(int x, int y);
    // The wall or floor layer under the point; false for anything else.
    bool PickSurface(int x, int y, TObject3D*& object, TObject3DLayer*& layer);
    // Face pair of one layer under the point (name/2 − 1), or −1; none = the first layer.
    int PickTileFace(int x, int y, TObject3D* object, TObject3DLayer* layer);
    // The pick name nearest the eye at the point, 0 for none.
    int PickName(int x, int y);
    // Where a scene point (millimetres) appears in the panel (pixels, y down) with the frame's
    // camera; false when the view has no context or the point is outside the depth range.
    bool ScreenPointOf(const Vector3f& point, double& x, double& y);
    // The line of sight through a pixel of the view, as two scene points (millimetres) on it:
    // on the near and on the far plane.
    bool RayAt(int x, int y, Vector3f& nearPoint, Vector3f& farPoint);

    std::vector<std::unique_ptr<TObject3D>> objects;
    // Display lists: sceneList starts a block of two per object (objectLists_), floorList a block
    // of two (the floor into the stencil and the mirror set up; the mirror undone and the floor
    // laid over its reflections); -1 while they are to be built.
    int sceneList = -1, floorList = -1, shadowList = -1;
    bool mirrorFloor = true;
    // The opacity of the floor over its reflections (the design's; lists must be rebuilt after a change).
    float reflectionFactor = kDefaultReflectionFactor;
    bool singleSided = false;
    bool shadows = true;
    int nextPickBase = 250;
    std::unique_ptr<TTextureManager> textureManager;
    int selectedBase = -1;
    int selectedLayer = -1;
    PlanPoint viewOrigin{0, 0};
    SelectCallback onSelect;
    // When set, Redraw asks for a frame through it instead of drawing at once.
    std::function<void()> redrawRequest;

    static constexpr int kPickBaseStep = 250;

private:
    // The frame's projection (near 0.1, far 5000) and camera, as OpenGL matrices.
    void FrameMatrices(double projection[16], double modelView[16]) const;
    // One object's compiled drawing and what the frame needs to cull it.
    struct ObjectLists {
        const TObject3D* object = nullptr;
        unsigned both = 0;   // the faces and their reverse sides (walls: the faces), with pick names
        unsigned front = 0;  // the faces alone: a closed opaque object seen from outside; 0 for others
        double lo[3] = {}, hi[3] = {};  // bounding box in the object's own millimetres
        bool empty = true;              // no faces
        bool inScene = false;
        bool inReflection = false;
    };
    // How an object's box lies for the frame's camera.
    enum class Sight { Outside, Near, Ahead };

    // Eye from the orbit angle and distance, then pan and look-at on the identity model-view.
    void Camera() const;
    void BuildObjectLists();
    // Outside: wholly beyond a side of the view volume of the matrix (projection × model-view).
    // Ahead: in view and wholly beyond the near plane. Near: anything else.
    Sight SightOf(const ObjectLists& entry, const Macierz4x4& projection, const Macierz4x4& modelView) const;
    void DrawObject(const TObject3D& object, bool named) const;
    void DrawFloorPass();
    void DrawSceneList();
    void DrawShadowPass();
    void DrawSelectionBox() const;
    void DrawLogo() const;
    void CompileFloorReflection() const;
    void CompileFloorOverReflection() const;
    void CompileShadow() const;
    // Starts a selection-buffer pick at the point; EndPick answers the nearest name.
    bool BeginPick(int x, int y, std::vector<unsigned>& buffer);
    int EndPick(std::vector<unsigned>& buffer);

    long redrawCount_ = 0;
    std::vector<ObjectLists> objectLists_;
    int sceneListCount_ = 0;
    // The frame's matrices, taken after the camera is set.
    Macierz4x4 frameProjection_, frameView_;
};

// The matrix that flattens everything onto the plane through p0, p1, p2 as seen from the light
// (x, y, z, w); column-major.
std::array<float, 16> ShadowMatrix(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2,
                                   const std::array<float, 4>& light);
// The logo in the corner of the view, 120×34 (rows from the top).
Bitmap LogoPicture();

// Mouse moves since the last redraw, shared by all views; a drag redraws every third move.
int MouseMoveCounter();

}  // namespace ardelio
