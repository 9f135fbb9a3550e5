#pragma once
// Importing 3D models made by other programs (Wavefront OBJ with its MTL materials and texture
// pictures, 3DS, Collada, glTF and what else the model library reads) as elements of the user's
// own catalogue: one layer per material, the size guessed from the model's units and scaled to
// what the user gives, standing on the floor and centred on its footprint.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GlobalClasses/Geometry.h"
#include "platform/Bitmap.h"
#include "view3d/Object3D.h"

namespace ardelio {

// What an import accepts; anything beyond is refused with a message.
struct ImportLimits {
    static constexpr std::uintmax_t kMaxFileBytes = 200u << 20;  // the model file
    static constexpr std::size_t kMaxTriangles = 500'000;
    static constexpr std::size_t kMaxMaterials = 100;
    static constexpr std::size_t kMaxTexturePixels = 8192 * 8192;  // a texture picture as read
    static constexpr int kStoredTextureSide = 1024;                // stored no larger
    static constexpr float kMinSideMm = 1;
    static constexpr float kMaxSideMm = 20'000;
    static constexpr float kMaxElevationMm = 10'000;
    // Faces per layer of the model file; a material with more gets several layers of its name.
    static constexpr int kFacesPerLayer = 10'000;
};

enum class LengthUnit { Metre, Decimetre, Inch, Centimetre, Millimetre };
// Largest first.
inline constexpr LengthUnit kAllLengthUnits[] = {LengthUnit::Metre, LengthUnit::Decimetre, LengthUnit::Inch,
                                                 LengthUnit::Centimetre, LengthUnit::Millimetre};

// Millimetres per unit.
double MillimetresPer(LengthUnit unit);
// "m", "dm", "cm", "in", "mm"; and back (nullopt for anything else).
std::string_view UnitSymbol(LengthUnit unit);
std::optional<LengthUnit> UnitOfSymbol(std::string_view symbol);
// The unit that makes the largest extent a size furniture has: up to 10 units metres, up to 300
// centimetres, beyond that millimetres (a small thing drawn in millimetres is taken for
// centimetres: the user corrects the size).
LengthUnit GuessUnit(const Vector3f& extents);
// A size a piece of furniture can have: no side over 3 m, and not every side under 5 cm.
bool PlausibleFurnitureSize(const Vector3f& sizeMm);
// The units (largest first) by which the extents give a plausible size.
std::vector<LengthUnit> PlausibleUnits(const Vector3f& extents);

struct ImportedMaterial {
    std::string layerName;  // unique in the model, at most 31 bytes in the files' encoding
    Colour colour = colours::White;
    std::optional<Bitmap> texture;  // the picture, when the material has one
};

struct ImportedModel {
    // z up, in the file's units; one layer per material (more for very large ones).
    std::unique_ptr<TObject3D> object;
    std::vector<ImportedMaterial> materials;  // in the order of their first layer
    Vector3f extents{};                       // width (x), depth (y), height (z) in file units
    LengthUnit unit = LengthUnit::Millimetre;
    std::string fileStem;  // a name to offer
    // What the user should know of a model that was read all the same (a texture picture
    // missing, its layer in the material's colour instead).
    std::vector<std::string> warnings;

    // The extents in millimetres by the guessed unit, or by the one given.
    Vector3f GuessedSizeMm() const;
    Vector3f SizeMmIn(LengthUnit by) const;
};

// Reads a model file. The file's y axis is up unless zUp says its z axis is. Every fault (no
// such file, empty, too large, damaged, unsupported, counts the file's size cannot hold, no
// faces, zero size) gives nullopt and a message for the user in error. Lines and points are left
// out; a texture picture that is missing or unreadable leaves its layer in the material's colour
// with a warning. Throws std::bad_alloc when the memory runs out.
std::optional<ImportedModel> ReadModelFile(const std::string& path, bool zUp, std::string& error);

// A finite number as a whole word, and "WxDxH" of three of them.
bool ParseFiniteNumber(std::string_view text, float& value);
bool ParseSizeText(std::string_view text, Vector3f& size);

// Each layer's texture picture file ("" for none) for the renderer, from the file of each of the
// model's materials.
std::vector<std::string> LayerTextureFiles(const TObject3D& object, const ImportedModel& model,
                                           const std::vector<std::string>& materialFiles);

// Whether a model file of this kind has its z axis up unless the user says otherwise (3DS).
bool ZUpByDefault(const std::string& path);

// Scales the object to the size (x width, y depth, z height, millimetres) and moves it so that
// its lowest point lies at z = 0 and its footprint is centred on x = y = 0.
void FitToSize(TObject3D& object, const Vector3f& sizeMm);

struct ImportSettings {
    std::string name;
    std::string group;  // below "Moje modele"; "" = that group itself
    Vector3f sizeMm{};
    int placementKind = 0;  // 0 to 3, as the catalogue's elements
    float elevation = 0;    // mm
    float price = 0;
};

struct ImportedElement {
    int id = -1;
    int groupId = -1;
    std::string name;
    Vector3f sizeMm{};
};

// What is wrong with the settings, or "" when they can be used.
std::string CheckImportSettings(const ImportSettings& settings);

// Adds the model to the user's catalogue below the data root: its model file, texture pictures,
// plan picture and previews, then the database. Nothing of it stays when it fails.
std::optional<ImportedElement> ImportIntoUserCatalogue(const ImportedModel& model,
                                                       const ImportSettings& settings,
                                                       const std::string& dataRoot, std::string& error);

// Edits of the user's catalogue, each saved at once; false and a message when it cannot be done.
bool RenameUserElement(const std::string& dataRoot, int id, const std::string& name, std::string& error);
bool ChangeUserElement(const std::string& dataRoot, int id, const ImportSettings& settings,
                       std::string& error);
bool DeleteUserElement(const std::string& dataRoot, int id, std::string& error);

}  // namespace ardelio
