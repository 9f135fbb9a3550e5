/*
 * Finds, fetches and loads the files of catalogue elements, and keeps the drawing and collision
 * state of elements placed on a plan. TElement creates its base data on first use and resolves
 * each file kind through NamesOf and LocateFileOf. That look-up tries a case-insensitive search in
 * the data folder, then the numbered folder, then downloads from the catalogue server, and a
 * per-kind flag stops further download attempts after a refusal. TElementEx forwards loading to
 * its catalogue element and turns that element's plan picture into a scaled, rotated and
 * highlighted bitmap; the bitmap's shape region, placed at the element's position, serves hit and
 * collision tests. TElementLista holds elements without owning them and sorts them by name and
 * trailing number, while TElementsManagment owns and deletes them.
 */
#include "catalogue/Element.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/UserCatalogue.h"
#include "net/NetModule.h"
#include "platform/BitmapUtils.h"
#include "platform/Paths.h"
#include "platform/Picture.h"
#include "view3d/Object3DLayer.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

// Errors are collected into a local error_code and dropped, so a folder that cannot be made only
// shows up later, when the download or the file check fails.
void MakeParentFolder(const std::string& path) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
}

std::string Slashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Reads a picture by its lower-cased extension; anything else, or a damaged file, gives none.
std::unique_ptr<Bitmap> ReadPictureByExtension(const std::string& path) {
    // Both the empty path that LocateFileOf returns for "no file" and a path that no longer exists
    // give null before any decoding is tried.
    if (path.empty() || !FileExists(path)) return nullptr;
    const std::string extension = LowerAscii(fs::path(path).extension().string());
    if (extension != ".jpg" && extension != ".bmp") return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    // A file that decodes to an empty bitmap counts as unreadable, so callers never receive a
    // zero-sized picture.
    if (!ReadPictureFile(path, *bitmap) || bitmap->IsEmpty()) return nullptr;
    return bitmap;
}

// Without a network module there is nothing to ask, so the look-up falls through as if the server
// had refused.
bool DownloadInto(std::string_view remoteName, const std::string& localPath) {
    TNetModule* module = NetModule();
    if (!module) return false;
    MakeParentFolder(localPath);
    // Success needs both the module's report and the file actually being on disk afterwards.
    return module->Download(remoteName, localPath) && FileExists(localPath);
}

struct FileLookup {
    const char* subfolder;
    const char* remoteFolder;
    const char* alternative;
    const char* extension;
};

// Each kind maps to its local subfolder, its upper-case server folder, its name inside a numbered
// folder (none for the large preview), and the extension given to the catalogue PATH.
FileLookup LookupOf(TElement::FileKind kind) {
    switch (kind) {
        case TElement::FileKind::Preview:
            return {"preview", "PREVIEW/", "PREVIEW/PREVIEW.JPG", ".jpg"};
        case TElement::FileKind::PlanPicture:
            return {"2d", "2D/", "2D/2D.JPG", ".jpg"};
        case TElement::FileKind::LargePreview:
            return {"bigpreview", "BIGPREVIEW/", nullptr, ".jpg"};
        case TElement::FileKind::Model:
            // Model breaks out of the switch so that it, and any value outside the four cases,
            // takes the 3D entry after it.
            break;
    }
    return {"3d", "3D/", "3D/3D.DWX", ".dwx"};
}

