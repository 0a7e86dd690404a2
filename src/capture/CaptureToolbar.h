#pragma once

#include <QWidget>

#include <array>

class ToolButton;

// The capture's main toolbar (Picture1): nine buttons (Image2) with a hover
// frame each (Shape3), and a separator between the tools and the history.
class CaptureToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit CaptureToolbar(QWidget* parent);

    std::array<ToolButton*, 9> Image2{};

    // Hover frames: index -1 hides them all.
    void showShape3(int index);
    bool shape3Visible(int index) const { return index == m_hovered; }

signals:
    void buttonClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_hovered = -1;
};
