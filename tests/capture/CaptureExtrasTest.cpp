// Window snapping, the keys, the loupe and a desktop of two monitors, driven
// through the capture window with simulated mouse and keys over a known
// picture; the window list and the monitors are put in the screen's place.
#include "AnnotateFixture.h"
#include "CaptureMouse.h"
#include "PaintLog.h"
#include "QtPrinters.h"

#include "annotate/TextEntryBox.h"
#include "capture/CaptureHost.h"
#include "capture/CaptureToolbar.h"
#include "capture/Loupe.h"
#include "capture/MonitorLayout.h"
#include "capture/PixelColour.h"
#include "capture/SelectionHandle.h"
#include "capture/ToolbarLayout.h"
#include "platform/Clipboard.h"
#include "platform/Monitors.h"
#include "platform/WindowList.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using SelectionGeometry::Frame;
using namespace CaptureMouse;

namespace {

const QRgb FrameColour = qRgb(0x00, 0x78, 0xd7);
const float Bar = 3620 / 15.0f; // the toolbar's width

// Bottom to top: a big window, a dialog above it, and one that reaches off the
// screen at the right and the bottom.
const QRect Big(40, 30, 500, 400);
const QRect Dialog(200, 150, 200, 120);
const QRect OffScreen(600, 350, 4000, 4000);

QRect offScreenShown()
{
    return OffScreen & QRect(QPoint(), QGuiApplication::primaryScreen()->size());
}

struct CountingHost : CaptureHost {
    int shown = 0;
    int uploads = 0;
    bool showMainMaximized() override
    {
        ++shown;
        return true;
    }
    void runInVisiblePage(const QString&) override {}
    void upload(const QString&, const QString&) override { ++uploads; }
    void handOverFailed(const QString&) override {}
};

class CaptureExtras : public AnnotateFixture
{
protected:
    void SetUp() override
    {
        AnnotateFixture::SetUp();
        WindowList::setOverrideForTesting(QList<QRect>{Big, Dialog, OffScreen});
        ASSERT_TRUE(temp.isValid());
        savedTemp = qgetenv("TEMP");
        qputenv("TEMP", temp.path().toLocal8Bit());
        QGuiApplication::clipboard()->setText("before");
    }
    void TearDown() override
    {
        qputenv("TEMP", savedTemp);
        WindowList::setOverrideForTesting(std::nullopt);
        Monitors::setOverrideForTesting(std::nullopt);
        AnnotateFixture::TearDown();
    }

    Screenshot* openHosted()
    {
        Screenshot* w = open();
        w->setHost(&host);
        return w;
    }

    Screenshot* openSelecting(QPoint a, QPoint b)
    {
        Screenshot* w = openHosted();
        drag(w, a, b);
        return w;
    }

    static void key(Screenshot* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w->windowHandle(), Qt::Key(k), m);
    }

    QImage copied() const { return plain(Clipboard::image()); }
    QImage expected(const QRect& r) const { return plain(picture.copy(r)); }

    static QRect toolbarAt(const Frame& f, const QRect& monitor)
    {
        const QPointF p = MonitorLayout::toolbarPosition(f, QSizeF(Bar, 26), monitor);
        return QRect(SelectionGeometry::roundHalfEven(p.x()), SelectionGeometry::roundHalfEven(p.y()), 241, 26);
    }

    CountingHost host;
    QTemporaryDir temp;
    QByteArray savedTemp;
};

// --- window snapping ----------------------------------------------------------

