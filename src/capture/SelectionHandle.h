#pragma once

#include <QWidget>

// One of the eight resize handles on the selection frame (Image1(i)): a small
// square that reports its own presses, moves and releases with its index. While
// a button is held on it, it keeps receiving the moves wherever the pointer goes.
class SelectionHandle : public QWidget
{
    Q_OBJECT
public:
    SelectionHandle(int index, QWidget* parent);

    int index() const { return m_index; }

signals:
    // Buttons as the capture counts them: 1 left, 2 right, 4 middle (moves: a mask).
    void pressed(int index, int button);
    void moved(int index, int buttons, QPointF globalPosition);
    void released(int index, int button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_index;
};
