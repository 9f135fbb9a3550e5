// Catalogue elements and placed elements without a server: models, plan bitmaps, regions,
// collisions, project records, texture look-ups and element lists.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "ElementTestSupport.h"
#include "platform/BitmapUtils.h"
#include "platform/Picture.h"
#include "view3d/DwxWriter.h"
#include "view3d/Object3DLayer.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// A catalogue element of 100 × 50 × 80 mm whose files lie in a folder of the test.
class ElementTest : public ElementsFixture {
protected:
    // Every test starts from element ID 7, whose files are looked up under folder with path "box"
    // and which has mountingHeight 300. A 40 × 20 plan picture is written as 2d/box.jpg.
    void SetUp() override {
        ElementsFixture::SetUp();
        folder = temp / "cat/";
        TElementDaneBazowe* data = element.BaseData();
        data->folder = folder;
        data->path = "box";
        data->ID = 7;
        data->name = "Skrzynia";
        data->width = 100;
        data->depth = 50;
        data->height = 80;
        data->mountingHeight = 300;
        // White around a dark block: the opaque part is the block.
        Bitmap plan(40, 20, colours::White);
        // The dark block spans 4 to 36 across and 2 to 18 down, leaving a white margin on each
        // side.
        plan.FillRect(PlanRect{4, 2, 36, 18}, RgbColour(60, 40, 20));
        // The bytes are BMP under a .jpg name, and LoadPlanPicture must still succeed on them.
        const auto bmp = EncodeBmp(plan);
        WriteFile(folder + "2d/box.jpg", std::string(bmp.begin(), bmp.end()));
    }

    // Ends in a slash, so the file names appended to it form paths.
    std::string folder;
    // The catalogue element that each TElementEx in the tests points at. As a fixture member it
    // outlives all of them.
    TElement element;
};

// The model is saved as 3D/BOX.DWX while the path is "box", so LoadModel must find the file
// despite the different case.
TEST_F(ElementTest, LoadModelPreparesTheModelForTheCatalogueSize) {
    TObject3D box;
    TObject3DLayer* layer = box.AddLayer();
    layer->SetName("KORPUS");
    // The two quads lie 5 apart in y and measure 10 in x and z, giving a 10 × 5 × 10 model.
    // Loading must still set targetSize to the catalogue's 100 × 50 × 80.
    layer->AddQuad({0, 0, 0, true}, {10, 0, 0, true}, {10, 0, 10, true}, {0, 0, 10, true});
    layer->AddQuad({0, 5, 0, true}, {0, 5, 10, true}, {10, 5, 10, true}, {10, 5, 0, true});
    fs::create_directories(folder + "3D");
    ASSERT_TRUE(SaveDwxFile(box, folder + "3D/BOX.DWX", false));
    EXPECT_TRUE(element.LoadModel());
    ASSERT_NE(element.Model(), nullptr);
    // A second call returns false because a model is already loaded, so false alone does not mean
    // the load failed.
    EXPECT_FALSE(element.LoadModel());  // already there
    EXPECT_FLOAT_EQ(element.Model()->targetSize.x, 100);
    EXPECT_FLOAT_EQ(element.Model()->targetSize.y, 50);
    EXPECT_FLOAT_EQ(element.Model()->targetSize.z, 80);
    EXPECT_EQ(element.Model()->name, "box");
}

// A lower-case 3d/box.dwx that does not parse must leave Model() null and make LoadModel return
// false.
TEST_F(ElementTest, AModelFileThatDoesNotReadLeavesNoModel) {
    WriteFile(folder + "3d/box.dwx", "not a model");
    EXPECT_FALSE(element.LoadModel());
    EXPECT_EQ(element.Model(), nullptr);
}

