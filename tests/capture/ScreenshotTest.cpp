// The capture window driven through its window with simulated mouse and keys,
// over a known picture in the screen's place.
#include "CaptureFixture.h"
#include "CaptureMouse.h"
#include "PaintLog.h"
#include "QtPrinters.h"

#include "capture/CaptureToolbar.h"
#include "capture/SelectionHandle.h"
#include "capture/ToolButton.h"
#include "output/ExcelPropertyBag.h"
#include "platform/Clipboard.h"
#include "platform/ScreenPointer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>

using SelectionGeometry::Frame;
using namespace CaptureMouse;

namespace {

class CaptureWindow : public CaptureFixture
{
protected:
    // A selection drawn with the left button from `a` to `b`.
    Screenshot* openWithSelection(QPoint a, QPoint b)
    {
        Screenshot* w = open();
        drag(w, a, b);
        return w;
    }

    static QPoint handleCentre(Screenshot* w, int i) { return w->Image1[size_t(i)]->geometry().topLeft() + QPoint(1, 1); }

    static QImage rgb(QImage img)
    {
        img.setDevicePixelRatio(1.0);
        return img.convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(CaptureWindow, LoadGrabsTheScreenBeforeShowingAndStartsTheHistory)
{
    Screenshot* w = open();
    EXPECT_EQ(grabs, 1);
    EXPECT_FALSE(visibleDuringGrab) << "the grab must not contain the capture window";
    EXPECT_EQ(w->geometry(), QRect(QPoint(0, 0), screenSize()));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w->windowTitle(), "Screenshot");
    EXPECT_EQ(w->Picture, picture);
    EXPECT_EQ(w->Mode, "draw");
    EXPECT_FALSE(w->ToolActive);
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Cross);
    EXPECT_FALSE(w->Picture1->isVisible());
    EXPECT_EQ(w->Picture1->y(), -w->Picture1->height());

    EXPECT_EQ(w->HistoryCount, 1);
    EXPECT_EQ(w->HistoryTop, 1);
    ASSERT_EQ(w->History.size(), 2u);
    ASSERT_TRUE(w->PictureBag) << "snapshot 1 is stored once the first frame is out";
    EXPECT_EQ(ExcelPropertyBag().ReadP(w->History[1]), picture);
}

TEST_F(CaptureWindow, ShowingAgainOnlyBringsTheOpenCaptureForward)
{
    Screenshot* w = open();
    drag(w, {100, 100}, {200, 150});
    for (int tick = 0; tick < 50; ++tick) // half a second of held keys
        EXPECT_EQ(Screenshot::showModeless(slot), w);
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(w->Shape1(), (Frame{100, 100, 100, 50}));
    int captures = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        captures += qobject_cast<Screenshot*>(top) && top->isVisible();
    EXPECT_EQ(captures, 1);

    // After the end the next one starts over from a new grab, even before the
    // old window is gone.
    w->Form_KeyPress(27);
    picture = knownPicture(screenSize()).mirrored(true, false);
    Screenshot* again = Screenshot::showModeless(slot);
    EXPECT_NE(again, w);
    EXPECT_EQ(grabs, 2);
    EXPECT_EQ(again->Picture, picture);
    EXPECT_EQ(again->Mode, "draw");
    EXPECT_EQ(again->HistoryCount, 1);
    EXPECT_EQ(again->HistoryTop, 1);
    EXPECT_EQ(again->Shape1(), Frame{});
    EXPECT_EQ(again->SelectionBegun, 0);
}

struct DrawCase {
    QPoint from, to;
    Frame frame;
    const char* caption;
};

void PrintTo(const DrawCase& c, std::ostream* os)
{
    PrintTo(c.from, os);
    *os << " to ";
    PrintTo(c.to, os);
}

class DrawSelection : public CaptureWindow, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawSelection, FrameLabelsHandlesAndToolbarFollowTheDrag)
{
    const DrawCase c = GetParam();
    Screenshot* w = open();
    press(w, c.from);
    move(w, c.to);
    // While the button is held: still drawing, decorations shown, toolbar away.
    EXPECT_EQ(w->Mode, "draw");
    EXPECT_EQ(w->Shape1(), c.frame);
    EXPECT_TRUE(w->shape1Visible());
    EXPECT_TRUE(w->LblPos->isVisible());
    EXPECT_FALSE(w->Picture1->isVisible());
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Cross);
    release(w, c.to);

    EXPECT_EQ(w->Mode, "move");
    EXPECT_EQ(w->StartX, c.frame.Left);
    EXPECT_EQ(w->StartY, c.frame.Top);
    EXPECT_EQ(w->LblPos->text(), c.caption);
    const QPoint topLeft(int(c.frame.Left), int(c.frame.Top));
    EXPECT_EQ(w->LblPos->pos(), topLeft + QPoint(2, 2));
    EXPECT_EQ(w->lblInfo->pos(), QPoint(topLeft.x() + 2, w->LblPos->geometry().bottom() + 1 + 2));
    EXPECT_TRUE(w->lblInfo->text().startsWith("RGB("));
    for (int i = 0; i < SelectionGeometry::HandleCount; ++i) {
        const QPointF p = SelectionGeometry::handlePosition(i, c.frame, QSizeF(4, 4));
        EXPECT_EQ(w->Image1[size_t(i)]->geometry(),
                  QRect(SelectionGeometry::roundHalfEven(p.x()), SelectionGeometry::roundHalfEven(p.y()), 4, 4)) << i;
        EXPECT_TRUE(w->Image1[size_t(i)]->isVisible());
    }
    EXPECT_TRUE(w->Picture1->isVisible());
    EXPECT_EQ(w->Picture1->geometry(),
              QRect(SelectionGeometry::roundHalfEven(c.frame.right() - 3620 / 15.0), int(c.frame.bottom()) + 4, 241, 26));
}

