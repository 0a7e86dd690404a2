#include "annotate/OptionsBarLayout.h"

#include <cmath>

namespace OptionsBarLayout {

namespace {

int px(int twips)
{
    return int(std::nearbyint(twips / 15.0));
}

// Design layout of the colour panel, in twips: swatches 200 x 200 in two rows
// (tops 0 and 220) from left 480 with a pitch of 240; the current colour
// 420 x 420 at left 20.
constexpr int SwatchTwips = 200;
constexpr int RowTopTwips[2] = {0, 220};
constexpr int FirstLeftTwips = 480;
constexpr int PitchTwips = 240;
constexpr QRect CurrentTwips{20, 0, 420, 420};

}

QRect toPixels(const QRect& twips)
{
    return {px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())};
}

QRect swatchRect(int index)
{
    if (index == 16)
        return toPixels(CurrentTwips);
    const int row = index / 8;
    const int column = index % 8;
    return toPixels(QRect(FirstLeftTwips + column * PitchTwips, RowTopTwips[row & 1], SwatchTwips, SwatchTwips));
}

float top(float toolbarTop, float toolbarHeight, float screenHeight)
{
    if (screenHeight >= toolbarTop + toolbarHeight + Gap + height())
        return toolbarTop + toolbarHeight + Gap;
    return toolbarTop - height() - Gap;
}

Fit fit(bool textTool)
{
    if (textTool)
        return {true, pixels(ColourPanelTwips.x()), pixels(WidthTwips)};
    return {false, pixels(FontPanelTwips.x()), pixels(WidthTwips) - pixels(FontPanelTwips.width()) - 2};
}

bool shownAfterClick(bool shown, int lastButton, int index)
{
    if (!shown)
        return true;
    return lastButton != index;
}

}
