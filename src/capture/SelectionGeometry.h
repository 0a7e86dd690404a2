#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <optional>

// The arithmetic of the capture selection: the frame drawn from a start point,
// moved and clamped, resized by one of eight handles, the handle and toolbar
// places, the hit test and the captions. Coordinates are the capture window's
// pixels in single precision, as the mouse events deliver them.
namespace SelectionGeometry {

// The selection frame (Shape1): never a negative Width or Height.
struct Frame {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;

    float right() const { return Left + Width; }
    float bottom() const { return Top + Height; }
    friend bool operator==(const Frame&, const Frame&) = default;
};

// A rectangle of whole pixels as the hit test takes it (SelRect).
struct Rect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr int HandleCount = 8;

// Nearest integer, halves to even: how single-precision coordinates become
// whole pixels everywhere in the capture.
qint32 roundHalfEven(double v);

// Left and top edges inside, right and bottom edges outside.
bool PtInRect(const Rect& r, qint32 x, qint32 y);

// The frame's Left, Top, Left + Width, Top + Height, each rounded.
Rect roundedBounds(const Frame& f);

// Strictly inside the frame (no edge counts): where the pointer shows size-all.
bool strictlyInside(const Frame& f, float x, float y);

// The frame spanned by the start point and the pointer while a new selection is
// drawn; nothing when the pointer is on the start row or column (the frame then
// keeps its previous geometry).
std::optional<Frame> drawnFrame(float startX, float startY, float x, float y);

// The frame dragged by the pointer: its top-left follows the pointer's travel
// since the press and is then kept on a screen of the given size (left, top,
// right, bottom, in that order).
Frame movedFrame(const Frame& f, float startX, float startY, float pressX, float pressY,
                 float x, float y, QSizeF screen);

// The frame while handle `index` is dragged with the cursor at (cx, cy), from
// the frame's left L, top T, right R and bottom B recorded at the press. A left
// or top edge lands on the handle's centre, a right or bottom edge on the cursor
// (the top-right handle's right edge on its centre). Nothing when the result
// would have a negative width or height.
std::optional<Frame> resizedFrame(int index, float L, float T, float R, float B, float cx, float cy,
                                  QSizeF handle);

// Top-left corner of handle `index` on the frame (the top-right one is set in by
// w / 1.5).
QPointF handlePosition(int index, const Frame& f, QSizeF handle);

// The pointer shape code shown over handle `index`.
int handlePointer(int index);

// Top-left of the toolbar: right-aligned 4 px under the frame when the screen
// has room (ties count as room), else 4 px inside its bottom edge; never left of
// the screen.
QPointF toolbarPosition(const Frame& f, QSizeF toolbar, float screenHeight);

// Shortest decimal text (without exponent) that reads back as the same
// single-precision value.
QString shortestText(float v);

// "WxH" of the frame, e.g. "200x150".
QString sizeCaption(const Frame& f);

// Device pixels of the frozen picture behind a rectangle of window pixels.
QRect toPicturePixels(const Rect& r, qreal devicePixelRatio);

// The one-pixel outline of a frame, as up to four rectangles of window pixels
// (empty for a frame without area): what is painted and what must be repainted.
QList<QRect> outlineRects(const Rect& r);

}
