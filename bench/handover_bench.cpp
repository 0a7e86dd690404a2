// The capture's hand-over on a real X server, against the demo web system
// (its page in a real browser, its FTP server on 127.0.0.1). Run under Xvfb at
// the screen size to measure, with a window manager:
//
//   Xvfb :72 -screen 0 3840x2160x24 & DISPLAY=:72 openbox &
//   DISPLAY=:72 build/test/bench/bench_handover --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
//
// Goals (median): the click on "复制退出" to the capture window gone at most
// 60 ms at 1920x1080 and 120 ms at 3840x2160; the click to the view link on the
// clipboard at most 250 ms at 1920x1080. The selection covers the screen but a
// 20-pixel margin, the largest picture a user hands over.
#include "browser/WebBrowser.h"
#include "capture/CaptureHost.h"
#include "capture/CaptureToolbar.h"
#include "capture/Screenshot.h"
#include "capture/ToolbarLayout.h"
#include "output/HandOverUpload.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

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

void spinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The demo web system on free ports, its data in a folder of its own.
struct Demo {
    QTemporaryDir data;
    QProcess process;
    QString ftp;
    int http = 0;

    Demo()
    {
        process.start("/usr/bin/python3", {QARN_SOURCE_DIR "/demo/server.py", "--http-port", "0", "--ftp-port", "0", "--data", data.path()});
        spinUntil([&] { return QFile::exists(data.filePath("ports.json")) || process.state() == QProcess::NotRunning; });
        QFile f(data.filePath("ports.json"));
        f.open(QIODevice::ReadOnly);
        const QJsonObject p = QJsonDocument::fromJson(f.readAll()).object();
        ftp = QStringLiteral("127.0.0.1:%1").arg(p.value("ftp").toInt());
        http = p.value("http").toInt();
    }
    ~Demo()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// The main window as the program has it: maximised, showing the demo's page
// with its messenger; uploads go to the demo's FTP server.
class Host : public CaptureHost
{
public:
    explicit Host(Demo& demo)
        : m_demo(demo)
    {
        m_browser = new WebBrowser(&m_window);
        m_window.setCentralWidget(m_browser);
        bool loaded = false;
        QObject::connect(m_browser, &WebBrowser::NavigateComplete2, m_browser, [&loaded] { loaded = true; });
        m_browser->Navigate2(QStringLiteral("http://127.0.0.1:%1/Admin/Main.aspx").arg(demo.http));
        m_window.showMaximized();
        spinUntil([&] { return loaded; });
    }
    bool showMainMaximized() override
    {
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
        m_window.show();
        m_window.raise();
        m_window.activateWindow();
        return m_window.isVisible() && !m_window.isMinimized();
    }
    void runInVisiblePage(const QString& script) override { m_browser->execScript(script); }
    void upload(const QString& localPath, const QString& remoteName) override
    {
        FtpUpload::Request r;
        r.address = m_demo.ftp;
        r.user = "vmbrq";
        r.password = "#580kqt";
        r.localPath = localPath;
        auto* job = new HandOverUpload(r, remoteName, &m_window);
        lastLink = job->link();
        job->start();
    }
    void handOverFailed(const QString& reason) override { failure = reason; }

    QString lastLink;
    QString failure;

private:
    Demo& m_demo;
    QMainWindow m_window;
    WebBrowser* m_browser = nullptr;
};

void sendMouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A capture over the whole screen with a selection of all but a 20-pixel margin.
Screenshot* openWithSelection(QPointer<Screenshot>& slot, Host& host)
{
    Screenshot* w = Screenshot::showModeless(slot);
    w->setHost(&host);
    bool shown = false;
    QObject::connect(w, &Screenshot::firstFrameShown, w, [&shown] { shown = true; });
    spinUntil([&] { return shown; });
    const QSize s = w->size();
    sendMouse(w, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, QPointF(s.width() - 20, s.height() - 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, QPointF(s.width() - 20, s.height() - 20), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    syncX();
    return w;
}

// The click on the toolbar button as the window system delivers it.
void clickCopyExit(Screenshot* w)
{
    QWidget* bar = w->Picture1;
    const QPoint inBar = ToolbarLayout::buttonRect(ToolbarLayout::CopyExit).center();
    QWidget* button = bar->childAt(inBar);
    const QPoint p = button ? button->mapFrom(bar, inBar) : inBar;
    sendMouse(button ? button : bar, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(button ? button : bar, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

QString screenLabel()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

Demo* g_demo = nullptr;
Host* g_host = nullptr;

void setUp()
{
    if (!g_demo) {
        g_demo = new Demo;
        g_host = new Host(*g_demo);
    }
}

void CopyExitToCaptureGone(benchmark::State& state)
{
    setUp();
    QPointer<Screenshot> slot;
    for (auto _ : state) {
        Screenshot* w = openWithSelection(slot, *g_host);
        const QString before = g_host->lastLink;
        const auto start = Clock::now();
        clickCopyExit(w);
        // Gone: hidden and the server has unmapped it.
        syncX();
        const auto gone = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(gone - start).count());
        if (w->isVisible() || g_host->lastLink == before)
            state.SkipWithError("the capture did not hand over");
        // Let the upload end before the next round.
        spinUntil([&] { return QGuiApplication::clipboard()->text() == g_host->lastLink || !g_host->failure.isEmpty(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetLabel(screenLabel().toStdString());
}
BENCHMARK(CopyExitToCaptureGone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void CopyExitToLinkOnClipboard(benchmark::State& state)
{
    setUp();
    QPointer<Screenshot> slot;
    for (auto _ : state) {
        Screenshot* w = openWithSelection(slot, *g_host);
        const auto start = Clock::now();
        clickCopyExit(w);
        spinUntil([&] { return QGuiApplication::clipboard()->text() == g_host->lastLink || !g_host->failure.isEmpty(); });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!g_host->failure.isEmpty())
            state.SkipWithError(g_host->failure.toStdString().c_str());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetLabel(screenLabel().toStdString());
}
BENCHMARK(CopyExitToLinkOnClipboard)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete g_host;
    delete g_demo;
    benchmark::Shutdown();
}
