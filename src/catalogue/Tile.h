#pragma once
// One tile of the tile catalogue: what the database says of it (size, kind, counting method,
// price, picture) and its picture operations: fetching the picture once when it is missing, the
// small preview of the tiles list, the square texture bitmap and its 3D texture variants.

#include <functional>
#include <memory>
#include <string>

#include "platform/Bitmap.h"

namespace ardelio {

class TTileTreeNode;
class TTileTexture;
class TTextureManager;

// Column TYPE.
enum TileKind : int { kTileUniversal = 0, kTileFloor = 1, kTileWall = 2, kTileDecor = 3 };
// Column COUNTING_METHOD: this value counts in pieces, any other by area.
inline constexpr int kCountedInPieces = 1;

class TTile {
public:
    // Which bitmaps MakeBitmaps makes.
    enum Which : int { kBothBitmaps = 0, kTextureOnly = 1, kPreviewOnly = 2 };

    explicit TTile(TTileTreeNode* collection);
    ~TTile();
    TTile(const TTile&) = delete;
    TTile& operator=(const TTile&) = delete;

    // What reading the picture needs, copied from the tile: a worker reads from it while the
    // catalogue may change or go. What the read learnt goes back to the tile (Adopt) on the
    // window's thread, and only while the tile is known to be alive.
    struct PictureSource {
        std::string path;  // picturePath
        std::string name;  // PICTURE as the catalogue gives it
        std::size_t folderLength = 0;
        std::string server;
        std::string remotePicturesPath;
        bool downloadFailed = false;
        std::string unreadableStamp;
        int border = 0;
        int previewWidth = 80, previewHeight = 80;
    };
    struct PictureOutcome {
        std::unique_ptr<Bitmap> picture;
        bool downloadFailed = false;
        std::string unreadableStamp;
    };

    // The picture as a new bitmap, fetched from the server first when it is missing; null when
    // it cannot be had.
    std::unique_ptr<Bitmap> LoadPicture();
    PictureSource Source() const;
    // LoadPicture without the tile: safe on any thread.
    static PictureOutcome LoadPicture(const PictureSource& source);
    // The list's preview (framed, fitted into the preview size) instead of the picture.
    static PictureOutcome LoadPreview(const PictureSource& source);
    // Keeps what a read of Source() learnt: a failed download, a file that stays unreadable.
    void Adopt(const PictureOutcome& outcome);
    // Makes the texture bitmap, the preview or both from the picture; false without a picture.
    bool MakeBitmaps(int which);
    // The preview, made when missing; throws std::runtime_error when it cannot be made.
    Bitmap* PreviewBitmap();
    // The texture bitmap, made anew on every call; null without a picture.
    Bitmap* TextureBitmap();
    // Picture width ÷ height as last measured.
    float Aspect() const { return aspect; }
    // The tile's texture with the variant (rotation, border) current; null without a texture
    // manager or when the texture cannot be made. Needs a current OpenGL context.
    TTileTexture* Texture(TTextureManager* manager, int rotation, int borderWidth, Colour borderColour,
                          bool turn90, bool mirrorHorizontally, bool mirrorVertically);
    // The texture made last, null when none.
    TTileTexture* CurrentTexture() const { return texture_.get(); }
    // Forgets the texture, whose ids belong to the context it was made in: the next Texture call
    // makes it anew (a view on another context that goes before the tile does).
    void DropTexture();

    // Sets picturePath to picturesFolder + pictureName; a name that would lead outside the
    // folder (absolute, "..") leaves the tile without a picture.
    void SetPicture(const std::string& picturesFolder, const std::string& pictureName);
    // The picture file as it lies in its folder (letter case ignored), "" when it is not there.
    std::string LocalPicturePath() const;
    bool CountedInPieces() const { return countingMethod == kCountedInPieces; }

    // The waits of LoadPicture's retries go through this (tests count them instead of sleeping).
    using WaitFunction = std::function<void(int milliseconds)>;
    static void SetRetryWait(WaitFunction wait);
    // The window's thread must never sleep: there an unreadable picture is read once and the
    // retries are left to a later request. Other threads (workers, the command line) wait.
    static void SetRetryWaitsOnThisThread(bool allowed);

    int previewWidth = 80, previewHeight = 80;
    int textureWidth = 256, textureHeight = 256;
    std::string server;              // host[:port] of the picture downloads
    std::string remotePicturesPath;  // folder of the pictures on the server
    bool downloadFailed = false;     // not tried again in this run
    TTileTreeNode* collection;
    int border = 0;  // frame in pixels round the picture
    float aspect = 1.0f;
    int countingMethod = 0;
    std::string name;
    std::string picturePath;  // pictures folder + PICTURE; "" when PICTURE was refused
    int width = 0;            // X, mm
    int height = 0;           // Y, mm
    int ID = 0;
    float price = 0;
    int kind = kTileUniversal;
    // What one box holds (columns BOX_PIECES and BOX_AREA); 0 when the catalogue gives no box.
    int boxPieces = 0;
    double boxArea = 0;  // m²

private:
    std::string pictureName_;
    std::size_t picturesFolderLength_ = 0;  // picturePath begins with the pictures folder
    // Size and time of a picture file that could not be read even after the retries: the same
    // file is not waited for again.
    std::string unreadableStamp_;

    std::unique_ptr<Bitmap> preview_;
    std::unique_ptr<Bitmap> textureBitmap_;
    std::unique_ptr<TTileTexture> texture_;
};

}  // namespace ardelio
