#pragma once
// Paint context: a device context of a window (BeginPaint or GetDC) or of a memory bitmap, with its
// own pen and brush and the light and dark colours of its 3D frames. Every frame is clipped to the
// paint rectangle, so a WM_PAINT that repaints a strip only touches the edges inside that strip.
#include <windows.h>

class qelPaint {
  public:
    // A window's context: BeginPaint (inside WM_PAINT) or GetDC with the client rectangle as the
    // paint rectangle.
    qelPaint(HWND window, bool useBeginPaint, COLORREF light = RGB(255, 255, 255),
             COLORREF dark = RGB(0, 0, 0));
    // A memory device context owned by a bitmap: painted over `area`, never released here.
    qelPaint(HDC memoryContext, const RECT& area, COLORREF light = RGB(255, 255, 255),
             COLORREF dark = RGB(0, 0, 0));
    ~qelPaint();
    qelPaint(const qelPaint&) = delete;
    qelPaint& operator=(const qelPaint&) = delete;

    // Puts back the replaced pen and brush, deletes its own, ends the paint or releases the context.
    // A second call does nothing.
    void release();

    bool isAcquired() const { return acquired_; }
    HDC getDC() const { return paint_.hdc; }
    const RECT& getPaintRect() const { return paint_.rcPaint; }

    // Pen and brush of the context; each replaces (and deletes) the previous own one.
    void setPen(int style, int width, COLORREF colour);
    void setBrush(COLORREF colour);

    void fillRect(COLORREF colour, const RECT& rect);
    // A solid line in `colour`, leaving a solid pen of `colourAfter` selected.
    void drawLine(int x1, int y1, int x2, int y2, COLORREF colour, COLORREF colourAfter);
    void drawSegment(POINT from, POINT to);  // with the current pen
    COLORREF setPixel(int x, int y, COLORREF colour);
    BOOL setPixelV(int x, int y, COLORREF colour);
    COLORREF getPixel(int x, int y) const;
    // The text in the font of `fontWindow` (the GUI font when it has none) at weight 500 on a
    // transparent background.
    BOOL drawText(HWND fontWindow, int x, int y, const char* text, COLORREF colour);
    // The same text reading upwards (turned a quarter to the left): its line runs up from y, with the
    // tops of the letters on column x and their feet to the right of it.
    BOOL drawTextUpward(HWND fontWindow, int x, int y, const char* text, COLORREF colour);
    // The width and height of the text as drawText writes it.
    SIZE measureText(HWND fontWindow, const char* text) const;

    // Raised: light left and top, dark right and bottom; sunken the reverse. Control frames default to
    // 2 pixels outside the control, group frames to 8; `offset` is added field by field. A hidden
    // control gets no frame, nor a group whose first and last controls are both hidden.
    void drawRaisedFrame(int controlId, const RECT* offset = nullptr);
    void drawSunkenFrame(int controlId, const RECT* offset = nullptr);
    void drawRaisedGroupFrame(int firstId, int lastId, const RECT* offset = nullptr);
    void drawSunkenGroupFrame(int firstId, int lastId);
    void drawRaisedRectFrame(const RECT& rect, const RECT* offset = nullptr);
    void drawSunkenRectFrame(const RECT& rect, const RECT* offset = nullptr);
    void drawRaisedChildFrame(HWND child, const RECT* offset = nullptr);
    void drawSunkenChildFrame(HWND child, const RECT* offset = nullptr);

    // A child window's rectangle in the client coordinates of this context's window (in screen
    // coordinates when the conversion fails).
    RECT getChildRect(HWND child) const;

  private:
    // The font of `fontWindow` (the GUI font when it has none) at weight 500; the caller deletes it.
    static HFONT createTextFont(HWND fontWindow);
    // Selects a pen or brush of this context, deleting the previous own one and remembering the
    // object that the first one replaced.
    void selectOwn(HGDIOBJ created, HGDIOBJ& own, HGDIOBJ& replaced);
    void drawFrame(RECT rect, COLORREF leftTop, COLORREF rightBottom);
    void drawControlFrame(int controlId, const RECT* offset, bool raised);
    void drawGroupFrame(int firstId, int lastId, const RECT* offset, bool raised);

    PAINTSTRUCT paint_ = {};
    HWND window_ = nullptr;
    bool acquired_ = false;
    bool beginPaint_ = false;
    bool bitmap_ = false;
    HGDIOBJ replacedBrush_ = nullptr;
    HGDIOBJ replacedPen_ = nullptr;
    HGDIOBJ brush_ = nullptr;
    HGDIOBJ pen_ = nullptr;
    COLORREF light_;
    COLORREF dark_;
};