// The local file of that kind (numbered folder, downloads), "" when none; failed keeps a refused
// download from being asked for again.
std::string LocateFileOf(TElement::FileKind kind, const std::string& folder, const std::string& path, int id,
                         bool& failed) {
    // An element with no data folder has nowhere to look or download to.
    if (folder.empty()) return {};
    const auto names = TElement::NamesOf(kind, path, id);
    if (!names) return {};
    // The local name is joined to the folder only after it passes SafeJoin, so no download ever
    // writes outside the data folder.
    const auto local = SafeJoin(folder, names->local);
    if (!local) return {};
    // The plain local name is tried first, then the numbered folder, and the server is consulted
    // only when neither exists on disk.
    if (auto found = FindFileIgnoringCase(folder, names->local)) return *found;
    if (!names->numbered.empty()) {
        if (auto numbered = FindFileIgnoringCase(folder, names->numbered)) return *numbered;
    }
    // The user's imported elements have no server to fetch from.
    if (failed || IsUserCatalogueId(id)) return {};
    // For the preview of PATH Chairs\Oak.dwx with ID 42, this first asks for
    // PREVIEW/CHAIRS/OAK.JPG and then 42/PREVIEW/PREVIEW.JPG, and both are saved to
    // preview/Chairs/Oak.jpg.
    if (DownloadInto(names->remote, *local)) return *local;
    if (!names->numbered.empty() && DownloadInto(names->numbered, *local)) return *local;
    // The flag is set only after both server names fail; the caller stores it back on the element.
    failed = true;
    return {};
}

}  // namespace

// ---- TTeksturyObiektu ----

bool TTeksturyObiektu::AddTexture(TTeksturaElementu* texture, bool isDefault, std::string_view layerName) {
    // A null texture adds no entry, so every stored entry starts with a texture.
    if (!texture) return false;
    auto entry = std::make_unique<TDaneTeksturyObiektu>();
    std::string_view layer = TrimBlanks(layerName);
    // Blanks around the name are trimmed first, so " * " also becomes the every-layer entry.
    entry->layerName = layer == "*" ? std::string() : std::string(layer);
    entry->texture = texture;
    entry->isDefault = isDefault;
    entries_.push_back(std::move(entry));
    return true;
}

TDaneTeksturyObiektu* TTeksturyObiektu::Entry(int index) const {
    // Out-of-range indices, negative ones included, give null instead of indexing the vector.
    if (index < 0 || index >= TextureCount()) return nullptr;
    return entries_[static_cast<std::size_t>(index)].get();
}

// Among the entries that match, a default one wins; otherwise the first match is returned.
TDaneTeksturyObiektu* TTeksturyObiektu::TextureForLayer(std::string_view layerName) const {
    TDaneTeksturyObiektu* first = nullptr;
    TDaneTeksturyObiektu* lastDefault = nullptr;
    for (const auto& entry : entries_) {
        if (!entry->texture) continue;
        // An every-layer entry counts only while no default has been found. For example, with
        // layer A (not default) followed by an every-layer default, asking for A returns the
        // every-layer entry, because a default wins over the first match.
        const bool matches = entry->layerName == layerName || (entry->layerName.empty() && !lastDefault);
        if (!matches) continue;
        if (!first) first = entry.get();
        if (entry->isDefault) lastDefault = entry.get();
    }
    return lastDefault ? lastDefault : first;
}

// Only the file stem of the picture path is compared, case-insensitively, so "oak" matches
// ".../kolory/OAK.jpg".
TDaneTeksturyObiektu* TTeksturyObiektu::FindByFileName(std::string_view name) const {
    for (const auto& entry : entries_)
        if (entry->texture && EqualsIgnoringCase(FileStem(entry->texture->picturePath), name))
            return entry.get();
    return nullptr;
}

// An exact size match wins; otherwise the first entry with the right name is returned, even when
// its size differs.
TDaneTeksturyObiektu* TTeksturyObiektu::FindByFileNameAndSize(std::string_view name, int width,
                                                              int height) const {
    TDaneTeksturyObiektu* firstByName = nullptr;
    for (const auto& entry : entries_) {
        if (!entry->texture || !EqualsIgnoringCase(FileStem(entry->texture->picturePath), name)) continue;
        if (!firstByName) firstByName = entry.get();
        // The texture's float size is truncated to int before comparing, so a 512.7-wide texture
        // matches a width of 512.
        if (static_cast<int>(entry->texture->width) == width &&
            static_cast<int>(entry->texture->height) == height)
            return entry.get();
    }
    return firstByName;
}

