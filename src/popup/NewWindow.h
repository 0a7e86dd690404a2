#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

class WebBrowser;

// The pop-up window for a page's new window. The opener creates it hidden
// (create()) and hands its browser to the page; Timer2 then decides whether it
// shows. Unloading (close) deletes the window and its page.
class NewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit NewWindow(QWidget* parent = nullptr);
    ~NewWindow() override;

    // Opening a pop-up: a new hidden window, its browser registered and silent,
    // Timer2 enabled. The caller hands window->WebBrowser1 to the page.
    static NewWindow* create();

    // Timer3's interval: a hidden download window unloads this long after Timer2 first saw it.
    static inline int DownloadUnloadMs = 60000;

    WebBrowser* WebBrowser1 = nullptr;
    QTimer Timer1; // 100 ms, one-shot layout after a size change
    QTimer Timer2; // 1 ms, show decision; enabled by the creator
    QTimer Timer3; // unload of a hidden download window
    QTimer Timer4; // 500 ms, activation watch
    bool WasActive = false;

    void Form_Resize();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();

    // The page's window requests (pixels).
    void WebBrowser1_WindowSetLeft(int left);
    void WebBrowser1_WindowSetTop(int top);
    void WebBrowser1_WindowSetWidth(int width);
    void WebBrowser1_WindowSetHeight(int height);
    void WebBrowser1_WindowSetResizable(bool resizable);
    void WebBrowser1_WindowClosing();

    // Window geometry in twips; width and height are the outer (framed) size.
    int leftTwips() const;
    int topTwips() const;
    int widthTwips() const;
    int heightTwips() const;
    void setLeftTwips(int twips);
    void setTopTwips(int twips);
    void setWidthTwips(int twips);
    void setHeightTwips(int twips);

    bool isResizable() const { return m_resizable; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyOuterSize();
    void startTimer1();

    bool m_resizable = true;
    // The outer size the page asked for; applied again once the window manager
    // has framed the window, as the frame is unknown before that.
    std::optional<int> m_outerWidthTwips;
    std::optional<int> m_outerHeightTwips;
    QSize m_frameExtra;
};
