#include "capture/Screenshot.h"

#include "annotate/ArrowTool.h"
#include "annotate/EllipseTool.h"
#include "annotate/OptionsBar.h"
#include "annotate/RectangleTool.h"
#include "annotate/TextEntryBox.h"
#include "annotate/TextTool.h"
#include "capture/CaptureToolbar.h"
#include "capture/Loupe.h"
#include "capture/MouseButtons.h"
#include "capture/SelectionHandle.h"
#include "capture/ToolbarLayout.h"
#include "capture/WindowSnap.h"
#include "output/ExcelPropertyBag.h"
#include "platform/Clipboard.h"
#include "platform/ScreenGrab.h"
#include "platform/ScreenPointer.h"
#include "platform/Twips.h"
#include "platform/WindowList.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace SelectionGeometry;

namespace {

const QColor FrameColour(0x00, 0x78, 0xd7);

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                   QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(12);
    l->setFont(f);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    l->setContentsMargins(2, 1, 2, 1);
    // The labels ride inside the frame: presses on them are presses on the picture.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->adjustSize();
    l->hide();
    return l;
}

// The frame's outline as a region of window pixels.
QRegion outlineRegion(const Frame& f, bool visible)
{
    QRegion r;
    if (visible)
        for (const QRect& rect : outlineRects(roundedBounds(f)))
            r += rect;
    return r;
}

}

Screenshot::Screenshot(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
{
    setWindowTitle(QStringLiteral("Screenshot"));
    // Every pixel is painted from the picture; nothing to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Everything is painted from the picture: activation must not repaint it all.
    QPalette pal = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        pal.setBrush(QPalette::Inactive, QPalette::ColorRole(role), pal.brush(QPalette::Active, QPalette::ColorRole(role)));
    setPalette(pal);

    for (int i = 0; i < HandleCount; ++i) {
        auto* h = new SelectionHandle(i, this);
        Image1[size_t(i)] = h;
        connect(h, &SelectionHandle::pressed, this, &Screenshot::Image1_MouseDown);
        connect(h, &SelectionHandle::moved, this, &Screenshot::Image1_MouseMove);
        connect(h, &SelectionHandle::released, this, &Screenshot::Image1_MouseUp);
    }
    LblPos = makeLabel(QStringLiteral("宽X高"), this);
    lblInfo = makeLabel(QString(), this);

    Picture1 = new CaptureToolbar(this);
    connect(Picture1, &CaptureToolbar::buttonClicked, this, &Screenshot::Image2_Click);
    Picture1->installEventFilter(this);

    Picture2 = new OptionsBar(this);
    Picture2->installEventFilter(this);
    for (QWidget* w : Picture2->findChildren<QWidget*>())
        w->installEventFilter(this);
    Picture2->hide();

    TextEdit = new TextEntryBox(this);
    m_loupe = new Loupe(this);
    m_rectangleTool = std::make_unique<RectangleTool>();
    m_ellipseTool = std::make_unique<EllipseTool>();
    m_arrowTool = std::make_unique<ArrowTool>();
    m_textTool = std::make_unique<TextTool>(*TextEdit);

    Form_Load();
}

Screenshot::~Screenshot()
{
    ScreenGrab::release(0, m_frozen);
}

Screenshot* Screenshot::showModeless(QPointer<Screenshot>& instance)
{
    if (instance && instance->isUnloaded())
        instance = nullptr;
    if (!instance)
        instance = new Screenshot; // the load grabs the screen before anything shows
    if (instance->isVisible())
        instance->raise();
    else
        instance->show();
    instance->activateWindow();
    instance->setFocus(Qt::ActiveWindowFocusReason);
    return instance;
}

void Screenshot::Form_Load()
{
    // Parked above the screen until the first selection places it.
    Picture1->move(0, -Picture1->height());
    Picture1->hide();

    ScreenPointer::set(ScreenPointer::Cross);

    // The capture covers the whole desktop, every monitor on it. Its size in
    // twips turns into pixels by the fixed factor 15.
    QScreen* screen = QGuiApplication::primaryScreen();
    const Monitors::Layout layout = Monitors::current();
    const int widthTwips = Twips::fromPixels(layout.desktop.width());
    const int heightTwips = Twips::fromPixels(layout.desktop.height());
    ScreenWidth = float(widthTwips) / Twips::PerPixel;
    ScreenHeight = float(heightTwips) / Twips::PerPixel;
    const QSize size(Twips::toPixels(widthTwips), Twips::toPixels(heightTwips));

    m_screen = screen;
    m_screenSize = size;
    setGeometry(QRect(layout.desktop.topLeft(), size));
    // From here on, window pixels: the desktop starts at the window's origin.
    const QPoint origin = layout.desktop.topLeft();
    m_desktop = {QRect(QPoint(), size), {}};
    for (const QRect& m : layout.monitors)
        m_desktop.monitors << m.translated(-origin);

    // The screen is copied before the window is mapped, so the copy never holds
    // the window. On X11 the copy stays on the server and is the window's
    // background: the frozen screen shows as soon as the window is mapped, and
    // the program fetches its own picture while the first frame is painted.
    m_frozen = ScreenGrab::freeze(screen, size);
    if (m_frozen)
        ScreenGrab::showAsBackground(winId(), m_frozen);
    else
        Picture = ScreenGrab::grab(screen, size);
    // The windows as they stand in the copy: the server answers these requests
    // after it has made the copy.
    QList<QRect> windows = WindowList::read(winId());
    for (QRect& w : windows)
        w.translate(-origin);
    m_windows = WindowSnap::onDesktop(windows, m_desktop.desktop);
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);

    // Snapshot 1 is packed once the first frame is out (afterFirstFrame): packing
    // a full-screen picture would delay it noticeably.
    HistoryCount = 1;
    HistoryTop = 1;
    History.resize(2);
    m_snapshotPending = true;

    Mode = QStringLiteral("draw");
    ToolActive = false;
}

