// The FTP upload and the hand-over's background end, against a real FTP server
// (the demo's pyftpdlib) and against a server that never answers.
#include "DemoServer.h"

#include "output/HandOverUpload.h"
#include "platform/Clipboard.h"
#include "platform/FtpUpload.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Result {
    std::optional<bool> ok;
    QString reason;
};

class FtpUploadTest : public ::testing::Test
{
protected:
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        TestSupport::writeFile(path, bytes);
        return path;
    }

    FtpUpload::Request request(const DemoServer& demo, const QString& path, const QString& remote)
    {
        FtpUpload::Request r;
        r.address = demo.ftpAddress();
        r.user = "vmbrq";
        r.password = "#580kqt";
        r.localPath = path;
        r.remotePath = remote;
        return r;
    }

    static Result run(const FtpUpload::Request& r)
    {
        Result result;
        FtpUpload upload;
        QObject::connect(&upload, &FtpUpload::done, &upload, [&] { result.ok = true; });
        QObject::connect(&upload, &FtpUpload::failed, &upload, [&](const QString& why) {
            result.ok = false;
            result.reason = why;
        });
        upload.start(r);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return result.ok.has_value(); }, std::chrono::seconds(30)));
        EXPECT_FALSE(upload.isRunning());
        return result;
    }

    QTemporaryDir m_dir;
};

TEST_F(FtpUploadTest, StoresTheFileUnderTheAbsoluteRemotePath)
{
    DemoServer demo;
    ASSERT_TRUE(demo.started()) << demo.log().toStdString();
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    const Result r = run(request(demo, localFile("a b'c.JPG", bytes), "/temppic/x1.jpg"));
    EXPECT_EQ(r.ok, true) << r.reason.toStdString();
    EXPECT_EQ(demo.uploaded("x1.jpg"), bytes);
}

TEST_F(FtpUploadTest, FailuresEndWithTheReason)
{
    DemoServer demo;
    ASSERT_TRUE(demo.started()) << demo.log().toStdString();
    QTcpServer silent; // takes connections and never says a word
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedAddress = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    const QString file = localFile("p.JPG", "picture");
    struct Case {
        const char* name;
        std::function<void(FtpUpload::Request&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"server down", [&](FtpUpload::Request& r) { r.address = closedAddress; }, "无法连接 FTP 服务器"},
        {"login refused", [](FtpUpload::Request& r) { r.password = "wrong"; }, "拒绝了登录"},
        {"write refused", [](FtpUpload::Request& r) { r.remotePath = "/no-such-folder/p.jpg"; }, "拒绝写入 /no-such-folder/p.jpg"},
        {"local file gone", [&](FtpUpload::Request& r) { r.localPath = m_dir.filePath("gone.JPG"); }, "无法读取本地文件"},
        {"server silent", [&](FtpUpload::Request& r) {
             r.address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
             r.limits = {1, 1, 5};
         }, "没有响应"},
    };
    for (const Case& c : cases) {
        FtpUpload::Request r = request(demo, file, "/temppic/p.jpg");
        c.change(r);
        const Result result = run(r);
        EXPECT_EQ(result.ok, false) << c.name;
        EXPECT_TRUE(result.reason.contains(QString::fromUtf8(c.reason))) << c.name << ": " << result.reason.toStdString();
    }
}

TEST_F(FtpUploadTest, TheEventLoopRunsOnWhileTheServerStalls)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    FtpUpload::Request r;
    r.address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    r.localPath = localFile("p.JPG", "picture");
    r.remotePath = "/temppic/p.jpg";
    r.limits = {2, 2, 5};

    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    bool ended = false;
    FtpUpload upload;
    QObject::connect(&upload, &FtpUpload::failed, &upload, [&] { ended = true; });
    upload.start(r);
    timer.start();
    ASSERT_TRUE(upload.isRunning()); // start() came back at once
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ended; }, std::chrono::seconds(20)));
    EXPECT_GT(ticks, 10) << "the timer must keep firing while the transfer waits";
}

TEST_F(FtpUploadTest, AnUploadGoneBeforeItEndsTakesItsTransferWithIt)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    FtpUpload::Request r;
    r.address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    r.localPath = localFile("p.JPG", "picture");
    r.remotePath = "/temppic/p.jpg";
    bool told = false;
    {
        FtpUpload upload;
        QObject::connect(&upload, &FtpUpload::failed, &upload, [&] { told = true; });
        upload.start(r);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return silent.hasPendingConnections() || silent.waitForNewConnection(50); }));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
}

TEST_F(FtpUploadTest, HandOversInFlightEachPutTheirOwnLinkOnTheClipboard)
{
    DemoServer demo;
    ASSERT_TRUE(demo.started()) << demo.log().toStdString();
    QObject scope; // the connections end with the test
    QStringList seen;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &scope,
                     [&] { seen << QGuiApplication::clipboard()->text(); });
    QStringList delivered;
    for (const QString& name : {QStringLiteral("one"), QStringLiteral("two")}) {
        FtpUpload::Request r = request(demo, localFile(name + ".JPG", name.toUtf8()), {});
        auto* job = new HandOverUpload(r, name + ".jpg", qApp);
        QObject::connect(job, &HandOverUpload::delivered, &scope, [&](const QString& link) { delivered << link; });
        job->start();
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return delivered.size() == 2; }, std::chrono::seconds(20)));
    delivered.sort();
    const QStringList links = {"/Admin/Mail/viewfile.aspx?f=/Files/uploadfile/temppic/one.jpg",
                               "/Admin/Mail/viewfile.aspx?f=/Files/uploadfile/temppic/two.jpg"};
    EXPECT_EQ(delivered, links);
    seen.sort();
    EXPECT_EQ(seen, links);
    EXPECT_EQ(demo.uploaded("one.jpg"), "one");
    EXPECT_EQ(demo.uploaded("two.jpg"), "two");
}

TEST_F(FtpUploadTest, AFailedHandOverLeavesThePictureOnTheClipboard)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    FtpUpload::Request r;
    r.address = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    r.localPath = localFile("p.JPG", "picture");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Clipboard::setImage(picture);

    QObject scope;
    QString reason;
    auto* job = new HandOverUpload(r, "p.jpg", qApp);
    QObject::connect(job, &HandOverUpload::failed, &scope, [&](const QString& why) { reason = why; });
    job->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !reason.isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(reason.contains(r.address)) << reason.toStdString();
    EXPECT_EQ(Clipboard::image().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

}
