// Speed and memory of the capture window, on a real X server (run under Xvfb at
// the screen size to measure):
//
//   Xvfb :71 -screen 0 3840x2160x24 &
//   DISPLAY=:71 build-capture/bench/bench_capture --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
//
// Goals: from the hot key being seen to the capture window exposed (on the screen
// with the frozen picture) at most 40 ms at 1920x1080 and 60 ms at 3840x2160
// (median); a pointer move while
// a selection is drawn repaints only the old and new outlines and costs at most
// 2 ms at 3840x2160; after 20 captures the resident size is back within 10% of
// where it was.
#include "capture/Screenshot.h"
#include "platform/ScreenGrab.h"
#include "support/PaintMeter.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

void syncX()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
}

void closeCapture(QPointer<Screenshot>& slot)
{
    if (slot)
        slot->Form_KeyPress(27);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Opens a capture the way the hot key does; returns the seconds until the window
// is exposed (on the screen, showing the frozen picture) and until the first
// frame of the window's own painting has reached the X server.
struct Opening {
    double exposed = 0;
    double firstFrame = 0;
};

Opening openCapture(QPointer<Screenshot>& slot)
{
    Clock::time_point exposed{}, shown{};
    const auto start = Clock::now();
    Screenshot* w = Screenshot::showModeless(slot);
    QObject::connect(w, &Screenshot::exposed, w, [&exposed] { exposed = Clock::now(); });
    QObject::connect(w, &Screenshot::firstFrameShown, w, [&shown] {
        syncX();
        shown = Clock::now();
    });
    while (shown == Clock::time_point{} || exposed == Clock::time_point{})
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(w, nullptr, w, nullptr);
    return {std::chrono::duration<double>(exposed - start).count(), std::chrono::duration<double>(shown - start).count()};
}

QString screenLabel()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// The goal: from the key to the capture on the screen.
void HotKeyToExposed(benchmark::State& state)
{
    QPointer<Screenshot> slot;
    for (auto _ : state) {
        state.SetIterationTime(openCapture(slot).exposed);
        closeCapture(slot);
    }
    state.SetLabel(screenLabel().toStdString());
}
BENCHMARK(HotKeyToExposed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Further: until the window's own first frame (picture fetched and painted).
void HotKeyToFirstFrame(benchmark::State& state)
{
    QPointer<Screenshot> slot;
    for (auto _ : state) {
        state.SetIterationTime(openCapture(slot).firstFrame);
        closeCapture(slot);
    }
    state.SetLabel(screenLabel().toStdString());
}
BENCHMARK(HotKeyToFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void sendMouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void SelectionDragMove(benchmark::State& state)
{
    QPointer<Screenshot> slot;
    openCapture(slot);
    Screenshot* w = slot;
    const QSize s = w->size();
    sendMouse(w, QEvent::MouseButtonPress, QPointF(s.width() / 4, s.height() / 4), Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, QPointF(s.width() / 2, s.height() / 2), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    PaintMeter meter;
    w->installEventFilter(&meter);
    int step = 0;
    for (auto _ : state) {
        ++step;
        const QPointF p(s.width() / 2 + (step % 8) * 3, s.height() / 2 + (step % 5) * 2);
        const auto start = Clock::now();
        sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        // The repaint that the move asked for, flushed and seen by the server.
        QCoreApplication::sendPostedEvents(w, QEvent::UpdateRequest);
        syncX();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    w->removeEventFilter(&meter);
    state.counters["painted_px_per_move"] = benchmark::Counter(double(meter.pixels) / double(step));
    state.counters["screen_px"] = double(s.width()) * s.height();
    sendMouse(w, QEvent::MouseButtonRelease, QPointF(s.width() / 2, s.height() / 2), Qt::LeftButton, Qt::NoButton);
    closeCapture(slot);
}
BENCHMARK(SelectionDragMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The grab alone: a fresh shared-memory image of the whole screen each time, as
// every capture takes one.
void ScreenGrabOnly(benchmark::State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        const QImage picture = ScreenGrab::grab(screen, screen->size());
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(ScreenGrabOnly)->Unit(benchmark::kMillisecond);

double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

void TwentyCapturesMemory(benchmark::State& state)
{
    QPointer<Screenshot> slot;
    for (auto _ : state) {
        const double before = residentMiB();
        double afterFirst = 0;
        double open = 0;
        for (int i = 0; i < 20; ++i) {
            openCapture(slot);
            open = std::max(open, residentMiB());
            closeCapture(slot);
            if (i == 0)
                afterFirst = residentMiB();
        }
        const double after = residentMiB();
        state.counters["rss_before_MiB"] = before;
        state.counters["rss_after_first_MiB"] = afterFirst;
        state.counters["rss_open_MiB"] = open;
        state.counters["rss_after_20_MiB"] = after;
        // The first capture also loads what stays for the run (fonts, glyphs,
        // X resources); the rest must not add anything.
        state.counters["growth_pct"] = 100.0 * (after - before) / before;
        state.counters["growth_after_first_pct"] = 100.0 * (after - afterFirst) / afterFirst;
    }
}
BENCHMARK(TwentyCapturesMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}
