#pragma once
// One design and everything that belongs to it: the room, the placed elements, the floor, the
// tiles on its surfaces and its single tiles, what a loaded project still holds, the floor
// mirror's factor, the selection, the plan transform, the undo history and with it the
// unsaved-changes state. What the whole program shares (the list of element databases, the tile
// catalogue) is handed in. Every change goes through DesignController; observers hear of it.

#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "scene/DesignHistory.h"
#include "tiling/PatternLayout.h"

namespace ardelio {

class DDXDraw;
class GLContextProvider;
class TElemBase;
class TElementEx;
class TListaBaz;
class TMyOpenGL;
class TObjectsManager;
class TTilesDBLoader;
class TElementDaneBazowe;

// The application-wide objects a design uses; none of them is owned.
struct DesignServices {
    TListaBaz* databases = nullptr;
    TTilesDBLoader* tiles = nullptr;
};

enum class SurfaceKind {
    None,
    Element,       // a placed element (on the plan or in 3D)
    WallBand,      // one band layer of a wall
    Floor,         // a layer of the floor
    ElementLayer,  // one layer of a placed element in 3D
};

// A selectable thing of the design, by reference into the model: element numbers, wall indices
// and layer names stay valid across undo, loads and rebuilds where pick numbers do not.
struct SurfaceRef {
    SurfaceKind kind = SurfaceKind::None;
    int element = -1;   // Element, ElementLayer: the element's number
    int wall = -1;      // WallBand: the wall's index
    std::string layer;  // WallBand, Floor, ElementLayer: the layer's name
    bool operator==(const SurfaceRef&) const = default;
};

// A point of the room in millimetres (the coordinates of the room's walls).
struct RoomPoint {
    double x = 0;
    double y = 0;
};

// Plan pixel = (millimetres − wall thickness) × scale + offset.
struct PlanTransform {
    float scale = 1;
    float offsetX = 0;
    float offsetY = 0;
    float thickness = 0;
    RoomPoint ToRoom(double px, double py) const;
    void ToPlan(const RoomPoint& point, double& px, double& py) const;
};

// What the tile settings dialog shows of a wall band or the floor, and what it gives back.
struct TTileSettings {
    bool wall = false;        // the band panel is shown
    int tiledBand = 0;        // mm
    int decorBand = 0;        // mm
    int paintedBand = 0;      // mm, the rest of 2600
    bool groutShown = false;  // the surface has a registered tile
    int groutWidth = 0;       // picture pixels
    Colour groutColour = colours::White;
    // With groutShown: how the surface's tiles are set out.
    TileLayout layout = TileLayout::Straight;
    TTileOrigin origin = {};
};

// A wall's inner line in room millimetres, and its length.
struct WallLine {
    RoomPoint from;
    RoomPoint to;
    double length = 0;
};

// Where the room lies on the plan, in plan pixels along one axis.
struct PlanSpan {
    float from = 0;
    float to = 0;
};

// What the window listens to. Every call comes after the change is complete.
class DesignObserver {
public:
    virtual ~DesignObserver() = default;
    virtual void RoomChanged() {}
    virtual void ElementsChanged() {}
    virtual void SelectionChanged() {}
    virtual void TilesChanged() {}
    virtual void PlanTransformChanged() {}
    virtual void UnsavedChanged(bool /*unsaved*/) {}
    virtual void UndoChanged(bool /*canUndo*/, bool /*canRedo*/) {}
};

// Change flags handed to Design::Notify.
enum DesignChange : unsigned {
    kChangeRoom = 1,
    kChangeElements = 2,
    kChangeSelection = 4,
    kChangeTiles = 8,
    kChangePlanTransform = 16,
};

class Design {
public:
    // The undo history keeps at least this many steps.
    static constexpr int kUndoLimit = DesignHistory::kLimit;

    explicit Design(DesignServices services = {});
    ~Design();
    Design(const Design&) = delete;
    Design& operator=(const Design&) = delete;

