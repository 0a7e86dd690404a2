#include "platform/ProfileFile.h"

#include <QFile>
#include <QSaveFile>

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace ProfileFile {

namespace {

constexpr const char* LegacyCodec = "GBK";

QByteArray trimmed(QByteArray b)
{
    return b.trimmed();
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Line {
    QByteArray text; // without the line ending
    enum Kind { Other, Section, Key } kind = Other;
    QByteArray name;  // section or key name, trimmed
    QByteArray value; // key value, trimmed (raw bytes)
};

std::vector<Line> parse(const QByteArray& content)
{
    std::vector<Line> lines;
    if (content.isEmpty())
        return lines;
    const QList<QByteArray> raw = content.split('\n');
    const qsizetype count = content.endsWith('\n') ? raw.size() - 1 : raw.size();
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        Line line;
        line.text = raw[i];
        if (line.text.endsWith('\r'))
            line.text.chop(1);
        const QByteArray t = trimmed(line.text);
        if (t.startsWith('[')) {
            const qsizetype close = t.indexOf(']');
            line.kind = Line::Section;
            line.name = trimmed(t.mid(1, close < 0 ? -1 : close - 1));
        } else if (!t.isEmpty() && t[0] != ';') {
            const qsizetype eq = t.indexOf('=');
            line.kind = Line::Key;
            line.name = trimmed(t.left(eq));
            line.value = eq < 0 ? QByteArray() : trimmed(t.mid(eq + 1));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

struct Found {
    qsizetype section = -1; // index of the section header
    qsizetype key = -1;     // index of the key line
    qsizetype end = -1;     // one past the section's last key line
};

Found find(const std::vector<Line>& lines, const QByteArray& section, const QByteArray& key)
{
    Found f;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const Line& l = lines[i];
        if (f.section < 0) {
            if (l.kind == Line::Section && sameName(l.name, section)) {
                f.section = i;
                f.end = i + 1;
            }
            continue;
        }
        if (l.kind == Line::Section)
            break;
        if (l.kind == Line::Key) {
            f.end = i + 1;
            if (f.key < 0 && sameName(l.name, key))
                f.key = i;
        }
    }
    return f;
}

QByteArray readAll(const QString& file, bool* exists = nullptr)
{
    QFile f(file);
    const bool ok = f.open(QIODevice::ReadOnly);
    if (exists)
        *exists = ok;
    return ok ? f.readAll() : QByteArray();
}

QByteArray unquote(const QByteArray& v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

QString fromLegacy(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    iconv_t cd = iconv_open("UTF-16LE", LegacyCodec);
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QString out;
    std::vector<char> buf(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(QStringView(reinterpret_cast<const char16_t*>(buf.data()), (buf.size() - oLeft) / 2));
        if (r == size_t(-1) && errno != E2BIG) {
            // An undecodable or truncated byte: mark it and go on with the next one.
            out.append(QChar(QChar::ReplacementCharacter));
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

QByteArray toLegacy(const QString& text)
{
    if (text.isEmpty())
        return {};
    iconv_t cd = iconv_open(LegacyCodec, "UTF-16LE");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    QByteArray out;
    std::vector<char> buf(text.size() * 4 + 16);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = size_t(text.size()) * 2;
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf.data(), qsizetype(buf.size() - oLeft));
        if (r == size_t(-1) && errno != E2BIG) {
            // A character the code page cannot hold (or a lone surrogate half).
            const bool pair = inLeft >= 4 && QChar::isHighSurrogate(*reinterpret_cast<char16_t*>(in));
            out.append('?');
            in += pair ? 4 : 2;
            inLeft -= pair ? 4 : 2;
        }
    }
    iconv_close(cd);
    return out;
}

std::optional<QString> readString(const QString& file, const QString& section, const QString& key)
{
    const std::vector<Line> lines = parse(readAll(file));
    const Found f = find(lines, toLegacy(section), toLegacy(key));
    if (f.key < 0)
        return std::nullopt;
    return fromLegacy(unquote(lines[f.key].value));
}

qint64 readInt(const QString& file, const QString& section, const QString& key, qint64 fallback)
{
    const std::optional<QString> v = readString(file, section, key);
    if (!v)
        return fallback;
    const QString s = v->trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    qint64 n = 0;
    for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i) {
        n = n * 10 + (s[i].unicode() - u'0');
        if (n > (qint64(1) << 40)) // far beyond any 32-bit value; stop before overflowing
            break;
    }
    return negative ? -n : n;
}

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    bool exists = false;
    const QByteArray content = readAll(file, &exists);
    if (!exists && QFile::exists(file))
        return false; // present but unreadable: never replace what we cannot keep
    std::vector<Line> lines = parse(content);
    const QByteArray sec = toLegacy(section);
    const QByteArray k = toLegacy(key);
    // A line break in a value would start new keys or sections in the file.
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray v = toLegacy(flat);

    const Found f = find(lines, sec, k);
    if (f.key >= 0) {
        lines[f.key].text = lines[f.key].name + '=' + v;
    } else if (f.section >= 0) {
        lines.insert(lines.begin() + f.end, Line{k + '=' + v});
    } else {
        if (!lines.empty() && !trimmed(lines.back().text).isEmpty())
            lines.push_back(Line{});
        lines.push_back(Line{'[' + sec + ']'});
        lines.push_back(Line{k + '=' + v});
    }

    QByteArray out;
    out.reserve(content.size() + v.size() + k.size() + 16);
    for (const Line& l : lines)
        out += l.text + "\r\n";

    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    save.write(out);
    return save.commit();
}

}
