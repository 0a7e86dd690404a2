#pragma once

#include "capture/Screenshot.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

// A capture window over a known picture in place of the screen: every pixel
// differs from its neighbours, so a copy from the wrong place shows.
class CaptureFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen's picture: red = x mod 256, green = y mod 256, blue from the
    // higher bits of both.
    static QImage knownPicture(QSize size, qreal dpr = 1.0);

    // Opens the capture as the hot key does and waits for its first frame.
    Screenshot* open();
    // Whether the capture has ended: hidden, marked, and destroyed once deferred
    // deletions run.
    bool ended();

    QSize screenSize() const;

    QPointer<Screenshot> slot;
    QImage picture;    // what the grab returns
    int grabs = 0;     // how often the screen was grabbed
    bool visibleDuringGrab = false;
};