INSTANTIATE_TEST_SUITE_P(FourDirections, DrawSelection, ::testing::Values(
    DrawCase{{300, 200}, {500, 350}, {300, 200, 200, 150}, "200x150"},
    DrawCase{{500, 200}, {300, 350}, {300, 200, 200, 150}, "200x150"},
    DrawCase{{300, 350}, {500, 200}, {300, 200, 200, 150}, "200x150"},
    DrawCase{{500, 350}, {300, 200}, {300, 200, 200, 150}, "200x150"},
    DrawCase{{400, 100}, {401, 101}, {400, 100, 1, 1}, "1x1"}));

TEST_F(CaptureWindow, ADragAlongTheStartRowKeepsThePreviousFrame)
{
    Screenshot* w = open();
    press(w, {100, 100});
    move(w, {150, 130});
    move(w, {150, 100});
    EXPECT_EQ(w->Shape1(), (Frame{100, 100, 50, 30}));
    move(w, {100, 160});
    EXPECT_EQ(w->Shape1(), (Frame{100, 100, 50, 30}));
    EXPECT_EQ(w->LblPos->text(), "50x30");
    release(w, {100, 160});
}

TEST_F(CaptureWindow, AClickWithoutMovementLeavesAnEmptySelectionThatTheNextPressReplaces)
{
    Screenshot* w = open();
    click(w, {300, 200});
    EXPECT_EQ(w->Mode, "move");
    EXPECT_EQ(w->Shape1(), (Frame{300, 200, 0, 0}));
    EXPECT_TRUE(w->Picture1->isVisible());
    EXPECT_EQ(w->Picture1->pos(), QPoint(59, 204)); // right-aligned under the point: 300 - 241.33

    // The same point lies outside the empty selection: a new one begins there.
    drag(w, {300, 200}, {350, 260});
    EXPECT_EQ(w->Shape1(), (Frame{300, 200, 50, 60}));
    EXPECT_EQ(w->SelectionBegun, 1);
    EXPECT_EQ(w->Mode, "move");
}

// Points and places on the right or bottom are given from the screen's edge.
constexpr int FromEnd = 10000;

struct MoveCase {
    QPoint to;       // x or y above FromEnd / 2: that far left of (above) the screen's edge
    float left, top; // -1: against the right (bottom) edge of the screen
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << "to ";
    PrintTo(c.to, os);
}

