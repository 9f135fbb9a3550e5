#include "catalogue/Element.h"

namespace ardelio {

bool TTeksturyObiektu::AddTexture(TTeksturaElementu* texture, bool isDefault, std::string_view layerName) {
    return false;
}
TDaneTeksturyObiektu* TTeksturyObiektu::Entry(int index) const {
    return nullptr;
}
TDaneTeksturyObiektu* TTeksturyObiektu::TextureForLayer(std::string_view) const {
    return nullptr;
}
TDaneTeksturyObiektu* TTeksturyObiektu::FindByFileName(std::string_view) const {
    return nullptr;
}
TDaneTeksturyObiektu* TTeksturyObiektu::FindByFileNameAndSize(std::string_view, int, int) const {
    return nullptr;
}
TDaneTeksturyObiektu* TTeksturyObiektu::FindByLayerAndId(std::string_view, int) const {
    return nullptr;
}
TElement::TElement() : catalogueIdentity_(Guid::Create()) {}
TElement::TElement(const Guid& g) : catalogueIdentity_(g) {}
TElement::~TElement() = default;
bool TElement::LoadPlanPicture() {
    return false;
}
bool TElement::LoadPreview(int, int) {
    return false;
}
bool TElement::LoadModel() {
    return false;
}
TElementDaneBazowe* TElement::BaseData() {
    if (!baseData_) baseData_ = std::make_unique<TElementDaneBazowe>();
    return baseData_.get();
}
Bitmap* TElement::Preview() {
    return preview_.get();
}
TObject3D* TElement::Model() {
    return model_.get();
}
Bitmap* TElement::PlanPicture() {
    return planPicture_.get();
}
std::unique_ptr<Bitmap> TElement::LoadLargePreview() {
    return nullptr;
}
std::string TElement::LocateFile(FileKind) {
    return {};
}
bool TElementLista::Remove(TElement*) {
    return false;
}
bool TElementLista::Add(TElement* e) {
    if (!e) return false;
    items_.push_back(e);
    return true;
}
TElement* TElementLista::Item(int i) const {
    return i >= 0 && i < Count() ? items_[i] : nullptr;
}
int TElementLista::IndexOf(const TElement*) const {
    return -1;
}
void TElementLista::SortNatural() {}
void TElementLista::CapitalizeNames() {}
TElementsManagment::~TElementsManagment() {
    TElementsManagment::Clear();
}
void TElementsManagment::Clear() {
    for (auto* e : items_)
        delete e;
    items_.clear();
}
TElementEx::TElementEx(TElement* c) : catalogueElement_(c) {}
TElementEx::~TElementEx() = default;
bool TElementEx::LoadPlanPicture() {
    return false;
}
bool TElementEx::LoadPreview(int, int) {
    return false;
}
bool TElementEx::LoadModel() {
    return false;
}
TElementDaneBazowe* TElementEx::BaseData() {
    return catalogueElement_ ? catalogueElement_->BaseData() : TElement::BaseData();
}
Bitmap* TElementEx::Preview() {
    return nullptr;
}
TObject3D* TElementEx::Model() {
    return nullptr;
}
void TElementEx::SetAngle(float) {}
Bitmap* TElementEx::PlanBitmap(float) {
    return nullptr;
}
Region* TElementEx::ShapeRegion() {
    return nullptr;
}
Region* TElementEx::PlacedRegion() {
    return nullptr;
}
void TElementEx::MoveRegion(int, int) {}
bool TElementEx::HitTest(int, int) const {
    return false;
}
std::pair<bool, bool> TElementEx::CollisionWith(const Region&, const TElementEx*, int, int) {
    return {false, false};
}
bool TElementEx::InsideRegion(const Region&, int, int) {
    return false;
}
bool TElementEx::SaveToStream(ByteStream*) const {
    return false;
}
bool TElementEx::RestsOnOthers() {
    return BaseData()->restsOnOthers;
}
void TElementEx::RebuildRegions() {}
bool TElementEx::RenderPlanBitmap(float, std::uint8_t) {
    return false;
}
void SortForDrawing(std::vector<TElementEx*>&) {}
TDragElement::~TDragElement() {
    if (onEndDrag) onEndDrag(*this);
}

}  // namespace ardelio
