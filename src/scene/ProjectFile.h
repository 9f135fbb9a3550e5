#pragma once
// Project files (".npf"): the whole design — room, placed elements with their textures, floor
// textures, the floor mirror factor, tiles on floor and walls, single tiles and a thumbnail of the
// plan — written from the scene and read back into it.
//
// Loading first reads and checks the whole required part of the file (header, walls, elements)
// without touching the scene; only a file that passes every check replaces the current design.
// Saving to a file writes a new file beside the old one and puts it in place only when complete.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "GlobalClasses/ByteStream.h"
#include "platform/Canvas.h"
#include "platform/Jpeg.h"
#include "scene/ObjectsManager.h"

namespace ardelio {

inline constexpr std::string_view kProjectMagic = "VORLANEPROJECT";
inline constexpr std::string_view kProjectHeaderText = "(c)QOR SOFTWARE";
inline constexpr std::int32_t kProjectVersion = 101;
// A design that lays a surface in a pattern other than the straight grid, or from another start,
// is written as this version: a program that knows no patterns refuses it as a newer program's
// file rather than showing a straight grid.
inline constexpr std::int32_t kProjectLayoutsVersion = 102;
// Files of this version or later come from a newer program.
inline constexpr std::int32_t kProjectNewerVersion = 103;
// The thumbnail's end: these 9 bytes, then the int32 position of its JPEG stream.
inline constexpr std::string_view kThumbnailTag = "THUMBNAIL";
inline constexpr int kThumbnailTrailerSize = 13;

// Result codes of LoadProjectFromStream; n >= 0 is the element count stored in the file.
enum ProjectLoadCode : int {
    kProjectNoStream = -1,
    kProjectBadHeader = -2,
    kProjectFromNewerProgram = -3,
    kProjectOtherCatalogue = -4,
    kProjectDamaged = -5,  // "WALLS_DATA" or "ELEMS_DATA" missing, or the walls or elements cut short
};

// Fields 1 to 8 of the file, as far as they could be read.
struct ProjectHeader {
    int fieldsRead = 0;  // 0..8
    double savedAt = 0;  // days since 30 December 1899, local time
    std::int32_t version = 0;
    std::uint32_t checksum = 0;
    float planScale = 1;
    float planOffsetX = 0;
    float planOffsetY = 0;
};

// Reads the header from the stream's position: 0 when all of it was read and the magic, text and
// version allow loading, otherwise kProjectBadHeader or kProjectFromNewerProgram.
int ReadProjectHeader(ByteStream& stream, ProjectHeader& header);

// The scene's SaveToStream: false without a stream or when a write failed. A scene with a view
// that was not built since its load is built first, so that pending textures and tiles are kept.
bool SaveProjectToStream(TObjectsManager& scene, ByteStream* stream);
// The scene's LoadFromStream: the result codes above. With keepElementOrder the elements keep the
// file's order instead of being sorted for drawing (a design's own snapshot, restored by undo).
int LoadProjectFromStream(TObjectsManager& scene, ByteStream* stream, bool keepElementOrder = false);

// Saves into a new file beside path and renames it over path once written and flushed; a
// failure leaves an earlier file as it was. error tells why when false.
bool SaveProjectFile(TObjectsManager& scene, const std::string& path, std::string* error = nullptr);
// Loads a file (kProjectNoStream when it cannot be opened) and, for a code >= 0, finishes the load
// as the main window does (FinishProjectLoad).
int LoadProjectFile(TObjectsManager& scene, const std::string& path);
// After a load with code >= 0: redraw the plan and, when elements were read, attach the wall
// elements to their walls. The 3D objects follow with the next BuildScene.
void FinishProjectLoad(TObjectsManager& scene, int code);

// The thumbnail found from the file's end; false when the file has none or it is damaged.
bool ReadProjectThumbnail(ByteStream& stream, JpegImage& picture);
// The plan picture made small for a thumbnail: 90 × 90, Lanczos-3, JPEG quality 80.
bool MakeProjectThumbnail(const Bitmap& plan, JpegImage& thumbnail);
bool MakeProjectThumbnail(const Canvas& plan, JpegImage& thumbnail);

// Local date and time as days since 30 December 1899 with the time as fraction, and back
// ("YYYY-MM-DDTHH:MM:SS"; "" for a value out of range).
double DaysSince1899(std::time_t time);
std::string DaysSince1899ToIso(double days);

// The tile a project stored for a surface (kind 1 floor with index 0, kind 2 wall with its index
// and band name), registered on that surface (a wall band's grid configured with it, with or
// without a texture), as the texture record to put on the layer; none when the project has none
// or the tile or its texture cannot be had.
TDaneTeksturyObiektu* FindLoadedTile(TObjectsManager& scene, int kind, int index, std::string_view name);

}  // namespace ardelio
