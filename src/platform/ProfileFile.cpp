#include "platform/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace ProfileFile {

namespace {

constexpr const char* LegacyCodec = "GBK";
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
constexpr char AddedLineEnd[] = "\r\n";

QByteArray trimmed(QByteArray b)
{
    return b.trimmed();
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Line {
    QByteArray text; // without the line end
    QByteArray end;  // the line's own line end as found ("\r\n", "\n", "" on a last line)
    enum Kind { Other, Section, Key } kind = Other;
    QByteArray name;  // section or key name, trimmed
    QByteArray value; // key value, trimmed (raw bytes)
};

Line classify(QByteArray text, QByteArray end)
{
    Line line{std::move(text), std::move(end)};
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
    return line;
}

std::vector<Line> parse(const QByteArray& content)
{
    std::vector<Line> lines;
    qsizetype at = 0;
    while (at < content.size()) {
        const qsizetype nl = content.indexOf('\n', at);
        qsizetype textEnd = nl < 0 ? content.size() : nl;
        const qsizetype next = nl < 0 ? content.size() : nl + 1;
        // One CR before the end belongs to the line end (CRLF, or a lone CR closing the file).
        if (textEnd > at && content[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back(classify(content.mid(at, textEnd - at), content.mid(textEnd, next - textEnd)));
        at = next;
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

// A file as read: its byte-order mark (kept apart so that names and values
// match behind it) and the text that follows.
struct Loaded {
    QString error; // why a file that is there could not be read
    QByteArray bom;
    QByteArray body;

    bool utf8() const { return !bom.isEmpty(); }
    QByteArray encode(const QString& s) const { return utf8() ? s.toUtf8() : toLegacy(s); }
    QString decode(const QByteArray& b) const { return utf8() ? QString::fromUtf8(b) : fromLegacy(b); }
};

Loaded load(const QString& file)
{
    Loaded l;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(file))
            l.error = f.errorString();
        return l;
    }
    l.body = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        l.error = f.errorString();
        l.body.clear();
        return l;
    }
    if (l.body.startsWith(Utf8Bom)) {
        l.bom = l.body.left(3);
        l.body.remove(0, 3);
    }
    return l;
}

QByteArray unquote(const QByteArray& v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

bool fail(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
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
            // A character the code page cannot hold, or a broken surrogate half:
            // one "?" for it, and the unit after a lone half is read on its own.
            const auto unit = [&](size_t i) {
                char16_t u;
                std::memcpy(&u, in + 2 * i, 2);
                return u;
            };
            const bool pair = inLeft >= 4 && QChar::isHighSurrogate(unit(0)) && QChar::isLowSurrogate(unit(1));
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
    const Loaded text = load(file);
    const std::vector<Line> lines = parse(text.body);
    const Found f = find(lines, text.encode(section), text.encode(key));
    if (f.key < 0)
        return std::nullopt;
    return text.decode(unquote(lines[f.key].value));
}

std::optional<QString> unreadable(const QString& file)
{
    const Loaded text = load(file);
    if (text.error.isEmpty())
        return std::nullopt;
    return text.error;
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

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value,
                 QString* reason)
{
    const Loaded text = load(file);
    if (!text.error.isEmpty())
        return fail(reason, text.error); // there but unreadable: never replace what we cannot keep
    std::vector<Line> lines = parse(text.body);
    const QByteArray sec = text.encode(section);
    const QByteArray k = text.encode(key);
    // A line break in a value would start new keys or sections in the file.
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray v = text.encode(flat);

    const Found f = find(lines, sec, k);
    if (f.key >= 0) {
        lines[f.key].text = lines[f.key].name + '=' + v; // its own line end stays
    } else if (f.section >= 0) {
        lines.insert(lines.begin() + f.end, classify(k + '=' + v, AddedLineEnd));
    } else {
        if (!lines.empty() && !trimmed(lines.back().text).isEmpty())
            lines.push_back(classify({}, AddedLineEnd));
        lines.push_back(classify('[' + sec + ']', AddedLineEnd));
        lines.push_back(classify(k + '=' + v, AddedLineEnd));
    }

    QByteArray out = text.bom;
    out.reserve(text.bom.size() + text.body.size() + v.size() + k.size() + sec.size() + 16);
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i].text;
        // A last line without a line end gets one when lines now follow it; so does
        // one closed by a lone CR, which ends a line only at the end of the file
        // (a line glued behind it would join it).
        if (i + 1 < lines.size() && !lines[i].end.endsWith('\n'))
            out += lines[i].end.isEmpty() ? QByteArray(AddedLineEnd) : lines[i].end + '\n';
        else
            out += lines[i].end;
    }

    // Unbuffered: QSaveFile's commit() does not notice a buffer flush that fails
    // (a full disk would rename a cut-off file into place), and a short write is
    // retried so that the failing one reports the system's reason.
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(reason, save.errorString());
    for (qsizetype done = 0; done < out.size();) {
        const qint64 n = save.write(out.constData() + done, out.size() - done);
        if (n <= 0) {
            const QString why = save.errorString();
            save.cancelWriting();
            return fail(reason, why);
        }
        done += qsizetype(n);
    }
    if (!save.commit())
        return fail(reason, save.errorString());
    return true;
}

}