// A placed element copies width, depth and height from the catalogue and takes mountingHeight 300
// as its elevation. An orphan built on nullptr answers null or false from each forwarding call
// tested.
TEST_F(ElementTest, PlacedElementTakesItsSizeFromTheCatalogueAndForwards) {
    TElementEx placed(&element);
    EXPECT_FLOAT_EQ(placed.width, 100);
    EXPECT_FLOAT_EQ(placed.depth, 50);
    EXPECT_FLOAT_EQ(placed.height, 80);
    EXPECT_FLOAT_EQ(placed.elevation, 300);
    EXPECT_FALSE(placed.PositionSet());
    EXPECT_EQ(placed.BaseData(), element.BaseData());
    EXPECT_TRUE(placed.LoadPlanPicture());
    EXPECT_EQ(placed.CatalogueIdentity(), element.CatalogueIdentity());

    TElementEx orphan(nullptr);
    EXPECT_EQ(orphan.BaseData(), nullptr);
    EXPECT_FALSE(orphan.LoadModel());
    EXPECT_EQ(orphan.PlanBitmap(1), nullptr);
    EXPECT_FALSE(orphan.RestsOnOthers());
}

TEST_F(ElementTest, SetAngleWrapsAndMarksTheModelOnlyOnChange) {
    TElementEx placed(&element);
    placed.modelDirty = false;
    // 375 wraps to 375 − 360 = 15. cachedAngle stays 0 because no bitmap has been drawn yet.
    // Setting 15 again is not a change, so modelDirty stays false.
    placed.SetAngle(375);
    EXPECT_FLOAT_EQ(placed.angle, 15);
    EXPECT_FLOAT_EQ(placed.cachedAngle, 0);
    EXPECT_TRUE(placed.modelDirty);
    placed.modelDirty = false;
    placed.SetAngle(15);
    EXPECT_FALSE(placed.modelDirty);
    EXPECT_FLOAT_EQ(placed.cachedAngle, 0);
}

TEST_F(ElementTest, SmallPlanBitmapsAreStretchedLargerOnesResampled) {
    TElementEx placed(&element);
    // The size comes from 100 × 50 times 0.2. The result must equal a plain StretchCopy of the
    // plan picture rather than a resample.
    Bitmap* small = placed.PlanBitmap(0.2f);  // 20 × 10: under 11 pixels high
    ASSERT_NE(small, nullptr);
    Bitmap stretched(20, 10);
    StretchCopy(*element.PlanPicture(), stretched);
    EXPECT_TRUE(*small == stretched);

    Bitmap* large = placed.PlanBitmap(1.0f);  // a change of scale alone re-renders at once
    ASSERT_NE(large, nullptr);
    // At scale 1 the 100 × 50 bitmap must equal a Lanczos-3 resample of the plan picture.
    EXPECT_TRUE(*large == ResampledLanczos3(*element.PlanPicture(), 100, 50));
    EXPECT_EQ(placed.cachedWidth, 100);
    EXPECT_FLOAT_EQ(placed.cachedScale, 1);
    // With the same scale, angle and highlight, the cached pointer is returned without drawing
    // again.
    EXPECT_EQ(placed.PlanBitmap(1.0f), large);  // unchanged: the same bitmap
}

TEST_F(ElementTest, PlanBitmapTurnsHighlightsAndBuildsRegions) {
    TElementEx placed(&element);
    placed.x = 200;
    placed.y = 100;
    Bitmap* plain = placed.PlanBitmap(1.0f);
    ASSERT_NE(plain, nullptr);
    const PlanRect shape = placed.ShapeRegion()->BoundingBox();
    // With x 200, y 100 and a 100 × 50 element, the placed region is the shape region shifted by
    // 200 − 50 = 150 and 100 − 25 = 75. So x and y give the element's centre.
    EXPECT_EQ(placed.PlacedRegion()->BoundingBox(),
              (PlanRect{shape.left + 150, shape.top + 75, shape.right + 150, shape.bottom + 75}));
    EXPECT_TRUE(placed.HitTest(200, 100));
    EXPECT_FALSE(placed.HitTest(0, 0));

    placed.SetAngle(90);
    Bitmap* turned = placed.PlanBitmap(1.0f);
    ASSERT_NE(turned, nullptr);
    // A 90-degree turn swaps the sides to about 50 × 100. The tolerance of 2 allows for rounding
    // in the rotation.
    EXPECT_NEAR(turned->Width(), 50, 2);
    EXPECT_NEAR(turned->Height(), 100, 2);
    EXPECT_FLOAT_EQ(placed.cachedAngle, 90);

    placed.selected = true;
    Bitmap* selected = placed.PlanBitmap(1.0f);
    ASSERT_NE(selected, nullptr);
    // When selected, the white background is drawn in yellow and yellow becomes the transparent
    // colour.
    EXPECT_EQ(selected->transparentColour, colours::Yellow);
    EXPECT_EQ(selected->Pixel(0, 0), colours::Yellow);  // the white corner
    // cachedHighlight is 1 for selected and 2 for colliding, so switching between them forces a
    // new bitmap.
    EXPECT_EQ(placed.cachedHighlight, 1);
    placed.colliding = true;  // takes precedence
    Bitmap* colliding = placed.PlanBitmap(1.0f);
    EXPECT_EQ(colliding->transparentColour, colours::Aqua);
    EXPECT_EQ(colliding->Pixel(0, 0), colours::Aqua);
    EXPECT_EQ(placed.cachedHighlight, 2);
}

