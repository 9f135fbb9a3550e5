/*
 * Turns a model file, or a zip holding one, into an element of the user catalogue. ReadModelFile
 * checks the file's size, kind and declared counts, then reads the scene with Assimp. It gives
 * each used material a unique layer name, a colour and an optional texture, and copies the
 * triangles into a TObject3D whose extents give a guessed unit. ImportIntoUserCatalogue scales a
 * copy to the requested millimetre size, writes the texture, model and preview files and saves the
 * catalogue; when any step fails, it removes the files it wrote. Rename, change and delete each
 * load the catalogue, edit one element and save it.
 */
#include "catalogue/ModelImport.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <stdlib.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <system_error>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/ElementPictures.h"
#include "catalogue/ModelArchive.h"
#include "catalogue/UserCatalogue.h"
#include "platform/ForeignPicture.h"
#include "platform/Jpeg.h"
#include "platform/Paths.h"
#include "view3d/DwxWriter.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

// The byte limit of a layer name in Windows-1250, and the most layers one model file may hold.
constexpr std::size_t kMaxLayerNameBytes = 31;
constexpr int kMaxDwxLayers = 255;

std::string LowerExtension(const std::string& path) {
    return LowerAscii(fs::path(path).extension().string());
}

// A layer name the model file can hold (32 bytes of Windows-1250), unique in the model.
std::string LayerNameFor(std::string_view materialName, std::size_t index,
                         const std::vector<std::string>& taken) {
    std::string name = UserCatalogue::CleanText(materialName);
    // An empty or exporter-default material name becomes a name numbered from 1 by the material's
    // index.
    if (name.empty() || name == "DefaultMaterial") name = "warstwa " + std::to_string(index + 1);
    // The length is measured after conversion to Windows-1250, the encoding the model file stores.
    // The UTF-8 text is then cut before the lead byte of its last character, skipping 10xxxxxx
    // continuation bytes, so no character is left half.
    auto fits = [](std::string text) {
        while (Utf8ToCp1250(text).size() > kMaxLayerNameBytes) {
            // Drops the last character whole.
            std::size_t cut = text.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
            text.resize(cut);
        }
        return text;
    };
    name = fits(name);
    const std::string base = name;
    // Tries suffixes from 2 upward until no taken name matches, ignoring case. For example, with
    // "Wood" taken the name becomes "Wood 2"; with that taken too, "Wood 3". The base is shortened
    // first to leave room for the suffix.
    for (int n = 2; std::any_of(taken.begin(), taken.end(),
                                [&](const std::string& t) { return EqualsIgnoringCase(t, name); });
         ++n) {
        const std::string suffix = " " + std::to_string(n);
        name = fits(base.substr(0, base.size() > kMaxLayerNameBytes - suffix.size()
                                       ? kMaxLayerNameBytes - suffix.size()
                                       : base.size()));
        name = fits(name + suffix);
    }
    return name;
}

Colour ColourOf(const aiMaterial& material) {
    aiColor4D colour(1, 1, 1, 1);
    // The PBR base colour is preferred, then the diffuse colour with full opacity. A material with
    // neither stays white.
    if (material.Get(AI_MATKEY_BASE_COLOR, colour) != AI_SUCCESS) {
        aiColor3D diffuse(1, 1, 1);
        if (material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS)
            colour = aiColor4D(diffuse.r, diffuse.g, diffuse.b, 1);
    }
    // A non-finite channel counts as 1, then the value is clamped to 0..1 and rounded; for example
    // 0.5 gives lround(127.5) = 128.
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(
            std::lround(std::clamp(std::isfinite(v) ? v : 1.0f, 0.0f, 1.0f) * 255));
    };
    return RgbColour(byte(colour.r), byte(colour.g), byte(colour.b));
}

