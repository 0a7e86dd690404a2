#include "shell/Module1.h"

#include <gtest/gtest.h>

namespace {

TEST(TrayTip, PaddedOrCutToSixtyFourCharacters)
{
    struct Case { QString text; QString expected; };
    const Case cases[] = {
        {"", QString(64, u' ')},
        {"QARN登录器", "QARN登录器" + QString(57, u' ')},
        {QString(64, u'x'), QString(64, u'x')},
        {QString(64, u'x') + "ABCDEF", QString(64, u'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Module1::PadTip(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(Module1::PadTip(c.text).size(), 64);
    }
}

TEST(TrayTip, IconCallsIgnoreBitmapsAndKeepTheLastIcon)
{
    // Without an installed icon the record still follows the calls.
    const QIcon before = Module1::TrayData().hIcon;
    Module1::TraySetIcon(StdPicture::fromBitmap(QImage(4, 4, QImage::Format_RGB32)));
    EXPECT_EQ(Module1::TrayData().hIcon.cacheKey(), before.cacheKey());
    QPixmap pm(8, 8);
    pm.fill(Qt::red);
    const QIcon icon(pm);
    Module1::TraySetIcon(StdPicture::fromIcon(icon));
    EXPECT_EQ(Module1::TrayData().hIcon.cacheKey(), icon.cacheKey());
    EXPECT_EQ(Module1::TrayData().uFlags, Module1::IconValid);
}

}
