#pragma once

// The application-wide mouse pointer, by the pointer codes the program uses:
// 0 default, 1 arrow, 2 cross, 5 size-all, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 11 busy.
namespace ScreenPointer {

enum Code { Default = 0, Arrow = 1, Cross = 2, SizeAll = 5, SizeNESW = 6, SizeNS = 7, SizeNWSE = 8, SizeWE = 9, Busy = 11 };

void set(int code);
int current();

}
