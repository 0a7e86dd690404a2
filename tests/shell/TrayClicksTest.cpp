#include "shell/Module1.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every click on the docked icon, as the X server delivers it to Qt's host widget.
class TrayIconClicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            GTEST_SKIP() << "no tray host on this display";
        form.setWindowIcon(QIcon(QPixmap(16, 16)));
        menu.addAction(QStringLiteral("显示"));
        Module1::TrayInstall(&form, &menu);
        ASSERT_TRUE(TestSupport::waitUntil([this] { return host() != nullptr; }));
    }
    void TearDown() override
    {
        menu.hide();
        Module1::TrayRemove();
    }

    static QWidget* host()
    {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget* w : widgets)
            if (w->objectName() == QLatin1String("QSystemTrayIconSys") && w->isVisible())
                return w;
        return nullptr;
    }

    void send(QEvent::Type type, Qt::MouseButton button)
    {
        QWidget* w = host();
        ASSERT_NE(w, nullptr);
        const QPointF local(11, 11);
        QMouseEvent ev(type, local, w->mapToGlobal(local), button,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(w, &ev);
    }

    QMainWindow form;
    QMenu menu;
};

TEST_F(TrayIconClicks, SecondQuickRightClickOpensTheMenuAgain)
{
    send(QEvent::MouseButtonPress, Qt::RightButton);
    send(QEvent::MouseButtonRelease, Qt::RightButton);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return menu.isVisible(); }));
    menu.hide(); // picked an item or pressed Esc

    send(QEvent::MouseButtonDblClick, Qt::RightButton);
    EXPECT_TRUE(TestSupport::waitUntil([this] { return menu.isVisible(); }));
}

TEST_F(TrayIconClicks, SecondHalfOfADoubleClickCountsAsAClick)
{
    // Qt turns the second press of a quick pair into a double click.
    struct Case { Qt::MouseButton button; std::function<bool()> acted; };
    const Case cases[] = {
        {Qt::RightButton, [this] { return menu.isVisible(); }},
        {Qt::LeftButton, [this] { return form.isVisible(); }},
    };
    for (const Case& c : cases) {
        form.hide();
        menu.hide();
        send(QEvent::MouseButtonDblClick, c.button);
        EXPECT_TRUE(TestSupport::waitUntil(c.acted)) << c.button;
    }
}

TEST_F(TrayIconClicks, RedockedIconStillHearsDoubleClicks)
{
    // A tray host restart docks the icon in a new host widget.
    Module1::WindowProc(Module1::RegisterTaskbarCreated(), 0, 0);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return host() != nullptr; }));
    send(QEvent::MouseButtonDblClick, Qt::RightButton);
    EXPECT_TRUE(TestSupport::waitUntil([this] { return menu.isVisible(); }));
}

}
