// The picture lists load their pictures on workers: a list whose pictures are slow draws at once
// with frames, shows each picture when it arrives, keeps to its bound of loads, drops the loads
// of items scrolled away and forgets those of a list that was emptied.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <vector>

#include "app/CatalogueList.h"

namespace ardelio {
namespace {

// Catalogue objects stand in as plain integers; loads block until the test releases them.
class SlowPictures : public ::testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<CatalogueListView>(
            100, false, [this](void* object, PictureCache::Wanted wanted) {
                return cache.Get(
                    object,
                    [this, object]() -> PictureCache::Load {
                        asked.insert(object);
                        // Only a copy of what the load needs goes to the worker.
                        return [released = released, loads = loads]() -> PictureCache::Loaded {
                            ++*loads;
                            released.wait();
                            QImage picture(40, 40, QImage::Format_RGB32);
                            picture.fill(Qt::red);
                            return {picture, {}};
                        };
                    },
                    std::move(wanted));
            });
        QObject::connect(&cache, &PictureCache::pictureArrived, list.get(),
                         [this](const void* object) { list->Model().PictureArrived(object); });
        list->resize(350, 120);
    }
    void TearDown() override {
        if (!releasedYet) release.set_value();
        list.reset();
    }

    void Fill(int count) {
        objects.assign(static_cast<std::size_t>(count), 0);
        std::vector<CatalogueListModel::Item> items;
        for (int& object : objects)
            items.push_back({QStringLiteral("item"), &object});
        list->Model().SetItems(std::move(items));
    }
    void Release() {
        release.set_value();
        releasedYet = true;
    }
    QRgb CentreOfPicture(int row) {
        const QImage shot = list->viewport()->grab().toImage();
        const QRect item = list->visualRect(list->Model().index(row));
        return shot.pixel(item.center().x(), item.top() + item.height() / 2);
    }
    bool Settled() { return cache.Running() == 0 && cache.Queued() == 0; }

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool releasedYet = false;
    std::shared_ptr<std::atomic<int>> loads = std::make_shared<std::atomic<int>>(0);
    std::vector<int> objects;
    std::set<const void*> asked;
    PictureCache cache;
    std::unique_ptr<CatalogueListView> list;
};

TEST_F(SlowPictures, TheListDrawsFramesAtOnceAndEachPictureWhenItArrives) {
    Fill(3);
    list->show();
    QApplication::processEvents();
    // Drawn while every load still waits: frames, and no more loads than the bound at a time.
    const QImage waiting = list->viewport()->grab().toImage();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(cache.Running(), PictureCache::kMaxLoads);
    EXPECT_EQ(cache.Queued(), 3 - PictureCache::kMaxLoads);
    EXPECT_EQ(cache.Size(), 0);
    const QRect first = list->visualRect(list->Model().index(0));
    EXPECT_EQ(QColor(waiting.pixel(first.center().x(), first.top() + first.height() / 2)), QColor(Qt::white));

    QSignalSpy redrawn(&list->Model(), &QAbstractItemModel::dataChanged);
    Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.Size() == 3 && Settled(); }));
    EXPECT_EQ(loads->load(), 3);
    EXPECT_EQ(redrawn.count(), 3);
    // The items are drawn with their pictures, without being asked for again.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(QColor(CentreOfPicture(row)), QColor(Qt::red)) << row;
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(loads->load(), 3);
}

TEST_F(SlowPictures, LoadsOfItemsScrolledAwayOrOfAnEmptiedListAreDropped) {
    Fill(40);
    list->show();
    QApplication::processEvents();
    list->viewport()->grab();
    const std::set<const void*> firstSight = asked;
    ASSERT_GT(firstSight.size(), static_cast<std::size_t>(PictureCache::kMaxLoads));
    // Scrolled to the end before the workers are free: what waited for them is not loaded.
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    list->viewport()->grab();
    Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(); }));
    EXPECT_TRUE(cache.Has(&objects.back()));
    EXPECT_FALSE(cache.Has(&objects[firstSight.size() - 1]));
    EXPECT_EQ(loads->load(), static_cast<int>(asked.size() - firstSight.size()) + PictureCache::kMaxLoads);
}

TEST_F(SlowPictures, AListEmptiedWhileItsPicturesLoadForgetsThem) {
    Fill(4);
    bool arrivedAfterClear = false;
    list->show();
    QApplication::processEvents();
    list->viewport()->grab();
    ASSERT_EQ(cache.Running(), PictureCache::kMaxLoads);
    // The objects go with the list, as a catalogue's do when another is loaded.
    list->Model().SetItems({});
    cache.Clear();
    objects.clear();
    QObject::connect(&cache, &PictureCache::pictureArrived, [&] { arrivedAfterClear = true; });
    Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(); }));
    QApplication::processEvents();
    EXPECT_FALSE(arrivedAfterClear);
    EXPECT_EQ(cache.Size(), 0);
    EXPECT_EQ(loads->load(), PictureCache::kMaxLoads);
    // A list filled again loads its pictures anew.
    Fill(2);
    list->viewport()->grab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.Size() == 2 && Settled(); }));
}

}  // namespace
}  // namespace ardelio
