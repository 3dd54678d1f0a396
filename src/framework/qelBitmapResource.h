#pragma once
// Identifiers of the bitmap display window's resources (Quillon/bitmapWindows.rc). Plain macros,
// because the resource compiler reads this file too.

// Dialog 32597 "Display" and its menu.
#define IDD_BITMAP_DISPLAY 32597
#define IDR_BITMAP_MENU 181
#define ID_BITMAP_NEW 32797
#define ID_BITMAP_OPEN 32796
#define ID_BITMAP_SAVE 32798
#define ID_BITMAP_SAVE_AS 32799
#define ID_BITMAP_FIT_IMAGE_TO_CLIENT 32800
#define ID_BITMAP_FIT_CLIENT_TO_IMAGE 32801
#define ID_BITMAP_FORMAT 32793

// Dialog 192 "Bitmap Options".
#define IDD_BITMAP_OPTIONS 192
#define IDC_BITMAP_WIDTH_TEXT 1086
#define IDC_BITMAP_HEIGHT_TEXT 1087
#define IDC_BITMAP_WIDTH 1088
#define IDC_BITMAP_HEIGHT 1089
#define IDC_BITMAP_BITS_TEXT 1090
#define IDC_BITMAP_BITS 1091
