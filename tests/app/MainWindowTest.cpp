#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <cstdlib>
#include <memory>

#include "GlobalClasses/TextTable.h"
#include "app/MainWindow.h"

namespace ardelio {
namespace {

// One QApplication for the whole program, made before the first test and gone after the last.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Widgets need no screen: without a display the offscreen platform stands in.
        if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[8] = "ardelio";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

TEST(MainWindow, TitleIsTextZeroAndTheDrawingAreaFillsIt) {
    MainWindow window;
    // Qt shows "[*]" as the mark of unsaved changes, and nothing while there are none. An untitled
    // design is named so; the title ends with the program's name, which the platform then does not
    // add a second time.
    EXPECT_EQ(window.windowTitle().toStdString(), Text(1001) + "[*] – " + Text(0));
    EXPECT_FALSE(window.isWindowModified());
    ASSERT_NE(window.DrawingArea(), nullptr);
    EXPECT_TRUE(window.centralWidget()->isAncestorOf(window.DrawingArea()));
    EXPECT_EQ(window.DrawingArea()->objectName(), "drawingArea");
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.DrawingArea()->isVisible());
    EXPECT_GT(window.DrawingArea()->width(), 0);
    EXPECT_GT(window.DrawingArea()->height(), 0);
}

TEST(MainWindow, ClosesCleanly) {
    auto* window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<MainWindow> alive(window);
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(window->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

}  // namespace
}  // namespace ardelio
