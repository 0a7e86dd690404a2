#include "shell/Form1.h"

#include "browser/WebBrowser.h"
#include "platform/AppPath.h"
#include "platform/InstanceLock.h"
#include "platform/MsgBox.h"
#include "platform/NameCache.h"
#include "platform/TerminationSignals.h"
#include "platform/Twips.h"
#include "settings/About.h"
#include "settings/AppKey.h"
#include "settings/Ini.h"
#include "settings/Setup.h"
#include "shell/AppIcons.h"
#include "shell/LayoutRules.h"
#include "shell/Module1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

namespace {

const QString Placeholder = QStringLiteral("about:请先设置服务器地址!");

// Twips of the design-time client area.
constexpr int DesignClientWidthTwips = 6225;
constexpr int DesignClientHeightTwips = 4635;

QSize screenTwips()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize px = s ? s->size() : QSize(1024, 768);
    return {Twips::fromPixels(px.width()), Twips::fromPixels(px.height())};
}

// One running copy per executable and user; the first copy is never contacted.
// Nothing when another copy runs; a lock that cannot be had at all (no private
// folder for it) does not keep the program from starting.
std::unique_ptr<InstanceLock> takeInstanceLock(bool* otherCopy)
{
    const QByteArray key = QCryptographicHash::hash(AppPath::executable().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    auto lock = std::make_unique<InstanceLock>(u"qarn-" + QString::fromLatin1(key) + u".lock");
    const InstanceLock::State state = lock->tryLock();
    *otherCopy = state == InstanceLock::State::HeldElsewhere;
    if (state == InstanceLock::State::Unavailable)
        qWarning("qarn: starting without the single-instance lock (%s)", qPrintable(lock->error()));
    return state == InstanceLock::State::Acquired ? std::move(lock) : nullptr;
}

}

Form1::Form1(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("澜柯OA登录器"));
    setWindowIcon(AppIcons::program());
    Picture1 = StdPicture::fromIcon(AppIcons::trayNormal());
    Picture2 = StdPicture::fromIcon(AppIcons::trayAlert());

    auto* client = new QWidget(this);
    setCentralWidget(client);
    WebBrowser1 = new WebBrowser(client);
    WebBrowser2 = new WebBrowser(client);
    WebBrowser2->hide();
    client->installEventFilter(this);

    buildMenus();

    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    Timer2.setInterval(500);
    connect(&Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
    Timer3.setInterval(10);
    connect(&Timer3, &QTimer::timeout, this, &Form1::Timer3_Timer);

    m_setup = new Setup(this);

    // Design size, centred on the screen.
    resize(Twips::toPixels(DesignClientWidthTwips), Twips::toPixels(DesignClientHeightTwips) + menuBar()->sizeHint().height());
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    connectBrowsers();
    connectHost();
}

Form1::~Form1()
{
    disconnectHost();
}

void Form1::buildMenus()
{
    mnuOption = menuBar()->addMenu(QStringLiteral("选项"));
    mnuAutoRun = mnuOption->addAction(QStringLiteral("开机自动启动"));
    mnuAutoRun->setCheckable(true);
    mnuSetup = mnuOption->addAction(QStringLiteral("设置"));
    mnuExit1 = mnuOption->addAction(QStringLiteral("退出"));
    mnuAbout = menuBar()->addAction(QStringLiteral("关于"));

    // The tray menu never shows in the bar; it only pops up from the tray icon.
    mnuTray = new QMenu(QStringLiteral("托盘菜单"), this);
    mnuShow = mnuTray->addAction(QStringLiteral("显示"));
    mnuHide = mnuTray->addAction(QStringLiteral("隐藏"));
    mnuTray->addSeparator();
    tryRefresh = mnuTray->addAction(QStringLiteral("重新登录"));
    mnuTray->addSeparator();
    tryAutoRun = mnuTray->addAction(QStringLiteral("开机自动启动"));
    tryAutoRun->setCheckable(true);
    trySetup = mnuTray->addAction(QStringLiteral("设置"));
    mnuTray->addSeparator();
    trySnap = mnuTray->addAction(QStringLiteral("截屏(Win+A)"));
    mnuTray->addSeparator();
    mnuExit = mnuTray->addAction(QStringLiteral("退出"));

    // Check marks change only through the handlers, never by Qt's own toggling.
    for (QAction* a : {mnuAutoRun, tryAutoRun})
        connect(a, &QAction::triggered, this, [a] { a->setChecked(!a->isChecked()); });
    connect(mnuAutoRun, &QAction::triggered, this, &Form1::mnuAutoRun_Click);
    connect(tryAutoRun, &QAction::triggered, this, &Form1::tryAutoRun_Click);
    connect(mnuSetup, &QAction::triggered, this, &Form1::mnuSetup_Click);
    connect(trySetup, &QAction::triggered, this, &Form1::trySetup_Click);
    connect(mnuExit1, &QAction::triggered, this, &Form1::mnuExit1_Click);
    connect(mnuExit, &QAction::triggered, this, &Form1::mnuExit_Click);
    connect(mnuAbout, &QAction::triggered, this, &Form1::mnuAbout_Click);
    connect(mnuShow, &QAction::triggered, this, &Form1::mnuShow_Click);
    connect(mnuHide, &QAction::triggered, this, &Form1::mnuHide_Click);
    connect(tryRefresh, &QAction::triggered, this, &Form1::tryRefresh_Click);
    connect(trySnap, &QAction::triggered, this, &Form1::trySnap_Click);
}

About* Form1::about()
{
    if (!m_about)
        m_about = new About(this);
    return m_about;
}

