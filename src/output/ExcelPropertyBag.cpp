#include "output/ExcelPropertyBag.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HAVE_SSSE3_KERNEL 1
#else
#define HAVE_SSSE3_KERNEL 0
#endif

namespace {

// Block layout, little-endian:
//   0  4  magic "QPB" and version 1
//   4  1  key length (3), then the key "pic"
//   8  4  width
//  12  4  height
//  16  4  QImage::Format
//  20  1  layout (Layout below)
//  21  3  zero
//  24  4  colour count n, then n colours (QRgb)
//  ..  4  band count k, then k frame sizes (4 bytes each)
//  ..  8  header check: the first 8 bytes of the SHA-256 of every byte above
//  ..     k zstd frames, one per band of rows, to the end of the block
// Bands split the rows evenly and are filtered and compressed on their own, so
// that they can be packed and unpacked in parallel. The frames carry their own
// checksums; the header check covers everything that says how to read them
// (sizes, format, layout, colours, bands), so a damaged block never reads back as
// some other picture.
constexpr char Magic[4] = {'Q', 'P', 'B', '\x02'};
constexpr char Key[] = "pic";
constexpr qsizetype KeyLength = 3;
constexpr qsizetype FixedHeader = 28;
constexpr qsizetype CheckBytes = 8;

enum Layout : quint8 {
    Rows = 0,  // each row's bytes as the picture holds them
    Rgb24 = 1, // 32-bit pixels without their fourth byte, which reads back as 0xFF
};

// Level 1 is fast enough for a full screen per annotation step and still packs a
// desktop picture to a tenth of its size.
constexpr int Level = 1;
// Level 1's own window; readers refuse bigger ones so that a foreign frame cannot
// make the decoder allocate a large window.
constexpr int WindowLog = 19;
// Rows are filtered in strips of about this size so that the work stays in cache.
constexpr qsizetype StripBytes = 128 * 1024;
// About this many filtered bytes make a band; a full screen makes eight.
constexpr qint64 BandBytes = 4 * 1024 * 1024;
constexpr int MaxBands = 16;
// Limits a block may claim before anything is allocated for it.
constexpr quint32 MaxSide = 32768;
constexpr qint64 MaxPixelBytes = qint64(1) << 30;
// A zstd block of 128 KiB takes at least 4 bytes (an RLE block), so no frame
// decodes to more than this many times its own size.
constexpr qint64 MaxRatio = 32768;

// Offset of the byte in each 32-bit pixel that holds padding or alpha, or -1.
int fourthByteOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return 3;
    default:
        return -1;
    }
}

bool fourthBytesOpaque(const QImage& picture, int at)
{
    const int w = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* s = picture.constScanLine(y) + at;
        uchar all = 0xFF;
        for (int x = 0; x < w; ++x)
            all &= s[4 * x];
        if (all != 0xFF)
            return false;
    }
    return true;
}

// Bits a pixel takes in memory (QPixelFormat counts only the used ones: 18 for RGB666).
int storedBitsOf(QImage::Format format)
{
    const int used = QImage::toPixelFormat(format).bitsPerPixel();
    return used <= 1 ? used : (used + 7) / 8 * 8;
}

qsizetype rowBytesOf(int width, QImage::Format format, Layout layout)
{
    if (layout == Rgb24)
        return qsizetype(width) * 3;
    return qsizetype((qint64(width) * storedBitsOf(format) + 7) / 8);
}

#if HAVE_SSSE3_KERNEL
// One shuffle moves four pixels. Loads and stores are 16 bytes wide, so the
// loops stop where a 16-byte access would leave the row; the caller finishes.
__attribute__((target("ssse3"))) int packRgb24Ssse3(const uchar* src, uchar* dst, int width)
{
    const __m128i take = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm_shuffle_epi8(p, take));
    }
    return x;
}

