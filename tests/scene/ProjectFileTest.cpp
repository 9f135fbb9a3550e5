// Project files: the exact layout of a plain room, the result codes with the scene left as it was,
// the position conversion between plan scales, elements the catalogue no longer knows, files
// without tiles, and save-load-save giving the same bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "GlobalClasses/Encoding.h"
#include "SceneTestSupport.h"
#include "catalogue/Tile.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/ProjectFile.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"
#include "view3d/Object3DLayer.h"

namespace ardelio::testing {
namespace {

// Writes text the way the project file stores strings: a 4-byte length, then the bytes.
void PutString(MemoryStream& out, std::string_view text) {
    WriteString(out, text);
}
// Writes the value's raw bytes. The argument's type sets the width, so 0.0 writes an 8-byte double
// and 1200.0f a 4-byte float.
template <typename T>
void Put(MemoryStream& out, T value) {
    out.WriteValue(value);
}

// The position of a tag (its length field) in the bytes; npos when absent.
std::size_t FindTag(const std::vector<std::uint8_t>& bytes, std::string_view tag) {
    MemoryStream probe;
    WriteString(probe, tag);
    const auto& needle = probe.Data();
    const auto it = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    return it == bytes.end() ? std::string::npos : static_cast<std::size_t>(it - bytes.begin());
}

class ProjectFileTest : public SceneFixture {
protected:
    void SetUp() override { SceneFixture::SetUp(); }
    void TearDown() override { SceneFixture::TearDown(); }
    static bool LoadTileCatalogue() {
        return TTilesDBLoader::Instance().Manager() || TTilesDBLoader::Instance().LoadTiles();
    }
    // A second scene on the same catalogue files, with its plan.
    std::unique_ptr<TObjectsManager> OtherScene(int width = 1000, int height = 800) {
        auto other = std::make_unique<TObjectsManager>();
        other->SetTileCatalogue(&TTilesDBLoader::Instance());
        other->LoadElementsDatabase(AddDefaultDatabaseEntry(otherDatabases));
        if (width > 0) UseOffscreenPlan(*other, width, height);
        return other;
    }
    TListaBaz otherDatabases;
};

TEST_F(ProjectFileTest, APlainFourWallRoomHasExactlyTheLayoutOfTheFile) {
    ASSERT_TRUE(LoadTileCatalogue());
    JpegImage thumbnail;
    ASSERT_TRUE(MakeProjectThumbnail(scene->Plan()->BackBuffer(), thumbnail));
    EXPECT_EQ(thumbnail.Width(), 90);
    // The scene keeps only a pointer, so the local thumbnail must stay alive until Saved has run.
    scene->thumbnail = &thumbnail;
    const std::vector<std::uint8_t> bytes = Saved(*scene);

    // The expected file is built field by field in save order and then compared byte for byte with
    // the real output.
    MemoryStream expected;
    PutString(expected, "VORLANEPROJECT");
    PutString(expected, "(c)QOR SOFTWARE");
    Put(expected, 0.0);  // the date, compared apart
    Put(expected, std::int32_t{101});
    Put(expected, scene->ElementsDatabase()->DatabaseChecksum());
    Put(expected, scene->planScale);
    Put(expected, scene->planOffsetX);
    Put(expected, scene->planOffsetY);
    PutString(expected, "WALLS_DATA");
    ASSERT_EQ(scene->Walls()->Count(), 4);
    Put(expected, std::int32_t{4});
    // Each wall is its start and end as three doubles each, an empty texture list, and the default
    // band heights 1200 and 100 as floats.
    for (const auto& wall : scene->Walls()->segments) {
        for (const Point3& p : {wall->start, wall->end})
            for (double v : {p.x, p.y, p.z})
                Put(expected, v);
        PutString(expected, "SEGMENT_TEXTURES");
        Put(expected, std::int32_t{0});
        PutString(expected, "SEGMENT_DIVIDE");
        Put(expected, 1200.0f);
        Put(expected, 100.0f);
    }
    PutString(expected, "ELEMS_DATA");
    Put(expected, std::int32_t{0});
    PutString(expected, "FLOOR_TEXTURES");
    Put(expected, std::int32_t{0});
    PutString(expected, "REFLECTION_FACTOR");
    Put(expected, 0.94f);
    PutString(expected, "TILES_SECTION");
    // The section size is the byte length of the three subsections, each a tag plus a 4-byte
    // count: (4+15+4) + (4+15+4) + (4+21+4) = 75.
    Put(expected, std::int32_t{(4 + 15 + 4) + (4 + 15 + 4) + (4 + 21 + 4)});
    PutString(expected, "TILESONTHEFLOOR");
    Put(expected, std::int32_t{0});
    PutString(expected, "TILESONTHEWALLS");
    Put(expected, std::int32_t{0});
    PutString(expected, "INSERTTILESONTHEWALLS");
    Put(expected, std::int32_t{0});
    PutString(expected, "THUMBNAIL");
    // The JPEG starts right after the THUMBNAIL tag. The file then ends with the bare 9-byte
    // "THUMBNAIL", without a length field, and this start offset as an int32. A reader can
    // therefore locate the thumbnail from the last four bytes.
    const auto jpegAt = static_cast<std::int32_t>(expected.Position());
    expected.WriteAll(thumbnail.Data().data(), thumbnail.Data().size());
    expected.WriteAll("THUMBNAIL", 9);
    Put(expected, jpegAt);

    std::vector<std::uint8_t> want = expected.Data();
    ASSERT_EQ(bytes.size(), want.size());
    // The real date bytes are copied into the expected buffer, so the equality check covers every
    // other byte.
    std::memcpy(want.data() + kDateAt, bytes.data() + kDateAt, 8);
    EXPECT_EQ(bytes, want);

    // The date is today's, as days since 30 December 1899.
    double saved = 0;
    std::memcpy(&saved, bytes.data() + kDateAt, 8);
    // The tolerance of 1/24/60 of a day is one minute.
    EXPECT_NEAR(saved, DaysSince1899(std::time(nullptr)), 1.0 / 24 / 60);
    EXPECT_EQ(DaysSince1899ToIso(25569.5), "1970-01-01T12:00:00");
    EXPECT_EQ(DaysSince1899ToIso(2.0), "1900-01-01T00:00:00");

    // The thumbnail is found from the file's end.
    MemoryStream file(bytes);
    JpegImage read;
    ASSERT_TRUE(ReadProjectThumbnail(file, read));
    EXPECT_EQ(read.Data(), thumbnail.Data());
}

TEST_F(ProjectFileTest, VersionsAndHeadersThatRefuseTheFileLeaveTheSceneAsItWas) {
    Place(Ordinary(), Left() + 200, Top() + 200);
    const std::vector<std::uint8_t> bytes = Saved(*scene);
    // The walls object and the element are captured by address: a refused load must leave these
    // very objects in place, not just equal copies.
    TWalls* room = scene->Walls();
    const TElementEx* element = scene->PlacedElements().front().get();

    // The int32 version sits right after the 8-byte date.
    auto withVersion = [&](std::int32_t version) {
        std::vector<std::uint8_t> copy = bytes;
        std::memcpy(copy.data() + kDateAt + 8, &version, 4);
        return copy;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool ignoreCatalogue;
        int code;
    };
    std::vector<std::uint8_t> otherChecksum = bytes;
    // The catalogue checksum follows the version at kDateAt+12. XOR with 0x5A changes its first
    // byte.
    otherChecksum[kDateAt + 12] ^= 0x5A;
    std::vector<std::uint8_t> badMagic = bytes;
    // Offset 5 lies inside the magic text, which starts at offset 4 after its length field.
    badMagic[5] = 'X';
    std::vector<std::uint8_t> noWalls = bytes;
    // The byte 4 past the length field is the tag's first letter. Turning it lowercase makes the
    // tag no longer match.
    noWalls[FindTag(bytes, "WALLS_DATA") + 4] = 'w';
    std::vector<std::uint8_t> noElements = bytes;
    noElements[FindTag(bytes, "ELEMS_DATA") + 4] = 'e';
    // The cut falls 20 bytes past the end of the ELEMS_DATA tag (4+10), partway through the
    // element data.
    std::vector<std::uint8_t> shortElements(bytes.begin(),
                                            bytes.begin() + FindTag(bytes, "ELEMS_DATA") + 4 + 10 + 20);
    // A wall corner that is not a number, and an element far beyond any room.
    std::vector<std::uint8_t> wallNotANumber = bytes;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // After the tag (4+10) and the 4-byte wall count, 16 bytes skip the first wall's start x and
    // y, so the NaN replaces its z.
    std::memcpy(wallNotANumber.data() + FindTag(bytes, "WALLS_DATA") + 4 + 10 + 4 + 16, &nan, 8);
    std::vector<std::uint8_t> elementFarAway = bytes;
    const float far = 1e30f;
    // The offset skips the tag, the count, the id, and the name's length field and bytes. The name
    // is stored in CP1250, so its length is measured in that encoding. Five more floats are then
    // skipped, landing on the sixth float, which is x in the record layout the position test
    // writes.
    std::memcpy(elementFarAway.data() + FindTag(bytes, "ELEMS_DATA") + 4 + 10 + 4 + 4 + 4 +
                    Utf8ToCp1250(scene->PlacedElements().front()->BaseData()->name).size() + 5 * 4,
                &far, 4);
    const std::vector<Case> cases = {
        {"wall corner not a number", wallNotANumber, true, kProjectDamaged},
        {"element far away", elementFarAway, true, kProjectDamaged},
        {"version 103", withVersion(103), false, kProjectFromNewerProgram},
        {"version 7000", withVersion(7000), true, kProjectFromNewerProgram},
        {"another catalogue", otherChecksum, false, kProjectOtherCatalogue},
        {"bad magic", badMagic, true, kProjectBadHeader},
        {"empty", {}, true, kProjectBadHeader},
        {"no walls tag", noWalls, true, kProjectDamaged},
        {"no elements tag", noElements, true, kProjectDamaged},
        {"elements cut short", shortElements, true, kProjectDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases ignore the catalogue version so that the checksum check is bypassed and the
        // damaged or refused part decides the result.
        scene->ignoreDatabaseVersion = c.ignoreCatalogue;
        MemoryStream stream(c.bytes);
        EXPECT_EQ(LoadProjectFromStream(*scene, &stream), c.code);
        EXPECT_EQ(scene->Walls(), room);
        ASSERT_EQ(scene->PlacedElements().size(), 1u);
        EXPECT_EQ(scene->PlacedElements().front().get(), element);
    }
    scene->ignoreDatabaseVersion = false;
    EXPECT_EQ(LoadProjectFromStream(*scene, nullptr), kProjectNoStream);
    // A null stream gets its own result code from both load entry points, and saving to null
    // fails.
    EXPECT_EQ(scene->LoadFromStream(nullptr), kProjectNoStream);
    EXPECT_FALSE(scene->SaveToStream(nullptr));

    // Version 101 with the same checksum loads (and so does an older one).
    for (std::int32_t version : {101, 100}) {
        // Versions 101 and 100 with the same checksum load again, and the scene ends with one
        // element and four walls.
        SCOPED_TRACE(version);
        MemoryStream stream(withVersion(version));
        EXPECT_EQ(LoadProjectFromStream(*scene, &stream), 1);
        EXPECT_EQ(scene->PlacedElements().size(), 1u);
        EXPECT_EQ(scene->Walls()->Count(), 4);
    }
    // Another catalogue loads when the scene is told to ignore the version.
    scene->ignoreDatabaseVersion = true;
    MemoryStream stream(otherChecksum);
    EXPECT_EQ(LoadProjectFromStream(*scene, &stream), 1);
}

TEST_F(ProjectFileTest, PositionsAreConvertedFromTheFilesPlanToTheScenes) {
    TElement* element = Ordinary();
    ASSERT_NE(element, nullptr);
    // A file of plan scale 0.1 with offset (40, 30) holding one element at (140, 130).
    MemoryStream file;
    PutString(file, "VORLANEPROJECT");
    PutString(file, "(c)QOR SOFTWARE");
    Put(file, 45000.0);
    Put(file, std::int32_t{101});
    Put(file, scene->ElementsDatabase()->DatabaseChecksum());
    Put(file, 0.1f);
    Put(file, 40.0f);
    Put(file, 30.0f);
    PutString(file, "WALLS_DATA");
    scene->Walls()->SaveToStream(&file);
    PutString(file, "ELEMS_DATA");
    // One element record: id, CP1250 name, then eight floats. The sixth and seventh, 140 and 130,
    // are the plan position.
    Put(file, std::int32_t{1});
    Put(file, std::int32_t{element->BaseData()->ID});
    PutString(file, Utf8ToCp1250(element->BaseData()->name));
    for (float v : {90.0f, 90.0f, 600.0f, 500.0f, 800.0f, 140.0f, 130.0f, 0.0f})
        Put(file, v);

    // Loaded where the plan has scale 0.2 and offset (50, 50): no plan surface, so those stay.
    auto other = OtherScene(0);
    // Trace of the conversion: (140-40)/0.1 = 1000 in the room, then 1000*0.2+50 = 250. The same
    // holds for y: (130-30)/0.1*0.2+50 = 250. Angle 90, width 600 and height 800 come straight
    // from the record.
    other->planScale = 0.2f;
    other->planOffsetX = 50;
    other->planOffsetY = 50;
    EXPECT_EQ(LoadProjectFromStream(*other, &file), 1);
    ASSERT_EQ(other->PlacedElements().size(), 1u);
    const TElementEx& placed = *other->PlacedElements().front();
    EXPECT_FLOAT_EQ(placed.x, 250);
    EXPECT_FLOAT_EQ(placed.y, 250);
    EXPECT_FLOAT_EQ(placed.angle, 90);
    EXPECT_FLOAT_EQ(placed.width, 600);
    EXPECT_FLOAT_EQ(placed.height, 800);
    EXPECT_EQ(placed.chosenTextures, nullptr);  // no colours section at all
    // No "FLOOR_TEXTURES", "REFLECTION_FACTOR" or "TILES_SECTION" either: all optional.
    EXPECT_EQ(other->loadedTiles, nullptr);
}

TEST_F(ProjectFileTest, ARenamedCatalogueElementIsSkippedAndTheOthersLoad) {
    // Takes the first three catalogue elements of placement kind 2.
    std::vector<TElement*> kinds;
    for (TElement* element : scene->ElementsDatabase()->Elements())
        if (element->BaseData()->placementKind == 2 && kinds.size() < 3) kinds.push_back(element);
    ASSERT_EQ(kinds.size(), 3u);
    for (int i = 0; i < 3; ++i)
        Place(kinds[i], Left() + 100 + 100 * i, Top() + 150);
    MemoryStream bytes;
    ASSERT_TRUE(SaveProjectToStream(*scene, &bytes));

    const std::string name = kinds[1]->BaseData()->name;
    // Only the name changes and the ID stays, so the skip shows that loading also matches elements
    // by name. The name is restored before any ASSERT can return early and leave the catalogue
    // renamed.
    kinds[1]->BaseData()->name = name + " nowa";
    EXPECT_EQ(LoadProjectFromStream(*scene, &bytes), 3);
    kinds[1]->BaseData()->name = name;
    ASSERT_EQ(scene->PlacedElements().size(), 2u);
    std::vector<TElement*> loaded;
    for (const auto& placed : scene->PlacedElements())
        loaded.push_back(placed->CatalogueElement());
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), kinds[0]), loaded.end());
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), kinds[2]), loaded.end());
}