// The last part of a name written with either kind of separator (a path from another computer).
std::string BaseName(std::string name) {
    // Both separators are treated alike, so "C:\\maps\\wood.png" gives "wood.png".
    std::replace(name.begin(), name.end(), '\\', '/');
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The picture file a material names: as written, beside the model, then by its base name beside
// the model and in the folders below it, all ignoring case.
std::optional<std::string> FindTextureFile(const std::string& modelFolder, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path written(name);
    const std::string base = BaseName(name);
    if (base.empty()) return std::nullopt;
    std::vector<std::string> candidates;
    // An absolute name is tried as written. A relative one is joined to the model's folder and
    // normalised.
    if (written.is_absolute())
        candidates.push_back(written.string());
    else
        candidates.push_back((fs::path(modelFolder) / written).lexically_normal().string());
    // The base name beside the model catches paths from the exporting computer that do not exist
    // here.
    candidates.push_back((fs::path(modelFolder) / base).string());
    std::error_code error;
    for (const std::string& candidate : candidates) {
        if (fs::is_regular_file(candidate, error)) return candidate;
        // After the exact path, a case-ignoring match of the same path is tried, since names in
        // model files often differ in case from the files on disk.
        if (auto found = FindPathIgnoringCase(candidate); found && fs::is_regular_file(*found, error))
            return found;
    }
    // Downloaded models keep their pictures in a folder of their own ("textures", "maps"); a
    // bounded look, as a model may sit in a large folder.
    constexpr int kMaxDepth = 3;
    constexpr int kMaxEntries = 20'000;
    int seen = 0;
    // An empty folder stands for the working folder. The error code keeps an unreadable folder
    // from throwing.
    fs::recursive_directory_iterator it(modelFolder.empty() ? "." : modelFolder,
                                        fs::directory_options::skip_permission_denied, error);
    // The pre-increment counts each visited entry, so the walk stops after 20000 entries, whatever
    // their depth.
    for (; !error && it != fs::recursive_directory_iterator() && ++seen <= kMaxEntries; it.increment(error)) {
        // Folders at depth 3 are not entered, so files up to three folders below the model folder
        // are examined.
        if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
        if (it->is_regular_file(error) && EqualsIgnoringCase(it->path().filename().string(), base))
            return it->path().string();
    }
    return std::nullopt;
}

// Counts the file's header declares that its size cannot hold: an OFF's corners and faces, a
// PLY's elements. Refused before the reader allocates room for them.
std::string CheckDeclaredCounts(const std::string& path, const std::string& extension, std::uintmax_t size) {
    // Only OFF and PLY headers are checked; other kinds pass with an empty result.
    if (extension != ".off" && extension != ".ply") return {};
    std::ifstream in(path, std::ios::binary);
    // Only the first 64 KiB is read. The buffer is then shrunk to what was actually read, so a
    // short file leaves no trailing zeros.
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    std::istringstream text(head);
    long double needed = 0;  // bytes the declared counts take at the least
    std::string line;
    if (extension == ".off") {
        std::vector<long double> numbers;
        while (numbers.size() < 2 && std::getline(text, line)) {
            if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
            std::istringstream words(line);
            std::string word;
            while (numbers.size() < 2 && words >> word) {
                // Words ending in "OFF" (OFF, COFF, NOFF and the like) are header keywords, not
                // counts.
                if (word.size() >= 3 && word.compare(word.size() - 3, 3, "OFF") == 0) continue;
                char* end = nullptr;
                const long double value = std::strtold(word.c_str(), &end);
                // An empty result lets the file through, so a header this parser does not follow
                // is left to the reader.
                if (end == word.c_str() || *end) return {};  // not a header the check knows
                numbers.push_back(value);
            }
        }
        // The shortest corner is "0 0 0" and the shortest face "1 0", each with its line end.
        if (numbers.size() == 2) needed = numbers[0] * 6 + numbers[1] * 4;
    } else {
        // In ASCII each element takes at least a digit and a separator, 2 bytes; a binary element
        // is counted as 1 byte.
        const bool ascii = head.find("format ascii") != std::string::npos;
        while (std::getline(text, line) && line.rfind("end_header", 0) != 0) {
            std::istringstream words(line);
            std::string keyword, name;
            long double count = 0;
            // Only lines such as "element vertex 8" add to the count. Reading stops at end_header,
            // and long double keeps huge counts from overflowing.
            if (words >> keyword >> name >> count && keyword == "element") needed += count * (ascii ? 2 : 1);
        }
    }
    // An empty string means the file passes; any other text is the refusal shown to the user.
    if (needed > static_cast<long double>(size))
        return "the model file is damaged: it says it holds more corners or faces than its size can";
    return {};
}

bool ReadTextureOrSay(const aiScene& scene, const aiMaterial& material, const std::string& modelFolder,
                      std::optional<Bitmap>& texture, std::string& error) {
    aiString name;
    // The base-colour slot is tried first, then the diffuse slot. A material with neither has no
    // texture, which is not an error.
    if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &name) != AI_SUCCESS &&
        material.GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS)
        return true;
    const std::string textureName = name.C_Str();
    if (textureName.empty()) return true;
    Bitmap picture;
    std::string why;
    // A name that refers to a picture inside the model (Assimp's embedded textures) is read from
    // memory and never looked for on disk.
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(name.C_Str())) {
        // In Assimp, a height of 0 means pcData holds a compressed picture file of mWidth bytes
        // rather than texels.
        if (embedded->mHeight == 0) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(embedded->pcData);
            if (!DecodeAnyPicture({bytes, embedded->mWidth}, picture, &why,
                                  ImportLimits::kMaxTexturePixels)) {
                error = "the texture picture inside the model cannot be read: " + why;
                return false;
            }
        } else {
            // The product is computed in std::size_t, so the two 32-bit sizes cannot wrap before
            // the limit is checked.
            if (std::size_t{embedded->mWidth} * embedded->mHeight > ImportLimits::kMaxTexturePixels) {
                error = "the texture picture inside the model is too large";
                return false;
            }
            picture = Bitmap(static_cast<int>(embedded->mWidth), static_cast<int>(embedded->mHeight));
            for (unsigned y = 0; y < embedded->mHeight; ++y)
                for (unsigned x = 0; x < embedded->mWidth; ++x) {
                    const aiTexel& t = embedded->pcData[y * embedded->mWidth + x];
                    picture.SetPixel(static_cast<int>(x), static_cast<int>(y), RgbColour(t.r, t.g, t.b));
                }
        }
    } else {
        const auto file = FindTextureFile(modelFolder, textureName);
        if (!file) {
            error = "the texture picture " + textureName + " is missing";
            return false;
        }
        std::vector<std::uint8_t> bytes;
        std::error_code sizeError;
        const auto size = fs::file_size(*file, sizeError);
        // The size is checked before reading, so a huge file is refused without being loaded.
        if (sizeError || size > ImportLimits::kMaxFileBytes || !ReadFileBytes(*file, bytes)) {
            error = "the texture picture " + textureName + " cannot be read";
            return false;
        }
        if (!DecodeAnyPicture(bytes, picture, &why, ImportLimits::kMaxTexturePixels)) {
            error = "the texture picture " + textureName + " cannot be read: " + why;
            return false;
        }
    }
    // A decoder that succeeds but yields no pixels is still refused, since an empty texture would
    // show nothing.
    if (picture.IsEmpty()) {
        error = "the texture picture " + textureName + " is empty";
        return false;
    }
    texture = std::move(picture);
    return true;
}

