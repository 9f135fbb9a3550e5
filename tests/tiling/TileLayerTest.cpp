// The tile layer and the registry of tiles laid on surfaces.

#include <gtest/gtest.h>

#include <memory>

#include "catalogue/Tile.h"
#include "room/Walls.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio {
namespace {

// A new layer starts with the shared flag set, no tile, an empty name, visible, no texture manager
// and a smoothing threshold of 0.9; the rest of the test checks that the object only borrows it.
TEST(TileLayer, NewLayerIsSharedAndPlain) {
    auto layer = std::make_unique<TTileObject3DLayer>();
    EXPECT_TRUE(layer->shared);
    EXPECT_EQ(layer->tile, nullptr);
    EXPECT_EQ(layer->Name(), "");
    EXPECT_TRUE(layer->parameters.visible);
    EXPECT_EQ(layer->parameters.textureManager, nullptr);
    EXPECT_FLOAT_EQ(layer->parameters.smoothThreshold, 0.9f);

    // An object that lets go of the layer does not delete it.
    TObject3D object;
    // Both ways an object lets go are tried in turn: RemoveLayer, which must report success, and
    // ClearLayers; the unique_ptr stays the owner throughout.
    object.AddExistingLayer(layer.get());
    ASSERT_TRUE(object.RemoveLayer(layer.get()));
    object.AddExistingLayer(layer.get());
    object.ClearLayers();
    // Renaming after ClearLayers is only valid because neither release freed the layer.
    layer->SetName("still here");
    EXPECT_EQ(layer->Name(), "still here");
}

// Base flags depend on the band name: the tiled wall band is turned 90° and not mirrored, while
// the floor layer is mirrored and not turned. Single-tile names are told apart from band names,
// and case matters.
TEST(TileLayer, BaseFlagsAndSingleTileNames) {
    EXPECT_TRUE(BaseFlagsFor("SCIANA_PLYTKI").turn90);
    EXPECT_FALSE(BaseFlagsFor("SCIANA_PLYTKI").mirrorHorizontally);
    EXPECT_FALSE(BaseFlagsFor("podloga").turn90);
    EXPECT_TRUE(BaseFlagsFor("podloga").mirrorHorizontally);
    EXPECT_TRUE(IsSingleTileName("TILE_INSERT_123"));
    EXPECT_FALSE(IsSingleTileName("tile_insert_123"));  // case-sensitive
    EXPECT_FALSE(IsSingleTileName("SCIANA_PLYTKI"));
}

// The registry under test, two tiles built from null, two ints whose addresses serve as surface
// keys, and one variant with rotation 90, border width 3, border colour (10, 20, 30) and two
// further values of 250 and 400.
class Registry : public ::testing::Test {
protected:
    TTileObject3DLayerManager registry;
    TTile a{nullptr}, b{nullptr};
    int wall1 = 0, wall2 = 0;  // stand-ins for surface keys
    TTileTextureParameters variant{90, 3, RgbColour(10, 20, 30), 250, 400};
};

TEST_F(Registry, SetReplaceAndRemove) {
    registry.SetSurfaceTile(nullptr, &a, &variant, "SCIANA_PLYTKI");  // no key: nothing
    EXPECT_TRUE(registry.Entries().empty());

    registry.SetSurfaceTile(&wall1, &a, &variant, "SCIANA_PLYTKI");
    registry.SetSurfaceTile(&wall1, &b, nullptr, "SCIANA_DECOR");
    registry.SetSurfaceTile(&wall2, &b, nullptr, "SCIANA_PLYTKI");
    ASSERT_EQ(registry.Entries().size(), 3u);

    // The lookup ignores case: "sciana_plytki" finds the entry stored as "SCIANA_PLYTKI".
    TTileAndTextureParameters* e = registry.FindSurfaceTile(&wall1, "sciana_plytki");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tile, &a);
    EXPECT_EQ(e->textureParams.rotation, 90);
    EXPECT_EQ(e->textureParams.borderWidth, 3);
    EXPECT_EQ(e->textureParams.borderColour, RgbColour(10, 20, 30));
    // A variant is held as a copy.
    variant.rotation = 180;
    EXPECT_EQ(e->textureParams.rotation, 90);

    // Replacing keeps the entry and its name; without a variant it is the plain one.
    registry.SetSurfaceTile(&wall1, &b, nullptr, "Sciana_Plytki");
    ASSERT_EQ(registry.Entries().size(), 3u);
    EXPECT_EQ(e->tile, &b);
    EXPECT_EQ(e->textureParams.rotation, 0);
    EXPECT_EQ(e->textureParams.borderColour, colours::White);
    // The entry keeps the spelling it was first stored under, not the "Sciana_Plytki" of the
    // replacing call.
    EXPECT_EQ(e->layerName, "SCIANA_PLYTKI");

    // No tile removes; an empty name matches the first entry of the key.
    registry.SetSurfaceTile(&wall1, nullptr, nullptr, "");
    // The empty name matched the SCIANA_PLYTKI entry because it was added first for wall1, so the
    // DECOR entry survives.
    ASSERT_EQ(registry.Entries().size(), 2u);
    EXPECT_EQ(registry.FindSurfaceTile(&wall1, "SCIANA_PLYTKI"), nullptr);
    EXPECT_NE(registry.FindSurfaceTile(&wall1, "SCIANA_DECOR"), nullptr);
    // Removing what is not there adds nothing.
    registry.SetSurfaceTile(&wall1, nullptr, nullptr, "SCIANA_KOLOR");
    EXPECT_EQ(registry.Entries().size(), 2u);
    // wall2 still has its entry, and a null key is never reported as present.
    EXPECT_TRUE(registry.HasKey(&wall2));
    EXPECT_FALSE(registry.HasKey(nullptr));

