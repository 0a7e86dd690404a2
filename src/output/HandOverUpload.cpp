#include "output/HandOverUpload.h"

#include "output/HandOverNames.h"
#include "platform/Clipboard.h"

HandOverUpload::HandOverUpload(FtpUpload::Request request, const QString& remoteName, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_link(HandOverNames::viewLink(remoteName))
{
    m_request.remotePath = HandOverNames::remotePath(remoteName);
    connect(&m_upload, &FtpUpload::done, this, [this] {
        Clipboard::setText(m_link);
        emit delivered(m_link);
        deleteLater();
    });
    connect(&m_upload, &FtpUpload::failed, this, [this](const QString& reason) {
        emit failed(reason);
        deleteLater();
    });
}

void HandOverUpload::start()
{
    m_upload.start(m_request);
}
