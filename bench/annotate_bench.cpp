// Speed and memory of the annotations in the capture window, on a real X server
// at the size to measure:
//
//   Xvfb :72 -screen 0 3840x2160x24 &
//   DISPLAY=:72 build/test/bench/bench_annotate --benchmark_filter='PreviewMove|CommitToNextEvent|UndoRedo'
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true   (one command line)
//   DISPLAY=:72 build/test/bench/bench_annotate --benchmark_filter=HundredStrokesMemory/0   (then /1)
//
// The memory runs go in a process of their own each: resident sizes also count
// what earlier benchmarks left in the allocator.
//
// Goals at 3840x2160: a pointer move while a shape is previewed repaints only the
// old and the new shape and costs at most 3 ms (median); a commit with its
// history push adds at most 40 ms before the next event is handled; undo and
// redo each show their snapshot within 30 ms; 100 strokes keep the history under
// 300 MB resident, for a desktop-like and for a noisy photo-like screen.
#include "annotate/OptionsBar.h"
#include "capture/Screenshot.h"
#include "capture/ToolbarLayout.h"
#include "platform/ScreenGrab.h"
#include "support/PaintMeter.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void syncX()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
}

double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// --- screens -------------------------------------------------------------

// Windows with text lines and flat bars over a gradient wallpaper.
QImage desktopLike(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient wall(0, 0, size.width(), size.height());
    wall.setColorAt(0, QColor(30, 80, 140));
    wall.setColorAt(1, QColor(10, 25, 50));
    p.fillRect(img.rect(), wall);
    QRandomGenerator rng(3);
    for (int i = 0; i < 6; ++i) {
        const QRect r(100 + i * 420, 80 + i * 220, size.width() / 2, size.height() / 2);
        p.fillRect(r, QColor(248, 248, 248));
        p.fillRect(r.x(), r.y(), r.width(), 32, QColor(220, 224, 230));
        p.setPen(QColor(50, 50, 50));
        for (int y = r.y() + 50; y < r.bottom() - 10; y += 20)
            for (int x = r.x() + 12; x < r.right() - 60; x += 8 + int(rng.bounded(40)))
                p.drawLine(x, y, x + 4 + int(rng.bounded(30)), y);
    }
    p.fillRect(0, size.height() - 48, size.width(), 48, QColor(30, 30, 34));
    return img;
}

// A photo: smooth colour fields with sensor noise on every pixel.
QImage photoLike(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator rng(5);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double u = double(x) / size.width(), v = double(y) / size.height();
            const int n = int(rng.bounded(33)) - 16;
            const int r = int(128 + 100 * std::sin(6 * u + 2 * v)) + n;
            const int g = int(110 + 90 * std::cos(4 * v - 3 * u)) + n;
            const int b = int(90 + 80 * std::sin(5 * u * v + 1)) + n;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

enum Screen { Desktop, Photo };

QImage screenPicture(Screen which)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen->size() * screen->devicePixelRatio();
    return which == Desktop ? desktopLike(size) : photoLike(size);
}

// --- the capture ---------------------------------------------------------

void sendMouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Handles the window's pending repaint and waits until the X server has it.
void flush(QWidget* w)
{
    QCoreApplication::sendPostedEvents(w, QEvent::UpdateRequest);
    syncX();
}

