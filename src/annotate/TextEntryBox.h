#pragma once

#include "annotate/TextBox.h"

#include <QLineEdit>

// The capture's text entry box (TextEdit): one line typed over the picture, in
// the current colour and size, drawn into the picture by the text tool. Its text
// starts at the box's top-left corner, where the drawn text will stand. It only
// grows with its text.
class TextEntryBox : public QLineEdit, public TextBox
{
    Q_OBJECT
public:
    static constexpr int DesignHeight = 16;

    explicit TextEntryBox(QWidget* parent);

    bool boxShown() const override;
    void placeBox(QPoint at, int width) override;
    QPoint boxPosition() const override;
    QString boxText() const override;
    void setLook(QColor colour, const QFont& font) override;
    void finishBox() override;

    // Widens the box to its text (never narrows it).
    void TextEdit_Change();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
