#include "browser/BrowserProfile.h"
#include "platform/MsgBox.h"
#include "platform/WidgetMsgBox.h"
#include "shell/Form1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    BrowserProfile::prepareEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qarn"));
    QApplication::setQuitOnLastWindowClosed(false); // the tray keeps the program alive
    WidgetMsgBox::install();

    auto* form = new Form1;
    if (!form->Form_Load()) {
        delete form;
        return 0;
    }
    const int rc = QApplication::exec();
    delete form; // pages go before the shared browser profile
    return rc;
}
