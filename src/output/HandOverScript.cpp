#include "output/HandOverScript.h"

#include <QDir>

namespace HandOverScript {

QString stringLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\'': out += QLatin1String("\\'"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default:
            // Other control characters and the two line separators that end a
            // line inside a literal in older engines.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'\'';
    return out;
}

QString script(const QString& localPath, const QString& base64)
{
    return QStringLiteral("eval('ifr'+document.getElementById('txtImMenuId').value).ActiveWindow.GetHtmlWindow().VovAZ.Base64(")
        + stringLiteral(QDir::fromNativeSeparators(localPath)) + u',' + stringLiteral(base64)
        + QStringLiteral(");window.focus();");
}

}