// Among the entries with this texture ID, the last one whose layer matches wins. An every-layer
// entry is taken only while nothing has been found yet, so it serves as the fallback.
TDaneTeksturyObiektu* TTeksturyObiektu::FindByLayerAndId(std::string_view layerName, int textureId) const {
    TDaneTeksturyObiektu* found = nullptr;
    for (const auto& entry : entries_) {
        if (!entry->texture || entry->texture->ID != textureId) continue;
        if (EqualsIgnoringCase(entry->layerName, layerName) || (entry->layerName.empty() && !found))
            found = entry.get();
    }
    return found;
}

// ---- TElement ----

TElement::TElement() : catalogueIdentity_(Guid::Create()) {}

// Keeps the given identity instead of creating a new one.
TElement::TElement(const Guid& catalogueIdentity) : catalogueIdentity_(catalogueIdentity) {}

TElement::~TElement() = default;

// The base data is created empty on first access, so this never returns null for a TElement.
TElementDaneBazowe* TElement::BaseData() {
    if (!baseData_) baseData_ = std::make_unique<TElementDaneBazowe>();
    return baseData_.get();
}

// Unlike Model and PlanPicture, this does not load; it stays null until LoadPreview succeeds.
Bitmap* TElement::Preview() {
    return preview_.get();
}

TObject3D* TElement::Model() {
    // On each call while no model is held, the file look-up runs again, but a refused download is
    // not retried.
    if (!model_) LoadModel();
    return model_.get();
}

Bitmap* TElement::PlanPicture() {
    if (!planPicture_) LoadPlanPicture();
    return planPicture_.get();
}

// Static and independent of any element, so workers can compute names from copied data.
std::optional<TElement::FileNames> TElement::NamesOf(FileKind kind, std::string_view path, int id) {
    if (path.empty()) return std::nullopt;
    const FileLookup lookup = LookupOf(kind);
    // The catalogue PATH takes the kind's extension, and backslashes become slashes so the names
    // work both as local paths and as server names.
    const std::string name = Slashes(ChangeFileExt(path, lookup.extension));
    // A path from the catalogue that leads elsewhere means the element has no such file.
    if (!SafeJoin(".", name)) return std::nullopt;
    FileNames names{std::string(lookup.subfolder) + "/" + name, lookup.remoteFolder + UpperAscii(name), {}};
    // A negative ID means there is no numbered folder, and the large preview has no alternative
    // name, so numbered stays "".
    if (id >= 0 && lookup.alternative) names.numbered = std::to_string(id) + "/" + lookup.alternative;
    return names;
}

std::string TElement::LocateFile(FileKind kind) {
    TElementDaneBazowe* data = BaseData();
    // Picks the failure flag of this kind by reference, so a refused download is remembered on the
    // element itself.
    bool& failed = kind == FileKind::Preview        ? previewFailed_
                   : kind == FileKind::PlanPicture  ? planPictureFailed_
                   : kind == FileKind::LargePreview ? largePreviewFailed_
                                                    : modelFailed_;
    return LocateFileOf(kind, data->folder, data->path, data->ID, failed);
}

TElement::PreviewSource TElement::SourceOfPreview() {
    const TElementDaneBazowe* data = BaseData();
    // The strings are copied, so a worker holding the source does not depend on the element
    // staying alive.
    return {data->folder, data->path, data->ID, previewFailed_};
}

std::unique_ptr<Bitmap> TElement::LoadPreview(PreviewSource& source, int width, int height) {
    auto picture = ReadPictureByExtension(
        LocateFileOf(FileKind::Preview, source.folder, source.path, source.id, source.failed));
    if (!picture) return nullptr;
    const int w = picture->Width(), h = picture->Height();
    double factor = 1;
    // The side that overshoots its bound by more decides the factor, and pictures are only ever
    // shrunk. A 400×300 picture into 200×200 overshoots by 100 and 200, so factor 0.5 gives
    // 200×150; a 150×100 picture overshoots by neither and keeps factor 1.
    if (h - height >= w - width) {
        if (h - height > 0) factor = static_cast<double>(height) / h;
    } else if (w - width > 0) {
        factor = static_cast<double>(width) / w;
    }
    const int fitWidth = static_cast<int>(std::floor(w * factor));
    const int fitHeight = static_cast<int>(std::floor(h * factor));
    // A bound of zero or less gives a zero-sized result, which is reported as no preview.
    if (fitWidth <= 0 || fitHeight <= 0) return nullptr;
    // An unscaled picture is returned as it is, skipping the resampling.
    if (fitWidth == w && fitHeight == h) return picture;
    return std::make_unique<Bitmap>(ResampledLanczos3(*picture, fitWidth, fitHeight));
}