// Each mesh's kinds of primitive as its faces have them.
void MarkPrimitiveTypes(const aiScene& scene) {
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        aiMesh* mesh = scene.mMeshes[m];
        if (!mesh || !mesh->mFaces) continue;
        unsigned types = 0;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const unsigned corners = mesh->mFaces[f].mNumIndices;
            // The count of corners decides the primitive kind, so SortByPType, with SBP_REMOVE
            // set, can drop points and lines that a reader left unmarked.
            types |= corners == 1   ? aiPrimitiveType_POINT
                     : corners == 2 ? aiPrimitiveType_LINE
                     : corners == 3 ? aiPrimitiveType_TRIANGLE
                                    : aiPrimitiveType_POLYGON;
        }
        // A mesh whose faces set no kind keeps the kinds the reader gave it.
        if (types) mesh->mPrimitiveTypes = types;
    }
}

// The material's picture into texture; when it cannot be had, a warning says so and the layer
// keeps its colour.
void ReadTexture(const aiScene& scene, const aiMaterial& material, const std::string& modelFolder,
                 std::optional<Bitmap>& texture, std::vector<std::string>& warnings) {
    std::string error;
    // A texture failure never fails the import; it only adds a warning, and the layer keeps the
    // colour already set.
    if (!ReadTextureOrSay(scene, material, modelFolder, texture, error))
        warnings.push_back(error + "; the layer takes the material's colour");
}

Point3 Corner(const aiVector3D& v, bool zUp) {
    // y up turns into z up by a quarter turn about x: the model's front (+z) faces −y.
    return zUp ? Point3(v.x, v.y, v.z, true) : Point3(v.x, -double{v.z}, v.y, true);
}

