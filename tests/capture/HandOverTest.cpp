// The capture's two exits that take the picture on: the hand-over to the web
// page (through a recording stand-in for the main window) and the Save dialog
// (Qt's own dialog, driven as a user would).
#include "CaptureFixture.h"
#include "CaptureMouse.h"

#include "capture/CaptureHost.h"
#include "capture/CaptureToolbar.h"
#include "capture/ToolbarLayout.h"
#include "output/Base64.h"
#include "output/SaveAsRules.h"
#include "platform/AppPath.h"
#include "platform/Clipboard.h"
#include "platform/MsgBox.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace CaptureMouse;

namespace {

struct RecordingHost : CaptureHost {
    bool mainShows = true;
    int shown = 0;
    QStringList scripts;
    QList<QPair<QString, QString>> uploads;
    QStringList failures;

    bool showMainMaximized() override
    {
        ++shown;
        return mainShows;
    }
    void runInVisiblePage(const QString& script) override { scripts << script; }
    void upload(const QString& localPath, const QString& remoteName) override { uploads.append({localPath, remoteName}); }
    void handOverFailed(const QString& reason) override { failures << reason; }
};

class HandOver : public CaptureFixture
{
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(appFolder.isValid());
        savedTemp = qgetenv("TEMP");
        qputenv("TEMP", temp.path().toLocal8Bit());
        AppPath::setForTesting(appFolder.path());
        previousBox = MsgBox::setHandler([this](const MsgBox::Request& r) {
            boxes << r.text;
            return MsgBox::Ok;
        });
        QGuiApplication::clipboard()->setText("before");
    }
    void TearDown() override
    {
        MsgBox::setHandler(previousBox);
        AppPath::setForTesting({});
        qputenv("TEMP", savedTemp);
        CaptureFixture::TearDown();
    }

    Screenshot* openWithSelection(QPoint a, QPoint b)
    {
        Screenshot* w = open();
        w->setHost(&host);
        drag(w, a, b);
        return w;
    }

    static QImage rgb(QImage img)
    {
        img.setDevicePixelRatio(1.0);
        return img.convertToFormat(QImage::Format_RGB32);
    }

    // Mean difference per channel: JPEG changes pixels a little, never a lot.
    static double meanDifference(const QImage& a, const QImage& b)
    {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (3.0 * a.width() * a.height());
    }

    RecordingHost host;
    QTemporaryDir temp;
    QTemporaryDir appFolder;
    QByteArray savedTemp;
    MsgBox::Handler previousBox;
    QStringList boxes;
};

TEST_F(HandOver, ALeftDoubleClickOrCopyExitHandsTheSelectionToThePageAndTheUpload)
{
    const std::pair<const char*, std::function<void(Screenshot*)>> triggers[] = {
        {"double click", [](Screenshot* w) { doubleClick(w, {150, 120}); }},
        {"复制退出", [](Screenshot* w) { w->Picture1->buttonClicked(ToolbarLayout::CopyExit); }},
    };
    for (const auto& [name, trigger] : triggers) {
        host = RecordingHost{};
        Screenshot* w = openWithSelection({100, 100}, {301, 181});
        trigger(w);
        ASSERT_TRUE(ended()) << name;

        ASSERT_EQ(host.uploads.size(), 1) << name;
        const auto [path, remote] = host.uploads.front();
        EXPECT_EQ(QFileInfo(path).absolutePath(), temp.path()) << name;
        EXPECT_TRUE(path.endsWith(".JPG")) << name;
        EXPECT_EQ(remote, QFileInfo(path).completeBaseName() + ".jpg") << name;
        EXPECT_EQ(host.shown, 1) << name;

        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "jpeg") << name;
        const QImage written = reader.read();
        ASSERT_EQ(written.size(), QSize(201, 81)) << name;
        EXPECT_LT(meanDifference(rgb(written), rgb(picture.copy(100, 100, 201, 81))), 4.0) << name;

        // The page gets the file's path and the file's own bytes.
        ASSERT_EQ(host.scripts.size(), 1) << name;
        EXPECT_TRUE(host.scripts.front().contains("('" + path + "','" + *Base64::EncodeFile(path) + "')")) << name;
        // Until the upload is done the clipboard holds the picture.
        EXPECT_EQ(rgb(Clipboard::image()), rgb(picture.copy(100, 100, 201, 81))) << name;
        EXPECT_TRUE(host.failures.isEmpty()) << name;
    }
}