    registry.ClearAll();
    EXPECT_TRUE(registry.Entries().empty());
}

// Each case is a key and name pair. A null key searches every key by name alone, but a null key
// with an empty name finds nothing. A key never registered, such as the variant's address, finds
// nothing even when the name matches.
TEST_F(Registry, FindByKeyOrByNameAlone) {
    registry.SetSurfaceTile(&wall1, &a, nullptr, "PODLOGA");
    registry.SetSurfaceTile(&wall2, &b, nullptr, "SCIANA_PLYTKI");
    struct Case {
        const void* key;
        const char* name;
        TTile* expected;
    } cases[] = {
        {&wall1, "podloga", &a},
        {&wall1, "PODLOGA", &a},
        {&wall1, "", &a},
        {&wall1, "SCIANA_PLYTKI", nullptr},
        {nullptr, "sciana_plytki", &b},
        {nullptr, "", nullptr},
        {&variant, "PODLOGA", nullptr},
    };
    for (const Case& c : cases) {
        const TTileAndTextureParameters* e = registry.FindSurfaceTile(c.key, c.name);
        EXPECT_EQ(e ? e->tile : nullptr, c.expected) << c.name;
    }
}

// Records are cached by layer name, ignoring case, and by texture. After the texture's colour
// changes, the same name yields a new record, and the old one still shows colour 7, so the record
// does not point at the caller's texture.
TEST_F(Registry, TextureDataIsCachedPerLayerNameAndTexture) {
    TTileTexture texture;
    texture.name = "Decor";
    texture.width = 200;
    texture.height = 300;
    texture.colour = 7;
    // A null texture gives no record at all.
    EXPECT_EQ(registry.FindOrAddTextureData("SCIANA_PLYTKI", nullptr), nullptr);

    TDaneTeksturyObiektu* r = registry.FindOrAddTextureData("SCIANA_PLYTKI", &texture);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isColour);
    EXPECT_TRUE(r->isDefault);
    EXPECT_EQ(r->layerName, "SCIANA_PLYTKI");
    ASSERT_NE(r->texture, nullptr);
    EXPECT_EQ(r->texture->colour, 7);
    EXPECT_FLOAT_EQ(r->texture->width, 200);
    EXPECT_EQ(registry.FindOrAddTextureData("sciana_plytki", &texture), r);
    EXPECT_NE(registry.FindOrAddTextureData("SCIANA_DECOR", &texture), r);

    // The record keeps what it showed when the tile's texture object goes.
    texture.colour = 8;
    TDaneTeksturyObiektu* other = registry.FindOrAddTextureData("SCIANA_PLYTKI", &texture);
    EXPECT_NE(other, r);
    EXPECT_EQ(r->texture->colour, 7);
}

TEST_F(Registry, SurfaceKeysAndTileOfLayer) {
    TWalls room;
    TWallSegment* segment = room.AddSegment(Point3(0, 0, 0), Point3(3000, 0, 0));
    TObject3D wall;
    wall.name = "SCIANA";
    TObject3DLayer* band = wall.AddLayer();
    band->SetName("SCIANA_PLYTKI");
    TObject3D floor;
    floor.name = "PODLOGA";
    TObject3DLayer* floorLayer = floor.AddLayer();
    floorLayer->SetName("PODLOGA");

    // The wall object's band is keyed by its segment. The floor's layer is keyed by itself,
    // whether or not a segment is passed.
    EXPECT_EQ(SurfaceKey(&wall, segment, nullptr, band), segment);
    EXPECT_EQ(SurfaceKey(&floor, segment, nullptr, floorLayer), floorLayer);  // not a wall
    EXPECT_EQ(SurfaceKey(&floor, nullptr, nullptr, floorLayer), floorLayer);

    registry.SetSurfaceTile(segment, &a, nullptr, "SCIANA_PLYTKI");
    registry.SetSurfaceTile(floorLayer, &b, nullptr, "PODLOGA");
    EXPECT_EQ(TileOfLayer(registry, segment, band, ""), &a);
    EXPECT_EQ(TileOfLayer(registry, segment, nullptr, "SCIANA_PLYTKI"), &a);
    EXPECT_EQ(TileOfLayer(registry, segment, nullptr, "SCIANA_DECOR"), nullptr);
    // With neither a layer nor a name, TileOfLayer answers null, although FindSurfaceTile itself
    // would match the key's first entry on an empty name.
    EXPECT_EQ(TileOfLayer(registry, segment, nullptr, ""), nullptr);
    EXPECT_EQ(TileOfLayer(registry, floorLayer, floorLayer, ""), &b);

    // Without an entry a tile layer answers with its own tile.
    TTileObject3DLayer single;
    single.SetName("TILE_INSERT_1");
    single.tile = &b;
    // No entry exists under this layer's name for the segment, so the tile set on the layer
    // answers.
    EXPECT_EQ(TileOfLayer(registry, segment, &single, ""), &b);

    // No texture is fetched without an entry, a wish or a tile.
    const SurfaceTile s = GetSurfaceTile(registry, segment, band, true, nullptr, nullptr);
    EXPECT_EQ(s.entry, registry.FindSurfaceTile(segment, "SCIANA_PLYTKI"));
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(GetSurfaceTile(registry, segment, nullptr, true, &a, nullptr).entry, nullptr);
}

}  // namespace
}  // namespace ardelio