__attribute__((target("ssse3"))) int unpackRgb24Ssse3(const uchar* src, uchar* dst, int width)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), _mm_or_si128(_mm_shuffle_epi8(p, spread), opaque));
    }
    return x;
}

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// 32-bit pixels to 3 bytes each, dropping byte `at` (0 or 3) of every pixel.
void packRgb24(const uchar* src, uchar* dst, int width, int at)
{
    int x = 0;
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && at == 3) {
#if HAVE_SSSE3_KERNEL
        if (hasSsse3())
            x = packRgb24Ssse3(src, dst, width);
#endif
        // Four pixels make three words.
        for (; x + 4 <= width; x += 4) {
            quint32 p[4];
            std::memcpy(p, src + 4 * x, 16);
            const quint32 w[3] = {(p[0] & 0xFFFFFFu) | (p[1] << 24), ((p[1] >> 8) & 0xFFFFu) | (p[2] << 16),
                                  ((p[2] >> 16) & 0xFFu) | (p[3] << 8)};
            std::memcpy(dst + 3 * x, w, 12);
        }
    }
    const int skip = at == 0 ? 1 : 0;
    for (; x < width; ++x)
        std::memcpy(dst + 3 * x, src + 4 * x + skip, 3);
}

void unpackRgb24(const uchar* src, uchar* dst, int width, int at)
{
    int x = 0;
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && at == 3) {
#if HAVE_SSSE3_KERNEL
        if (hasSsse3())
            x = unpackRgb24Ssse3(src, dst, width);
#endif
        constexpr quint32 A = 0xFF000000u;
        for (; x + 4 <= width; x += 4) {
            quint32 w[3];
            std::memcpy(w, src + 3 * x, 12);
            const quint32 p[4] = {w[0] | A, (w[0] >> 24) | (w[1] << 8) | A, (w[1] >> 16) | (w[2] << 16) | A,
                                  (w[2] >> 8) | A};
            std::memcpy(dst + 4 * x, p, 16);
        }
    }
    const int skip = at == 0 ? 1 : 0;
    for (; x < width; ++x) {
        dst[4 * x + at] = 0xFF;
        std::memcpy(dst + 4 * x + skip, src + 3 * x, 3);
    }
}

// out = a - b, bytewise.
void subtractBytes(uchar* out, const uchar* a, const uchar* b, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(va, vb));
    }
#endif
    for (; i < n; ++i)
        out[i] = uchar(a[i] - b[i]);
}

// acc += d, bytewise.
void addBytes(uchar* acc, const uchar* d, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
        const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), _mm_add_epi8(va, vd));
    }
#endif
    for (; i < n; ++i)
        acc[i] = uchar(acc[i] + d[i]);
}

// One context per thread, kept between calls.
struct CCtxFree { void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); } };
struct DCtxFree { void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); } };

ZSTD_CCtx* compressor()
{
    thread_local std::unique_ptr<ZSTD_CCtx, CCtxFree> c(ZSTD_createCCtx());
    return c.get();
}

ZSTD_DCtx* decompressor()
{
    thread_local std::unique_ptr<ZSTD_DCtx, DCtxFree> d(ZSTD_createDCtx());
    return d.get();
}

void putU32(char* at, quint32 v)
{
    qToLittleEndian(v, at);
}

quint32 getU32(const char* at)
{
    return qFromLittleEndian<quint32>(at);
}

// One band for small pictures; otherwise a multiple of four, which shares out
// evenly over two or four cores.
int bandCountOf(qint64 total)
{
    if (total < 2 * BandBytes)
        return 1;
    return int(std::min<qint64>((total / BandBytes + 3) / 4 * 4, MaxBands));
}

int bandStart(int height, int bands, int band)
{
    return int(qint64(height) * band / bands);
}

// Runs work(0) .. work(count - 1) on this thread and as many helpers as there are
// spare cores. Returns false when any call did; rethrows what a call threw (out
// of memory) once all have stopped.
template <class Work>
bool forEachBand(int count, Work work)
{
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::exception_ptr thrown;
    std::once_flag firstThrow;
    auto run = [&] {
        for (int b; ok && (b = next++) < count;) {
            try {
                if (!work(b))
                    ok = false;
            } catch (...) {
                std::call_once(firstThrow, [&] { thrown = std::current_exception(); });
                ok = false;
            }
        }
    };
    const int threads = std::min(count, int(std::max(1u, std::thread::hardware_concurrency())));
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(size_t(threads - 1));
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back(run);
    } catch (const std::system_error&) {
        // No more threads: this one does the rest.
    }
    run();
    for (std::thread& t : helpers)
        t.join();
    if (thrown)
        std::rethrow_exception(thrown);
    return ok;
}