TEST_F(ElementTest, PlanBitmapFailuresDropTheBitmap) {
    TElementEx placed(&element);
    // At scale 0.001 the element would be 0.1 × 0.05 pixels. Both this and a negative scale give
    // null and leave no region, so HitTest fails.
    EXPECT_EQ(placed.PlanBitmap(0.001f), nullptr);  // below one pixel
    EXPECT_EQ(placed.PlanBitmap(-1), nullptr);
    EXPECT_FALSE(placed.HitTest(0, 0));
    TElement missing;
    missing.BaseData()->folder = folder;
    missing.BaseData()->path = "none";
    TElementEx nothing(&missing);
    // When the plan picture file is missing, PlanBitmap must also give null.
    EXPECT_EQ(nothing.PlanBitmap(1), nullptr);
}

// a sits at x 100 and b at x 150, both at y 100, so their 100-wide regions overlap by 50.
TEST_F(ElementTest, CollisionsFollowRestingAndHeights) {
    TElementEx a(&element), b(&element);
    a.x = a.y = b.y = 100;
    b.x = 150;
    ASSERT_TRUE(a.PlanBitmap(1) && b.PlanBitmap(1));
    const Region& other = *b.PlacedRegion();
    EXPECT_EQ(a.CollisionWith(other, &b, 0, 0), std::make_pair(true, true));
    // Shifting a by 200 in either direction moves it clear of b. The last case shows the first
    // value of the pair can be true while the second is false.
    EXPECT_EQ(a.CollisionWith(other, nullptr, -200, 0), std::make_pair(false, false));
    EXPECT_EQ(a.CollisionWith(other, nullptr, 0, -200), std::make_pair(false, false));
    EXPECT_EQ(a.CollisionWith(other, nullptr, 5, -200), std::make_pair(true, false));
    // b's top is below a's underside: no collision tested from a.
    a.elevation = 500;
    // b spans elevations 300 to 380 (mountingHeight plus height 80), so a raised to 500 clears it.
    EXPECT_EQ(a.CollisionWith(other, &b, 0, 0), std::make_pair(false, false));
    a.elevation = 380;  // exactly on b's top still collides
    EXPECT_EQ(a.CollisionWith(other, &b, 0, 0), std::make_pair(true, true));
    // Both placed elements share element, so the flag is reset afterwards to keep the later checks
    // independent.
    element.BaseData()->restsOnOthers = true;
    EXPECT_EQ(a.CollisionWith(other, &b, 0, 0), std::make_pair(false, false));
    element.BaseData()->restsOnOthers = false;

    const Region room = Region::Rectangle(0, 0, 400, 400);
    EXPECT_TRUE(a.InsideRegion(room, 0, 0));
    // Shifted by −100, a's centre moves to x 0 and its left edge to −50, outside the room.
    EXPECT_FALSE(a.InsideRegion(room, -100, 0));
    EXPECT_TRUE(a.InsideRegion(room, 0, 0));  // moved back
    TElementEx none(&element);
    // Without a drawn plan bitmap, none has no region, so it is never inside.
    EXPECT_FALSE(none.InsideRegion(room, 0, 0));
}

