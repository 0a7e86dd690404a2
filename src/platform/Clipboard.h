#pragma once

#include <QImage>
#include <QString>

// The system clipboard's picture and text.
namespace Clipboard {

// Replaces the clipboard's whole content with the picture (also a null one).
void setImage(const QImage& picture);
QImage image();

// Replaces the clipboard's whole content with the text.
void setText(const QString& text);

// Empties the clipboard.
void clear();

}