struct Geometry {
    int width = 0;
    int height = 0;
    Layout layout = Rows;
    int fourth = -1;
    qsizetype rowBytes = 0;
};

// Filters and compresses rows [y0, y0 + rows) into one frame of at most `capacity`
// bytes at `out`; returns the frame's size, or 0 on failure.
size_t packBand(const Geometry& g, const uchar* bits, qsizetype stride, int y0, int rows, char* out,
                size_t capacity)
{
    const qsizetype rowBytes = g.rowBytes;
    ZSTD_CCtx* cctx = compressor();
    if (!cctx)
        return 0;
    ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, Level);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, WindowLog);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setPledgedSrcSize(cctx, quint64(rowBytes) * quint64(rows));

    const int stripRows = int(std::clamp<qsizetype>(StripBytes / rowBytes, 1, rows));
    std::vector<uchar> strip(size_t(stripRows * rowBytes));
    std::vector<uchar> rowA(size_t(rowBytes), 0), rowB(size_t(rowBytes), 0);
    uchar* prev = rowA.data();
    uchar* cur = rowB.data();
    ZSTD_outBuffer dst{out, capacity, 0};
    for (int r0 = 0; r0 < rows; r0 += stripRows) {
        const int n = std::min(stripRows, rows - r0);
        for (int r = 0; r < n; ++r) {
            const uchar* line = bits + qsizetype(y0 + r0 + r) * stride;
            if (g.layout == Rgb24) {
                packRgb24(line, cur, g.width, g.fourth);
                subtractBytes(strip.data() + r * rowBytes, cur, prev, rowBytes);
                std::swap(cur, prev);
            } else {
                subtractBytes(strip.data() + r * rowBytes, line, prev, rowBytes);
                std::memcpy(prev, line, size_t(rowBytes));
            }
        }
        ZSTD_inBuffer src{strip.data(), size_t(n * rowBytes), 0};
        const bool last = r0 + n >= rows;
        for (;;) {
            const size_t left = ZSTD_compressStream2(cctx, &dst, &src, last ? ZSTD_e_end : ZSTD_e_continue);
            if (ZSTD_isError(left))
                return 0;
            if (last ? left == 0 : src.pos == src.size)
                break;
        }
    }
    return dst.pos;
}

// Decompresses one band's frame and writes its rows into the picture's memory.
bool unpackBand(const Geometry& g, uchar* bits, qsizetype stride, int y0, int rows, const char* frame,
                size_t frameSize)
{
    const qsizetype rowBytes = g.rowBytes;
    ZSTD_DCtx* dctx = decompressor();
    if (!dctx)
        return false;
    ZSTD_DCtx_reset(dctx, ZSTD_reset_session_and_parameters);
    ZSTD_DCtx_setParameter(dctx, ZSTD_d_windowLogMax, WindowLog);

    const int stripRows = int(std::clamp<qsizetype>(StripBytes / rowBytes, 1, rows));
    std::vector<uchar> strip(size_t(stripRows * rowBytes));
    std::vector<uchar> row(size_t(rowBytes), 0);
    ZSTD_inBuffer src{frame, frameSize, 0};
    size_t hint = 1; // 0 once the frame has ended
    for (int r0 = 0; r0 < rows; r0 += stripRows) {
        const int n = std::min(stripRows, rows - r0);
        ZSTD_outBuffer dst{strip.data(), size_t(n * rowBytes), 0};
        while (dst.pos < dst.size) {
            const size_t inBefore = src.pos, outBefore = dst.pos;
            hint = ZSTD_decompressStream(dctx, &dst, &src);
            if (ZSTD_isError(hint) || (hint == 0 && dst.pos < dst.size)
                || (src.pos == inBefore && dst.pos == outBefore))
                return false;
        }
        for (int r = 0; r < n; ++r) {
            uchar* line = bits + qsizetype(y0 + r0 + r) * stride;
            if (g.layout == Rgb24) {
                addBytes(row.data(), strip.data() + r * rowBytes, rowBytes);
                unpackRgb24(row.data(), line, g.width, g.fourth);
            } else {
                std::memcpy(line, row.data(), size_t(rowBytes));
                addBytes(line, strip.data() + r * rowBytes, rowBytes);
                std::memcpy(row.data(), line, size_t(rowBytes));
            }
        }
    }
    // The frame must end here, with its checksum verified and nothing after it.
    if (hint != 0) {
        uchar extra = 0;
        ZSTD_outBuffer tail{&extra, 1, 0};
        hint = ZSTD_decompressStream(dctx, &tail, &src);
        if (ZSTD_isError(hint) || hint != 0 || tail.pos != 0)
            return false;
    }
    return src.pos == src.size;
}

