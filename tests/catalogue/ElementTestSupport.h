#pragma once
// Shared set-up of the elements catalogue tests: a data root and settings of their own, scripted
// user-interface hooks, and catalogue databases written on the spot.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FlatTextTestSupport.h"
#include "GlobalClasses/GlobalParameters.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "net/NetModule.h"
#include "net/TestServers.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"

namespace ardelio::testing {

class ElementsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(temp / "data");
        SetConfigDir(temp / "config");
        std::filesystem::create_directories(temp / "data");
        auto hooks = std::make_unique<ScriptedUiHooks>();
        ui = hooks.get();
        previousHooks = InstallUiHooks(std::move(hooks));
        GlobalParameters() = {};
        SetDecimalSeparator('.');
    }
    void TearDown() override {
        DestroyNetModule();
        InstallUiHooks(std::move(previousHooks));
        SetDataRoot("");
        SetConfigDir("");
        GlobalParameters() = {};
        SetDecimalSeparator(0);
    }

    // A local-only entry named name whose database is the given text, gzip'd into its data folder.
    TParametryBaz* LocalEntry(const std::string& body, const std::string& name = "TESTDB") {
        TParametryBaz* entry = databases.AddEntry();
        entry->Activate();
        entry->databaseName = name;
        entry->fileName = "test.db";
        entry->localOnly = true;
        std::filesystem::create_directories(Folder(name));
        if (!body.empty()) {
            EXPECT_TRUE(WriteGzip(Folder(name) + "test.db", Db(body)));
        }
        return entry;
    }
    std::string Folder(const std::string& name = "TESTDB") const { return temp / ("data/" + name + "/"); }

    TempDir temp;
    TListaBaz databases;
    ScriptedUiHooks* ui = nullptr;
    std::unique_ptr<UiHooks> previousHooks;
};

}  // namespace ardelio::testing
