#include "platform/DesktopEntry.h"

#include <algorithm>

namespace DesktopEntry {

namespace {
const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
const QString EscapedInQuotes = QStringLiteral("\"`$\\");
}

QString quoteArgument(const QString& argument)
{
    const bool needsQuotes = std::any_of(argument.begin(), argument.end(),
                                         [](QChar c) { return Reserved.contains(c); });
    if (!needsQuotes && !argument.isEmpty())
        return argument;
    QString out = QStringLiteral("\"");
    for (QChar c : argument) {
        if (EscapedInQuotes.contains(c))
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

QString escapeString(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\t': out += u"\\t"; break;
        case u'\r': out += u"\\r"; break;
        case u' ': out += i == 0 ? QStringLiteral("\\s") : QStringLiteral(" "); break;
        default: out += c;
        }
    }
    return out;
}

QString execValue(const QStringList& arguments)
{
    QStringList quoted;
    for (QString a : arguments)
        quoted << quoteArgument(a.replace(u'%', QStringLiteral("%%")));
    return escapeString(quoted.join(u' '));
}

QByteArray autostartEntry(const QString& name, const QString& program)
{
    const QString text = u"[Desktop Entry]\n"
                         u"Type=Application\n"
                         u"Name=" + escapeString(name) + u"\n"
                         u"Exec=" + execValue({program}) + u"\n"
                         u"Terminal=false\n";
    return text.toUtf8();
}

}
