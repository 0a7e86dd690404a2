#pragma once

#include <QWidget>

// One box of the palette (Pcolor(i)): a colour and an optional one-pixel border.
class ColourSwatch : public QWidget
{
    Q_OBJECT
public:
    ColourSwatch(int index, QWidget* parent);

    int index() const { return m_index; }
    // 0x00BBGGRR.
    qint32 backColor() const { return m_colour; }
    void setBackColor(qint32 colour);
    // 0 none, 1 a single line.
    int borderStyle() const { return m_border; }
    void setBorderStyle(int style);

signals:
    void mouseUp(int index);
    void mouseMoved(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_index;
    qint32 m_colour = 0;
    int m_border = 0;
};
