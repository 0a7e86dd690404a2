#pragma once

#include <QImage>
#include <QWidget>

// The capture's magnifier: the picture's pixels around the pointer enlarged
// (each one a crisp square), a crosshair on the pointer's pixel, the pointer's
// position and that pixel's colour as "RGB(r,g,b)" and "#RRGGBB". It never
// takes the mouse: presses and moves go to the picture under it.
class Loupe : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Pixels = 15; // across and down; odd, so one is in the middle
    static constexpr int Zoom = 8;
    static constexpr int Gap = 20;    // from the pointer to the loupe's nearest corner

    explicit Loupe(QWidget* parent);

    // The pixels of `picture` around window point `at`, beside it on `monitor`.
    void showAt(const QImage& picture, QPointF at, const QRect& monitor);

    // What it shows: the pointer's pixel (window pixels) and its colour
    // (0x00BBGGRR, -1 off the picture).
    QPoint position() const { return m_position; }
    qint32 colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_pixels; // Pixels x Pixels of the picture, the pointer's in the middle
    QPoint m_position;
    qint32 m_colour = -1;
    int m_lineHeight = 0;
};