TEST_F(CaptureExtras, TheWindowUnderThePointerIsHighlightedWithTheFramesLook)
{
    Screenshot* w = openHosted();
    EXPECT_EQ(w->windows(), (QList<QRect>{Big, Dialog, offScreenShown()})) << "cut to the desktop";
    struct { QPoint p; std::optional<QRect> window; } moves[] = {
        {{250, 200}, Dialog}, {{100, 100}, Big}, {{10, 10}, std::nullopt}, {{700, 500}, offScreenShown()},
        {{399, 269}, Dialog}, {{400, 270}, Big},
    };
    for (const auto& m : moves) {
        move(w, m.p);
        EXPECT_EQ(w->highlightedWindow(), m.window) << m.p.x() << "," << m.p.y();
    }
    move(w, {250, 200});
    w->loupe()->hide(); // read the screen without it
    const QImage shown = plain(w->grab().toImage());
    EXPECT_TRUE(samePixels(shown, withOutline(picture, Dialog, FrameColour)));
    EXPECT_FALSE(w->shape1Visible());
    EXPECT_EQ(w->Mode, "draw");
}

TEST_F(CaptureExtras, AClickOnAWindowMakesItTheSelectionAsADragWould)
{
    struct Case {
        const char* name;
        QPoint press;
        QList<QPoint> jitter; // moves while the button is held
        QRect window;
    };
    const Case cases[] = {
        {"dialog", {250, 200}, {}, Dialog},
        {"big window beside the dialog", {100, 400}, {}, Big},
        {"partly off the screen", {700, 500}, {}, offScreenShown()},
        {"a hand that shakes by two pixels", {250, 200}, {{252, 201}, {248, 198}, {251, 202}}, Dialog},
    };
    for (const Case& c : cases) {
        Screenshot* w = openHosted();
        move(w, c.press);
        press(w, c.press);
        for (QPoint p : c.jitter)
            move(w, p);
        release(w, c.jitter.isEmpty() ? c.press : c.jitter.back());

        const Frame f{float(c.window.x()), float(c.window.y()), float(c.window.width()), float(c.window.height())};
        EXPECT_EQ(w->Shape1(), f) << c.name;
        EXPECT_TRUE(w->shape1Visible()) << c.name;
        EXPECT_EQ(w->Mode, "move") << c.name;
        EXPECT_EQ(w->StartX, f.Left) << c.name;
        EXPECT_EQ(w->LblPos->text(), QStringLiteral("%1x%2").arg(c.window.width()).arg(c.window.height())) << c.name;
        EXPECT_EQ(w->LblPos->pos(), c.window.topLeft() + QPoint(2, 2)) << c.name;
        EXPECT_TRUE(w->lblInfo->isVisible()) << c.name;
        for (int i = 0; i < SelectionGeometry::HandleCount; ++i)
            EXPECT_TRUE(w->Image1[size_t(i)]->isVisible()) << c.name << " handle " << i;
        EXPECT_EQ(w->Image1[6]->geometry().topLeft(), c.window.topLeft() + QPoint(c.window.width() - 2, c.window.height() - 2))
            << c.name;
        EXPECT_TRUE(w->Picture1->isVisible()) << c.name;
        EXPECT_EQ(w->Picture1->geometry(), toolbarAt(f, w->desktop().monitors.front())) << c.name;
        EXPECT_FALSE(w->highlightedWindow()) << c.name;

        key(w, Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(ended()) << c.name;
        EXPECT_EQ(copied(), expected(c.window)) << c.name << ": exactly the window's pixels";
        EXPECT_EQ(host.shown, 0) << c.name;
        EXPECT_EQ(host.uploads, 0) << c.name;
    }
}

TEST_F(CaptureExtras, ADoubleClickOnAWindowSelectsAndHandsItOver)
{
    Screenshot* w = openHosted();
    doubleClick(w, {250, 200});
    ASSERT_TRUE(ended());
    EXPECT_EQ(copied(), expected(Dialog));
    EXPECT_EQ(host.uploads, 1);
}

TEST_F(CaptureExtras, ADragFromInsideAWindowStillDrawsAFreeSelectionFromThePress)
{
    Screenshot* w = openHosted();
    move(w, {250, 200});
    press(w, {250, 200});
    move(w, {252, 202}); // not yet a drag: the window stays highlighted
    EXPECT_EQ(w->highlightedWindow(), Dialog);
    EXPECT_EQ(w->Shape1(), (Frame{250, 200, 0, 0}));
    move(w, {300, 230});
    EXPECT_FALSE(w->highlightedWindow());
    EXPECT_EQ(w->Shape1(), (Frame{250, 200, 50, 30}));
    move(w, {251, 201}); // back near the press: a drag stays a drag
    release(w, {251, 201});
    EXPECT_EQ(w->Shape1(), (Frame{250, 200, 1, 1}));
    EXPECT_EQ(w->Mode, "move");
}

TEST_F(CaptureExtras, AClickWhereNoWindowIsLeavesTheEmptySelectionAsBefore)
{
    Screenshot* w = openHosted();
    click(w, {20, 500});
    EXPECT_EQ(w->Shape1(), (Frame{20, 500, 0, 0}));
    EXPECT_EQ(w->Mode, "move");
    EXPECT_TRUE(w->Picture1->isVisible());
}

TEST_F(CaptureExtras, AClickOutsideASelectionSelectsTheWindowThere)
{
    Screenshot* w = openSelecting({50, 50}, {120, 90});
    EXPECT_EQ(w->Shape1(), (Frame{50, 50, 70, 40}));
    move(w, {250, 200});
    EXPECT_FALSE(w->highlightedWindow()) << "no highlight while a selection exists";
    click(w, {250, 200});
    EXPECT_EQ(w->Shape1(), (Frame{200, 150, 200, 120}));
    EXPECT_EQ(w->Mode, "move");
}

TEST_F(CaptureExtras, UndoBelowTheCaptureBringsTheHighlightBack)
{
    Screenshot* w = openSelecting({50, 50}, {120, 90});
    key(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->Mode, "draw");
    move(w, {250, 200});
    EXPECT_EQ(w->highlightedWindow(), Dialog);
}

QRegion outline(const QRect& r)
{
    return QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
}

TEST_F(CaptureExtras, AMoveRepaintsOnlyTheOutlinesAndTheLoupesThatChanged)
{
    PaintLog log;
    Screenshot* w = openHosted();
    move(w, {100, 100}); // over the big window
    QCoreApplication::processEvents();
    const QRect oldLoupe = w->loupe()->geometry();
    w->installEventFilter(&log);
    move(w, {250, 200}); // over the dialog
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !log.painted.isEmpty(); }));
    QCoreApplication::processEvents();
    w->removeEventFilter(&log);
    const QRect newLoupe = w->loupe()->geometry();
    EXPECT_NE(oldLoupe, newLoupe);
    const QRegion allowed = outline(Big) + outline(Dialog) + oldLoupe + newLoupe;
    EXPECT_TRUE((log.painted - allowed).isEmpty()) << "painted beyond the outlines and the loupes";
    EXPECT_TRUE(log.painted.intersects(outline(Big))) << "the old highlight went";
    EXPECT_TRUE(log.painted.intersects(outline(Dialog))) << "the new one came";
}

