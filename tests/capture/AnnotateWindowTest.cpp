// The annotations in the real capture window, driven through its toolbar, its
// options bar and the picture with simulated mouse and keys, over a known
// picture in the screen's place.
#include "AnnotateFixture.h"
#include "CaptureMouse.h"
#include "PaintLog.h"
#include "QtPrinters.h"

#include "annotate/ColourSwatch.h"
#include "annotate/ComboFace.h"
#include "annotate/OptionsPanel.h"
#include "annotate/TextEntryBox.h"
#include "annotate/TextFont.h"
#include "capture/CaptureToolbar.h"
#include "capture/PixelColour.h"
#include "capture/SelectionHandle.h"
#include "capture/ToolbarLayout.h"
#include "capture/ToolButton.h"
#include "platform/Clipboard.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace CaptureMouse;

namespace {

// The toolbar's buttons.
constexpr int UndoButton = ToolbarLayout::Undo;
constexpr int RedoButton = ToolbarLayout::Redo;
constexpr int ArrowButton = ToolbarLayout::ArrowTool;
constexpr int TextButton = ToolbarLayout::TextTool;
constexpr int EllipseButton = ToolbarLayout::EllipseTool;
constexpr int RectangleButton = ToolbarLayout::RectangleTool;

const QRgb Red = qRgb(255, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// Selection from (100, 100) to (400, 300): the frame Left 100, Top 100, Width
// 300, Height 200.
const QPoint SelA(100, 100);
const QPoint SelB(400, 300);

class Annotate : public AnnotateFixture
{
protected:
    Screenshot* openSelected() { return openWithSelection(SelA, SelB); }
};

TEST_F(Annotate, ARectangleIsRedBeforeAnyChoiceAndWhiteAfterSwatch8)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, RectangleButton);
    EXPECT_TRUE(w->ToolActive);
    EXPECT_EQ(w->CurrentTool, "添加矩形");
    EXPECT_EQ(w->Picture2->Pcolor[16]->backColor(), 0x0000FF);

    drag(w, {150, 150}, {250, 200});
    QImage expected = withOutline(start, QRect(QPoint(150, 150), QPoint(250, 200)), Red);
    EXPECT_TRUE(samePixels(w->Picture, expected));
    EXPECT_FALSE(w->Drawing);
    EXPECT_EQ(w->HistoryCount, 2);
    EXPECT_EQ(w->HistoryTop, 2);
    EXPECT_EQ(w->Shape1(), (SelectionGeometry::Frame{100, 100, 300, 200})) << "drawing leaves the selection";

    clickSwatch(w, 8);
    EXPECT_EQ(w->Picture2->Pcolor[16]->backColor(), 0xFFFFFF);
    // Dragged past the frame's top-right corner: the end stops on it.
    drag(w, {300, 250}, {520, 40});
    expected = withOutline(expected, QRect(QPoint(300, 100), QPoint(400, 250)), White);
    EXPECT_TRUE(samePixels(w->Picture, expected));
    EXPECT_EQ(w->HistoryCount, 3);
}

TEST_F(Annotate, AnEllipseDraggedEitherWayLightsTheSamePixelsInsideItsBox)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, EllipseButton);
    drag(w, {150, 140}, {260, 210});
    const QImage one = plain(w->Picture);
    // Inscribed in the box: it touches the left and top edges, the right and
    // bottom edges stay outside, and the inside is not filled.
    EXPECT_EQ(changedBounds(start, one), QRect(QPoint(150, 140), QPoint(259, 209)));
    EXPECT_EQ(one.pixel(205, 175), start.pixel(205, 175));
    EXPECT_EQ(one.pixel(150, 175), Red);

    clickButton(w, UndoButton);
    EXPECT_TRUE(samePixels(w->Picture, start));
    drag(w, {260, 210}, {150, 140});
    EXPECT_TRUE(samePixels(w->Picture, one));
}

// Presses a tool stroke from `from` through `to`; the table names what is drawn.
struct PreviewCase {
    const char* name;
    int tool;
    QPoint from, to;
};

