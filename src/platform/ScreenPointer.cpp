#include "platform/ScreenPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace ScreenPointer {

namespace {
int g_code = Default;

Qt::CursorShape shapeOf(int code)
{
    switch (code) {
    case Cross: return Qt::CrossCursor;
    case SizeAll: return Qt::SizeAllCursor;
    case SizeNESW: return Qt::SizeBDiagCursor;
    case SizeNS: return Qt::SizeVerCursor;
    case SizeNWSE: return Qt::SizeFDiagCursor;
    case SizeWE: return Qt::SizeHorCursor;
    case Busy: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
    }
}
}

void set(int code)
{
    g_code = code;
    if (!qGuiApp)
        return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (code != Default)
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(code)));
}

int current()
{
    return g_code;
}

}
