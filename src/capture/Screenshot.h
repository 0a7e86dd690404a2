#pragma once

#include "annotate/OptionsBar.h"
#include "annotate/SnapshotHistory.h"
#include "capture/CaptureKeys.h"
#include "capture/SelectionGeometry.h"
#include "platform/Monitors.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class ArrowTool;
class CaptureHost;
class CaptureToolbar;
class DrawingTool;
class EllipseTool;
class ExcelPropertyBag;
class Loupe;
class RectangleTool;
class TextEntryBox;
class TextTool;
struct Ink;
struct Stroke;
class QLabel;
class QScreen;
class SelectionHandle;

// The capture window: one capture from the screen grab to its end. It covers the
// screen with the frozen picture; the user draws a selection, moves and resizes
// it, annotates it and ends the capture. Ending destroys the window.
//
// Its handlers are spread over a few files by concern:
//   Screenshot.cpp           load, painting, keys, the copy, the toolbar's clicks
//   ScreenshotSelection.cpp  the selection: presses, moves, releases, handles
//   ScreenshotTools.cpp      what presses do while a drawing tool is chosen
//   ScreenshotHistory.cpp    the snapshots behind undo and redo
//   ScreenshotHandOver.cpp   the exits that take the copied picture on: the
//                            hand-over to the web page and the Save dialog
//   ScreenshotSnap.cpp       the window under the pointer before a selection
//                            exists, and the click that selects it
//   ScreenshotKeys.cpp       the keys: arrows, Enter, Ctrl+C/S/Z/Y, C, Esc
//   ScreenshotLoupe.cpp      the magnifier beside the pointer
// The capture covers the whole desktop (every monitor); the bars and the loupe
// stay on one monitor.
class Screenshot : public QWidget
{
    Q_OBJECT
public:
    explicit Screenshot(QWidget* parent = nullptr);
    ~Screenshot() override;

    // Shows the capture window modeless: a new one, with a new grab, when none is
    // open; otherwise the open one is only brought forward.
    static Screenshot* showModeless(QPointer<Screenshot>& instance);

    // --- controls -------------------------------------------------------
    std::array<SelectionHandle*, SelectionGeometry::HandleCount> Image1{};
    QLabel* LblPos = nullptr;  // "WxH" at the frame's top-left corner
    QLabel* lblInfo = nullptr; // "RGB(r,g,b)" under LblPos
    CaptureToolbar* Picture1 = nullptr;
    OptionsBar* Picture2 = nullptr;  // tool-options bar: palette and font size
    TextEntryBox* TextEdit = nullptr; // the text tool's entry box

    // The committed picture: the frozen screen with the annotations committed so
    // far, at the screen's native resolution (its device pixel ratio says so).
    // A stroke's preview is only painted over it on the screen, never into it.
    QImage Picture;

    // The selection frame (Shape1); changes go through moveShape1/setShape1Visible
    // so that only the old and new outlines are repainted.
    const SelectionGeometry::Frame& Shape1() const { return m_shape1; }
    bool shape1Visible() const { return m_shape1Visible; }
    void moveShape1(const SelectionGeometry::Frame& frame);
    void setShape1Visible(bool visible);

    // --- capture state --------------------------------------------------
    float StartX = 0, StartY = 0;
    float EndX = 0, EndY = 0;
    float GrabLeft = 0, GrabTop = 0;
    float PressX = 0, PressY = 0;
    QString Mode = QStringLiteral("draw");
    QString HandleState;
    SelectionGeometry::Rect SelRect;
    QPoint CursorPos;
    qint32 SelectionBegun = 0;
    bool ToolActive = false;
    QString CurrentTool;
    bool Drawing = false;
    qint32 LastButton = 0;
    float DrawStartX = 0, DrawStartY = 0;
    std::unique_ptr<ExcelPropertyBag> PictureBag;
    SnapshotHistory History; // element 0 is never used
    qint32 HistoryCount = 0;
    qint32 HistoryTop = 0;

    // The desktop in pixels (its twips / 15), as the clamps compare with it.
    float ScreenWidth = 0;
    float ScreenHeight = 0;

    // The desktop and its monitors, in window pixels, as the load found them.
    const Monitors::Layout& desktop() const { return m_desktop; }
    // The windows on the screen at the grab, bottom to top, cut to the desktop.
    const QList<QRect>& windows() const { return m_windows; }
    // The window highlighted under the pointer, if any.
    std::optional<QRect> highlightedWindow() const { return m_highlight; }
    Loupe* loupe() const { return m_loupe; }

    // --- handlers -------------------------------------------------------
    void Form_Load();
    void Form_MouseDown(int Button, float X, float Y);
    void Form_MouseMove(int Button, float X, float Y);
    void Form_MouseUp(int Button, float X, float Y);
    void Form_DblClick();
    void Form_KeyPress(int KeyAscii);
    // A key the capture knows (see CaptureKeys); true when it did something.
    bool Form_KeyCommand(const CaptureKeys::Command& command);
    void Image1_MouseDown(int Index, int Button);
    void Image1_MouseMove(int Index, int Button, QPointF cursor);
    void Image1_MouseUp(int Index, int Button);
    void Image2_Click(int Index);