class Preview : public Annotate, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(Preview, ShowsOnTheScreenOnlyAndTheCommitLightsTheSamePixels)
{
    const PreviewCase c = GetParam();
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, c.tool);
    press(w, c.from);
    const QPoint path[] = {c.from + QPoint(30, 10), QPoint(600, 500), c.from + QPoint(-20, -30), c.to};
    for (const QPoint& p : path) {
        move(w, p);
        EXPECT_TRUE(samePixels(w->Picture, start)) << c.name << ": the preview reached the picture";
        EXPECT_EQ(w->lblInfo->text(), PixelColour::caption(PixelColour::at(w->Picture, float(p.x()), float(p.y()))));
    }
    // Only the picture and the preview: the labels hide while a tool is chosen
    // in this test so that the screen can be read under them.
    w->LblPos->hide();
    w->lblInfo->hide();
    const QImage shown = plain(w->grab().toImage());
    release(w, c.to);
    const QImage committed = plain(w->Picture);
    EXPECT_NE(committed, start) << c.name;

    // Inside the frame the screen showed exactly what is committed now.
    int compared = 0;
    // Away from the frame and its handles.
    for (int y = 103; y < 297; ++y)
        for (int x = 103; x < 397; ++x)
            if (shown.pixel(x, y) != start.pixel(x, y) || committed.pixel(x, y) != start.pixel(x, y)) {
                ++compared;
                EXPECT_EQ(shown.pixel(x, y), committed.pixel(x, y)) << c.name << " at " << x << ", " << y;
            }
    EXPECT_GT(compared, 20) << c.name;
    EXPECT_EQ(w->HistoryCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Preview, ::testing::Values(
    PreviewCase{"rectangle", RectangleButton, {150, 150}, {330, 260}},
    PreviewCase{"ellipse", EllipseButton, {350, 280}, {160, 120}},
    PreviewCase{"arrow", ArrowButton, {150, 250}, {380, 130}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Annotate, APreviewMoveRepaintsTheOldAndNewShapesOnly)
{
    PaintLog log;
    Screenshot* w = openSelected();
    clickButton(w, EllipseButton);
    press(w, {110, 110});
    move(w, {380, 280});
    QCoreApplication::processEvents();
    w->installEventFilter(&log);
    move(w, {390, 290});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !log.painted.isEmpty(); }));
    w->removeEventFilter(&log);
    release(w, {390, 290});

    EXPECT_TRUE(log.painted.contains(QPoint(379, 195))) << "the old ellipse's right end";
    EXPECT_TRUE(log.painted.contains(QPoint(389, 200))) << "the new ellipse's right end";
    EXPECT_FALSE(log.painted.contains(QPoint(250, 200))) << "the middle did not change";
    qint64 area = 0;
    for (const QRect& r : log.painted)
        area += qint64(r.width()) * r.height();
    EXPECT_LT(area, 280 * 180 / 2) << "a thin band along both ellipses, not their box";
}

TEST_F(Annotate, APressOnTheFrameOrOutsideStartsNoStroke)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, RectangleButton);
    for (const QPoint p : {QPoint(100, 150), QPoint(400, 150), QPoint(200, 100), QPoint(200, 300), QPoint(50, 50)}) {
        press(w, p);
        EXPECT_FALSE(w->Drawing) << p.x() << ", " << p.y();
        move(w, {250, 250});
        release(w, {250, 250});
        EXPECT_EQ(w->HistoryCount, 1) << p.x() << ", " << p.y();
        EXPECT_TRUE(samePixels(w->Picture, start));
    }
    EXPECT_EQ(w->Shape1(), (SelectionGeometry::Frame{100, 100, 300, 200}));
    EXPECT_FALSE(ended());
}

TEST_F(Annotate, AClickWithoutMovementCommitsADegenerateShape)
{
    struct Case {
        int tool;
        int changedPixels;
    };
    for (const Case c : {Case{RectangleButton, 1}, Case{ArrowButton, 0}, Case{EllipseButton, 0}}) {
        Screenshot* w = openSelected();
        const QImage start = plain(w->Picture);
        clickButton(w, c.tool);
        click(w, {200, 200});
        EXPECT_EQ(w->HistoryCount, 2) << c.tool << ": a snapshot all the same";
        const QRect changed = changedBounds(start, w->Picture);
        EXPECT_EQ(changed.width() * changed.height(), c.changedPixels) << c.tool;
        if (c.changedPixels) {
            EXPECT_EQ(changed.topLeft(), QPoint(200, 200));
        }
        clickButton(w, UndoButton);
        EXPECT_TRUE(samePixels(w->Picture, start));
        w->Form_KeyPress(27);
        ASSERT_TRUE(ended());
    }
}

