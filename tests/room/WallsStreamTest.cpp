/*
 * Exercises TWalls::SaveToStream and LoadFromStream through a MemoryStream. A rectangle with
 * texture records and changed band heights makes a round trip, and a one-wall block is checked
 * byte by byte. A block without the optional per-wall sections still loads and leaves the next
 * section unread. Every truncation of a saved block, an impossible wall count and each committed
 * fuzz seed are also read. Each test writes, seeks back to zero and reads from the same stream,
 * and comparing Position with Size afterwards shows the reader took exactly the bytes the writer
 * produced.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "GlobalClasses/ByteStream.h"
#include "RoomTestSupport.h"
#include "room/Walls.h"

namespace ardelio {
namespace {

TEST(WallsStream, RoundTrip) {
    TWalls room;
    test::MakeRectangle(room, 4500, 3000);
    TTeksturaElementu tile, paint;
    tile.ID = 17;
    paint.ID = 4;
    TDaneTeksturyObiektu tiled{false, "SCIANA_PLYTKI", &tile, false};
    TDaneTeksturyObiektu painted{true, "SCIANA_KOLOR", &paint, false};
    TDaneTeksturyObiektu bare{false, "Ściana", nullptr, false};
    // The null at index 2 is not kept: the loaded pending list has three pairs, not four, and the
    // record without a texture pointer comes back with ID -1.
    room.segments[1]->textures = {&tiled, &painted, nullptr, &bare};
    room.segments[2]->tiledHeight = 900;
    room.segments[2]->decorHeight = 0;

    MemoryStream stream;
    ASSERT_TRUE(room.SaveToStream(&stream));
    stream.Seek(0);
    TWalls loaded;
    ASSERT_TRUE(loaded.LoadFromStream(&stream));
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(loaded.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.segments[i]->start.x, room.segments[i]->start.x);
        EXPECT_EQ(loaded.segments[i]->end.y, room.segments[i]->end.y);
        EXPECT_EQ(loaded.segments[i]->outerEnd.x, room.segments[i]->outerEnd.x);
    }
    // Textures are not turned back into objects on load; they return as name and ID pairs in
    // pendingTextures, which stays empty for a wall saved without any.
    EXPECT_FALSE(loaded.segments[0]->pendingTextures);
    ASSERT_TRUE(loaded.segments[1]->pendingTextures);
    const std::vector<std::pair<std::string, int>> textures = {
        {"SCIANA_PLYTKI", 17}, {"SCIANA_KOLOR", 4}, {"Ściana", -1}};
    EXPECT_EQ(*loaded.segments[1]->pendingTextures, textures);
    EXPECT_EQ(loaded.segments[2]->tiledHeight, 900);
    EXPECT_EQ(loaded.segments[2]->decorHeight, 0);
    // The untouched wall keeps the default tiled height of 1200, which shows that band heights are
    // stored per wall.
    EXPECT_EQ(loaded.segments[3]->tiledHeight, 1200);
}

TEST(WallsStream, LayoutOfOneWall) {
    TWalls room;
    room.AddSegment(Point3(1, 2, 3), Point3(4, 5, 6));
    MemoryStream stream;
    ASSERT_TRUE(room.SaveToStream(&stream));
    const auto& bytes = stream.Data();
    // count, 6 doubles, tag, size 0, tag, 2 floats
    ASSERT_EQ(bytes.size(), 4u + 48 + 4 + 16 + 4 + 4 + 14 + 8);
    std::int32_t count = 0;
    // The 4-byte wall count comes first, in the machine's byte order as memcpy reads it.
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 1);
    double endZ = 0;
    // The doubles follow the count in the order start x, y, z, then end x, y, z, so the sixth one,
    // end z, starts at 4 + 5 × 8 = 44.
    std::memcpy(&endZ, bytes.data() + 4 + 40, 8);
    EXPECT_EQ(endZ, 6);
    // Offset 56 is 4 + 48 for the count and coordinates, plus the 4-byte length prefix of the tag
    // itself.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 56, 16), "SEGMENT_TEXTURES");
    float decor = 0;
    // The last float is the decor height, which keeps its default of 100.
    std::memcpy(&decor, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(decor, 100);
}

TEST(WallsStream, OlderBlocksWithoutOptionalSections) {
    MemoryStream stream;
    const std::int32_t count = 2;
    stream.WriteValue(count);
    // Two walls, (0,0,0) to (1000,0,0) and back again, with no optional sections after them.
    for (const double v : {0.0, 0.0, 0.0, 1000.0, 0.0, 0.0, 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0})
        stream.WriteValue(v);
    // A tag of another section follows, and the loader has to stop in front of it rather than
    // consume it.
    WriteString(stream, "ELEMS_DATA");
    stream.Seek(0);
    TWalls room;
    ASSERT_TRUE(room.LoadFromStream(&stream));
    EXPECT_EQ(room.Count(), 2);
    EXPECT_EQ(room.segments[1]->tiledHeight, 1200);
    std::string next;
    ASSERT_TRUE(ReadString(stream, next));
    EXPECT_EQ(next, "ELEMS_DATA");  // the next section is left for the caller
}

TEST(WallsStream, DamagedBlocks) {
    TWalls room;
    test::MakeRectangle(room, 4500, 3000);
    TTeksturaElementu texture;
    TDaneTeksturyObiektu record{false, "SCIANA_PLYTKI", &texture, false};
    room.segments[0]->textures = {&record};
    MemoryStream whole;
    ASSERT_TRUE(room.SaveToStream(&whole));
    // Every shorter block fails softly, keeping the walls read so far. A cut inside the last wall's
    // optional sections reads as a block of an older version, which lacks them.
    const std::size_t lastSections = 4 + 16 + 4 + 4 + 14 + 8;
    for (std::size_t length = 0; length < whole.Size(); ++length) {
        MemoryStream cut(std::string_view(whole.Chars(), length));
        TWalls loaded;
        const bool read = loaded.LoadFromStream(&cut);
        // Only cuts that end before the last wall's optional part must fail; a cut inside that
        // part may load as an older block.
        if (length < whole.Size() - lastSections) {
            EXPECT_FALSE(read) << length;
        }
        EXPECT_LE(loaded.Count(), 4);
    }
    MemoryStream huge;
    // A count of 2^31 − 1 with no data behind it must be refused, and no walls may be kept.
    huge.WriteValue(std::int32_t{0x7FFFFFFF});
    huge.Seek(0);
    TWalls loaded;
    EXPECT_FALSE(loaded.LoadFromStream(&huge));
    EXPECT_EQ(loaded.Count(), 0);
    // Null streams are refused in both directions.
    EXPECT_FALSE(loaded.LoadFromStream(nullptr));
    EXPECT_FALSE(room.SaveToStream(nullptr));
}

}  // namespace
}  // namespace ardelio

namespace ardelio {
namespace {

// The fuzzer's seeds are written by a script of their own: they must read as the program writes.
TEST(WallsStream, FuzzSeedsRead) {
    // ARDELIO_SOURCE_DIR comes from the build, so the seeds are read straight from the source
    // tree.
    const std::filesystem::path folder = std::filesystem::path(ARDELIO_SOURCE_DIR) / "fuzz/room/corpus_walls";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes(entry.path().string(), bytes));
        MemoryStream stream(std::move(bytes));
        TWalls room;
        EXPECT_TRUE(room.LoadFromStream(&stream)) << entry.path();
        EXPECT_EQ(stream.Position(), stream.Size()) << entry.path();
        EXPECT_GE(room.Count(), 4) << entry.path();
        ++seeds;
    }
    // Requiring a minimum number of seeds makes an emptied folder fail instead of passing without
    // checking anything.
    EXPECT_GE(seeds, 6);
}

}  // namespace
}  // namespace ardelio
