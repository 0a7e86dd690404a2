#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

// The text entry box of the capture (TextEdit) as the text tool uses it.
class TextBox
{
public:
    virtual ~TextBox() = default;

    // Whether a text is pending: the box is shown.
    virtual bool boxShown() const = 0;
    // Shows the box with its top-left at `at`, `width` pixels wide, and gives it
    // the keyboard focus.
    virtual void placeBox(QPoint at, int width) = 0;
    virtual QPoint boxPosition() const = 0;
    virtual QString boxText() const = 0;
    // The text's colour and font from now on.
    virtual void setLook(QColor colour, const QFont& font) = 0;
    // Hides the box and empties it (its width stays until the next placement).
    virtual void finishBox() = 0;
};
