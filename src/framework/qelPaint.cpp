/*
 * Acquires a device context and draws into it: the window constructor takes it through BeginPaint
 * or GetDC, the memory constructor wraps one it never gives back, and release (also run by the
 * destructor) restores the replaced pen and brush, deletes its own, then ends the paint or
 * releases the context. Every drawing method does nothing until a context was acquired. Control
 * and group frames turn dialog control ids into rectangles in the window's client coordinates, add
 * an offset and pass to drawFrame, which clips every edge to the paint rectangle. Text uses the
 * font window's font at weight 500, and upward text is drawn level into a bitmap and then copied
 * pixel by pixel, turned a quarter.
 */
#include "framework/qelPaint.h"

#include <algorithm>

#include "framework/Rectangles.h"

namespace {

// Default offsets added field by field: a control at {10, 10, 50, 30} gets its frame at {8, 8, 52,
// 32}, and a group frame lies 8 pixels outside the union of its two controls.
const RECT kControlFrameOffset = {-2, -2, 2, 2};
const RECT kGroupFrameOffset = {-8, -8, 8, 8};

// Clamps v into [low, high]; false when it had to move.
bool clampInto(LONG& v, LONG low, LONG high) {
    if (v < low) {
        v = low;
        return false;
    }
    if (v > high) {
        v = high;
        return false;
    }
    // The edge lies inside the clip range, so drawFrame draws it.
    return true;
}

}  // namespace

qelPaint::qelPaint(HWND window, bool useBeginPaint, COLORREF light, COLORREF dark)
    : window_(window), beginPaint_(useBeginPaint), light_(light), dark_(dark) {
    if (useBeginPaint) {
        acquired_ = BeginPaint(window, &paint_) != nullptr;
    } else {
        paint_.hdc = GetDC(window);
        acquired_ = paint_.hdc != nullptr;
        GetClientRect(window, &paint_.rcPaint);
    }
}

qelPaint::qelPaint(HDC memoryContext, const RECT& area, COLORREF light, COLORREF dark)
    : acquired_(memoryContext != nullptr), bitmap_(true), light_(light), dark_(dark) {
    paint_.hdc = memoryContext;
    paint_.rcPaint = area;
}

qelPaint::~qelPaint() {
    release();
}

void qelPaint::release() {
    if (!acquired_) return;
    // The original objects go back first, so the own pen and brush are no longer selected when
    // they are deleted.
    if (replacedBrush_) SelectObject(paint_.hdc, replacedBrush_);
    if (replacedPen_) SelectObject(paint_.hdc, replacedPen_);
    if (brush_) DeleteObject(brush_);
    if (pen_) DeleteObject(pen_);
    replacedBrush_ = replacedPen_ = brush_ = pen_ = nullptr;
    if (!bitmap_) {
        if (beginPaint_) {
            EndPaint(window_, &paint_);
        } else {
            ReleaseDC(window_, paint_.hdc);
        }
    }
    acquired_ = false;
}

void qelPaint::selectOwn(HGDIOBJ created, HGDIOBJ& own, HGDIOBJ& replaced) {
    if (!created) return;
    HGDIOBJ previous = SelectObject(paint_.hdc, created);
    // The first own object remembers what it displaced, which is the context's original; a later
    // one displaces the previous own object, now deselected and deleted. When creation fails, the
    // current object stays selected.
    if (own) {
        DeleteObject(own);
    } else {
        replaced = previous;
    }
    own = created;
}

void qelPaint::setPen(int style, int width, COLORREF colour) {
    if (acquired_) selectOwn(CreatePen(style, width, colour), pen_, replacedPen_);
}

void qelPaint::setBrush(COLORREF colour) {
    if (acquired_) selectOwn(CreateSolidBrush(colour), brush_, replacedBrush_);
}

void qelPaint::fillRect(COLORREF colour, const RECT& rect) {
    if (!acquired_) return;
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    FillRect(paint_.hdc, &rect, brush);
    DeleteObject(brush);
}

