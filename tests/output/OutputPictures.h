#pragma once

#include <QImage>
#include <QRandomGenerator>

// Pictures shared by the output tests.
namespace OutputPictures {

// A small screen as a capture sees it: window frame, title bar gradient, buttons,
// antialiased text in several colours, a photo-like corner. Has far more than 256
// colours.
QImage screenshot(int width = 320, int height = 200);

// A flat picture with fewer than 256 colours (UI blocks without antialiasing).
QImage flatUi(int width = 97, int height = 61);

// A picture of `format` whose every pixel byte is random (a colour table of 256
// or 2 entries for the indexed and mono formats).
QImage randomPixels(int width, int height, QImage::Format format, QRandomGenerator& rng);

}
