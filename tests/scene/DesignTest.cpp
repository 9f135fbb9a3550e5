// The design and its controller: positions that keep their place in the room whatever the plan's
// size, operations that refuse without changing anything, two designs that never meet, observers,
// and undo and redo that give back the very same project.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/TempFolder.h"
#include "GlobalClasses/UtilFunctions.h"
#include "RequireGl.h"
#include "SceneTestSupport.h"
#include "catalogue/TilesDBLoader.h"
#include "report/CutTiles.h"
#include "report/Report.h"
#include "scene/DesignController.h"
#include "scene/ProjectFile.h"
#include "scene/TiledSurfaces.h"
#include "view3d/MyOpenGL.h"

namespace ardelio::testing {
namespace {

// Where two saved projects first differ, for a readable failure.
std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // The four-iterator mismatch also stops at the shorter buffer, so "none" comes back only when
    // both buffers match to their ends.
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (differ.first == a.end() && differ.second == b.end()) return "none";
    return "at byte " + std::to_string(differ.first - a.begin()) + " of " + std::to_string(a.size()) +
           " and " + std::to_string(b.size());
}

std::vector<std::uint8_t> WithoutDate(std::vector<std::uint8_t> bytes) {
    // The 8-byte date at kDateAt is zeroed so that saves made at different moments can be
    // compared; a buffer too short to hold it is returned as it is.
    if (bytes.size() >= kDateAt + 8) std::fill_n(bytes.begin() + kDateAt, 8, 0);
    return bytes;
}

class DesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the generated sample catalogue every test in the fixture fails here instead of
        // on a later lookup.
        ASSERT_TRUE(SampleDataEnvironment::Available())
            << "the sample catalogue was not generated (target sample-data)";
        design = MakeDesign(databases);
    }

    std::unique_ptr<Design> MakeDesign(TListaBaz& list, int planWidth = 1000, int planHeight = 800) {
        // Each design gets its own database list but shares the tile loader singleton.
        auto made = std::make_unique<Design>(DesignServices{&list, &TTilesDBLoader::Instance()});
        DesignController controller(*made);
        // The steps below are EXPECTs, so a failed one is reported while the design is still
        // returned.
        EXPECT_TRUE(controller.UseElementsCatalogue(AddDefaultDatabaseEntry(list)).Succeeded());
        EXPECT_TRUE(UseOffscreenPlan(made->Scene(), planWidth, planHeight));
        // Shape 0 with these values gives the 4500 × 4500 inner square that Furnish's centre point
        // assumes.
        EXPECT_TRUE(controller.NewRoom(0, {450, 450, 0, 0, 0}).Succeeded());
        return made;
    }

    // The first catalogue element of that placement kind (standing on the floor for kind 0).
    int IdOfKind(int kind) {
        // The first element in catalogue order that passes wins. It has to stand on its own, have
        // a plan picture, fit within 1000 × 1000, and for kind 0 be mounted at height zero.
        for (TElement* element : design->ElementsCatalogue()->Elements()) {
            const TElementDaneBazowe& d = *element->BaseData();
            if (d.placementKind == kind && !d.restsOnOthers && element->PlanPicture() && d.width <= 1000 &&
                d.depth <= 1000 && (kind != 0 || d.mountingHeight == 0))
                return d.ID;
        }
        ADD_FAILURE() << "no element of kind " << kind;
        return -1;
    }

    std::vector<std::uint8_t> Saved() {
        MemoryStream bytes;
        EXPECT_TRUE(SaveProjectToStream(design->Scene(), &bytes));
        // These are the project's bytes with the date zeroed, ready to compare byte for byte.
        return WithoutDate(bytes.Data());
    }

    // A design with one element of every placement kind (and one that rests on another).
    void Furnish(DesignController& controller) {
        // This is the centre of the inner square: the 150 wall thickness plus half of 4500.
        const RoomPoint centre{150 + 2250, 150 + 2250};
        ASSERT_TRUE(
            controller.PlaceElement({IdOfKind(0), {centre.x - 1200, centre.y}, 0.0f, {}, false}).Succeeded());
        ASSERT_TRUE(
            controller.PlaceElement({IdOfKind(1), {centre.x + 1200, centre.y + 1200}, 0.0f, {}, false})
                .Succeeded());
        ASSERT_TRUE(
            controller.PlaceElement({IdOfKind(2), {centre.x, centre.y}, 0.0f, {}, false}).Succeeded());
        ASSERT_TRUE(controller.PlaceInWall({IdOfKind(3), 0, 2250, {}, false}).Succeeded());
        // ElementNumbers counts the placed elements; exactly four means no placement fell back or
        // doubled.
        ASSERT_EQ(design->ElementNumbers(), 4);
    }

    TListaBaz databases;
    TListaBaz otherDatabases;
    std::unique_ptr<Design> design;
};