bool TElement::LoadPreview(int width, int height) {
    // An existing preview is kept whatever size is asked for now.
    if (preview_) return true;
    PreviewSource source = SourceOfPreview();
    preview_ = LoadPreview(source, width, height);
    // The copied flag is written back so the element remembers a refusal made during this load.
    previewFailed_ = source.failed;
    return preview_ != nullptr;
}

bool TElement::LoadPlanPicture() {
    if (planPicture_) return true;
    auto picture = ReadPictureByExtension(LocateFile(FileKind::PlanPicture));
    if (!picture) return false;
    // White is made transparent so that the picture's background does not cover the plan.
    picture->transparent = true;
    picture->transparentColour = colours::White;
    planPicture_ = std::move(picture);
    return true;
}

bool TElement::LoadModel() {
    // The model is loaded only once; a second call reports false even though a model is present.
    if (model_) return false;
    const std::string path = LocateFile(FileKind::Model);
    if (path.empty()) return false;
    auto model = std::make_unique<TObject3D>();
    if (!model->LoadFromFile(path)) return false;
    const TElementDaneBazowe* data = BaseData();
    // The model remembers the file it was read from, but is named after the catalogue PATH.
    model->fileName = path;
    model->name = data->path;
    // The catalogue size is passed in width, depth, height order.
    PrepareElementModel(*model, Vector3f{data->width, data->depth, data->height});
    model_ = std::move(model);
    return true;
}

TElement::PreviewSource TElement::SourceOfLargePreview() {
    const TElementDaneBazowe* data = BaseData();
    return {data->folder, data->path, data->ID, largePreviewFailed_};
}

std::unique_ptr<Bitmap> TElement::LoadLargePreview(PreviewSource& source) {
    return ReadPictureByExtension(
        LocateFileOf(FileKind::LargePreview, source.folder, source.path, source.id, source.failed));
}

std::unique_ptr<Bitmap> TElement::LoadLargePreview() {
    PreviewSource source = SourceOfLargePreview();
    auto picture = LoadLargePreview(source);
    // Like LoadPreview, the refusal flag is copied back; the picture itself is handed to the
    // caller rather than kept.
    largePreviewFailed_ = source.failed;
    return picture;
}

// ---- TElementLista ----

