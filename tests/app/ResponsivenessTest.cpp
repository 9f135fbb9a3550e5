// The window while the catalogue servers are slow or silent: its event loop is never blocked for
// the length of a network timeout, transfers are cancelled from the foot strip, closing ends them,
// and the catalogues on disk serve meanwhile.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "StallMeter.h"
#include "TestServers.h"
#include "app/Application.h"
#include "app/BackgroundWork.h"
#include "app/MainWindow.h"
#include "app/UiThread.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TilesDBLoader.h"
#include "net/NetModule.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"
#include "scene/ObjectsManager.h"

namespace ardelio {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Far below the shortest network timeout of these tests (2 s), far above what a loaded machine
// makes of a live event loop.
constexpr auto kLiveLoop = 1500ms;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A data root with the sample catalogues, and both catalogue servers at one test server that
// answers with fault: every database it would send is there.
class SlowServers {
public:
    explicit SlowServers(const std::string& fault) : server_(www_ / "www", fault) {
        for (const char* database :
             {"/projektowanie/dataorv/orv.db", "/projektowanie/tilesorv/tilesorv.db"}) {
            const fs::path file = www_ / "www" + database;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
        }
        started_ = server_.Start();
        WriteSetting(kServersSection, "elements", server_.Host());
        WriteSetting(kServersSection, "tiles", server_.Host());
        WriteSetting(kNetworkSection, "online", "online");
    }
    bool Ready() const { return started_ && data_.Available(); }
    std::vector<std::string> Requests() const {
        std::vector<std::string> paths;
        for (const auto& request : server_.Requests())
            paths.push_back(request.path);
        return paths;
    }

private:
    test::ScopedConfigDir config_;  // before the settings are written
    test::ScopedDataRoot data_;
    testing::TempDir www_;
    testing::TestHttpServer server_;
    bool started_ = false;
};

std::string ElementsDatabase(ApplicationObjects& objects) {
    const TElemBase* catalogue = objects.Window().GetDesign().Scene().ElementsDatabase();
    return catalogue ? catalogue->DataFolder() + "orv.db" : std::string();
}

TEST(Responsiveness, AStartAgainstASilentServerUsesTheCataloguesOnDiskAndOffersARetry) {
    SlowServers servers("silent");
    ASSERT_TRUE(servers.Ready());
    ApplicationObjects objects;
    NetModule()->SetTimeouts(2, 2);
    test::RoomEditorAnswerer answerer;
    test::StallMeter meter;
    objects.FirstActivation("");
    EXPECT_LT(meter.Longest(), kLiveLoop);

    EXPECT_EQ(answerer.shown, 1);
    const TElemBase* catalogue = objects.Window().GetDesign().Scene().ElementsDatabase();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_TRUE(catalogue->LoadError().empty());
    EXPECT_GT(catalogue->Elements().Count(), 0);
    EXPECT_NE(TTilesDBLoader::Instance().Manager(), nullptr);
    // The silent server was waited for once: the tile database did not wait for it again.
    EXPECT_EQ(servers.Requests().size(), 1u) << ::testing::PrintToString(servers.Requests());
    EXPECT_TRUE(NetModule()->ServerUnreachable());
    EXPECT_TRUE(objects.Window().OnlineStatusLabel()->text().contains("Offline"));
    EXPECT_FALSE(objects.Window().RetryButton()->isHidden());
    EXPECT_TRUE(objects.Window().CancelWorkButton()->isHidden());
    EXPECT_FALSE(objects.Window().Work().Busy());
}

TEST(Responsiveness, AnUpdateAgainstADrippingServerKeepsTheWindowLiveAndIsCancelledAtOnce) {
    SlowServers servers("drip");
    ASSERT_TRUE(servers.Ready());
    ApplicationObjects objects;
    NetModule()->SetTimeouts(2, 5);
    test::RoomEditorAnswerer answerer;
    // The start is cancelled from the foot strip as soon as its transfer shows there.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (!objects.Window().CancelWorkButton()->isHidden()) objects.Window().CancelWorkButton()->click();
    });
    cancel.start(200);
    objects.FirstActivation("");
    cancel.stop();
    ASSERT_FALSE(objects.Window().Work().Busy());
    const std::string database = ElementsDatabase(objects);
    const std::string before = ReadWhole(database);
    ASSERT_FALSE(before.empty());

    // The update: both databases drip in; the window goes on answering.
    test::StallMeter meter;
    objects.RetryCatalogues();
    ASSERT_TRUE(objects.Window().Work().Busy());
    EXPECT_FALSE(objects.Window().CancelWorkButton()->isHidden());
    // Changing the catalogue waits; changing the design does not.
    EXPECT_FALSE(objects.Window().Action("NewRoom")->isEnabled());
    EXPECT_FALSE(objects.Window().Action("ImportModel1")->isEnabled());
    EXPECT_TRUE(objects.Window().Action("DeleteElement")->isEnabled());
    test::WaitFor(1500);
    EXPECT_TRUE(objects.Window().Work().Busy());
    objects.Window().CancelWorkButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!objects.Window().Work().Busy(), 3000);
    EXPECT_LT(meter.Longest(), kLiveLoop);
    EXPECT_TRUE(objects.Window().Action("NewRoom")->isEnabled());
    EXPECT_EQ(ReadWhole(database), before);
    EXPECT_FALSE(fs::exists(database + "_"));
}

