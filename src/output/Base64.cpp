#include "output/Base64.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cstring>

namespace Base64 {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit value, as they lie in a QString's
// memory, so that one load and one store emit two characters.
constexpr std::array<quint32, 4096> makePairs()
{
    std::array<quint32, 4096> pairs{};
    for (quint32 v = 0; v < 4096; ++v) {
        const quint32 first = quint8(Alphabet[v >> 6]), second = quint8(Alphabet[v & 63]);
        pairs[v] = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? first | second << 16 : first << 16 | second;
    }
    return pairs;
}
constexpr std::array<quint32, 4096> Pairs = makePairs();

inline quint64 load48(const uchar* in)
{
    // The six bytes in+0..in+5 as the top of a big-endian 64-bit value.
    quint64 v;
    std::memcpy(&v, in, 8);
    return qFromBigEndian(v);
}

} // namespace

QString EncodeBytes(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    if (n == 0)
        return QString();
    QString out(4 * ((n + 2) / 3), Qt::Uninitialized);
    const uchar* in = reinterpret_cast<const uchar*>(bytes.data());
    auto* o = reinterpret_cast<char*>(out.data());
    const quint32* t = Pairs.data();
    qsizetype i = 0;
    // Six bytes (eight characters) a step; the 8-byte load needs two spare bytes.
    for (; i + 8 <= n; i += 6, o += 16) {
        const quint64 v = load48(in + i);
        const quint32 c[4] = {t[v >> 52], t[(v >> 40) & 0xFFF], t[(v >> 28) & 0xFFF], t[(v >> 16) & 0xFFF]};
        std::memcpy(o, c, 16);
    }
    for (; i + 3 <= n; i += 3, o += 8) {
        const quint32 v = quint32(in[i]) << 16 | quint32(in[i + 1]) << 8 | in[i + 2];
        const quint32 c[2] = {t[v >> 12], t[v & 0xFFF]};
        std::memcpy(o, c, 8);
    }
    if (const qsizetype rest = n - i) {
        const quint32 b0 = in[i], b1 = rest == 2 ? in[i + 1] : 0;
        const char16_t tail[4] = {char16_t(Alphabet[b0 >> 2]), char16_t(Alphabet[(b0 & 3) << 4 | b1 >> 4]),
                                  rest == 2 ? char16_t(Alphabet[(b1 & 15) << 2]) : u'=', u'='};
        std::memcpy(o, tail, sizeof tail);
    }
    return out;
}

bool FileExists(const QString& path)
{
    QFile file(path);
    return !QFileInfo(path).isDir() && file.open(QIODevice::ReadOnly);
}

std::optional<QString> EncodeFile(const QString& path)
{
    if (QFileInfo(path).isDir())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return EncodeBytes(bytes);
}

}
