// The photo's window: it refines on a worker while the window stays live, stops when asked, renders
// again at another size and saves what it shows.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <filesystem>

#include "GlobalClasses/TextTable.h"
#include "app/PhotoDialog.h"
#include "app/UiSupport.h"
#include "photo/PhotoTestScenes.h"

namespace ardelio {
namespace {

photo::PhotoScene SmallLitRoom() {
    using namespace photo::testing;
    photo::PhotoScene scene;
    AddBoxFacingIn(scene, {-2, -2, 0}, {2, 2, 2.5f},
                   AddMaterialTo(scene, photo::SurfaceKind::Diffuse, {0.7f, 0.7f, 0.7f}));
    const int lamp = AddMaterialTo(scene, photo::SurfaceKind::Diffuse, {0.8f, 0.8f, 0.8f}, {10, 10, 10});
    AddQuadTo(scene, {-0.3f, -0.3f, 2.49f}, {-0.3f, 0.3f, 2.49f}, {0.3f, 0.3f, 2.49f}, {0.3f, -0.3f, 2.49f},
              lamp);
    scene.camera = LookingAt({1.5f, -1.8f, 1.6f}, {-0.5f, 1, 0.8f});
    return scene;
}

QString StatusStart(int number) {
    return QString::fromStdString(Text(number)).section('%', 0, 0);
}

TEST(PhotoDialog, RefinesStopsRendersAgainAndSaves) {
    // The view's size (the third) keeps the test quick.
    PhotoDialog dialog(SmallLitRoom(), QSize(96, 54), nullptr, photo::PhotoBudget{8, 0});
    dialog.show();
    for (QWidget* control : ActionableControls(&dialog))
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();

    QSignalSpy ended(&dialog, &PhotoDialog::RenderingEnded);
    auto* size = dialog.findChild<QComboBox*>("photoSize");
    ASSERT_NE(size, nullptr);
    ASSERT_EQ(size->count(), 3);
    EXPECT_EQ(size->itemText(0), "1280×720");
    size->setCurrentIndex(2);
    ASSERT_TRUE(dialog.IsRendering());
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_FALSE(dialog.IsRendering());
    EXPECT_EQ(dialog.Picture().size(), QSize(96, 54));
    EXPECT_TRUE(dialog.Status().startsWith(StatusStart(1111))) << dialog.Status().toStdString();
    EXPECT_TRUE(dialog.Status().contains(" 8 ")) << dialog.Status().toStdString();

    // Stopped at once, it ends soon, keeping the picture it had.
    dialog.findChild<QPushButton*>("photoAgain")->click();
    dialog.findChild<QPushButton*>("photoStop")->click();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_FALSE(dialog.IsRendering());
    EXPECT_TRUE(dialog.Status().startsWith(StatusStart(1112))) << dialog.Status().toStdString();
    EXPECT_FALSE(dialog.Picture().isNull());

    QTemporaryDir folder;
    QSignalSpy saved(&dialog, &PhotoDialog::Saved);
    for (const char* name : {"photo.png", "photo.jpg"}) {
        const QString path = folder.filePath(name);
        dialog.SaveTo(path);
        ASSERT_TRUE(saved.wait(10000));
        EXPECT_TRUE(saved.takeLast().at(0).toBool()) << name;
        EXPECT_TRUE(std::filesystem::exists(path.toStdString())) << name;
    }
    dialog.SaveTo(folder.filePath("missing/photo.png"));
    ASSERT_TRUE(saved.wait(10000));
    EXPECT_FALSE(saved.takeLast().at(0).toBool());
    EXPECT_EQ(dialog.Status(), UiText(1114));
}

// Closing while it renders waits for no picture: the worker stops within a row.
TEST(PhotoDialog, ClosesWhileRendering) {
    auto dialog =
        std::make_unique<PhotoDialog>(SmallLitRoom(), QSize(64, 36), nullptr, photo::PhotoBudget{0, 60});
    dialog->show();
    EXPECT_TRUE(dialog->IsRendering());
    dialog.reset();
}

}  // namespace
}  // namespace ardelio
