// The widget-free rules of the annotations: the stroke's end point on the frame,
// the options bar's place and toggle, the size text, and what a tool may touch.
#include "QtPrinters.h"

#include "annotate/ArrowTool.h"
#include "annotate/EllipseTool.h"
#include "annotate/OptionsBarLayout.h"
#include "annotate/RectangleTool.h"
#include "annotate/StrokeGeometry.h"
#include "annotate/TextFont.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ClampCase {
    const char* name;
    float X, Y;
    QPointF end;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class ClampedEnd : public ::testing::TestWithParam<ClampCase> {};

// The frame Left 100, Top 50, Width 200.5, Height 100.
TEST_P(ClampedEnd, StopsOnTheSideThePointerPassed)
{
    const ClampCase c = GetParam();
    EXPECT_EQ(StrokeGeometry::clampedEnd(100, 50, 200.5f, 100, c.X, c.Y), c.end) << c.name;
}

INSTANTIATE_TEST_SUITE_P(EverySide, ClampedEnd, ::testing::Values(
    ClampCase{"inside", 150, 80, {150, 80}},
    ClampCase{"on the right edge", 300.5f, 80, {300.5, 80}},
    ClampCase{"past the left", 20, 80, {100, 80}},
    ClampCase{"past the right", 900, 80, {300.5, 80}},
    ClampCase{"past the top", 150, -5, {150, 50}},
    ClampCase{"past the bottom", 150, 151, {150, 150}},
    ClampCase{"past the top-left corner", 0, 0, {100, 50}},
    ClampCase{"past the bottom-right corner", 1000, 1000, {300.5, 150}},
    ClampCase{"past the bottom-left corner", 99.5f, 150.25f, {100, 150}}));

struct PlaceCase {
    float toolbarTop;
    float screenHeight;
    float top;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << "toolbar top " << c.toolbarTop << " on a screen " << c.screenHeight << " high";
}

class OptionsBarPlace : public ::testing::TestWithParam<PlaceCase> {};

// The toolbar is 26 px high, the options bar 560 / 15 px.
TEST_P(OptionsBarPlace, UnderTheToolbarWhenThereIsRoomElseAbove)
{
    const PlaceCase c = GetParam();
    EXPECT_FLOAT_EQ(OptionsBarLayout::top(c.toolbarTop, 26, c.screenHeight), c.top);
}

INSTANTIATE_TEST_SUITE_P(NearTheBottom, OptionsBarPlace, ::testing::Values(
    PlaceCase{100, 1080, 129},
    PlaceCase{1000, 1000.0f + 26 + 3 + 560 / 15.0f, 1029}, // exactly enough: a tie counts as room
    PlaceCase{1080 - 26 - 3 - 560 / 15.0f + 0.5f, 1080, 1080 - 26 - 3 - 2 * 560 / 15.0f + 0.5f - 3},
    PlaceCase{1050, 1080, 1050 - 560 / 15.0f - 3}));

TEST(OptionsBarLayout, TheTextToolShowsTheFontPanelTheOthersNarrowTheBar)
{
    const auto text = OptionsBarLayout::fit(true);
    EXPECT_TRUE(text.fontPanel);
    EXPECT_NEAR(text.colourLeft, 78.667, 1e-3);
    EXPECT_NEAR(text.width, 241.333, 1e-3);
    const auto shape = OptionsBarLayout::fit(false);
    EXPECT_FALSE(shape.fontPanel);
    EXPECT_FLOAT_EQ(shape.colourLeft, 4);
    EXPECT_NEAR(shape.width, 241.333 - 73 - 2, 1e-3);
}

TEST(OptionsBarLayout, ToggleRule)
{
    struct Case {
        bool shown;
        int lastButton, index;
        bool after;
    };
    const Case cases[] = {
        {false, 7, 7, true},  // hidden: any tool click shows it
        {false, 0, 5, true},
        {true, 7, 7, false},  // the same tool twice in a row hides it
        {true, 7, 6, true},   // another tool keeps it
        {true, 0, 7, true},   // undo in between: not twice in a row
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsBarLayout::shownAfterClick(c.shown, c.lastButton, c.index), c.after)
            << c.shown << " " << c.lastButton << " " << c.index;
}

