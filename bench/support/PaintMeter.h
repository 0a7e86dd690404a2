#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>

// Counts the window pixels repainted on the widgets it is installed on.
class PaintMeter : public QObject
{
public:
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += qint64(r.width()) * r.height();
        return false;
    }
};