    const DesignServices& Services() const { return services_; }
    // The model inside: for the controller, the project and report code and tests.
    TObjectsManager& Scene() { return *scene_; }
    const TObjectsManager& Scene() const { return *scene_; }

    // ---- Surfaces the window lends ----

    // The plan surface (owned); the plan is drawn again on it.
    void SetPlanSurface(std::unique_ptr<DDXDraw> surface);
    DDXDraw* PlanSurface() const;
    // A 3D view owned by the window; it must outlive its use here (none lets go of it).
    void AttachView(TMyOpenGL* view);
    // A view the design owns, with its context (offscreen work).
    void OwnView(std::unique_ptr<TMyOpenGL> view, std::unique_ptr<GLContextProvider> context = nullptr);
    TMyOpenGL* View() const;

    // ---- What the design holds ----

    bool HasRoom() const;
    int WallCount() const;
    // Largest x and y of the room's wall points (0 without a room).
    RoomPoint RoomExtent() const;
    PlanTransform Plan() const;
    // The inner lines of the walls, in the walls' order.
    std::vector<WallLine> WallLines() const;
    // The room's extent on the plan surface along x and y (what the rulers show).
    PlanSpan PlanSpanX() const;
    PlanSpan PlanSpanY() const;
    // Elements by number, in the order they were placed (a deleted one keeps its number and
    // gives none; a load or a new room numbers them anew).
    int ElementNumbers() const { return static_cast<int>(numbered_.size()); }
    TElementEx* Element(int number) const;
    bool HasElement(int number) const { return Element(number) != nullptr; }
    // What the catalogue says of a placed element (none for no element): what widgets read.
    const TElementDaneBazowe* ElementData(int number) const;
    int NumberOf(const TElementEx* element) const;
    // The element's centre in room millimetres; false when it has no position.
    bool ElementPosition(int number, RoomPoint& at) const;
    const SurfaceRef& Selection() const { return selection_; }
    float ReflectionFactor() const;
    // Whether placed elements are kept from colliding, and whether the plan draws guide lines.
    bool CollisionControl() const;
    bool TrackLines() const;
    // Whether loads ignore the elements catalogue a project was made with.
    bool IgnoresCatalogueVersion() const;
    // The elements catalogue new elements come from (to read it: groups, elements, pictures).
    TElemBase* ElementsCatalogue() const;
    // The project file the design was loaded from or saved to ("" for a new one).
    const std::string& FileName() const { return fileName_; }

    // ---- Undo ----

    bool CanUndo() const { return history_.CanUndo(); }
    // Steps done since the history began (what Undo can take back).
    int StepsDone() const { return history_.StepsDone(); }
    bool CanRedo() const { return history_.CanRedo(); }
    // Whether the design differs from what was last loaded, saved or made new.
    bool Unsaved() const { return history_.Unsaved(); }

    // ---- Observers ----

    void Subscribe(DesignObserver* observer);
    void Unsubscribe(DesignObserver* observer);

private:
    friend class DesignController;
    friend class DesignHistory;

    // Numbering: appended for a new element; rebuilt from the scene's order after a load.
    void NumberNewElement(TElementEx* element);
    void NumberAllElements();
    void ForgetElement(const TElementEx* element);
    // For every number the element's position in the scene's list (−1: deleted); and back.
    std::vector<int> NumberingSnapshot() const;
    void RestoreNumbering(const std::vector<int>& positions);

    void SetSelection(const SurfaceRef& selection) { selection_ = selection; }
    void Notify(unsigned changes);
    // A copy: an observer may unsubscribe while it is told.
    std::vector<DesignObserver*> Observers() const { return observers_; }
    // An element taken out by an undo step comes back under its number.
    void RenumberElement(int number, TElementEx* element);

    DesignHistory& History() { return history_; }

    DesignServices services_;
    std::unique_ptr<TObjectsManager> scene_;
    std::vector<TElementEx*> numbered_;
    SurfaceRef selection_;
    std::string fileName_;
    std::vector<DesignObserver*> observers_;
    DesignHistory history_{*this};
};

}  // namespace ardelio
