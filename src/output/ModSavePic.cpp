#include "output/ModSavePic.h"

#include "platform/MsgBox.h"
#include "platform/ScreenPointer.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include <gif_lib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ModSavePic {

namespace {

struct Failure {
    int number;
    QString description;
};

// The runtime's error numbers: invalid argument, subscript out of range, path/file
// access error.
constexpr int InvalidArgument = 5;
constexpr int SubscriptOutOfRange = 9;
constexpr int FileAccess = 75;

enum class Kind { Jpeg, Png, Gif, Tiff, Bmp };

std::optional<Kind> kindOf(const QString& type)
{
    const QString t = type.toLower();
    if (t == u"jpg" || t == u"jpeg")
        return Kind::Jpeg;
    if (t == u"png")
        return Kind::Png;
    if (t == u"gif")
        return Kind::Gif;
    if (t == u"tiff" || t == u"tif")
        return Kind::Tiff;
    if (t == u"bmp")
        return Kind::Bmp;
    return std::nullopt;
}

QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// A new file beside the target that replaces it on commit(), so that a failed write
// leaves neither a half-written file nor a damaged old one. Unlike QSaveFile it
// does not wait for the disk before the rename: that fdatasync costs 3 to 18 ms
// on a 1 MB picture here, more than the whole JPEG encoding of a small capture.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString& target) : m_target(QFileInfo(target).absoluteFilePath()) {}
    ~ReplacingFile()
    {
        if (!m_temp.isEmpty()) {
            m_file.close();
            QFile::remove(m_temp);
        }
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open()
    {
        const QString folder = QFileInfo(m_target).absolutePath();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString temp = folder + QStringLiteral("/.qarn-save-")
                                 + QString::number(QRandomGenerator::global()->generate64(), 36)
                                 + QStringLiteral(".tmp");
            // Created like any new file, so the umask applies.
            const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_temp = temp;
                return m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
            }
            if (errno != EEXIST) {
                m_error = systemReason(errno);
                return false;
            }
        }
        m_error = systemReason(EEXIST);
        return false;
    }

    QFile& device() { return m_file; }

    bool commit()
    {
        if (!m_file.flush()) {
            m_error = m_file.errorString();
            return false;
        }
        m_file.close();
        const QByteArray temp = QFile::encodeName(m_temp), target = QFile::encodeName(m_target);
        // A replaced file keeps its permissions.
        struct stat old;
        if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
            ::chmod(temp.constData(), old.st_mode & 07777);
        if (std::rename(temp.constData(), target.constData()) != 0) {
            m_error = systemReason(errno);
            return false;
        }
        m_temp.clear();
        return true;
    }

    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    QString m_target;
    QString m_temp;
    QFile m_file;
    QString m_error;
};

// The reason a write into `file` failed: the device's own when it has one (the
// system's text for a full disk, a lost drive, ...), the encoder's otherwise.
Failure writeFailure(const QFile& file, const QString& encoderReason)
{
    return {FileAccess, file.error() != QFileDevice::NoError || encoderReason.isEmpty() ? file.errorString()
                                                                                        : encoderReason};
}

std::optional<Failure> writeWithQt(const QImage& picture, QFile& file, const char* format, int quality = -1,
                                   int compression = -1)
{
    QImageWriter writer(&file, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.write(picture))
        return writeFailure(file, writer.errorString());
    return std::nullopt;
}

// --- GIF ---------------------------------------------------------------------

struct Palette {
    std::vector<GifColorType> colours;
    std::vector<GifByteType> indices; // one per pixel, rows top to bottom
};

// The picture's own colours when it has no more than 256 of them (flat pictures,
// most dialogs), so that those come out exact.
std::optional<Palette> exactPalette(const QImage& rgb)
{
    constexpr quint32 Empty = 0xFFFFFFFFu; // never a 24-bit colour
    constexpr int Slots = 1024;            // a quarter full at most
    std::array<quint32, Slots> key;
    std::array<GifByteType, Slots> slotIndex{};
    key.fill(Empty);
    Palette out;
    const int w = rgb.width(), h = rgb.height();
    out.indices.resize(size_t(w) * h);
    GifByteType* dst = out.indices.data();
    quint32 last = Empty;
    GifByteType lastIndex = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 c = line[x] & 0xFFFFFFu;
            if (c != last) {
                quint32 s = (c * 2654435761u) >> 22; // 10 bits
                while (key[s] != Empty && key[s] != c)
                    s = (s + 1) & (Slots - 1);
                if (key[s] == Empty) {
                    if (out.colours.size() == 256)
                        return std::nullopt;
                    key[s] = c;
                    slotIndex[s] = GifByteType(out.colours.size());
                    out.colours.push_back({GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
                }
                last = c;
                lastIndex = slotIndex[s];
            }
            *dst++ = lastIndex;
        }
    }
    return out;
}

// Median cut (giflib's) for pictures with more colours. giflib's palette entries
// come from 5-bit cells; each is replaced by the mean of the true colours that map
// to it, which takes most of the cells' error out of text and gradients.
std::optional<Palette> medianCutPalette(const QImage& rgb)
{
    const int w = rgb.width(), h = rgb.height();
    const size_t n = size_t(w) * h;
    std::vector<GifByteType> red(n), green(n), blue(n);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        const size_t at = size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            red[at + x] = GifByteType(qRed(line[x]));
            green[at + x] = GifByteType(qGreen(line[x]));
            blue[at + x] = GifByteType(qBlue(line[x]));
        }
    }
    Palette out;
    out.indices.resize(n);
    std::array<GifColorType, 256> map{};
    int size = 256;
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &size, red.data(), green.data(), blue.data(),
                          out.indices.data(), map.data())
        != GIF_OK)
        return std::nullopt;
    std::array<std::array<quint64, 3>, 256> sum{};
    std::array<quint64, 256> count{};
    for (size_t i = 0; i < n; ++i) {
        const GifByteType k = out.indices[i];
        sum[k][0] += red[i];
        sum[k][1] += green[i];
        sum[k][2] += blue[i];
        ++count[k];
    }
    out.colours.assign(map.begin(), map.begin() + size);
    for (int k = 0; k < size; ++k) {
        if (const quint64 c = count[k]) {
            out.colours[k] = {GifByteType((sum[k][0] + c / 2) / c), GifByteType((sum[k][1] + c / 2) / c),
                              GifByteType((sum[k][2] + c / 2) / c)};
        }
    }
    return out;
}