    // Puts the selection's pixels (Left, Top inclusive to Right, Bottom
    // exclusive) on the clipboard as a picture.
    void ScrnCap(qint32 Left, qint32 Top, qint32 Right, qint32 Bottom);
    // Places the eight handles on the frame and shows them.
    void ImageMove();
    // The toolbar at the frame's bottom-right corner (not shown by this).
    void placeToolbar();
    // The options bar under or over the toolbar (not shown by this).
    void placeOptionsBar();
    // The history: a committed stroke's snapshot on top (redo entries beyond it
    // are forgotten), back and forward one snapshot.
    void pushSnapshot(const QImage& before, const QImage& after, const QRegion& pixels, const QRegion& area);
    void historyBack();
    void historyForward();
    // A drawing tool chosen on the toolbar (button Index): the options bar
    // placed, fitted and toggled.
    void chooseTool(int Index);
    // Hands the picture that ScrnCap left on the clipboard to the web page.
    void SaveAsTempFile();
    // Saves the picture that ScrnCap left on the clipboard through the Save dialog.
    void CutdSave();
    // The program around the capture, for the hand-over; none in some tests.
    void setHost(CaptureHost* host) { m_host = host; }
    // Ends the capture: the window goes away and is destroyed.
    void Unload();
    bool isUnloaded() const { return m_unloaded; }

    // Fetches the picture from the server's frozen copy if that is still to do
    // (on X11 the window shows that copy as its background from the start).
    void ensurePicture();
    // Packs snapshot 1 if that is still to do. The load leaves it until the first
    // frame is on screen; every input handler calls this first.
    void storePendingSnapshot();

signals:
    // The window is on the screen, showing the frozen picture.
    void exposed();
    // The first frame of the capture has been painted and handed to the screen.
    void firstFrameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearSelection(float X, float Y);
    void placeLabels();
    void hideDecorations();
    void afterFirstFrame();
    // The toolbar's "复制退出" and "保存", and the copy both start with.
    void copySelection();
    void copyAndHandOver();
    void copyAndSave();
    // The drawing tools' branches of the form's mouse handlers.
    void toolMouseDown(int Button, float X, float Y);
    void toolMouseMove(int Button, float X, float Y);
    void toolMouseUp(int Button, float X, float Y);
    // The tool that CurrentTool names (none for any other name).
    DrawingTool* activeTool() const;
    Stroke stroke(float X, float Y) const;
    Ink ink() const;
    // Wipes a stroke's preview from the screen.
    void clearPreview();
    // Draws the tool's shape into the picture and pushes the snapshot.
    void commitStroke(DrawingTool& tool);
    // No tool any more: ToolActive cleared, a pending text dropped.
    void dropTool();

    // Window snapping (ScreenshotSnap.cpp).
    void snapHover(float X, float Y);
    void snapPress(int Button, float X, float Y);
    // False while a press on a window has not yet become a drag: the move is
    // part of a click.
    bool snapMoveIsDrag(float X, float Y);
    void snapRelease();
    void setHighlight(std::optional<QRect> window);

    // Keys (ScreenshotKeys.cpp).
    bool selectionPlaced() const;
    void keyboardMove(int dx, int dy);
    void keyboardResize(int dw, int dh);
    void selectionChangedByKeys(bool resized);

    // The loupe (ScreenshotLoupe.cpp): shown while no tool is chosen and a
    // selection is still to be made or being resized.
    void followPointer(QPointF at);
    void pointerLeftPicture();
    void copyPointerColour();
    // The monitor that holds a point of the window.
    QRect monitorAt(QPoint p) const;

    QPointer<QScreen> m_screen;
    QSize m_screenSize;
    unsigned long m_frozen = 0; // the server's copy of the screen, until the first frame
    bool m_exposedSeen = false;
    SelectionGeometry::Frame m_shape1;
    bool m_shape1Visible = false;
    bool m_snapshotPending = false;
    bool m_firstFrameSeen = false;
    bool m_unloaded = false;
    std::unique_ptr<RectangleTool> m_rectangleTool;
    std::unique_ptr<EllipseTool> m_ellipseTool;
    std::unique_ptr<ArrowTool> m_arrowTool;
    std::unique_ptr<TextTool> m_textTool;
    DrawingTool* m_previewTool = nullptr; // whose preview is on the screen
    CaptureHost* m_host = nullptr;

    Monitors::Layout m_desktop;
    QList<QRect> m_windows;
    std::optional<QRect> m_highlight;
    // A left press on a window that is still a click: where, and which window.
    struct SnapPress {
        QPointF at;
        QRect window;
    };
    std::optional<SnapPress> m_snapPress;
    Loupe* m_loupe = nullptr;
    // The pointer over the picture (not over a bar), in window pixels.
    std::optional<QPointF> m_pointer;
};
