/*
 * Loads a tile's picture from its folder, or from the server when it is missing, and builds from
 * it a square texture bitmap, a preview bitmap and a cached TTileTexture. Picture loading works on
 * a PictureSource snapshot and returns a PictureOutcome, so that it can run away from the tile.
 * Adopt then writes back the download failure and the unreadable-file stamp. A file that exists
 * but cannot be read is retried after a few waits, only on threads that allow waiting, and only
 * once for each size and time of the file. The wait function is process-wide and can be replaced,
 * which LoadPicture uses for its retries.
 */
#include "catalogue/Tile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "catalogue/JPEGImageCustomSaver.h"
#include "catalogue/TileTexture.h"
#include "net/NetModule.h"
#include "platform/Paths.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

TTile::WaitFunction& RetryWait() {
    // Shared by all threads; when empty, Wait sleeps for real.
    static TTile::WaitFunction wait;
    return wait;
}

// Per thread and on by default; SetRetryWaitsOnThisThread turns it off for the calling thread
// only.
thread_local bool waitsAllowed = true;

void Wait(int milliseconds) {
    if (RetryWait())
        RetryWait()(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A picture file that exists but cannot be read is tried again after these waits (half a
// second in all): long enough for a file still being written. Only threads that may wait do.
constexpr int kRetryWaits[] = {50, 100, 150, 200};

bool IsFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// Gives "SIZE@TICKS", which changes whenever the file is rewritten; "" when either value cannot be
// read.
std::string FileStamp(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) return {};
    const auto time = fs::last_write_time(path, error);
    if (error) return {};
    return std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
}

std::string LastComponent(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// A name without folders, drive or dots of its own: joined to its folder as it is.
bool IsPlainFileName(std::string_view name) {
    // Rejects "", "." and "..", a drive such as "C:x", and any slash, backslash or NUL, so the
    // name cannot leave its folder.
    if (name.empty() || name == "." || name == "..") return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Rounds halves to the even neighbour, as the class library's Round did.
int RoundEven(double value) {
    // nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

void Resample(const Bitmap& source, Bitmap& target) {
    if (source.IsEmpty() || target.IsEmpty()) return;
    // If either bitmap is under 11 pixels on a side, a plain stretch is used instead of Lanczos3.
    if (source.Width() < 11 || source.Height() < 11 || target.Width() < 11 || target.Height() < 11)
        StretchCopy(source, target);
    else
        ResampleLanczos3(source, target);
}

constexpr Colour kGray = RgbColour(128, 128, 128);

// The picture file as it lies in its folder (letter case ignored), "" when it is not there.
std::string LocalPathOf(const TTile::PictureSource& source) {
    if (source.path.empty()) return {};
    // The exact path is tried first; the case-insensitive search in the folder prefix of the path
    // runs only when that fails.
    if (IsFile(source.path)) return source.path;
    if (source.name.empty()) return {};
    return FindFileIgnoringCase(std::string_view(source.path).substr(0, source.folderLength), source.name)
        .value_or(std::string());
}

std::unique_ptr<Bitmap> ReadPicture(const std::string& path) {
    TJPEGImageCustomSaver saver(kTilePictureKey.data(), kTilePictureKeyLength);
    saver.AllowLoadUncoded = true;
    try {
        saver.LoadFromFile(path);
    } catch (const std::exception&) {
        return nullptr;
    }
    const JpegImage* jpeg = saver.Jpeg();
    // Null for a file that threw, did not load, was empty, did not convert or gave a size of zero,
    // so callers see one failure for all of these.
    if (!saver.Loaded() || !jpeg || jpeg->IsEmpty()) return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    if (!jpeg->ToBitmap(*bitmap) || bitmap->Width() <= 0 || bitmap->Height() <= 0) return nullptr;
    return bitmap;
}

// False when the server could not give the picture.
bool DownloadPicture(const TTile::PictureSource& source) {
    TNetModule* module = NetModule();
    if (!module) return false;
    std::error_code error;
    // The folder of the local path is created first, so the download has somewhere to land.
    fs::create_directories(fs::path(source.path).parent_path(), error);
    const std::string remote = source.remotePicturesPath + LastComponent(source.name);
    if (!module->DownloadFrom(source.server, remote, source.path) || !IsFile(source.path)) return false;
    // Every picture that arrives is kept scrambled.
    TJPEGImageCustomSaver saver(kTilePictureKey.data(), kTilePictureKeyLength);
    try {
        saver.LoadFromFile(source.path);
        saver.SaveToFile(source.path);
    } catch (const std::exception&) {
    }
    // A picture that arrived counts as downloaded even if saving it again failed.
    return true;
}

std::unique_ptr<Bitmap> Framed(std::unique_ptr<Bitmap> picture, int border) {
    if (border <= 0) return picture;
    auto framed =
        std::make_unique<Bitmap>(picture->Width() + 2 * border, picture->Height() + 2 * border, kGray);
    framed->Draw(border, border, *picture);
    return framed;
}

// Fitted into width × height on white; a picture that fits is kept as it is.
std::unique_ptr<Bitmap> PreviewOf(std::unique_ptr<Bitmap> picture, int width, int height) {
    const int pw = picture->Width(), ph = picture->Height();
    if (pw <= width && ph <= height) return picture;
    // Takes the smaller ratio so both sides fit, e.g. 400x200 into 100x100: factor 0.25 gives
    // 100x50, drawn at (0,25) on white.
    const double factor = std::min(static_cast<double>(width) / pw, static_cast<double>(height) / ph);
    Bitmap scaled(std::max(RoundEven(pw * factor), 1), std::max(RoundEven(ph * factor), 1));
    Resample(*picture, scaled);
    auto preview = std::make_unique<Bitmap>(width, height, colours::White);
    preview->Draw(RoundEven((width - scaled.Width()) / 2.0), RoundEven((height - scaled.Height()) / 2.0),
                  scaled);
    return preview;
}

}  // namespace

TTile::TTile(TTileTreeNode* collection) : collection(collection) {}

TTile::~TTile() = default;

void TTile::SetRetryWait(WaitFunction wait) {
    RetryWait() = std::move(wait);
}

void TTile::SetRetryWaitsOnThisThread(bool allowed) {
    waitsAllowed = allowed;
}

void TTile::SetPicture(const std::string& picturesFolder, const std::string& pictureName) {
    pictureName_ = pictureName;
    picturesFolderLength_ = picturesFolder.size();
    // A name that is not plain goes through SafeJoin; when that refuses, the path is left empty,
    // and LoadPicture then returns no picture.
    if (IsPlainFileName(pictureName)) {
        // The common case, without the general joining's allocations.
        picturePath.reserve(picturesFolder.size() + 1 + pictureName.size());
        picturePath = picturesFolder;
        // Adds a slash only when the folder lacks one; the folder length stored above lets
        // LocalPathOf search the same folder later.
        if (!picturePath.empty() && picturePath.back() != '/') picturePath += '/';
        picturePath += pictureName;
    } else {
        picturePath = SafeJoin(picturesFolder, pictureName).value_or(std::string());
    }
}

std::string TTile::LocalPicturePath() const {
    return LocalPathOf(Source());
}

TTile::PictureSource TTile::Source() const {
    PictureSource source;
    source.path = picturePath;
    source.name = pictureName_;
    source.folderLength = picturesFolderLength_;
    source.server = server;
    source.remotePicturesPath = remotePicturesPath;
    source.downloadFailed = downloadFailed;
    source.unreadableStamp = unreadableStamp_;
    source.border = border;
    source.previewWidth = previewWidth;
    source.previewHeight = previewHeight;
    return source;
}

void TTile::Adopt(const PictureOutcome& outcome) {
    // Once set, the download failure stays set, so later loads never ask the server again.
    downloadFailed = downloadFailed || outcome.downloadFailed;
    unreadableStamp_ = outcome.unreadableStamp;
}

std::unique_ptr<Bitmap> TTile::LoadPicture() {
    PictureOutcome outcome = LoadPicture(Source());
    Adopt(outcome);
    return std::move(outcome.picture);
}

TTile::PictureOutcome TTile::LoadPicture(const PictureSource& source) {
    PictureOutcome outcome;
    outcome.downloadFailed = source.downloadFailed;
    outcome.unreadableStamp = source.unreadableStamp;
    if (source.path.empty()) return outcome;
    std::string path = LocalPathOf(source);
    // The server is asked at most once: not after an earlier failure, and not when no server is
    // set.
    if (path.empty() && !source.downloadFailed && !source.server.empty()) {
        if (!DownloadPicture(source)) outcome.downloadFailed = true;
        path = LocalPathOf(source);
    }
    if (path.empty()) {
        // Missing, and not to be had from the server: no waiting, nothing to wait for.
        outcome.downloadFailed = true;
        return outcome;
    }
    if ((outcome.picture = ReadPicture(path))) {
        outcome.unreadableStamp.clear();
        return outcome;
    }
    // Unreadable: a file still being written gets a short grace, once per state of the file.
    const std::string stamp = FileStamp(path);
    // The same unreadable file state as last time gets no second grace and fails at once.
    if (!stamp.empty() && stamp == source.unreadableStamp) return outcome;
    // A thread that may not wait leaves the file to a later request, which may.
    if (!waitsAllowed) return outcome;
    // Four more reads after waits of 50, 100, 150 and 200 ms; the first one that succeeds ends the
    // loop.
    for (const int wait : kRetryWaits) {
        Wait(wait);
        if ((outcome.picture = ReadPicture(path))) {
            outcome.unreadableStamp.clear();
            return outcome;
        }
    }
    // The stamp is taken after the waits, so a file that changed during them is stamped in its
    // latest state.
    outcome.unreadableStamp = FileStamp(path);
    return outcome;
}

TTile::PictureOutcome TTile::LoadPreview(const PictureSource& source) {
    PictureOutcome outcome = LoadPicture(source);
    if (outcome.picture)
        outcome.picture = PreviewOf(Framed(std::move(outcome.picture), source.border), source.previewWidth,
                                    source.previewHeight);
    return outcome;
}

bool TTile::MakeBitmaps(int which) {
    // Returns early only when both bitmaps exist; otherwise it reloads the picture and rebuilds
    // the ones named by which.
    if (preview_ && textureBitmap_) return true;
    std::unique_ptr<Bitmap> picture = LoadPicture();
    if (!picture) return false;
    picture = Framed(std::move(picture), border);
    const int pw = picture->Width(), ph = picture->Height();

    if (which == kBothBitmaps || which == kTextureOnly) {
        textureBitmap_.reset();
        auto texture = std::make_unique<Bitmap>(textureWidth, textureHeight);
        // Records the framed picture's proportions because the texture below is stretched to fill
        // textureWidth x textureHeight whatever its shape.
        aspect = static_cast<float>(pw) / static_cast<float>(ph);
        if (texture->Width() == pw && texture->Height() == ph)
            *texture = *picture;
        else
            Resample(*picture, *texture);  // the whole square, whatever the proportions
        textureBitmap_ = std::move(texture);
    }

    // The preview goes second because PreviewOf takes ownership of picture, which the texture step
    // still needs.
    if (which == kBothBitmaps || which == kPreviewOnly) {
        preview_.reset();
        preview_ = PreviewOf(std::move(picture), previewWidth, previewHeight);
    }
    return true;
}

Bitmap* TTile::PreviewBitmap() {
    if (!preview_) MakeBitmaps(kPreviewOnly);
    // Throws when the picture could not be loaded, so callers never get a null preview.
    if (!preview_) throw std::runtime_error("TTileWithBitmaps::PreviewBitmap() is NULL");
    return preview_.get();
}

Bitmap* TTile::TextureBitmap() {
    // Always rebuilt: reloads the picture and resamples it on every call.
    textureBitmap_.reset();
    MakeBitmaps(kTextureOnly);
    return textureBitmap_.get();
}

void TTile::DropTexture() {
    texture_.reset();
}

TTileTexture* TTile::Texture(TTextureManager* manager, int rotation, int borderWidth, Colour borderColour,
                             bool turn90, bool mirrorHorizontally, bool mirrorVertically) {
    if (!manager) return nullptr;
    // A cached texture is kept only while its turn and mirror flags match; rotation and border are
    // left to Variant on the same texture.
    if (texture_ &&
        (texture_->TurnedBy90() != turn90 || texture_->MirroredHorizontally() != mirrorHorizontally ||
         texture_->MirroredVertically() != mirrorVertically))
        texture_.reset();
    if (!texture_) {
        auto texture = std::make_unique<TTileTexture>();
        // On a failed Init nothing is cached, so the next call tries again.
        if (!texture->Init(this, manager, turn90, mirrorHorizontally, mirrorVertically)) return nullptr;
        texture_ = std::move(texture);
    }
    return texture_->Variant(rotation, borderWidth, borderColour);
}

}  // namespace ardelio