void Screenshot::ensurePicture()
{
    if (Picture.isNull() && m_frozen)
        Picture = ScreenGrab::fetch(m_frozen, m_screen, m_screenSize);
}

void Screenshot::storePendingSnapshot()
{
    ensurePicture();
    if (!m_snapshotPending)
        return;
    m_snapshotPending = false;
    if (!PictureBag)
        PictureBag = std::make_unique<ExcelPropertyBag>();
    History.storeWhole(1, *PictureBag, Picture);
}

void Screenshot::afterFirstFrame()
{
    // The window's own frame covers the background now: the server's copy can go.
    ScreenGrab::release(winId(), m_frozen);
    m_frozen = 0;
    emit firstFrameShown();
    storePendingSnapshot();
}

void Screenshot::moveShape1(const Frame& frame)
{
    if (frame == m_shape1)
        return;
    QRegion dirty = outlineRegion(m_shape1, m_shape1Visible);
    m_shape1 = frame;
    dirty += outlineRegion(m_shape1, m_shape1Visible);
    if (!dirty.isEmpty())
        update(dirty);
}

void Screenshot::setShape1Visible(bool visible)
{
    if (visible == m_shape1Visible)
        return;
    m_shape1Visible = visible;
    const QRegion dirty = outlineRegion(m_shape1, true);
    if (!dirty.isEmpty())
        update(dirty);
}