// A capture over `picture` with a selection over nearly the whole screen and a
// tool chosen; closed again when it goes out of scope.
class Capture
{
public:
    Capture(const QImage& picture, int tool)
    {
        // A picture of its own, as a grab gives: nothing else shares its pixels.
        ScreenGrab::setOverrideForTesting([picture] { return picture.copy(); });
        Screenshot* w = Screenshot::showModeless(m_slot);
        bool shown = false;
        QObject::connect(w, &Screenshot::firstFrameShown, w, [&shown] { shown = true; });
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(w, nullptr, w, nullptr);
        size = w->size();
        sendMouse(w, QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseMove, QPointF(size.width() - 40, size.height() - 120), Qt::NoButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseButtonRelease, QPointF(size.width() - 40, size.height() - 120), Qt::LeftButton,
                  Qt::NoButton);
        w->Image2_Click(tool);
        QCoreApplication::processEvents();
        flush(w);
    }
    ~Capture()
    {
        if (m_slot) {
            m_slot->History.waitForPacks();
            m_slot->Form_KeyPress(27);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ScreenGrab::setOverrideForTesting({});
    }
    Screenshot* operator->() const { return m_slot; }
    Screenshot* get() const { return m_slot; }

    // One stroke from `a` to `b`, committed on release.
    void stroke(QPointF a, QPointF b)
    {
        sendMouse(m_slot, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        sendMouse(m_slot, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        sendMouse(m_slot, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        flush(m_slot);
    }

    QSize size;

private:
    QPointer<Screenshot> m_slot;
};

// A stroke over most of the selection, its end point moving a few pixels a move.
void PreviewMove(benchmark::State& state)
{
    const int tool = int(state.range(0));
    Capture c(screenPicture(Desktop), tool);
    Screenshot* w = c.get();
    const QPointF start(120, 140);
    sendMouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, QPointF(c.size.width() - 200, c.size.height() - 300), Qt::NoButton, Qt::LeftButton);
    flush(w);
    PaintMeter meter;
    w->installEventFilter(&meter);
    int step = 0;
    for (auto _ : state) {
        ++step;
        const QPointF p(c.size.width() - 200 - (step % 8) * 3, c.size.height() - 300 - (step % 5) * 2);
        const auto began = Clock::now();
        sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        flush(w);
        state.SetIterationTime(seconds(began));
    }
    w->removeEventFilter(&meter);
    state.counters["painted_px_per_move"] = double(meter.pixels) / step;
    state.counters["screen_px"] = double(c.size.width()) * c.size.height();
    sendMouse(w, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    state.SetLabel(ToolbarLayout::toolTip(tool).toStdString());
}
BENCHMARK(PreviewMove)
    ->Arg(ToolbarLayout::RectangleTool)->Arg(ToolbarLayout::EllipseTool)->Arg(ToolbarLayout::ArrowTool)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

// From the release that commits a stroke (drawn into the picture, its change
// handed to the history) until the next pointer move has been handled and
// shown. The packing runs meanwhile on another thread; each stroke starts after
// the one before has been packed, as a user's strokes come.
void CommitToNextEvent(benchmark::State& state)
{
    const auto which = Screen(state.range(0));
    const int tool = int(state.range(1));
    Capture c(screenPicture(which), tool);
    Screenshot* w = c.get();
    const QPointF a(120, 140);
    const QPointF b(c.size.width() - 200, c.size.height() - 300);
    double packing = 0; // how long the packing still ran once the next event was shown
    int strokes = 0;
    for (auto _ : state) {
        sendMouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        flush(w);
        const auto began = Clock::now();
        sendMouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        flush(w);
        sendMouse(w, QEvent::MouseMove, b + QPointF(5, 5), Qt::NoButton, Qt::NoButton);
        flush(w);
        state.SetIterationTime(seconds(began));
        const auto packBegan = Clock::now();
        w->History.waitForPacks();
        packing += seconds(packBegan);
        ++strokes;
    }
    state.counters["pack_left_ms"] = 1000 * packing / strokes;
    state.SetLabel((which == Desktop ? "desktop " : "photo ") + ToolbarLayout::toolTip(tool).toStdString());
}
BENCHMARK(CommitToNextEvent)
    ->Args({Desktop, ToolbarLayout::RectangleTool})->Args({Desktop, ToolbarLayout::ArrowTool})
    ->Args({Photo, ToolbarLayout::RectangleTool})->Args({Photo, ToolbarLayout::ArrowTool})
    ->UseManualTime()->Unit(benchmark::kMillisecond);

// Undo, then redo, of a stroke across the selection, each until shown; the
// strokes are packed (undo and redo unpack them).
void UndoRedo(benchmark::State& state)
{
    const bool redo = state.range(0) != 0;
    const int tool = int(state.range(1));
    Capture c(screenPicture(Photo), tool);
    Screenshot* w = c.get();
    for (int i = 0; i < 3; ++i)
        c.stroke(QPointF(120 + 40 * i, 140 + 30 * i), QPointF(c.size.width() - 200 - 40 * i, c.size.height() - 300));
    w->History.waitForPacks();
    for (auto _ : state) {
        auto began = Clock::now();
        w->Image2_Click(ToolbarLayout::Undo);
        flush(w);
        const double undo = seconds(began);
        began = Clock::now();
        w->Image2_Click(ToolbarLayout::Redo);
        flush(w);
        state.SetIterationTime(redo ? seconds(began) : undo);
    }
    state.SetLabel(std::string(redo ? "redo " : "undo ") + ToolbarLayout::toolTip(tool).toStdString());
}
BENCHMARK(UndoRedo)
    ->Args({0, ToolbarLayout::EllipseTool})->Args({1, ToolbarLayout::EllipseTool})
    ->Args({0, ToolbarLayout::ArrowTool})->Args({1, ToolbarLayout::ArrowTool})
    ->UseManualTime()->Unit(benchmark::kMillisecond);

// 100 strokes of every shape over the screen; the history's bytes and the
// process's resident size once they are packed.
void HundredStrokesMemory(benchmark::State& state)
{
    const auto which = Screen(state.range(0));
    for (auto _ : state) {
        const QImage picture = screenPicture(which);
        const double before = residentMiB();
        Capture c(picture, ToolbarLayout::RectangleTool);
        Screenshot* w = c.get();
        const double opened = residentMiB();
        const int tools[] = {ToolbarLayout::RectangleTool, ToolbarLayout::EllipseTool, ToolbarLayout::ArrowTool};
        double peak = opened;
        QRandomGenerator rng(11);
        for (int i = 0; i < 100; ++i) {
            w->Image2_Click(tools[i % 3]);
            const QPointF a(60 + rng.bounded(c.size.width() / 2), 60 + rng.bounded(c.size.height() / 2));
            const QPointF b(a.x() + 100 + rng.bounded(c.size.width() / 2 - 200),
                            a.y() + 100 + rng.bounded(c.size.height() / 2 - 300));
            c.stroke(a, b);
            peak = std::max(peak, residentMiB());
        }
        w->History.waitForPacks();
        state.counters["history_MiB"] = double(w->History.bytes()) / (1024 * 1024);
        state.counters["rss_before_MiB"] = before;
        state.counters["rss_open_MiB"] = opened;
        state.counters["rss_after_100_MiB"] = residentMiB();
        state.counters["rss_peak_MiB"] = peak;
        state.counters["rss_growth_MiB"] = residentMiB() - opened;
    }
    state.SetLabel(which == Desktop ? "desktop" : "photo");
}
BENCHMARK(HundredStrokesMemory)->Arg(Desktop)->Arg(Photo)->Iterations(1)->Unit(benchmark::kMillisecond);

}
