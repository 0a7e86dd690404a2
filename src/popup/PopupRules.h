#pragma once

#include <QString>

#include <optional>

// Rules of the pop-up window that need no window to compute. Sizes in twips.
namespace PopupRules {

inline constexpr int ClientWidthTwips = 10590;  // initial client area
inline constexpr int ClientHeightTwips = 6630;
inline constexpr int BrowserMarginWidthTwips = 200;  // outer width less the browser's
inline constexpr int BrowserMarginHeightTwips = 550; // outer height less the browser's

// The web system serves downloads from this address (any letter case); a
// pop-up showing it stays hidden.
bool isDownloadAddress(const QString& locationUrl);

// The browser's size for a window of the given outer size; a dimension that
// would become negative is left out (the browser keeps what it had).
struct BrowserSize {
    std::optional<int> widthTwips;
    std::optional<int> heightTwips;
};
BrowserSize browserSize(int outerWidthTwips, int outerHeightTwips);

}