class MoveSelection : public CaptureWindow, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveSelection, FollowsThePointerAndStopsAtEachScreenEdge)
{
    const MoveCase c = GetParam();
    const QSize screen = screenSize();
    const QPoint to(c.to.x() > FromEnd / 2 ? screen.width() - (c.to.x() - FromEnd) : c.to.x(),
                    c.to.y() > FromEnd / 2 ? screen.height() - (c.to.y() - FromEnd) : c.to.y());
    const float left = c.left < 0 ? float(screen.width() - 200) : c.left;
    const float top = c.top < 0 ? float(screen.height() - 100) : c.top;
    Screenshot* w = openWithSelection({100, 100}, {300, 200});
    press(w, {150, 150});
    EXPECT_EQ(w->PressX, 150);
    EXPECT_FALSE(w->Picture1->isVisible());
    move(w, to);
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::SizeAll);
    release(w, to);
    const Frame moved{left, top, 200, 100};
    EXPECT_EQ(w->Shape1(), moved);
    EXPECT_EQ(w->StartX, left);
    EXPECT_EQ(w->StartY, top);
    EXPECT_EQ(w->LblPos->text(), "200x100");
    EXPECT_EQ(w->LblPos->pos(), QPoint(int(left) + 2, int(top) + 2));
    EXPECT_TRUE(w->Picture1->isVisible());

    // A second drag continues from where the first one left the frame.
    const QPoint inside(int(left) + 10, int(top) + 10);
    drag(w, inside, inside + QPoint(-5, -5));
    EXPECT_EQ(w->Shape1(), SelectionGeometry::movedFrame(moved, left, top, float(inside.x()), float(inside.y()),
                                                         float(inside.x() - 5), float(inside.y() - 5), QSizeF(screen)));
}

// Pressed at (150, 150) in the frame from (100, 100) to (300, 200).
INSTANTIATE_TEST_SUITE_P(Edges, MoveSelection, ::testing::Values(
    MoveCase{{200, 180}, 150, 130},
    MoveCase{{50, 150}, 0, 100},               // left
    MoveCase{{150, 20}, 100, 0},               // top
    MoveCase{{FromEnd + 40, 150}, -1, 100},    // right
    MoveCase{{150, FromEnd + 10}, 100, -1},    // bottom
    MoveCase{{5, 5}, 0, 0},
    MoveCase{{FromEnd + 5, FromEnd + 5}, -1, -1}));

struct HandleCase {
    int index;
    QPoint to;    // a valid place
    Frame frame;  // the frame there
    QPoint cross; // across the opposite edge: the frame stays
};

void PrintTo(const HandleCase& c, std::ostream* os)
{
    *os << "handle " << c.index << " to ";
    PrintTo(c.to, os);
}

class ResizeSelection : public CaptureWindow, public ::testing::WithParamInterface<HandleCase> {};

// The selection from (100, 100) to (300, 200) resized with one handle.
TEST_P(ResizeSelection, TheHandlesEdgesFollowTheCursorAndStopAtTheOppositeEdge)
{
    const HandleCase c = GetParam();
    Screenshot* w = openWithSelection({100, 100}, {300, 200});
    w->HistoryTop = 3; // redo entries that a new frame drops
    w->History.resize(4);
    const QPoint grip = handleCentre(w, c.index);
    press(w, grip);
    EXPECT_EQ(w->HandleState, "Start");
    EXPECT_FALSE(w->Picture1->isVisible());
    EXPECT_EQ(w->HistoryTop, 1);
    EXPECT_EQ(w->History.size(), 2u);
    EXPECT_EQ(ScreenPointer::current(), SelectionGeometry::handlePointer(c.index));

    move(w, c.to);
    EXPECT_EQ(w->Shape1(), c.frame);
    EXPECT_EQ(w->LblPos->text(), SelectionGeometry::sizeCaption(c.frame));
    if (c.index % 2 == 0) { // a corner handle follows the cursor on both axes
        EXPECT_TRUE(w->Image1[size_t(c.index)]->geometry().adjusted(-1, -1, 1, 1).contains(c.to))
            << "the dragged handle stays under the cursor";
    }

    move(w, c.cross);
    EXPECT_EQ(w->Shape1(), c.frame) << "a negative size is not applied";
    move(w, c.to);
    release(w, c.to);
    EXPECT_EQ(w->Shape1(), c.frame);
    EXPECT_EQ(w->HandleState, "Stop");
    EXPECT_EQ(w->StartX, c.frame.Left);
    EXPECT_EQ(w->StartY, c.frame.Top);
    EXPECT_TRUE(w->Picture1->isVisible());
    EXPECT_EQ(w->Picture1->pos(),
              QPoint(SelectionGeometry::roundHalfEven(c.frame.right() - 3620 / 15.0), int(c.frame.bottom()) + 4));
    EXPECT_EQ(w->Mode, "move");
}

