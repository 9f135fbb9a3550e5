// The elements catalogue read from local databases: tables, defaults, conversions, links, queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ElementTestSupport.h"
#include "GlobalClasses/TextTable.h"

namespace ardelio::testing {
namespace {

using ElemBaseTest = ElementsFixture;

// Six rows exercise column parsing. AKTYWNY empty, "TRUE" or "yes" keeps a row, while "false" and
// "FALSE" drop it. Non-numeric IDs and PARENTIDs become -1. Empty or non-numeric sizes become 0,
// and "1e3" reads as 1000.
TEST_F(ElemBaseTest, ReadsElementColumnsWithTheirDefaultsAndConversions) {
    const std::string body =
        Table("ELEMENTY",
              {
                  {"ID=1", "NAME=A", "AKTYWNY=", "PARENTID=7", "S=600", "G=560.5", "W=850", "WWSTAW=-1",
                   "ORDER=-1", "PATH=a", "OPIS=Opis", "WYMIARY= 60x56 ", "CENA= 1 299 zł", "PRODUCENT=Firma"},
                  {"ID=2", "NAME=B", "AKTYWNY=false", "PARENTID=7", "S=", "G=", "W=", "WWSTAW=0", "ORDER=0",
                   "PATH=", "OPIS=", "WYMIARY=", "CENA=", "PRODUCENT="},
                  {"ID=x", "NAME=C", "AKTYWNY=TRUE", "PARENTID=", "S=x", "G=1e3", "W=2", "WWSTAW=0",
                   "ORDER=1", "PATH=c", "OPIS=", "WYMIARY=  ", "CENA=12,5", "PRODUCENT="},
                  {"ID=4", "NAME=D", "AKTYWNY=FALSE", "PARENTID=1", "S=1", "G=1", "W=1", "WWSTAW=250",
                   "ORDER=2", "PATH=d", "OPIS=", "WYMIARY=", "CENA=99.90", "PRODUCENT="},
                  {"ID=5", "NAME=E", "AKTYWNY=yes", "PARENTID=abc", "S=1", "G=1", "W=1", "WWSTAW=250",
                   "ORDER=2", "PATH=e", "OPIS=", "WYMIARY=", "CENA=99.90 PLN", "PRODUCENT="},
                  {"ID=6", "NAME=F", "AKTYWNY=", "PARENTID=1", "S=1", "G=1", "W=1", "WWSTAW=0", "ORDER=7",
                   "PATH=f", "OPIS=", "WYMIARY=", "CENA=0", "PRODUCENT="},
              });
    TElemBase base(LocalEntry(body));
    ASSERT_EQ(base.Elements().Count(), 4);  // B ("false") and D ("FALSE") are left out
    // Elements are sorted by name, so items 0 to 3 are A, C, E and F.
    const TElementDaneBazowe& a = *base.Elements().Item(0)->BaseData();
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.group, "7");
    EXPECT_EQ(a.producer, "Firma");
    EXPECT_FLOAT_EQ(a.width, 600);
    EXPECT_FLOAT_EQ(a.depth, 560.5f);
    // Row A has -1 in both WWSTAW and ORDER, which gives mounting height 0, restsOnOthers true and
    // placement kind 2.
    EXPECT_FLOAT_EQ(a.mountingHeight, 0);
    EXPECT_TRUE(a.restsOnOthers);
    EXPECT_EQ(a.placementKind, 2);
    // The description is OPIS followed by WYMIARY in parentheses, with WYMIARY's own spaces kept.
    // Row C's blank OPIS and blank WYMIARY give an empty description.
    EXPECT_EQ(a.description, "Opis ( 60x56 )");
    EXPECT_FLOAT_EQ(a.price, 1);  // a thousands space cuts the price
    EXPECT_EQ(a.path, "a");
    EXPECT_EQ(a.folder, Folder());
    // Every element stores the checksum of the database file, and that checksum is not 0 when a
    // file was read.
    EXPECT_EQ(a.databaseChecksum, base.DatabaseChecksum());
    EXPECT_NE(base.DatabaseChecksum(), 0u);

