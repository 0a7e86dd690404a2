#pragma once

#include "platform/FtpUpload.h"

#include <QObject>
#include <QString>

// The background end of a hand-over: uploads the temporary JPEG to the FTP
// server and, once the server has it, puts the view link on the clipboard as
// text. A failed upload leaves the clipboard alone (it keeps the picture) and
// reports why. Deletes itself when done either way.
class HandOverUpload : public QObject
{
    Q_OBJECT
public:
    // `request` names the server, the account and the local file; the remote
    // path is formed from `remoteName`.
    HandOverUpload(FtpUpload::Request request, const QString& remoteName, QObject* parent = nullptr);

    void start();
    QString link() const { return m_link; }

signals:
    void delivered(const QString& link);
    void failed(const QString& reason);

private:
    FtpUpload m_upload;
    FtpUpload::Request m_request;
    QString m_link;
};
