/*
 * Wraps one GDI bitmap together with the memory device context it stays selected into, plus
 * helpers that size bitmap headers. Creation (create, createForWindow, createCopy, load) replaces
 * the bitmap through release or adopt. It then refreshes header_ with readHeader, so getWidth,
 * getRect and the copies use the bitmap's real size. Copies out of a bitmap go through a
 * SourceContext, which borrows dc_ or selects the bitmap into a temporary context. setPixels and
 * encodeBmp touch the bits directly: they first select replaced_ back into dc_, then reselect the
 * bitmap afterwards. replaced_ holds the object that selecting the bitmap displaced.
 */
#include "framework/qelBitmap.h"

#include <algorithm>
#include <cmath>

#include "framework/qelDialog.h"

namespace {

void* globalAllocate(std::size_t bytes) {
    return GlobalAlloc(GMEM_FIXED, bytes);
}
void globalFree(void* block) {
    GlobalFree(block);
}
// This is the default pair; setPixelBufferAllocator points `pixelBufferAllocator`, shared by all
// qelBitmap objects, at another one.
const qelBitmap::PixelBufferAllocator kGlobalAllocator{globalAllocate, globalFree};
const qelBitmap::PixelBufferAllocator* pixelBufferAllocator = &kGlobalAllocator;

// The raster operations a copy accepts; an inverted destination is made from the source, as the
// new bitmap has no picture of its own to invert.
DWORD mapCopyOperation(DWORD rasterOperation) {
    switch (rasterOperation) {
        case DSTINVERT:
            return NOTSRCCOPY;
        case SRCCOPY:
        case NOTSRCCOPY:
        case PATCOPY:
        case WHITENESS:
            return rasterOperation;
        default:
            return SRCCOPY;
    }
}

// Child id 0 means the window itself. A missing child gives a null handle, which clientSize turns
// into 0 x 0, so isInside rejects it.
HWND targetWindow(HWND window, int childId) {
    return childId != 0 ? GetDlgItem(window, childId) : window;
}

// Whether (x, y) lies in a non-empty client area.
bool isInside(SIZE client, int x, int y) {
    return x >= 0 && y >= 0 && x < client.cx && y < client.cy;
}

SIZE clientSize(HWND window) {
    RECT r{};
    // A failed GetClientRect also yields 0 x 0, so isInside rejects every point.
    if (window == nullptr || !GetClientRect(window, &r)) return SIZE{0, 0};
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The bitmap selected into a device context for the length of one drawing call: its own memory
// device context, or a temporary one compatible with `compatibleWith`.
class SourceContext {
  public:
    // Borrows `own` when present. Otherwise it makes and owns a temporary context, but none for a
    // null bitmap, so get() can be null and each user checks it.
    SourceContext(HDC own, HBITMAP bitmap, HDC compatibleWith) : dc_(own) {
        if (dc_ != nullptr || bitmap == nullptr) return;
        temporary_ = CreateCompatibleDC(compatibleWith);
        if (temporary_ == nullptr) return;
        replaced_ = SelectObject(temporary_, bitmap);
        dc_ = temporary_;
    }
    ~SourceContext() {
        // A borrowed context needs nothing undone. The temporary one gets back what the bitmap
        // displaced before deletion, which leaves the bitmap free to be selected elsewhere.
        if (temporary_ == nullptr) return;
        SelectObject(temporary_, replaced_);
        DeleteDC(temporary_);
    }
    SourceContext(const SourceContext&) = delete;
    SourceContext& operator=(const SourceContext&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_ = nullptr;
    HDC temporary_ = nullptr;
    HGDIOBJ replaced_ = nullptr;
};

class WindowContext {
  public:
    // GetDC is skipped for a null window, so get() is null and the destructor releases nothing.
    explicit WindowContext(HWND window) : window_(window), dc_(window ? GetDC(window) : nullptr) {}
    ~WindowContext() {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;
    HDC get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

}  // namespace

BITMAP makeWindowBitmapHeader(HWND window, LONG width, LONG height) {
    BITMAP header{};
    header.bmWidth = width;
    header.bmHeight = height;
    header.bmPlanes = 1;
    header.bmBitsPixel = 32;
    // Without a device context the defaults stay: one plane, 32 bits per pixel.
    if (HDC dc = GetDC(window)) {
        header.bmPlanes = static_cast<WORD>(GetDeviceCaps(dc, PLANES));
        header.bmBitsPixel = static_cast<WORD>(GetDeviceCaps(dc, BITSPIXEL));
        ReleaseDC(window, dc);
    }
    header.bmWidthBytes = computeBitmapWidthBytes(width, header.bmBitsPixel);
    return header;
}

LONG computeBitmapWidthBytes(LONG width, WORD bitsPerPixel) {
    // Example: width 3 at 24 bits gives 72 / 16 = 4.5, rounded up to 5 words, so 10 bytes.
    return 2 * static_cast<LONG>(std::ceil(static_cast<float>(width) * bitsPerPixel / 16.0f));
}

DWORD computeDibStride(LONG width, WORD bitsPerPixel) {
    // Example: width 3 at 24 bits gives (72 + 31) / 32 = 3 words, so 12 bytes, against 10 from
    // computeBitmapWidthBytes.
    return ((static_cast<DWORD>(width) * bitsPerPixel + 31) / 32) * 4;
}

BITMAP getDisplayBitmapHeader() {
    BITMAP header{};
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // A null display context leaves an all-zero header, which create rejects for its zero size.
    if (display == nullptr) return header;
    // Each dimension is halved and rounded down: 1920 x 1080 gives 960 x 540.
    header.bmWidth = GetDeviceCaps(display, HORZRES) / 2;
    header.bmHeight = GetDeviceCaps(display, VERTRES) / 2;
    header.bmPlanes = static_cast<WORD>(GetDeviceCaps(display, PLANES));
    header.bmBitsPixel = static_cast<WORD>(GetDeviceCaps(display, BITSPIXEL));
    header.bmWidthBytes = computeBitmapWidthBytes(header.bmWidth, header.bmBitsPixel);
    DeleteDC(display);
    return header;
}

qelBitmap::qelBitmap() = default;

qelBitmap::~qelBitmap() {
    release();
}

void qelBitmap::release() {
    if (dc_ != nullptr) {
        // The bitmap is deselected before its context is deleted, then deleted itself; with no dc_
        // it is deleted directly.
        if (replaced_ != nullptr) SelectObject(dc_, replaced_);
        DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    dc_ = nullptr;
    replaced_ = nullptr;
    bitmap_ = nullptr;
    // A zeroed header makes isEmpty true and the size getters 0.
    header_ = BITMAP{};
}

bool qelBitmap::readHeader() {
    header_ = BITMAP{};
    // On a failing GetObjectA the header stays zeroed, so a bitmap of unknown size reports 0 x 0.
    return bitmap_ != nullptr && GetObjectA(bitmap_, sizeof(header_), &header_) != 0;
}

// Replaces the picture by `bitmap`, selected into a new memory device context compatible with
// `compatibleWith` (none: the screen).
bool qelBitmap::adopt(HBITMAP bitmap, HDC compatibleWith) {
    // release deletes the bitmap held so far, so `bitmap` must not be that same handle.
    release();
    bitmap_ = bitmap;
    readHeader();
    dc_ = CreateCompatibleDC(compatibleWith);
    // On failure the bitmap stays owned without a context. fill and setPixel then do nothing,
    // while blit and the stretches still work through a temporary SourceContext.
    if (dc_ == nullptr) return false;
    replaced_ = SelectObject(dc_, bitmap_);
    return true;
}

bool qelBitmap::create(HDC dc, const BITMAP& header) {
    // The platform answers an empty size with its shared 1 x 1 bitmap, which is no picture to keep.
    if (header.bmWidth <= 0 || header.bmHeight <= 0) return false;
    HBITMAP bitmap = CreateBitmapIndirect(&header);
    if (bitmap == nullptr) return false;
    return adopt(bitmap, dc);
}

bool qelBitmap::createForWindow(HWND window, const BITMAP& header) {
    WindowContext windowDc(window);
    return create(windowDc.get(), header);
}

int qelBitmap::createForWindow(HWND window) {
    const SIZE client = clientSize(window);
    WindowContext windowDc(window);
    if (windowDc.get() == nullptr) return 0;
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc.get(), client.cx, client.cy);
    if (bitmap == nullptr) return 0;
    adopt(bitmap, windowDc.get());
    // Returns GetObjectA's byte count, 0 when the header cannot be read.
    return GetObjectA(bitmap_, sizeof(header_), &header_);
}

bool qelBitmap::createCopy(const qelBitmap& source, bool copy, DWORD rasterOperation) {
    BITMAP header = source.header_;
    // With bmBits cleared, CreateBitmapIndirect makes a fresh picture instead of reading through
    // the source's bits pointer.
    header.bmBits = nullptr;
    if (header.bmWidth <= 0 || header.bmHeight <= 0) return false;
    HBITMAP bitmap = CreateBitmapIndirect(&header);
    if (bitmap == nullptr) return false;
    // Released only once the new bitmap exists, so a failure before this point keeps the current
    // picture.
    release();
    bitmap_ = bitmap;
    readHeader();
    // A source without a context leaves this one without a context too, and the result is true
    // with nothing copied.
    if (source.dc_ == nullptr) return true;
    dc_ = CreateCompatibleDC(source.dc_);
    if (dc_ == nullptr) return false;
    replaced_ = SelectObject(dc_, bitmap_);
    if (!copy) return false;
    return BitBlt(dc_, 0, 0, header_.bmWidth, header_.bmHeight, source.dc_, 0, 0,
                  mapCopyOperation(rasterOperation)) != 0;
}

bool qelBitmap::copyFrom(DWORD rasterOperation, const qelBitmap& source) {
    if (bitmap_ == nullptr || dc_ == nullptr || source.bitmap_ == nullptr) return false;
    // Borrows the source's own context, or selects the source bitmap into a temporary one
    // compatible with this context.
    SourceContext from(source.dc_, source.bitmap_, dc_);
    if (from.get() == nullptr) return false;
    if (source.header_.bmWidth == header_.bmWidth && source.header_.bmHeight == header_.bmHeight)
        return BitBlt(dc_, 0, 0, header_.bmWidth, header_.bmHeight, from.get(), 0, 0, rasterOperation) != 0;
    // COLORONCOLOR drops eliminated rows and columns instead of blending them, so colours stay
    // unmixed.
    SetStretchBltMode(dc_, COLORONCOLOR);
    return StretchBlt(dc_, 0, 0, header_.bmWidth, header_.bmHeight, from.get(), 0, 0, source.header_.bmWidth,
                      source.header_.bmHeight, rasterOperation) != 0;
}

bool qelBitmap::load(const char* file) {
    if (file == nullptr) return false;
    // Zero width and height keep the file's own size.
    HBITMAP loaded = static_cast<HBITMAP>(LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (loaded == nullptr) return false;
    // The old bitmap is deselected before its deletion and the new one goes into the same context,
    // so dc_ survives the swap.
    if (dc_ != nullptr && replaced_ != nullptr) SelectObject(dc_, replaced_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    bitmap_ = loaded;
    readHeader();
    if (dc_ != nullptr) replaced_ = SelectObject(dc_, bitmap_);
    return true;
}

bool qelBitmap::loadForWindow(HWND window, const char* file) {
    // Only a call with no dc_ makes a context, compatible with the window's; later calls reuse dc_
    // whatever window they name.
    if (dc_ == nullptr) {
        WindowContext windowDc(window);
        dc_ = CreateCompatibleDC(windowDc.get());
        replaced_ = nullptr;
        // A context made while no bitmap is held stays empty; load then selects the file's bitmap
        // into it and stores what it displaced.
        if (dc_ != nullptr && bitmap_ != nullptr) replaced_ = SelectObject(dc_, bitmap_);
    }
    return load(file);
}

bool qelBitmap::fill(COLORREF colour) {
    if (bitmap_ == nullptr || dc_ == nullptr) return false;
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush == nullptr) return false;
    // getRect covers the header's size, so a bitmap whose header could not be read fills nothing.
    const RECT r = getRect();
    const bool done = FillRect(dc_, &r, brush) != 0;
    DeleteObject(brush);
    return done;
}

qelBitmap& qelBitmap::erase(COLORREF colour) {
    // The fill result is dropped so that calls can be chained.
    fill(colour);
    return *this;
}

bool qelBitmap::blit(HDC target, POINT destination, SIZE size, POINT source, DWORD rasterOperation) const {
    if (bitmap_ == nullptr || target == nullptr) return false;
    // Drawn from dc_ when present, else from a temporary context compatible with the target.
    SourceContext from(dc_, bitmap_, target);
    if (from.get() == nullptr) return false;
    return BitBlt(target, destination.x, destination.y, size.cx, size.cy, from.get(), source.x, source.y,
                  rasterOperation) != 0;
}

bool qelBitmap::blitToWindow(HWND window, int childId) const {
    return blitToWindow(window, childId, 0, 0);
}

bool qelBitmap::blitToWindow(HWND window, int childId, int x, int y) const {
    if (bitmap_ == nullptr) return false;
    HWND target = targetWindow(window, childId);
    const SIZE client = clientSize(target);
    if (!isInside(client, x, y)) return false;
    WindowContext windowDc(target);
    // Example: client 400 x 300, (x, y) = (100, 50), bitmap 500 x 200 gives min(300, 500) x
    // min(250, 200) = 300 x 200.
    const SIZE size{std::min<LONG>(client.cx - x, header_.bmWidth),
                    std::min<LONG>(client.cy - y, header_.bmHeight)};
    // blit returns false for a null target context, as when GetDC fails.
    return blit(windowDc.get(), POINT{x, y}, size, POINT{0, 0}, SRCCOPY);
}

bool qelBitmap::stretchToWindow(HWND window, int childId) const {
    return stretchToWindow(window, childId, 0, 0);
}

bool qelBitmap::stretchToWindow(HWND window, int childId, int x, int y) const {
    if (bitmap_ == nullptr) return false;
    HWND target = targetWindow(window, childId);
    const SIZE client = clientSize(target);
    if (!isInside(client, x, y)) return false;
    WindowContext windowDc(target);
    if (windowDc.get() == nullptr) return false;
    SourceContext from(dc_, bitmap_, windowDc.get());
    if (from.get() == nullptr) return false;
    // Takes the same share of the bitmap as the destination takes of the client. Example: a bitmap
    // 800 wide, client 400 and x 100 give 800 x 300 / 400 = 600 source columns onto 300.
    const int sourceWidth = MulDiv(header_.bmWidth, client.cx - x, client.cx);
    const int sourceHeight = MulDiv(header_.bmHeight, client.cy - y, client.cy);
    SetStretchBltMode(windowDc.get(), COLORONCOLOR);
    return StretchBlt(windowDc.get(), x, y, client.cx - x, client.cy - y, from.get(), 0, 0, sourceWidth,
                      sourceHeight, SRCCOPY) != 0;
}

bool qelBitmap::stretchTo(qelBitmap& target) const {
    if (bitmap_ == nullptr || target.dc_ == nullptr || target.bitmap_ == nullptr) return false;
    SourceContext from(dc_, bitmap_, target.dc_);
    if (from.get() == nullptr) return false;
    // The mode is set on the target context, which StretchBlt writes.
    SetStretchBltMode(target.dc_, COLORONCOLOR);
    return StretchBlt(target.dc_, 0, 0, target.header_.bmWidth, target.header_.bmHeight, from.get(), 0, 0,
                      header_.bmWidth, header_.bmHeight, SRCCOPY) != 0;
}

bool qelBitmap::setPixels(const std::uint32_t* pixels, int width, int height) {
    if (bitmap_ == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Written into the bitmap itself while it is selected nowhere, which also serves depths that no
    // device context of the display accepts.
    if (dc_ != nullptr) SelectObject(dc_, replaced_);
    HDC screen = GetDC(nullptr);
    const int lines = SetDIBits(screen, bitmap_, 0, static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Reselected so that later drawing through dc_ reaches the picture again.
    if (dc_ != nullptr) SelectObject(dc_, bitmap_);
    // SetDIBits returns the number of lines written; anything short of every row counts as
    // failure.
    return lines == height;
}

COLORREF qelBitmap::setPixel(int x, int y, COLORREF colour) {
    if (dc_ == nullptr) return 0;
    // Returns SetPixel's own answer, -1 on failure.
    return SetPixel(dc_, x, y, colour);
}

COLORREF qelBitmap::getPixel(int x, int y) const {
    // CLR_INVALID for no context, the same value GetPixel gives for a point outside the clip
    // region.
    if (dc_ == nullptr) return CLR_INVALID;
    return GetPixel(dc_, x, y);
}

BITMAPINFO* qelBitmap::makeInfoHeader() const {
    if (bitmap_ == nullptr) return nullptr;
    // The total depth rounded up to a power of two decides the colour table, as the file format
    // knows 1, 2, 4 and 8 bit palettes.
    const unsigned depth = static_cast<unsigned>(header_.bmPlanes) * header_.bmBitsPixel;
    unsigned p = 1;
    while (p < depth) p *= 2;
    const DWORD colours = p < 24 ? (DWORD(1) << p) : 0;
    // LPTR zero-fills the header and the colour table, which GetDIBits fills later.
    auto* info = static_cast<BITMAPINFO*>(LocalAlloc(LPTR, sizeof(BITMAPINFOHEADER) + 4 * colours));
    if (info == nullptr) return nullptr;
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = header_.bmWidth;
    h.biHeight = header_.bmHeight;
    h.biPlanes = header_.bmPlanes;
    h.biBitCount = header_.bmBitsPixel;
    h.biCompression = BI_RGB;
    // GetDIBits writes rows padded to whole 32-bit words, whatever the depth.
    h.biSizeImage =
        computeDibStride(header_.bmWidth, header_.bmBitsPixel) * static_cast<DWORD>(header_.bmHeight);
    h.biClrUsed = colours;
    return info;
}

void qelBitmap::setPixelBufferAllocator(const PixelBufferAllocator* allocator) {
    // Null restores the GlobalAlloc pair.
    pixelBufferAllocator = allocator != nullptr ? allocator : &kGlobalAllocator;
}

bool qelBitmap::encodeBmp(std::string& bytes) const {
    if (bitmap_ == nullptr) return false;
    BITMAPINFO* info = makeInfoHeader();
    if (info == nullptr) {
        showLastError();
        return false;
    }
    // Copied before GetDIBits, which writes into `info`.
    const BITMAPINFOHEADER header = info->bmiHeader;
    const DWORD colours = header.biClrUsed;
    void* pixels = pixelBufferAllocator->allocate(header.biSizeImage);
    if (pixels == nullptr) {
        showLastError();
        LocalFree(info);
        return false;
    }
    // The bits of a bitmap are read while it is selected nowhere.
    HDC dc = dc_ != nullptr ? dc_ : CreateCompatibleDC(nullptr);
    // The bitmap is taken out of dc_ before its bits are read.
    if (dc_ != nullptr) SelectObject(dc_, replaced_);

    bool encoded = false;
    // GetDIBits fills the pixel buffer and, with DIB_RGB_COLORS, the colour table in `info`.
    if (GetDIBits(dc, bitmap_, 0, static_cast<UINT>(header_.bmHeight), pixels, info, DIB_RGB_COLORS) == 0) {
        showLastError();
    } else {
        // The file keeps the header as built; the platform may have rewritten some fields.
        info->bmiHeader = header;
        BITMAPFILEHEADER fileHeader{};
        fileHeader.bfType = 0x4D42;  // "BM"
        // The file holds a 14-byte file header, a 40-byte info header and 4 bytes per table entry,
        // then the pixels; a 24-bit picture has no table, so its pixels start at 54.
        fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 4 * colours;
        fileHeader.bfSize = fileHeader.bfOffBits + header.biSizeImage;
        bytes.assign(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
        bytes.append(reinterpret_cast<const char*>(info), sizeof(BITMAPINFOHEADER) + 4 * colours);
        bytes.append(static_cast<const char*>(pixels), header.biSizeImage);
        encoded = true;
    }

    // Puts the bitmap back into dc_, or deletes the temporary context; both buffers are freed
    // whether or not GetDIBits succeeded.
    if (dc_ != nullptr) {
        SelectObject(dc_, bitmap_);
    } else {
        DeleteDC(dc);
    }
    pixelBufferAllocator->free(pixels);
    LocalFree(info);
    return encoded;
}

bool qelBitmap::saveBmp(const char* file) const {
    std::string bytes;
    if (file == nullptr || !encodeBmp(bytes)) return false;
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out while it is
    // open.
    HANDLE handle = CreateFileA(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        showLastError();
        return false;
    }
    DWORD written = 0;
    const bool complete =
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
        written == bytes.size();
    if (!complete) showLastError();
    // A failing close also fails the save, even after a complete write.
    if (!CloseHandle(handle)) {
        showLastError();
        return false;
    }
    return complete;
}