TEST_F(ProjectFileTest, TheTilesSectionFillsLoadedTilesOnlyWhenPresent) {
    ASSERT_TRUE(LoadTileCatalogue());
    const std::vector<std::uint8_t> bytes = Saved(*scene);
    const std::size_t at = FindTag(bytes, "TILES_SECTION");
    ASSERT_NE(at, std::string::npos);

    // The bytes are cut just before TILES_SECTION. With the section absent, loadedTiles stays
    // null. With the section present but holding three zero counts, loadedTiles is allocated and
    // empty.
    MemoryStream without(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + at));
    EXPECT_EQ(LoadProjectFromStream(*scene, &without), 0);
    EXPECT_TRUE(!scene->loadedTiles || scene->loadedTiles->empty());
    EXPECT_EQ(scene->loadedTiles, nullptr);

    MemoryStream with(bytes);
    EXPECT_EQ(LoadProjectFromStream(*scene, &with), 0);
    ASSERT_NE(scene->loadedTiles, nullptr);
    EXPECT_TRUE(scene->loadedTiles->empty());
}

TEST_F(ProjectFileTest, SaveLoadSaveGivesTheSameBytesApartFromTheDateAndThumbnail) {
    ASSERT_TRUE(LoadTileCatalogue());
    UseHeadlessView(*scene);
    // Elements of different tops: the drawing order sorts equal tops by exchanging them.
    TElement* ordinary = Ordinary();
    ASSERT_NE(ordinary, nullptr);
    const float firstTop = ordinary->BaseData()->height;
    TElement* other = Find([&](const TElementDaneBazowe& d) {
        return d.placementKind == 0 && !d.restsOnOthers && d.mountingHeight == 0 && d.height != firstTop;
    });
    TElement* door = WallElement();
    Place(ordinary, Left() + 200, Top() + 200, 90);
    Place(other, Left() + 500, Top() + 300, 180);
    // The door is placed 5 above the top wall with elevation 0. AttachAllWallElements then sets it
    // into that wall.
    TElementEx* inWall = Place(door, Left() + 300, Top() - 5, 0);
    inWall->elevation = 0;
    scene->AttachAllWallElements();
    // Band heights and reflection differ from the defaults (1200 and 100, 0.94), so the round trip
    // has to carry real values.
    scene->Walls()->segments[1]->SetBandHeights(1500, 200);
    scene->SetReflectionFactor(0.9f);
    scene->RedrawPlan();
    scene->BuildScene();

    // Tiles on the floor and two bands of wall 2, as drops register them.
    TTilesDBLoader& tiles = TTilesDBLoader::Instance();
    TTile* wallTile = tiles.FindTile("Bianco Classic Biała 250x400", "", "");
    TTile* floorTile = tiles.FindTile("Bianco Classic Podłoga Szara 330x330", "", "");
    ASSERT_NE(wallTile, nullptr);
    ASSERT_NE(floorTile, nullptr);
    ASSERT_NE(scene->floorObject, nullptr);
    TTileObject3DLayerManager& registry = scene->TileRegistry();
    // The same angle, value and colour are written to the registry here and to the record below.
    // The registry drives the 3D layers; the record is what the file keeps.
    TTileTextureParameters turned{90, 2, RgbColour(160, 160, 164)};
    TTileTextureParameters plain{0, 0, colours::White};
    registry.SetSurfaceTile(scene->floorObject->layers[0].get(), floorTile, &plain, "PODLOGA");
    registry.SetSurfaceTile(scene->Walls()->segments[2].get(), wallTile, &turned, "SCIANA_PLYTKI");
    registry.SetSurfaceTile(scene->Walls()->segments[2].get(), wallTile, &plain, "SCIANA_DECOR");
    // The design's record is what the file keeps.
    TTilingRecord& record = scene->Tiling();
    record.SetFloorTile("PODLOGA", SurfaceTiling(floorTile));
    record.SetBandTile(2, "SCIANA_PLYTKI", SurfaceTiling(wallTile, 90, 2, RgbColour(160, 160, 164)));
    record.SetBandTile(2, "SCIANA_DECOR", SurfaceTiling(wallTile));

    JpegImage first, second;
    ASSERT_TRUE(MakeProjectThumbnail(scene->Plan()->BackBuffer(), first));
    scene->thumbnail = &first;
    const std::vector<std::uint8_t> saved = Saved(*scene);
    ASSERT_NE(FindTag(saved, "TILESONTHEWALLS"), std::string::npos);

    // Loaded as the main window loads it, the 3D objects built, saved again.
    auto loaded = OtherScene();
    UseHeadlessView(*loaded);
    const std::string path = ::testing::TempDir() + "/round-trip.npf";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
    }
    // The first scene's registry is cleared so that only the file can supply the loaded scene's
    // tiles: the floor plus two bands of wall 2, three entries.
    registry.ClearAll();
    EXPECT_EQ(LoadProjectFile(*loaded, path), 3);
    ASSERT_NE(loaded->loadedTiles, nullptr);
    EXPECT_EQ(loaded->loadedTiles->size(), 3u);
    EXPECT_FLOAT_EQ(loaded->ReflectionFactor(), 0.9f);
    loaded->BuildScene();
    // A blank thumbnail differs from the first one, which is why the comparison stops at the
    // THUMBNAIL tag.
    Bitmap blank(90, 90);
    ASSERT_TRUE(MakeProjectThumbnail(blank, second));
    loaded->thumbnail = &second;
    const std::vector<std::uint8_t> again = Saved(*loaded);

    const std::size_t end = FindTag(saved, "THUMBNAIL");
    ASSERT_EQ(FindTag(again, "THUMBNAIL"), end);
    std::vector<std::uint8_t> a(saved.begin(), saved.begin() + end), b(again.begin(), again.begin() + end);
    ASSERT_GE(end, kDateAt + 8);
    // The date's 8 bytes are zeroed in both copies. std::mismatch then yields the first differing
    // byte for the failure message.
    std::fill_n(a.begin() + kDateAt, 8, std::uint8_t{0});
    std::fill_n(b.begin() + kDateAt, 8, std::uint8_t{0});
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_EQ(differ.first, a.end()) << "first difference at byte " << (differ.first - a.begin()) << " of "
                                     << a.size() << " and " << b.size();
    std::filesystem::remove(path);
}

