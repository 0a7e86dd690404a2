// Annotations on a screen scaled by 2: strokes land on the screen pixels of their
// preview, at the picture's own resolution, and stay there through undo, redo
// and the copy.
#include "AnnotateFixture.h"
#include "CaptureMouse.h"
#include "QtPrinters.h"

#include "capture/CaptureToolbar.h"
#include "capture/ToolbarLayout.h"
#include "platform/Clipboard.h"

#include <QLabel>

namespace {

// Before the application object exists.
const bool Scaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

using namespace CaptureMouse;

class ScaledAnnotate : public AnnotateFixture {};

struct ToolCase {
    const char* name;
    int tool;
    QPoint from, to;
};

class ScaledStroke : public ScaledAnnotate, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ScaledStroke, LandsOnThePreviewsScreenPixelsAndKeepsThemThroughUndoRedo)
{
    ASSERT_TRUE(Scaled);
    const ToolCase c = GetParam();
    Screenshot* w = openWithSelection({10, 10}, {190, 140});
    ASSERT_EQ(w->devicePixelRatioF(), 2.0);
    const QImage start = plain(w->Picture);
    clickButton(w, c.tool);
    press(w, c.from);
    move(w, (c.from + c.to) / 2);
    move(w, c.to);
    w->LblPos->hide();
    w->lblInfo->hide();
    const QImage shown = plain(w->grab().toImage());
    ASSERT_EQ(shown.size(), start.size());
    release(w, c.to);
    const QImage committed = plain(w->Picture);
    EXPECT_EQ(w->Picture.devicePixelRatio(), 2.0);

    int compared = 0;
    for (int y = 2 * 13; y < 2 * 137; ++y) // inside the frame, away from it and its handles
        for (int x = 2 * 13; x < 2 * 187; ++x)
            if (shown.pixel(x, y) != start.pixel(x, y) || committed.pixel(x, y) != start.pixel(x, y)) {
                ++compared;
                ASSERT_EQ(shown.pixel(x, y), committed.pixel(x, y)) << c.name << " at " << x << ", " << y;
            }
    EXPECT_GT(compared, 100) << c.name;

    clickButton(w, ToolbarLayout::Undo);
    EXPECT_TRUE(samePixels(w->Picture, start)) << c.name;
    EXPECT_EQ(w->Picture.devicePixelRatio(), 2.0);
    clickButton(w, ToolbarLayout::Redo);
    EXPECT_TRUE(samePixels(w->Picture, committed)) << c.name;
    EXPECT_EQ(w->Picture.devicePixelRatio(), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Tools, ScaledStroke, ::testing::Values(
    ToolCase{"rectangle", ToolbarLayout::RectangleTool, {30, 30}, {100, 80}},
    ToolCase{"ellipse", ToolbarLayout::EllipseTool, {150, 120}, {40, 30}},
    ToolCase{"arrow", ToolbarLayout::ArrowTool, {30, 120}, {170, 25}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScaledAnnotate, ARectangleCoversTwoByTwoPixelsPerPointAndTheCopyHoldsIt)
{
    Screenshot* w = openWithSelection({10, 10}, {190, 140});
    const QImage start = plain(w->Picture);
    clickButton(w, ToolbarLayout::RectangleTool);
    drag(w, {30, 30}, {100, 80});
    QImage expected = withOutline(start, QRect(QPoint(30, 30), QPoint(100, 80)), qRgb(255, 0, 0), 2);
    EXPECT_TRUE(samePixels(w->Picture, expected));

    doubleClick(w, {60, 100}); // its first click commits a one-point rectangle
    ASSERT_TRUE(ended());
    expected = withOutline(expected, QRect(60, 100, 1, 1), qRgb(255, 0, 0), 2);
    EXPECT_TRUE(samePixels(Clipboard::image(), expected.copy(20, 20, 360, 260)));
}

}
