#pragma once

#include "CaptureFixture.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

// A capture with a selection, driven through its toolbar, options bar and
// picture as a user does, over the known picture.
class AnnotateFixture : public CaptureFixture
{
protected:
    // Opens a capture, drags the selection from a to b and clicks inside it (the
    // double-click copy needs a press inside the selection made without a tool).
    Screenshot* openWithSelection(QPoint a, QPoint b);

    // The centre of a control in window pixels.
    static QPoint centreOf(Screenshot* w, QWidget* control);
    static void clickButton(Screenshot* w, int index);
    static void clickSwatch(Screenshot* w, int index);

    // A picture at device pixel ratio 1 and 32 bits, for comparing pixels.
    static QImage plain(QImage img);
    // `img` with the outline of `box` (corners included) in `colour`, each window
    // pixel `dpr` picture pixels wide.
    static QImage withOutline(QImage img, QRect box, QRgb colour, int dpr = 1);
    // Equal pictures, or the first pixel where they differ.
    static ::testing::AssertionResult samePixels(const QImage& a, const QImage& b);
    // Types text as key presses carrying it (also what no key on a keyboard has).
    static void typeText(QWidget* w, const QString& text);
    // The bounds of the pixels in which two pictures differ.
    static QRect changedBounds(const QImage& a, const QImage& b);
};