QByteArray headerCheck(const char* header, qsizetype size)
{
    return QCryptographicHash::hash(QByteArrayView(header, size), QCryptographicHash::Sha256).left(CheckBytes);
}

QByteArray header(int width, int height, QImage::Format format, Layout layout, const QList<QRgb>& colours,
                  const std::vector<size_t>& frameSizes)
{
    const qsizetype bands = qsizetype(frameSizes.size());
    const qsizetype checked = FixedHeader + 4 * colours.size() + (bands ? 4 + 4 * bands : 0);
    QByteArray h(checked, '\0');
    char* p = h.data();
    std::memcpy(p, Magic, 4);
    p[4] = char(KeyLength);
    std::memcpy(p + 5, Key, KeyLength);
    putU32(p + 8, quint32(width));
    putU32(p + 12, quint32(height));
    putU32(p + 16, quint32(format));
    p[20] = char(layout);
    putU32(p + 24, quint32(colours.size()));
    p += FixedHeader;
    for (const QRgb c : colours) {
        putU32(p, c);
        p += 4;
    }
    if (bands) {
        putU32(p, quint32(bands));
        for (qsizetype b = 0; b < bands; ++b)
            putU32(p + 4 + 4 * b, quint32(frameSizes[size_t(b)]));
    }
    h += headerCheck(h.constData(), checked);
    return h;
}

} // namespace

void ExcelPropertyBag::WriteP(QByteArray& block, const QImage& picture) const
{
    if (picture.isNull()) {
        block = header(0, 0, QImage::Format_Invalid, Rows, {}, {});
        return;
    }
    Geometry g;
    g.width = picture.width();
    g.height = picture.height();
    const QImage::Format format = picture.format();
    g.fourth = fourthByteOf(format);
    // RGB32's fourth byte is undefined (Qt reads it as 0xFF); the others keep it
    // unless every pixel has 0xFF there, which is the common opaque capture.
    g.layout = g.fourth >= 0 && (format == QImage::Format_RGB32 || fourthBytesOpaque(picture, g.fourth)) ? Rgb24
                                                                                                       : Rows;
    g.rowBytes = rowBytesOf(g.width, format, g.layout);
    const QList<QRgb> colours = picture.colorTable().size() <= 256 ? picture.colorTable() : QList<QRgb>();

    const int bands = bandCountOf(qint64(g.rowBytes) * g.height);
    // Each band gets room for its worst case; only the pages a frame touches
    // ever get memory.
    std::vector<std::unique_ptr<char[]>> frames(static_cast<size_t>(bands));
    std::vector<size_t> sizes(static_cast<size_t>(bands), 0);
    const uchar* bits = picture.constBits();
    const qsizetype stride = picture.bytesPerLine();
    const bool ok = forEachBand(bands, [&](int b) {
        const int y0 = bandStart(g.height, bands, b);
        const int rows = bandStart(g.height, bands, b + 1) - y0;
        const size_t capacity = ZSTD_compressBound(size_t(g.rowBytes) * size_t(rows));
        frames[size_t(b)].reset(new char[capacity]);
        sizes[size_t(b)] = packBand(g, bits, stride, y0, rows, frames[size_t(b)].get(), capacity);
        return sizes[size_t(b)] != 0;
    });
    if (!ok) {
        // zstd refused its input, which a bound-sized output rules out; leave a
        // block that reads as null rather than a stale picture.
        block = QByteArray();
        return;
    }
    QByteArray out = header(g.width, g.height, format, g.layout, colours, sizes);
    qsizetype total = out.size();
    for (const size_t size : sizes)
        total += qsizetype(size);
    out.reserve(total);
    for (int b = 0; b < bands; ++b)
        out.append(frames[size_t(b)].get(), qsizetype(sizes[size_t(b)]));
    block = std::move(out);
}

