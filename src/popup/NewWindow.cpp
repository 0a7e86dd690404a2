#include "popup/NewWindow.h"

#include "browser/WebBrowser.h"
#include "platform/Twips.h"
#include "popup/PopupRules.h"

#include <QApplication>
#include <QEvent>

NewWindow::NewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("澜柯OA弹出窗口"));
    resize(Twips::toPixels(PopupRules::ClientWidthTwips), Twips::toPixels(PopupRules::ClientHeightTwips));

    WebBrowser1 = new WebBrowser(this);
    // The page window's error handler returns true: errors are handled, nothing shows.
    WebBrowser1->setScriptErrorsHandled(true);
    WebBrowser1->setNewWindow2Handler([](const NewWindow2Request&) { return create()->WebBrowser1; });
    connect(WebBrowser1, &WebBrowser::TitleChange, this, &QWidget::setWindowTitle);
    connect(WebBrowser1, &WebBrowser::WindowSetLeft, this, &NewWindow::WebBrowser1_WindowSetLeft);
    connect(WebBrowser1, &WebBrowser::WindowSetTop, this, &NewWindow::WebBrowser1_WindowSetTop);
    connect(WebBrowser1, &WebBrowser::WindowSetWidth, this, &NewWindow::WebBrowser1_WindowSetWidth);
    connect(WebBrowser1, &WebBrowser::WindowSetHeight, this, &NewWindow::WebBrowser1_WindowSetHeight);
    connect(WebBrowser1, &WebBrowser::WindowSetResizable, this, &NewWindow::WebBrowser1_WindowSetResizable);
    connect(WebBrowser1, &WebBrowser::WindowClosing, this, &NewWindow::WebBrowser1_WindowClosing);

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &NewWindow::Timer1_Timer);
    Timer2.setInterval(1);
    connect(&Timer2, &QTimer::timeout, this, &NewWindow::Timer2_Timer);
    Timer3.setInterval(DownloadUnloadMs);
    connect(&Timer3, &QTimer::timeout, this, &NewWindow::Timer3_Timer);
    Timer4.setInterval(500);
    connect(&Timer4, &QTimer::timeout, this, &NewWindow::Timer4_Timer);
    Timer4.start();

    Timer1_Timer();

    // Pages must be gone before the shared profile is, at the end of the run.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
}

NewWindow::~NewWindow() = default;

NewWindow* NewWindow::create()
{
    auto* window = new NewWindow;
    window->WebBrowser1->setRegisterAsBrowser(true);
    window->WebBrowser1->setSilent(true);
    window->Timer2.start();
    return window;
}

void NewWindow::Form_Resize()
{
    WebBrowser1->setSilent(true);
    startTimer1();
}

void NewWindow::startTimer1()
{
    // Enabling a running Timer1 does not push its tick back.
    if (!Timer1.isActive())
        Timer1.start();
}

void NewWindow::Timer1_Timer()
{
    // The browser fills the client area. The outer size less 200 x 550 twips is
    // how that area is found where a window's size counts its border and
    // caption; here the window's own size is that area. The page's requests
    // still set the outer size in twips (pixels x 15).
    WebBrowser1->setGeometry(rect());
    Timer1.stop();
}

void NewWindow::Timer2_Timer()
{
    if (PopupRules::isDownloadAddress(WebBrowser1->LocationURL())) {
        // Hidden while the download runs; Timer2 keeps watching the address.
        if (!Timer3.isActive())
            Timer3.start();
        return;
    }
    Timer2.stop();
    // A page the user can work in: a download seen earlier no longer unloads the window.
    Timer3.stop();
    show();
    raise();
    activateWindow();
}

void NewWindow::Timer3_Timer()
{
    Timer3.stop();
    close();
}

void NewWindow::Timer4_Timer()
{
    const bool active = QApplication::activeWindow() == this;
    if (WasActive && !active)
        WasActive = false;
    if (!WasActive && active) {
        WasActive = true;
        WebBrowser1->RestorePageFocus(FocusWalk::Variant::PopUp);
    }
}

void NewWindow::WebBrowser1_WindowSetLeft(int left)
{
    setLeftTwips(Twips::fromPixels(left));
    startTimer1();
}

void NewWindow::WebBrowser1_WindowSetTop(int top)
{
    setTopTwips(Twips::fromPixels(top));
    startTimer1();
}

void NewWindow::WebBrowser1_WindowSetWidth(int width)
{
    setWidthTwips(Twips::fromPixels(width));
    startTimer1();
}

void NewWindow::WebBrowser1_WindowSetHeight(int height)
{
    setHeightTwips(Twips::fromPixels(height));
    startTimer1();
}

void NewWindow::WebBrowser1_WindowSetResizable(bool resizable)
{
    m_resizable = resizable;
    const bool wasVisible = isVisible();
    if (resizable) {
        setWindowFlags(Qt::Window);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // A fixed dialog border: no resizing, no minimize or maximize box.
        setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        setFixedSize(size());
    }
    if (wasVisible)
        show();
}

void NewWindow::WebBrowser1_WindowClosing()
{
    close();
}

int NewWindow::leftTwips() const
{
    return Twips::fromPixels(frameGeometry().x());
}

int NewWindow::topTwips() const
{
    return Twips::fromPixels(frameGeometry().y());
}

int NewWindow::widthTwips() const
{
    return Twips::fromPixels(frameGeometry().width());
}

int NewWindow::heightTwips() const
{
    return Twips::fromPixels(frameGeometry().height());
}

void NewWindow::setLeftTwips(int twips)
{
    move(Twips::toPixels(twips), pos().y());
}

void NewWindow::setTopTwips(int twips)
{
    move(pos().x(), Twips::toPixels(twips));
}

void NewWindow::setWidthTwips(int twips)
{
    m_outerWidthTwips = twips;
    applyOuterSize();
}

void NewWindow::setHeightTwips(int twips)
{
    m_outerHeightTwips = twips;
    applyOuterSize();
}

void NewWindow::applyOuterSize()
{
    m_frameExtra = frameGeometry().size() - size();
    QSize client = size();
    if (m_outerWidthTwips)
        client.setWidth(std::max(0, Twips::toPixels(*m_outerWidthTwips) - m_frameExtra.width()));
    if (m_outerHeightTwips)
        client.setHeight(std::max(0, Twips::toPixels(*m_outerHeightTwips) - m_frameExtra.height()));
    if (m_resizable)
        resize(client);
    else
        setFixedSize(client);
}

bool NewWindow::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && (m_outerWidthTwips || m_outerHeightTwips) && frameGeometry().size() - size() != m_frameExtra)
        applyOuterSize();
    return done;
}

void NewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}
