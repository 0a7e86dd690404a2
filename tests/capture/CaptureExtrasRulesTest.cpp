// The computable parts of window snapping, the capture's keys, the loupe and
// the bars on a desktop of several monitors.
#include "capture/CaptureKeys.h"
#include "capture/MonitorLayout.h"
#include "capture/PixelColour.h"
#include "capture/WindowSnap.h"

#include "QtPrinters.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <optional>

using SelectionGeometry::Frame;
using CaptureKeys::Action;
using CaptureKeys::Command;

namespace {

// --- the window under a point -------------------------------------------------

const QRect Desktop(0, 0, 1920, 1080);

struct SnapCase {
    const char* name;
    QList<QRect> stack; // bottom to top, as the window list reads them
    QPointF point;
    std::optional<QRect> window;
};

class WindowUnderThePoint : public ::testing::TestWithParam<SnapCase> {};

TEST_P(WindowUnderThePoint, IsTheTopmostThatHoldsItCutToTheDesktop)
{
    const SnapCase c = GetParam();
    EXPECT_EQ(WindowSnap::windowAt(WindowSnap::onDesktop(c.stack, Desktop), c.point), c.window);
}

INSTANTIATE_TEST_SUITE_P(Stacks, WindowUnderThePoint, ::testing::Values(
    SnapCase{"nothing_there", {QRect(100, 100, 200, 100)}, {50, 50}, std::nullopt},
    SnapCase{"one_window", {QRect(100, 100, 200, 100)}, {150, 150}, QRect(100, 100, 200, 100)},
    SnapCase{"left_and_top_edges_are_inside", {QRect(100, 100, 200, 100)}, {100, 100}, QRect(100, 100, 200, 100)},
    SnapCase{"right_edge_is_outside", {QRect(100, 100, 200, 100)}, {300, 150}, std::nullopt},
    SnapCase{"bottom_edge_is_outside", {QRect(100, 100, 200, 100)}, {150, 200}, std::nullopt},
    SnapCase{"last_pixel_row_is_inside", {QRect(100, 100, 200, 100)}, {299, 199}, QRect(100, 100, 200, 100)},
    SnapCase{"upper_of_two_overlapping", {QRect(0, 0, 400, 300), QRect(200, 100, 400, 300)}, {300, 200},
             QRect(200, 100, 400, 300)},
    SnapCase{"lower_where_the_upper_is_not", {QRect(0, 0, 400, 300), QRect(200, 100, 400, 300)}, {100, 50},
             QRect(0, 0, 400, 300)},
    SnapCase{"nested_dialog_above_its_owner", {QRect(0, 0, 800, 600), QRect(300, 200, 200, 100)}, {350, 250},
             QRect(300, 200, 200, 100)},
    SnapCase{"owner_around_the_dialog", {QRect(0, 0, 800, 600), QRect(300, 200, 200, 100)}, {100, 500},
             QRect(0, 0, 800, 600)},
    SnapCase{"small_window_hidden_under_a_big_one", {QRect(300, 200, 200, 100), QRect(0, 0, 800, 600)}, {350, 250},
             QRect(0, 0, 800, 600)},
    SnapCase{"partly_off_the_left_and_top", {QRect(-50, -30, 200, 100)}, {10, 10}, QRect(0, 0, 150, 70)},
    SnapCase{"partly_off_the_right_and_bottom", {QRect(1800, 1000, 300, 200)}, {1900, 1050},
             QRect(1800, 1000, 120, 80)},
    SnapCase{"wholly_off_the_desktop_never_covers", {QRect(100, 100, 300, 300), QRect(2000, 0, 500, 500)},
             {200, 200}, QRect(100, 100, 300, 300)},
    SnapCase{"maximised_behind_a_small_one", {QRect(0, 0, 1920, 1080), QRect(10, 10, 20, 20)}, {5, 5},
             QRect(0, 0, 1920, 1080)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowSnap, OnlyAWindowWithPixelsOnTheDesktopStaysInTheList)
{
    const QList<QRect> stack = {QRect(-500, 0, 400, 300), QRect(10, 10, 0, 50), QRect(1900, 1070, 100, 100),
                                QRect(0, 0, 100, 100)};
    EXPECT_EQ(WindowSnap::onDesktop(stack, Desktop), (QList<QRect>{QRect(1900, 1070, 20, 10), QRect(0, 0, 100, 100)}));
}

TEST(WindowSnap, APressBecomesADragFromThreePixelsAlongEitherAxis)
{
    struct { QPointF now; bool drag; } cases[] = {
        {{100, 100}, false}, {{102, 102}, false}, {{97.5, 101}, false}, {{103, 100}, true},
        {{100, 97}, true}, {{98, 104}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowSnap::isDrag({100, 100}, c.now), c.drag) << c.now.x() << "," << c.now.y();
}

// --- keys -----------------------------------------------------------------------

struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    Command command;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << QKeySequence(c.key | c.modifiers.toInt()).toString().toStdString();
}

class CaptureKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CaptureKey, AsksForItsCommand)
{
    const KeyCase c = GetParam();
    const Command got = CaptureKeys::command(c.key, c.modifiers);
    EXPECT_EQ(got.action, c.command.action) << c.key << " " << c.modifiers.toInt();
    EXPECT_EQ(got.dx, c.command.dx) << c.key << " " << c.modifiers.toInt();
    EXPECT_EQ(got.dy, c.command.dy) << c.key << " " << c.modifiers.toInt();
}

const Qt::KeyboardModifiers None = Qt::NoModifier;
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(Keys, CaptureKey, ::testing::Values(
    KeyCase{Qt::Key_Left, None, {Action::Move, -1, 0}},
    KeyCase{Qt::Key_Right, None, {Action::Move, 1, 0}},
    KeyCase{Qt::Key_Up, None, {Action::Move, 0, -1}},
    KeyCase{Qt::Key_Down, Qt::KeypadModifier, {Action::Move, 0, 1}},
    KeyCase{Qt::Key_Left, Shift, {Action::Move, -10, 0}},
    KeyCase{Qt::Key_Down, Shift, {Action::Move, 0, 10}},
    KeyCase{Qt::Key_Right, Ctrl, {Action::Resize, 1, 0}},
    KeyCase{Qt::Key_Left, Ctrl, {Action::Resize, 1, 0}},
    KeyCase{Qt::Key_Down, Ctrl, {Action::Resize, 0, 1}},
    KeyCase{Qt::Key_Up, Ctrl, {Action::Resize, 0, 1}},
    KeyCase{Qt::Key_Right, CtrlShift, {Action::Resize, -1, 0}},
    KeyCase{Qt::Key_Up, CtrlShift, {Action::Resize, 0, -1}},
    KeyCase{Qt::Key_Right, Qt::AltModifier, {}},
    KeyCase{Qt::Key_Return, None, {Action::HandOver}},
    KeyCase{Qt::Key_Enter, Qt::KeypadModifier, {Action::HandOver}},
    KeyCase{Qt::Key_Return, Ctrl, {}},
    KeyCase{Qt::Key_C, Ctrl, {Action::Copy}},
    KeyCase{Qt::Key_S, Ctrl, {Action::Save}},
    KeyCase{Qt::Key_Z, Ctrl, {Action::Undo}},
    KeyCase{Qt::Key_Y, Ctrl, {Action::Redo}},
    KeyCase{Qt::Key_Z, CtrlShift, {}},
    KeyCase{Qt::Key_C, None, {Action::CopyColour}},
    KeyCase{Qt::Key_C, Shift, {Action::CopyColour}},
    KeyCase{Qt::Key_C, Qt::AltModifier, {}},
    KeyCase{Qt::Key_S, None, {}},
    KeyCase{Qt::Key_Escape, None, {Action::End}},
    KeyCase{Qt::Key_Escape, Shift, {Action::End}},
    KeyCase{Qt::Key_Space, None, {}}));

struct FrameCase {
    const char* name;
    Frame frame;
    int dx, dy;
    Frame result;
};

class KeyboardMove : public ::testing::TestWithParam<FrameCase> {};

TEST_P(KeyboardMove, FollowsTheKeysAndStopsAtEachEdge)
{
    const FrameCase c = GetParam();
    EXPECT_EQ(CaptureKeys::moved(c.frame, c.dx, c.dy, QSizeF(800, 600)), c.result);
}

INSTANTIATE_TEST_SUITE_P(Frames, KeyboardMove, ::testing::Values(
    FrameCase{"right_by_one", {100, 100, 200, 100}, 1, 0, {101, 100, 200, 100}},
    FrameCase{"up_by_ten", {100, 100, 200, 100}, 0, -10, {100, 90, 200, 100}},
    FrameCase{"left_edge", {5, 100, 200, 100}, -10, 0, {0, 100, 200, 100}},
    FrameCase{"top_edge", {100, 0, 200, 100}, 0, -1, {100, 0, 200, 100}},
    FrameCase{"right_edge", {595, 100, 200, 100}, 10, 0, {600, 100, 200, 100}},
    FrameCase{"bottom_edge", {100, 499, 200, 100}, 0, 1, {100, 500, 200, 100}},
    FrameCase{"fractional_frame_lands_on_the_edge", {599.5f, 10.25f, 200, 100}, 1, 0, {600, 10.25f, 200, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

class KeyboardResize : public ::testing::TestWithParam<FrameCase> {};

TEST_P(KeyboardResize, MovesTheRightOrBottomEdgeWithinTheDesktop)
{
    const FrameCase c = GetParam();
    EXPECT_EQ(CaptureKeys::resized(c.frame, c.dx, c.dy, QSizeF(800, 600)), c.result);
}

INSTANTIATE_TEST_SUITE_P(Frames, KeyboardResize, ::testing::Values(
    FrameCase{"wider", {100, 100, 200, 100}, 1, 0, {100, 100, 201, 100}},
    FrameCase{"taller", {100, 100, 200, 100}, 0, 1, {100, 100, 200, 101}},
    FrameCase{"narrower", {100, 100, 200, 100}, -1, 0, {100, 100, 199, 100}},
    FrameCase{"shorter", {100, 100, 200, 100}, 0, -1, {100, 100, 200, 99}},
    FrameCase{"growing_stops_at_the_right_edge", {600, 100, 200, 100}, 1, 0, {600, 100, 200, 100}},
    FrameCase{"growing_stops_at_the_bottom_edge", {100, 500, 200, 100}, 0, 1, {100, 500, 200, 100}},
    FrameCase{"fractional_right_edge_meets_the_edge", {600.5f, 100, 199, 100}, 1, 0, {600.5f, 100, 199.5f, 100}},
    // A handle drag may have carried the frame beyond the desktop: growing
    // never shrinks it.
    FrameCase{"beyond_the_edge_stays", {700, 100, 150, 100}, 1, 0, {700, 100, 150, 100}},
    FrameCase{"shrinking_keeps_one_pixel", {100, 100, 1, 100}, -1, 0, {100, 100, 1, 100}},
    FrameCase{"an_empty_frame_grows", {100, 100, 0, 0}, 0, 1, {100, 100, 0, 1}},
    FrameCase{"an_empty_frame_stays_empty_when_shrunk", {100, 100, 0, 0}, -1, 0, {100, 100, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- monitors -------------------------------------------------------------------

// Two monitors of different sizes side by side, tops aligned; below the right
// one lies a part of the desktop that no monitor shows.
const QRect Left(0, 0, 1280, 1024);
const QRect Right(1280, 0, 1024, 768);
const QList<QRect> Monitors = {Left, Right};
const QRect TwoMonitors(0, 0, 2304, 1024);

TEST(MonitorLayout, TheMonitorOfAPointIsTheOneHoldingItElseTheNearest)
{
    struct { QPoint p; QRect monitor; } cases[] = {
        {{0, 0}, Left}, {{1279, 1023}, Left}, {{1280, 0}, Right}, {{2303, 767}, Right},
        // Under the shorter monitor, where no monitor shows the desktop: the nearest.
        {{2000, 900}, Right},  // 133 px under the right monitor, 721 px right of the left one
        {{1290, 1000}, Left},  // 11 px right of the left monitor, 233 px under the right one
        {{2300, 1023}, Right},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorLayout::monitorAt(Monitors, c.p, TwoMonitors), c.monitor) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(MonitorLayout::monitorAt({}, {5, 5}, TwoMonitors), TwoMonitors);
}

TEST(MonitorLayout, TheToolbarsCornerIsTheFramesLastPixel)
{
    EXPECT_EQ(MonitorLayout::bottomRightPixel(Frame{100, 100, 200, 100}), QPoint(299, 199));
    EXPECT_EQ(MonitorLayout::bottomRightPixel(Frame{1200, 10, 80, 10}), QPoint(1279, 19)) << "the left monitor's";
    EXPECT_EQ(MonitorLayout::bottomRightPixel(Frame{100, 100, 0, 0}), QPoint(100, 100));
}

const float Bar = 3620 / 15.0f; // the toolbar's width

struct ToolbarCase {
    const char* name;
    Frame frame;
    QRect monitor;
    QPointF position;
};

class ToolbarOnAMonitor : public ::testing::TestWithParam<ToolbarCase> {};

TEST_P(ToolbarOnAMonitor, StandsBesideTheFrameInsideTheMonitor)
{
    const ToolbarCase c = GetParam();
    const QSizeF bar(3620 / 15.0, 26);
    EXPECT_EQ(MonitorLayout::toolbarPosition(c.frame, bar, c.monitor), c.position);
}

INSTANTIATE_TEST_SUITE_P(Placements, ToolbarOnAMonitor, ::testing::Values(
    // As on one screen: right-aligned, 4 px under the frame.
    ToolbarCase{"under_on_the_left", {100, 100, 300, 200}, Left, {400 - Bar, 304}},
    ToolbarCase{"under_on_the_right", {1500, 100, 300, 200}, Right, {1800 - Bar, 304}},
    // The right monitor ends at 768 although the desktop goes on to 1024.
    ToolbarCase{"inside_at_the_right_monitors_bottom", {1500, 600, 300, 150}, Right, {1800 - Bar, 720}},
    ToolbarCase{"under_at_the_same_height_on_the_left", {900, 600, 300, 150}, Left, {1200 - Bar, 754}},
    ToolbarCase{"room_to_the_pixel_counts", {1500, 600, 300, 138}, Right, {1800 - Bar, 742}},
    // A frame narrower than the bar at the seam: the bar stays on the right
    // monitor rather than reaching over onto the left one.
    ToolbarCase{"at_the_seam", {1290, 100, 60, 40}, Right, {1280, 144}},
    ToolbarCase{"at_the_desktops_left_edge", {5, 100, 60, 40}, Left, {0, 144}},
    // A handle drag may carry a frame beyond the monitor's right edge.
    ToolbarCase{"frame_beyond_the_right_edge", {2200, 100, 300, 100}, Right, {2304 - Bar, 204}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonitorLayout, TheOptionsBarGoesOverTheToolbarWhereTheMonitorEnds)
{
    const float height = 560 / 15.0f;
    EXPECT_EQ(MonitorLayout::optionsBarTop(304, 26, Right), 304 + 26 + 3);
    EXPECT_EQ(MonitorLayout::optionsBarTop(720, 26, Right), 720 - height - 3) << "the right monitor ends at 768";
    EXPECT_EQ(MonitorLayout::optionsBarTop(720, 26, Left), 720 + 26 + 3) << "the left one has room";
}

struct LoupeCase {
    const char* name;
    QPoint pointer;
    QRect monitor;
    QPoint position;
};

class LoupePlacement : public ::testing::TestWithParam<LoupeCase> {};

const QSize LoupeSize(122, 170);

TEST_P(LoupePlacement, BesideThePointerFlippedAtTheEdgesOnItsMonitor)
{
    const LoupeCase c = GetParam();
    const QPoint p = MonitorLayout::loupePosition(c.pointer, LoupeSize, c.monitor, 20);
    EXPECT_EQ(p, c.position);
    const QRect loupe(p, LoupeSize);
    EXPECT_TRUE(c.monitor.contains(loupe)) << "on the monitor";
    EXPECT_FALSE(loupe.contains(c.pointer)) << "the pointer's pixel stays in sight";
}

INSTANTIATE_TEST_SUITE_P(Corners, LoupePlacement, ::testing::Values(
    LoupeCase{"middle", {600, 500}, Left, {620, 520}},
    LoupeCase{"top_left_corner", {0, 0}, Left, {20, 20}},
    LoupeCase{"top_right_corner", {1279, 0}, Left, {1279 - 20 - 122, 20}},
    LoupeCase{"bottom_left_corner", {0, 1023}, Left, {20, 1023 - 20 - 170}},
    LoupeCase{"bottom_right_corner", {1279, 1023}, Left, {1279 - 20 - 122, 1023 - 20 - 170}},
    LoupeCase{"just_fits_right_and_below", {1280 - 20 - 122, 1024 - 20 - 170}, Left, {1280 - 122, 1024 - 170}},
    LoupeCase{"one_pixel_short_on_the_right", {1280 - 20 - 122 + 1, 100}, Left, {1280 - 20 - 122 + 1 - 20 - 122, 120}},
    // Near the seam the loupe stays on the pointer's monitor.
    LoupeCase{"left_of_the_seam", {1270, 300}, Left, {1270 - 20 - 122, 320}},
    LoupeCase{"right_of_the_seam", {1282, 300}, Right, {1302, 320}},
    LoupeCase{"right_monitors_bottom_right", {2303, 767}, Right, {2303 - 20 - 122, 767 - 20 - 170}},
    LoupeCase{"right_monitors_top_left", {1280, 0}, Right, {1300, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonitorLayout, TheLoupeNeverCoversThePointersPixelAnywhereOnTheMonitor)
{
    for (const QRect& monitor : Monitors)
        for (int y = monitor.top(); y <= monitor.bottom(); y += 7)
            for (int x = monitor.left(); x <= monitor.right(); x += 7) {
                const QRect loupe(MonitorLayout::loupePosition({x, y}, LoupeSize, monitor, 20), LoupeSize);
                ASSERT_TRUE(monitor.contains(loupe)) << x << "," << y;
                ASSERT_FALSE(loupe.contains(QPoint(x, y))) << x << "," << y;
            }
}

// --- colour text ------------------------------------------------------------------

TEST(PixelColour, HexCaptionIsHashAndSixUpperCaseDigitsRedFirst)
{
    struct { qint32 colour; const char* text; } cases[] = {
        {0x000000, "#000000"}, {0xFFFFFF, "#FFFFFF"}, {0x0000FF, "#FF0000"}, {0x00FF00, "#00FF00"},
        {0xFF0000, "#0000FF"}, {0x332211, "#112233"}, {0x0A0B0C, "#0C0B0A"}, {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelColour::hexCaption(c.colour), QString::fromLatin1(c.text)) << c.colour;
}

}