struct Bounds {
    // The box starts inverted, so the first Add sets both corners to that point.
    Point3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    void Add(const Point3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

Bounds BoundsOf(const TObject3D& object) {
    Bounds b;
    for (const auto& layer : object.layers)
        for (const auto& face : layer->faces)
            for (const Point3& v : face->vertices)
                b.Add(v);
    return b;
}

void RemoveFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

Bitmap SolidPicture(Colour colour, int side) {
    return Bitmap(side, side, colour);
}

// Scaled to fit side × side, keeping its proportions; smaller pictures stay as they are.
Bitmap FitPicture(const Bitmap& picture, int side) {
    if (picture.Width() <= side && picture.Height() <= side) return picture;
    // The longer side is scaled to side; for example 1024×512 with side 256 gives factor 0.25 and
    // 256×128.
    const double factor = double(side) / std::max(picture.Width(), picture.Height());
    return ResampledLanczos3(picture, std::max(1, int(picture.Width() * factor)),
                             std::max(1, int(picture.Height() * factor)));
}

bool WriteJpeg(const std::string& path, const Bitmap& picture, std::vector<std::string>& written) {
    // Each written path is recorded, so a later failure can remove everything written so far.
    const std::vector<std::uint8_t> bytes = EncodeJpeg(picture, 90);
    if (bytes.empty() || !WriteFileAtomically(path, bytes.data(), bytes.size())) return false;
    written.push_back(path);
    return true;
}

// A folder of its own below the temporary folder, removed with this.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "ardelio-model-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder. On failure the path stays
        // empty, and ReadModelArchive treats that as an error.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // Removes the whole unpacked tree, textures included. This is harmless because
        // ReadModelFile has already decoded the textures into Bitmaps.
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The model of a zip archive, read from a folder it is unpacked into for as long as it is read.
std::optional<ImportedModel> ReadModelArchive(const std::string& path, bool zUp, std::string& error) {
    // The folder lives until this function returns, so every file the model names is still there
    // while it is read.
    const TemporaryFolder folder;
    if (folder.Path().empty()) {
        error = "cannot make a temporary folder to unpack the archive";
        return std::nullopt;
    }
    // Only a file with a known model extension is returned, so the nested ReadModelFile never sees
    // a zip again.
    const auto modelFile = UnpackModelArchive(path, folder.Path(), error);
    if (!modelFile) return std::nullopt;
    auto model = ReadModelFile(*modelFile, zUp, error);
    // The element's default name comes from the archive, not from the file inside it.
    if (model) model->fileStem = fs::path(path).stem().string();
    return model;
}

}  // namespace

double MillimetresPer(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::Metre:
            return 1000;
        case LengthUnit::Decimetre:
            return 100;
        case LengthUnit::Centimetre:
            return 10;
        case LengthUnit::Inch:
            return 25.4;
        // Millimetres, and any value not listed, fall through to a factor of 1.
        case LengthUnit::Millimetre:
            break;
    }
    return 1;
}

std::string_view UnitSymbol(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::Metre:
            return "m";
        case LengthUnit::Decimetre:
            return "dm";
        case LengthUnit::Centimetre:
            return "cm";
        case LengthUnit::Inch:
            return "in";
        case LengthUnit::Millimetre:
            break;
    }
    return "mm";
}

std::optional<LengthUnit> UnitOfSymbol(std::string_view symbol) {
    // Exact, case-sensitive comparison, so "MM" has no unit.
    for (const LengthUnit unit : kAllLengthUnits)
        if (UnitSymbol(unit) == symbol) return unit;
    return std::nullopt;
}

bool PlausibleFurnitureSize(const Vector3f& sizeMm) {
    const float largest = std::max({sizeMm.x, sizeMm.y, sizeMm.z});
    // Plausible when the largest side lies between 50 and 3000 mm.
    return largest <= 3000 && largest >= 50;
}

std::vector<LengthUnit> PlausibleUnits(const Vector3f& extents) {
    std::vector<LengthUnit> units;
    for (const LengthUnit unit : kAllLengthUnits) {
        const auto factor = static_cast<float>(MillimetresPer(unit));
        if (PlausibleFurnitureSize({extents.x * factor, extents.y * factor, extents.z * factor}))
            units.push_back(unit);
    }
    return units;
}

LengthUnit GuessUnit(const Vector3f& extents) {
    const float largest = std::max({extents.x, extents.y, extents.z});
    // For example, a largest extent of 2.1 gives metres, 180 gives centimetres and 1800 gives
    // millimetres.
    if (largest <= 10) return LengthUnit::Metre;
    if (largest <= 300) return LengthUnit::Centimetre;
    return LengthUnit::Millimetre;
}

Vector3f ImportedModel::GuessedSizeMm() const {
    return SizeMmIn(unit);
}

Vector3f ImportedModel::SizeMmIn(LengthUnit by) const {
    const auto factor = static_cast<float>(MillimetresPer(by));
    return {extents.x * factor, extents.y * factor, extents.z * factor};
}