void qelPaint::drawLine(int x1, int y1, int x2, int y2, COLORREF colour, COLORREF colourAfter) {
    if (!acquired_) return;
    // Each call creates two pens and leaves the second selected, so a following drawSegment uses
    // colourAfter.
    setPen(PS_SOLID, 0, colour);
    MoveToEx(paint_.hdc, x1, y1, nullptr);
    LineTo(paint_.hdc, x2, y2);
    setPen(PS_SOLID, 0, colourAfter);
}

void qelPaint::drawSegment(POINT from, POINT to) {
    if (!acquired_) return;
    MoveToEx(paint_.hdc, from.x, from.y, nullptr);
    LineTo(paint_.hdc, to.x, to.y);
}

COLORREF qelPaint::setPixel(int x, int y, COLORREF colour) {
    return acquired_ ? SetPixel(paint_.hdc, x, y, colour) : CLR_INVALID;
}

BOOL qelPaint::setPixelV(int x, int y, COLORREF colour) {
    return acquired_ ? SetPixelV(paint_.hdc, x, y, colour) : FALSE;
}

COLORREF qelPaint::getPixel(int x, int y) const {
    return acquired_ ? GetPixel(paint_.hdc, x, y) : CLR_INVALID;
}

HFONT qelPaint::createTextFont(HWND fontWindow) {
    HFONT windowFont = reinterpret_cast<HFONT>(SendMessageA(fontWindow, WM_GETFONT, 0, 0));
    // A window without a font of its own writes in the GUI font rather than the context's stock one.
    if (!windowFont) windowFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA description;
    // GetObjectA reports the bytes it wrote; with any other size there is no font, and callers
    // then write in the context's current font.
    if (!windowFont || GetObjectA(windowFont, sizeof(description), &description) != sizeof(description))
        return nullptr;
    // Slightly heavier than normal weight (400) and lighter than bold (700).
    description.lfWeight = 500;
    return CreateFontIndirectA(&description);
}