INSTANTIATE_TEST_SUITE_P(AllEight, ResizeSelection, ::testing::Values(
    HandleCase{0, {80, 90}, {82, 92, 220, 110}, {320, 90}},
    HandleCase{1, {150, 60}, {100, 62, 200, 140}, {150, 230}},
    HandleCase{2, {350, 60}, {100, 62, 252, 140}, {60, 60}},
    HandleCase{3, {50, 150}, {52, 100, 250, 100}, {340, 150}},
    HandleCase{4, {50, 260}, {52, 100, 250, 160}, {50, 80}},
    HandleCase{5, {150, 260}, {100, 100, 200, 160}, {150, 80}},
    HandleCase{6, {350, 260}, {100, 100, 250, 160}, {80, 80}},
    HandleCase{7, {350, 150}, {100, 100, 250, 100}, {60, 150}}));

TEST_F(CaptureWindow, HandlesDoNothingWhileDrawingOrOverAnnotations)
{
    Screenshot* w = open();
    w->Image1_MouseDown(6, 1); // no selection yet
    w->Image1_MouseMove(6, 1, QPointF(50, 50));
    EXPECT_NE(w->HandleState, "Start");
    EXPECT_EQ(w->Shape1(), Frame{});

    drag(w, {100, 100}, {300, 200});
    w->ToolActive = true; // a tool with one annotation drawn
    w->HistoryCount = 2;
    w->HistoryTop = 2;
    w->History.resize(3);
    drag(w, handleCentre(w, 6), {400, 300});
    EXPECT_EQ(w->Shape1(), (Frame{100, 100, 200, 100}));
    EXPECT_TRUE(w->ToolActive);
    EXPECT_EQ(w->HistoryCount, 2);
    EXPECT_EQ(w->History.size(), 3u);

    // A tool without annotations gives way to the handle.
    w->HistoryCount = 1;
    drag(w, handleCentre(w, 6), {400, 300});
    EXPECT_FALSE(w->ToolActive);
    EXPECT_EQ(w->Shape1(), (Frame{100, 100, 300, 200}));
    EXPECT_EQ(w->HistoryTop, 1);
}

TEST_F(CaptureWindow, RightClickClearsTheSelectionThenTheNextOneEnds)
{
    Screenshot* w = openWithSelection({100, 100}, {300, 200});
    click(w, {150, 150}, Qt::RightButton);
    ASSERT_FALSE(ended());
    EXPECT_EQ(w->Mode, "draw");
    EXPECT_EQ(w->SelectionBegun, 1);
    EXPECT_FALSE(w->shape1Visible());
    EXPECT_EQ(w->Shape1(), (Frame{150, 150, 0, 0}));
    EXPECT_FALSE(w->LblPos->isVisible());
    EXPECT_FALSE(w->lblInfo->isVisible());
    EXPECT_TRUE(std::none_of(w->Image1.begin(), w->Image1.end(), [](QWidget* h) { return h->isVisible(); }));
    EXPECT_FALSE(w->Picture1->isVisible());

    ScreenPointer::set(ScreenPointer::Cross);
    click(w, {400, 400}, Qt::RightButton);
    EXPECT_TRUE(ended());
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);
}