    const TElementDaneBazowe& c = *base.Elements().Item(1)->BaseData();
    // ID "x" becomes -1, and the empty PARENTID gives the group "-1".
    EXPECT_EQ(c.ID, -1);
    EXPECT_EQ(c.group, "-1");
    EXPECT_FLOAT_EQ(c.width, 0);
    EXPECT_FLOAT_EQ(c.depth, 1000);
    EXPECT_FALSE(c.restsOnOthers);
    // ORDER 1 gives placement kind 1, and this row reads restsOnOthers as false.
    EXPECT_EQ(c.placementKind, 1);
    EXPECT_EQ(c.description, "");
    EXPECT_FLOAT_EQ(c.price, 12.5f);  // decimal comma on a decimal-point locale

    const TElementDaneBazowe& e = *base.Elements().Item(2)->BaseData();
    // ORDER 2 gives placement kind 3, and WWSTAW 250 becomes the mounting height. The text after
    // "99.90" in the price is ignored, and PARENTID "abc" falls back to group "-1".
    EXPECT_EQ(e.placementKind, 3);
    EXPECT_FLOAT_EQ(e.mountingHeight, 250);
    EXPECT_FLOAT_EQ(e.price, 99.9f);
    EXPECT_EQ(e.group, "-1");
    EXPECT_EQ(base.Elements().Item(3)->BaseData()->placementKind, 0);  // ORDER 7
    // Every element carries the catalogue's identity.
    for (TElement* element : base.Elements())
        EXPECT_EQ(element->CatalogueIdentity(), base.CatalogueIdentity());
}

// With a comma as the decimal separator, "12,5 zł" and "0,5" are read with the comma and "549.99"
// with the point. "1.299,00" and a plain word both give 0.
TEST_F(ElemBaseTest, PricesReadWithEitherDecimalSeparatorOnACommaLocale) {
    SetDecimalSeparator(',');
    TElemBase base(LocalEntry(Table("ELEMENTY", {{"ID=1", "NAME=A", "CENA=12,5 zł", "S=0,5"},
                                                 {"ID=2", "NAME=B", "CENA=549.99"},
                                                 {"ID=3", "NAME=C", "CENA=1.299,00"},
                                                 {"ID=4", "NAME=D", "CENA=cena"}})));
    ASSERT_EQ(base.Elements().Count(), 4);
    EXPECT_FLOAT_EQ(base.Elements().Item(0)->BaseData()->price, 12.5f);
    EXPECT_FLOAT_EQ(base.Elements().Item(0)->BaseData()->width, 0.5f);
    EXPECT_FLOAT_EQ(base.Elements().Item(1)->BaseData()->price, 549.99f);
    EXPECT_FLOAT_EQ(base.Elements().Item(2)->BaseData()->price, 0);  // thousands points are not read
    EXPECT_FLOAT_EQ(base.Elements().Item(3)->BaseData()->price, 0);
}

// Without an AKTYWNY column both rows are kept, and Alfa comes before Zeta even though the table
// lists Zeta first.
TEST_F(ElemBaseTest, ActiveColumnAbsentMeansActiveAndElementsAreSortedByName) {
    TElemBase base(LocalEntry(Table("ELEMENTY", {{"ID=1", "NAME=Zeta"}, {"ID=2", "NAME=Alfa"}})));
    ASSERT_EQ(base.Elements().Count(), 2);
    EXPECT_EQ(base.Elements().Item(0)->BaseData()->name, "Alfa");
    EXPECT_EQ(base.Elements().Item(1)->BaseData()->name, "Zeta");
}

// Groups are sorted by PARENTID: Bad (-1, from "y") first, then Top (0), then Sub (2). Names lose
// their surrounding spaces.
TEST_F(ElemBaseTest, GroupsAreSortedByParentAndTrimmed) {
    TElemBase base(LocalEntry(Table("GRUPY", {{"ID=5", "PARENTID=2", "NAME= Sub "},
                                              {"ID=2", "PARENTID=0", "NAME=Top"},
                                              {"ID=x", "PARENTID=y", "NAME=Bad"}})));
    ASSERT_EQ(base.Groups().size(), 3u);
    EXPECT_EQ(base.Groups()[0].name, "Bad");
    EXPECT_EQ(base.Groups()[0].group.ID, -1);
    EXPECT_EQ(base.Groups()[0].group.PARENTID, -1);
    EXPECT_EQ(base.Groups()[1].name, "Top");
    EXPECT_EQ(base.Groups()[2].name, "Sub");
    EXPECT_EQ(base.Groups()[2].group.PARENTID, 2);
}

// A texture's group is the trimmed GROUPT when one is given. Otherwise it comes from the name
// matched after ASCII upper-casing, with Text(47) used when nothing matches. Displayed names show
// underscores as spaces.
TEST_F(ElemBaseTest, TexturesTakeTheirGroupFromTheColumnOrTheirName) {
    struct Case {
        const char* name;
        const char* groupt;
        std::string group;
        const char* display;
    } cases[] = {
        {"Płytki_gres", "", Text(45), "Płytki gres"},  // ł survives the ASCII upper-casing
        {"plytki", "", Text(45), "plytki"},
        {"PŁYTKI", "", Text(45), "PŁYTKI"},
        {"sciana_biala", "", Text(46), "sciana biala"},
        {"ŚCIANA", "", Text(46), "ŚCIANA"},
        {"ściana", "", Text(47), "ściana"},  // ś stays lower-case: no wall spelling matches
        {"Dąb", " Drewno ", "Drewno", "Dąb"},
    };
    std::vector<std::vector<std::string>> rows;
    int id = 1;
    // Each row's ID uses id before the increment and its PATH uses it after, so the first row is
    // ID=1 with PATH=t2. That is why the paths checked below end in t2.
    for (const Case& c : cases)
        rows.push_back({"ID=" + std::to_string(id++), "PATH=t" + std::to_string(id),
                        "NAME=" + std::string(c.name), "W=300", "H=x", "GROUPT=" + std::string(c.groupt)});
    // A row with an empty PATH is dropped, so only the cases remain and FindTexture(99) finds
    // nothing.
    rows.push_back({"ID=99", "PATH=", "NAME=no path", "W=1", "H=1", "GROUPT="});
    TElemBase base(LocalEntry(Table("TEKSTURY", rows)));
    ASSERT_EQ(base.Textures().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const TTeksturaElementu& t = *base.Textures()[i];
        EXPECT_EQ(t.group, cases[i].group) << cases[i].name;
        EXPECT_EQ(t.name, cases[i].display);
        EXPECT_FLOAT_EQ(t.width, 300);
        // H=x reads as 0.
        EXPECT_FLOAT_EQ(t.height, 0);
    }
    // Both paths are built from the data folder and PATH plus ".jpg": the picture under kolory/
    // and the preview under kolory/preview/.
    EXPECT_EQ(base.Textures()[0]->picturePath, Folder() + "kolory/t2.jpg");
    EXPECT_EQ(base.Textures()[0]->previewPath, Folder() + "kolory/preview/t2.jpg");
    EXPECT_EQ(base.FindTexture(99), nullptr);
}

// Builds a database with elements 10 and 11, textures 1 to 3, and whatever link tables the caller
// appends.
std::string LinkDatabase(const std::string& links) {
    return Table("ELEMENTY", {{"ID=10", "NAME=A"}, {"ID=11", "NAME=B"}}) +
           Table("TEKSTURY", {{"ID=1", "PATH=p1", "NAME=one"},
                              {"ID=2", "PATH=p2", "NAME=two"},
                              {"ID=3", "PATH=p3", "NAME=three"}}) +
           links;
}

// WARSTWY_N rows list texture IDs separated by ";", and the first ID listed becomes the default.
// Rows with ObjectID 0 feed the floor and wall textures instead of an element.
TEST_F(ElemBaseTest, ListLinksGiveTheFirstIdentifierAsDefault) {
    TElemBase base(
        LocalEntry(LinkDatabase(Table("WARSTWY_N", {{"ObjectID=11", "TextureID=1;2;", "LayerName= FRONT "},
                                                    {"ObjectID=10", "TextureID=3;2", "LayerName="},
                                                    {"ObjectID=0", "TextureID=2;9;", "LayerName=FLOOR"},
                                                    {"ObjectID=0", "TextureID=3;", "LayerName=walls2"}}))));
    TElement* a = base.FindElement(10);
    TElement* b = base.FindElement(11);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(b->ObjectTextures().TextureCount(), 2);
    EXPECT_EQ(b->ObjectTextures().Entry(0)->texture->ID, 1);
    EXPECT_TRUE(b->ObjectTextures().Entry(0)->isDefault);
    EXPECT_EQ(b->ObjectTextures().Entry(0)->layerName, "FRONT");
    EXPECT_FALSE(b->ObjectTextures().Entry(1)->isDefault);
    ASSERT_EQ(a->ObjectTextures().TextureCount(), 1);  // "2" after the last ";" is ignored
    EXPECT_EQ(a->ObjectTextures().Entry(0)->layerName, "");
    // The link to texture 9 is kept in LayerLinks, and it is not a default because it comes second
    // in its list.
    ASSERT_EQ(base.LayerLinks().size(), 3u);  // also the link whose texture does not exist
    EXPECT_EQ(std::count_if(base.LayerLinks().begin(), base.LayerLinks().end(),
                            [](const auto& link) { return link->TextureID == 9 && !link->isDefault; }),
              1);

    TTeksturyObiektu floor, walls, full;
    base.ApplyFloorTextures(&floor);
    ASSERT_EQ(floor.TextureCount(), 1);  // texture 9 does not exist
    EXPECT_EQ(floor.Entry(0)->texture->ID, 2);
    EXPECT_TRUE(floor.Entry(0)->isDefault);
    base.ApplyWallTextures(&walls);
    ASSERT_EQ(walls.TextureCount(), 2);
    // The single walls2 row yields two wall entries, under two different layer names.
    EXPECT_EQ(walls.Entry(0)->layerName, "SCIANA_KOLOR");
    EXPECT_EQ(walls.Entry(1)->layerName, "SCIANA_FRAMUGA");
    // A null target is accepted.
    base.ApplyFloorTextures(nullptr);
    full.AddTexture(base.FindTexture(1), false, "");
    // Applying floor textures to a target that already holds one texture still leaves a count of
    // one.
    base.ApplyFloorTextures(&full);
    EXPECT_EQ(full.TextureCount(), 1);
}

// An empty WARSTWY_N table makes the catalogue read WARSTWY, with one texture per row and a
// Default column. Layer "*" is stored as an empty layer name. "true" and "TRUE" mark a default,
// "no" does not.
TEST_F(ElemBaseTest, AnEmptyListTableFallsBackToTheRowTable) {
    TElemBase base(LocalEntry(
        LinkDatabase("<TABLE \"WARSTWY_N\">\n</TABLE>\n" +
                     Table("WARSTWY", {{"ObjectID=10", "TextureID=2", "LayerName=*", "Default=true"},
                                       {"ObjectID=10", "TextureID=3", "LayerName=X", "Default=no"},
                                       {"ObjectID=5", "TextureID=1", "LayerName=WALLS", "Default=TRUE"}}))));
    TElement* a = base.FindElement(10);
    ASSERT_EQ(a->ObjectTextures().TextureCount(), 2);
    // Layer look-up ignores case: "x" finds the entry stored as "X".
    const TDaneTeksturyObiektu* all = a->ObjectTextures().FindByLayerAndId("", 2);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->isDefault);
    EXPECT_EQ(all->layerName, "");
    const TDaneTeksturyObiektu* x = a->ObjectTextures().FindByLayerAndId("x", 3);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->layerName, "X");
    EXPECT_FALSE(x->isDefault);
    TTeksturyObiektu walls;
    base.ApplyWallTextures(&walls);
    EXPECT_EQ(walls.TextureCount(), 4);
}