BOOL qelPaint::drawText(HWND fontWindow, int x, int y, const char* text, COLORREF colour) {
    if (!acquired_ || !text) return FALSE;
    HFONT font = createTextFont(fontWindow);
    // previousFont is only put back when a font was selected, so a failed font leaves the context
    // untouched.
    HGDIOBJ previousFont = font ? SelectObject(paint_.hdc, font) : nullptr;
    const int previousMode = SetBkMode(paint_.hdc, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(paint_.hdc, colour);
    const BOOL ok = TextOutA(paint_.hdc, x, y, text, static_cast<int>(lstrlenA(text)));
    SetTextColor(paint_.hdc, previousColour);
    SetBkMode(paint_.hdc, previousMode);
    if (font) {
        SelectObject(paint_.hdc, previousFont);
        DeleteObject(font);
    }
    return ok;
}

SIZE qelPaint::measureText(HWND fontWindow, const char* text) const {
    SIZE extent = {0, 0};
    if (!acquired_ || !text) return extent;
    HFONT font = createTextFont(fontWindow);
    HGDIOBJ previousFont = font ? SelectObject(paint_.hdc, font) : nullptr;
    GetTextExtentPoint32A(paint_.hdc, text, lstrlenA(text), &extent);
    if (font) {
        SelectObject(paint_.hdc, previousFont);
        DeleteObject(font);
    }
    return extent;
}

BOOL qelPaint::drawTextUpward(HWND fontWindow, int x, int y, const char* text, COLORREF colour) {
    if (!acquired_ || !text) return FALSE;
    const int length = lstrlenA(text);
    // Nothing to draw counts as success, which also keeps the zero-size bitmap below from being
    // attempted.
    if (length == 0) return TRUE;
    // Written level on a white picture of its own and copied over turned by a quarter: text under a
    // turning world transform lands on different sides of its reference point on different systems
    // (Wine puts it a line height away, out of sight at an edge).
    HDC memory = CreateCompatibleDC(paint_.hdc);
    if (!memory) return FALSE;
    HFONT font = createTextFont(fontWindow);
    HGDIOBJ previousFont = font ? SelectObject(memory, font) : nullptr;
    SIZE extent = {};
    // A zero extent would make an empty bitmap, so it counts as failure.
    BOOL ok = GetTextExtentPoint32A(memory, text, length, &extent) && extent.cx > 0 && extent.cy > 0;
    HBITMAP level = nullptr;
    void* bits = nullptr;
    if (ok) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = extent.cx;
        info.bmiHeader.biHeight = -extent.cy;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        level = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ok = level != nullptr;
    }
    if (ok) {
        HGDIOBJ previousBitmap = SelectObject(memory, level);
        auto* pixels = static_cast<DWORD*>(bits);
        const int count = extent.cx * extent.cy;
        // 0xFFFFFF is white in the DIB's blue-green-red pixel layout; the text is then written
        // black over it.
        for (int i = 0; i < count; ++i) pixels[i] = 0xFFFFFF;
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, RGB(0, 0, 0));
        ok = TextOutA(memory, 0, 0, text, length);
        // Makes GDI finish the text before the bits are read directly.
        GdiFlush();
        // Black ink on white: the darkness of a pixel is how much of the colour it takes, so smoothed
        // edges blend into what lies beneath.
        for (int row = 0; row < extent.cy && ok; ++row) {
            for (int column = 0; column < extent.cx; ++column) {
                const DWORD pixel = pixels[row * extent.cx + column];
                // The darkest channel sets the ink: a grey pixel 0x404040 gives 255 - 64 = 191,
                // and pure white gives 0 and is skipped.
                const int ink =
                    255 -
                    static_cast<int>(std::min({pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF}));
                if (ink <= 0) continue;
                // The source row becomes the x offset and the column runs upward: column 0 lands
                // at (x, y) and column 10 at (x, y - 10), so the text's top row stays on column x.
                const int targetX = x + row;
                const int targetY = y - column;
                COLORREF painted = colour;
                // Full ink takes the colour unread; partial ink blends with what lies underneath.
                if (ink < 255) {
                    const COLORREF under = GetPixel(paint_.hdc, targetX, targetY);
                    // A pixel that cannot be read (outside the context's bitmap or clip) is left
                    // alone rather than blended with an invalid colour.
                    if (under == CLR_INVALID) continue;
                    const auto mix = [ink](int top, int bottom) {
                        // For red text (255) over black (0) with ink 191 this gives (255 * 191 + 0
                        // * 64) / 255 = 191.
                        return (top * ink + bottom * (255 - ink)) / 255;
                    };
                    painted = RGB(mix(GetRValue(colour), GetRValue(under)),
                                  mix(GetGValue(colour), GetGValue(under)),
                                  mix(GetBValue(colour), GetBValue(under)));
                }
                SetPixelV(paint_.hdc, targetX, targetY, painted);
            }
        }
        SelectObject(memory, previousBitmap);
        DeleteObject(level);
    }
    if (font) {
        SelectObject(memory, previousFont);
        DeleteObject(font);
    }
    DeleteDC(memory);
    return ok;
}

RECT qelPaint::getChildRect(HWND child) const {
    RECT rect = getWindowOrClientRect(child, static_cast<int>(RectKind::Window));
    RECT client = rect;
    // MapWindowPoints may rightly return 0 when the offset is zero, so only a zero return together
    // with a set last error counts as failure; then the rectangle stays in screen coordinates.
    SetLastError(0);
    const int moved = MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&client), 2);
    if (moved != 0 || GetLastError() == 0) rect = client;
    return rect;
}

