// Events of the two browsers.
#include "shell/Form1.h"

#include "platform/WebBrowser.h"

void Form1::connectBrowsers()
{
    connect(WebBrowser1, &WebBrowser::NavigateComplete2, this, [this] {
        if (isVisible())
            EnterSiteLayout();
    });
    connect(WebBrowser2, &WebBrowser::NavigateComplete2, this, [this] {
        if (isVisible())
            EnterSiteLayout();
    });
}

void Form1::pollActivation() {}
void Form1::Timer2_Timer() {}
void Form1::TitleChange(const QString&) {}
void Form1::Form_Paint() {}
