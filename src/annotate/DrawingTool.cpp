#include "annotate/DrawingTool.h"

#include <utility>

QRegion DrawingTool::move(const Stroke& stroke)
{
    if (!previews())
        return clear();
    QRegion dirty = clear();
    m_stroke = stroke;
    m_shown = true;
    m_shownArea = area();
    return dirty + m_shownArea;
}

QRegion DrawingTool::clear()
{
    if (!m_shown)
        return {};
    m_shown = false;
    return std::exchange(m_shownArea, QRegion());
}

DrawingTool::Outcome DrawingTool::release(const Stroke& stroke, const Ink&)
{
    m_stroke = stroke;
    return Outcome::Commit;
}
