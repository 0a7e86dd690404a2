#include "capture/PixelColour.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelColour, SplitRGBTakesBytesWithTruncatingDivision)
{
    struct { qint32 colour, r, g, b; } cases[] = {
        {0x332211, 17, 34, 51},
        {0xFFFFFF, 255, 255, 255},
        {0, 0, 0, 0},
        {-1, -1, 0, 0},  // an unreadable pixel
        {-256, 0, -1, 0}, // remainders keep the dividend's sign
    };
    for (auto c : cases) {
        qint32 r = 99, g = 99, b = 99;
        PixelColour::SplitRGB(c.colour, r, g, b);
        EXPECT_EQ(r, c.r) << c.colour;
        EXPECT_EQ(g, c.g) << c.colour;
        EXPECT_EQ(b, c.b) << c.colour;
    }
    EXPECT_EQ(PixelColour::caption(0x332211), "RGB(17,34,51)");
    EXPECT_EQ(PixelColour::caption(-1), "RGB(-1,0,0)");
}

TEST(PixelColour, ReadsThePictureUnderAWindowPoint)
{
    QImage img(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, qRgb(x * 30, y * 60, 7));
    EXPECT_EQ(PixelColour::at(img, 1, 2), 30 | 120 << 8 | 7 << 16);
    EXPECT_EQ(PixelColour::at(img, 8, 0), -1);
    EXPECT_EQ(PixelColour::at(img, -1, 0), -1);
    EXPECT_EQ(PixelColour::at(img, 0.5f, 0), 0 | 7 << 16) << "0.5 rounds to 0";

    // A picture at twice the window's resolution: window point (1, 0.5) is pixel (2, 1).
    img.setDevicePixelRatio(2.0);
    EXPECT_EQ(PixelColour::at(img, 1, 0.5f), 60 | 60 << 8 | 7 << 16);
    EXPECT_EQ(PixelColour::at(img, 4, 0), -1);
}

}