TEST_F(ProjectFileTest, SavingIntoAFolderThatTakesNoFileKeepsTheOldFile) {
    const std::string folder = ::testing::TempDir() + "/project-save";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/room.npf";
    ASSERT_TRUE(SaveProjectFile(*scene, path));
    std::vector<std::uint8_t> before;
    ASSERT_TRUE(ReadFileBytes(path, before));
    // A folder where the file should be: the save fails and nothing else changes.
    const std::string blocked = folder + "/blocked.npf";
    // A non-empty directory occupies the target path, so the save cannot create or replace the
    // file there.
    std::filesystem::create_directories(blocked + "/inner");
    std::string error;
    EXPECT_FALSE(SaveProjectFile(*scene, blocked, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inner"));
    std::vector<std::uint8_t> after;
    ASSERT_TRUE(ReadFileBytes(path, after));
    EXPECT_EQ(before, after);
    auto other = OtherScene();
    // The earlier file is unchanged byte for byte and still loads, with its four walls. A missing
    // path gives kProjectNoStream.
    EXPECT_EQ(LoadProjectFile(*other, path), 0);
    EXPECT_EQ(other->Walls()->Count(), 4);
    EXPECT_EQ(LoadProjectFile(*other, folder + "/missing.npf"), kProjectNoStream);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ardelio::testing
