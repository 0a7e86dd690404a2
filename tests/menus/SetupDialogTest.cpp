// The settings dialog on its own (no main window behind it).
#include "platform/AppPath.h"
#include "platform/ProfileFile.h"
#include "settings/AppKey.h"
#include "settings/Ini.h"
#include "settings/Setup.h"
#include "settings/SetupRules.h"
#include "support/AppFolderTest.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SetupDialogTest : public AppFolderTest
{
protected:
    QString iniFile() const { return INI::IniFilePath(AppKey); }
    std::optional<QString> stored(const char* key) const { return ProfileFile::readString(iniFile(), "QARN", key); }

    ::Setup dlg;
};

TEST_F(SetupDialogTest, ControlsSitAtTheirTwipPositions)
{
    struct Case { QWidget* control; int left, top, width, height; QString text; };
    const Case cases[] = {
        {dlg.Label2, 480, 720, 1335, 255, "公司名称设置："},
        {dlg.Title, 1800, 600, 6015, 375, ""},
        {dlg.Label1, 480, 1200, 1335, 255, "服务器地址："},
        {dlg.URL, 1800, 1080, 6015, 375, ""},
        {dlg.Command1, 5520, 2160, 1095, 375, "保存"},
        {dlg.Command2, 6840, 2160, 975, 375, "取消"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->geometry(), QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15))
            << c.control->metaObject()->className() << " " << c.text.toStdString();
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            EXPECT_EQ(label->text(), c.text);
        }
        if (auto* button = qobject_cast<QPushButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
        }
    }
    EXPECT_EQ(dlg.windowTitle(), "设置");
    // Fixed dialog border: the client is 8160 x 3105 twips and cannot be resized.
    EXPECT_EQ(dlg.minimumSize(), QSize(8160 / 15, 3105 / 15));
    EXPECT_EQ(dlg.maximumSize(), QSize(8160 / 15, 3105 / 15));
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST_F(SetupDialogTest, TabGoesFromTitleToUrlToTheButtons)
{
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return dlg.focusWidget() == dlg.Title; }));
    const QWidget* expected[] = {dlg.URL, dlg.Command1, dlg.Command2, dlg.Title};
    for (const QWidget* next : expected) {
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(dlg.focusWidget(), next);
    }
}

TEST_F(SetupDialogTest, ShowingTheDialogReplacesThePlaceholderInTheLiveFieldOnly)
{
    struct Case { QString before, after; };
    const Case cases[] = {
        {SetupRules::Placeholder, "http://"},
        {SetupRules::Placeholder + "oa", "http://oa"},
        {SetupRules::Placeholder.toUpper(), SetupRules::Placeholder.toUpper()},
        {"http://127.0.0.1/oa", "http://127.0.0.1/oa"},
    };
    for (const Case& c : cases) {
        dlg.URL->setText(c.before);
        dlg.show();
        EXPECT_EQ(dlg.URL->text(), c.after) << c.before.toStdString();
        dlg.hide();
    }
    EXPECT_FALSE(QFile::exists(iniFile())); // activation saves nothing
}

enum class How { Click, Return, KeypadEnter };

TEST_F(SetupDialogTest, SaveWritesAddressAndTitleAndHides)
{
    struct Case { const char* name; QString url, title; How how; QString saved; };
    const QString longPath = "http://127.0.0.1/" + QString(1983, u'a'); // 2,000 characters
    const Case cases[] = {
        {"no scheme", "oa.example.com/Admin", "公司", How::Click, "http://oa.example.com/Admin"},
        {"scheme kept", "https://oa.example.com", "T", How::Click, "https://oa.example.com"},
        {"other scheme kept", "ftp://oa", "T", How::Click, "ftp://oa"},
        {"mark anywhere", "oa/?back=http://x", "T", How::Click, "oa/?back=http://x"},
        {"Enter in the address", "oa.example.com", "T", How::Return, "http://oa.example.com"},
        {"keypad Enter", "https://oa", "T", How::KeypadEnter, "https://oa"},
        {"blanks", "oa example/a b", "T", How::Return, "http://oa example/a b"},
        {"2,000 characters", longPath, "T", How::Click, longPath},
        {"empty title", "http://oa", "", How::Click, "http://oa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.show();
        dlg.URL->setText(c.url);
        dlg.Title->setText(c.title);
        QSignalSpy returns(dlg.URL, &QLineEdit::returnPressed);
        switch (c.how) {
        case How::Click: QTest::mouseClick(dlg.Command1, Qt::LeftButton); break;
        case How::Return: QTest::keyClick(dlg.URL, Qt::Key_Return); break;
        case How::KeypadEnter: QTest::keyClick(dlg.URL, Qt::Key_Enter, Qt::KeypadModifier); break;
        }
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.URL->text(), c.saved);
        EXPECT_EQ(stored("URL"), c.saved);
        EXPECT_EQ(stored("Title"), c.title);
        // The key is passed on to the field unchanged.
        EXPECT_EQ(returns.count(), c.how == How::Click ? 0 : 1);
        // Reopening shows the saved values.
        dlg.show();
        EXPECT_EQ(dlg.URL->text(), c.saved);
        EXPECT_EQ(dlg.Title->text(), c.title);
        dlg.hide();
    }
    // An empty title is stored empty and reads as the default at the next start.
    EXPECT_EQ(INI::ReadIniString(AppKey, "TITLE", "QARN"), "QARN");
}

TEST_F(SetupDialogTest, CancelKeepsTheFileButTheLiveFieldsKeepWhatWasTyped)
{
    dlg.show();
    dlg.URL->setText("http://old");
    dlg.Title->setText("Old");
    QTest::mouseClick(dlg.Command1, Qt::LeftButton);
    const QByteArray saved = TestSupport::readFile(iniFile());

    dlg.show();
    dlg.URL->selectAll();
    QTest::keyClicks(dlg.URL, "new.example");
    dlg.Title->setText("New");
    QTest::mouseClick(dlg.Command2, Qt::LeftButton);

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(TestSupport::readFile(iniFile()), saved);
    EXPECT_EQ(dlg.URL->text(), "new.example");
    EXPECT_EQ(dlg.Title->text(), "New");
}

TEST_F(SetupDialogTest, EnterInTheTitleFieldDoesNotSave)
{
    dlg.show();
    dlg.URL->setText("http://oa");
    dlg.Title->setFocus();
    QTest::keyClick(dlg.Title, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(QFile::exists(iniFile()));
}

}
