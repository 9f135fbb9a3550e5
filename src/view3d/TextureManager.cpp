/*
 * Turns picture files into OpenGL textures and caches them per file name. LoadTexture finds the
 * file ignoring letter case, may fetch it through the download hook, and decodes it through the
 * picture reader or the BMP and JPEG decoders. It then uploads the pixels with CreateTexture,
 * which rescales them to powers of two. The hook and the reader are function-local statics shared
 * by every manager. Every upload and readback runs inside a PackedPixelStore, so the caller's
 * pixel-store settings cannot change the row layout.
 */
#include "view3d/TextureManager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/UtilFunctions.h"
#include "platform/Bitmap.h"
#include "platform/Jpeg.h"
#include "platform/Paths.h"
#include "platform/Picture.h"
#include "view3d/TextCase.h"

namespace ardelio {

namespace {

// The static is built on first call and stays empty until SetDownloadHook.
TTextureManager::DownloadHook& Download() {
    static TTextureManager::DownloadHook hook;
    return hook;
}

TTextureManager::PictureReader& Reader() {
    static TTextureManager::PictureReader reader;
    return reader;
}

// Tightly packed pixel rows in both directions while our buffers are handed over.
class PackedPixelStore {
public:
    // The destructor restores the saved state, and it also runs when CreateTexture throws.
    // Alignment 1 matters because an RGB row 5 pixels wide is 15 bytes, which is not a multiple of
    // the default 4.
    PackedPixelStore() {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    }
    ~PackedPixelStore() { glPopClientAttrib(); }
};

}  // namespace

// These parameters apply to whatever texture is bound now. CreateTexture sets its own linear
// filters on each texture it makes.
TTextureManager::TTextureManager() {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

TTextureManager::~TTextureManager() {
    Unbind();
    glDisable(GL_TEXTURE_2D);
}

int TTextureManager::LoadTexture(const std::string& fileName) {
    // Catalogues name their pictures in any letter case.
    std::optional<std::string> found = FindPathIgnoringCase(fileName);
    // The file is searched for before the cache, so a name already loaded still returns 0 once its
    // file can no longer be found.
    if (!found && Download()) {
        const std::string base = std::filesystem::path(fileName).filename().string();
        // For example, ".../dab.jpg" is asked for as "KOLORY/DAB.JPG". The hook's result is
        // ignored, and a second search decides success.
        Download()("KOLORY/" + UpperCasePolish(base), fileName);
        found = FindPathIgnoringCase(fileName);
    }
    if (!found) return 0;
    for (const auto& entry : entries_)
        if (EqualsIgnoringCase(entry.name, fileName)) return entry.id;

    RgbImage image;
    const std::string extension = UpperCasePolish(std::filesystem::path(*found).extension().string());
    // Other extensions and unreadable pictures still get an id of an empty 0 × 0 texture, and that
    // id is cached, so the file is not read again.
    if ((extension == ".BMP" || extension == ".JPG") && !ReadPicture(*found, image)) image = RgbImage{};
    const int id = CreateTexture(image);
    entries_.push_back({fileName, id});
    return id;
}

void TTextureManager::Bind(int textureId) const {
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureId));
}

void TTextureManager::Unbind() const {
    glBindTexture(GL_TEXTURE_2D, 0);
}

std::string TTextureManager::NameOf(int textureId) const {
    for (const auto& entry : entries_)
        if (entry.id == textureId) return entry.name;
    return {};
}

// The loop doubles only while p ≤ n/2, so p never overflows. For n = 600, p stops at 512; for n =
// 512, the result is 512.
int TTextureManager::PowerOfTwoBelow(int n) {
    if (n < 1) return 0;
    int p = 1;
    while (p <= n / 2)
        p *= 2;
    return p;
}

int TTextureManager::CreateTexture(const RgbImage& image) {
    const int w = std::max(image.width, 0), h = std::max(image.height, 0);
    // A pixel buffer shorter than width × height × 3 is replaced by a black image of that size, so
    // GL never reads past the vector.
    const bool complete = image.rgb.size() >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    std::vector<std::uint8_t> blank;
    const std::uint8_t* pixels = image.rgb.data();
    if (!complete) {
        blank.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
        pixels = blank.data();
    }
    PackedPixelStore store;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // With no mipmaps in the filter, level 0 alone makes the texture complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const int tw = PowerOfTwoBelow(w), th = PowerOfTwoBelow(h);
    // A 512 × 256 image uploads as it is. A 600 × 400 image is scaled to 512 × 256.
    if (tw == w && th == h) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    } else {
        std::vector<std::uint8_t> scaled(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) * 3);
        if (gluScaleImage(GL_RGB, w, h, GL_UNSIGNED_BYTE, pixels, tw, th, GL_UNSIGNED_BYTE, scaled.data()) !=
            0) {
            // The texture is deleted before the throw, and the store's destructor restores the
            // pixel-store state.
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &id);
            throw std::runtime_error("nie mozna poprawnie przeskalowac bitmapy!");
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, scaled.data());
    }
    return static_cast<int>(id);
}

// Leaves texture 0 bound, not the earlier binding. The image is untouched when the result is
// false.
bool TTextureManager::ReadTexture(int textureId, RgbImage& image) {
    if (textureId <= 0 || glIsTexture(static_cast<GLuint>(textureId)) != GL_TRUE) return false;
    PackedPixelStore store;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureId));
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    const bool sized = w > 0 && h > 0;
    if (sized) {
        image.width = w;
        image.height = h;
        image.rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return sized;
}

void TTextureManager::SetDownloadHook(DownloadHook hook) {
    Download() = std::move(hook);
}
void TTextureManager::SetPictureReader(PictureReader reader) {
    Reader() = std::move(reader);
}

bool TTextureManager::ReadPicture(const std::string& path, RgbImage& image) {
    // An installed reader handles every path, whatever its extension.
    if (Reader()) return Reader()(path, image);
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    // Upper-casing lets ".jpg" match, but ".jpeg" reads nothing.
    const std::string extension = UpperCasePolish(std::filesystem::path(path).extension().string());
    Bitmap bitmap;
    const bool read =
        extension == ".BMP" ? DecodeBmp(bytes, bitmap) : extension == ".JPG" && DecodeJpeg(bytes, bitmap);
    if (!read) return false;
    image = RgbFromBitmap(bitmap);
    return true;
}

RgbImage TTextureManager::RgbFromBitmap(const Bitmap& bitmap) {
    RgbImage image;
    if (bitmap.IsEmpty()) return image;
    image.width = bitmap.Width();
    image.height = bitmap.Height();
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < image.width; ++x, out += 3) {
            // Each scan line holds three bytes a pixel in blue, green, red order, swapped here
            // into red, green, blue.
            out[0] = row[x * 3 + 2];
            out[1] = row[x * 3 + 1];
            out[2] = row[x * 3];
        }
    }
    return image;
}

int TTextureManager::CreateTexture(const Bitmap& bitmap) {
    return CreateTexture(RgbFromBitmap(bitmap));
}

}  // namespace ardelio
