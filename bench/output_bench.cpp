// Speed of the picture bag (one full screen per annotation step), the Base64
// encoder (beside Qt's own) and the image writer (beside a plain QImageWriter).
//
//   build-output/bench/bench_output --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Goals: a 3840x2160 desktop picture packs to at most 1/6 of its raw pixels, in at
// most 60 ms, and unpacks in at most 30 ms; Base64 runs at twice QByteArray::toBase64
// or more; SaveImageFile("JPG") costs at most 10% more than QImageWriter alone.
#include "output/Base64.h"
#include "output/ExcelPropertyBag.h"
#include "output/ModSavePic.h"

#include <QFont>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

QString g_dir;

// A desktop as a capture sees it: wallpaper, a document window full of text, a
// spreadsheet, a photo with sensor noise, a taskbar.
QImage desktopLike(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient wall(0, 0, w, h);
    wall.setColorAt(0, QColor(24, 70, 130));
    wall.setColorAt(1, QColor(8, 22, 48));
    p.fillRect(img.rect(), wall);
    p.fillRect(0, h - 56, w, 56, QColor(32, 32, 36));
    for (int i = 0; i < 14; ++i)
        p.fillRect(16 + i * 64, h - 48, 40, 40, QColor::fromHsv(i * 25 % 360, 160, 220));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(w - 140, h - 20, QStringLiteral("12:34  2026-01-02"));
    auto window = [&](QRect r, const QString& title) {
        p.fillRect(r.adjusted(6, 6, 6, 6), QColor(0, 0, 0, 60));
        p.fillRect(r, QColor(250, 250, 250));
        p.fillRect(r.x(), r.y(), r.width(), 34, QColor(222, 225, 230));
        p.setPen(QColor(40, 40, 40));
        p.drawText(r.x() + 12, r.y() + 23, title);
        for (int i = 0; i < 3; ++i)
            p.fillRect(r.right() - 40 - i * 44, r.y() + 8, 18, 18, QColor(120, 120, 130));
        p.setPen(QColor(180, 180, 185));
        p.drawRect(r);
    };
    QRandomGenerator rng(42);
    const QRect doc(60, 40, w * 55 / 100, h * 85 / 100);
    window(doc, QStringLiteral("Quarterly report"));
    p.fillRect(doc.x() + 1, doc.y() + 34, doc.width() - 2, 40, QColor(240, 240, 242));
    p.fillRect(doc.x() + 120, doc.y() + 40, doc.width() - 240, 28, Qt::white);
    p.drawText(doc.x() + 130, doc.y() + 60, QStringLiteral("http://oa.example.local/Admin/Mail/inbox.aspx?folder=1"));
    const QStringList words = QStringLiteral("the of and report sales quarter region office meeting budget plan team "
                                             "review approved pending contract customer invoice schedule project "
                                             "status 部门 会议 通知 审批 报告 合同 客户 项目")
                                  .split(u' ');
    p.setPen(QColor(30, 30, 30));
    for (int y = doc.y() + 110; y < doc.bottom() - 20; y += 22) {
        if (rng.bounded(9) == 0) {
            y += 14;
            continue;
        }
        QString line;
        while (line.size() < doc.width() / 9)
            line += words[rng.bounded(int(words.size()))] + u' ';
        p.drawText(doc.x() + 40, y, line);
    }
    const QRect sheet(w * 58 / 100, 40, w * 40 / 100, h * 40 / 100);
    window(sheet, QStringLiteral("Budget"));
    p.setPen(QColor(210, 210, 215));
    for (int x = sheet.x(); x < sheet.right(); x += 96)
        p.drawLine(x, sheet.y() + 34, x, sheet.bottom());
    for (int y = sheet.y() + 34; y < sheet.bottom(); y += 24)
        p.drawLine(sheet.x(), y, sheet.right(), y);
    p.setPen(QColor(20, 20, 20));
    for (int y = sheet.y() + 52; y < sheet.bottom(); y += 24)
        for (int x = sheet.x() + 6; x < sheet.right() - 90; x += 96)
            p.drawText(x, y, QString::number(rng.bounded(100000) / 100.0, 'f', 2));
    const QRect photo(w * 58 / 100, h * 45 / 100, w * 40 / 100, h * 45 / 100);
    window(photo, QStringLiteral("IMG_0042.JPG"));
    const QRect pix = photo.adjusted(8, 42, -8, -8);
    p.end();
    for (int y = pix.top(); y <= pix.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = pix.left(); x <= pix.right(); ++x) {
            const double u = (x - pix.left()) / double(pix.width()), v = (y - pix.top()) / double(pix.height());
            const bool sky = v < 0.55 + 0.08 * std::sin(u * 9.0);
            const int n = int(rng.bounded(7)) - 3;
            const int r = int(sky ? 110 + 90 * v : 60 + 50 * std::sin(u * 40 + v * 7) * std::cos(v * 23));
            const int g = int(sky ? 160 + 60 * v : 90 + 40 * std::sin(u * 31) + 30 * v);
            const int b = int(sky ? 230 - 40 * v : 40 + 30 * std::cos(u * 17 + v * 29));
            line[x] = qRgb(qBound(0, r + n, 255), qBound(0, g + n, 255), qBound(0, b + n, 255));
        }
    }
    return img;
}

