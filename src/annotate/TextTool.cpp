#include "annotate/TextTool.h"

#include "annotate/StrokeGeometry.h"
#include "annotate/TextBox.h"
#include "annotate/TextFont.h"

#include <QFontMetrics>
#include <QPainter>

TextTool::TextTool(TextBox& box)
    : m_box(box)
    , m_font(TextFont::font(*TextFont::readSize(QString::fromUtf16(TextFont::StartSize))))
{
}

DrawingTool::Outcome TextTool::release(const Stroke& stroke, const Ink& ink)
{
    // A size that does not read as a number keeps the one before.
    if (const auto size = TextFont::readSize(ink.size))
        m_font = TextFont::font(*size);
    m_box.setLook(ink.colour, m_font);
    if (!m_box.boxShown()) {
        // At the pointer itself, which may lie outside the selection.
        m_box.placeBox(StrokeGeometry::toPixel(stroke.pointer), StartWidth);
        return Outcome::Pending;
    }
    m_text = m_box.boxText();
    m_at = m_box.boxPosition();
    m_box.finishBox();
    return Outcome::Commit;
}

void TextTool::paint(QPainter& p, QColor colour) const
{
    if (m_text.isEmpty())
        return;
    // Unicode text with its top-left corner where the box stood.
    p.setFont(m_font);
    p.setPen(colour);
    p.drawText(QPoint(m_at.x(), m_at.y() + QFontMetrics(m_font).ascent()), m_text);
}

QRegion TextTool::area() const
{
    if (m_text.isEmpty())
        return {};
    const QFontMetrics fm(m_font);
    QRect r = fm.boundingRect(m_text).translated(m_at.x(), m_at.y() + fm.ascent());
    r |= QRect(m_at, QSize(fm.horizontalAdvance(m_text), fm.height()));
    // Room for overhanging glyphs and for hinting at other pixel ratios.
    const int margin = 2 + fm.height() / 8;
    return r.adjusted(-margin, -margin, margin, margin);
}