int writeToDevice(GifFileType* gif, const GifByteType* data, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return int(device->write(reinterpret_cast<const char*>(data), length));
}

std::optional<Failure> writeGif(const QImage& picture, QFile& file)
{
    const int w = picture.width(), h = picture.height();
    if (w > 65535 || h > 65535)
        return Failure{FileAccess, QStringLiteral("GIF pictures hold at most 65535 pixels a side")};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::optional<Palette> palette = exactPalette(rgb);
    if (!palette)
        palette = medianCutPalette(rgb);
    if (!palette)
        return Failure{FileAccess, QStringLiteral("The picture's colours could not be reduced")};

    // giflib wants a power of two colours, at least two.
    int mapSize = 2;
    while (mapSize < int(palette->colours.size()))
        mapSize *= 2;
    palette->colours.resize(size_t(mapSize), GifColorType{0, 0, 0});

    int error = 0;
    GifFileType* gif = EGifOpen(&file, writeToDevice, &error);
    if (!gif)
        return Failure{FileAccess, QString::fromUtf8(GifErrorString(error))};
    ColorMapObject* map = GifMakeMapObject(mapSize, palette->colours.data());
    bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, palette->indices.data() + size_t(y) * w, w) == GIF_OK;
    if (!ok)
        error = gif->Error;
    GifFreeMapObject(map);
    int closeError = 0;
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    }
    if (!ok)
        return writeFailure(file, QString::fromUtf8(GifErrorString(error)));
    return std::nullopt;
}

// --- TIFF --------------------------------------------------------------------

// The platform encoder's compression values that the TIFF plugin can honour.
std::optional<int> tiffCompression(int compression)
{
    switch (compression) {
    case 6: return 0; // none
    case 2: return 1; // LZW
    default: return std::nullopt;
    }
}

std::optional<QImage::Format> tiffFormat(int colourDepth)
{
    switch (colourDepth) {
    case 24: return QImage::Format_RGB888;
    case 32: return QImage::Format_ARGB32;
    case 8: return QImage::Format_Indexed8;
    case 1: return QImage::Format_Mono;
    default: return std::nullopt;
    }
}

// --- writer --------------------------------------------------------------------

std::optional<Failure> save(const QImage& picture, const QString& fileName, const QString& type, int quality,
                            int colourDepth, int compression)
{
    if (picture.isNull())
        return std::nullopt;
    const std::optional<Kind> kind = kindOf(type);
    if (!kind)
        return Failure{SubscriptOutOfRange, QStringLiteral("下标越界")};
    std::optional<int> tiffCodec;
    std::optional<QImage::Format> tiffPixels;
    if (*kind == Kind::Tiff) {
        tiffCodec = tiffCompression(compression);
        tiffPixels = tiffFormat(colourDepth);
        if (!tiffCodec || !tiffPixels)
            return Failure{InvalidArgument, QStringLiteral("无效的过程调用或参数")};
    }

    ReplacingFile target(fileName);
    if (!target.open())
        return Failure{FileAccess, target.errorString()};
    QFile& file = target.device();
    std::optional<Failure> failure;
    switch (*kind) {
    case Kind::Jpeg: failure = writeWithQt(picture, file, "jpeg", quality); break;
    case Kind::Png: failure = writeWithQt(picture, file, "png"); break;
    case Kind::Gif: failure = writeGif(picture, file); break;
    case Kind::Tiff:
        failure = writeWithQt(picture.convertToFormat(*tiffPixels), file, "tiff", -1, *tiffCodec);
        break;
    case Kind::Bmp:
        // Qt writes 32-bit pictures as 24-bit bitmaps.
        failure = writeWithQt(picture.format() == QImage::Format_RGB32 ? picture
                                                                      : picture.convertToFormat(QImage::Format_RGB32),
                              file, "bmp");
        break;
    }
    if (failure)
        return failure; // the unfinished file goes with `target`
    if (!target.commit())
        return Failure{FileAccess, target.errorString()};
    return std::nullopt;
}

// Restores the default pointer however the write ends.
struct BusyPointer {
    BusyPointer() { ScreenPointer::set(ScreenPointer::Busy); }
    ~BusyPointer() { ScreenPointer::set(ScreenPointer::Default); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

void SaveImageFile(const QImage& picture, const QString& fileName, const QString& type, int quality,
                   int colourDepth, int compression)
{
    std::optional<Failure> failure;
    {
        BusyPointer busy;
        failure = save(picture, fileName, type, quality, colourDepth, compression);
    }
    if (!failure)
        return;
    MsgBox::Request box;
    box.caption = QStringLiteral("错误");
    box.icon = MsgBox::Icon::Information;
    box.buttons = MsgBox::Buttons::Ok;
    box.text = QStringLiteral("在保存图片的过程中发生错误:") + u"\r\n" + u"\r\n" + QStringLiteral("错误号: ")
               + QString::number(failure->number) + u"\r\n" + QStringLiteral("错误描述: ") + failure->description;
    MsgBox::show(box);
}

}
