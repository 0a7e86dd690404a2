#pragma once

#include "browser/PageScript.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

// The host's end of the page script's web channel: the reporter of the top
// document calls report() with each report; nothing else can reach it.
class PageReceiver : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const PageScript::Report& report)>;

    explicit PageReceiver(Handler handler, QObject* parent = nullptr);

public slots:
    void report(const QJsonObject& report);

private:
    Handler m_handler;
};