TEST_F(DesignTest, ResizingThePlanLeavesEveryElementWhereItStandsInTheRoom) {
    DesignController controller(*design);
    Furnish(controller);
    std::vector<RoomPoint> before(4);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(design->ElementPosition(i, before[i]));
    const std::vector<std::uint8_t> saved = Saved();
    for (const auto& [width, height] :
         {std::pair{1900, 1000}, {320, 240}, {777, 1333}, {64, 64}, {1000, 800}}) {
        ASSERT_TRUE(UseOffscreenPlan(design->Scene(), width, height));
        controller.RedrawPlan();
        for (int i = 0; i < 4; ++i) {
            RoomPoint at;
            ASSERT_TRUE(design->ElementPosition(i, at));
            // Positions are read back through the plan's transform, so a drift of more than 0.01
            // mm would mean that the plan size leaked into room coordinates.
            EXPECT_NEAR(at.x, before[i].x, 0.01) << "element " << i << " at " << width << "x" << height;
            EXPECT_NEAR(at.y, before[i].y, 0.01) << "element " << i << " at " << width << "x" << height;
        }
    }
    // Back at the first size the saved file reads the same positions (within a float's rounding).
    const std::vector<std::uint8_t> again = Saved();
    // Plan coordinates in the file may differ by float rounding, but the layout and length must
    // not.
    ASSERT_EQ(again.size(), saved.size());
    auto reloaded = [&](const std::vector<std::uint8_t>& bytes) {
        TListaBaz list;
        // Each reload uses a fresh design with its own list, so the two sets of bytes are read
        // under the same plan size.
        auto other = MakeDesign(list);
        MemoryStream stream(bytes);
        EXPECT_GE(LoadProjectFromStream(other->Scene(), &stream), 4);
        // The plan is redrawn before ToRoom so that its transform matches the loaded room.
        other->Scene().RedrawPlan();
        std::vector<RoomPoint> points;
        for (const auto& element : other->Scene().PlacedElements())
            points.push_back(other->Plan().ToRoom(element->x, element->y));
        return points;
    };
    const auto first = reloaded(saved), second = reloaded(again);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(first[i].x, second[i].x, 0.01);
        EXPECT_NEAR(first[i].y, second[i].y, 0.01);
    }
}

TEST_F(DesignTest, RefusedOperationsSayWhyAndChangeNothing) {
    DesignController controller(*design);
    Furnish(controller);
    const int ordinary = IdOfKind(0);
    // A second one to move against the first.
    ASSERT_TRUE(controller.PlaceElement({ordinary, {2400, 3900}, 0.0f, {}, false}).Succeeded());
    const std::vector<std::uint8_t> before = Saved();
    struct Case {
        const char* what;
        std::function<OperationResult()> operation;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"unknown element",
         [&] {
             return controller.PlaceElement({999999, {1000, 1000}, 0.0f, {}, false});
         },
         "no element 999999 in the catalogue"},
        {"outside the floor",
         [&] {
             return controller.PlaceElement({ordinary, {-2000, 1000}, 0.0f, {}, false});
         },
         "misplaced"},
        {"onto another",
         [&] {
             // (1200,2400) is where element 0 stands.
             return controller.PlaceElement({ordinary, {150 + 2250 - 1200, 2400}, 0.0f, {}, false});
         },
         "collides"},
        {"door off its wall",
         [&] {
             // 99999 lies far past the 4500 length of wall 0.
             return controller.PlaceInWall({IdOfKind(3), 0, 99999, {}, false});
         },
         "\"at\" lies outside the wall"},
        {"ordinary into a wall",
         [&] {
             return controller.PlaceInWall({ordinary, 0, 100, {}, false});
         },
         "only wall elements (placement kind 3) stand in a wall"},
        {"move into another",
         [&] {
             return controller.MoveElement(4, {150 + 2250 - 1200, 2400});
         },
         "collides"},
        {"move outside",
         [&] {
             return controller.MoveElement(0, {-5000, 2400});
         },
         "misplaced"},
        {"turn a door", [&] { return controller.TurnElement(3); }, "doors and windows turn with their wall"},
        {"lower on the floor", [&] { return controller.LowerElement(0); }, "already on the floor"},
        {"no such element", [&] { return controller.DeleteElement(17); }, "no element 17"},
        {"bands too high", [&] { return controller.SetBands(0, 2000, 700); },
         "bands must be at least 0 and together at most 2600"},
        {"no wall", [&] { return controller.SetBands(9, 100, 100); }, "no wall 9"},
        {"no tile",
         [&] {
             // A null tile is refused before the cell is looked at.
             return controller.LaySingleTile({0, "SCIANA_PLYTKI", 0, 0}, nullptr);
         },
         "no tile"},
        {"no single tile there",
         [&] {
             return controller.RemoveSingleTile({0, "SCIANA_PLYTKI", 0, 0});
         },
         "no single tile on that cell"},
        {"reflection", [&] { return controller.SetReflectionFactor(1.5f); }, "must lie from 0 to 1"},
        {"undo of nothing", [&] { return controller.Undo(); }, "nothing to undo"},
    };
    // Forgetting the history makes "undo of nothing" refusable and leaves the design counted as
    // saved, as the checks after the loop expect.
    controller.ForgetHistory();
    for (const Case& c : cases) {
        const OperationResult result = c.operation();
        EXPECT_EQ(result.kind, OperationResult::Kind::Refused) << c.what;
        EXPECT_EQ(result.reason, c.reason) << c.what;
        // Each refusal is compared with the bytes from before, so a partial change made before
        // refusing would show up.
        EXPECT_EQ(FirstDifference(Saved(), before), "none") << c.what;
    }
    EXPECT_FALSE(design->Unsaved());
    EXPECT_FALSE(design->CanUndo());
}

