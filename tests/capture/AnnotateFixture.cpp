#include "AnnotateFixture.h"

#include "CaptureMouse.h"

#include "annotate/ColourSwatch.h"
#include "capture/CaptureToolbar.h"
#include "capture/ToolButton.h"

#include <QCoreApplication>
#include <QKeyEvent>

Screenshot* AnnotateFixture::openWithSelection(QPoint a, QPoint b)
{
    Screenshot* w = open();
    CaptureMouse::drag(w, a, b);
    CaptureMouse::click(w, (a + b) / 2);
    return w;
}

QPoint AnnotateFixture::centreOf(Screenshot* w, QWidget* control)
{
    return control->mapTo(w, control->rect().center());
}

void AnnotateFixture::clickButton(Screenshot* w, int index)
{
    CaptureMouse::click(w, centreOf(w, w->Picture1->Image2[size_t(index)]));
}

void AnnotateFixture::clickSwatch(Screenshot* w, int index)
{
    CaptureMouse::click(w, centreOf(w, w->Picture2->Pcolor[size_t(index)]));
}

QImage AnnotateFixture::plain(QImage img)
{
    img.setDevicePixelRatio(1.0);
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage AnnotateFixture::withOutline(QImage img, QRect box, QRgb colour, int dpr)
{
    img = plain(img);
    auto set = [&](int x, int y) {
        for (int dy = 0; dy < dpr; ++dy)
            for (int dx = 0; dx < dpr; ++dx)
                img.setPixel(x * dpr + dx, y * dpr + dy, colour);
    };
    for (int x = box.left(); x <= box.right(); ++x) {
        set(x, box.top());
        set(x, box.bottom());
    }
    for (int y = box.top(); y <= box.bottom(); ++y) {
        set(box.left(), y);
        set(box.right(), y);
    }
    return img;
}

QRect AnnotateFixture::changedBounds(const QImage& a, const QImage& b)
{
    const QImage pa = plain(a);
    const QImage pb = plain(b);
    QRect bounds;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x)
            if (pa.pixel(x, y) != pb.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

::testing::AssertionResult AnnotateFixture::samePixels(const QImage& a, const QImage& b)
{
    const QImage pa = plain(a);
    const QImage pb = plain(b);
    if (pa.size() != pb.size())
        return ::testing::AssertionFailure() << "sizes " << pa.width() << "x" << pa.height() << " and " << pb.width()
                                             << "x" << pb.height();
    int differing = 0;
    QPoint first;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x)
            if (pa.pixel(x, y) != pb.pixel(x, y) && differing++ == 0)
                first = {x, y};
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first.x() << ", "
                                         << first.y() << "): " << std::hex << pa.pixel(first) << " and "
                                         << pb.pixel(first) << std::dec << "; all within "
                                         << changedBounds(pa, pb).x() << "," << changedBounds(pa, pb).y() << " "
                                         << changedBounds(pa, pb).width() << "x" << changedBounds(pa, pb).height();
}

void AnnotateFixture::typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}