TEST(Responsiveness, ClosingDuringATransferEndsItAndCloses) {
    SlowServers servers("drip");
    ASSERT_TRUE(servers.Ready());
    ApplicationObjects objects;
    objects.Window().show();
    NetModule()->SetTimeouts(2, 5);
    objects.UpdateElementsCatalogue(objects.Databases().ActiveEntry());
    objects.UpdateTileCatalogue();
    test::WaitFor(500);
    ASSERT_TRUE(objects.Window().Work().Busy());
    // "Close the program?" is answered yes.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(50);
    test::StallMeter meter;
    EXPECT_TRUE(objects.Window().close());
    EXPECT_LT(meter.Longest(), kLiveLoop);
    EXPECT_FALSE(objects.Window().isVisible());
    EXPECT_FALSE(objects.Window().Work().Busy());
}

// A file the window's own thread asks for (a model when an element is placed, say) from a server
// that never answers: the window paints, its timers run, the foot strip's cancel ends the wait at
// once, a question asked meanwhile is answered, other input does not reach the program meanwhile
// (a release whose press came before is handed over afterwards), and closing the window asks,
// ends the transfer and closes.
TEST(Responsiveness, ADownloadOnTheWindowsThreadAnswersOnlyItsCancelAndClosing) {
    SlowServers servers("silent");
    ASSERT_TRUE(servers.Ready());
    ApplicationObjects objects;
    MainWindow& window = objects.Window();
    window.show();
    NetModule()->SetTimeouts(5, 15);
    testing::TempDir folder;
    const std::string file = folder / "model.dwx";
    std::ofstream(file) << "old";
    const auto download = [&] {
        return NetModule()->DownloadFrom(ReadSetting(kServersSection, "elements").value_or(""),
                                         "/m/model.dwx", file);
    };

    // Another control of the program, which must not answer meanwhile.
    QPushButton other("other");
    other.show();
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    QTimer::singleShot(300, [&] { QTest::mouseClick(&other, Qt::LeftButton); });
    // A question asked meanwhile (a worker's, say) is answered with the pointer.
    bool answered = false;
    QTimer::singleShot(350, [&] {
        QMessageBox box(QMessageBox::Question, "", "?", QMessageBox::Yes | QMessageBox::No, &window);
        QTimer::singleShot(100, &box,
                           [&box] { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); });
        QTimer::singleShot(2000, &box, &QMessageBox::reject);  // not answered: the test goes on
        answered = box.exec() == QMessageBox::Yes;
    });
    bool cancelShown = false;
    QTimer::singleShot(600, [&] {
        cancelShown = !window.CancelWorkButton()->isHidden();
        QTest::mouseClick(window.CancelWorkButton(), Qt::LeftButton);
    });
    test::StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(download());
    EXPECT_LT(clock.elapsed(), 3000) << "the cancel did not end the transfer";
    EXPECT_LT(meter.Longest(), kLiveLoop);
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(answered);
    EXPECT_EQ(otherClicks, 0);
    QApplication::processEvents();
    EXPECT_EQ(otherClicks, 0);
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1) << "input is taken again once the transfer has ended";
    EXPECT_EQ(ReadWhole(file), "old");
    EXPECT_FALSE(NetModule()->ServerUnreachable()) << "a cancel says nothing of the server";

    // Pressed before the transfer and let go during it: the click comes once the transfer ends.
    QTest::mousePress(&other, Qt::LeftButton);
    QTimer::singleShot(300, [&] { QTest::mouseRelease(&other, Qt::LeftButton); });
    QTimer::singleShot(500, [&] { QTest::mouseClick(window.CancelWorkButton(), Qt::LeftButton); });
    EXPECT_FALSE(download());
    EXPECT_EQ(otherClicks, 1);
    QApplication::processEvents();
    EXPECT_EQ(otherClicks, 2) << "the press before the transfer did not end in a click after it";

    // Closing the window while the file comes: "Close the program?" is answered yes.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->button(QMessageBox::Yes))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    answer.start(50);
    QTimer::singleShot(300, [&] { window.close(); });
    clock.restart();
    EXPECT_FALSE(download());
    EXPECT_LT(clock.elapsed(), 3000) << "closing did not end the transfer";
    EXPECT_FALSE(window.isVisible());
}

// A worker's question is asked on the window's thread; while the program shuts down it is not
// asked at all and the worker gets the fallback at once.
TEST(UiThread, AWorkersQuestionIsAskedOnTheWindowsThreadAndNotWhileShuttingDown) {
    std::optional<bool> askedOnUi;
    int answer = 0;
    std::thread worker([&] {
        answer = AskOnUi<int>(
            [&] {
                askedOnUi = OnUiThread();
                return 7;
            },
            -1);
    });
    QTRY_VERIFY(askedOnUi.has_value());
    worker.join();
    EXPECT_TRUE(*askedOnUi);
    EXPECT_EQ(answer, 7);

    SetUiShuttingDown(true);
    bool asked = false;
    std::thread late([&] {
        answer = AskOnUi<int>(
            [&] {
                asked = true;
                return 7;
            },
            -1);
    });
    late.join();
    test::WaitFor(50);
    SetUiShuttingDown(false);
    EXPECT_FALSE(asked);
    EXPECT_EQ(answer, -1);
}

// A transfer on the window's thread lets paint and timers through; what background work brings
// (another catalogue) must not land in the middle of it.
TEST(BackgroundWorkTest, WhatWorkBringsWaitsUntilAnOperationThatLetsEventsThroughHasEnded) {
    BackgroundWork work;
    bool finished = false;
    const int id = work.Start("praca", Resource::None, [&finished](const std::atomic<bool>&) {
        return BackgroundWork::Finish([&finished] { finished = true; });
    });
    {
        const EventPump pump;
        test::WaitFor(200);
        EXPECT_FALSE(finished);
        EXPECT_TRUE(work.IsRunning(id));
    }
    QTRY_VERIFY(finished);
    EXPECT_FALSE(work.Busy());
}

}  // namespace
}  // namespace ardelio
