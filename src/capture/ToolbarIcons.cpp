#include "capture/ToolbarIcons.h"

#include "capture/ToolbarLayout.h"

#include <QPainter>
#include <QPainterPath>

namespace ToolbarIcons {

namespace {

const QColor Ink(0x30, 0x30, 0x30);
const QColor Accent(0x1e, 0x78, 0xd7);
const QColor Danger(0xd0, 0x30, 0x30);
const QColor Ok(0x20, 0x9a, 0x40);

// A curved arrow for undo (pointing left) or redo (mirrored).
void historyArrow(QPainter& p, bool redo)
{
    if (redo) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath bow;
    bow.moveTo(4, 7);
    bow.cubicTo(8, 3, 14, 5, 13, 11);
    p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(bow);
    QPainterPath head;
    head.moveTo(1.5, 7);
    head.lineTo(6.5, 3.5);
    head.lineTo(6.5, 10.5);
    head.closeSubpath();
    p.fillPath(head, Ink);
}

}

QImage draw(int index, qreal dpr)
{
    QImage img(QSize(16, 16) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case ToolbarLayout::RectangleTool:
        p.setPen(QPen(Ink, 1.5));
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    case ToolbarLayout::EllipseTool:
        p.setPen(QPen(Ink, 1.5));
        p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        break;
    case ToolbarLayout::TextTool: {
        QPainterPath a;
        a.moveTo(3, 14);
        a.lineTo(8, 2);
        a.lineTo(13, 14);
        a.moveTo(5, 10);
        a.lineTo(11, 10);
        p.setPen(QPen(Ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(a);
        break;
    }
    case ToolbarLayout::ArrowTool: {
        p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2.5, 13.5), QPointF(11, 5));
        QPainterPath head;
        head.moveTo(14, 2);
        head.lineTo(13, 9);
        head.lineTo(7, 3);
        head.closeSubpath();
        p.fillPath(head, Ink);
        break;
    }
    case ToolbarLayout::Undo:
        historyArrow(p, false);
        break;
    case ToolbarLayout::Redo:
        historyArrow(p, true);
        break;
    case ToolbarLayout::Save:
        p.setPen(QPen(Accent, 1.2));
        p.setBrush(Accent.lighter(170));
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
        p.setBrush(Accent);
        p.drawRect(QRectF(5, 2.5, 6, 4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 9, 7, 4.5));
        break;
    case ToolbarLayout::Exit:
        p.setPen(QPen(Danger, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case ToolbarLayout::CopyExit: {
        QPainterPath tick;
        tick.moveTo(2.5, 8.5);
        tick.lineTo(6.5, 12.5);
        tick.lineTo(13.5, 3.5);
        p.setPen(QPen(Ok, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
        break;
    }
    default:
        break;
    }
    return img;
}

}
