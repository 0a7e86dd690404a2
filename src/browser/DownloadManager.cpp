#include "browser/DownloadManager.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

DownloadManager::DownloadManager(QWebEngineProfile* profile)
    : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadManager::onDownloadRequested);
}

QString DownloadManager::askWithDialog(const QString& suggestedPath)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("另存为"), suggestedPath);
}

void DownloadManager::onDownloadRequested(QWebEngineDownloadRequest* download)
{
    // The dialog opens in the Downloads folder, which a fresh account may not have yet.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(folder);
    const QString suggested = QDir(folder).filePath(download->downloadFileName());
    const QString path = askSavePath ? askSavePath(suggested) : askWithDialog(suggested);
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [download] { onFinished(download); });
    download->accept();
}

void DownloadManager::onFinished(QWebEngineDownloadRequest* download)
{
    if (!download->isFinished() || !tellDone)
        return;
    const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
        tellDone(QStringLiteral("下载完成"), path);
    else
        tellDone(QStringLiteral("下载未完成"), path + u'\n' + download->interruptReasonString());
}