// --- keys ---------------------------------------------------------------------

TEST_F(CaptureExtras, ArrowsMoveTheSelectionAndCtrlArrowsResizeIt)
{
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        Frame frame;
    };
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, {101, 100, 200, 100}},
        {Qt::Key_Down, Qt::NoModifier, {101, 101, 200, 100}},
        {Qt::Key_Left, Qt::ShiftModifier, {91, 101, 200, 100}},
        {Qt::Key_Up, Qt::ShiftModifier, {91, 91, 200, 100}},
        {Qt::Key_Right, Qt::ControlModifier, {91, 91, 201, 100}},
        {Qt::Key_Down, Qt::ControlModifier, {91, 91, 201, 101}},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, {91, 91, 200, 101}},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, {91, 91, 200, 100}},
    };
    Screenshot* w = openSelecting({100, 100}, {300, 200});
    for (const Step& s : steps) {
        key(w, s.key, s.modifiers);
        const Frame& f = s.frame;
        EXPECT_EQ(w->Shape1(), f) << s.key;
        EXPECT_EQ(w->StartX, f.Left);
        EXPECT_EQ(w->StartY, f.Top);
        EXPECT_EQ(w->LblPos->text(), SelectionGeometry::sizeCaption(f));
        EXPECT_EQ(w->LblPos->pos(), QPoint(int(f.Left) + 2, int(f.Top) + 2));
        EXPECT_EQ(w->Image1[6]->geometry().topLeft(), QPoint(int(f.right()) - 2, int(f.bottom()) - 2));
        EXPECT_EQ(w->Picture1->geometry(), toolbarAt(f, w->desktop().monitors.front()));
        EXPECT_TRUE(w->Picture1->isVisible());
    }
    key(w, Qt::Key_Return);
    ASSERT_TRUE(ended());
    EXPECT_EQ(copied(), expected(QRect(91, 91, 200, 100))) << "Enter copies the moved selection";
    EXPECT_EQ(host.shown, 1) << "and hands it over";
    EXPECT_EQ(host.uploads, 1);
}

