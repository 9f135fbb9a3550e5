/*
 * Checks the numbered text table: known numbers give their Polish texts, numbers outside 0 to 166
 * give the fallback, and every text in that range survives Windows-1250. It also checks that
 * GlobalParameters hands out one shared object with empty, false defaults.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/GlobalParameters.h"
#include "GlobalClasses/TextTable.h"

namespace ardelio {
namespace {

TEST(TextTable, TextsByNumber) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {0, "Ardelio"},
        {12, "UWAGA"},
        {45, "PŁYTKI"},
        {138, "Czy na pewno ma zostać załadowany?"},
        {139, "Plik"},
        {166, "Nie można zapisać obrazu !"},
        {167, "No translation"},
        {-1, "No translation"},
        {INT_MAX, "No translation"},
        {INT_MIN, "No translation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.number), c.text) << c.number;
}

// Every text exists, is UTF-8 and survives the trip through Windows-1250 that files take.
TEST(TextTable, EveryTextFitsWindows1250) {
    // 166 is the last number TextsByNumber expects to have a text; 167 already gives the fallback.
    for (int n = 0; n <= 166; ++n) {
        const std::string text = Text(n);
        EXPECT_NE(text, "No translation") << n;
        EXPECT_TRUE(IsValidUtf8(text)) << n;
        EXPECT_EQ(Cp1250ToUtf8(Utf8ToCp1250(text)), text) << n;
    }
}

TEST(GlobalParameters, OneObjectWithItsInitialValues) {
    TGlobalParameters& parameters = GlobalParameters();
    // The same address from two calls shows that the function returns one shared object, not a
    // fresh one each time.
    EXPECT_EQ(&parameters, &GlobalParameters());
    EXPECT_EQ(parameters.host, "");
    EXPECT_EQ(parameters.path, "");
    EXPECT_FALSE(parameters.localOnly);
    EXPECT_FALSE(parameters.dialled);
    EXPECT_FALSE(parameters.declined);
}

}  // namespace
}  // namespace ardelio