TEST_F(Annotate, ARightButtonDragDrawsToo)
{
    Screenshot* w = open();
    // A selection cleared by a press outside it: a right release then keeps the
    // capture open.
    drag(w, {20, 20}, {60, 60});
    drag(w, SelA, SelB);
    ASSERT_EQ(w->SelectionBegun, 1);
    clickButton(w, RectangleButton);
    drag(w, {150, 150}, {200, 180}, Qt::RightButton);
    ASSERT_FALSE(ended());
    EXPECT_EQ(w->HistoryCount, 2);
    EXPECT_EQ(plain(w->Picture).pixel(150, 150), Red);
}

TEST_F(Annotate, ATextPlacedAt11AndCommittedAfter18IsDrawnAt18WhereTheBoxStood)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, TextButton);
    EXPECT_TRUE(w->Picture2->PicFont->isVisible());
    EXPECT_EQ(w->Picture2->Text1->text(), "11");

    click(w, {150, 160});
    TextEntryBox* box = w->TextEdit;
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->pos(), QPoint(150, 160));
    EXPECT_EQ(box->width(), 25);
    EXPECT_EQ(box->font().pixelSize(), 15) << "11 points";
    EXPECT_TRUE(box->hasFocus());
    typeText(box, QStringLiteral("Ab中文"));
    EXPECT_EQ(w->HistoryCount, 1) << "nothing committed while the text is pending";
    EXPECT_TRUE(samePixels(w->Picture, start));

    // 18 from the size list.
    press(w, centreOf(w, w->Picture2->PicCombox));
    release(w, centreOf(w, w->Picture2->PicCombox));
    QAbstractItemView* list = w->Picture2->Combo1->view();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return list->isVisible(); }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(7, 0)).center());
    EXPECT_EQ(w->Picture2->Text1->text(), "18");
    EXPECT_EQ(box->font().pixelSize(), 15) << "the size applies at the next release";

    click(w, {350, 250}); // anywhere
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(w->HistoryCount, 2);
    EXPECT_TRUE(w->hasFocus()) << "keys go to the capture again";

    QImage expected = start;
    {
        const QFont font = TextFont::font(18);
        QPainter p(&expected);
        p.setFont(font);
        p.setPen(QColor(Red));
        p.drawText(QPoint(150, 160 + QFontMetrics(font).ascent()), QStringLiteral("Ab中文"));
    }
    EXPECT_TRUE(samePixels(w->Picture, expected));
    const QRect drawn = changedBounds(start, w->Picture);
    EXPECT_GE(drawn.left(), 150);
    EXPECT_GE(drawn.top(), 160);
    EXPECT_GT(drawn.height(), 18) << "taller than an 11-point text";
}

TEST_F(Annotate, TheTextLandsWhereTheBoxShowedIt)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, TextButton);
    clickSwatch(w, 0);
    click(w, {150, 150});
    typeText(w->TextEdit, QStringLiteral("Ab中文"));
    w->TextEdit->setCursorPosition(0);
    const QRect box = w->TextEdit->geometry();
    const QImage shown = plain(w->grab(box).toImage());
    click(w, {300, 250});
    const QImage committed = plain(w->Picture).copy(box);
    ASSERT_NE(committed, start.copy(box));
    // Inside the box's dotted edge, away from the cursor at its left.
    const QRect inner = QRect(QPoint(0, 0), box.size()).adjusted(3, 1, -1, -1);
    EXPECT_TRUE(samePixels(shown.copy(inner), committed.copy(inner)));
}