const QImage& desktop4k()
{
    static const QImage img = desktopLike(3840, 2160);
    return img;
}

const QImage& desktopOfWidth(int width)
{
    static const QImage img1080 = desktopLike(1920, 1080);
    return width == 1920 ? img1080 : desktop4k();
}

void BM_BagWrite(benchmark::State& state)
{
    const QImage& picture = desktop4k();
    const ExcelPropertyBag bag;
    QByteArray block;
    for (auto _ : state) {
        bag.WriteP(block, picture);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["block_bytes"] = double(block.size());
    state.counters["raw_per_block"] = double(picture.sizeInBytes()) / double(block.size());
    state.SetBytesProcessed(state.iterations() * picture.sizeInBytes());
}
BENCHMARK(BM_BagWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BagRead(benchmark::State& state)
{
    const QImage& picture = desktop4k();
    const ExcelPropertyBag bag;
    QByteArray block;
    bag.WriteP(block, picture);
    for (auto _ : state) {
        QImage back = bag.ReadP(block);
        benchmark::DoNotOptimize(back.constBits());
    }
    if (bag.ReadP(block) != picture)
        state.SkipWithError("round trip differs");
    state.SetBytesProcessed(state.iterations() * picture.sizeInBytes());
}
BENCHMARK(BM_BagRead)->Unit(benchmark::kMillisecond)->UseRealTime();

const QByteArray& randomBytes()
{
    static const QByteArray bytes = [] {
        QByteArray b(8 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator rng(7);
        rng.fillRange(reinterpret_cast<quint32*>(b.data()), b.size() / 4);
        return b;
    }();
    return bytes;
}

void BM_Base64EncodeBytes(benchmark::State& state)
{
    const QByteArray& bytes = randomBytes();
    for (auto _ : state) {
        QString text = Base64::EncodeBytes(bytes);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Base64EncodeBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtToBase64(benchmark::State& state)
{
    const QByteArray& bytes = randomBytes();
    for (auto _ : state) {
        QByteArray text = bytes.toBase64();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_QtToBase64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveImageFileJpeg(benchmark::State& state)
{
    const QImage& picture = desktopOfWidth(int(state.range(0)));
    const QString path = g_dir + QStringLiteral("/save.jpg");
    for (auto _ : state)
        ModSavePic::SaveImageFile(picture, path, QStringLiteral("JPG"), 80, 24, 6);
}
BENCHMARK(BM_SaveImageFileJpeg)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainQImageWriterJpeg(benchmark::State& state)
{
    const QImage& picture = desktopOfWidth(int(state.range(0)));
    const QString path = g_dir + QStringLiteral("/plain.jpg");
    for (auto _ : state) {
        QImageWriter writer(path, "jpeg");
        writer.setQuality(80);
        if (!writer.write(picture))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_PlainQImageWriterJpeg)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Text on the desktop picture needs fonts, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = dir.path();
    // The comparisons (ours beside Qt's) run on a shared machine: interleaving the
    // repetitions spreads other programs' load over both sides. Arguments given
    // on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
