#include "shell/AppIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace AppIcons {

namespace {

QIcon drawn(const QColor& fill, const QColor& mark, bool alert)
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal m = size / 16.0;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), 3 * m, 3 * m);
        p.setBrush(mark);
        // A stylised "Q": ring with a tail.
        QPainterPath ring;
        ring.addEllipse(QRectF(4 * m, 3.5 * m, 8 * m, 8 * m));
        ring.addEllipse(QRectF(6 * m, 5.5 * m, 4 * m, 4 * m));
        p.drawPath(ring);
        p.drawRect(QRectF(9.5 * m, 10 * m, 3 * m, 2.5 * m));
        if (alert) {
            p.setBrush(QColor(255, 214, 0));
            p.drawEllipse(QRectF(10 * m, 0.5 * m, 5.5 * m, 5.5 * m));
        }
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}

QIcon program()
{
    return drawn(QColor(0, 99, 177), Qt::white, false);
}

QIcon trayNormal()
{
    return drawn(QColor(0, 120, 215), Qt::white, false);
}

QIcon trayAlert()
{
    return drawn(QColor(220, 60, 40), Qt::white, true);
}

}