TEST_F(DesignTest, TwoDesignsInOneProcessDoNotAffectEachOther) {
    TListaBaz otherList;
    auto other = MakeDesign(otherList, 600, 400);
    // Each controller drives only its own design.
    DesignController mine(*design), theirs(*other);
    Furnish(mine);
    ASSERT_TRUE(mine.SetReflectionFactor(0.5f).Succeeded());
    const std::vector<std::uint8_t> before = [&] {
        MemoryStream bytes;
        EXPECT_TRUE(SaveProjectToStream(other->Scene(), &bytes));
        return WithoutDate(bytes.Data());
    }();
    EXPECT_EQ(other->ElementNumbers(), 0);
    EXPECT_FLOAT_EQ(other->ReflectionFactor(), kDefaultReflectionFactor);
    // Tile registries and single-tile lists are separate objects per design, not shared statics.
    EXPECT_NE(&design->Scene().TileRegistry(), &other->Scene().TileRegistry());
    EXPECT_NE(&design->Scene().SingleTiles(), &other->Scene().SingleTiles());
    // A new room in one leaves the other as it was.
    ASSERT_TRUE(theirs.NewRoom(1, DesignController::ShapeDefaults(1)).Succeeded());
    EXPECT_EQ(design->ElementNumbers(), 4);
    EXPECT_EQ(design->WallCount(), 4);
    EXPECT_FLOAT_EQ(design->ReflectionFactor(), 0.5f);
    // Destroying the other design must leave this one's placed elements intact.
    other.reset();
    EXPECT_EQ(design->Scene().PlacedElements().size(), 4u);
    (void)before;
}

// Each notification appends one word, so the order of the calls can be read from a single string.
// UndoChanged is ignored.
struct Recorder : DesignObserver {
    void RoomChanged() override { seen += "room "; }
    void ElementsChanged() override { seen += "elements "; }
    void SelectionChanged() override { seen += "selection "; }
    void TilesChanged() override { seen += "tiles "; }
    void PlanTransformChanged() override { seen += "plan "; }
    void UnsavedChanged(bool unsaved) override { seen += unsaved ? "unsaved " : "saved "; }
    void UndoChanged(bool, bool) override {}
    std::string seen;
};

TEST_F(DesignTest, ObserversHearOfEveryChangeAndTheUnsavedStateFollowsTheHistory) {
    DesignController controller(*design);
    Recorder recorder;
    design->Subscribe(&recorder);
    ASSERT_TRUE(controller.PlaceElement({IdOfKind(0), {1500, 1500}, 0.0f, {}, false}).Succeeded());
    // The first change reports "unsaved" before "elements".
    EXPECT_EQ(recorder.seen, "unsaved elements ");
    EXPECT_TRUE(design->Unsaved());
    recorder.seen.clear();
    ASSERT_TRUE(controller.MoveElement(0, {1600, 1500}).Succeeded());
    ASSERT_TRUE(controller.Undo().Succeeded());
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_FALSE(design->Unsaved());
    // The move, its undo and the placement's undo each report "elements". Only the last one brings
    // the history back to the saved point, which gives "saved"; the move itself adds no "unsaved"
    // because the design already was.
    EXPECT_EQ(recorder.seen, "elements elements elements saved ");
    recorder.seen.clear();
    ASSERT_TRUE(controller.Select({SurfaceKind::WallBand, -1, 2, "SCIANA_PLYTKI"}).Succeeded());
    EXPECT_EQ(recorder.seen, "selection ");
    // The selection refers to wall 2 by its index.
    EXPECT_EQ(design->Selection().wall, 2);

    // Saved in the middle of the history: undo and redo come back to the saved state.
    ASSERT_TRUE(controller.Redo().Succeeded());
    const testing::TempFolder folder;
    const auto path = folder.Path() / "design-test.npf";
    ASSERT_TRUE(controller.SaveProject(path.string()).Succeeded());
    EXPECT_FALSE(design->Unsaved());
    ASSERT_TRUE(controller.Redo().Succeeded());
    // Redoing the move leaves the saved point, and undoing it returns there.
    EXPECT_TRUE(design->Unsaved());
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_FALSE(design->Unsaved());
    // A load starts the history again.
    EXPECT_EQ(controller.LoadProject(path.string()).value, 1);
    EXPECT_FALSE(design->CanUndo());
    EXPECT_FALSE(design->Unsaved());
    EXPECT_EQ(design->FileName(), path.string());
    design->Unsubscribe(&recorder);
}

TEST_F(DesignTest, TheHistoryKeepsAtLeastAHundredSteps) {
    DesignController controller(*design);
    ASSERT_TRUE(controller.PlaceElement({IdOfKind(0), {1500, 1500}, 0.0f, {}, false}).Succeeded());
    controller.ForgetHistory();
    RoomPoint start;
    ASSERT_TRUE(design->ElementPosition(0, start));
    // x alternates between 1520 and 1510 while y grows, so every move differs from the one before.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(controller.MoveElement(0, {1500.0 + (i % 2 ? 10 : 20), 1500.0 + i}).Succeeded()) << i;
    int undone = 0;
    while (controller.Undo().Succeeded())
        ++undone;
    EXPECT_GE(undone, 100);
    EXPECT_LE(undone, Design::kUndoLimit);
    // All 150 steps are undone, which also needs kUndoLimit to be at least 150.
    EXPECT_EQ(undone, 150);
    RoomPoint back;
    ASSERT_TRUE(design->ElementPosition(0, back));
    // Undoing every move returns the element exactly to where it started.
    EXPECT_DOUBLE_EQ(back.x, start.x);
    EXPECT_DOUBLE_EQ(back.y, start.y);
}