TEST_F(HandOver, TwoHandOversInOneSecondWriteTwoFiles)
{
    for (int i = 0; i < 2; ++i) {
        Screenshot* w = openWithSelection({10, 10}, {60, 40});
        doubleClick(w, {20, 20});
        ASSERT_TRUE(ended());
    }
    ASSERT_EQ(host.uploads.size(), 2);
    EXPECT_NE(host.uploads[0].first, host.uploads[1].first);
    EXPECT_NE(host.uploads[0].second, host.uploads[1].second);
    EXPECT_TRUE(QFileInfo::exists(host.uploads[0].first));
    EXPECT_TRUE(QFileInfo::exists(host.uploads[1].first));
}

TEST_F(HandOver, OnlyALeftDoubleClickOnAPlacedSelectionHandsOver)
{
    struct Case {
        const char* name;
        std::function<void(Screenshot*)> act;
        bool ends;
    };
    const Case cases[] = {
        // The first right press clears the selection, the second ends the capture.
        {"right double click", [](Screenshot* w) { doubleClick(w, {150, 150}, Qt::RightButton); }, true},
        // A middle release ends a capture where no selection was cleared before.
        {"middle double click", [](Screenshot* w) { doubleClick(w, {150, 150}, Qt::MiddleButton); }, true},
        {"middle double click after a cleared selection", [](Screenshot* w) {
             click(w, {150, 150}, Qt::RightButton); // clears: later non-left releases no longer end
             drag(w, {100, 100}, {300, 200});
             doubleClick(w, {150, 150}, Qt::MiddleButton);
         }, false},
        {"left double click on an empty selection", [](Screenshot* w) {
             click(w, {50, 50});
             doubleClick(w, {50, 50});
         }, false},
    };
    for (const Case& c : cases) {
        host = RecordingHost{};
        QGuiApplication::clipboard()->setText("before");
        Screenshot* w = openWithSelection({100, 100}, {300, 200});
        c.act(w);
        EXPECT_EQ(ended(), c.ends) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << c.name;
        EXPECT_EQ(host.shown, 0) << c.name;
        EXPECT_TRUE(host.uploads.isEmpty()) << c.name;
        if (!ended())
            w->Form_KeyPress(27);
        ASSERT_TRUE(ended());
        CaptureMouse::reset();
    }
}

TEST_F(HandOver, WithTheMainWindowNotShowingNoScriptRunsButTheUploadGoesAhead)
{
    host.mainShows = false;
    Screenshot* w = openWithSelection({100, 100}, {200, 200});
    doubleClick(w, {150, 150});
    ASSERT_TRUE(ended());
    EXPECT_TRUE(host.scripts.isEmpty());
    EXPECT_EQ(host.uploads.size(), 1);
}

TEST_F(HandOver, WhatCannotBeSentIsToldAndNothingIsPromised)
{
    const std::pair<const char*, std::function<void(Screenshot*)>> cases[] = {
        {"empty selection", [](Screenshot* w) {
             click(w, {120, 120}, Qt::RightButton);
             click(w, {50, 50}); // a click without movement: a selection of no pixels
             w->Picture1->buttonClicked(ToolbarLayout::CopyExit);
         }},
        {"temporary folder missing", [this](Screenshot* w) {
             qputenv("TEMP", QByteArray(temp.path().toLocal8Bit() + "/missing"));
             doubleClick(w, {150, 150});
         }},
    };
    for (const auto& [name, act] : cases) {
        host = RecordingHost{};
        Screenshot* w = openWithSelection({100, 100}, {200, 200});
        act(w);
        ASSERT_TRUE(ended()) << name;
        EXPECT_EQ(host.failures.size(), 1) << name;
        EXPECT_TRUE(host.scripts.isEmpty()) << name;
        EXPECT_TRUE(host.uploads.isEmpty()) << name;
        EXPECT_TRUE(QDir(temp.path()).isEmpty()) << name;
    }
}

// --- Save ----------------------------------------------------------------------

