#pragma once
// Elements of the furniture catalogue: the catalogue's own element (base data, textures it may
// wear, plan picture, preview and 3D model loaded on first use) and the element placed in a room
// (position, angle, rotated and highlighted plan bitmap, regions, collision tests).

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "catalogue/Guid.h"
#include "platform/Bitmap.h"
#include "platform/Region.h"
#include "view3d/Object3D.h"

namespace ardelio {

class TElemBase;

// A texture of the elements catalogue (table TEKSTURY). The tile catalogue's textures derive from it.
class TTeksturaElementu {
public:
    TTeksturaElementu() = default;
    virtual ~TTeksturaElementu() = default;

    int ID = -1;
    std::string group;
    std::string name;
    std::string picturePath;  // data folder + "kolory/" + PATH + ".jpg"
    std::string previewPath;  // data folder + "kolory/preview/" + PATH + ".jpg"
    bool previewFetchFailed = false;
    float width = 0;
    float height = 0;
    int colour = -1;
    int imageIndex = -1;
};

// One texture an element (or a room surface) may wear.
struct TDaneTeksturyObiektu {
    bool isColour = false;
    std::string layerName;  // "" = every layer
    TTeksturaElementu* texture = nullptr;
    bool isDefault = false;
};

class TTeksturyObiektu {
public:
    TTeksturyObiektu() = default;
    virtual ~TTeksturyObiektu() = default;
    TTeksturyObiektu(const TTeksturyObiektu&) = delete;
    TTeksturyObiektu& operator=(const TTeksturyObiektu&) = delete;

    // False for a null texture; the layer name is trimmed and "*" stands for every layer ("").
    bool AddTexture(TTeksturaElementu* texture, bool isDefault, std::string_view layerName);
    void ClearTextures() { entries_.clear(); }
    int TextureCount() const { return static_cast<int>(entries_.size()); }
    TDaneTeksturyObiektu* Entry(int index) const;

    TDaneTeksturyObiektu* TextureForLayer(std::string_view layerName) const;
    TDaneTeksturyObiektu* FindByFileName(std::string_view name) const;
    TDaneTeksturyObiektu* FindByFileNameAndSize(std::string_view name, int width, int height) const;
    TDaneTeksturyObiektu* FindByLayerAndId(std::string_view layerName, int textureId) const;

private:
    std::vector<std::unique_ptr<TDaneTeksturyObiektu>> entries_;
};

// Placement kinds (column ORDER).
enum : std::uint8_t {
    kPlacementOrdinary = 0,
    kPlacementOrdinary1 = 1,
    kPlacementNoCollision = 2,  // rugs: nothing collides with them, no shadow
    kPlacementInWall = 3,       // doors, windows
};

class TElementDaneBazowe {
public:
    float width = 0;   // S, mm
    float depth = 0;   // G, mm
    float height = 0;  // W, mm
    std::string path;
    std::string folder;  // catalogue data folder, with trailing "/"
    int ID = -1;
    std::string producer;
    std::string group;  // decimal text of the group identifier
    std::string name;
    std::string description;
    float price = 0;
    float mountingHeight = 0;  // mm above the floor
    bool restsOnOthers = false;
    std::uint8_t placementKind = kPlacementOrdinary;
    std::uint32_t databaseChecksum = 0;
};

class TElement {
public:
    TElement();
    explicit TElement(const Guid& catalogueIdentity);
    virtual ~TElement();
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    virtual bool LoadPlanPicture();
    virtual bool LoadPreview(int width, int height);
    virtual bool LoadModel();
    virtual TElementDaneBazowe* BaseData();
    virtual Bitmap* Preview();
    virtual TObject3D* Model();

    Bitmap* PlanPicture();
    std::unique_ptr<Bitmap> LoadLargePreview();

    TTeksturyObiektu& ObjectTextures() { return objectTextures_; }
    const TTeksturyObiektu& ObjectTextures() const { return objectTextures_; }
    const Guid& CatalogueIdentity() const { return catalogueIdentity_; }
    void SetCatalogueIdentity(const Guid& identity) { catalogueIdentity_ = identity; }

    bool PreviewFailed() const { return previewFailed_; }
    bool LargePreviewFailed() const { return largePreviewFailed_; }
    bool ModelFailed() const { return modelFailed_; }
    bool PlanPictureFailed() const { return planPictureFailed_; }

    // Which of an element's files a look-up is for.
    enum class FileKind { Preview, PlanPicture, Model, LargePreview };
    // The local file of that kind after the look-up (numbered folder, downloads), "" when none.
    std::string LocateFile(FileKind kind);

    // Where a file of that kind of an element with that catalogue PATH and ID lives below the
    // data folder, and the names the catalogue server is asked for (by Download, which
    // lower-cases them). The numbered name is both the local fallback and the second name
    // asked for; "" for the large preview and for an element without an ID. nullopt when the
    // PATH leads outside the data folder or is empty.
    struct FileNames {
        std::string local;
        std::string remote;
        std::string numbered;
    };
    static std::optional<FileNames> NamesOf(FileKind kind, std::string_view path, int id);

