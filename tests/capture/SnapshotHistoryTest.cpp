// The undo history's slots: changes stepped back and forth before and after
// their packing, forgotten slots, and what a stroke costs in memory.
#include "annotate/SnapshotHistory.h"
#include "output/ExcelPropertyBag.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace {

QImage noise(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = 0xFF000000u | (rng.generate() & 0xFFFFFFu);
    }
    return img;
}

class History : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = noise({64, 48});
        history.resize(2);
        history.storeWhole(1, bag, base);
        picture = base;
        shots = {QImage(), base};
    }

    // One stroke: an outline of `r` in `colour`, pushed as slot `index`.
    void stroke(std::size_t index, QRect r, QColor colour)
    {
        // The outline's band: its edges and a pixel either side.
        const QRegion changed = QRegion(r.adjusted(-1, -1, 2, 2)) - QRegion(r.adjusted(2, 2, -1, -1));
        const QImage before = SnapshotHistory::gather(picture, changed);
        {
            QPainter p(&picture);
            p.setPen(colour);
            p.drawRect(r);
        }
        history.resize(index + 1);
        history.storeChange(index, bag, before, SnapshotHistory::gather(picture, changed), changed, changed);
        shots.resize(index + 1);
        shots[index] = picture;
        areas.resize(index + 1);
        areas[index] = changed;
    }

    ExcelPropertyBag bag;
    SnapshotHistory history;
    QImage base;
    QImage picture;
    std::vector<QImage> shots;
    std::vector<QRegion> areas;
};

TEST_F(History, StepsBackAndForthAlikeBeforeAndAfterThePacking)
{
    for (const bool packed : {false, true}) {
        SetUp();
        history.holdPacking(!packed);
        stroke(2, {5, 5, 20, 10}, Qt::red);
        stroke(3, {10, 8, 40, 30}, Qt::green);
        stroke(4, {0, 0, 63, 47}, Qt::blue);
        if (packed)
            history.waitForPacks();
        for (std::size_t k = 4; k >= 2; --k) {
            EXPECT_EQ(history.stepBack(k, picture), areas[k]) << packed << " " << k;
            EXPECT_EQ(picture, shots[k - 1]) << "back to " << k - 1 << (packed ? " (packed)" : " (not packed yet)");
        }
        for (std::size_t k = 2; k <= 4; ++k) {
            history.stepForward(k, picture);
            EXPECT_EQ(picture, shots[k]) << "forward to " << k << (packed ? " (packed)" : " (not packed yet)");
        }
        EXPECT_EQ(history.rebuild(3), shots[3]);
        history.holdPacking(false);
        history.waitForPacks();
        EXPECT_EQ(bag.ReadP(history[1]), base);
    }
}

TEST_F(History, AForgottenSlotsLatePackingDoesNotLandInItsSuccessor)
{
    history.holdPacking(true);
    stroke(2, {5, 5, 20, 10}, Qt::red);
    picture = base; // undo, then a different stroke in the same slot
    history.resize(2);
    stroke(2, {30, 20, 10, 10}, Qt::yellow);
    history.holdPacking(false);
    history.waitForPacks();
    history.stepBack(2, picture);
    EXPECT_EQ(picture, base);
    history.stepForward(2, picture);
    EXPECT_EQ(picture, shots[2]);
}

TEST_F(History, AStrokeChangingNothingStepsToTheSamePicture)
{
    history.resize(3);
    history.storeChange(2, bag, QImage(), QImage(), QRegion(), QRegion());
    EXPECT_TRUE(history.stepBack(2, picture).isEmpty());
    EXPECT_EQ(picture, base);
}

TEST(HistoryMemory, StrokesOnANoisyScreenCostLittleOnceTheyArePacked)
{
    ExcelPropertyBag bag;
    SnapshotHistory history;
    QImage picture = noise({1920, 1080});
    history.resize(2);
    history.storeWhole(1, bag, picture);
    const qint64 whole = history.bytes();
    for (int i = 0; i < 20; ++i) {
        // A whole box of the noisy picture: the strokes' own areas are thinner.
        const QRect r(40 * i, 20 * i, 600, 400);
        const QRegion changed(r.adjusted(0, 0, 1, 1));
        const QImage before = SnapshotHistory::gather(picture, changed);
        {
            QPainter p(&picture);
            p.setPen(Qt::red);
            p.drawRect(r);
        }
        history.resize(size_t(i) + 3);
        history.storeChange(size_t(i) + 2, bag, before, SnapshotHistory::gather(picture, changed), changed, changed);
    }
    history.waitForPacks();
    const qint64 strokes = history.bytes() - whole;
    EXPECT_LT(strokes, picture.sizeInBytes() / 20) << "20 strokes took " << strokes << " bytes";
}

}