TEST_F(CaptureExtras, KeyMovesAndResizesStopAtTheScreensEdges)
{
    const QSize screen = screenSize();
    Screenshot* w = openSelecting({30, 40}, {130, 90});
    for (int i = 0; i < 10; ++i)
        key(w, Qt::Key_Left, Qt::ShiftModifier);
    key(w, Qt::Key_Up, Qt::ShiftModifier);
    key(w, Qt::Key_Up, Qt::ShiftModifier);
    key(w, Qt::Key_Up, Qt::ShiftModifier);
    key(w, Qt::Key_Up, Qt::ShiftModifier);
    key(w, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w->Shape1(), (Frame{0, 0, 100, 50}));
    for (int i = 0; i < 100; ++i)
        key(w, Qt::Key_Right, Qt::ShiftModifier);
    for (int i = 0; i < 100; ++i)
        key(w, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w->Shape1(), (Frame{float(screen.width() - 100), float(screen.height() - 50), 100, 50}));
    key(w, Qt::Key_Right, Qt::ControlModifier);
    key(w, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w->Shape1(), (Frame{float(screen.width() - 100), float(screen.height() - 50), 100, 50}))
        << "the right and bottom edges stay on the screen";
    for (int i = 0; i < 120; ++i)
        key(w, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->Shape1().Width, 1) << "shrinking keeps a pixel";
}

TEST_F(CaptureExtras, CtrlCCopiesAndEndsWithoutTheHandOver)
{
    Screenshot* w = openSelecting({100, 100}, {301, 181});
    key(w, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(ended());
    EXPECT_EQ(copied(), expected(QRect(100, 100, 201, 81)));
    EXPECT_EQ(host.shown, 0);
    EXPECT_EQ(host.uploads, 0);
    EXPECT_TRUE(QDir(temp.path()).isEmpty()) << "no file for the messenger";
}

TEST_F(CaptureExtras, CtrlSIsSave)
{
    Screenshot* w = openSelecting({100, 100}, {160, 140});
    QString title;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            title = d->windowTitle();
            QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        }
    });
    poll.start();
    key(w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(ended());
    EXPECT_EQ(title, "保存为");
    EXPECT_EQ(copied(), expected(QRect(100, 100, 60, 40))) << "a cancelled save keeps the copy";
    EXPECT_EQ(host.uploads, 0);
}

