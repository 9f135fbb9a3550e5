// The user's imported elements beside any elements catalogue: their group, their identifiers,
// their textures, and renaming, changing and deleting them.

#include <gtest/gtest.h>

#include <filesystem>

#include "ElementTestSupport.h"
#include "ModelFixtures.h"
#include "catalogue/ModelImport.h"
#include "catalogue/UserCatalogue.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Fixture for elements the user imports into the data root temp/data, next to an elements
// catalogue.
class ElemBaseUserCatalogueTest : public ElementsFixture {
protected:
    std::string Root() const { return temp / "data"; }
    std::string CatalogueBody() const {
        return Table("GRUPY", {{"ID=1", "PARENTID=0", "NAME=Meble"}}) +
               Table("ELEMENTY",
                     {{"ID=1", "NAME=Szafa", "PARENTID=1", "S=600", "G=600", "W=2000", "PATH=szafa"}});
    }
    // Writes a box OBJ with two materials, korpus and front, reads it back, and imports it with
    // its guessed size. Returns the new element's ID, or -1 after recording a test failure.
    int Import(const std::string& name, const std::string& group = "", float price = 0) {
        const std::string path = WriteBoxObj(fs::path(temp / "models"), "box", 0.5, 0.8, 0.4,
                                             {{"korpus", 0.9, 0.9, 0.8}, {"front", 0.2, 0.3, 0.6}});
        std::string error;
        auto model = ReadModelFile(path, false, error);
        EXPECT_TRUE(model) << error;
        if (!model) return -1;
        ImportSettings settings;
        settings.name = name;
        settings.group = group;
        settings.sizeMm = model->GuessedSizeMm();
        settings.price = price;
        auto imported = ImportIntoUserCatalogue(*model, settings, Root(), error);
        EXPECT_TRUE(imported) << error;
        return imported ? imported->id : -1;
    }
};

// Without imports, only the catalogue's own group and element exist.
TEST_F(ElemBaseUserCatalogueTest, WithoutImportsTheCatalogueIsItsOwn) {
    TElemBase base(LocalEntry(CatalogueBody()));
    ASSERT_EQ(base.Groups().size(), 1u);
    ASSERT_EQ(base.Elements().Count(), 1);
}

// One import has no group and one goes into Salon. Groups list the catalogue's own first, then the
// top-level user root group, then Salon under that root.
TEST_F(ElemBaseUserCatalogueTest, ImportedElementsFollowTheCatalogueInTheirOwnTopLevelGroup) {
    const int id = Import("Komoda", "", 349.5f);
    const int other = Import("Regał", "Salon");
    // Imported IDs start at kUserIdBase.
    ASSERT_GE(id, kUserIdBase);
    TElemBase base(LocalEntry(CatalogueBody()));
    ASSERT_EQ(base.Groups().size(), 3u);
    EXPECT_EQ(base.Groups()[0].name, "Meble");
    EXPECT_EQ(base.Groups()[1].name, "Moje modele");
    EXPECT_EQ(base.Groups()[1].group.ID, kUserRootGroupId);
    EXPECT_EQ(base.Groups()[1].group.PARENTID, 0);
    EXPECT_EQ(base.Groups()[2].name, "Salon");
    EXPECT_EQ(base.Groups()[2].group.PARENTID, kUserRootGroupId);

    ASSERT_EQ(base.Elements().Count(), 3);
    EXPECT_EQ(base.Elements().Item(0)->BaseData()->name, "Szafa");
    TElement* komoda = base.FindElement(id);
    ASSERT_NE(komoda, nullptr);
    EXPECT_EQ(base.Elements().Item(1), komoda);  // sorted by name after the catalogue's own
    const TElementDaneBazowe& data = *komoda->BaseData();
    // An import with no group goes directly into the user root group.
    EXPECT_EQ(data.group, std::to_string(kUserRootGroupId));
    // The box's guessed size gives an element 500 wide, 400 deep and 800 high.
    EXPECT_FLOAT_EQ(data.width, 500);
    EXPECT_FLOAT_EQ(data.depth, 400);
    EXPECT_FLOAT_EQ(data.height, 800);
    EXPECT_FLOAT_EQ(data.price, 349.5f);
    EXPECT_EQ(base.FindElement(other)->BaseData()->group, std::to_string(base.Groups()[2].group.ID));
    // Only Komoda sits directly in the root group, because Regał is in Salon.
    EXPECT_EQ(base.GetElements("*", std::to_string(kUserRootGroupId))->Count(), 1);

    // Each layer wears its material's picture; the model, plan picture and preview are found locally.
    ASSERT_EQ(komoda->ObjectTextures().TextureCount(), 2);
    const TDaneTeksturyObiektu* front = komoda->ObjectTextures().TextureForLayer("front");
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(fs::exists(front->texture->picturePath));
    EXPECT_TRUE(komoda->LoadPreview(96, 96));
    ASSERT_NE(komoda->PlanPicture(), nullptr);
    EXPECT_EQ(komoda->PlanPicture()->Width(), 125);
    TObject3D* model = komoda->Model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->layers.size(), 2u);
    // The model's target height matches the element height of 800.
    EXPECT_NEAR(model->targetSize.z, 800, 0.5);
    // The elements catalogue's own textures are untouched.
    EXPECT_TRUE(base.Textures().empty());
}

