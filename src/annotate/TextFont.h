#pragma once

#include <QFont>
#include <QStringList>

#include <optional>

// The font of the capture's text annotations and its size list.
namespace TextFont {

// The size list in its order, and the size shown at start.
QStringList sizes();
inline constexpr char16_t StartSize[] = u"11";

// A size text read as a number of points (single precision); nothing when it is
// not a positive number.
std::optional<float> readSize(const QString& text);

// Points turned into window pixels at 96 pixels per inch, as the screen counts
// font sizes (11 points make 15 pixels).
int pixelSize(float points);

// A face that renders Chinese as well as Latin text, at `points`.
QFont font(float points);

}