std::optional<ImportedModel> ReadModelFile(const std::string& path, bool zUp, std::string& error) {
    std::error_code fileError;
    if (!fs::is_regular_file(path, fileError)) {
        error = "there is no model file " + path;
        return std::nullopt;
    }
    const auto size = fs::file_size(path, fileError);
    // An unreadable size and a size of 0 both give the empty-file message.
    if (fileError || size == 0) {
        error = "the model file " + path + " is empty";
        return std::nullopt;
    }
    if (size > ImportLimits::kMaxFileBytes) {
        error = "the model file is larger than " + std::to_string(ImportLimits::kMaxFileBytes >> 20) + " MB";
        return std::nullopt;
    }
    const std::string extension = LowerExtension(path);
    // An archive goes through the unpacking path, which comes back here with the unpacked model
    // file.
    if (extension == ".zip") return ReadModelArchive(path, zUp, error);
    Assimp::Importer importer;
    // Assimp's list of supported extensions decides what can be read; the earlier size checks come
    // first.
    if (extension.empty() || !importer.IsExtensionSupported(extension)) {
        error = "models of the kind " + (extension.empty() ? std::string("(no extension)") : extension) +
                " cannot be imported";
        return std::nullopt;
    }
    // Runs before Assimp reads the file, so a forged header cannot make the reader reserve memory
    // for the counts it declares.
    if (std::string why = CheckDeclaredCounts(path, extension, size); !why.empty()) {
        error = why;
        return std::nullopt;
    }
    // With this setting, SortByPType removes point and line meshes entirely, so only faces of
    // three or more corners reach the layers.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Read as it stands, the kinds of primitive set from the faces themselves (a reader may leave
    // out the two-cornered faces an exporter wrote for edges), then sorted and checked.
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene) {
        // The scene is taken from the importer again because ReadFile returns it const, and the
        // kinds are changed in place.
        MarkPrimitiveTypes(*importer.GetScene());
        scene = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure | aiProcess_Triangulate |
                                             aiProcess_PreTransformVertices | aiProcess_SortByPType |
                                             aiProcess_FindInvalidData);
    }
    // An incomplete scene, such as one with no meshes, is refused like a failed read.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        const std::string why = importer.GetErrorString();
        // The library turns an exhausted memory into an error text.
        if (why.find("bad_alloc") != std::string::npos) throw std::bad_alloc();
        error = "the model file cannot be read" + (why.empty() ? std::string() : ": " + why);
        return std::nullopt;
    }
    std::size_t triangles = 0;
    // After Triangulate, the face count of a mesh with triangles is its triangle count.
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        if (scene->mMeshes[m]->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)
            triangles += scene->mMeshes[m]->mNumFaces;
    if (triangles == 0) {
        error = "the model has no faces";
        return std::nullopt;
    }
    if (triangles > ImportLimits::kMaxTriangles) {
        error = "the model has " + std::to_string(triangles) + " triangles, more than " +
                std::to_string(ImportLimits::kMaxTriangles);
        return std::nullopt;
    }

    ImportedModel model;
    model.object = std::make_unique<TObject3D>();
    model.fileStem = fs::path(path).stem().string();
    const std::string folder = fs::path(path).parent_path().string();
    // Materials in the order meshes use them; unused ones are left out.
    std::map<unsigned, std::size_t> materialOf;
    std::vector<std::vector<const aiMesh*>> meshesOf;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || mesh->mNumFaces == 0) continue;
        // emplace leaves an existing mapping alone, so only the first mesh with a material creates
        // its entry; later meshes join that material's list.
        auto [it, added] = materialOf.emplace(mesh->mMaterialIndex, model.materials.size());
        if (added) {
            if (model.materials.size() >= ImportLimits::kMaxMaterials) {
                error =
                    "the model has more than " + std::to_string(ImportLimits::kMaxMaterials) + " materials";
                return std::nullopt;
            }
            ImportedMaterial material;
            std::vector<std::string> taken;
            for (const auto& m2 : model.materials)
                taken.push_back(m2.layerName);
            // An out-of-range material index leaves source null, so the material keeps its
            // defaults and the numbered layer name.
            const aiMaterial* source = mesh->mMaterialIndex < scene->mNumMaterials
                                           ? scene->mMaterials[mesh->mMaterialIndex]
                                           : nullptr;
            aiString name;
            if (source) source->Get(AI_MATKEY_NAME, name);
            material.layerName = LayerNameFor(name.C_Str(), model.materials.size(), taken);
            if (source) {
                material.colour = ColourOf(*source);
                ReadTexture(*scene, *source, folder, material.texture, model.warnings);
            }
            model.materials.push_back(std::move(material));
            meshesOf.emplace_back();
        }
        meshesOf[it->second].push_back(mesh);
    }

    for (std::size_t k = 0; k < model.materials.size(); ++k) {
        TObject3DLayer* layer = nullptr;
        const Colour colour = model.materials[k].colour;
        for (const aiMesh* mesh : meshesOf[k]) {
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                const aiFace& face = mesh->mFaces[f];
                // A face that is not a triangle after triangulation is skipped rather than
                // refused.
                if (face.mNumIndices != 3) continue;
                Point3 corners[3];
                bool valid = true;
                for (int c = 0; c < 3; ++c) {
                    const unsigned index = face.mIndices[c];
                    // One index outside the mesh's corners fails the whole import rather than
                    // dropping the face.
                    if (index >= mesh->mNumVertices) {
                        valid = false;
                        break;
                    }
                    const aiVector3D& v = mesh->mVertices[index];
                    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                        error = "the model file is damaged: a corner is not a number";
                        return std::nullopt;
                    }
                    corners[c] = Corner(v, zUp);
                }
                if (!valid) {
                    error = "the model file is damaged: a face names a corner it does not have";
                    return std::nullopt;
                }
                // A new layer starts whenever the current one reaches kFacesPerLayer faces, so one
                // material can fill several layers that share its name.
                if (!layer || static_cast<int>(layer->faces.size()) >= ImportLimits::kFacesPerLayer) {
                    if (static_cast<int>(model.object->layers.size()) >= kMaxDwxLayers) {
                        error = "the model needs more than " + std::to_string(kMaxDwxLayers) + " layers";
                        return std::nullopt;
                    }
                    layer = model.object->AddLayer();
                    layer->SetName(model.materials[k].layerName);
                    layer->parameters.colour = {RedOf(colour) / 255.0f, GreenOf(colour) / 255.0f,
                                                BlueOf(colour) / 255.0f};
                }
                // Each triangle is stored as a quad whose last corner repeats the third.
                layer->AddQuad(corners[0], corners[1], corners[2], corners[2]);
            }
        }
    }
    const Bounds b = BoundsOf(*model.object);
    model.extents = {static_cast<float>(b.hi.x - b.lo.x), static_cast<float>(b.hi.y - b.lo.y),
                     static_cast<float>(b.hi.z - b.lo.z)};
    // The comparisons are written as !(x > 0), so a NaN extent fails as well as a zero one.
    if (!(model.extents.x > 0) || !(model.extents.y > 0) || !(model.extents.z > 0) ||
        !std::isfinite(model.extents.x) || !std::isfinite(model.extents.y) ||
        !std::isfinite(model.extents.z)) {
        error = "the model has no size in every direction (it is flat or a point)";
        return std::nullopt;
    }
    model.unit = GuessUnit(model.extents);
    return model;
}

