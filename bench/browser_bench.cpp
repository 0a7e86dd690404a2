// Pop-up windows as the main window opens them (NewWindow::create from the
// NewWindow2 handler), against pages of a local HTTP server.
//
//   scripts/with-desktop.sh build-browser/bench/bench_browser
//
// PopupShownAndLoaded: from window.open in the opener's page to the pop-up
// shown with its page loaded; median and 90th percentile in ms.
// RssAcrossPopups: the process's resident memory after a warm-up pop-up and
// after every further 20 pop-ups opened and closed; growth per pop-up in KiB.
// Goal: no growth beyond noise (pages and windows are released on close).
#include "TestHttpServer.h"

#include "browser/BrowserProfile.h"
#include "browser/WebBrowser.h"
#include "popup/NewWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

bool waitUntil(const std::function<bool()>& pred, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double rssMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The opener: a page of the web system with a button-less window.open.
struct Opener {
    TestHttpServer server;
    WebBrowser browser;
    QPointer<NewWindow> popup;

    Opener()
    {
        server.start();
        server.page("/opener", "<!DOCTYPE html><html><head><title>opener</title></head><body>"
                               "<p>1</p><p>2</p><p>3</p><script>function openIt(n) {"
                               " window.open('/popup?n=' + n, '_blank', 'width=400,height=300'); }</script></body></html>");
        server.page("/popup", "<!DOCTYPE html><html><head><title>popup</title></head><body>"
                              "<h3>pop-up</h3><input id=i><p>text</p></body></html>");
        browser.setNewWindow2Handler([this](const NewWindow2Request&) {
            popup = NewWindow::create();
            return popup->WebBrowser1;
        });
        browser.resize(800, 600);
        browser.show();
        bool loaded = false;
        QObject::connect(&browser, &WebBrowser::NavigateComplete2, &browser, [&] { loaded = true; });
        browser.Navigate2(server.address("/opener"));
        waitUntil([&] { return loaded; });
    }

    // Opens one pop-up and returns the ms until it is shown with its page loaded (-1 on timeout).
    double openOne(int n)
    {
        popup = nullptr;
        QElapsedTimer t;
        t.start();
        browser.execScript(QStringLiteral("openIt(%1)").arg(n));
        const bool ok = waitUntil([&] { return popup && popup->isVisible() && popup->WebBrowser1->hasDocument(); });
        return ok ? t.nsecsElapsed() / 1e6 : -1;
    }

    void closeOne()
    {
        if (popup)
            popup->close();
        waitUntil([&] { return popup.isNull(); });
        // Let the engine finish tearing the page down.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

Opener* g_opener = nullptr;

void PopupShownAndLoaded(benchmark::State& state)
{
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const double ms = g_opener->openOne(++n);
        if (ms < 0) {
            state.SkipWithError("pop-up did not show");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        state.PauseTiming();
        g_opener->closeOne();
        state.ResumeTiming();
    }
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
}
BENCHMARK(PopupShownAndLoaded)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void RssAcrossPopups(benchmark::State& state)
{
    for (auto _ : state) {
        g_opener->openOne(0);
        g_opener->closeOne();
        const double warm = rssMiB();
        std::vector<double> after;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 20; ++i) {
                g_opener->openOne(i);
                g_opener->closeOne();
            }
            after.push_back(rssMiB());
        }
        state.counters["rss_warm_MiB"] = warm;
        state.counters["rss_after20_MiB"] = after[0];
        state.counters["rss_after40_MiB"] = after[1];
        state.counters["rss_after60_MiB"] = after[2];
        // The first 20 may still fill caches; the growth from 20 to 60 is what a leak would show.
        state.counters["growth_per_popup_KiB"] = (after[2] - after[0]) * 1024.0 / 40.0;
    }
}
BENCHMARK(RssAcrossPopups)->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    BrowserProfile::prepareEngineEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Opener opener;
    g_opener = &opener;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_opener = nullptr;
    return 0;
}
