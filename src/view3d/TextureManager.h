#pragma once
// Turns picture files into textures of the graphics library and shares them by file name.
// Every operation but NameOf needs a current OpenGL context.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ardelio {

class Bitmap;

// A picture as the texture upload wants it: rows from the top, 3 bytes (red, green, blue) a pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

class TTextureManager {
public:
    // Fetches a missing texture file: remote name ("KOLORY/NAME.JPG") into the local path; true
    // when the file was written. Installed by the network module; none = no download.
    using DownloadHook = std::function<bool(const std::string& remoteName, const std::string& localPath)>;
    // Reads a picture file (".BMP" or ".JPG") into pixels; false when it cannot be read.
    using PictureReader = std::function<bool(const std::string& path, RgbImage& image)>;

    TTextureManager();
    ~TTextureManager();
    TTextureManager(const TTextureManager&) = delete;
    TTextureManager& operator=(const TTextureManager&) = delete;

    // Texture of the picture file (full path), loaded once per name ignoring letter case; 0 when
    // the file cannot be had. Throws std::runtime_error when the picture cannot be scaled.
    int LoadTexture(const std::string& fileName);
    void Bind(int textureId) const;
    void Unbind() const;
    std::string NameOf(int textureId) const;
    std::size_t Count() const { return entries_.size(); }

    // Creates a texture from the pixels (scaled down to powers of two when needed); the id.
    static int CreateTexture(const RgbImage& image);
    static int CreateTexture(const Bitmap& bitmap);
    // The pixels of a texture of the current context as it was uploaded (scaled to powers of two),
    // rows from t = 0; false when there is no such texture. What the photo renders textures from.
    static bool ReadTexture(int textureId, RgbImage& image);
    // The bitmap's pixels, red-green-blue from the top row.
    static RgbImage RgbFromBitmap(const Bitmap& bitmap);
    // The largest power of two not above n (n itself when it is one); 0 for n < 1.
    static int PowerOfTwoBelow(int n);

    static void SetDownloadHook(DownloadHook hook);
    static void SetPictureReader(PictureReader reader);
    // The reader in force: the installed one, else the platform's readers (".BMP" as a Windows
    // bitmap, ".JPG" as JPEG, by the extension).
    static bool ReadPicture(const std::string& path, RgbImage& image);

private:
    struct Entry {
        std::string name;
        int id;
    };
    std::vector<Entry> entries_;
};

}  // namespace ardelio
