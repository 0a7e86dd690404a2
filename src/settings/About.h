#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: a picture, a maker-and-year line and "确定". Loaded on first use
// and only hidden by its button.
class About : public QDialog
{
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr; // 确定

    void Command1_Click();
};