bool ParseFiniteNumber(std::string_view text, float& value) {
    // The whole text must be consumed and the value finite, so "12.5" passes but "12.5mm", "inf"
    // and "" fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseSizeText(std::string_view text, Vector3f& size) {
    // Splits at the first two 'x' characters: "600x400x720" gives 600, 400 and 720. "1x2x3x4"
    // fails because "3x4" is not a number.
    const auto x1 = text.find('x');
    const auto x2 = x1 == std::string_view::npos ? x1 : text.find('x', x1 + 1);
    return x2 != std::string_view::npos && ParseFiniteNumber(text.substr(0, x1), size.x) &&
           ParseFiniteNumber(text.substr(x1 + 1, x2 - x1 - 1), size.y) &&
           ParseFiniteNumber(text.substr(x2 + 1), size.z);
}

std::vector<std::string> LayerTextureFiles(const TObject3D& object, const ImportedModel& model,
                                           const std::vector<std::string>& materialFiles) {
    std::vector<std::string> files;
    for (const auto& layer : object.layers) {
        std::string file;
        for (std::size_t k = 0; k < model.materials.size() && k < materialFiles.size(); ++k)
            if (model.materials[k].layerName == layer->Name()) file = materialFiles[k];
        files.push_back(file);
    }
    return files;
}

bool ZUpByDefault(const std::string& path) {
    return LowerExtension(path) == ".3ds";
}