bool Form1::Form_Load()
{
    // Every step is independent: one that fails is skipped and the next one runs.
    NameCache::flush();                                                           // 1
    AppKey = QStringLiteral("QARN");                                              // 2
    // A settings file that is there but cannot be read gives the defaults below
    // and is never written over; the user hears of it once, at the end.
    const std::optional<QString> unreadable = INI::UnreadableReason();
    m_setup->Title->setText(INI::ReadIniString(AppKey, QStringLiteral("TITLE"), QStringLiteral("QARN"))); // 3
    setWindowTitle(m_setup->Title->text());                                       // 4
    bool otherCopy = false;                                                       // 5
    m_instanceLock = takeInstanceLock(&otherCopy);
    if (otherCopy) {
        MsgBox::show({m_setup->Title->text() + QStringLiteral("已经启动，请查看托盘图标！"), MsgBox::Buttons::Ok,
                      MsgBox::Icon::None, MsgBox::AppTitle});
        return false;
    }
    connect(TerminationSignals::instance(), &TerminationSignals::received, this, &Form1::endOnSignal);
    Form_Resize();                                                                // 6
    mnuTray->menuAction()->setVisible(false);                                     // 7
    Module1::TrayInstall(this, mnuTray);                                          // 8
    Module1::TraySetTip(m_setup->Title->text() + QStringLiteral("登录器"));       // 9
    Module1::TraySetIcon(Picture1);                                               // 10
    IconToggle = true;                                                            // 11
    Module1::RegisterTaskbarCreated();                                            // 12
    m_setup->URL->setText(INI::ReadIniString(AppKey, QStringLiteral("URL"), Placeholder)); // 13
    if (m_setup->URL->text().size() < 10)                                         // 14
        m_setup->URL->setText(Placeholder);
    const std::optional<qint16> autorun = INI::ReadIniInt(AppKey, QStringLiteral("AUTORUN"), 0); // 15
    if (autorun)
        mnuAutoRun->setChecked(*autorun != 0);
    tryAutoRun->setChecked(mnuAutoRun->isChecked());                              // 16
    WebBrowser1->Navigate2(Placeholder);                                          // 17
    WebBrowser1->Navigate2(m_setup->URL->text());                                 // 18
    WebBrowser1->setSilent(true);                                                 // 19
    WebBrowser2->setSilent(true);
    show();                                                                       // 20
    startHotKeyWatch(); // Timer3: see its declaration for why it seldom ticks
    Timer2.start();
    if (unreadable) {
        MsgBox::show({QStringLiteral("无法读取设置文件 %1：\n%2\n本次使用默认设置，该文件不会被改写。")
                          .arg(QDir::toNativeSeparators(INI::IniFilePath(AppKey)), *unreadable),
                      MsgBox::Buttons::Ok, MsgBox::Icon::Critical, MsgBox::AppTitle});
    }
    // An end asked for while that box was open left only the box's own loop.
    return !m_endRequested;
}

void Form1::Form_Resize()
{
    // Both browsers fill the client area, one on the other. The outer window
    // size less 200 x 550 twips is how that area is found where a window's size
    // counts its borders, caption and menu bar; here the client widget below
    // the menu bar is that area itself, so no twip margin applies.
    const QRect client(QPoint(0, 0), centralWidget()->size());
    for (WebBrowser* b : {WebBrowser1, WebBrowser2})
        b->setGeometry(client);
    if (windowState() & Qt::WindowMinimized)
        hide();
}

void Form1::applyFullScreenLayout()
{
    const QSize screen = screenTwips();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    setGeometry(0, 0, Twips::toPixels(screen.width()), Twips::toPixels(screen.height() - 600));
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Form1::EnterSiteLayout()
{
    LayoutRules::Browser first{WebBrowser1->isVisibleTo(this), WebBrowser1->hasDocument(), WebBrowser1->LocationURL()};
    LayoutRules::Browser second{WebBrowser2->isVisibleTo(this), WebBrowser2->hasDocument(), WebBrowser2->LocationURL()};
    const QString cur = LayoutRules::currentAddress(first, second);
    if (!LayoutRules::shouldSwitch(cur, mnuOption->menuAction()->isVisible(), m_setup->URL->text()))
        return;
    mnuOption->menuAction()->setVisible(false);
    mnuAbout->setVisible(false);
    menuBar()->hide(); // nothing shows the two menus again
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (isVisible() && normal) {
        applyFullScreenLayout();
        Form_Resize();
    }
}

void Form1::QuitApp()
{
    m_quitting = true;
    Module1::TrayRemove();
    if (m_about)
        m_about->close();
    m_setup->close();
    close(); // hides and stays loaded
    Timer1.start();
}

void Form1::Timer1_Timer()
{
    // The end of the run: no further handlers, no settings written.
    Timer1.stop();
    QCoreApplication::exit(0);
}

void Form1::endOnSignal()
{
    // The tray icon goes now; the lock goes with the window when the run ends.
    m_endRequested = true;
    Module1::TrayRemove();
    QCoreApplication::exit(0);
}

void Form1::Timer3_Timer()
{
    pollActivation();
    pollHotKey();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The window is never destroyed by the user: closing only hides it.
    event->ignore();
    hide();
}

void Form1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
    // The activation watch: once per change of the active window, not on a timer.
    if (event->type() == QEvent::ActivationChange)
        pollActivation();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // The client area also changes without a resize of the window: when the
    // menu bar goes at the switch to the working layout.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        Form_Resize();
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        Form_Paint();
    return QMainWindow::eventFilter(watched, event);
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void Form1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The browsers cover the whole client area, so the window itself gets no
    // paint events: its window coming onto the screen is its paint.
    if (QWindow* window = windowHandle()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

void Form1::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    Form_Paint();
}
