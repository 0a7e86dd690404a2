#include "CaptureMouse.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace CaptureMouse {

namespace {
QWindow* handleOf(QWidget* window)
{
    return window->window()->windowHandle();
}
}

void press(QWidget* window, QPoint p, Qt::MouseButton button)
{
    QTest::mousePress(handleOf(window), button, {}, p);
}

void move(QWidget* window, QPoint p)
{
    QTest::mouseMove(handleOf(window), p);
}

void release(QWidget* window, QPoint p, Qt::MouseButton button)
{
    QTest::mouseRelease(handleOf(window), button, {}, p);
}

void click(QWidget* window, QPoint p, Qt::MouseButton button)
{
    QTest::mouseClick(handleOf(window), button, {}, p);
}

void doubleClick(QWidget* window, QPoint p, Qt::MouseButton button)
{
    QTest::mouseDClick(handleOf(window), button, {}, p);
}

void drag(QWidget* window, QPoint from, QPoint to, Qt::MouseButton button)
{
    press(window, from, button);
    move(window, (from + to) / 2);
    move(window, to);
    release(window, to, button);
}

void reset()
{
    QTestPrivate::qtestMouseButtons = {};
}

}
