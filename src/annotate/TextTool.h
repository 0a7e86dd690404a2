#pragma once

#include "annotate/DrawingTool.h"

#include <QFont>
#include <QPoint>

class TextBox;

// "添加文字": one line of text. No preview; the first release places the text
// box at the pointer, the next release (anywhere) draws the box's text where the
// box stands and commits it. Each release applies the current colour and the
// chosen size to the box and to the text, so a size chosen while the box is
// shown still counts.
class TextTool : public DrawingTool
{
public:
    static constexpr int StartWidth = 25;

    explicit TextTool(TextBox& box);

    Outcome release(const Stroke& stroke, const Ink& ink) override;
    void paint(QPainter& p, QColor colour) const override;
    QRegion area() const override;

    // The font that texts are measured and drawn in (the surface's font).
    const QFont& font() const { return m_font; }

protected:
    bool previews() const override { return false; }

private:
    TextBox& m_box;
    QFont m_font;
    QString m_text;
    QPoint m_at;
};
