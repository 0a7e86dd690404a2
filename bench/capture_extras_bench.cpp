// Speed of the capture's additions on a real X server with a window manager
// (run under Xvfb at the screen size to measure, with openbox for the window
// list):
//
//   Xvfb :72 -screen 0 3840x2160x24 -nolisten tcp &
//   DISPLAY=:72 openbox --sm-disable &
//   DISPLAY=:72 build/test/bench/bench_capture_extras --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
//
// Goals at 3840x2160 (medians): a pointer move with the loupe shown costs at
// most 2 ms (only the old and the new loupe are repainted); a move that changes
// the highlighted window at most 2 ms; reading the window list adds at most
// 5 ms to the time from the hot key to the capture on the screen.
#include "capture/Loupe.h"
#include "capture/Screenshot.h"
#include "platform/WindowList.h"
#include "support/PaintMeter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

void syncX()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

QString screenLabel()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

void closeCapture(QPointer<Screenshot>& slot)
{
    if (slot)
        slot->Form_KeyPress(27);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Opens a capture as the hot key does; returns the seconds until the window is
// exposed (on the screen with the frozen picture) and waits for its first frame.
double openCapture(QPointer<Screenshot>& slot)
{
    Clock::time_point exposed{};
    bool shown = false;
    const auto start = Clock::now();
    Screenshot* w = Screenshot::showModeless(slot);
    QObject::connect(w, &Screenshot::exposed, w, [&exposed] { exposed = Clock::now(); });
    QObject::connect(w, &Screenshot::firstFrameShown, w, [&shown] { shown = true; });
    while (!shown || exposed == Clock::time_point{})
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(w, nullptr, w, nullptr);
    return std::chrono::duration<double>(exposed - start).count();
}

// Top-level windows for the window manager to list, as a desktop has them.
class Desktop
{
public:
    explicit Desktop(int count)
    {
        const QSize s = QGuiApplication::primaryScreen()->size();
        for (int i = 0; i < count; ++i) {
            auto w = std::make_unique<QWidget>();
            w->setWindowTitle(QStringLiteral("window %1").arg(i));
            w->setGeometry((i * 173) % (s.width() - 600), 40 + (i * 97) % (s.height() - 500), 500, 380);
            w->show();
            m_windows.push_back(std::move(w));
        }
        // Until the manager has framed and listed them all.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (WindowList::read(0).size() < qsizetype(count) && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private:
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

void sendMove(QWidget* w, QPointF p)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// One pointer move and the repaint it asked for, flushed and seen by the server.
double timedMove(Screenshot* w, QPointF p)
{
    const auto start = Clock::now();
    sendMove(w, p);
    QCoreApplication::sendPostedEvents(w, QEvent::UpdateRequest);
    syncX();
    return seconds(start);
}

void measureMoves(benchmark::State& state, const QList<QRect>& windows, const std::function<QPointF(int)>& at)
{
    WindowList::setOverrideForTesting(windows);
    QPointer<Screenshot> slot;
    openCapture(slot);
    Screenshot* w = slot;
    sendMove(w, at(0));
    QCoreApplication::processEvents();
    PaintMeter meter;
    w->installEventFilter(&meter);
    w->loupe()->installEventFilter(&meter);
    int step = 0;
    int changes = 0;
    for (auto _ : state) {
        ++step;
        const auto before = w->highlightedWindow();
        state.SetIterationTime(timedMove(w, at(step)));
        changes += w->highlightedWindow() != before;
    }
    state.counters["painted_px_per_move"] = benchmark::Counter(double(meter.pixels) / double(step));
    state.counters["highlight_changes_per_move"] = double(changes) / double(step);
    state.counters["loupe_shown"] = w->loupe()->isVisible();
    state.SetLabel(screenLabel().toStdString());
    w->removeEventFilter(&meter);
    w->loupe()->removeEventFilter(&meter);
    closeCapture(slot);
    WindowList::setOverrideForTesting(std::nullopt);
}

// Moves over the frozen screen before a selection: the loupe follows, no window
// is under the pointer.
void LoupePointerMove(benchmark::State& state)
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    measureMoves(state, {}, [s](int step) {
        return QPointF(s.width() / 2 + (step % 8) * 3, s.height() / 2 + (step % 5) * 2);
    });
}
BENCHMARK(LoupePointerMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every move goes from one window to another: the highlight changes each time,
// big windows, and the loupe follows too.
void HighlightChangeMove(benchmark::State& state)
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    const QRect left(0, 0, s.width() / 2, s.height());
    const QRect right(s.width() / 2, 0, s.width() - s.width() / 2, s.height());
    QList<QRect> windows;
    for (int i = 0; i < 30; ++i) // more windows under them, to be walked past
        windows << QRect((i * 97) % s.width(), (i * 61) % s.height(), 300, 200);
    windows << left << right;
    measureMoves(state, windows, [s](int step) {
        return QPointF(s.width() / 2 + (step % 2 ? 2 : -3), s.height() / 2 + (step % 5));
    });
}
BENCHMARK(HighlightChangeMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same between two windows of a common size, side by side.
void SmallHighlightChangeMove(benchmark::State& state)
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    const QRect left(s.width() / 2 - 300, s.height() / 2 - 100, 300, 200);
    const QRect right(s.width() / 2, s.height() / 2 - 100, 300, 200);
    measureMoves(state, {left, right}, [s](int step) {
        return QPointF(s.width() / 2 + (step % 2 ? 2 : -3), s.height() / 2 + (step % 5));
    });
}
BENCHMARK(SmallHighlightChangeMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Reading the window list alone, with 20 managed windows on the screen.
void WindowListRead(benchmark::State& state)
{
    Desktop desktop(20);
    qsizetype listed = 0;
    for (auto _ : state) {
        const QList<QRect> windows = WindowList::read(0);
        listed = windows.size();
        benchmark::DoNotOptimize(windows.constData());
    }
    state.counters["windows"] = double(listed);
}
BENCHMARK(WindowListRead)->Unit(benchmark::kMicrosecond);

// From the hot key to the capture on the screen, with 20 managed windows: the
// window list read at the grab, or left out. The two alternate, after two
// captures that load what stays for the run, so that the load of a shared
// machine falls on both; the reported time is the one with the list, and
// added_ms is the difference of the medians.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void HotKeyToExposedWithWindowList(benchmark::State& state)
{
    Desktop desktop(20);
    QPointer<Screenshot> slot;
    for (int i = 0; i < 2; ++i) {
        openCapture(slot);
        closeCapture(slot);
    }
    std::vector<double> with, without;
    qsizetype listed = 0;
    for (auto _ : state) {
        WindowList::setOverrideForTesting(QList<QRect>{});
        without.push_back(openCapture(slot));
        closeCapture(slot);
        WindowList::setOverrideForTesting(std::nullopt);
        with.push_back(openCapture(slot));
        listed = slot->windows().size();
        closeCapture(slot);
        state.SetIterationTime(with.back());
    }
    state.counters["windows"] = double(listed);
    state.counters["with_ms"] = median(with) * 1e3;
    state.counters["without_ms"] = median(without) * 1e3;
    state.counters["added_ms"] = (median(with) - median(without)) * 1e3;
    state.SetLabel(screenLabel().toStdString());
}
BENCHMARK(HotKeyToExposedWithWindowList)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}