// "*" matches any producer or group, and group "-1" finds the row with an empty PARENTID. A
// producer with no match gives null, not an empty list.
TEST_F(ElemBaseTest, QueriesByProducerGroupAndIdentifier) {
    TElemBase base(LocalEntry(Table("ELEMENTY", {{"ID=1", "NAME=A", "PARENTID=3", "PRODUCENT=X"},
                                                 {"ID=0", "NAME=B", "PARENTID=", "PRODUCENT=Y"},
                                                 {"ID=0", "NAME=C", "PARENTID=3", "PRODUCENT=X"}})));
    auto all = base.GetElements("*", "*");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Count(), 3);
    auto group3 = base.GetElements("X", "3");
    ASSERT_TRUE(group3);
    EXPECT_EQ(group3->Count(), 2);
    EXPECT_EQ(base.GetElements("*", "-1")->Count(), 1);  // the absent PARENTID
    EXPECT_EQ(base.GetElements("Z", "*"), nullptr);
    // Position 0 holds A (ID 1): the scan finds B, the first with ID 0.
    EXPECT_EQ(base.FindElement(0)->BaseData()->name, "B");
    EXPECT_EQ(base.FindElement(1)->BaseData()->name, "A");
    EXPECT_EQ(base.FindElement(7), nullptr);
    EXPECT_TRUE(base.IsSameDatabase(base.DatabaseChecksum()));
    EXPECT_FALSE(base.IsSameDatabase(base.DatabaseChecksum() + 1));
}

