// Process start to the main browser's first completed navigation of a local page.
// The page reports its load event back to a server in this process; run on an X
// display (scripts/with-desktop.sh build/test/bench/bench_startup).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Serves the start page and notes when the page's load event calls back.
class PageServer : public QTcpServer
{
public:
    PageServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    const bool done = request.startsWith("GET /done");
                    if (done)
                        loaded = true;
                    const QByteArray body = done ? QByteArray("ok")
                        : "<html><head><title>bench</title></head><body>start"
                          "<script>addEventListener('load',()=>fetch('/done'))</script></body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool loaded = false;
};

void BM_StartToFirstPage(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("qarn");
    QFile::copy(QARN_BIN, bin);
    PageServer server;
    QFile ini(dir.filePath("QARN.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[QARN]\r\nURL=http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/start.html\r\n");
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    env.insert("XDG_DATA_HOME", dir.filePath("home/.local/share"));

    for (auto _ : state) {
        server.loaded = false;
        QProcess client;
        client.setProcessEnvironment(env);
        client.setStandardOutputFile(QProcess::nullDevice());
        client.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        client.start(bin, {});
        QDeadlineTimer deadline(30000);
        while (!server.loaded && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!server.loaded)
            state.SkipWithError("the page never loaded");
        client.kill();
        client.waitForFinished(5000);
    }
}
BENCHMARK(BM_StartToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