bool TElementLista::Remove(TElement* element) {
    // Only the first occurrence is removed, so a pointer added twice stays once.
    const auto it = std::find(items_.begin(), items_.end(), element);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

bool TElementLista::Add(TElement* element) {
    // Null is refused, but the same element may be added more than once.
    if (!element) return false;
    items_.push_back(element);
    return true;
}

TElement* TElementLista::Item(int index) const {
    // Out-of-range indices, negative ones included, give null.
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

int TElementLista::IndexOf(const TElement* element) const {
    const auto it = std::find(items_.begin(), items_.end(), element);
    // Returns the position of the first occurrence, or -1 when the element is absent.
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

namespace {

// Sort key: the name with its last run of digits removed, and those digits as a number, compared
// after the text.
struct NaturalKey {
    std::u32string text;  // collation key of the name without its last run of digits
    double number = 0;
};

// Polish letters sort right after their base letter.
std::u32string CollationKey(std::string_view upper) {
    static constexpr std::pair<char32_t, char32_t> kPolish[] = {
        {U'Ą', U'A'}, {U'Ć', U'C'}, {U'Ę', U'E'}, {U'Ł', U'L'}, {U'Ń', U'N'},
        {U'Ó', U'O'}, {U'Ś', U'S'}, {U'Ź', U'Z'}, {U'Ż', U'Z'},
    };
    std::u32string key;
    for (std::size_t i = 0; i < upper.size();) {
        auto [c, length] = DecodeUtf8(upper, i);
        // A decode that reports no length still advances one byte, so malformed UTF-8 cannot stall
        // the loop.
        i += length ? length : 1;
        // Each code point weighs four times its value, which leaves room for the Polish letters to
        // fall between two base letters.
        char32_t weight = c * 4;
        for (std::size_t p = 0; p < std::size(kPolish); ++p)
            if (kPolish[p].first == c) weight = kPolish[p].second * 4 + 1 + (c == U'Ż' ? 1 : 0);
        key.push_back(weight);
    }
    return key;
}

NaturalKey KeyOf(const std::string& name) {
    NaturalKey key;
    std::size_t end = name.size();
    // Skips the trailing non-digits back to the last digit; in "Chair 10 B" the scan stops after
    // "10".
    while (end > 0 && !(name[end - 1] >= '0' && name[end - 1] <= '9'))
        --end;
    std::string text = name;
    if (end > 0) {
        std::size_t begin = end;
        while (begin > 0 && name[begin - 1] >= '0' && name[begin - 1] <= '9')
            --begin;
        key.number = std::strtod(name.substr(begin, end - begin).c_str(), nullptr);
        // The digits are cut out and the rest is joined, so "Chair 10 B" gives the number 10 and
        // the text "Chair  B". A name without digits keeps its whole text and the number 0.
        text = name.substr(0, begin) + name.substr(end);
    }
    // The text is upper-cased with the Polish rules before weighing, so case does not affect the
    // order.
    key.text = CollationKey(UpperCasePolish(text));
    return key;
}

}  // namespace

void TElementLista::SortNatural() {
    std::vector<NaturalKey> keys;
    keys.reserve(items_.size());
    // Keys are computed once per element rather than on every comparison.
    for (TElement* element : items_)
        keys.push_back(KeyOf(element->BaseData()->name));
    // Stable, as the exchange sort it stands for: equal keys keep their order.
    std::vector<std::size_t> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted instead of pointers so each comparison can read the precomputed keys.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (keys[a].text != keys[b].text) return keys[a].text < keys[b].text;
        return keys[a].number < keys[b].number;
    });
    std::vector<TElement*> sorted;
    sorted.reserve(items_.size());
    for (std::size_t i : order)
        sorted.push_back(items_[i]);
    items_ = std::move(sorted);
}

void TElementLista::CapitalizeNames() {
    for (TElement* element : items_) {
        // Renames in place through the base data, so every list sharing these elements sees the
        // change.
        std::string& name = element->BaseData()->name;
        if (name.empty()) continue;
        const auto [c, length] = DecodeUtf8(name, 0);
        std::string first;
        // Only the first code point is upper-cased, which keeps multi-byte Polish initials such as
        // "ł" whole.
        AppendUtf8(first, UpperCasePolish(c));
        name = first + name.substr(length ? length : 1);
    }
}

TElementsManagment::~TElementsManagment() {
    // Qualified, so this class's Clear runs and deletes the owned elements.
    TElementsManagment::Clear();
}

void TElementsManagment::Clear() {
    // The list owns its elements, so each one is deleted before the pointers are dropped.
    for (TElement* element : items_)
        delete element;
    items_.clear();
}

std::unique_ptr<TElement> TElementsManagment::Release(TElement* element) {
    const auto it = std::find(items_.begin(), items_.end(), element);
    if (it == items_.end()) return nullptr;
    items_.erase(it);
    // Ownership passes to the caller, so the element outlives its removal from the list.
    return std::unique_ptr<TElement>(element);
}

// ---- TElementEx ----

TElementEx::TElementEx(TElement* catalogueElement) : catalogueElement_(catalogueElement) {
    // A placed element starts with its catalogue element's size, and its elevation starts at the
    // catalogue mounting height.
    if (catalogueElement_) {
        const TElementDaneBazowe* data = catalogueElement_->BaseData();
        width = data->width;
        depth = data->depth;
        height = data->height;
        elevation = data->mountingHeight;
        catalogueIdentity_ = catalogueElement_->CatalogueIdentity();
    }
}

TElementEx::~TElementEx() = default;

bool TElementEx::LoadPlanPicture() {
    return catalogueElement_ && catalogueElement_->LoadPlanPicture();
}

bool TElementEx::LoadPreview(int w, int h) {
    return catalogueElement_ && catalogueElement_->LoadPreview(w, h);
}

bool TElementEx::LoadModel() {
    return catalogueElement_ && catalogueElement_->LoadModel();
}

TElementDaneBazowe* TElementEx::BaseData() {
    // Without a catalogue element there is no base data, unlike TElement, which always creates
    // some.
    return catalogueElement_ ? catalogueElement_->BaseData() : nullptr;
}

Bitmap* TElementEx::Preview() {
    return catalogueElement_ ? catalogueElement_->Preview() : nullptr;
}

TObject3D* TElementEx::Model() {
    return catalogueElement_ ? catalogueElement_->Model() : nullptr;
}

bool TElementEx::RestsOnOthers() {
    const TElementDaneBazowe* data = BaseData();
    // A placed element without catalogue data counts as standing on the floor.
    return data && data->restsOnOthers;
}

void TElementEx::SetAngle(float degrees) {
    // Only one 360 is taken off, so 360 becomes 0 and 719 becomes 359, while negative angles pass
    // unchanged.
    if (degrees > 359) degrees -= 360;
    if (degrees == angle) return;
    // Storing the old angle as the cached one makes the cache differ from the new angle, so the
    // next PlanBitmap call renders again.
    cachedAngle = angle;
    angle = degrees;
    modelDirty = true;
}

Bitmap* TElementEx::PlanBitmap(float scale) {
    // Colliding takes precedence over selected when both are set.
    const std::uint8_t highlight = colliding ? 2 : selected ? 1 : 0;
    Bitmap* picture = catalogueElement_ ? catalogueElement_->PlanPicture() : nullptr;
    // With no cached bitmap and no plan picture, there is nothing to reuse or render.
    if (!planBitmap_ && (!picture || picture->IsEmpty())) return nullptr;
    // The cached bitmap is reused only while its size, angle, scale and highlight all match the
    // last render.
    if (planBitmap_ && cachedWidth > 0 && cachedHeight > 0 && cachedWidth == planBitmap_->Width() &&
        cachedHeight == planBitmap_->Height() && angle == cachedAngle && scale == cachedScale &&
        highlight == cachedHighlight)
        return planBitmap_.get();
    bool rendered = false;
    try {
        rendered = RenderPlanBitmap(scale, highlight);
    } catch (...) {
        rendered = false;
    }
    if (!rendered) {
        // After a failure, the bitmap and both regions are dropped together, so no stale region
        // outlives its picture.
        planBitmap_.reset();
        shapeRegion_.reset();
        placedRegion_.reset();
        return nullptr;
    }
    return planBitmap_.get();
}

bool TElementEx::RenderPlanBitmap(float scale, std::uint8_t highlight) {
    Bitmap* picture = catalogueElement_ ? catalogueElement_->PlanPicture() : nullptr;
    if (!picture || picture->IsEmpty() || !std::isfinite(scale) || scale <= 0) return false;
    // Pixels are plan millimetres times scale, rounded down; at scale 0.1, an 800 by 600 mm
    // element becomes 80×60.
    const double w = std::floor(static_cast<double>(scale) * width);
    const double h = std::floor(static_cast<double>(scale) * depth);
    // A plan bitmap larger than any screen is a fault of the numbers, not a picture.
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return false;
    Bitmap scaled(static_cast<int>(w), static_cast<int>(h));
    // Pictures under 11 pixels on a side are stretched instead of Lanczos-resampled.
    if (scaled.Width() < 11 || scaled.Height() < 11)
        StretchCopy(*picture, scaled);
    else
        ResampleLanczos3(*picture, scaled);
    // Rebuilt whole on every change (scale included), so the angle is always applied.
    auto bitmap = std::make_unique<Bitmap>();
    // The angle is truncated to whole degrees, so 0.7° is drawn unrotated and 359.5° is drawn as
    // 359°.
    const int degrees = static_cast<int>(angle);
    if (degrees % 360 != 0) {
        if (!RotateBitmap(scaled, *bitmap, degrees)) return false;
    } else {
        *bitmap = std::move(scaled);
    }
    if (bitmap->IsEmpty()) return false;
    bitmap->transparent = true;
    bitmap->transparentColour = colours::White;
    planBitmap_ = std::move(bitmap);
    // Regions are built before the highlight is applied, so they come from the plain rotated
    // picture.
    RebuildRegions();
    if (highlight == 1) {
        ThresholdChannel(*planBitmap_, 0, 255, 0);
        planBitmap_->transparentColour = colours::Yellow;
    } else if (highlight == 2) {
        ThresholdChannel(*planBitmap_, 0, 255, 2);
        planBitmap_->transparentColour = colours::Aqua;
    }
    // The cache fields are updated only after a successful render, so a failed one leaves the next
    // call to try again.
    cachedHighlight = highlight;
    cachedAngle = angle;
    cachedWidth = planBitmap_->Width();
    cachedHeight = planBitmap_->Height();
    cachedScale = scale;
    return true;
}

void TElementEx::RebuildRegions() {
    shapeRegion_.reset();
    placedRegion_.reset();
    if (!planBitmap_) return;
    // The shape region comes from the bitmap, with white and 0x101010 passed as arguments, and is
    // then placed at the current position.
    shapeRegion_ = std::make_unique<Region>(RegionFromBitmap(*planBitmap_, colours::White, 0x101010));
    SetPlanPosition(x, y);
}

Region* TElementEx::ShapeRegion() {
    // Both region getters rebuild lazily and return null while there is no plan bitmap.
    if (!shapeRegion_) RebuildRegions();
    return shapeRegion_.get();
}

Region* TElementEx::PlacedRegion() {
    if (!placedRegion_) RebuildRegions();
    return placedRegion_.get();
}

void TElementEx::MoveRegion(int dx, int dy) {
    // A zero move only makes sure a placed region exists.
    if (dx == 0 && dy == 0) {
        if (!placedRegion_) RebuildRegions();
        return;
    }
    // Shifts the placed region without changing x and y; a later SetPlanPosition places it afresh
    // from them.
    if (placedRegion_) placedRegion_->Offset(dx, dy);
}

void TElementEx::SetPlanPosition(float px, float py) {
    x = px;
    y = py;
    // Without a bitmap or shape, there is no placed region to keep, even though the position is
    // stored.
    if (!planBitmap_ || !shapeRegion_) {
        placedRegion_.reset();
        return;
    }
    // An unset or non-finite position is placed at 0; values are truncated toward zero, so 500.7
    // becomes 500.
    const int ix = PositionSet() && std::isfinite(x) ? TruncateToInt(x) : 0;
    const int iy = PositionSet() && std::isfinite(y) ? TruncateToInt(y) : 0;
    // The shape is centred on the position; an 80-wide bitmap at x 500 starts at 460.
    placedRegion_ = std::make_unique<Region>(
        shapeRegion_->Translated(ix - planBitmap_->Width() / 2, iy - planBitmap_->Height() / 2));
}

bool TElementEx::HitTest(int px, int py) const {
    if (!planBitmap_ || !placedRegion_) return false;
    return placedRegion_->Contains(px, py);
}

std::pair<bool, bool> TElementEx::CollisionWith(const Region& other, const TElementEx* otherElement, int dx,
                                                int dy) {
    std::pair<bool, bool> hits{false, false};
    if (otherElement) {
        auto* otherMutable = const_cast<TElementEx*>(otherElement);
        // Elements resting on others never collide, and neither does anything placed against them.
        if (RestsOnOthers() || otherMutable->RestsOnOthers()) return hits;
        // When the other element's top lies below this element's elevation, they pass each other
        // in height and cannot collide.
        if (otherElement->elevation + otherElement->height < elevation) return hits;
    }
    if (!placedRegion_) return hits;
    // With no move, the current overlap answers both axes.
    if (dx == 0 && dy == 0) {
        const bool now = placedRegion_->Intersects(other);
        return {now, now};
    }
    // Each axis is tried on its own and then shifted back, so a move of (5, 0) tests only x and
    // leaves the region where it was.
    if (dx != 0) {
        placedRegion_->Offset(dx, 0);
        hits.first = placedRegion_->Intersects(other);
        placedRegion_->Offset(-dx, 0);
    }
    if (dy != 0) {
        placedRegion_->Offset(0, dy);
        hits.second = placedRegion_->Intersects(other);
        placedRegion_->Offset(0, -dy);
    }
    return hits;
}

bool TElementEx::InsideRegion(const Region& region, int dx, int dy) {
    if (!placedRegion_) return false;
    // The offset is undone before returning, so the test leaves the placed region unchanged.
    placedRegion_->Offset(dx, dy);
    const bool inside = placedRegion_->LiesEntirelyInside(region);
    placedRegion_->Offset(-dx, -dy);
    return inside;
}

bool TElementEx::SaveToStream(ByteStream* stream) const {
    if (!stream) return false;
    const TElementDaneBazowe* data = catalogueElement_ ? catalogueElement_->BaseData() : nullptr;
    // An element without catalogue data is written with ID -1 and an empty name.
    const std::int32_t id = data ? data->ID : -1;
    bool ok = stream->WriteValue(id);
    WriteString(*stream, Utf8ToCp1250(data ? data->name : std::string()));
    // The eight floats follow the ID and name in this fixed order, after which the colour section
    // begins.
    for (float value : {angle, cachedAngle, width, depth, height, x, y, elevation})
        ok = stream->WriteValue(value) && ok;
    WriteString(*stream, "COLOURS_SECTION");
    // The byte count is known only at the end: a placeholder now, patched afterwards.
    MemoryStream section;
    // Only layers of the scene object that have a texture are written; each layer gives its name,
    // its texture's file stem, and its texture size as two int32s.
    if (sceneObject) {
        for (const auto& layer : sceneObject->layers) {
            if (!layer) continue;
            const std::string texture = layer->TextureName();
            if (texture.empty()) continue;
            WriteString(section, Utf8ToCp1250(layer->Name()));
            WriteString(section, Utf8ToCp1250(FileStem(texture)));
            section.WriteValue(static_cast<std::int32_t>(layer->textureWidth));
            section.WriteValue(static_cast<std::int32_t>(layer->textureHeight));
        }
    }
    const std::vector<std::uint8_t>& bytes = section.Data();
    // The section is collected in memory first, so its byte count can be written directly before
    // its bytes.
    ok = stream->WriteValue(static_cast<std::int32_t>(bytes.size())) && ok;
    if (!bytes.empty()) ok = stream->WriteAll(bytes.data(), bytes.size()) && ok;
    return ok;
}

void SortForDrawing(std::vector<TElementEx*>& elements) {
    // Stable: elements that draw alike keep their order, so that adding one moves no other.
    struct Key {
        bool rests;
        float top;
    };
    std::vector<std::pair<Key, TElementEx*>> keyed;
    keyed.reserve(elements.size());
    for (TElementEx* element : elements) {
        const bool rests = element->RestsOnOthers();
        // Resting elements all get the key 0, so only their original order separates them.
        keyed.push_back({{rests, rests ? 0.0f : element->Top()}, element});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Non-resting elements come first; among them, a lower top draws earlier.
        if (a.first.rests != b.first.rests) return b.first.rests;
        return a.first.top < b.first.top;
    });
    // Writes the sorted pointers back in place, keeping the vector's size.
    for (std::size_t i = 0; i < elements.size(); ++i)
        elements[i] = keyed[i].second;
}

// ---- TDragElement ----

TDragElement::~TDragElement() {
    // The end-of-drag callback runs when the drag object is destroyed, and only when one has been
    // set.
    if (!onEndDrag) return;
    try {
        onEndDrag(*this);
    } catch (...) {
        // A destructor must not throw; the window simply misses the end of this drag.
    }
}

}  // namespace ardelio