// The catalogue file is missing, so the load fails, yet the import still appears together with its
// root group.
TEST_F(ElemBaseUserCatalogueTest, ImportedElementsStayAtHandWhenTheCatalogueDoesNotLoad) {
    const int id = Import("Komoda");
    TElemBase base(LocalEntry(""));
    EXPECT_FALSE(base.LoadError().empty());
    ASSERT_EQ(base.Elements().Count(), 1);
    EXPECT_EQ(base.Elements().Item(0)->BaseData()->ID, id);
    ASSERT_EQ(base.Groups().size(), 1u);
    EXPECT_EQ(base.Groups()[0].name, "Moje modele");
}

// One import is renamed and changed, and the other is deleted, all through the file functions.
// RefreshUserElements then updates the catalogue in place. The kept TElement pointer stays the
// same object, and the deleted one leaves the list but stays readable.
TEST_F(ElemBaseUserCatalogueTest, RenamingChangingAndDeletingKeepTheElementsOfADesignAlive) {
    const int keep = Import("Komoda");
    const int gone = Import("Stolik", "Salon");
    TElemBase base(LocalEntry(CatalogueBody()));
    TElement* komoda = base.FindElement(keep);
    TElement* stolik = base.FindElement(gone);
    ASSERT_TRUE(komoda && stolik);
    UserCatalogue user(Root());
    ASSERT_TRUE(user.Load());
    // The deleted element's files are listed before deletion, so the check below can show all of
    // them are gone.
    const std::vector<std::string> files = user.FilesOf(gone);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files)
        EXPECT_TRUE(fs::exists(file)) << file;

    std::string error;
    ASSERT_TRUE(RenameUserElement(Root(), keep, "Komoda biała", error)) << error;
    ImportSettings changed;
    changed.name = "Komoda biała";
    changed.group = "Sypialnia";
    changed.sizeMm = {700, 450, 900};
    changed.placementKind = 1;
    changed.elevation = 100;
    changed.price = 99;
    ASSERT_TRUE(ChangeUserElement(Root(), keep, changed, error)) << error;
    ASSERT_TRUE(DeleteUserElement(Root(), gone, error)) << error;
    // Deleting the same ID a second time fails, with an error mentioning no imported element.
    EXPECT_FALSE(DeleteUserElement(Root(), gone, error));
    EXPECT_NE(error.find("no imported element"), std::string::npos);
    // A blank new name is rejected.
    EXPECT_FALSE(RenameUserElement(Root(), keep, "  ", error));
    for (const std::string& file : files)
        EXPECT_FALSE(fs::exists(file)) << file;

    ASSERT_TRUE(base.RefreshUserElements());
    EXPECT_EQ(base.FindElement(keep), komoda);  // the same element, changed in place
    const TElementDaneBazowe& data = *komoda->BaseData();
    EXPECT_EQ(data.name, "Komoda biała");
    EXPECT_FLOAT_EQ(data.width, 700);
    EXPECT_FLOAT_EQ(data.mountingHeight, 100);
    // placementKind 1 in the settings becomes kPlacementOrdinary1.
    EXPECT_EQ(data.placementKind, kPlacementOrdinary1);
    EXPECT_FLOAT_EQ(data.price, 99);
    EXPECT_EQ(base.FindElement(gone), nullptr);
    EXPECT_EQ(base.Elements().IndexOf(stolik), -1);
    EXPECT_EQ(stolik->BaseData()->name, "Stolik");  // still readable by a design that holds it
    // The group left empty goes, the new one comes.
    EXPECT_EQ(base.Groups().back().name, "Sypialnia");
    // Meble, the root group and Sypialnia remain. Salon left with its only element.
    EXPECT_EQ(base.Groups().size(), 3u);

    // Without any imported element left the group goes too.
    ASSERT_TRUE(DeleteUserElement(Root(), keep, error)) << error;
    ASSERT_TRUE(base.RefreshUserElements());
    // Only the catalogue's own group and element are left.
    EXPECT_EQ(base.Groups().size(), 1u);
    EXPECT_EQ(base.Elements().Count(), 1);
}

// A deleted element's ID is not reused: the next import gets a larger one.
TEST_F(ElemBaseUserCatalogueTest, IdentifiersAreNeverGivenTwice) {
    const int first = Import("A");
    std::string error;
    ASSERT_TRUE(DeleteUserElement(Root(), first, error)) << error;
    const int second = Import("B");
    EXPECT_GT(second, first);
}

TEST_F(ElemBaseUserCatalogueTest, UserTextIsCleanedForTheDatabase) {
    // CleanText trims the ends, turns a tab into a space and angle brackets into parentheses, and
    // cuts the text to 100 characters.
    EXPECT_EQ(UserCatalogue::CleanText("  <b>Szafka\tnowa</b>  "), "(b)Szafka nowa(/b)");
    EXPECT_EQ(UserCatalogue::CleanText(std::string(150, 'x')).size(), 100u);
    const int id = Import("Szafka <nowa> & \"stara\"");
    TElemBase base(LocalEntry(CatalogueBody()));
    ASSERT_NE(base.FindElement(id), nullptr);
    // An imported name is cleaned the same way, while & and quotes stay as they are.
    EXPECT_EQ(base.FindElement(id)->BaseData()->name, "Szafka (nowa) & \"stara\"");
}

// An entry created with moje_modele still gets a data folder different from the user catalogue's
// folder.
TEST_F(ElemBaseUserCatalogueTest, AServerEntryCannotTakeTheUserFolder) {
    TParametryBaz* entry = LocalEntry(CatalogueBody(), "moje_modele");
    TElemBase base(entry);
    EXPECT_NE(base.DataFolder(), UserCatalogue(Root()).Folder());
}

}  // namespace
}  // namespace ardelio::testing