TEST_F(CaptureWindow, RightClickOutsideClearsAndOnAFreshCaptureEnds)
{
    Screenshot* w = openWithSelection({100, 100}, {300, 200});
    click(w, {500, 500}, Qt::MiddleButton); // any button outside clears
    EXPECT_EQ(w->Mode, "draw");
    EXPECT_EQ(w->SelectionBegun, 1);
    ASSERT_FALSE(ended());
    w->Form_KeyPress(27);
    ASSERT_TRUE(ended());

    open();
    click(slot, {10, 10}, Qt::RightButton);
    EXPECT_TRUE(ended()) << "with nothing cleared before, a right-click ends the capture";
}

TEST_F(CaptureWindow, EscEndsTheCaptureAtAnyMoment)
{
    const std::vector<std::pair<const char*, std::function<void(Screenshot*)>>> moments = {
        {"before any selection", [](Screenshot*) {}},
        {"while drawing", [](Screenshot* w) { press(w, {100, 100}); move(w, {200, 200}); }},
        {"with a selection", [](Screenshot* w) { drag(w, {100, 100}, {200, 200}); }},
        {"while moving", [](Screenshot* w) { drag(w, {100, 100}, {200, 200}); press(w, {150, 150}); move(w, {160, 160}); }},
        {"while resizing", [](Screenshot* w) { drag(w, {100, 100}, {200, 200}); press(w, {199, 199}); move(w, {250, 250}); }},
    };
    for (const auto& [name, reach] : moments) {
        Screenshot* w = open();
        reach(w);
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(ended()) << name;
        EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default) << name;
        CaptureMouse::reset();
    }
}

TEST_F(CaptureWindow, DoubleClickInsideCopiesExactlyTheSelectedPixelsAndEnds)
{
    QGuiApplication::clipboard()->setText("before");
    Screenshot* w = openWithSelection({100, 100}, {301, 181});
    doubleClick(w, {150, 120}); // over the labels, which must not be in the copy
    EXPECT_TRUE(ended());
    const QImage copied = Clipboard::image();
    ASSERT_EQ(copied.size(), QSize(201, 81));
    EXPECT_EQ(rgb(copied), rgb(picture.copy(100, 100, 201, 81)));
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);
}

TEST_F(CaptureWindow, DoubleClickOutsideTheSelectionDoesNothing)
{
    QGuiApplication::clipboard()->setText("before");
    Screenshot* w = open();
    doubleClick(w, {50, 50}); // no selection at all
    EXPECT_FALSE(ended());
    drag(w, {100, 100}, {300, 200});
    doubleClick(w, {400, 400});
    EXPECT_FALSE(ended());
    EXPECT_EQ(w->Mode, "move");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(CaptureWindow, EmptyCopyStillReplacesTheClipboard)
{
    Screenshot* w = openWithSelection({100, 100}, {300, 200});
    QGuiApplication::clipboard()->setText("before");
    w->ScrnCap(120, 130, 120, 180);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(Clipboard::image().isNull());
    EXPECT_FALSE(w->shape1Visible());
    EXPECT_FALSE(w->LblPos->isVisible());

    w->ScrnCap(120, 130, 150, 140);
    EXPECT_EQ(rgb(Clipboard::image()), rgb(picture.copy(120, 130, 30, 10)));
}

TEST_F(CaptureWindow, ColourLabelReadsTheFrozenPictureUnderThePointer)
{
    Screenshot* w = open();
    move(w, {37, 300});
    EXPECT_EQ(w->lblInfo->text(), "RGB(37,44,1)"); // 300 = 256 + 44
    EXPECT_EQ(w->EndX, 37);
    EXPECT_EQ(w->EndY, 300);
    w->Form_KeyPress(27);
    ASSERT_TRUE(ended());

    picture = knownPicture(QSize(400, 300)); // a grab smaller than the window
    w = open();
    move(w, {500, 400});
    EXPECT_EQ(w->lblInfo->text(), "RGB(-1,0,0)");
}

TEST_F(CaptureWindow, ToolbarFollowsItsDesignedLayout)
{
    Screenshot* w = openWithSelection({300, 100}, {600, 300});
    CaptureToolbar* bar = w->Picture1;
    EXPECT_EQ(bar->size(), QSize(241, 26));
    std::vector<ToolButton*> buttons(bar->Image2.begin(), bar->Image2.end());
    std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList order;
    for (ToolButton* b : buttons) {
        order << b->toolTip();
        EXPECT_EQ(b->size(), QSize(16, 16));
        EXPECT_EQ(b->y(), 5); // 75 twips
    }
    EXPECT_EQ(order, QStringList({"添加矩形", "添加椎圆", "添加文字", "添加箭头", "撤销", "重做", "保存", "退出截屏", "复制退出"}));
    EXPECT_EQ(bar->Image2[2]->x(), 163); // 2440 twips
    EXPECT_EQ(bar->Image2[1]->x(), 218); // 3270 twips

    // Hover frames: one at a time, none over the background.
    const QPoint barAt = bar->pos();
    move(w, barAt + bar->Image2[2]->geometry().center());
    EXPECT_TRUE(bar->shape3Visible(2));
    move(w, barAt + bar->Image2[6]->geometry().center());
    EXPECT_TRUE(bar->shape3Visible(6));
    EXPECT_FALSE(bar->shape3Visible(2));
    move(w, barAt + QPoint(100, 23));
    EXPECT_FALSE(bar->shape3Visible(6));
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Arrow);

    // A press on the bar is not a press on the picture.
    click(w, barAt + bar->Image2[7]->geometry().center());
    EXPECT_EQ(w->LastButton, 7);
    EXPECT_EQ(w->Shape1(), (Frame{300, 100, 300, 200}));
    EXPECT_FALSE(ended());

    click(w, barAt + bar->Image2[3]->geometry().center()); // "退出截屏"
    EXPECT_TRUE(ended());
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);
}