void FitToSize(TObject3D& object, const Vector3f& sizeMm) {
    const Bounds b = BoundsOf(object);
    // Each axis is scaled on its own, so proportions change to fit the size. The 1e-12 floor keeps
    // a flat axis from dividing by zero.
    const double sx = sizeMm.x / std::max(b.hi.x - b.lo.x, 1e-12),
                 sy = sizeMm.y / std::max(b.hi.y - b.lo.y, 1e-12),
                 sz = sizeMm.z / std::max(b.hi.z - b.lo.z, 1e-12);
    const double cx = (b.lo.x + b.hi.x) / 2, cy = (b.lo.y + b.hi.y) / 2;
    for (auto& layer : object.layers) {
        for (auto& face : layer->faces) {
            for (Point3& v : face->vertices) {
                // x and y are centred on 0, and z starts at 0. For example, x from 2 to 4 with
                // width 600 gives a scale of 300, so 2 maps to -300 and 4 to 300.
                v.x = (v.x - cx) * sx;
                v.y = (v.y - cy) * sy;
                v.z = (v.z - b.lo.z) * sz;
            }
            // Scaling each axis differently turns the faces, so each normal is computed again.
            face->ComputeNormal();
        }
    }
    object.ComputeBoundingBox();
}

std::string CheckImportSettings(const ImportSettings& s) {
    if (UserCatalogue::CleanText(s.name).empty()) return "the element needs a name";
    for (float side : {s.sizeMm.x, s.sizeMm.y, s.sizeMm.z})
        if (!std::isfinite(side) || side < ImportLimits::kMinSideMm || side > ImportLimits::kMaxSideMm)
            return "width, depth and height must lie between 1 and 20000 mm";
    if (s.placementKind < 0 || s.placementKind > 3) return "the placement kind must be 0, 1, 2 or 3";
    if (!std::isfinite(s.elevation) || s.elevation < 0 || s.elevation > ImportLimits::kMaxElevationMm)
        return "the elevation must lie between 0 and 10000 mm";
    if (!std::isfinite(s.price) || s.price < 0 || s.price > 1e9f) return "the price must be a number from 0";
    return {};
}

std::optional<ImportedElement> ImportIntoUserCatalogue(const ImportedModel& model,
                                                       const ImportSettings& settings,
                                                       const std::string& dataRoot, std::string& error) {
    error = CheckImportSettings(settings);
    if (!error.empty()) return std::nullopt;
    if (!model.object || model.object->layers.empty()) {
        error = "the model has no faces";
        return std::nullopt;
    }
    // The catalogue is loaded fresh for each import, so ids and groups come from what is on disk.
    UserCatalogue catalogue(dataRoot);
    if (!catalogue.Load(&error)) return std::nullopt;
    if (!catalogue.MakeFolders()) {
        error = "cannot create the folder " + catalogue.Folder();
        return std::nullopt;
    }

    UserElement element;
    // Every element and texture takes its own id from the same counter.
    element.id = catalogue.TakeId();
    element.groupId = catalogue.GroupNamed(settings.group);
    element.name = UserCatalogue::CleanText(settings.name);
    element.width = settings.sizeMm.x;
    element.depth = settings.sizeMm.y;
    element.height = settings.sizeMm.z;
    element.elevation = settings.elevation;
    element.order = OrderOfPlacementKind(settings.placementKind);
    element.price = settings.price;
    element.path = "m" + std::to_string(element.id);
    const std::string& folder = catalogue.Folder();

    TObject3D fitted;
    // The fitting works on a copy, so the model can be imported again at another size.
    fitted.CopyFrom(model.object.get());
    FitToSize(fitted, settings.sizeMm);

    std::vector<std::string> written;
    // Removes every file written so far and sets the error. The lambda returns std::nullopt, which
    // becomes the function's empty result.
    auto fail = [&](std::string message) {
        RemoveFiles(written);
        error = std::move(message);
        return std::nullopt;
    };
    std::vector<UserTexture> textures;
    std::vector<UserLayerLink> links;
    std::vector<std::string> texturePaths;  // per material
    for (std::size_t k = 0; k < model.materials.size(); ++k) {
        const ImportedMaterial& material = model.materials[k];
        UserTexture texture;
        texture.id = catalogue.TakeId();
        texture.path = element.path + "_" + std::to_string(k + 1);
        texture.name = material.layerName;
        // A material without a texture gets an 8×8 picture of its colour, so every layer has a
        // texture file.
        const Bitmap picture = material.texture
                                   ? FitPicture(*material.texture, ImportLimits::kStoredTextureSide)
                                   : SolidPicture(material.colour, 8);
        const std::string picturePath = folder + "kolory/" + texture.path + ".jpg";
        // The full picture comes first, then a copy fitted to 32 pixels under preview; if either
        // fails, both are removed.
        if (!WriteJpeg(picturePath, picture, written) ||
            !WriteJpeg(folder + "kolory/preview/" + texture.path + ".jpg", FitPicture(picture, 32), written))
            return fail("cannot write the texture pictures in " + folder);
        links.push_back({element.id, texture.id, material.layerName});
        textures.push_back(std::move(texture));
        texturePaths.push_back(picturePath);
    }

    // Small models keep fractions of a millimetre in the file's 16-bit corners.
    const Bounds b = BoundsOf(fitted);
    // The largest distance of any coordinate from 0, at least 1. After fitting, z starts at 0, so
    // only hi.z counts for z.
    const double reach =
        std::max({std::abs(b.lo.x), std::abs(b.hi.x), std::abs(b.lo.y), std::abs(b.hi.y), b.hi.z, 1.0});
    // Chosen so that reach × divisor stays at most 32000: a reach of 500 mm gives 64, a reach of
    // 100 mm gives 320, clamped to 100, and a reach of 40000 mm gives 0, raised to 1.
    const float divisor = static_cast<float>(std::clamp(std::floor(32000 / reach), 1.0, 100.0));
    const std::string modelPath = folder + "3d/" + element.path + ".dwx";
    if (!SaveDwxFile(fitted, modelPath, true, divisor))
        return fail("cannot write the model file " + modelPath);
    written.push_back(modelPath);

    const ElementPictures pictures =
        RenderElementPictures(fitted, LayerTextureFiles(fitted, model, texturePaths));
    if (!WriteJpeg(folder + "2d/" + element.path + ".jpg", pictures.plan, written) ||
        !WriteJpeg(folder + "preview/" + element.path + ".jpg", pictures.preview, written) ||
        !WriteJpeg(folder + "bigpreview/" + element.path + ".jpg", pictures.largePreview, written))
        return fail("cannot write the pictures of the element in " + folder);

    // Filled before element is moved into the catalogue.
    ImportedElement result{element.id, element.groupId, element.name, settings.sizeMm};
    catalogue.AddElement(std::move(element), std::move(textures), std::move(links));
    std::string saveError;
    // A failed save also removes the written files, so nothing is left that the catalogue does not
    // list.
    if (!catalogue.Save(&saveError)) return fail(saveError);
    return result;
}