TEST_F(Annotate, TheTextBoxOnlyGrowsWithItsText)
{
    Screenshot* w = openSelected();
    clickButton(w, TextButton);
    press(w, {150, 150});
    release(w, {50, 60}); // outside the frame: placed all the same
    TextEntryBox* box = w->TextEdit;
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->pos(), QPoint(50, 60));
    const QString text = QStringLiteral("一行很长的标注文字 with Latin");
    typeText(box, text);
    const int grown = box->width();
    EXPECT_GE(grown, box->fontMetrics().horizontalAdvance(text));
    EXPECT_EQ(box->cursorPositionAt(QPoint(1, box->height() / 2)), 0) << "not scrolled: the whole text stays in view";
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->width(), grown);
    click(w, {200, 200});
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->width(), grown) << "emptied, not narrowed";
    click(w, {200, 200});
    EXPECT_EQ(box->width(), 25) << "a new placement starts narrow again";
}

TEST_F(Annotate, EscInTheTextBoxEndsTheCapture)
{
    Screenshot* w = openSelected();
    clickButton(w, TextButton);
    click(w, {150, 150});
    ASSERT_TRUE(w->TextEdit->hasFocus());
    QTest::keyClick(w->TextEdit, Qt::Key_Escape);
    EXPECT_TRUE(ended());
}

TEST_F(Annotate, TheCopyHoldsTheCommittedAnnotationsOnly)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, TextButton);
    click(w, {300, 120});
    typeText(w->TextEdit, QStringLiteral("待定"));
    clickButton(w, RectangleButton);
    drag(w, {150, 150}, {250, 200});
    // The text is still pending, and with the rectangle chosen its stroke shows a
    // preview that follows the pointer.
    move(w, {380, 280});
    ASSERT_TRUE(w->TextEdit->isVisible());
    // The first click of the double click commits a one-pixel rectangle.
    doubleClick(w, {200, 250});
    ASSERT_TRUE(ended());
    QImage expected = withOutline(start, QRect(QPoint(150, 150), QPoint(250, 200)), Red);
    expected.setPixel(200, 250, Red);
    EXPECT_TRUE(samePixels(Clipboard::image(), expected.copy(100, 100, 300, 200)));
}

TEST_F(Annotate, UndoOnTheFirstSnapshotDropsTheSelection)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, RectangleButton);
    ASSERT_TRUE(w->Picture2->isVisible());
    clickButton(w, UndoButton);
    EXPECT_EQ(w->Mode, "draw");
    EXPECT_FALSE(w->ToolActive);
    EXPECT_EQ(w->HistoryCount, 1);
    EXPECT_FALSE(w->shape1Visible());
    EXPECT_EQ(w->Shape1().Width, 0);
    EXPECT_EQ(w->Shape1().Height, 0);
    EXPECT_FALSE(w->Picture1->isVisible());
    EXPECT_FALSE(w->Picture2->isVisible());
    EXPECT_FALSE(w->LblPos->isVisible());
    EXPECT_FALSE(w->lblInfo->isVisible());
    EXPECT_TRUE(std::none_of(w->Image1.begin(), w->Image1.end(), [](QWidget* h) { return h->isVisible(); }));
    EXPECT_TRUE(samePixels(w->Picture, start));

    drag(w, {200, 200}, {300, 260});
    EXPECT_EQ(w->Shape1(), (SelectionGeometry::Frame{200, 200, 100, 60})) << "a new selection";
    EXPECT_TRUE(samePixels(w->Picture, start));
}

TEST_F(Annotate, UndoDropsAPendingTextWithTheSelection)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, TextButton);
    click(w, {150, 150});
    typeText(w->TextEdit, QStringLiteral("gone"));
    clickButton(w, UndoButton);
    EXPECT_FALSE(w->TextEdit->isVisible());
    EXPECT_FALSE(w->Drawing);
    drag(w, {200, 200}, {300, 260}); // its release would have drawn the text
    EXPECT_EQ(w->HistoryCount, 1);
    EXPECT_TRUE(samePixels(w->Picture, start));
}

TEST_F(Annotate, RedoWithoutUndoDoesNothing)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, RedoButton);
    EXPECT_EQ(w->HistoryCount, 1);
    EXPECT_TRUE(samePixels(w->Picture, start));
    clickButton(w, ArrowButton);
    drag(w, {150, 150}, {300, 250});
    const QImage one = plain(w->Picture);
    clickButton(w, RedoButton);
    EXPECT_EQ(w->HistoryCount, 2);
    EXPECT_EQ(w->HistoryTop, 2);
    EXPECT_TRUE(samePixels(w->Picture, one));
}

