#pragma once

#include <QDialog>

class Form1;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings dialog. Created hidden at start-up; its two fields hold the live
// server address and title that the whole program reads.
class Setup : public QDialog
{
    Q_OBJECT
public:
    explicit Setup(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QLineEdit* Title = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* URL = nullptr;
    QPushButton* Command1 = nullptr; // 保存
    QPushButton* Command2 = nullptr; // 取消

    void Form_Activate();
    void Command1_Click();
    void Command2_Click();
    void URL_KeyPress(int KeyAscii);

    // The main window that a save brings up: the dialog's owner when that is one.
    Form1* mainWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
};