TEST_F(ElementTest, MoveRegionMovesThePlacedRegion) {
    TElementEx placed(&element);
    placed.x = placed.y = 100;
    ASSERT_TRUE(placed.PlanBitmap(1));
    const PlanRect before = placed.PlacedRegion()->BoundingBox();
    // MoveRegion shifts the already built placed region directly, without a new PlanBitmap call.
    placed.MoveRegion(10, -5);
    const PlanRect after = placed.PlacedRegion()->BoundingBox();
    EXPECT_EQ(after.left, before.left + 10);
    EXPECT_EQ(after.top, before.top - 5);
}

// The record is an int32 ID, a CP1250 name and eight floats: angle, 0, width, depth, height, x, y,
// elevation. Then come the "COLOURS_SECTION" string and an int32 count.
TEST_F(ElementTest, SaveToStreamWritesTheProjectRecord) {
    TElementEx placed(&element);
    placed.x = 10;
    placed.y = 20;
    placed.SetAngle(90);
    MemoryStream stream;
    ASSERT_TRUE(placed.SaveToStream(&stream));
    // A null stream writes nothing and returns false.
    EXPECT_FALSE(placed.SaveToStream(nullptr));
    stream.Seek(0);
    std::int32_t id = 0;
    ASSERT_TRUE(stream.ReadValue(id));
    EXPECT_EQ(id, 7);
    std::string name;
    ASSERT_TRUE(ReadString(stream, name));
    EXPECT_EQ(name, Utf8ToCp1250("Skrzynia"));
    float values[8];
    for (float& v : values)
        ASSERT_TRUE(stream.ReadValue(v));
    const float expected[8] = {90, 0, 100, 50, 80, 10, 20, 300};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
    std::string section;
    ASSERT_TRUE(ReadString(stream, section));
    EXPECT_EQ(section, "COLOURS_SECTION");
    std::int32_t count = -1;
    ASSERT_TRUE(stream.ReadValue(count));
    EXPECT_EQ(count, 0);  // no scene object yet
    std::uint8_t extra;
    // Reading even one more byte must fail, so the record ends right after the count.
    EXPECT_FALSE(stream.ReadValue(extra));
}

TEST_F(ElementTest, SortForDrawingPutsRestingLastAndHigherTopsLater) {
    TElement resting;
    resting.BaseData()->restsOnOthers = true;
    TElementEx low(&element), high(&element), onTop(&resting);
    low.height = 100;
    high.height = 900;
    std::vector<TElementEx*> list = {&onTop, &high, &low};
    // Resting elements go last whatever their size. The others share elevation 300, so the top at
    // 300 + 100 comes before the top at 300 + 900.
    SortForDrawing(list);
    EXPECT_EQ(list, (std::vector<TElementEx*>{&low, &high, &onTop}));
}