TEST_F(Annotate, UndoUndoRedoThenAStrokeForgetsTheRedo)
{
    Screenshot* w = openSelected();
    std::vector<QImage> shots = {QImage(), plain(w->Picture)};
    clickButton(w, RectangleButton);
    drag(w, {120, 120}, {200, 180});
    shots.push_back(plain(w->Picture));
    clickButton(w, EllipseButton);
    drag(w, {150, 130}, {350, 280});
    shots.push_back(plain(w->Picture));
    clickButton(w, ArrowButton);
    drag(w, {380, 110}, {130, 290});
    shots.push_back(plain(w->Picture));
    ASSERT_EQ(w->HistoryCount, 4);

    clickButton(w, UndoButton);
    EXPECT_TRUE(samePixels(w->Picture, shots[3]));
    clickButton(w, UndoButton);
    EXPECT_TRUE(samePixels(w->Picture, shots[2]));
    clickButton(w, RedoButton);
    EXPECT_TRUE(samePixels(w->Picture, shots[3]));
    EXPECT_EQ(w->HistoryCount, 3);
    EXPECT_EQ(w->HistoryTop, 4);

    clickSwatch(w, 12);
    drag(w, {390, 290}, {110, 110});
    const QImage latest = plain(w->Picture);
    EXPECT_EQ(w->HistoryCount, 4);
    EXPECT_EQ(w->HistoryTop, 4);
    clickButton(w, RedoButton);
    EXPECT_TRUE(samePixels(w->Picture, latest)) << "nothing to redo after a new stroke";
    clickButton(w, UndoButton);
    EXPECT_TRUE(samePixels(w->Picture, shots[3]));
    clickButton(w, UndoButton);
    clickButton(w, UndoButton);
    EXPECT_TRUE(samePixels(w->Picture, shots[1]));
    for (int i = 0; i < 3; ++i)
        clickButton(w, RedoButton);
    EXPECT_TRUE(samePixels(w->Picture, latest));
    EXPECT_EQ(w->Picture.devicePixelRatio(), picture.devicePixelRatio());
}

TEST_F(Annotate, AHandlePressOnTheFirstSnapshotCutsTheHistory)
{
    Screenshot* w = openSelected();
    const QImage start = plain(w->Picture);
    clickButton(w, RectangleButton);
    drag(w, {120, 120}, {200, 180});
    drag(w, {220, 220}, {300, 280});
    clickButton(w, UndoButton);
    clickButton(w, UndoButton);
    ASSERT_EQ(w->HistoryCount, 1);
    ASSERT_EQ(w->HistoryTop, 3);
    ASSERT_TRUE(w->Picture2->isVisible());

    const QPoint grip = w->Image1[6]->geometry().center();
    drag(w, grip, grip + QPoint(40, 30));
    EXPECT_FALSE(w->ToolActive);
    EXPECT_EQ(w->HistoryTop, 1);
    EXPECT_EQ(w->History.size(), 2u);
    EXPECT_FALSE(w->Picture2->isVisible());
    EXPECT_EQ(w->Shape1(), (SelectionGeometry::Frame{100, 100, 339, 229}));
    clickButton(w, RedoButton);
    EXPECT_EQ(w->HistoryCount, 1);
    EXPECT_TRUE(samePixels(w->Picture, start));
}

TEST_F(Annotate, ADoubleClickOnUndoUndoesOnce)
{
    Screenshot* w = openSelected();
    clickButton(w, RectangleButton);
    drag(w, {120, 120}, {200, 180});
    const QImage one = plain(w->Picture);
    drag(w, {220, 220}, {300, 280});
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, centreOf(w, w->Picture1->Image2[UndoButton]));
    EXPECT_EQ(w->HistoryCount, 2);
    EXPECT_TRUE(samePixels(w->Picture, one));
    EXPECT_EQ(w->Mode, "move");
}

