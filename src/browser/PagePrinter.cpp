#include "browser/PagePrinter.h"

#include <QDir>
#include <QEventLoop>
#include <QPrintPreviewDialog>
#include <QPaintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

PagePrinter::PagePrinter(QWebEngineView* view)
    : QObject(view)
    , m_view(view)
{
}

void PagePrinter::start()
{
    if (m_busy || !m_view)
        return;
    m_busy = true;
    // The page may ask from its own script (window.print) while the engine is
    // still inside the call: the dialog opens once that call has returned.
    QTimer::singleShot(0, this, [this] {
        const QPointer<PagePrinter> self(this);
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString title = m_view->title().trimmed();
        printer->setDocName(title);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            if (folder.isEmpty() || !QDir().mkpath(folder))
                folder = QDir::homePath();
            QString name = title.isEmpty() ? QStringLiteral("page") : title;
            name.replace(u'/', u'_');
            printer->setOutputFileName(folder + u'/' + name + u".pdf");
        }
        // The window may go while the dialog is open (a pop-up closing itself): it takes the dialog along.
        const QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(printer.get(), m_view->window());
        dialog->setWindowTitle(QStringLiteral("打印预览"));
        // The preview's print button asks for the printer: Ctrl+P reaches it from the keyboard.
        if (auto* bar = dialog->findChild<QToolBar*>()) {
            const QList<QAction*> actions = bar->actions();
            for (auto it = actions.crbegin(); it != actions.crend(); ++it) {
                if (!(*it)->isSeparator()) {
                    (*it)->setShortcut(QKeySequence::Print);
                    break;
                }
            }
        }
        connect(dialog, &QPrintPreviewDialog::paintRequested, this, &PagePrinter::paint);
        dialog->exec();
        delete dialog.data();
        if (self)
            m_busy = false;
    });
}

void PagePrinter::paint(QPrinter* printer)
{
    if (!m_view)
        return;
    // The engine prints in the background; the preview and the dialog want the pages now.
    QEventLoop loop;
    connect(m_view, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Into a PDF file the engine writes the page itself, text and all; through
    // a printer's painter it can only hand over pictures of the pages.
    const bool pdfFile = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()
        && printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Pdf;
    if (pdfFile) {
        connect(m_view->page(), &QWebEnginePage::pdfPrintingFinished, &loop, &QEventLoop::quit);
        m_view->page()->printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
    } else {
        connect(m_view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        m_view->print(printer);
    }
    loop.exec();
}
