// Saving the settings dialog when the settings file cannot be written.
#include "support/FullDisk.h"
#include "platform/MsgBox.h"
#include "platform/ProfileFile.h"
#include "settings/Ini.h"
#include "settings/Setup.h"
#include "support/AppFolderTest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

class SetupSave : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        previous = MsgBox::setHandler([this](const MsgBox::Request& r) {
            boxes.push_back(r);
            return MsgBox::Ok;
        });
    }
    void TearDown() override
    {
        MsgBox::setHandler(previous);
        AppFolderTest::TearDown();
    }
    QString ini() const { return dir.filePath("QARN.ini"); }

    std::vector<MsgBox::Request> boxes;
    MsgBox::Handler previous;
};

TEST_F(SetupSave, AFailedSaveSaysWhyAndKeepsWhatWasTyped)
{
    struct Case {
        const char* what;
        std::function<void(const QString& ini)> spoil; // makes the file unwritable
        std::function<void(const std::function<void()>&)> around;
        std::function<QString(const QString& ini)> reason; // the system's words for it
    };
    const auto plain = [](const std::function<void()>& save) { save(); };
    const Case cases[] = {
        {"the file is a folder", [](const QString& ini) { QDir().mkdir(ini); }, plain,
         [](const QString& ini) {
             QFile f(ini);
             return f.open(QIODevice::ReadOnly) ? QString() : f.errorString();
         }},
        {"the disk is full", [](const QString& ini) { TestSupport::writeFile(ini, "[QARN]\r\nURL=http://old.example/\r\n"); },
         withFullDisk, [](const QString&) { return QString::fromLocal8Bit(std::strerror(EFBIG)); }},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        AppPath::setForTesting(folder.path());
        const QString file = folder.filePath("QARN.ini");
        c.spoil(file);
        const QByteArray before = TestSupport::readFile(file);
        boxes.clear();

        ::Setup dlg;
        dlg.show();
        dlg.Title->setText("演示公司");
        dlg.URL->setText("http://typed.example/oa");
        c.around([&] { dlg.Command1->click(); });

        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(file))) << c.what;
        const QString reason = c.reason(file);
        EXPECT_FALSE(reason.isEmpty()) << c.what;
        EXPECT_TRUE(boxes[0].text.contains(reason)) << c.what << ": " << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].icon, MsgBox::Icon::Critical) << c.what;
        EXPECT_EQ(boxes[0].caption, MsgBox::AppTitle) << c.what;
        EXPECT_EQ(dlg.Title->text(), "演示公司") << c.what;
        EXPECT_EQ(dlg.URL->text(), "http://typed.example/oa") << c.what;
        EXPECT_TRUE(dlg.isVisible()) << c.what << ": the dialog stays open to try again or cancel";
        EXPECT_EQ(TestSupport::readFile(file), before) << c.what;
    }
}

TEST_F(SetupSave, ASuccessfulSaveSaysNothing)
{
    ::Setup dlg;
    dlg.show();
    dlg.Title->setText("演示公司");
    dlg.URL->setText("http://typed.example/oa");
    dlg.Command1->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(ProfileFile::readString(ini(), "QARN", "URL"), "http://typed.example/oa");
    EXPECT_EQ(ProfileFile::readString(ini(), "QARN", "Title"), "演示公司");
}

}
