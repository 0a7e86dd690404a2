#pragma once

#include <QRect>
#include <QString>

// The capture toolbar (Picture1) and its nine buttons (Image2) with their hover
// frames (Shape3), laid out in twips as designed; pixels are twips / 15.
namespace ToolbarLayout {

inline constexpr int ButtonCount = 9;
inline constexpr int WidthTwips = 3620;
inline constexpr int HeightTwips = 390;
inline constexpr int ButtonSizeTwips = 240;
inline constexpr int ButtonTopTwips = 75;
inline constexpr int FrameSizeTwips = 300;
inline constexpr int FrameTopTwips = 45;
inline constexpr int SeparatorLeftTwips = 1580;
inline constexpr int OptionsHeightTwips = 560; // the tool-options bar (Picture2)

// Button indices with a fixed meaning here.
inline constexpr int Undo = 0;
inline constexpr int CopyExit = 1;
inline constexpr int Save = 2;
inline constexpr int Exit = 3;
inline constexpr int ArrowTool = 4;
inline constexpr int TextTool = 5;
inline constexpr int EllipseTool = 6;
inline constexpr int RectangleTool = 7;
inline constexpr int Redo = 8;

QString toolTip(int index);
int buttonLeftTwips(int index);
int frameLeftTwips(int index);

// In pixels, inside the toolbar.
QRect buttonRect(int index);
QRect frameRect(int index);
int separatorX();

// The toolbar's design size in (fractional) pixels, as placement computes with it.
constexpr double widthPixels() { return WidthTwips / 15.0; }
constexpr double heightPixels() { return HeightTwips / 15.0; }

}
