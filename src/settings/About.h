#pragma once

#include <QDialog>

// The about box: a picture, a maker-and-year line and "确定".
class About : public QDialog
{
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
};
