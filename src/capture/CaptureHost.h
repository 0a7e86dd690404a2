#pragma once

#include <QString>

// What a capture needs from the program around it when it hands its picture to
// the web system: the main window, its visible page, and someone to keep the
// upload going after the capture window has gone.
class CaptureHost
{
public:
    virtual ~CaptureHost() = default;

    // Maximises and shows the main window; true when it is then visible and not
    // minimised.
    virtual bool showMainMaximized() = 0;
    // Runs the script in the top-level window of the main window's visible page
    // (the first browser if it is visible, else the second, else nowhere).
    virtual void runInVisiblePage(const QString& script) = 0;
    // Uploads the file in the background; the view link of `remoteName` lands
    // on the clipboard when the server has it, and a failure is told to the user.
    virtual void upload(const QString& localPath, const QString& remoteName) = 0;
    // Tells the user that the hand-over could not go ahead, and why.
    virtual void handOverFailed(const QString& reason) = 0;
};