class Save : public HandOver
{
protected:
    // Clicks "保存" and hands the dialog, once it is open, to `answer`.
    void saveWith(Screenshot* w, std::function<void(QFileDialog*)> answer)
    {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                poll.stop();
                seen = dialogState(d);
                answer(d);
            }
        });
        poll.start();
        w->Picture1->buttonClicked(ToolbarLayout::Save);
    }

    struct DialogState {
        QString title, folder, filter, suffix;
        QStringList entries;
        bool native = true, confirmsOverwrite = true;
        bool toolbarShown = false, frameShown = false;
    };
    DialogState dialogState(QFileDialog* d)
    {
        DialogState s;
        s.title = d->windowTitle();
        s.folder = d->directory().absolutePath();
        s.filter = d->selectedNameFilter();
        s.suffix = d->defaultSuffix();
        if (auto* combo = d->findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < combo->count(); ++i)
                s.entries << combo->itemText(i);
        s.native = !d->testOption(QFileDialog::DontUseNativeDialog);
        s.confirmsOverwrite = !d->testOption(QFileDialog::DontConfirmOverwrite);
        if (slot) {
            s.toolbarShown = slot->Picture1->isVisible();
            s.frameShown = slot->shape1Visible();
        }
        return s;
    }

    static void type(QFileDialog* d, int entry, const QString& name)
    {
        d->selectNameFilter(SaveAsRules::nameFilters().at(entry));
        // Typed into the name field, as a user does (selectFile leaves a focused field alone).
        auto* field = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(field);
        field->setText(name);
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    }

    DialogState seen;
};

TEST_F(Save, TheDialogOffersTheFiveEntriesAndEachNameGivesItsFormat)
{
    struct Case {
        int entry;
        const char* typed;
        const char* file;
        QByteArray format;
    };
    const Case cases[] = {
        {0, "shot", "shot.JPG", "jpeg"},
        {1, "shot.bmp", "shot.bmp", "bmp"},
        {2, "shot.gif", "shot.gif", "gif"},
        {3, "shot.tiff", "shot.tiff", "tiff"},
        {4, "a.b.png", "a.b.png", "png"},
    };
    for (const Case& c : cases) {
        Screenshot* w = openWithSelection({100, 100}, {160, 140});
        saveWith(w, [&](QFileDialog* d) { type(d, c.entry, c.typed); });
        ASSERT_TRUE(ended()) << c.typed;

        EXPECT_EQ(seen.title, "保存为");
        EXPECT_EQ(seen.folder, QDir(appFolder.path()).absolutePath());
        EXPECT_EQ(seen.filter, "JPEG文件(*.jpg;*.jpeg)") << "the JPEG entry comes preselected";
        EXPECT_EQ(seen.entries, QStringList({"JPEG文件(*.jpg;*.jpeg)", "位图文件(*.bmp)", "GIF文件(*.gif)", "TIFF文件(*.TIFF)", "所有文件(*.*)"}));
        EXPECT_EQ(seen.suffix, "JPG");
        EXPECT_FALSE(seen.native);
        EXPECT_FALSE(seen.confirmsOverwrite);
        EXPECT_TRUE(seen.toolbarShown && seen.frameShown) << "the capture looks as before while the dialog is open";

        const QString file = appFolder.filePath(c.file);
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), c.format) << c.typed;
        const QImage saved = reader.read();
        EXPECT_EQ(saved.size(), QSize(60, 40)) << c.typed;
        if (c.format == "png" || c.format == "bmp" || c.format == "tiff") {
            EXPECT_EQ(rgb(saved), rgb(picture.copy(100, 100, 60, 40))) << c.typed;
        }
        EXPECT_TRUE(Clipboard::image().isNull()) << "a save clears the clipboard";
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
        EXPECT_TRUE(boxes.isEmpty());
    }
}

TEST_F(Save, CancelWritesNothingAndKeepsThePictureOnTheClipboard)
{
    Screenshot* w = openWithSelection({100, 100}, {160, 140});
    saveWith(w, [](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection); });
    ASSERT_TRUE(ended());
    EXPECT_TRUE(QDir(appFolder.path()).isEmpty());
    EXPECT_EQ(rgb(Clipboard::image()), rgb(picture.copy(100, 100, 60, 40)));
}

TEST_F(Save, AFolderThatCannotBeWrittenShowsTheBoxAndLeavesNoFile)
{
    // Not even root can create a file in /proc.
    Screenshot* w = openWithSelection({100, 100}, {160, 140});
    saveWith(w, [](QFileDialog* d) { type(d, 0, "/proc/shot.jpg"); });
    ASSERT_TRUE(ended());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front().contains("75")) << boxes.front().toStdString();
    EXPECT_FALSE(QFileInfo::exists("/proc/shot.jpg"));

    // Qt's dialogs remember that folder for the next one, which then lists files
    // that block when read (/proc/kmsg): the next save must still go ahead.
    w = openWithSelection({100, 100}, {160, 140});
    saveWith(w, [](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection); });
    EXPECT_TRUE(ended());
}

}
