#include "OutputPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace OutputPictures {

QImage screenshot(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(246, 246, 248));
    QPainter p(&img);
    QLinearGradient title(0, 0, width, 0);
    title.setColorAt(0, QColor(10, 60, 150));
    title.setColorAt(1, QColor(120, 170, 230));
    p.fillRect(0, 0, width, 24, title);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(8, 17, QStringLiteral("部门会议通知 - Mail"));
    const QColor inks[] = {QColor(20, 20, 20), QColor(200, 30, 30), QColor(20, 120, 40), QColor(30, 60, 200)};
    for (int line = 0; line < (height - 60) / 16; ++line) {
        p.setPen(inks[line % 4]);
        p.drawText(10, 44 + 16 * line, QStringLiteral("Budget review 2026: approved 12,345.67 合同 客户 项目"));
    }
    p.setBrush(QColor(255, 200, 40));
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawRoundedRect(QRectF(width - 90, height - 34, 80, 24), 5, 5);
    p.drawEllipse(QPointF(width - 120, height - 22), 10, 10);
    p.end();
    // A photo-like corner: smooth colour changes with a little noise.
    QRandomGenerator rng(3);
    for (int y = height / 2; y < height - 40; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = width * 2 / 3; x < width; ++x) {
            const int n = int(rng.bounded(5)) - 2;
            line[x] = qRgb(qBound(0, 40 + x / 3 + n, 255), qBound(0, 120 + y / 2 + n, 255),
                           qBound(0, 200 - x / 4 + n, 255));
        }
    }
    return img;
}

QImage flatUi(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(240, 240, 240));
    QPainter p(&img);
    p.fillRect(0, 0, width, 12, QColor(0, 84, 166));
    p.fillRect(4, 20, width / 2, 9, QColor(255, 255, 255));
    p.fillRect(width - 30, 20, 24, 9, QColor(225, 225, 225));
    p.setPen(QColor(173, 173, 173));
    p.drawRect(4, 36, width - 9, height - 41);
    p.fillRect(8, 40, 7, 7, QColor(200, 0, 0));
    p.fillRect(18, 40, 7, 7, QColor(0, 160, 0));
    return img;
}

QImage randomPixels(int width, int height, QImage::Format format, QRandomGenerator& rng)
{
    QImage img(width, height, format);
    for (int y = 0; y < height; ++y) {
        uchar* line = img.scanLine(y);
        for (qsizetype i = 0; i < img.bytesPerLine(); ++i)
            line[i] = uchar(rng.generate());
    }
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours(256);
        for (QRgb& c : colours)
            c = rng.generate();
        img.setColorTable(colours);
    } else if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        img.setColorTable({rng.generate(), rng.generate()});
    }
    return img;
}

}
