#pragma once

#include <QObject>
#include <QPointer>

class QPrinter;
class QWebEngineView;

// Prints a browser's page through the print dialog with a preview: to the
// system's printers (CUPS) or to a PDF file. With no printer installed the
// dialog offers a PDF file in the user's documents folder.
class PagePrinter : public QObject
{
    Q_OBJECT
public:
    explicit PagePrinter(QWebEngineView* view);

    // Opens the dialog unless one is open already; returns at once.
    void start();
    bool busy() const { return m_busy; }

private:
    void paint(QPrinter* printer);

    QPointer<QWebEngineView> m_view;
    bool m_busy = false;
};