TEST_F(CaptureExtras, CtrlZAndCtrlYUndoAndRedo)
{
    Screenshot* w = openHosted();
    drag(w, {100, 100}, {400, 300});
    click(w, {250, 200});
    const QImage start = plain(w->Picture);
    clickButton(w, ToolbarLayout::RectangleTool);
    drag(w, {150, 150}, {250, 220});
    ASSERT_EQ(w->HistoryCount, 2);
    const QImage drawn = plain(w->Picture);
    ASSERT_NE(drawn, start);

    key(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->HistoryCount, 1);
    EXPECT_TRUE(samePixels(plain(w->Picture), start));
    key(w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w->HistoryCount, 2);
    EXPECT_TRUE(samePixels(plain(w->Picture), drawn));

    // With an annotation the selection stays where it was drawn.
    key(w, Qt::Key_Right);
    key(w, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(w->Shape1(), (Frame{100, 100, 300, 200}));

    key(w, Qt::Key_Z, Qt::ControlModifier);
    key(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->Mode, "draw") << "undo below the capture drops the selection";
    EXPECT_FALSE(w->ToolActive);
    EXPECT_FALSE(ended());
}

TEST_F(CaptureExtras, WhileTheTextBoxHasTheFocusTheKeysAreItsOwn)
{
    Screenshot* w = openHosted();
    drag(w, {100, 100}, {400, 300});
    click(w, {250, 200});
    clickButton(w, ToolbarLayout::TextTool);
    click(w, {150, 150});
    ASSERT_TRUE(w->TextEdit->isVisible());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return w->TextEdit->hasFocus(); }));
    typeText(w->TextEdit, QStringLiteral("ab"));
    for (auto [k, m] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()}, {Qt::Key_Left, {}}, {Qt::Key_Up, {}},
                        {Qt::Key_S, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier},
                        {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_C, {}}}) {
        QTest::keyClick(w->TextEdit, k, m);
        ASSERT_FALSE(ended()) << k;
    }
    EXPECT_EQ(w->Shape1(), (Frame{100, 100, 300, 200}));
    EXPECT_EQ(w->TextEdit->text(), "abc") << "C typed a letter";
    EXPECT_EQ(host.shown, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    QTest::keyClick(w->TextEdit, Qt::Key_Escape);
    EXPECT_TRUE(ended()) << "Esc still ends the capture";
}

