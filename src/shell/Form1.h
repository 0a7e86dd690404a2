#pragma once

#include "capture/CaptureHost.h"
#include "platform/StdPicture.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class About;
class InstanceLock;
class QAction;
class QMenu;
class Screenshot;
class Setup;
class WebBrowser;

// The main window: hosts the web system's two browsers, owns the menus and the
// tray menu, and carries the exit, blink and poll timers. Lives for the whole run.
//
// Its handlers are spread over a few files by concern:
//   Form1.cpp          start-up, layout, close, shutdown, the poll timer
//   Form1Menus.cpp     menu and tray-menu handlers, autorun, exit question
//   Form1Browsers.cpp  browser events, error page, blink, stamp, focus restore
//   Form1Capture.cpp   the capture hot key and menu item, the capture's hand-over
//   Form1Host.cpp      what the browser host asks of the window: home server, tray, zoom
class Form1 : public QMainWindow, public CaptureHost
{
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up sequence; returns false when the program must end now: in a second
    // instance, or when asked to end (SIGTERM) before the run began.
    bool Form_Load();
    void Form_Resize();
    void EnterSiteLayout();
    void QuitApp();

    // --- controls -------------------------------------------------------
    WebBrowser* WebBrowser1 = nullptr;
    WebBrowser* WebBrowser2 = nullptr;
    StdPicture Picture1; // normal tray icon
    StdPicture Picture2; // alternate tray icon for blinking
    QTimer Timer1;       // 500 ms, exit
    QTimer Timer2;       // 500 ms, tray blink
    // 10 ms, the hot-key poll. It ticks only while Shift and a Super key are
    // held (so that the open capture keeps coming forward): the keys' raw events
    // and the window system's activation events start the work that a timer
    // ticking all day would only look for. Where the X server sends no raw key
    // events it ticks from the start, as the only way to see the keys.
    QTimer Timer3;

    // menu bar
    QMenu* mnuOption = nullptr;
    QAction* mnuAutoRun = nullptr;
    QAction* mnuSetup = nullptr;
    QAction* mnuExit1 = nullptr;
    QAction* mnuAbout = nullptr;
    // tray menu
    QMenu* mnuTray = nullptr;
    QAction* mnuShow = nullptr;
    QAction* mnuHide = nullptr;
    QAction* tryRefresh = nullptr;
    QAction* tryAutoRun = nullptr;
    QAction* trySetup = nullptr;
    QAction* trySnap = nullptr;
    QAction* mnuExit = nullptr;

    // the hidden settings dialog: its URL and Title fields are the live settings
    Setup* setup() const { return m_setup; }
    About* about(); // loaded on first use

    bool IconToggle = true;
    bool WasActive = false;

    // --- menus (Form1Menus.cpp) -------------------------------------------
    void mnuAutoRun_Click();
    void tryAutoRun_Click();
    void mnuSetup_Click();
    void trySetup_Click();
    void mnuAbout_Click();
    void mnuExit_Click();
    void mnuExit1_Click();
    void mnuShow_Click();
    void mnuHide_Click();
    void tryRefresh_Click();

    // --- browsers (Form1Browsers.cpp) -------------------------------------
    void connectBrowsers();  // wires both browsers' events; called once at construction
    void pollActivation();   // the activation watch, run on each activation change
    void Timer2_Timer();     // blink
    void TitleChange(const QString& text);
    void Form_Paint();       // end of a message notice
    void NavigateError(WebBrowser* browser, const QString& address); // error page
    void RestorePageFocus(WebBrowser* browser); // main-window focus walk on the browser's page
    void showInFront(WebBrowser* browser); // visible and above the other browser
    void objWind_onerror(const QString& description, const QString& address, int line);

    // --- browser host (Form1Host.cpp) --------------------------------------
    void connectHost();      // notifications, home server and zoom; called once at construction
    void disconnectHost();   // the pages outlive the window at the end
    void trayMessageClicked(); // a page's notification in the tray: the main window comes

    // --- capture (Form1Capture.cpp) ---------------------------------------
    void trySnap_Click();
    void pollHotKey();       // Timer3's hot-key test, also run when the keys move
    Screenshot* capture() const; // the open capture window, if any
    // What a capture's hand-over asks of the main window.
    bool showMainMaximized() override;
    void runInVisiblePage(const QString& script) override;
    void upload(const QString& localPath, const QString& remoteName) override;
    void handOverFailed(const QString& reason) override;

    // The full-screen layout used by the working-layout switch and "显示".
    void applyFullScreenLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void Timer1_Timer();
    void Timer3_Timer();
    void endOnSignal(); // SIGTERM and the like: end now, tidily
    void startHotKeyWatch();

    Setup* m_setup = nullptr;
    QPointer<About> m_about;
    QPointer<Screenshot> m_capture;
    std::unique_ptr<InstanceLock> m_instanceLock;
    bool m_quitting = false;
    bool m_endRequested = false;
    // The hot key, still held, has opened or brought forward a capture: once that
    // capture has ended, the same hold opens no new one.
    bool m_hotKeyHoldSeen = false;
};
