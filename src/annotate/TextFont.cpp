#include "annotate/TextFont.h"

#include <algorithm>
#include <cmath>

namespace TextFont {

QStringList sizes()
{
    return {QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
            QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("18"),
            QStringLiteral("20")};
}

std::optional<float> readSize(const QString& text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    if (!ok || !(v > 0) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int pixelSize(float points)
{
    return std::max(1, int(std::lround(double(points) * 96.0 / 72.0)));
}

QFont font(float points)
{
    QFont f;
    // The faces the capture's labels use, then one that every installation of
    // this program has (it renders Chinese).
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                   QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixelSize(points));
    return f;
}

}