// The entry's file is missing. The catalogue loads empty, shows exactly one error message and
// keeps its text as LoadError. No temporary file is left, and the cache folders are still created.
TEST_F(ElemBaseTest, LocalOnlyEntryWithoutItsFileLoadsEmptyWithTheMessage) {
    TParametryBaz* entry = LocalEntry("");
    entry->server = "127.0.0.1";
    TElemBase base(entry);
    EXPECT_EQ(base.Elements().Count(), 0);
    EXPECT_TRUE(base.Groups().empty());
    EXPECT_EQ(base.DatabaseChecksum(), 0u);
    // No file was read, so the checksum is 0, and IsSameDatabase(0) is still false.
    EXPECT_FALSE(base.IsSameDatabase(0));
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].text, Text(44));
    EXPECT_EQ(ui->shown[0].caption, Text(12));
    EXPECT_EQ(ui->shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(base.LoadError(), Text(44));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "test.temp"));
    // Queries on an empty catalogue return null rather than an empty list.
    EXPECT_EQ(base.GetElements("*", "*"), nullptr);
    EXPECT_EQ(base.FindElement(0), nullptr);
    for (const char* sub : {"3d", "2d", "preview", "kolory/preview"})
        EXPECT_TRUE(std::filesystem::is_directory(Folder() + sub)) << sub;
}

