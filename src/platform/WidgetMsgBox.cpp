#include "platform/WidgetMsgBox.h"

#include "platform/MsgBox.h"

#include <QMessageBox>

namespace WidgetMsgBox {

void install()
{
    MsgBox::setHandler([](const MsgBox::Request& r) {
        QMessageBox box;
        box.setWindowTitle(r.caption.isEmpty() ? MsgBox::AppTitle : r.caption);
        box.setText(r.text);
        switch (r.icon) {
        case MsgBox::Icon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgBox::Icon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgBox::Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgBox::Icon::None: break;
        }
        if (r.buttons == MsgBox::Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? MsgBox::Yes : MsgBox::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return MsgBox::Ok;
    });
}

}