TEST(ElementTextures, LookupsFollowTheirRules) {
    TTeksturaElementu oak, pine, white;
    oak.ID = 1;
    oak.picturePath = "/d/kolory/DAB.jpg";
    oak.width = 600;
    oak.height = 600;
    pine.ID = 2;
    pine.picturePath = "/d/kolory/sosna.jpg";
    white.ID = 3;
    white.picturePath = "/d/kolory/dab.jpg";
    white.width = 300;
    white.height = 300;

    TTeksturyObiektu textures;
    EXPECT_FALSE(textures.AddTexture(nullptr, true, "X"));
    // " FRONT " is stored trimmed as "FRONT", and "*" is stored as an empty layer name that stands
    // for every layer.
    ASSERT_TRUE(textures.AddTexture(&oak, false, " FRONT "));
    ASSERT_TRUE(textures.AddTexture(&pine, false, "*"));
    ASSERT_TRUE(textures.AddTexture(&white, true, "FRONT"));
    EXPECT_EQ(textures.Entry(0)->layerName, "FRONT");
    EXPECT_EQ(textures.Entry(1)->layerName, "");
    // Only indices 0 to 2 exist after three adds, so 3 and −1 both give null.
    EXPECT_EQ(textures.Entry(3), nullptr);
    EXPECT_EQ(textures.Entry(-1), nullptr);

    // The default exact entry beats the earlier non-default one.
    EXPECT_EQ(textures.TextureForLayer("FRONT")->texture, &white);
    // No exact entry: the entry for every layer.
    EXPECT_EQ(textures.TextureForLayer("KORPUS")->texture, &pine);
    EXPECT_EQ(textures.TextureForLayer("front")->texture, &pine);  // exact means case-sensitive

    // Names are compared without folder or extension and regardless of case, and the first match
    // wins. "dab" therefore finds DAB.jpg (oak) ahead of dab.jpg.
    EXPECT_EQ(textures.FindByFileName("dab")->texture, &oak);
    EXPECT_EQ(textures.FindByFileName("brak"), nullptr);
    // A matching size picks white at 300 × 300. With no size match the lookup falls back to the
    // first name match, oak.
    EXPECT_EQ(textures.FindByFileNameAndSize("DAB", 300, 300)->texture, &white);
    EXPECT_EQ(textures.FindByFileNameAndSize("DAB", 1, 1)->texture, &oak);
    // Unlike TextureForLayer, this lookup accepts "front" for "FRONT". KORPUS with ID 2 finds pine
    // through the every-layer entry, while oak is bound only to FRONT.
    EXPECT_EQ(textures.FindByLayerAndId("front", 3)->texture, &white);
    EXPECT_EQ(textures.FindByLayerAndId("KORPUS", 2)->texture, &pine);
    EXPECT_EQ(textures.FindByLayerAndId("KORPUS", 1), nullptr);
    textures.ClearTextures();
    EXPECT_EQ(textures.TextureCount(), 0);
    EXPECT_EQ(textures.TextureForLayer("FRONT"), nullptr);
}

TEST(ElementLists, SortNaturallyAndCapitalize) {
    TElementsManagment owned;
    // The names mix numbers, case, a Polish initial and a duplicate to test each sorting rule.
    for (const char* name : {"Szafka 10", "ławka", "Szafka 2", "szafka 3", "Lampa", "Szafka 2"}) {
        auto* element = new TElement();
        element->BaseData()->name = name;
        owned.Add(element);
    }
    TElementLista list;
    for (TElement* element : owned)
        list.Add(element);
    // Before sorting, index 2 holds the first "Szafka 2".
    TElement* firstTwo = list.Item(2);
    list.SortNatural();
    list.CapitalizeNames();
    std::vector<std::string> names;
    for (TElement* element : list)
        names.push_back(element->BaseData()->name);
    // Numbers compare by value (2, 3, 10) and case is ignored. Ł sorts after L, and
    // CapitalizeNames also raises the Polish ł.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Lampa", "Ławka", "Szafka 2", "Szafka 2", "Szafka 3", "Szafka 10"}));
    EXPECT_EQ(list.Item(2), firstTwo);  // equal keys keep their order

    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_EQ(list.Item(-1), nullptr);
    EXPECT_EQ(list.Item(list.Count()), nullptr);
    EXPECT_EQ(list.IndexOf(firstTwo), 2);
    EXPECT_TRUE(list.Remove(firstTwo));
    EXPECT_FALSE(list.Remove(firstTwo));
    EXPECT_EQ(list.IndexOf(firstTwo), -1);
    // Remove on the owning list fails here and keeps all six elements; Clear is what empties it.
    EXPECT_FALSE(owned.Remove(owned.Item(0)));
    EXPECT_EQ(owned.Count(), 6);
    owned.Clear();
    EXPECT_EQ(owned.Count(), 0);
}

// The destructor calls onEndDrag exactly once when placed is true. A drag that was never placed
// calls nothing.
TEST(DragElement, CallsItsEndOfDragEventOnce) {
    TElement element;
    int calls = 0;
    {
        TDragElement drag(&element);
        drag.onEndDrag = [&](TDragElement& d) {
            ++calls;
            EXPECT_EQ(d.element, &element);
        };
        drag.placed = true;
    }
    EXPECT_EQ(calls, 1);
    { TDragElement silent(&element); }
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace ardelio::testing
