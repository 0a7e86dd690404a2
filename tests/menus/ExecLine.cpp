#include "ExecLine.h"

namespace ExecLine {

namespace {

std::optional<QString> unescapeString(const QString& v)
{
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != u'\\') {
            out += v[i];
            continue;
        }
        if (++i == v.size())
            return std::nullopt;
        switch (v[i].unicode()) {
        case u's': out += u' '; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u'\\': out += u'\\'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::optional<QString> expandFieldCodes(const QString& arg)
{
    QString out;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        if (arg[i] != u'%') {
            out += arg[i];
            continue;
        }
        if (i + 1 == arg.size() || arg[i + 1] != u'%')
            return std::nullopt; // a field code: the writer never puts one
        out += u'%';
        ++i;
    }
    return out;
}

}

std::optional<QStringList> parse(const QString& storedValue)
{
    const std::optional<QString> line = unescapeString(storedValue);
    if (!line)
        return std::nullopt;
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList args;
    QString current;
    bool inArg = false;
    for (qsizetype i = 0; i < line->size(); ++i) {
        const QChar c = line->at(i);
        if (c == u' ') {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
            continue;
        }
        if (c == u'"') {
            if (inArg)
                return std::nullopt; // quotes must hold a whole argument
            for (++i;; ++i) {
                if (i == line->size())
                    return std::nullopt;
                QChar q = line->at(i);
                if (q == u'"')
                    break;
                if (q == u'\\') {
                    if (++i == line->size())
                        return std::nullopt;
                    q = line->at(i);
                    if (!QStringLiteral("\"`$\\").contains(q))
                        return std::nullopt;
                }
                current += q;
            }
            args << current;
            current.clear();
            if (i + 1 < line->size() && line->at(i + 1) != u' ')
                return std::nullopt;
            continue;
        }
        if (reserved.contains(c))
            return std::nullopt;
        current += c;
        inArg = true;
    }
    if (inArg)
        args << current;
    QStringList expanded;
    for (const QString& a : args) {
        const std::optional<QString> e = expandFieldCodes(a);
        if (!e)
            return std::nullopt;
        expanded << *e;
    }
    return expanded;
}

std::optional<QString> value(const QByteArray& file, const QString& key)
{
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file).split(u'\n')) {
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inGroup || eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        QString v = line.mid(eq + 1); // blanks after "=" are not part of the value
        while (v.startsWith(u' '))
            v.remove(0, 1);
        return v;
    }
    return std::nullopt;
}

}
