#pragma once

#include <QDialog>

class QLineEdit;

// The settings dialog. Created hidden at start-up; its two fields hold the live
// server address and title that the whole program reads.
class Setup : public QDialog
{
    Q_OBJECT
public:
    explicit Setup(QWidget* parent = nullptr);

    QLineEdit* Title = nullptr;
    QLineEdit* URL = nullptr;
};