// A null entry gives an empty catalogue whose Reload returns 0.
TEST_F(ElemBaseTest, NullEntryGivesAnEmptyCatalogueAndBadNamesStayInTheDataRoot) {
    TElemBase empty(nullptr);
    EXPECT_EQ(empty.Elements().Count(), 0);
    EXPECT_EQ(empty.Reload(), 0);

    TParametryBaz* entry = databases.AddEntry();
    entry->databaseName = "../outside";
    entry->fileName = "../../x.db";
    entry->localOnly = true;
    TElemBase base(entry);
    // The database name containing ".." is replaced by one starting with DESIGN_DATA_. The data
    // folder stays under temp/data, and nothing is created at temp/outside.
    EXPECT_EQ(entry->databaseName.rfind("DESIGN_DATA_", 0), 0u);
    EXPECT_EQ(base.DataFolder().rfind(temp / "data/", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(temp / "outside"));
    // The file name containing ".." is not read, so the load fails with Text(44).
    EXPECT_EQ(base.LoadError(), Text(44));
}

// The second catalogue finds the entry's engine already loaded and uses its tables without
// touching the file, which is now removed. Its checksum therefore stays 0.
TEST_F(ElemBaseTest, ASecondCatalogueOfTheEntryReusesTheLoadedTables) {
    TParametryBaz* entry = LocalEntry(Table("ELEMENTY", {{"ID=1", "NAME=A"}}));
    {
        TElemBase first(entry);
        EXPECT_EQ(first.Elements().Count(), 1);
    }
    std::filesystem::remove(Folder() + "test.db");
    TElemBase second(entry);
    EXPECT_EQ(second.Elements().Count(), 1);
    EXPECT_EQ(second.DatabaseChecksum(), 0u);
}

}  // namespace
}  // namespace ardelio::testing