QImage ExcelPropertyBag::ReadP(const QByteArray& block) const
{
    const char* p = block.constData();
    const qsizetype size = block.size();
    if (size < FixedHeader || std::memcmp(p, Magic, 4) != 0 || uchar(p[4]) != KeyLength
        || std::memcmp(p + 5, Key, KeyLength) != 0 || p[21] || p[22] || p[23])
        return {};
    Geometry g;
    const quint32 w = getU32(p + 8);
    const quint32 h = getU32(p + 12);
    const quint32 f = getU32(p + 16);
    const quint8 layoutByte = quint8(p[20]);
    const quint32 colourCount = getU32(p + 24);
    if (w == 0 || h == 0 || w > MaxSide || h > MaxSide || f == QImage::Format_Invalid
        || f >= QImage::NImageFormats || layoutByte > Rgb24 || colourCount > 256)
        return {};
    const auto format = QImage::Format(f);
    g.width = int(w);
    g.height = int(h);
    g.layout = Layout(layoutByte);
    g.fourth = fourthByteOf(format);
    if (g.layout == Rgb24 && g.fourth < 0)
        return {};
    g.rowBytes = rowBytesOf(g.width, format, g.layout);
    const qint64 total = qint64(g.rowBytes) * h;
    const qint64 imageBytes =
        (qint64(w) * storedBitsOf(format) + 31) / 32 * 4 * qint64(h);
    if (imageBytes > MaxPixelBytes)
        return {};

    // Bands: their count follows from the size, their frames must fill the rest
    // of the block exactly and each must claim exactly its rows' bytes.
    const int bands = bandCountOf(total);
    qsizetype at = FixedHeader + 4 * qsizetype(colourCount);
    if (size < at + 4 + 4 * bands || getU32(p + at) != quint32(bands))
        return {};
    const char* sizeList = p + at + 4;
    at += 4 + 4 * bands;
    if (size < at + CheckBytes || headerCheck(p, at) != QByteArrayView(p + at, CheckBytes))
        return {};
    at += CheckBytes;
    std::vector<const char*> frame(static_cast<size_t>(bands));
    std::vector<size_t> frameSize(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        const size_t n = getU32(sizeList + 4 * b);
        const qint64 rows = bandStart(g.height, bands, b + 1) - bandStart(g.height, bands, b);
        const qint64 bytes = rows * g.rowBytes;
        if (n == 0 || qint64(n) > size - at || bytes > qint64(n) * MaxRatio
            || ZSTD_getFrameContentSize(p + at, n) != quint64(bytes)
            || ZSTD_findFrameCompressedSize(p + at, n) != n)
            return {};
        frame[size_t(b)] = p + at;
        frameSize[size_t(b)] = n;
        at += qsizetype(n);
    }
    if (at != size)
        return {};

    QImage picture(g.width, g.height, format);
    if (picture.isNull())
        return {};
    if (colourCount) {
        QList<QRgb> colours(colourCount);
        for (quint32 i = 0; i < colourCount; ++i)
            colours[i] = getU32(p + FixedHeader + 4 * i);
        picture.setColorTable(colours);
    }
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const bool ok = forEachBand(bands, [&](int b) {
        const int y0 = bandStart(g.height, bands, b);
        const int rows = bandStart(g.height, bands, b + 1) - y0;
        return unpackBand(g, bits, stride, y0, rows, frame[size_t(b)], frameSize[size_t(b)]);
    });
    return ok ? picture : QImage();
}