    // What loading the list's preview needs, copied from the element: a worker loads from it
    // while the catalogue may change or go.
    struct PreviewSource {
        std::string folder;
        std::string path;
        int id = -1;
        bool failed = false;  // its download was refused in this run
    };
    PreviewSource SourceOfPreview();
    PreviewSource SourceOfLargePreview();
    // LoadPreview without the element, safe on any thread: the preview fitted into
    // width × height, null when there is none; source.failed comes back true when the download
    // was refused.
    static std::unique_ptr<Bitmap> LoadPreview(PreviewSource& source, int width, int height);
    // LoadLargePreview without the element, safe on any thread, as LoadPreview.
    static std::unique_ptr<Bitmap> LoadLargePreview(PreviewSource& source);

protected:
    std::unique_ptr<TElementDaneBazowe> baseData_;
    std::unique_ptr<TObject3D> model_;
    std::unique_ptr<Bitmap> planPicture_;
    std::unique_ptr<Bitmap> preview_;
    bool previewFailed_ = false;
    bool largePreviewFailed_ = false;
    bool modelFailed_ = false;
    bool planPictureFailed_ = false;
    TTeksturyObiektu objectTextures_;
    Guid catalogueIdentity_;
};

// A list of elements that does not own them.
class TElementLista {
public:
    TElementLista() = default;
    virtual ~TElementLista() = default;
    TElementLista(const TElementLista&) = delete;
    TElementLista& operator=(const TElementLista&) = delete;

    virtual void Clear() { items_.clear(); }
    virtual bool Remove(TElement* element);

    bool Add(TElement* element);
    int Count() const { return static_cast<int>(items_.size()); }
    TElement* Item(int index) const;
    int IndexOf(const TElement* element) const;
    // By name with its trailing number taken as a number ("A 2" before "A 10").
    void SortNatural();
    void CapitalizeNames();

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    std::vector<TElement*> items_;
};

// The catalogue's list: it owns its elements.
class TElementsManagment : public TElementLista {
public:
    TElementsManagment() = default;
    ~TElementsManagment() override;
    void Clear() override;
    bool Remove(TElement*) override { return false; }
    // Takes the element out of the list and hands it over; none when it is not in the list.
    std::unique_ptr<TElement> Release(TElement* element);
};

// An element placed in a room.
class TElementEx : public TElement {
public:
    explicit TElementEx(TElement* catalogueElement);
    ~TElementEx() override;

    bool LoadPlanPicture() override;
    bool LoadPreview(int width, int height) override;
    bool LoadModel() override;
    TElementDaneBazowe* BaseData() override;
    Bitmap* Preview() override;
    TObject3D* Model() override;

    TElement* CatalogueElement() const { return catalogueElement_; }

    // Degrees; a value above 359 is reduced by 360.
    void SetAngle(float degrees);
    float Angle() const { return angle; }

    // The plan picture scaled, turned and highlighted for the scale; nullptr when there is none.
    Bitmap* PlanBitmap(float scale);
    Bitmap* CurrentPlanBitmap() const { return planBitmap_.get(); }

    Region* ShapeRegion();
    Region* PlacedRegion();
    void MoveRegion(int dx, int dy);
    // Puts the element at a plan position; its placed region follows at once.
    void SetPlanPosition(float px, float py);
    bool HitTest(int x, int y) const;
    // (hit when moved along x, hit when moved along y)
    std::pair<bool, bool> CollisionWith(const Region& other, const TElementEx* otherElement, int dx, int dy);
    bool InsideRegion(const Region& region, int dx, int dy);
    bool SaveToStream(ByteStream* stream) const;

    bool RestsOnOthers();
    float Top() { return elevation + height; }

    static constexpr float Unset() { return std::bit_cast<float>(0xFFFFFFFFu); }
    bool PositionSet() const { return std::bit_cast<std::uint32_t>(x) != 0xFFFFFFFFu; }

    float angle = 0;
    float cachedAngle = 360;
    int cachedWidth = 0;
    int cachedHeight = 0;
    float cachedScale = 1;
    std::uint8_t cachedHighlight = 0;
    float width = 0;
    float depth = 0;
    float height = 0;
    float x = Unset();
    float y = Unset();
    float elevation = 0;
    bool selected = false;
    bool colliding = false;
    bool modelDirty = true;
    TObject3D* sceneObject = nullptr;  // the scene's; it manages its life
    bool texturesApplied = false;
    std::unique_ptr<std::vector<std::string>> chosenTextures;

private:
    void RebuildRegions();
    bool RenderPlanBitmap(float scale, std::uint8_t highlight);

    TElement* catalogueElement_;
    std::unique_ptr<Bitmap> planBitmap_;
    std::unique_ptr<Region> shapeRegion_;
    std::unique_ptr<Region> placedRegion_;
};

// Resting elements last; among the others the higher tops later; alike ones in the order given.
void SortForDrawing(std::vector<TElementEx*>& elements);

// What a drag from the elements list to the plan carries.
class TDragElement {
public:
    explicit TDragElement(TElement* element = nullptr) : element(element) {}
    ~TDragElement();
    TDragElement(const TDragElement&) = delete;
    TDragElement& operator=(const TDragElement&) = delete;

    std::function<void(TDragElement&)> onEndDrag;
    TElement* element = nullptr;
    bool dropAllowed = false;
    bool placed = false;
};

}  // namespace ardelio
