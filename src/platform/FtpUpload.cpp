#include "platform/FtpUpload.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

struct Outcome {
    bool ok = false;
    QString reason;
};

QString describe(CURLcode code, const char* detail, const FtpUpload::Request& r)
{
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("无法连接 FTP 服务器 %1").arg(r.address);
        break;
    case CURLE_LOGIN_DENIED:
        text = QStringLiteral("FTP 服务器拒绝了登录（账号 %1）").arg(r.user);
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        text = QStringLiteral("FTP 服务器拒绝写入 %1").arg(r.remotePath);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("FTP 服务器 %1 没有响应（超时）").arg(r.address);
        break;
    case CURLE_READ_ERROR:
        text = QStringLiteral("无法读取本地文件 %1").arg(r.localPath);
        break;
    default:
        text = QStringLiteral("FTP 上传失败");
        break;
    }
    const QString more = QString::fromLocal8Bit(detail && *detail ? detail : curl_easy_strerror(code)).trimmed();
    return text + QStringLiteral("：") + more;
}

int abortCheck(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic_bool*>(flag)->load() ? 1 : 0;
}

Outcome transfer(const FtpUpload::Request& r, std::atomic_bool* abort)
{
    // The file is opened here, on the worker thread, like everything else slow.
    const QByteArray local = QFile::encodeName(r.localPath);
    std::FILE* file = std::fopen(local.constData(), "rb");
    if (!file)
        return {false, QStringLiteral("无法读取本地文件 %1：%2").arg(r.localPath, QString::fromLocal8Bit(std::strerror(errno)))};
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);

    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        return {false, QStringLiteral("FTP 上传失败：libcurl 无法启动")};
    }
    // The path goes to STOR as it stands ("%2F" keeps its leading "/"), without
    // changing folders first: the server sees "STOR /temppic/name".
    const QByteArray url = "ftp://" + r.address.toUtf8() + "/%2F"
        + QUrl::toPercentEncoding(r.remotePath.mid(r.remotePath.startsWith(u'/') ? 1 : 0), "/");
    const QByteArray user = r.user.toUtf8();
    const QByteArray password = r.password.toUtf8();
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // worker thread: no alarm signals
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(r.limits.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(r.limits.stallSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(r.limits.stallSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(r.limits.totalSeconds));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortCheck);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abort);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    std::fclose(file);
    if (code == CURLE_OK)
        return {true, {}};
    return {false, describe(code, detail, r)};
}

}

FtpUpload::FtpUpload(QObject* parent)
    : QObject(parent)
{
}

FtpUpload::~FtpUpload()
{
    m_abort->store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void FtpUpload::start(const Request& request)
{
    if (m_running || m_worker.joinable())
        return;
    // libcurl's global set-up is not thread-safe: once, on the caller's thread.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    m_running = true;
    m_worker = std::thread([this, request, abort = m_abort] {
        const Outcome outcome = transfer(request, abort.get());
        // Delivered through the event loop; dropped if the object is gone by then.
        QMetaObject::invokeMethod(this, [this, outcome] { finish(outcome.ok, outcome.reason); }, Qt::QueuedConnection);
    });
}

void FtpUpload::finish(bool ok, const QString& reason)
{
    m_running = false;
    if (m_worker.joinable())
        m_worker.join(); // it has already posted its result: it ends at once
    if (ok)
        emit done();
    else
        emit failed(reason);
}
