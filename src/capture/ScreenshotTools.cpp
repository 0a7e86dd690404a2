// What the picture's mouse events do while a drawing tool is chosen (ToolActive):
// strokes with a live preview, committed into Picture and pushed on History.
// The drawing tools are not wired yet: with a tool chosen, presses, moves and
// releases on the picture change nothing (the release tail still runs).
#include "capture/Screenshot.h"

void Screenshot::toolMouseDown(int /*Button*/, float /*X*/, float /*Y*/) {}

void Screenshot::toolMouseMove(int /*Button*/, float /*X*/, float /*Y*/) {}

void Screenshot::toolMouseUp(int /*Button*/, float /*X*/, float /*Y*/) {}
