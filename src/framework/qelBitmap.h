#pragma once
// The GDI bitmap every picture of the program is drawn into: a device-dependent bitmap selected into
// its own memory device context, copied to windows one to one or stretched, loaded from and saved as
// Windows bitmap files.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes per scan line of a header the program builds: whole 16-bit words, computed in single
// precision as 2 x ceil(width x bits per pixel / 16).
LONG computeBitmapWidthBytes(LONG width, WORD bitsPerPixel);

// Bytes per row of a device-independent bitmap: rows are padded to whole 32-bit words.
DWORD computeDibStride(LONG width, WORD bitsPerPixel);

// Header of a picture of the size at the planes and depth of the window's device context (1 and 32
// when it has none), without bits.
BITMAP makeWindowBitmapHeader(HWND window, LONG width, LONG height);

// Header of half the screen at the display's planes and depth, without bits.
BITMAP getDisplayBitmapHeader();

class qelBitmap {
  public:
    qelBitmap();
    ~qelBitmap();
    qelBitmap(const qelBitmap&) = delete;
    qelBitmap& operator=(const qelBitmap&) = delete;

    // A bitmap of the header, in a memory device context compatible with `dc` (none: the screen).
    bool create(HDC dc, const BITMAP& header);
    // The same, compatible with the window's device context.
    bool createForWindow(HWND window, const BITMAP& header);
    // A bitmap of the window's client size, compatible with it; the GetObjectA result (0: failure).
    int createForWindow(HWND window);
    // A new bitmap of the source's header; with `copy`, the source's picture under the raster
    // operation (DSTINVERT is applied as NOTSRCCOPY, anything but the five known ones as SRCCOPY).
    // Without `copy` the bitmap exists, its content undefined, and the result is false.
    bool createCopy(const qelBitmap& source, bool copy, DWORD rasterOperation);
    // The source's picture onto this one: one to one when the sizes agree, else stretched.
    bool copyFrom(DWORD rasterOperation, const qelBitmap& source);

    // A Windows bitmap file; on failure the previous picture stays.
    bool load(const char* file);
    bool loadForWindow(HWND window, const char* file);

    bool fill(COLORREF colour);
    qelBitmap& erase(COLORREF colour);

    // The picture from `source` (bitmap coordinates) to `destination` of the target, `size` pixels.
    bool blit(HDC target, POINT destination, SIZE size, POINT source, DWORD rasterOperation) const;
    // The picture from (0, 0) into the client area of the window or of its child `childId`, cut to
    // the client size.
    bool blitToWindow(HWND window, int childId = 0) const;
    bool blitToWindow(HWND window, int childId, int x, int y) const;
    // The picture stretched onto the whole client area (or onto the part right of and below (x, y)).
    bool stretchToWindow(HWND window, int childId = 0) const;
    bool stretchToWindow(HWND window, int childId, int x, int y) const;
    // The picture stretched onto the target's full size.
    bool stretchTo(qelBitmap& target) const;

    // A 32-bit top-down buffer of width x height pixels (0x00RRGGBB) copied into the picture in one
    // call, at any depth of the bitmap.
    bool setPixels(const std::uint32_t* pixels, int width, int height);

    int getWidth() const { return header_.bmWidth; }
    int getHeight() const { return header_.bmHeight; }
    SIZE getSize() const { return SIZE{header_.bmWidth, header_.bmHeight}; }
    RECT getRect() const { return RECT{0, 0, header_.bmWidth, header_.bmHeight}; }
    HDC getDC() const { return dc_; }
    HBITMAP getHandle() const { return bitmap_; }
    const BITMAP& getHeader() const { return header_; }
    bool isEmpty() const { return bitmap_ == nullptr || header_.bmWidth <= 0 || header_.bmHeight <= 0; }

    COLORREF setPixel(int x, int y, COLORREF colour);
    COLORREF getPixel(int x, int y) const;

    // A zero-filled BITMAPINFO (LocalAlloc; the caller frees it) describing the picture as saved.
    BITMAPINFO* makeInfoHeader() const;
    // The picture as the bytes of a .bmp file: file header, info header, colour table, pixels. False,
    // after the system's error box, when the pixels cannot be read.
    bool encodeBmp(std::string& bytes) const;
    // encodeBmp written to `file` in place; a writer that must leave an earlier file whole writes the
    // bytes of encodeBmp itself.
    bool saveBmp(const char* file) const;

    void release();

    // Test hook: the allocator of saveBmp's pixel buffer (default GlobalAlloc / GlobalFree).
    struct PixelBufferAllocator {
        void* (*allocate)(std::size_t bytes);
        void (*free)(void* block);
    };
    static void setPixelBufferAllocator(const PixelBufferAllocator* allocator);

  private:
    bool adopt(HBITMAP bitmap, HDC compatibleWith);
    bool readHeader();

    BITMAP header_{};
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ replaced_ = nullptr;
    HDC dc_ = nullptr;
};
