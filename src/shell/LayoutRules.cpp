#include "shell/LayoutRules.h"

namespace LayoutRules {

QString currentAddress(const Browser& first, const Browser& second)
{
    QString cur;
    if (first.visible && first.hasDocument)
        cur = first.location.toUpper().trimmed();
    if (second.visible && second.hasDocument)
        cur = second.location.toUpper().trimmed();
    return cur;
}

bool shouldSwitch(const QString& cur, bool optionMenuVisible, const QString& configuredUrl)
{
    if (cur.isEmpty() || !optionMenuVisible)
        return false;
    if (cur.contains(u"ADMIN/LOGIN.ASPX"))
        return true;
    const QString u = configuredUrl.toUpper();
    return cur != (configuredUrl + u'/').toUpper().trimmed()
        && cur != u
        && cur != QStringLiteral("ABOUT:请先设置服务器地址!")
        && !cur.contains(QStringLiteral("ABOUT:页面访问错误"));
}

}
