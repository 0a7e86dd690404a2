// The capture on a screen scaled by 2: window pixels are half the screen's, the
// picture and the copy stay at the screen's own resolution.
#include "CaptureFixture.h"
#include "CaptureMouse.h"
#include "QtPrinters.h"

#include "capture/CaptureToolbar.h"
#include "capture/Loupe.h"
#include "capture/PixelColour.h"
#include "platform/Clipboard.h"
#include "platform/WindowList.h"

#include <QLabel>

namespace {

// Before the application object exists.
const bool Scaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

using namespace CaptureMouse;

class ScaledCapture : public CaptureFixture {};

TEST_F(ScaledCapture, SelectionAndCopyMapToScreenPixels)
{
    ASSERT_TRUE(Scaled);
    Screenshot* w = open();
    ASSERT_EQ(w->devicePixelRatioF(), 2.0);
    EXPECT_EQ(w->geometry(), QRect(QPoint(0, 0), screenSize()));
    EXPECT_EQ(w->Picture.size(), screenSize() * 2);

    move(w, {30, 20});
    EXPECT_EQ(w->lblInfo->text(), "RGB(60,40,0)") << "the screen pixel under the pointer";

    drag(w, {10, 10}, {60, 40});
    EXPECT_EQ(w->LblPos->text(), "50x30");
    doubleClick(w, {30, 20});
    ASSERT_TRUE(ended());
    QImage copied = Clipboard::image().convertToFormat(QImage::Format_RGB32);
    QImage expected = picture.copy(20, 20, 100, 60);
    expected.setDevicePixelRatio(1.0);
    EXPECT_EQ(copied.size(), QSize(100, 60));
    EXPECT_EQ(copied, expected);
}

TEST_F(ScaledCapture, TheFrozenPictureIsShownPixelForPixel)
{
    Screenshot* w = open();
    drag(w, {10, 10}, {60, 40});
    const QImage shown = w->grab(QRect(100, 150, 200, 100)).toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected = picture.copy(200, 300, 400, 200);
    expected.setDevicePixelRatio(shown.devicePixelRatio());
    EXPECT_EQ(shown.size(), QSize(400, 200));
    EXPECT_EQ(shown, expected);
}

TEST_F(ScaledCapture, ASnappedWindowAndTheLoupeTakeTheScreensOwnPixels)
{
    // The window list is in window pixels, as the selection.
    WindowList::setOverrideForTesting(QList<QRect>{QRect(20, 15, 50, 30)});
    Screenshot* w = open();
    move(w, {30, 20});
    EXPECT_EQ(w->loupe()->colour(), PixelColour::at(w->Picture, 30, 20));
    EXPECT_EQ(w->lblInfo->text(), "RGB(60,40,0)");
    click(w, {30, 20});
    EXPECT_EQ(w->LblPos->text(), "50x30");
    w->Form_KeyCommand({CaptureKeys::Action::Copy});
    WindowList::setOverrideForTesting(std::nullopt);
    ASSERT_TRUE(ended());
    QImage expected = picture.copy(40, 30, 100, 60);
    expected.setDevicePixelRatio(1.0);
    EXPECT_EQ(Clipboard::image().convertToFormat(QImage::Format_RGB32), expected);
}

}
