#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Clipboard {

void setImage(const QImage& picture)
{
    if (!qGuiApp)
        return;
    // A new mime object drops every format the clipboard held before, text too.
    auto* data = new QMimeData;
    data->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(data);
}

QImage image()
{
    return qGuiApp ? QGuiApplication::clipboard()->image() : QImage();
}

void setText(const QString& text)
{
    if (qGuiApp)
        QGuiApplication::clipboard()->setText(text);
}

void clear()
{
    if (qGuiApp)
        QGuiApplication::clipboard()->clear();
}

}
