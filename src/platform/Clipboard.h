#pragma once

#include <QImage>

// The system clipboard's picture.
namespace Clipboard {

// Replaces the clipboard's whole content with the picture (also a null one).
void setImage(const QImage& picture);
QImage image();

}
