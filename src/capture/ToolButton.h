#pragma once

#include <QImage>
#include <QWidget>

// One toolbar button (Image2(i)): a 16 x 16 picture with its tooltip. A press
// and release on it is a click; a double click is one click, not two.
class ToolButton : public QWidget
{
    Q_OBJECT
public:
    ToolButton(int index, QWidget* parent);

    int index() const { return m_index; }

signals:
    void clicked(int index);
    void hovered(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_index;
    bool m_doubleClicked = false; // the press of a double click's second half
    QImage m_icon;
};
