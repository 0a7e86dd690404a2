#include "browser/PageReceiver.h"

PageReceiver::PageReceiver(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

void PageReceiver::report(const QJsonObject& report)
{
    if (const std::optional<PageScript::Report> decoded = PageScript::decode(report))
        m_handler(*decoded);
}
