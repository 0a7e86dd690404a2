#include "annotate/DrawingTool.h"

QRegion DrawingTool::move(const Stroke& stroke)
{
    if (!previews())
        return clear();
    QRegion dirty = clear();
    m_stroke = stroke;
    m_shown = true;
    return dirty + area();
}

QRegion DrawingTool::clear()
{
    if (!m_shown)
        return {};
    m_shown = false;
    return area();
}

DrawingTool::Outcome DrawingTool::release(const Stroke& stroke, const Ink&)
{
    m_stroke = stroke;
    return Outcome::Commit;
}