void Screenshot::paintEvent(QPaintEvent* event)
{
    ensurePicture();
    QPainter p(this);
    // The outlines go over everything else: the picture under them need not
    // be drawn first (at 4K a frame's sides are thousands of one-pixel spans).
    QList<QRect> outlines;
    if (m_highlight)
        outlines += WindowSnap::outline(*m_highlight);
    if (m_shape1Visible)
        outlines += outlineRects(roundedBounds(m_shape1));
    QRegion covered;
    for (const QRect& r : outlines)
        covered += r;
    const qreal dpr = Picture.devicePixelRatio();
    for (const QRect& r : event->region() - covered) {
        if (Picture.isNull())
            p.fillRect(r, Qt::black);
        else if (dpr == 1.0)
            p.drawImage(r.topLeft(), Picture, r);
        else
            p.drawImage(QRectF(r), Picture, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    }
    // A stroke's preview over the picture, under the frame.
    if (m_previewTool && m_previewTool->previewShown())
        m_previewTool->paint(p, ink().colour);
    for (const QRect& r : outlines)
        p.fillRect(r, FrameColour);

    if (!m_firstFrameSeen) {
        m_firstFrameSeen = true;
        // Runs once this frame has been flushed to the screen.
        QTimer::singleShot(0, this, &Screenshot::afterFirstFrame);
    }
}

void Screenshot::mousePressEvent(QMouseEvent* event)
{
    // An ended capture may still see the rest of a click before it goes.
    if (m_unloaded)
        return;
    storePendingSnapshot();
    Form_MouseDown(MouseButtons::code(event->button()), float(event->position().x()), float(event->position().y()));
}

void Screenshot::mouseMoveEvent(QMouseEvent* event)
{
    if (m_unloaded)
        return;
    storePendingSnapshot();
    Form_MouseMove(MouseButtons::mask(event->buttons()), float(event->position().x()), float(event->position().y()));
}

void Screenshot::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_unloaded)
        return;
    storePendingSnapshot();
    Form_MouseUp(MouseButtons::code(event->button()), float(event->position().x()), float(event->position().y()));
}

void Screenshot::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives only as this event: it is a
    // press first. Then only the left button copies and hands over; a quick
    // right double click is two right clicks (clear, then end).
    mousePressEvent(event);
    if (m_unloaded || event->button() != Qt::LeftButton)
        return;
    Form_DblClick();
}

bool Screenshot::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_exposedSeen && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        m_exposedSeen = true;
        emit exposed();
    }
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()
        && (watched == Picture2 || Picture2->isAncestorOf(static_cast<QWidget*>(watched))))
        ScreenPointer::set(ScreenPointer::Arrow);
    // On a bar the pointer is no longer over the picture.
    if (event->type() == QEvent::Enter && (watched == Picture1 || watched == Picture2))
        pointerLeftPicture();
    return QWidget::eventFilter(watched, event);
}

void Screenshot::Form_KeyPress(int KeyAscii)
{
    if (KeyAscii != 27)
        return;
    ScreenPointer::set(ScreenPointer::Default);
    Unload();
}

void Screenshot::Form_DblClick()
{
    // Only a placed selection with pixels in it is handed over.
    const Rect selection = roundedBounds(m_shape1);
    if (Mode != QLatin1String("move") || selection.Right <= selection.Left || selection.Bottom <= selection.Top)
        return;
    if (!PtInRect(SelRect, roundHalfEven(PressX), roundHalfEven(PressY)))
        return;
    copyAndHandOver();
}

void Screenshot::hideDecorations()
{
    setShape1Visible(false);
    LblPos->hide();
    lblInfo->hide();
    for (SelectionHandle* h : Image1)
        h->hide();
}

void Screenshot::ScrnCap(qint32 Left, qint32 Top, qint32 Right, qint32 Bottom)
{
    ensurePicture();
    hideDecorations();
    // The picture holds exactly what the window shows under the selection,
    // without any of the window's own controls.
    const QRect source = toPicturePixels(Rect{Left, Top, Right, Bottom}, Picture.devicePixelRatio());
    QImage copy;
    if (!source.isEmpty()) {
        copy = Picture.copy(source);
        copy.setDevicePixelRatio(1.0);
    }
    Clipboard::setImage(copy);
}

void Screenshot::Image2_Click(int Index)
{
    storePendingSnapshot();
    switch (Index) {
    case ToolbarLayout::Exit:
        ScreenPointer::set(ScreenPointer::Default);
        Unload();
        break;
    case ToolbarLayout::CopyExit:
        copyAndHandOver();
        break;
    case ToolbarLayout::Save:
        copyAndSave();
        break;
    case ToolbarLayout::Undo:
        historyBack();
        break;
    case ToolbarLayout::Redo:
        historyForward();
        break;
    case ToolbarLayout::ArrowTool:
    case ToolbarLayout::TextTool:
    case ToolbarLayout::EllipseTool:
    case ToolbarLayout::RectangleTool:
        chooseTool(Index);
        break;
    default:
        break;
    }
    LastButton = Index;
}

void Screenshot::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    hide();
    deleteLater();
}