TEST_F(CaptureExtras, WithoutASelectionTheSelectionKeysDoNothing)
{
    Screenshot* w = openHosted();
    move(w, {10, 10});
    for (auto [k, m] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()}, {Qt::Key_Right, {}},
                        {Qt::Key_S, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier},
                        {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Down, Qt::ControlModifier}}) {
        key(w, k, m);
        ASSERT_FALSE(ended()) << k;
        EXPECT_EQ(w->Mode, "draw") << k;
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    click(w, {10, 10}); // an empty selection has no pixels to copy or hand over
    key(w, Qt::Key_Return);
    key(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(ended());
    EXPECT_EQ(host.shown, 0);
}

// --- loupe --------------------------------------------------------------------

TEST_F(CaptureExtras, TheLoupeShowsThePixelsAroundThePointerEnlargedAndTheirColour)
{
    Screenshot* w = open();
    const QPoint p(300, 200);
    move(w, p);
    Loupe* loupe = w->loupe();
    ASSERT_TRUE(loupe->isVisible());
    EXPECT_EQ(loupe->pos(), p + QPoint(Loupe::Gap, Loupe::Gap));
    EXPECT_EQ(loupe->position(), p);
    EXPECT_EQ(loupe->colour(), PixelColour::at(w->Picture, 300, 200));
    EXPECT_EQ(PixelColour::caption(loupe->colour()), w->lblInfo->text());

    const QImage shown = plain(loupe->grab().toImage());
    // Each picture pixel is a square of Zoom x Zoom of one colour; the middle
    // one is the pointer's. Away from the crosshair's row and column.
    const int half = Loupe::Pixels / 2;
    for (auto [dx, dy] : {std::pair{0, 0}, {-7, -7}, {7, 7}, {3, -2}, {-5, 4}}) {
        if (dx == 0 && dy == 0) {
            // The middle cell inside its box.
            const QPoint c(1 + half * Loupe::Zoom + Loupe::Zoom / 2, 1 + half * Loupe::Zoom + Loupe::Zoom / 2);
            EXPECT_EQ(shown.pixel(c), picture.pixel(p)) << "the pointer's pixel";
            continue;
        }
        const QRgb want = picture.pixel(p + QPoint(dx, dy));
        const int left = 1 + (half + dx) * Loupe::Zoom, top = 1 + (half + dy) * Loupe::Zoom;
        for (int y = top; y < top + Loupe::Zoom; ++y)
            for (int x = left; x < left + Loupe::Zoom; ++x)
                ASSERT_EQ(shown.pixel(x, y), want) << dx << "," << dy << " at " << x << "," << y;
    }
}

TEST_F(CaptureExtras, TheLoupeShowsBeforeWhileDrawingAndWhileResizingOnly)
{
    Screenshot* w = open();
    auto shown = [w] { return w->loupe()->isVisible(); };
    move(w, {50, 50});
    EXPECT_TRUE(shown()) << "before a selection";
    press(w, {50, 50});
    move(w, {150, 120});
    EXPECT_TRUE(shown()) << "while drawing";
    EXPECT_EQ(w->loupe()->position(), QPoint(150, 120));
    release(w, {150, 120});
    EXPECT_FALSE(shown()) << "with the selection placed";
    move(w, {100, 100});
    EXPECT_FALSE(shown());
    const QPoint handle = w->Image1[6]->geometry().topLeft() + QPoint(1, 1);
    press(w, handle);
    move(w, {200, 170});
    EXPECT_TRUE(shown()) << "while resizing";
    EXPECT_EQ(w->loupe()->position(), QPoint(200, 170));
    release(w, {200, 170});
    EXPECT_FALSE(shown()) << "after the resize";
    clickButton(w, ToolbarLayout::RectangleTool);
    move(w, {100, 100});
    EXPECT_FALSE(shown()) << "with a tool chosen";
}

TEST_F(CaptureExtras, AtTheScreensEdgesTheLoupeFlipsAndLeavesThePointerInSight)
{
    const QSize s = screenSize();
    Screenshot* w = open();
    for (QPoint p : {QPoint(0, 0), QPoint(s.width() - 1, 0), QPoint(0, s.height() - 1),
                     QPoint(s.width() - 1, s.height() - 1), QPoint(s.width() / 2, s.height() - 5)}) {
        move(w, p);
        const QRect loupe = w->loupe()->geometry();
        EXPECT_TRUE(w->rect().contains(loupe)) << p.x() << "," << p.y();
        EXPECT_FALSE(loupe.contains(p)) << p.x() << "," << p.y();
    }
}

TEST_F(CaptureExtras, CCopiesTheColourUnderThePointerAndTheCaptureGoesOn)
{
    Screenshot* w = open();
    for (QPoint p : {QPoint(123, 45), QPoint(255, 300)}) {
        move(w, p);
        key(w, Qt::Key_C);
        const QRgb c = picture.pixel(p);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QString::asprintf("#%02X%02X%02X", qRed(c), qGreen(c), qBlue(c)));
        EXPECT_FALSE(ended());
    }
    drag(w, {100, 100}, {200, 200});
    move(w, {150, 160});
    key(w, Qt::Key_C);
    const QRgb c = picture.pixel(150, 160);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::asprintf("#%02X%02X%02X", qRed(c), qGreen(c), qBlue(c)))
        << "also with a selection";
    EXPECT_EQ(w->Mode, "move");
}

// --- two monitors ---------------------------------------------------------------

// Side by side, of different sizes: a desktop part under the right one shows on
// no monitor.
const QRect LeftMonitor(0, 0, 640, 600);
const QRect RightMonitor(640, 0, 560, 400);
const QRect TwoMonitors(0, 0, 1200, 600);

