#pragma once

#include <QIcon>
#include <QImage>

// A picture as picture boxes hold it: an icon or a bitmap (or nothing).
struct StdPicture {
    enum Type { None = 0, Bitmap = 1, Icon = 3 };

    int type = None;
    QIcon icon;
    QImage bitmap;

    static StdPicture fromIcon(const QIcon& i) { return {Icon, i, {}}; }
    static StdPicture fromBitmap(const QImage& b) { return {Bitmap, {}, b}; }
};
