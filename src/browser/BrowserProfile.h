#pragma once

class QWebEngineProfile;

namespace BrowserProfile {

// The one persistent profile every browser of the program shares, so that the
// login session's cookies reach pop-ups and survive a restart. Stored under the
// user's data folder; pages may open windows from script. Its downloads ask
// where to save (DownloadManager).
QWebEngineProfile* shared();

// Chromium refuses to start as root with its sandbox; call before the
// QApplication exists. Only turns the sandbox off when running as root.
void prepareEngineEnvironment();

}
