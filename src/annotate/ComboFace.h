#pragma once

#include <QImage>
#include <QWidget>

// The visible face of the font-size chooser (PicCombox): a picture that shows one
// of three looks and reports presses and pointer moves.
class ComboFace : public QWidget
{
    Q_OBJECT
public:
    explicit ComboFace(QWidget* parent);

    // The three looks: normal, pointer over the face, pressed.
    static QImage look(int which, QSize size, qreal devicePixelRatio);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

signals:
    void mouseDown();
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};
