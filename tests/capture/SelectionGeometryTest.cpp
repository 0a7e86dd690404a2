#include "capture/SelectionGeometry.h"

#include <QRegion>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace SelectionGeometry;

namespace {

const QSizeF Handle(4, 4);

TEST(SelectionGeometry, RoundsHalvesToEven)
{
    for (auto [v, r] : {std::pair{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {-0.6, -1}})
        EXPECT_EQ(roundHalfEven(v), r) << v;
    EXPECT_EQ(roundedBounds(Frame{10.5f, 11.5f, 20, 20}), (Rect{10, 12, 30, 32}));
}

TEST(SelectionGeometry, PtInRectTakesLeftAndTopEdgesButNotRightAndBottom)
{
    const Rect r{10, 20, 30, 40};
    struct { int x, y; bool in; } cases[] = {
        {10, 20, true}, {29, 39, true}, {30, 20, false}, {10, 40, false}, {9, 25, false}, {15, 19, false},
    };
    for (auto c : cases)
        EXPECT_EQ(PtInRect(r, c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_FALSE(PtInRect(Rect{5, 5, 5, 5}, 5, 5)) << "an empty selection holds no point";
    EXPECT_FALSE(PtInRect(Rect{}, 0, 0));
}

TEST(SelectionGeometry, SizeAllOnlyStrictlyInsideTheFrame)
{
    const Frame f{10, 10, 20, 20};
    EXPECT_FALSE(strictlyInside(f, 10, 15));
    EXPECT_TRUE(strictlyInside(f, 10.5f, 15));
    EXPECT_FALSE(strictlyInside(f, 30, 15));
    EXPECT_TRUE(strictlyInside(f, 29.5f, 29.5f));
    EXPECT_FALSE(strictlyInside(f, 15, 30));
}

TEST(SelectionGeometry, DrawnFrameSpansStartAndPointerInEachQuadrant)
{
    struct { float x, y; std::optional<Frame> frame; } cases[] = {
        {150, 130, Frame{100, 100, 50, 30}},
        {50, 130, Frame{50, 100, 50, 30}},
        {150, 60, Frame{100, 60, 50, 40}},
        {50, 60, Frame{50, 60, 50, 40}},
        {100, 130, std::nullopt}, // on the start column: keep the previous frame
        {150, 100, std::nullopt}, // on the start row
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawnFrame(100, 100, c.x, c.y), c.frame) << c.x << "," << c.y;
}

TEST(SelectionGeometry, MovedFrameFollowsThePointerAndStaysOnTheScreen)
{
    const QSizeF screen(800, 600);
    const Frame f{100, 100, 200, 100};
    // Pressed at (150, 150) with the frame's top-left at (100, 100).
    struct { float x, y, left, top; } cases[] = {
        {200, 180, 150, 130},
        {20, 150, 0, 100},   // left edge
        {150, 20, 100, 0},   // top edge
        {800, 150, 600, 100}, // right edge: Left + Width = 800
        {150, 700, 100, 500}, // bottom edge: Top + Height = 600
        {-100, -100, 0, 0},
        {900, 900, 600, 500},
    };
    for (auto c : cases) {
        const Frame m = movedFrame(f, 100, 100, 150, 150, c.x, c.y, screen);
        EXPECT_EQ(m, (Frame{c.left, c.top, 200, 100})) << c.x << "," << c.y;
    }
    // The right clamp comes after the left one: a frame wider than the screen
    // ends with its right edge on the screen's.
    EXPECT_EQ(movedFrame(Frame{0, 0, 900, 100}, 0, 0, 10, 10, 0, 10, screen).Left, -100);
}

struct ResizeCase {
    int index;
    float cx, cy;
    std::optional<Frame> frame;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << "handle " << c.index << " to (" << c.cx << ", " << c.cy << ")"; }

class HandleResize : public ::testing::TestWithParam<ResizeCase> {};

// The frame at the press: left 100, top 100, right 300, bottom 200.
TEST_P(HandleResize, MovesTheHandlesEdgesAndRefusesNegativeSizes)
{
    const ResizeCase c = GetParam();
    EXPECT_EQ(resizedFrame(c.index, 100, 100, 300, 200, c.cx, c.cy, Handle), c.frame);
}

INSTANTIATE_TEST_SUITE_P(AllEight, HandleResize, ::testing::Values(
    ResizeCase{0, 80, 90, Frame{82, 92, 220, 110}},
    ResizeCase{0, 310, 90, std::nullopt},  // across the right edge
    ResizeCase{0, 150, 250, std::nullopt}, // across the bottom edge
    ResizeCase{1, 150, 60, Frame{100, 62, 200, 140}},
    ResizeCase{1, 150, 210, std::nullopt},
    ResizeCase{2, 350, 60, Frame{100, 62, 252, 140}}, // right edge on the handle's centre
    ResizeCase{2, 98, 60, Frame{100, 62, 0, 140}},    // zero width still applies
    ResizeCase{2, 90, 60, std::nullopt},
    ResizeCase{3, 50, 150, Frame{52, 100, 250, 100}},
    ResizeCase{3, 320, 150, std::nullopt},
    ResizeCase{4, 50, 260, Frame{52, 100, 250, 160}},
    ResizeCase{4, 50, 90, std::nullopt},
    ResizeCase{5, 150, 260, Frame{100, 100, 200, 160}},
    ResizeCase{5, 150, 90, std::nullopt},
    ResizeCase{6, 350, 260, Frame{100, 100, 250, 160}},
    ResizeCase{6, 90, 260, std::nullopt},
    ResizeCase{7, 350, 150, Frame{100, 100, 250, 100}},
    ResizeCase{7, 90, 150, std::nullopt}));

TEST(SelectionGeometry, HandlesSitOnTheFrameWithTheTopRightOneSetIn)
{
    const Frame f{100, 50, 200, 100};
    const QPointF expected[HandleCount] = {
        {98, 48}, {198, 48}, {300 - 4 / 1.5f, 48}, {98, 98}, {98, 148}, {198, 148}, {298, 148}, {298, 98},
    };
    for (int i = 0; i < HandleCount; ++i) {
        const QPointF p = handlePosition(i, f, Handle);
        EXPECT_FLOAT_EQ(float(p.x()), float(expected[i].x())) << i;
        EXPECT_FLOAT_EQ(float(p.y()), float(expected[i].y())) << i;
    }
}

TEST(SelectionGeometry, ADraggedHandleLandsBackUnderTheCursor)
{
    // Along the axes the handle moves, the cursor lies within the handle once it
    // is placed back on the new frame (top-left for handle 0, centre for 6).
    const bool movesX[HandleCount] = {true, false, true, true, true, false, true, true};
    const bool movesY[HandleCount] = {true, true, true, false, true, true, true, false};
    for (int i = 0; i < HandleCount; ++i) {
        for (QPointF cursor : {QPointF(60, 70), QPointF(340, 260), QPointF(150, 120)}) {
            const auto f = resizedFrame(i, 100, 100, 300, 200, float(cursor.x()), float(cursor.y()), Handle);
            if (!f)
                continue;
            const QPoint h(roundHalfEven(handlePosition(i, *f, Handle).x()), roundHalfEven(handlePosition(i, *f, Handle).y()));
            if (movesX[i]) {
                EXPECT_TRUE(h.x() <= cursor.x() && cursor.x() < h.x() + 4) << "handle " << i << " x " << h.x();
            }
            if (movesY[i]) {
                EXPECT_TRUE(h.y() <= cursor.y() && cursor.y() < h.y() + 4) << "handle " << i << " y " << h.y();
            }
        }
    }
    EXPECT_EQ(handlePosition(0, *resizedFrame(0, 100, 100, 300, 200, 60, 70, Handle), Handle), QPointF(60, 70));
    EXPECT_EQ(handlePosition(6, *resizedFrame(6, 100, 100, 300, 200, 340, 260, Handle), Handle) + QPointF(2, 2),
              QPointF(340, 260));
}

TEST(SelectionGeometry, ToolbarGoesUnderTheFrameOrInsideItAndNeverLeftOfTheScreen)
{
    const QSizeF bar(3620 / 15.0, 26);
    struct { Frame f; QPointF pos; } cases[] = {
        {{300, 100, 200, 100}, {500 - 3620 / 15.0f, 204}},
        {{300, 450, 200, 120}, {500 - 3620 / 15.0f, 574}}, // exactly enough room counts as room
        {{300, 451, 200, 120}, {500 - 3620 / 15.0f, 541}}, // one pixel short: inside the bottom edge
        {{10, 100, 50, 50}, {0, 154}},                     // narrower than the bar near the left edge
        {{100, 100, 0, 0}, {0, 104}},
        {{700, -50, 100, 20}, {800 - 3620 / 15.0f, -26}},  // no clamp at the top
    };
    for (const auto& c : cases) {
        const QPointF p = toolbarPosition(c.f, bar, 600);
        EXPECT_FLOAT_EQ(float(p.x()), float(c.pos.x()));
        EXPECT_FLOAT_EQ(float(p.y()), float(c.pos.y()));
    }
}

TEST(SelectionGeometry, CaptionIsTheShortestTextOfEachSize)
{
    EXPECT_EQ(sizeCaption(Frame{0, 0, 200, 150}), "200x150");
    EXPECT_EQ(sizeCaption(Frame{0, 0, 12.5f, 0}), "12.5x0");
    EXPECT_EQ(shortestText(3620 / 15.0f), "241.33333");
    EXPECT_EQ(shortestText(0.1f), "0.1");
    EXPECT_EQ(shortestText(1e7f), "10000000");
}

TEST(SelectionGeometry, PicturePixelsScaleWithTheDevicePixelRatio)
{
    struct { Rect r; qreal dpr; QRect px; } cases[] = {
        {{10, 20, 30, 40}, 1.0, QRect(10, 20, 20, 20)},
        {{10, 20, 30, 40}, 2.0, QRect(20, 40, 40, 40)},
        {{10, 20, 30, 40}, 1.5, QRect(15, 30, 30, 30)},
        {{3, 3, 5, 5}, 1.5, QRect(4, 4, 4, 4)}, // 4.5 and 7.5 round to even
        {{5, 5, 5, 9}, 2.0, QRect(10, 10, 0, 8)},
        {{9, 5, 5, 9}, 1.0, QRect(9, 5, 0, 4)}, // right left of left: nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(toPicturePixels(c.r, c.dpr), c.px) << c.dpr;
}

TEST(SelectionGeometry, OutlineCoversExactlyTheFramesBorderPixels)
{
    auto region = [](const Rect& r) {
        QRegion reg;
        for (const QRect& x : outlineRects(r))
            reg += x;
        return reg;
    };
    const QRegion ring = region(Rect{10, 10, 14, 13}); // 4 x 3
    int pixels = 0;
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            const bool border = x >= 10 && x < 14 && y >= 10 && y < 13 && (x == 10 || x == 13 || y == 10 || y == 12);
            EXPECT_EQ(ring.contains(QPoint(x, y)), border) << x << "," << y;
            pixels += border;
        }
    EXPECT_EQ(pixels, 10);
    EXPECT_EQ(region(Rect{10, 10, 11, 11}), QRegion(10, 10, 1, 1));
    EXPECT_TRUE(outlineRects(Rect{10, 10, 10, 20}).isEmpty());
}

}
