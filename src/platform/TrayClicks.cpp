#include "platform/TrayClicks.h"

#include "platform/Log.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWidget>

TrayClicks::TrayClicks(QSystemTrayIcon* icon)
    : QObject(icon)
    , m_icon(icon)
{
}

void TrayClicks::attach()
{
    // The XEmbed host widget is Qt's own; its object name is how it can be found.
    // The program has a single tray icon, so every such widget is ours.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName() == QLatin1String("QSystemTrayIconSys"))
            w->installEventFilter(this); // installing twice keeps one entry
    }
}

bool TrayClicks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        qCDebug(lcTray) << "right double click, reported as a click";
        emit m_icon->activated(QSystemTrayIcon::Context);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
