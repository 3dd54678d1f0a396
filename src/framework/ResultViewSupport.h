#pragma once
// What the result views and the "Display Parameters" window share: their colours (stcScrollBar's
// wrapping scroll step is declared with the scroll bar and defined beside these).
#include <windows.h>

class qelDialog;

// The framework's colours first (white on black for plain static texts); then, for the dialog's own
// background and its static controls, a transparent text background on the light grey stock brush.
HBRUSH onResultViewCtlColor(qelDialog& dialog, HWND control, HDC context, UINT message);