TEST(OptionsBarLayout, PaletteInTwoRowsBesideTheCurrentColour)
{
    EXPECT_EQ(OptionsBarLayout::swatchRect(0), QRect(32, 0, 13, 13));
    EXPECT_EQ(OptionsBarLayout::swatchRect(7), QRect(144, 0, 13, 13));
    EXPECT_EQ(OptionsBarLayout::swatchRect(8), QRect(32, 15, 13, 13));
    EXPECT_EQ(OptionsBarLayout::swatchRect(16), QRect(1, 0, 28, 28));
}

TEST(TextFont, SizeTextsAndTheirPixels)
{
    EXPECT_EQ(TextFont::sizes(), QStringList({"6", "8", "9", "10", "11", "12", "14", "18", "20"}));
    EXPECT_EQ(TextFont::readSize("18"), 18.0f);
    EXPECT_EQ(TextFont::readSize(" 10.5"), 10.5f);
    for (const char* bad : {"", "abc", "0", "-3", "nan", "inf"})
        EXPECT_FALSE(TextFont::readSize(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(TextFont::pixelSize(11), 15);
    EXPECT_EQ(TextFont::pixelSize(18), 24);
    EXPECT_EQ(TextFont::pixelSize(6), 8);
    const QFontMetrics fm(TextFont::font(11));
    EXPECT_TRUE(fm.inFontUcs4(U'中')) << "the face must render Chinese";
}

// What each tool paints stays inside the area it reports: the preview repaints
// that area and the commit's snapshot holds it, so a pixel outside would stay
// behind on the screen or survive an undo.
struct ShapeCase {
    const char* tool;
    QPointF start, end;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.tool << " ";
    PrintTo(c.start, os);
    *os << " to ";
    PrintTo(c.end, os);
}

class ToolArea : public ::testing::TestWithParam<std::tuple<ShapeCase, qreal>> {};

TEST_P(ToolArea, HoldsEveryPixelThePaintTouches)
{
    const auto [c, dpr] = GetParam();
    std::unique_ptr<DrawingTool> tool;
    if (QByteArray(c.tool) == "rectangle")
        tool = std::make_unique<RectangleTool>();
    else if (QByteArray(c.tool) == "ellipse")
        tool = std::make_unique<EllipseTool>();
    else
        tool = std::make_unique<ArrowTool>();
    tool->move({c.start, c.end, c.end});

    QImage img(QSize(400, 300) * dpr, QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        tool->paint(p, Qt::red);
    }
    const QRegion area = tool->area();
    int painted = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            ++painted;
            const QPoint window(int(x / dpr), int(y / dpr));
            ASSERT_TRUE(area.contains(window)) << c.tool << " at dpr " << dpr << ": (" << x << ", " << y << ")";
        }
    }
    EXPECT_GT(painted, 0) << c.tool;
    // Thin shapes repaint a thin band, not their bounding box.
    qint64 areaPixels = 0;
    for (const QRect& r : area)
        areaPixels += qint64(r.width()) * r.height();
    const QRect box = QRectF(c.start, c.end).normalized().toAlignedRect();
    if (box.width() > 100 && box.height() > 100) {
        EXPECT_LT(areaPixels, qint64(box.width()) * box.height() / 2) << c.tool;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ToolArea, ::testing::Combine(::testing::Values(
    ShapeCase{"rectangle", {50, 40}, {350, 260}},
    ShapeCase{"rectangle", {200, 100}, {200, 100}},
    ShapeCase{"ellipse", {350, 260}, {50, 40}},
    ShapeCase{"ellipse", {100, 100}, {103, 190}},
    ShapeCase{"arrow", {30, 280}, {370, 20}},
    ShapeCase{"arrow", {200.5f, 150.5f}, {204, 151}}),
    ::testing::Values(1.0, 2.0)));

}