TEST_F(Annotate, TheOptionsBarIsPlacedFittedAndToggled)
{
    Screenshot* w = openSelected();
    OptionsBar* bar = w->Picture2;
    const QPoint toolbar = w->Picture1->pos();
    clickButton(w, TextButton);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->pos(), toolbar + QPoint(0, 26 + 3));
    EXPECT_EQ(bar->width(), 241);
    EXPECT_TRUE(bar->PicFont->isVisible());
    EXPECT_EQ(bar->PicColor->x(), 79);

    clickButton(w, RectangleButton); // another tool: stays, re-fitted
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 166);
    EXPECT_FALSE(bar->PicFont->isVisible());
    EXPECT_EQ(bar->PicColor->x(), 4);

    clickButton(w, RectangleButton); // the same tool twice: hidden, the tool stays
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(w->ToolActive);
    EXPECT_EQ(w->CurrentTool, "添加矩形");
    clickButton(w, RectangleButton);
    EXPECT_TRUE(bar->isVisible());

    // Near the bottom of the screen the bar opens above the toolbar.
    w->Form_KeyPress(27);
    ASSERT_TRUE(ended());
    const int bottom = screenSize().height() - 40;
    w = openWithSelection({100, bottom - 100}, {400, bottom});
    const QPoint low = w->Picture1->pos();
    ASSERT_EQ(low.y(), bottom + 4);
    clickButton(w, ArrowButton);
    EXPECT_EQ(w->Picture2->pos(), low - QPoint(0, 37 + 3)); // 37.33 + 3, rounded
}

TEST_F(Annotate, SwatchBordersFollowThePointer)
{
    Screenshot* w = openSelected();
    clickButton(w, EllipseButton);
    OptionsBar* bar = w->Picture2;
    auto bordered = [bar] {
        QList<int> on;
        for (int i = 0; i < 16; ++i)
            if (bar->Pcolor[size_t(i)]->borderStyle() == 1)
                on << i;
        return on;
    };
    move(w, centreOf(w, bar->Pcolor[3]));
    EXPECT_EQ(bordered(), QList<int>({3}));
    // Slowly across the gap onto swatch 4.
    const QRect s3(bar->Pcolor[3]->mapTo(w, QPoint(0, 0)), bar->Pcolor[3]->size());
    move(w, {s3.right() + 2, s3.center().y()});
    EXPECT_EQ(bordered(), QList<int>());
    move(w, centreOf(w, bar->Pcolor[4]));
    EXPECT_EQ(bordered(), QList<int>({4}));
    // A jump straight onto swatch 12 leaves swatch 4 bordered.
    move(w, centreOf(w, bar->Pcolor[12]));
    EXPECT_EQ(bordered(), QList<int>({4, 12}));
    move(w, centreOf(w, bar->Pcolor[16]));
    EXPECT_EQ(bordered(), QList<int>());
    EXPECT_EQ(bar->Pcolor[16]->borderStyle(), 0);

    // A release with any button chooses; the current swatch chooses itself.
    click(w, centreOf(w, bar->Pcolor[13]), Qt::RightButton);
    EXPECT_EQ(bar->currentColour(), 0xFF0000);
    click(w, centreOf(w, bar->Pcolor[16]));
    EXPECT_EQ(bar->currentColour(), 0xFF0000);
    EXPECT_FALSE(ended());
}

TEST_F(Annotate, TheSizeFaceOpensAndClosesItsListAndShowsThreeLooks)
{
    Screenshot* w = openSelected();
    clickButton(w, TextButton);
    OptionsBar* bar = w->Picture2;
    QAbstractItemView* list = bar->Combo1->view();
    const QPoint face = centreOf(w, bar->PicCombox);

    move(w, face);
    EXPECT_EQ(bar->faceLook(), OptionsBar::Hover);
    move(w, bar->PicFont->mapTo(w, QPoint(2, 2)));
    EXPECT_EQ(bar->faceLook(), OptionsBar::Normal);

    press(w, face);
    EXPECT_EQ(bar->faceLook(), OptionsBar::Pressed);
    release(w, face);
    EXPECT_EQ(bar->faceLook(), OptionsBar::Pressed) << "a release keeps the look";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return list->isVisible(); }));
    EXPECT_GE(list->window()->geometry().top(), bar->PicCombox->mapToGlobal(QPoint(0, 0)).y()) << "opens below the face";

    press(w, face);
    release(w, face);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !list->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->isVisible()) << "the second press closes the list";

    press(w, face);
    release(w, face);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return list->isVisible(); })) << "and the third opens it again";
    QTest::keyClick(list, Qt::Key_Escape);
}

}
