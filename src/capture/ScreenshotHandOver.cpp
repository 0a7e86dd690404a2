// The two exits that take the copied picture somewhere: the hand-over to the web
// page's messenger and the Save dialog. Both read the picture that ScrnCap has
// just put on the clipboard.
#include "capture/Screenshot.h"

#include "capture/CaptureHost.h"
#include "capture/CaptureToolbar.h"
#include "capture/FileTypeNames.h"
#include "output/Base64.h"
#include "output/HandOverNames.h"
#include "output/HandOverScript.h"
#include "output/ModSavePic.h"
#include "output/SaveAsRules.h"
#include "platform/AppPath.h"
#include "platform/Clipboard.h"
#include "platform/ScreenPointer.h"
#include "platform/WindowStack.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QWindow>

#include <functional>
#include <utility>

using namespace SelectionGeometry;

namespace {

// Runs `then` once, when the window first shows on the screen.
class ExposeWatch : public QObject
{
public:
    ExposeWatch(QWidget* widget, std::function<void()> then)
        : m_then(std::move(then))
    {
        widget->winId();
        widget->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && m_then && static_cast<QWindow*>(watched)->isExposed())
            std::exchange(m_then, {})();
        return false;
    }

private:
    std::function<void()> m_then;
};

}

void Screenshot::copySelection()
{
    Picture1->hide();
    Picture2->hide();
    // The copy comes from the picture, not from the screen: no need to wait for
    // a repaint without the bars.
    setShape1Visible(false);
    const Rect r = roundedBounds(Shape1());
    ScrnCap(r.Left, r.Top, r.Right, r.Bottom);
}

void Screenshot::copyAndHandOver()
{
    copySelection();
    SaveAsTempFile();
    ScreenPointer::set(ScreenPointer::Default);
    Unload();
}

void Screenshot::copyAndSave()
{
    const bool optionsShown = Picture2->isVisible();
    copySelection();
    // The capture looks as before while the dialog is open.
    Picture1->show();
    Picture2->setVisible(optionsShown);
    setShape1Visible(true);
    CutdSave();
    ScreenPointer::set(ScreenPointer::Default);
    Unload();
}

void Screenshot::SaveAsTempFile()
{
    if (!m_host) {
        // No program around the capture (some tests): nobody to hand over to.
        ScreenPointer::set(ScreenPointer::Default);
        return;
    }
    const QImage picture = Clipboard::image();
    const QString folder = HandOverNames::tempFolder();
    std::optional<QString> path;
    QString error;
    if (!picture.isNull()) {
        path = HandOverNames::reserveTempFile(folder, QDateTime::currentDateTime(),
                                              [] { return QRandomGenerator::global()->generate(); }, &error);
    }
    bool written = false;
    if (path) {
        // Writes over the empty file reserved for it; a failure shows its own box.
        ModSavePic::SaveImageFile(picture, *path, QStringLiteral("JPG"), 80, 24, 6);
        written = QFileInfo(*path).size() > 0;
        if (!written)
            QFile::remove(*path);
    }

    const bool mainShown = m_host->showMainMaximized();
    ScreenPointer::set(ScreenPointer::Default);

    if (!written) {
        // Nothing reaches the page or the server, so no link can be promised.
        if (picture.isNull())
            m_host->handOverFailed(QStringLiteral("选区是空的，没有图片可以发送。"));
        else if (!path)
            m_host->handOverFailed(QStringLiteral("无法在临时文件夹 %1 中建立图片文件：%2").arg(folder, error));
        return;
    }
    if (mainShown)
        m_host->runInVisiblePage(HandOverScript::script(*path, Base64::EncodeFile(*path).value_or(QString())));
    m_host->upload(*path, HandOverNames::remoteName(QFileInfo(*path).completeBaseName(), *path));
}

void Screenshot::CutdSave()
{
    // The dialog is the program's own (not the desktop's), the same everywhere.
    // It has no owner.
    QFileDialog dialog(nullptr, SaveAsRules::Title, AppPath::folder());
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite
                      | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = SaveAsRules::nameFilters();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[SaveAsRules::Preselected]);
    dialog.setDefaultSuffix(SaveAsRules::DefaultSuffix);
    static FileTypeNames typeNames;
    dialog.setIconProvider(&typeNames);
    ScreenPointer::set(ScreenPointer::Default);
    // The capture leaves the always-on-top band once the dialog is on the
    // screen: it goes right under the dialog, and the writer's message box,
    // raised later by the window manager, comes above it too.
    ExposeWatch watch(&dialog, [this, &dialog] { WindowStack::placeUnder(this, &dialog); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return; // the clipboard keeps the picture
    const QString fileName = dialog.selectedFiles().constFirst();
    ModSavePic::SaveImageFile(Clipboard::image(), fileName, SaveAsRules::typeOf(fileName), 80, 24, 6);
    Clipboard::clear();
}
