// The loupe beside the pointer, shown while no tool is chosen and the pointer
// is over the frozen picture before a selection exists, while one is drawn and
// while one is resized; and "C", which copies the "#RRGGBB" of the pixel under
// the pointer. The loupe stays on the monitor that holds the pointer.
#include "capture/Screenshot.h"

#include "capture/Loupe.h"
#include "capture/MonitorLayout.h"
#include "capture/PixelColour.h"
#include "platform/Clipboard.h"

using namespace SelectionGeometry;

QRect Screenshot::monitorAt(QPoint p) const
{
    return MonitorLayout::monitorAt(m_desktop.monitors, p, m_desktop.desktop);
}

void Screenshot::followPointer(QPointF at)
{
    m_pointer = at;
    const bool wanted = !ToolActive
        && (Mode == QLatin1String("draw") || HandleState == QLatin1String("Start"));
    if (!wanted) {
        if (!m_loupe->isHidden())
            m_loupe->hide();
        return;
    }
    ensurePicture();
    m_loupe->showAt(Picture, at, monitorAt(QPoint(roundHalfEven(at.x()), roundHalfEven(at.y()))));
}

void Screenshot::pointerLeftPicture()
{
    m_pointer.reset();
    m_loupe->hide();
    setHighlight(std::nullopt);
}

void Screenshot::leaveEvent(QEvent* event)
{
    pointerLeftPicture();
    QWidget::leaveEvent(event);
}

void Screenshot::copyPointerColour()
{
    if (!m_pointer)
        return;
    ensurePicture();
    const qint32 colour = PixelColour::at(Picture, float(m_pointer->x()), float(m_pointer->y()));
    if (colour >= 0)
        Clipboard::setText(PixelColour::hexCaption(colour));
}