namespace {

bool LoadForEdit(UserCatalogue& catalogue, int id, std::string& error) {
    // Both failures leave a message in error; the caller only returns.
    if (!catalogue.Load(&error)) return false;
    if (!catalogue.FindElement(id)) {
        error = "there is no imported element " + std::to_string(id);
        return false;
    }
    return true;
}

}  // namespace

bool RenameUserElement(const std::string& dataRoot, int id, const std::string& name, std::string& error) {
    UserCatalogue catalogue(dataRoot);
    if (!LoadForEdit(catalogue, id, error)) return false;
    if (!catalogue.Rename(id, name)) {
        error = "the element needs a name";
        return false;
    }
    return catalogue.Save(&error);
}

bool ChangeUserElement(const std::string& dataRoot, int id, const ImportSettings& settings,
                       std::string& error) {
    error = CheckImportSettings(settings);
    if (!error.empty()) return false;
    UserCatalogue catalogue(dataRoot);
    if (!LoadForEdit(catalogue, id, error)) return false;
    // Starting from a copy of the stored element keeps its id, path and files. The model file and
    // pictures are not fitted again to the new size.
    UserElement changed = *catalogue.FindElement(id);
    changed.name = settings.name;
    changed.groupId = catalogue.GroupNamed(settings.group);
    changed.width = settings.sizeMm.x;
    changed.depth = settings.sizeMm.y;
    changed.height = settings.sizeMm.z;
    changed.elevation = settings.elevation;
    changed.order = OrderOfPlacementKind(settings.placementKind);
    changed.price = settings.price;
    catalogue.Change(changed);
    return catalogue.Save(&error);
}

bool DeleteUserElement(const std::string& dataRoot, int id, std::string& error) {
    UserCatalogue catalogue(dataRoot);
    if (!LoadForEdit(catalogue, id, error)) return false;
    std::vector<std::string> files;
    // Collects the element's files instead of removing them here, so their removal can wait until
    // the save succeeds.
    catalogue.Remove(id, &files);
    // The database first: a crash in between leaves unused files, never an element without them.
    if (!catalogue.Save(&error)) return false;
    RemoveFiles(files);
    return true;
}

}  // namespace ardelio
