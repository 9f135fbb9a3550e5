// The list of element databases and the current elements engine.

#include <gtest/gtest.h>

#include "GlobalClasses/TempFolder.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/FlatTextTestSupport.h"

namespace ardelio {
namespace {

// Only the first entry added to an empty list becomes active and gets an engine, which is then the
// current elements engine. Later entries start inactive with no engine. With two entries, EntryAt
// answers only 0 and 1 and gives null for -1 and 2.
TEST(DatabaseList, TheFirstEntryIsActivatedWithAnEngine) {
    TListaBaz list;
    EXPECT_EQ(list.ActiveEntry(), nullptr);
    TParametryBaz* first = list.AddEntry();
    EXPECT_EQ(first->Owner(), &list);
    EXPECT_TRUE(first->IsActive());
    ASSERT_NE(first->Engine(), nullptr);
    EXPECT_EQ(CurrentElementsEngine(), first->Engine());
    EXPECT_FALSE(first->IsLoaded());

    TParametryBaz* second = list.AddEntry();
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(second->Engine(), nullptr);
    EXPECT_EQ(list.ActiveEntry(), first);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.EntryAt(0), first);
    EXPECT_EQ(list.EntryAt(1), second);
    EXPECT_EQ(list.EntryAt(-1), nullptr);
    EXPECT_EQ(list.EntryAt(2), nullptr);
    // A new entry starts with an empty port and with localOnly false.
    EXPECT_EQ(second->port, "");
    EXPECT_FALSE(second->localOnly);
}

// The sample database is loaded into the first entry's engine, and then the second entry is
// activated. The second gets a fresh, unloaded engine, while the first keeps its engine and its
// tables.
TEST(DatabaseList, ActivatingAnotherEntryKeepsTheFirstOnesTables) {
    testing::TempFolder folder;
    const std::string file = folder.Write("orv.db", testing::SampleDb());
    TListaBaz list;
    TParametryBaz* first = list.AddEntry();
    TParametryBaz* second = list.AddEntry();
    // CurrentElementsEngine is the first entry's engine at this point, so this load goes into the
    // first entry.
    ASSERT_TRUE(CurrentElementsEngine()->Load(file));
    EXPECT_TRUE(first->IsLoaded());

    second->Activate();
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsActive());
    EXPECT_EQ(list.ActiveEntry(), second);
    ASSERT_NE(second->Engine(), nullptr);
    EXPECT_EQ(CurrentElementsEngine(), second->Engine());
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_TRUE(first->IsLoaded());

    // The pointer is kept to show that reactivating reuses the same engine object. SelectTable on
    // GRUPY then shows that the loaded tables survived the switch.
    FlatTextParser* firstEngine = first->Engine();
    first->Activate();
    EXPECT_EQ(first->Engine(), firstEngine);
    EXPECT_EQ(CurrentElementsEngine(), firstEngine);
    EXPECT_TRUE(firstEngine->SelectTable("GRUPY"));
}

// An entry made outside a list has no owner, so Activate only marks it active and makes its engine
// the current one.
TEST(DatabaseList, AnEntryWithoutOwnerJustBecomesActive) {
    TParametryBaz loose;
    loose.Activate();
    EXPECT_TRUE(loose.IsActive());
    EXPECT_EQ(CurrentElementsEngine(), loose.Engine());
}

// Clearing the list destroys the active engine, so the current-engine pointer must drop to null
// rather than dangle.
TEST(DatabaseList, DestroyingTheActiveEngineClearsTheCurrentPointer) {
    {
        TListaBaz list;
        list.AddEntry();
        EXPECT_NE(CurrentElementsEngine(), nullptr);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.ActiveEntry(), nullptr);
        EXPECT_EQ(CurrentElementsEngine(), nullptr);
        // The entry added after Clear becomes active again. Leaving the scope destroys it, and the
        // check below shows that destruction clears the pointer too.
        list.AddEntry();
    }
    EXPECT_EQ(CurrentElementsEngine(), nullptr);
}

}  // namespace
}  // namespace ardelio
