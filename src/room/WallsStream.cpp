// The walls block of a project file: the inner outline, the band textures and band heights of
// every wall. Integers and floats are little-endian; texts are Windows-1250.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "GlobalClasses/Encoding.h"
#include "room/Walls.h"

namespace ardelio {

namespace {

// Nothing here swaps bytes, so the build stops on any target whose native order is not
// little-endian.
static_assert(std::endian::native == std::endian::little, "the project file is little-endian");

constexpr std::string_view kSegmentTextures = "SEGMENT_TEXTURES";
constexpr std::string_view kSegmentDivide = "SEGMENT_DIVIDE";

// Writes x, y, z in that order and stops at the first failed write.
bool WritePoint(ByteStream& stream, const Point3& p) {
    return stream.WriteValue(p.x) && stream.WriteValue(p.y) && stream.WriteValue(p.z);
}

bool ReadPoint(ByteStream& stream, Point3& p) {
    // Zeroed first, so any coordinate not read after a failure is 0.
    p = Point3(0, 0, 0);
    return stream.ReadValue(p.x) && stream.ReadValue(p.y) && stream.ReadValue(p.z);
}

}  // namespace

bool TWalls::SaveToStream(ByteStream* stream) const {
    if (!stream) return false;
    // Each result is combined as write && ok, so one failure does not stop later writes. The
    // results of WriteString are not counted.
    bool ok = stream->WriteValue(static_cast<std::int32_t>(segments.size()));
    for (const auto& segment : segments) {
        ok = WritePoint(*stream, segment->start) && WritePoint(*stream, segment->end) && ok;
        WriteString(*stream, kSegmentTextures);
        // A placeholder for the section's byte size, patched once the records are written.
        const std::uint64_t sizeAt = stream->Position();
        ok = stream->WriteValue(std::int32_t{0}) && ok;
        for (const TDaneTeksturyObiektu* record : segment->textures) {
            if (!record) continue;
            WriteString(*stream, Utf8ToCp1250(record->layerName));
            // A record with no texture is saved with ID −1.
            ok = stream->WriteValue(static_cast<std::int32_t>(record->texture ? record->texture->ID : -1)) &&
                 ok;
        }
        const std::uint64_t endAt = stream->Position();
        stream->Seek(sizeAt);
        // The size counts only the bytes after the 4-byte size field itself.
        ok = stream->WriteValue(static_cast<std::int32_t>(endAt - sizeAt - 4)) && ok;
        stream->Seek(endAt);
        WriteString(*stream, kSegmentDivide);
        ok = stream->WriteValue(segment->tiledHeight) && stream->WriteValue(segment->decorHeight) && ok;
    }
    return ok;
}

bool TWalls::LoadFromStream(ByteStream* stream) {
    if (!stream) return false;
    Clear();
    // Segments read before a failure stay and are rebuilt. Rebuild's Reset leaves pendingTextures
    // and the band heights alone, so what was read survives it.
    const bool complete = ReadSegments(*stream);
    // One rebuild for all: the same outline as rebuilding after each wall, without the square cost.
    Rebuild();
    return complete;
}

bool TWalls::ReadSegments(ByteStream& stream) {
    std::int32_t count = 0;
    // A negative count reads no walls and still succeeds.
    if (!stream.ReadValue(count)) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        auto segment = std::make_unique<TWallSegment>();
        // A segment joins the list only after both of its ends are read.
        if (!ReadPoint(stream, segment->start) || !ReadPoint(stream, segment->end)) return false;
        segments.push_back(std::move(segment));
        TWallSegment& wall = *segments.back();

        if (ReadOptionalTag(stream, kSegmentTextures)) {
            std::int32_t size = 0;
            if (!stream.ReadValue(size)) return false;
            const std::uint64_t sectionEnd =
                stream.Position() + static_cast<std::uint64_t>(std::max(size, 0));
            if (size != 0) wall.pendingTextures.emplace();
            // Records are read until the section end or the stream end, and a failed read ends the
            // list.
            while (stream.Position() < sectionEnd && stream.Position() < stream.Size()) {
                std::string layer;
                std::int32_t textureId = 0;
                if (!ReadString(stream, layer) || !stream.ReadValue(textureId)) break;
                wall.pendingTextures->emplace_back(Cp1250ToUtf8(layer), textureId);
            }
            // A section reaching past the stream fails. Otherwise reading resumes exactly at the
            // section end, however many bytes the records consumed.
            if (sectionEnd > stream.Size()) return false;
            stream.Seek(sectionEnd);
        }
        if (ReadOptionalTag(stream, kSegmentDivide)) {
            // Heights are taken as read, with no clamping; BandRange later clamps the tiled height
            // to 0 and ignores a negative decor height. When the tag is absent, the defaults 1200
            // and 100 remain.
            if (!stream.ReadValue(wall.tiledHeight) || !stream.ReadValue(wall.decorHeight)) return false;
        }
    }
    return true;
}

}  // namespace ardelio
