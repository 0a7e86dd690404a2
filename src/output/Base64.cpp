#include "output/Base64.h"
#include "output/Base64Detail.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HAVE_AVX2_KERNEL 1
#else
#define HAVE_AVX2_KERNEL 0
#endif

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

// Encodes whole 3-byte groups from in[i] on and the padded tail; `o` is where
// character 4 * i / 3 goes.
void encodeRest(const uchar* in, qsizetype n, qsizetype i, char* o)
{
    const quint32* t = Pairs.data();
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
}

#if HAVE_AVX2_KERNEL
// 24 bytes make 32 characters a step: the bytes are spread so that each 32-bit
// lane holds one 3-byte group, the four 6-bit values are moved into bytes by
// multiplies, and a 16-entry offset table turns values into letters. Returns
// the number of bytes done (a multiple of 24).
__attribute__((target("avx2"))) qsizetype encodeAvx2(const uchar* in, qsizetype n, char* o)
{
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, //
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    // Offset from a value to its letter by range: 0..25 'A', 26..51 'a', 52..61 '0', 62 '+', 63 '/'.
    const __m256i offsets = _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
                                             'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    qsizetype i = 0;
    // Each half loads 16 bytes of which it uses 12: four spare bytes at the end.
    for (; i + 28 <= n; i += 24, o += 64) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 12));
        const __m256i v = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), spread);
        const __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(v, _mm256_set1_epi32(0x0FC0FC00)),
                                              _mm256_set1_epi32(0x04000040));
        const __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(v, _mm256_set1_epi32(0x003F03F0)),
                                              _mm256_set1_epi32(0x01000010));
        const __m256i values = _mm256_or_si256(ac, bd);
        __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
        const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
        range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
        const __m256i letters = _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
        // Latin-1 to UTF-16.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(letters)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(letters, 1)));
    }
    return i;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

QString encode(QByteArrayView bytes, bool vector)
{
    const qsizetype n = bytes.size();
    if (n == 0)
        return QString();
    QString out(4 * ((n + 2) / 3), Qt::Uninitialized);
    const uchar* in = reinterpret_cast<const uchar*>(bytes.data());
    auto* o = reinterpret_cast<char*>(out.data());
    qsizetype done = 0;
#if HAVE_AVX2_KERNEL
    if (vector && hasAvx2())
        done = encodeAvx2(in, n, o);
#else
    Q_UNUSED(vector);
#endif
    encodeRest(in, n, done, o + 8 * (done / 3));
    return out;
}

} // namespace

QString EncodeBytes(QByteArrayView bytes)
{
    return encode(bytes, true);
}

namespace Detail {
QString EncodeBytesPortable(QByteArrayView bytes)
{
    return encode(bytes, false);
}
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
