#include "capture/SelectionGeometry.h"

#include "platform/ScreenPointer.h"

#include <charconv>
#include <cmath>

namespace SelectionGeometry {

qint32 roundHalfEven(double v)
{
    return qint32(std::nearbyint(v));
}

bool PtInRect(const Rect& r, qint32 x, qint32 y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

Rect roundedBounds(const Frame& f)
{
    return {roundHalfEven(f.Left), roundHalfEven(f.Top), roundHalfEven(f.right()), roundHalfEven(f.bottom())};
}

bool strictlyInside(const Frame& f, float x, float y)
{
    return f.Left < x && x < f.right() && f.Top < y && y < f.bottom();
}

std::optional<Frame> drawnFrame(float startX, float startY, float x, float y)
{
    if (x == startX || y == startY)
        return std::nullopt;
    return Frame{std::min(x, startX), std::min(y, startY), std::abs(x - startX), std::abs(y - startY)};
}

Frame movedFrame(const Frame& f, float startX, float startY, float pressX, float pressY,
                 float x, float y, QSizeF screen)
{
    Frame m = f;
    m.Left = startX - (pressX - x);
    m.Top = startY - (pressY - y);
    const float screenWidth = float(screen.width());
    const float screenHeight = float(screen.height());
    if (m.Left < 0)
        m.Left = 0;
    if (m.Top < 0)
        m.Top = 0;
    if (screenWidth < m.Width + m.Left)
        m.Left = screenWidth - m.Width;
    if (screenHeight < m.Height + m.Top)
        m.Top = screenHeight - m.Height;
    return m;
}

std::optional<Frame> resizedFrame(int index, float L, float T, float R, float B, float cx, float cy,
                                  QSizeF handle)
{
    const float w = float(handle.width());
    const float h = float(handle.height());
    Frame f;
    switch (index) {
    case 0: f = {cx + w / 2, cy + h / 2, R - cx, B - cy}; break;
    case 1: f = {L, cy + h / 2, R - L, B - cy}; break;
    case 2: f = {L, cy + h / 2, cx - L + w / 2, B - cy}; break;
    case 3: f = {cx + w / 2, T, R - cx, B - T}; break;
    case 4: f = {cx + w / 2, T, R - cx, cy - T}; break;
    case 5: f = {L, T, R - L, cy - T}; break;
    case 6: f = {L, T, cx - L, cy - T}; break;
    case 7: f = {L, T, cx - L, B - T}; break;
    default: return std::nullopt;
    }
    if (f.Width < 0 || f.Height < 0)
        return std::nullopt;
    return f;
}

QPointF handlePosition(int index, const Frame& f, QSizeF handle)
{
    const float w = float(handle.width());
    const float h = float(handle.height());
    const float L = f.Left, T = f.Top, W = f.Width, H = f.Height;
    switch (index) {
    case 0: return {L - w / 2, T - h / 2};
    case 1: return {L + W / 2 - w / 2, T - h / 2};
    case 2: return {L + W - w / 1.5f, T - h / 2};
    case 3: return {L - w / 2, T + H / 2 - h / 2};
    case 4: return {L - w / 2, T + H - h / 2};
    case 5: return {L + W / 2 - w / 2, T + H - h / 2};
    case 6: return {L + W - w / 2, T + H - h / 2};
    case 7: return {L + W - w / 2, T + H / 2 - h / 2};
    default: return {};
    }
}

int handlePointer(int index)
{
    static constexpr int Codes[HandleCount] = {
        ScreenPointer::SizeNWSE, ScreenPointer::SizeNS, ScreenPointer::SizeNESW, ScreenPointer::SizeWE,
        ScreenPointer::SizeNESW, ScreenPointer::SizeNS, ScreenPointer::SizeNWSE, ScreenPointer::SizeWE,
    };
    return index >= 0 && index < HandleCount ? Codes[index] : ScreenPointer::Default;
}

QPointF toolbarPosition(const Frame& f, QSizeF toolbar, float screenHeight)
{
    const float tw = float(toolbar.width());
    const float th = float(toolbar.height());
    float left = f.Left + f.Width - tw;
    float top;
    if (screenHeight >= f.Top + f.Height + 4 + th)
        top = f.Top + f.Height + 4;
    else
        top = f.Top + f.Height - th - 4;
    if (left < 0)
        left = 0;
    return {left, top};
}

QString shortestText(float v)
{
    char buf[32];
    // Plain digits, never an exponent: sizes are screen pixels.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString sizeCaption(const Frame& f)
{
    return shortestText(f.Width) + u'x' + shortestText(f.Height);
}

QRect toPicturePixels(const Rect& r, qreal dpr)
{
    const qint32 left = roundHalfEven(r.Left * dpr);
    const qint32 top = roundHalfEven(r.Top * dpr);
    const qint32 right = std::max(left, roundHalfEven(r.Right * dpr));
    const qint32 bottom = std::max(top, roundHalfEven(r.Bottom * dpr));
    return QRect(left, top, right - left, bottom - top);
}

QList<QRect> outlineRects(const Rect& r)
{
    const qint32 w = r.Right - r.Left;
    const qint32 h = r.Bottom - r.Top;
    if (w <= 0 || h <= 0)
        return {};
    QList<QRect> rects{QRect(r.Left, r.Top, w, 1)};
    if (h > 1)
        rects.append(QRect(r.Left, r.Bottom - 1, w, 1));
    if (h > 2) {
        rects.append(QRect(r.Left, r.Top + 1, 1, h - 2));
        if (w > 1)
            rects.append(QRect(r.Right - 1, r.Top + 1, 1, h - 2));
    }
    return rects;
}

}