TEST_F(CaptureWindow, EveryToolbarButtonShowsItsOwnIcon)
{
    Screenshot* w = openWithSelection({300, 100}, {600, 300});
    QSet<QByteArray> looks;
    for (ToolButton* b : w->Picture1->Image2) {
        const QImage face = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int inked = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                inked += face.pixel(x, y) != face.pixel(0, 0);
        EXPECT_GT(inked, 10) << b->toolTip().toStdString() << " shows no icon";
        looks.insert(QByteArray(reinterpret_cast<const char*>(face.constBits()), face.sizeInBytes()));
    }
    EXPECT_EQ(looks.size(), qsizetype(w->Picture1->Image2.size()));
}

TEST_F(CaptureWindow, ToolbarGoesInsideTheFrameNearTheBottomAndStopsAtTheLeftEdge)
{
    const int bottom = screenSize().height() - 10; // no room for 4 + 26 px under it
    Screenshot* w = openWithSelection({300, bottom - 90}, {500, bottom});
    EXPECT_EQ(w->Picture1->pos(), QPoint(259, bottom - 26 - 4));
    drag(w, {300, bottom - 230}, {500, bottom - 20}); // exactly enough room: under it
    EXPECT_EQ(w->Picture1->pos(), QPoint(259, bottom - 20 + 4));
    w->Form_KeyPress(27);
    ASSERT_TRUE(ended());

    w = openWithSelection({5, 100}, {60, 150}); // narrower than the bar, at the left
    EXPECT_EQ(w->Picture1->pos(), QPoint(0, 154));
}

TEST_F(CaptureWindow, APointerMoveRepaintsOnlyWhatChanged)
{
    PaintLog log;
    Screenshot* w = open();
    press(w, {100, 100});
    move(w, {300, 200});
    QCoreApplication::processEvents();
    w->installEventFilter(&log);
    move(w, {310, 215});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !log.painted.isEmpty(); }));
    release(w, {310, 215});

    // Both outlines, and nothing of the inside.
    EXPECT_TRUE(log.painted.contains(QPoint(299, 150))) << "old right edge";
    EXPECT_TRUE(log.painted.contains(QPoint(309, 150))) << "new right edge";
    EXPECT_FALSE(log.painted.contains(QPoint(200, 160))) << "the inside did not change";
    qint64 area = 0;
    for (const QRect& r : log.painted)
        area += qint64(r.width()) * r.height();
    EXPECT_LT(area, qint64(screenSize().width()) * screenSize().height() / 20);
}

}
