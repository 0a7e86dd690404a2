#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

// Downloads of the shared profile: asks where to save (the suggested name in the
// user's Downloads folder), saves there, and tells the user when it is done.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadManager(QWebEngineProfile* profile);

    // Where to save a download; "" cancels it. A save dialog by default; tests replace it.
    static inline std::function<QString(const QString& suggestedPath)> askSavePath;
    // Tells the user that a download ended; the main window installs its tray balloon.
    static inline std::function<void(const QString& title, const QString& text)> tellDone;

    // The dialog behind askSavePath's default.
    static QString askWithDialog(const QString& suggestedPath);

private:
    void onDownloadRequested(QWebEngineDownloadRequest* download);
    static void onFinished(QWebEngineDownloadRequest* download);
};
