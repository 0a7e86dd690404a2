#include "annotate/TextEntryBox.h"

#include <QPainter>

#include <algorithm>

namespace {

// The line edit keeps 2 px free at the right of its text and needs one for the
// cursor; its own left and top margins are taken back so the text starts at the
// corner.
constexpr int RightRoom = 3;

}

TextEntryBox::TextEntryBox(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextMargins(-2, -1, 0, 0);
    setAttribute(Qt::WA_NoMousePropagation);
    // The picture shows through: the text looks as it will when drawn.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(false);
    connect(this, &QLineEdit::textChanged, this, &TextEntryBox::TextEdit_Change);
    hide();
}

bool TextEntryBox::boxShown() const
{
    return !isHidden();
}

void TextEntryBox::placeBox(QPoint at, int width)
{
    // The design height, or the font's line where that is taller.
    setGeometry(at.x(), at.y(), width, std::max(DesignHeight, fontMetrics().height()));
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

QPoint TextEntryBox::boxPosition() const
{
    return pos();
}

QString TextEntryBox::boxText() const
{
    return text();
}

void TextEntryBox::setLook(QColor colour, const QFont& font)
{
    m_colour = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, colour);
    setPalette(pal);
    setFont(font);
    if (height() < fontMetrics().height())
        resize(width(), fontMetrics().height());
}

void TextEntryBox::finishBox()
{
    // The keys go back to the capture (Esc ends it).
    if (hasFocus() && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    hide();
    clear();
}

void TextEntryBox::TextEdit_Change()
{
    const int w = fontMetrics().horizontalAdvance(text()) + RightRoom;
    if (w > width())
        resize(w, height());
}

void TextEntryBox::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // A dotted edge shows where the box is while it holds no text.
    QPainter p(this);
    p.setPen(QPen(m_colour.isValid() ? m_colour : palette().color(QPalette::Text), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
