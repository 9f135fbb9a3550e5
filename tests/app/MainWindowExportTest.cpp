// Plik → "Eksportuj do glTF…": the file the dialog names is written on a worker thread while the
// window goes on, and passes the Khronos validator; a failure is a message and leaves no file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "AppTestSupport.h"
#include "GlobalClasses/TextTable.h"
#include "GltfValidation.h"
#include "app/MainWindow.h"
#include "catalogue/DatabaseList.h"
#include "platform/UiHooks.h"
#include "scene/DesignController.h"

namespace ardelio {
namespace {

class GltfExportWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!data_.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
        auto hooks = std::make_unique<ScriptedUiHooks>();
        // The raw pointer is kept before ownership moves into InstallUiHooks, so the tests can
        // read what the scripted hooks recorded in shown while they stay installed.
        hooks_ = hooks.get();
        // previousHooks_ holds whatever was installed before, and TearDown puts it back.
        previousHooks_ = InstallUiHooks(std::move(hooks));
        entry_ = AddDefaultDatabaseEntry(databases_);
        window_ = std::make_unique<MainWindow>(DesignServices{&databases_, nullptr});
        window_->show();
        QApplication::processEvents();
        ASSERT_TRUE(window_->UseElementsCatalogue(entry_));
        // The 300 and 250 here give the 3000 × 2500 mm inside that the first test measures in the
        // exported model.
        ASSERT_TRUE(window_->NewRoom(0, {300, 250, 0, 0, 0}));
        // The window's file dialog is replaced: it records the title and filter, expects a save
        // dialog, and returns answer_, where an empty answer acts as a cancel.
        window_->chooseFile = [this](const QString& title, const QString& filter, bool save, const QString&) {
            asked_ = title;
            filter_ = filter;
            EXPECT_TRUE(save);
            return QString::fromStdString(answer_);
        };
    }
    void TearDown() override {
        // The window goes first, so it never outlives the scripted hooks that hooks_ points into.
        window_.reset();
        if (previousHooks_) InstallUiHooks(std::move(previousHooks_));
    }

    // Triggers the command and lets the window's events run until the worker reported back.
    bool ExportTo(const std::string& answer) {
        answer_ = answer;
        QAction* action = window_->Action("ExportGltf");
        action->trigger();
        // The file is written on a worker: the command returns at once and waits for its report.
        if (!answer.empty()) {
            EXPECT_TRUE(window_->Exporting());
            EXPECT_FALSE(action->isEnabled());
        }
        QElapsedTimer timer;
        timer.start();
        // Polls for up to 60 s, running events in slices of at most 20 ms so the worker's report
        // can reach the window.
        while (window_->Exporting() && timer.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // A timeout, or an action left disabled, gives false.
        return !window_->Exporting() && action->isEnabled();
    }

    test::ScopedConfigDir config_;
    test::ScopedDataRoot data_;
    TListaBaz databases_;
    TParametryBaz* entry_ = nullptr;
    std::unique_ptr<MainWindow> window_;
    ScriptedUiHooks* hooks_ = nullptr;
    std::unique_ptr<UiHooks> previousHooks_;
    std::string answer_;
    QString asked_, filter_;
};

TEST_F(GltfExportWindow, TheCommandIsInPlikAndWritesAValidModelOfTheRoom) {
    QAction* action = window_->Action("ExportGltf");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().toStdString(), Text(1090));
    EXPECT_EQ(action->toolTip().toStdString(), Text(1091));
    QMenu* plik = window_->menuBar()->actions().at(0)->menu();
    ASSERT_NE(plik, nullptr);
    EXPECT_TRUE(plik->actions().contains(action));

    // Noted before exporting, to show later that an export does not change the design's saved
    // state.
    const bool unsaved = window_->GetDesign().Unsaved();
    // Cancelled: nothing happens.
    EXPECT_TRUE(ExportTo(""));
    EXPECT_EQ(asked_.toStdString(), Text(1090));
    EXPECT_TRUE(filter_.contains("*.glb") && filter_.contains("*.gltf"));

    // A name without the extension becomes a .glb.
    const std::string base = config_.Path() + "/pokoj";
    ASSERT_TRUE(ExportTo(base));
    // The streamed front() is only evaluated when the expectation fails, that is, when shown is
    // not empty.
    EXPECT_TRUE(hooks_->shown.empty()) << hooks_->shown.front().text;
    ASSERT_TRUE(std::filesystem::exists(base + ".glb"));
    const std::string text = config_.Path() + "/pokoj.gltf";
    ASSERT_TRUE(ExportTo(text));
    EXPECT_TRUE(hooks_->shown.empty()) << hooks_->shown.front().text;
    for (const std::string& file : {base + ".glb", text}) {
        const auto validation = testing::ValidateGltf(file);
        ASSERT_TRUE(validation.ran) << validation.report;
        EXPECT_EQ(validation.errors, 0) << validation.report;
    }
    // The room's outer box: 3000 × 2500 mm inside, walls of 150 mm, 2600 mm high.
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, base + ".glb")) << error;
    // The ±1e9 starts let the first VEC3 accessor set both bounds.
    std::array<double, 3> low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    // The bounds are taken over every VEC3 accessor's min and max, so they cover the whole model.
    for (const auto& accessor : model.accessors)
        for (std::size_t axis = 0; accessor.type == TINYGLTF_TYPE_VEC3 && axis < accessor.minValues.size();
             ++axis) {
            low[axis] = std::min(low[axis], accessor.minValues[axis]);
            high[axis] = std::max(high[axis], accessor.maxValues[axis]);
        }
    // Metres to mm: x spans 3000 + 2 × 150 = 3300, the second axis is the 2600 mm height, and the
    // third spans 2500 + 2 × 150 = 2800.
    EXPECT_NEAR((high[0] - low[0]) * 1000, 3300, 1);
    EXPECT_NEAR((high[1] - low[1]) * 1000, 2600, 1);
    EXPECT_NEAR((high[2] - low[2]) * 1000, 2800, 1);
    // The design is the window's as before.
    EXPECT_TRUE(window_->GetDesign().HasRoom());
    EXPECT_EQ(window_->GetDesign().Unsaved(), unsaved);
}

TEST_F(GltfExportWindow, AFailedExportIsAMessageAndLeavesNoFile) {
    // None of these folders exists, so the write must fail.
    const std::string missingFolder = config_.Path() + "/no/such/folder/pokoj.glb";
    ASSERT_TRUE(ExportTo(missingFolder));
    ASSERT_EQ(hooks_->shown.size(), 1u);
    EXPECT_NE(hooks_->shown[0].text.find(Text(1094)), std::string::npos) << hooks_->shown[0].text;
    // The message names the failing path as well as the text of 1094.
    EXPECT_NE(hooks_->shown[0].text.find(missingFolder), std::string::npos);
    EXPECT_EQ(hooks_->shown[0].icon, MessageIcon::Error);
    // A failed export leaves nothing at the path.
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
}

}  // namespace
}  // namespace ardelio