class TwoMonitorCapture : public CaptureExtras
{
protected:
    void SetUp() override
    {
        CaptureExtras::SetUp();
        WindowList::setOverrideForTesting(QList<QRect>{});
        Monitors::setOverrideForTesting(Monitors::Layout{TwoMonitors, {LeftMonitor, RightMonitor}});
        picture = knownPicture(TwoMonitors.size());
    }
};

TEST_F(TwoMonitorCapture, TheCaptureCoversEveryMonitor)
{
    Screenshot* w = open();
    EXPECT_EQ(w->geometry(), TwoMonitors);
    EXPECT_EQ(w->Picture, picture);
    EXPECT_EQ(w->ScreenWidth, 1200);
    EXPECT_EQ(w->ScreenHeight, 600);
    EXPECT_EQ(w->desktop().monitors, (QList<QRect>{LeftMonitor, RightMonitor}));
}

TEST_F(TwoMonitorCapture, ASelectionAcrossTheSeamCopiesThePixelsOfBoth)
{
    Screenshot* w = openSelecting({580, 100}, {700, 180});
    key(w, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(ended());
    EXPECT_EQ(copied(), expected(QRect(580, 100, 120, 80)));
}

TEST_F(TwoMonitorCapture, AMovedSelectionCrossesTheSeamAndStopsAtTheDesktopsEdge)
{
    Screenshot* w = openSelecting({500, 100}, {600, 150});
    drag(w, {550, 120}, {1250, 130});
    EXPECT_EQ(w->Shape1(), (Frame{1100, 110, 100, 50}));
    for (int i = 0; i < 10; ++i)
        key(w, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w->Shape1().Left, 1100);
}

TEST_F(TwoMonitorCapture, TheBarsStayOnTheMonitorOfTheSelectionsCorner)
{
    // Near the right monitor's bottom (400) the toolbar goes inside the frame,
    // though the desktop goes on below; the same frame on the left monitor has
    // room under it.
    Screenshot* w = openSelecting({900, 300}, {1100, 390});
    EXPECT_EQ(w->Picture1->pos(), QPoint(SelectionGeometry::roundHalfEven(1100 - Bar), 390 - 26 - 4));
    clickButton(w, ToolbarLayout::RectangleTool);
    EXPECT_TRUE(w->Picture2->isVisible());
    EXPECT_EQ(w->Picture2->y(), SelectionGeometry::roundHalfEven(w->Picture1->y() - 560 / 15.0f - 3))
        << "the options bar over the toolbar";
    w->Form_KeyPress(27);
    ASSERT_TRUE(ended());

    w = openSelecting({300, 300}, {500, 390});
    EXPECT_EQ(w->Picture1->pos(), QPoint(SelectionGeometry::roundHalfEven(500 - Bar), 394));
    w->Form_KeyPress(27);
    ASSERT_TRUE(ended());

    // A narrow frame just right of the seam: the toolbar stays on its monitor.
    w = openSelecting({650, 100}, {700, 140});
    EXPECT_EQ(w->Picture1->pos(), QPoint(640, 144));
}

TEST_F(TwoMonitorCapture, TheLoupeStaysOnThePointersMonitor)
{
    Screenshot* w = open();
    move(w, {630, 100});
    EXPECT_TRUE(LeftMonitor.contains(w->loupe()->geometry())) << "flipped before the seam";
    EXPECT_EQ(w->loupe()->x(), 630 - Loupe::Gap - w->loupe()->width());
    move(w, {1190, 390});
    EXPECT_TRUE(RightMonitor.contains(w->loupe()->geometry()));
    move(w, {700, 590}); // under the right monitor, nearer to the left one
    EXPECT_TRUE(LeftMonitor.contains(w->loupe()->geometry()));
    EXPECT_FALSE(w->loupe()->geometry().contains(QPoint(700, 590)));
}

}
