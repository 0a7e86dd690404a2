#pragma once

#include <QString>
#include <QWebEngineView>

// The browser control: a view over the shared profile with the control's
// properties and events. An "about:" address shows its text after "about:" as an
// HTML page while LocationURL keeps the "about:" address.
class WebBrowser : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    void Navigate2(const QString& address);
    QString LocationURL() const;

    bool Silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    bool RegisterAsBrowser() const { return m_registerAsBrowser; }
    void setRegisterAsBrowser(bool on) { m_registerAsBrowser = on; }

    // Whether a document has been loaded into the control.
    bool hasDocument() const { return m_hasDocument; }

    static bool isAboutAddress(const QString& address);

signals:
    // A navigation of the top-level page has completed.
    void NavigateComplete2(const QString& address);

private:
    void onLoadFinished(bool ok);

    QString m_aboutAddress;
    bool m_silent = false;
    bool m_registerAsBrowser = false;
    bool m_hasDocument = false;
};
