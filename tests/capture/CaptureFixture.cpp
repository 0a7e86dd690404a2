#include "CaptureFixture.h"

#include "CaptureMouse.h"
#include "platform/ScreenGrab.h"
#include "platform/ScreenPointer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

void CaptureFixture::SetUp()
{
    picture = knownPicture(screenSize(), QGuiApplication::primaryScreen()->devicePixelRatio());
    ScreenGrab::setOverrideForTesting([this] {
        ++grabs;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Screenshot*>(w) && w->isVisible())
                visibleDuringGrab = true;
        return picture;
    });
}

void CaptureFixture::TearDown()
{
    CaptureMouse::reset();
    delete slot.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScreenGrab::setOverrideForTesting({});
    ScreenPointer::set(ScreenPointer::Default);
}

QImage CaptureFixture::knownPicture(QSize size, qreal dpr)
{
    QImage img(size * dpr, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x >> 8) << 4 | (y >> 8));
    }
    img.setDevicePixelRatio(dpr);
    return img;
}

QSize CaptureFixture::screenSize() const
{
    return QGuiApplication::primaryScreen()->size();
}

Screenshot* CaptureFixture::open()
{
    Screenshot* w = Screenshot::showModeless(slot);
    bool shown = false;
    const auto c = QObject::connect(w, &Screenshot::firstFrameShown, w, [&shown] { shown = true; });
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shown; }));
    QObject::disconnect(c);
    return w;
}

bool CaptureFixture::ended()
{
    if (slot && (!slot->isUnloaded() || slot->isVisible()))
        return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return slot.isNull();
}
