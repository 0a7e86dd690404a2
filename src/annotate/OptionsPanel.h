#pragma once

#include <QWidget>

// A panel of the tool-options bar (PicFont, PicColor): a light background that
// reports pointer moves over itself, not over its children.
class OptionsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit OptionsPanel(QWidget* parent);

signals:
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
