#pragma once

#include <QRect>

// The tool-options bar (Picture2) under or over the capture toolbar: its place,
// the panels it shows for each tool and when a tool click shows or hides it.
// Designed in twips; pixels are twips / 15.
namespace OptionsBarLayout {

inline constexpr int WidthTwips = 3620;
inline constexpr int HeightTwips = 560;
// The bar keeps this many pixels from the toolbar.
inline constexpr float Gap = 3;

// The font-size panel (PicFont) and the colour panel (PicColor) inside the bar.
inline constexpr QRect FontPanelTwips{60, 120, 1095, 375};
inline constexpr QRect ColourPanelTwips{1180, 60, 2415, 440};
// Inside the font panel: the chooser's face (PicCombox), the combo box under it
// (Combo1) and the icon beside it (Image3); inside the face, the size (Text1).
inline constexpr QRect FaceTwips{320, 0, 750, 330};
inline constexpr QRect ComboTwips{320, 20, 735, 300};
inline constexpr QRect IconTwips{0, 40, 240, 240};
inline constexpr QRect SizeTextTwips{60, 60, 340, 200};

constexpr float pixels(int twips) { return float(twips) / 15.0f; }
constexpr float height() { return pixels(HeightTwips); }

// A rectangle in twips as whole pixels (each value rounded, halves to even).
QRect toPixels(const QRect& twips);

// Swatch `index` inside the colour panel in pixels: 0..15 in two rows of eight,
// 16 the larger current-colour swatch at the left.
QRect swatchRect(int index);

// Top of the bar: 3 px under the toolbar when the screen has room for it (ties
// count as room), else 3 px above the toolbar.
float top(float toolbarTop, float toolbarHeight, float screenHeight);

// How the bar is fitted for a tool: the text tool shows the font panel and the
// whole bar; the other tools hide the font panel, move the palette into its
// place and narrow the bar by the panel's width and 2 px.
struct Fit {
    bool fontPanel = false;
    float colourLeft = 0;
    float width = 0;
};
Fit fit(bool textTool);

// Whether the bar is shown after a click on tool button `index`: a hidden bar
// shows; a shown one hides when the same tool was clicked last, and stays
// otherwise.
bool shownAfterClick(bool shown, int lastButton, int index);

}