void qelPaint::drawFrame(RECT rect, COLORREF leftTop, COLORREF rightBottom) {
    if (!acquired_) return;
    const RECT& clip = paint_.rcPaint;
    // A frame wholly outside the repainted area would otherwise leave clamped stubs along its border.
    if (rect.right <= clip.left || rect.left >= clip.right || rect.bottom <= clip.top ||
        rect.top >= clip.bottom)
        return;
    // RECT right and bottom are exclusive, so the last pixel column and row are one less.
    LONG left = rect.left, right = rect.right - 1, top = rect.top, bottom = rect.bottom - 1;
    const bool drawLeft = clampInto(left, clip.left, clip.right - 1);
    const bool drawRight = clampInto(right, clip.left, clip.right - 1);
    const bool drawTop = clampInto(top, clip.top, clip.bottom - 1);
    const bool drawBottom = clampInto(bottom, clip.top, clip.bottom - 1);
    // With rect {0, 0, 100, 50} and clip {0, 20, 200, 40}, top moves to 20 and bottom from 49 to
    // 39, so only the left and right edges are drawn, each from row 20 to rowEnd 40 (exclusive).
    if (!drawLeft && !drawRight && !drawTop && !drawBottom) return;
    // Lines leave out their end point, which the edge across draws; where that edge is clipped away
    // the line runs on to the clip border so that a strip repaint leaves no gap.
    const LONG rowEnd = drawBottom ? bottom : bottom + 1;
    const LONG columnEnd = drawRight ? right : right + 1;
    setPen(PS_SOLID, 0, rightBottom);
    if (drawRight) drawSegment(POINT{right, top}, POINT{right, rowEnd});
    if (drawBottom) drawSegment(POINT{left, bottom}, POINT{columnEnd, bottom});
    // Both segments leave out their end point, so the shared bottom-right pixel is set on its own.
    if (drawRight && drawBottom) SetPixelV(paint_.hdc, right, bottom, rightBottom);
    // The frame ends with a pen of the leftTop colour left selected as the context's own pen.
    setPen(PS_SOLID, 0, leftTop);
    if (drawLeft) drawSegment(POINT{left, top}, POINT{left, rowEnd});
    if (drawTop) drawSegment(POINT{left, top}, POINT{columnEnd, top});
}

void qelPaint::drawRaisedRectFrame(const RECT& rect, const RECT* offset) {
    drawFrame(offset ? addRects(rect, *offset) : rect, light_, dark_);
}

void qelPaint::drawSunkenRectFrame(const RECT& rect, const RECT* offset) {
    drawFrame(offset ? addRects(rect, *offset) : rect, dark_, light_);
}

void qelPaint::drawRaisedChildFrame(HWND child, const RECT* offset) {
    drawRaisedRectFrame(getChildRect(child), offset ? offset : &kControlFrameOffset);
}

void qelPaint::drawSunkenChildFrame(HWND child, const RECT* offset) {
    drawSunkenRectFrame(getChildRect(child), offset ? offset : &kControlFrameOffset);
}

namespace {

// A control that its dialog hides (its own style, whatever its parent's state) gets no frame: an
// empty frame looks like a control.
bool isShownControl(HWND child) {
    return child != nullptr && (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) != 0;
}

}  // namespace

void qelPaint::drawControlFrame(int controlId, const RECT* offset, bool raised) {
    HWND child = GetDlgItem(window_, controlId);
    // A missing control (GetDlgItem returns null) is treated like a hidden one.
    if (!isShownControl(child)) return;
    if (raised) {
        drawRaisedChildFrame(child, offset);
    } else {
        drawSunkenChildFrame(child, offset);
    }
}

void qelPaint::drawRaisedFrame(int controlId, const RECT* offset) {
    drawControlFrame(controlId, offset, true);
}

void qelPaint::drawSunkenFrame(int controlId, const RECT* offset) {
    drawControlFrame(controlId, offset, false);
}

void qelPaint::drawGroupFrame(int firstId, int lastId, const RECT* offset, bool raised) {
    HWND first = GetDlgItem(window_, firstId);
    HWND last = GetDlgItem(window_, lastId);
    // Both controls must exist, but one shown end is enough to draw the frame around the union of
    // their rectangles.
    if (!first || !last || (!isShownControl(first) && !isShownControl(last))) return;
    const RECT a = getChildRect(first);
    const RECT b = getChildRect(last);
    RECT both;
    UnionRect(&both, &a, &b);
    const RECT& shift = offset ? *offset : kGroupFrameOffset;
    if (raised) {
        drawRaisedRectFrame(both, &shift);
    } else {
        drawSunkenRectFrame(both, &shift);
    }
}

void qelPaint::drawRaisedGroupFrame(int firstId, int lastId, const RECT* offset) {
    drawGroupFrame(firstId, lastId, offset, true);
}

// The sunken group frame always uses the default 8-pixel group offset.
void qelPaint::drawSunkenGroupFrame(int firstId, int lastId) {
    drawGroupFrame(firstId, lastId, nullptr, false);
}
