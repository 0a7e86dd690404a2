#pragma once

#include <QString>

// Rules of the pop-up window that need no window to compute. Sizes in twips.
namespace PopupRules {

inline constexpr int ClientWidthTwips = 10590;  // initial client area
inline constexpr int ClientHeightTwips = 6630;

// The web system serves downloads from this address (any letter case); a
// pop-up showing it stays hidden.
bool isDownloadAddress(const QString& locationUrl);

}
