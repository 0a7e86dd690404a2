#include "capture/Loupe.h"

#include "capture/MonitorLayout.h"
#include "capture/PixelColour.h"
#include "capture/SelectionGeometry.h"

#include <QPainter>

namespace {

constexpr int Border = 1;
constexpr int Padding = 3;
constexpr int Lines = 3;
constexpr int Side = Loupe::Pixels * Loupe::Zoom;

}

Loupe::Loupe(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                   QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(12);
    setFont(f);
    m_lineHeight = fontMetrics().height();
    resize(Side + 2 * Border, Side + 2 * Border + Lines * m_lineHeight + 2 * Padding);
    hide();
}

void Loupe::showAt(const QImage& picture, QPointF at, const QRect& monitor)
{
    // The same picture pixel that the colour readout takes for the point.
    const qreal dpr = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    const QPoint centre(SelectionGeometry::roundHalfEven(at.x() * dpr), SelectionGeometry::roundHalfEven(at.y() * dpr));
    // Beyond the picture's edges the copy is black.
    m_pixels = picture.copy(centre.x() - Pixels / 2, centre.y() - Pixels / 2, Pixels, Pixels);
    m_pixels.setDevicePixelRatio(1.0);
    m_position = QPoint(SelectionGeometry::roundHalfEven(at.x()), SelectionGeometry::roundHalfEven(at.y()));
    m_colour = PixelColour::at(picture, float(at.x()), float(at.y()));
    move(MonitorLayout::loupePosition(m_position, size(), monitor, Gap));
    update();
    if (isHidden())
        show();
    raise();
}

void Loupe::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    const QRect zoom(Border, Border, Side, Side);
    if (m_pixels.isNull())
        p.fillRect(zoom, Qt::black);
    else
        p.drawImage(zoom, m_pixels); // no smoothing: each pixel a crisp square

    // The crosshair: the middle row and column tinted up to the middle pixel,
    // which keeps its own colour inside a box.
    const int middle = Pixels / 2 * Zoom;
    const int beyond = middle + Zoom;
    const QColor tint(0x00, 0x78, 0xd7, 80);
    p.fillRect(QRect(zoom.x(), zoom.y() + middle, middle, Zoom), tint);
    p.fillRect(QRect(zoom.x() + beyond, zoom.y() + middle, Side - beyond, Zoom), tint);
    p.fillRect(QRect(zoom.x() + middle, zoom.y(), Zoom, middle), tint);
    p.fillRect(QRect(zoom.x() + middle, zoom.y() + beyond, Zoom, Side - beyond), tint);
    const QRect cell(zoom.x() + middle, zoom.y() + middle, Zoom, Zoom);
    p.setPen(Qt::black);
    p.drawRect(cell.adjusted(-1, -1, 0, 0));
    p.setPen(Qt::white);
    p.drawRect(cell.adjusted(0, 0, -1, -1));

    p.setPen(QColor(0x00, 0x78, 0xd7));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    const QString lines[Lines] = {
        QStringLiteral("(%1, %2)").arg(m_position.x()).arg(m_position.y()),
        PixelColour::caption(m_colour),
        m_colour < 0 ? QString() : PixelColour::hexCaption(m_colour),
    };
    for (int i = 0; i < Lines; ++i)
        p.drawText(QRect(Border + Padding, zoom.bottom() + 1 + Padding + i * m_lineHeight, Side - 2 * Padding,
                         m_lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
}