TEST_F(DesignTest, ATextureGoesOnOneWallsBandOrWithCtrlOnEveryWall) {
    std::string whyNot;
    if (!UseOffscreenView(design->Scene(), 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    DesignController controller(*design);
    // The walls need their 3D build before their texture records exist.
    controller.Build3D(true);
    const TTeksturyObiektu* set = design->Scene().Walls()->roomTextures.get();
    ASSERT_NE(set, nullptr);
    // A texture of the painted band that is not the one the walls wear by default.
    const TDaneTeksturyObiektu* wanted = nullptr;
    // This is the texture the painted band wears by default, and the search looks for any other
    // one for the same layer.
    const TDaneTeksturyObiektu* shown = set->TextureForLayer(kBandPainted);
    for (int i = 0; i < set->TextureCount() && !wanted; ++i) {
        const TDaneTeksturyObiektu* entry = set->Entry(i);
        if (entry->texture && (!shown || entry->texture != shown->texture) &&
            EqualsIgnoringCase(entry->layerName, kBandPainted))
            wanted = entry;
    }
    if (!wanted) GTEST_SKIP() << "the sample offers one texture for the painted band";
    const std::vector<std::uint8_t> before = Saved();
    auto worn = [&](int wall) {
        const auto& textures = design->Scene().Walls()->segments[static_cast<std::size_t>(wall)]->textures;
        // Index 2 of a wall's textures is read as its painted band; a wall with fewer than three
        // entries, or a null there, wears nothing.
        return textures.size() > 2 && textures[2] ? textures[2]->texture : nullptr;
    };
    ASSERT_TRUE(
        controller
            .SetSurfaceTexture({SurfaceKind::WallBand, -1, 1, std::string(kBandPainted)}, wanted->texture->ID)
            .Succeeded());
    // Without the extra flag only wall 1 changes.
    EXPECT_EQ(worn(1), wanted->texture);
    EXPECT_NE(worn(0), wanted->texture);
    ASSERT_TRUE(controller
                    .SetSurfaceTexture({SurfaceKind::WallBand, -1, 3, std::string(kBandPainted)},
                                       wanted->texture->ID, true)
                    .Succeeded());
    // With the flag set, one call dresses all four walls.
    for (int wall = 0; wall < 4; ++wall)
        EXPECT_EQ(worn(wall), wanted->texture) << "wall " << wall;
    // Saved and taken back like every other change.
    const std::vector<std::uint8_t> after = Saved();
    EXPECT_NE(FirstDifference(after, before), "none");
    ASSERT_TRUE(controller.Undo().Succeeded());
    // Each of the two texture calls is a single undo step, and undoing both restores the exact
    // bytes.
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_EQ(FirstDifference(Saved(), before), "none");
    // An unknown texture ID is refused, with the ID quoted in the reason.
    EXPECT_EQ(
        controller.SetSurfaceTexture({SurfaceKind::WallBand, -1, 0, std::string(kBandPainted)}, -77).reason,
        "texture -77 is not one of that surface");
}

// Undo of a placement, a deletion and a tile operation takes back only that change: the other
// elements stay the very same objects (no reload of the project), the element comes back under its
// number with everything it had, and the record, the view's tiles and the bill follow.
TEST_F(DesignTest, UndoStepsTakeBackOnlyTheirOwnChange) {
    DesignController controller(*design);
    Furnish(controller);
    const std::vector<std::uint8_t> furnished = Saved();
    TElementEx* const first = design->Element(0);
    TElementEx* const turned = design->Element(2);
    ASSERT_TRUE(controller.TurnElement(2).Succeeded());
    const float angle = turned->angle;

    // A placement undone gives its number back; redone, the same element returns.
    const OperationResult placed = controller.PlaceElement({IdOfKind(0), {900, 3600}, 0.0f, {}, false});
    ASSERT_TRUE(placed.Succeeded());
    TElementEx* const newest = design->Element(placed.value);
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_EQ(design->ElementNumbers(), 4);
    EXPECT_EQ(design->Scene().PlacedElements().size(), 4u);
    // After undo, element 0 is still the same object, so the project was not reloaded.
    EXPECT_EQ(design->Element(0), first);
    ASSERT_TRUE(controller.Redo().Succeeded());
    // Redo brings back the very object that was placed, not a copy.
    EXPECT_EQ(design->Element(placed.value), newest);
    // This undoes the placement again so that the deletion below starts from four elements.
    ASSERT_TRUE(controller.Undo().Succeeded());

    // A deletion undone puts the element back, turned as it was, under its number.
    ASSERT_TRUE(controller.DeleteElement(2).Succeeded());
    EXPECT_FALSE(design->HasElement(2));
    ASSERT_TRUE(controller.Undo().Succeeded());
    ASSERT_EQ(design->Element(2), turned);
    // The restored element keeps the turn it had before deletion.
    EXPECT_EQ(turned->angle, angle);
    EXPECT_EQ(design->Element(0), first);
    ASSERT_TRUE(controller.Undo().Succeeded());  // the turn
    // With the turn undone too, the project equals the furnished one byte for byte.
    EXPECT_EQ(FirstDifference(Saved(), furnished), "none");

    // Tiles: a band's tile and a single tile, each undone and redone on its own.
    std::string whyNot;
    if (!UseOffscreenView(design->Scene(), 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "tiles need offscreen OpenGL: " << whyNot;
    // The tile catalogue may already be loaded by an earlier test; otherwise it is loaded here.
    ASSERT_TRUE(TTilesDBLoader::Instance().Manager() || TTilesDBLoader::Instance().LoadTiles());
    TTile* tile = TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "");
    TTile* decor = TTilesDBLoader::Instance().FindTile("Bianco Classic Kremowa 250x400", "", "");
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(decor, nullptr);
    controller.Build3D(true);
    const SurfaceRef band{SurfaceKind::WallBand, -1, 1, "SCIANA_PLYTKI"};
    ASSERT_TRUE(controller.LayTile({band, tile, 90, 2, colours::White}).Succeeded());
    // A copy of the tiling record after the band tile, to compare against after the single tile is
    // undone.
    const TTilingRecord laid = design->Scene().Tiling();
    const std::vector<std::uint8_t> withTile = Saved();
    const CellRef cell{1, "SCIANA_PLYTKI", 1, 2};
    ASSERT_TRUE(controller.LaySingleTile(cell, decor).Succeeded());
    EXPECT_EQ(design->Scene().Tiling().SingleTileCount(), 1);
    EXPECT_EQ(design->Scene().SingleTiles().Count(), 1);
    // Undoing the single tile removes it from the record and from the view's list alike.
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_EQ(design->Scene().Tiling(), laid);
    EXPECT_EQ(design->Scene().SingleTiles().Count(), 0);
    EXPECT_EQ(design->Element(0), first);
    ASSERT_TRUE(controller.Undo().Succeeded());
    // Undoing the band tile empties the record, the registry and the bill together.
    EXPECT_TRUE(design->Scene().Tiling().Empty());
    TWallSegment* wall = design->Scene().Walls()->SegmentAt(1);
    EXPECT_EQ(design->Scene().TileRegistry().FindSurfaceTile(wall, "SCIANA_PLYTKI"), nullptr);
    EXPECT_TRUE(BuildReport(*design).tiles.empty());
    ASSERT_TRUE(controller.Redo().Succeeded());
    ASSERT_NE(design->Scene().TileRegistry().FindSurfaceTile(wall, "SCIANA_PLYTKI"), nullptr);
    EXPECT_EQ(design->Scene().TileRegistry().FindSurfaceTile(wall, "SCIANA_PLYTKI")->tile, tile);
    // Redo rebuilds the band tile so that the saved bytes match those from before the single tile
    // was laid.
    EXPECT_EQ(FirstDifference(Saved(), withTile), "none");
    const TReport bill = BuildReport(*design);
    ASSERT_EQ(bill.tiles.size(), 1u);
    EXPECT_EQ(bill.tiles[0].tile, tile);
    ASSERT_TRUE(controller.Redo().Succeeded());
    EXPECT_EQ(design->Scene().SingleTiles().Count(), 1);
    // The single tile in another tile adds a second line to the bill.
    EXPECT_EQ(BuildReport(*design).tiles.size(), 2u);
    EXPECT_EQ(design->Element(0), first);
}

// An element deleted after its catalogue was replaced comes back whole, also across a step that
// reloads the whole design in between.
TEST_F(DesignTest, ADeletedElementOfAReplacedCatalogueComesBackAcrossAReload) {
    std::string whyNot;
    if (!UseOffscreenView(design->Scene(), 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    DesignController controller(*design);
    Furnish(controller);
    controller.Build3D(true);
    RoomPoint at;
    ASSERT_TRUE(design->ElementPosition(1, at));
    // The catalogue is swapped for another list's default entry before the deletion, so the
    // deleted element's data belongs to the replaced catalogue.
    ASSERT_TRUE(controller.UseElementsCatalogue(AddDefaultDatabaseEntry(otherDatabases)).Succeeded());
    ASSERT_TRUE(controller.DeleteElement(1).Succeeded());
    const TDaneTeksturyObiektu* painted =
        design->Scene().Walls()->roomTextures->TextureForLayer(kBandPainted);
    ASSERT_NE(painted, nullptr);
    ASSERT_TRUE(controller
                    .SetSurfaceTexture({SurfaceKind::WallBand, -1, 0, std::string(kBandPainted)},
                                       painted->texture->ID)
                    .Succeeded());
    ASSERT_TRUE(controller.Undo().Succeeded());
    // The first undo takes back the texture and the second the deletion.
    ASSERT_TRUE(controller.Undo().Succeeded());
    ASSERT_TRUE(design->HasElement(1));
    RoomPoint back;
    ASSERT_TRUE(design->ElementPosition(1, back));
    EXPECT_NEAR(back.x, at.x, 0.01);
    EXPECT_NEAR(back.y, at.y, 0.01);
    // The returning element still has its base data even though its catalogue is no longer
    // current.
    ASSERT_NE(design->ElementData(1), nullptr);
    controller.RedrawPlan();
    controller.Build3D();
    // A full redraw and build give the element a 3D object again.
    EXPECT_NE(design->Element(1)->sceneObject, nullptr);
}

// A build makes again only the walls whose shape changed: a door moved along its wall rebuilds
// that wall alone, and a build after nothing changed keeps every wall.
TEST_F(DesignTest, ABuildMakesAgainOnlyTheWallsThatChanged) {
    std::string whyNot;
    if (!UseOffscreenView(design->Scene(), 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    DesignController controller(*design);
    Furnish(controller);
    controller.Build3D(true);
    // A new object takes a new pick number (its memory may be the old one's).
    auto objects = [&] {
        std::vector<int> built;
        for (const auto& segment : design->Scene().Walls()->segments)
            built.push_back(segment->sceneObject ? segment->sceneObject->firstPickName : -1);
        return built;
    };
    const std::vector<int> first = objects();
    controller.Build3D();
    // A build after no change keeps every wall's object, and so its pick number.
    EXPECT_EQ(objects(), first);
    RoomPoint door;
    ASSERT_TRUE(design->ElementPosition(3, door));
    const WallLine line = design->WallLines()[0];
    ASSERT_GT(line.length, 0);
    // The door is moved 300 along wall 0, using the wall's unit direction (to − from) / length.
    door.x += 300 * (line.to.x - line.from.x) / line.length;
    door.y += 300 * (line.to.y - line.from.y) / line.length;
    ASSERT_TRUE(controller.MoveElement(3, door).Succeeded());
    // The objects are read right after the move with no explicit build, so the move itself
    // rebuilds the wall.
    const std::vector<int> moved = objects();
    // Wall 0, which holds the door, gets a new object, while every other wall keeps its own.
    EXPECT_NE(moved[0], first[0]);
    for (std::size_t i = 1; i < moved.size(); ++i)
        EXPECT_EQ(moved[i], first[i]) << "wall " << i;
}

// Random sequences of operations: undoing all of them gives the starting project byte for byte
// (but the date), redoing all of them gives the end.
// A pattern and its start point are the surface's, like its grout: laid, changed, undone, saved
// (as the version that knows patterns) and read back, with the same whole and cut tiles.
TEST_F(DesignTest, APatternAndItsStartAreLaidUndoneSavedAndReadBack) {
    DesignController controller(*design);
    std::string whyNot;
    if (!UseOffscreenView(design->Scene(), 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "tiles need offscreen OpenGL: " << whyNot;
    ASSERT_TRUE(TTilesDBLoader::Instance().Manager() || TTilesDBLoader::Instance().LoadTiles());
    TTile* plank = TTilesDBLoader::Instance().FindTile("Legno Rustico Dąb 150x600", "", "");
    TTile* wallTile = TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "");
    ASSERT_NE(plank, nullptr);
    ASSERT_NE(wallTile, nullptr);
    controller.Build3D(true);
    const SurfaceRef floor{SurfaceKind::Floor, -1, -1, "PODLOGA"};
    const SurfaceRef band{SurfaceKind::WallBand, -1, 1, "SCIANA_PLYTKI"};
    // Whole and cut tile counts for each tiled surface, in the order TiledSurfacesOf gives them.
    const auto counts = [&] {
        std::vector<std::pair<int, int>> out;
        for (const TTiledSurface& surface : TiledSurfacesOf(design->Scene())) {
            const TCutCount count = CountLaidTiles(surface);
            out.emplace_back(count.whole, count.cut);
        }
        return out;
    };

    const auto floorFaces = [&] {
        TObject3D* object = design->Scene().floorObject;
        // The number of faces on the floor's layer, or 0 while the floor has no object.
        return object ? object->Layer(object->FindLayer("PODLOGA"))->faces.size() : std::size_t{0};
    };
    // The face count of the floor before any tiling, to compare against after switching back to
    // straight.
    const std::size_t plainFaces = floorFaces();
    TileLaying laying{
        floor, plank, 0, 2, colours::White, TileLayout::Herringbone, {TTileOrigin::Kind::Balanced}};
    ASSERT_TRUE(controller.LayTile(laying).Succeeded());
    // The 3D view lays the floor tile by tile, each tile's picture on its own tile.
    EXPECT_GT(floorFaces(), 100u);
    const TObject3DLayer& laidFloor =
        *design->Scene().floorObject->Layer(design->Scene().floorObject->FindLayer("PODLOGA"));
    for (const auto& face : laidFloor.faces)
        for (const Point3& st : face->texCoords) {
            // Every texture coordinate stays within [0,1], allowing for rounding, so no face
            // reaches beyond one tile's picture.
            EXPECT_GE(st.x, -1e-6);
            EXPECT_LE(st.x, 1 + 1e-6);
        }
    // The laid faces still cover the whole 4.5 m × 4.5 m floor; the area in mm² is divided by 1e6
    // to give m².
    EXPECT_NEAR(laidFloor.Area() / 1e6, 4.5 * 4.5, 0.01);
    TTileSettings straight;
    ASSERT_TRUE(controller.TileSettingsOf(floor, straight));
    straight.layout = TileLayout::Straight;
    straight.origin = {};
    ASSERT_TRUE(controller.ApplyTileSettings(floor, straight).Succeeded());
    // A straight layout with the default origin needs no per-tile faces and goes back to the plain
    // count.
    EXPECT_EQ(floorFaces(), plainFaces);
    // The settings change is one undo step back to herringbone.
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_GT(floorFaces(), 100u);
    laying = {band, wallTile, 0, 2, colours::White, TileLayout::Herringbone, {}};
    const OperationResult refused = controller.LayTile(laying);
    EXPECT_EQ(refused.kind, OperationResult::Kind::Refused);
    // A wall band refuses herringbone, and the reason names it.
    EXPECT_NE(refused.reason.find("herringbone"), std::string::npos) << refused.reason;
    laying.layout = TileLayout::Straight;
    ASSERT_TRUE(controller.LayTile(laying).Succeeded());

    // The settings dialog's values: the band goes into running bond; herringbone it cannot take.
    TTileSettings settings;
    ASSERT_TRUE(controller.TileSettingsOf(band, settings));
    EXPECT_EQ(settings.layout, TileLayout::Straight);
    settings.layout = TileLayout::Herringbone;
    EXPECT_EQ(controller.ApplyTileSettings(band, settings).kind, OperationResult::Kind::Refused);
    settings.layout = TileLayout::Offset2;
    settings.origin = {TTileOrigin::Kind::Centre};
    // A running-bond layout with a centred origin is accepted on the band and read back unchanged.
    ASSERT_TRUE(controller.ApplyTileSettings(band, settings).Succeeded());
    ASSERT_TRUE(controller.TileSettingsOf(band, settings));
    EXPECT_EQ(settings.layout, TileLayout::Offset2);
    EXPECT_EQ(settings.origin.kind, TTileOrigin::Kind::Centre);

    // A pixel of the 3D view over the floor gives the point of the floor there: drawn back onto
    // the view it lands on the same pixel.
    controller.Build3D(true);
    TMyOpenGL& view = *design->Scene().View();
    int floorHits = 0;
    // This samples a coarse grid of view pixels, every 31 columns and 23 rows from (10,10).
    for (int y = 10; y < 240; y += 23)
        for (int x = 10; x < 320; x += 31) {
            SurfaceRef under;
            TPoint2 at;
            // Pixels over walls or over nothing are skipped; only floor hits are checked.
            if (!controller.SurfacePointAt(x, y, under, at) || under.kind != SurfaceKind::Floor) continue;
            ++floorHits;
            const TObject3D& object = *design->Scene().floorObject;
            // The floor's height is taken from the first vertex of its first face.
            const float z = static_cast<float>(object.Layer(0)->faces.front()->vertices[0].z);
            double sx = 0, sy = 0;
            // The floor point goes back to view space with x negated and the object's position
            // added, and its projection must land within 1.5 pixels of the sampled one.
            ASSERT_TRUE(
                view.ScreenPointOf({static_cast<float>(-at.x + object.position.x),
                                    static_cast<float>(at.y + object.position.y), z + object.position.z},
                                   sx, sy));
            EXPECT_NEAR(sx, x, 1.5);
            EXPECT_NEAR(sy, y, 1.5);
        }
    EXPECT_GT(floorHits, 0);

    // A dragged start point is one step.
    const TTilingRecord before = design->Scene().Tiling();
    const auto countsBefore = counts();
    // A dragged start point at (1234,567) changes the tile counts and is undone in one step.
    ASSERT_TRUE(controller.SetTileOrigin(floor, {TTileOrigin::Kind::Point, 1234, 567}).Succeeded());
    EXPECT_EQ(design->Scene().Tiling().FloorTile("PODLOGA")->origin,
              (TTileOrigin{TTileOrigin::Kind::Point, 1234, 567}));
    EXPECT_NE(counts(), countsBefore);
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_EQ(design->Scene().Tiling(), before);
    EXPECT_EQ(counts(), countsBefore);
    ASSERT_TRUE(controller.Redo().Succeeded());
    // A start point that is not a number is refused.
    EXPECT_EQ(controller.SetTileOrigin(band, {TTileOrigin::Kind::Point, NAN, 0}).kind,
              OperationResult::Kind::Refused);
    const auto laidCounts = counts();

    MemoryStream bytes;
    ASSERT_TRUE(SaveProjectToStream(design->Scene(), &bytes));
    std::int32_t version = 0;
    // The layout version is the int32 stored right after the 8-byte date.
    std::memcpy(&version, bytes.Data().data() + kDateAt + 8, 4);
    EXPECT_EQ(version, kProjectLayoutsVersion);
    TListaBaz list;
    auto reopened = MakeDesign(list);
    ASSERT_TRUE(UseOffscreenView(reopened->Scene(), 320, 240, &whyNot));
    bytes.Seek(0);
    // A negative result would mean that the load failed.
    ASSERT_GE(LoadProjectFromStream(reopened->Scene(), &bytes), 0);
    EXPECT_EQ(reopened->Scene().Tiling().FloorTile("PODLOGA")->layout, TileLayout::Herringbone);
    EXPECT_EQ(reopened->Scene().Tiling().BandTile(1, "SCIANA_PLYTKI")->layout, TileLayout::Offset2);
    std::vector<std::pair<int, int>> again;
    for (const TTiledSurface& surface : TiledSurfacesOf(reopened->Scene())) {
        const TCutCount count = CountLaidTiles(surface);
        again.emplace_back(count.whole, count.cut);
    }
    // The reopened design cuts the same whole and cut tiles, so the layout and origin were read
    // back.
    EXPECT_EQ(again, laidCounts);
    // Saved again unchanged.
    MemoryStream resaved;
    ASSERT_TRUE(SaveProjectToStream(reopened->Scene(), &resaved));
    // A save of the reopened design matches the loaded bytes apart from the date.
    EXPECT_EQ(FirstDifference(WithoutDate(resaved.Data()), WithoutDate(bytes.Data())), "none");
}

TEST_F(DesignTest, UndoingARandomSequenceGivesBackTheStartAndRedoingItTheEnd) {
    std::string whyNot;
    const bool drawing = UseOffscreenView(design->Scene(), 320, 240, &whyNot);
    // Tile steps run only when an offscreen view is available and the tile catalogue loads.
    const bool tiles =
        drawing && (TTilesDBLoader::Instance().Manager() || TTilesDBLoader::Instance().LoadTiles());
    DesignController controller(*design);
    Furnish(controller);
    controller.Build3D(true);
    TTile* tile =
        tiles ? TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "") : nullptr;
    if (tile) {
        ASSERT_TRUE(
            controller.LayTile({{SurfaceKind::WallBand, -1, 1, "SCIANA_PLYTKI"}, tile, 0, 0, colours::White})
                .Succeeded());
    }
    // The history is cleared after the setup, so undoing everything stops at the furnished start.
    controller.ForgetHistory();

    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        const std::vector<std::uint8_t> start = Saved();
        int done = 0;
        for (int i = 0; i < 40; ++i) {
            // The number may refer to an element already deleted; such steps are refused and not
            // counted.
            const int element = static_cast<int>(random() % 4);
            // Positions lie in [300, 4299] on both axes, mostly inside the inner square.
            const double x = 300 + random() % 4000, y = 300 + random() % 4000;
            OperationResult result;
            // Without a tile only the seven element and band cases are drawn.
            switch (random() % (tile ? 10 : 7)) {
                case 0:
                    result = controller.MoveElement(element, {x, y});
                    break;
                case 1:
                    result = controller.TurnElement(element);
                    break;
                case 2:
                    result = controller.RaiseElement(element);
                    break;
                case 3:
                    result = controller.LowerElement(element);
                    break;
                case 4:
                    result = controller.PlaceElement({IdOfKind(2), {x, y}, 0.0f, {}, false});
                    break;
                case 5:
                    result = controller.SetBands(static_cast<int>(random() % 4), 1000 + random() % 1000, 100);
                    break;
                case 6:
                    result = controller.DeleteElement(static_cast<int>(random() % design->ElementNumbers()));
                    break;
                case 7:
                    result = controller.LayTile(
                        {{SurfaceKind::Floor, -1, -1, "PODLOGA"}, tile, 90, 2, colours::White});
                    break;
                case 8:
                    result = controller.LaySingleTile(
                        {1, "SCIANA_PLYTKI", static_cast<int>(random() % 3), static_cast<int>(random() % 5)},
                        tile);
                    break;
                default:
                    result =
                        controller.RemoveSingleTile({1, "SCIANA_PLYTKI", 0, static_cast<int>(random() % 5)});
            }
            if (result.Succeeded()) ++done;
        }
        // At least six successful steps make sure the sequence really changed something.
        ASSERT_GT(done, 5) << "seed " << seed;
        const std::vector<std::uint8_t> end = Saved();
        while (design->CanUndo())
            ASSERT_TRUE(controller.Undo().Succeeded());
        // Undoing everything must give back the exact bytes from before the seed's steps.
        EXPECT_EQ(FirstDifference(Saved(), start), "none") << "seed " << seed;
        while (design->CanRedo())
            ASSERT_TRUE(controller.Redo().Succeeded());
        EXPECT_EQ(FirstDifference(Saved(), end), "none") << "seed " << seed;
        // The history is cleared so that the next seed starts from this seed's end.
        controller.ForgetHistory();
    }
    // The skip comes last so that the element steps still ran and were checked without OpenGL.
    if (!drawing) ARDELIO_SKIP_WITHOUT_GL() << "the tile steps need offscreen OpenGL: " << whyNot;
}

// An autosaved copy: written without becoming the design's file, and loaded back as the same
// project that bears its original name and counts as unsaved.
TEST_F(DesignTest, ACopyLeavesTheDesignsFileAndStateAndComesBackUnsavedUnderItsName) {
    DesignController controller(*design);
    Furnish(controller);
    const testing::TempFolder folder;
    const std::string path = folder.File("copy-test.npf");
    const std::string copy = folder.File("copy-test-copy.npf");
    ASSERT_TRUE(controller.SaveProject(path).Succeeded());
    ASSERT_TRUE(controller.MoveElement(0, {1700, 1600}).Succeeded());
    ASSERT_TRUE(controller.SetReflectionFactor(0.25f).Succeeded());

    // The copy is written while the design is unsaved and has a move and a reflection change after
    // its last save.
    ASSERT_TRUE(controller.SaveCopy(copy).Succeeded());
    // Writing a copy changes neither the design's file name nor its unsaved state.
    EXPECT_EQ(design->FileName(), path);
    EXPECT_TRUE(design->Unsaved());
    EXPECT_EQ(design->StepsDone(), 6);  // four placed, one move, the mirror
    std::vector<std::uint8_t> written;
    ASSERT_TRUE(ReadFileBytes(copy, written));
    // The copy holds the current state, not the state at the last save.
    EXPECT_EQ(WithoutDate(written), Saved()) << FirstDifference(WithoutDate(written), Saved());

    // Not while an element is being dragged: its state is half-way.
    ASSERT_TRUE(controller.BeginElementDrag(0).Succeeded());
    EXPECT_EQ(controller.SaveCopy(copy).kind, OperationResult::Kind::Refused);
    ASSERT_TRUE(controller.EndElementDrag().Succeeded());

    TListaBaz otherDatabases;
    std::unique_ptr<Design> restored = MakeDesign(otherDatabases);
    DesignController restoring(*restored);
    Recorder recorder;
    restored->Subscribe(&recorder);
    // The copy holds the four furnished elements.
    EXPECT_EQ(restoring.LoadProject(copy).value, 4);
    // Marking the loaded copy gives it the original path and makes it count as unsaved.
    restoring.MarkRestoredCopy(path);
    EXPECT_EQ(restored->FileName(), path);
    EXPECT_TRUE(restored->Unsaved());
    // The load first reports "saved", and the mark then ends with "unsaved".
    EXPECT_NE(recorder.seen.find("saved "), std::string::npos);
    EXPECT_TRUE(recorder.seen.ends_with("unsaved "));
    EXPECT_FLOAT_EQ(restored->ReflectionFactor(), 0.25f);
    RoomPoint at;
    bool moved = false;
    // Element numbers may differ after a load, so any element standing at (1700,1600) within a
    // millimetre counts as the moved one.
    for (int number = 0; number < restored->ElementNumbers(); ++number)
        moved = moved || (restored->ElementPosition(number, at) && std::abs(at.x - 1700) < 1 &&
                          std::abs(at.y - 1600) < 1);
    EXPECT_TRUE(moved);
    // Saving it clears the mark.
    ASSERT_TRUE(restoring.SaveProject(path).Succeeded());
    // Saving under the original path clears the restored mark.
    EXPECT_FALSE(restored->Unsaved());
    restored->Unsubscribe(&recorder);
    std::filesystem::remove(path);
    std::filesystem::remove(copy);
}

// Scripts name grout colours in either language, whichever the program speaks.
TEST(GroutColours, ByTheirNameInEitherLanguageOrByHex) {
    const struct {
        const char* name;
        std::optional<Colour> colour;
    } cases[] = {
        {"biała", GroutColours()[0]},
        {"white", GroutColours()[0]},
        {"brązowa", GroutColours()[10]},
        {"brown", GroutColours()[10]},
        {"dark grey", GroutColours()[2]},
        {"#102030", RgbColour(0x10, 0x20, 0x30)},
        {"White", std::nullopt},
        {"#10203", std::nullopt},
        {"", std::nullopt},
    };
    // Names in either language map to the same palette entry. Matching is case-sensitive, since
    // "White" is unknown, a hex code needs all six digits, and an empty name gives nothing.
    for (const auto& c : cases)
        EXPECT_EQ(GroutColourNamed(c.name), c.colour) << c.name;
}

}  // namespace
}  // namespace ardelio::testing
