/*
 * An image window that shows a copy of an owner view's bitmap. When both extents are nonzero it
 * adds scale bars along the bottom and left edges, and its Save Data menu items post requests back
 * to the owner. A placement record follows the window as it moves and sizes. showBitmapWindow
 * reuses the window in the cell, or creates, places and fills a new one. Size changes reach the
 * owner as WM_IMAGE_WINDOW_MOVED, either on every change or at the end of a drag according to
 * notifyKind, and never while a user-opened picture is shown. The kit's acceptRedrawRequest drops
 * requests that a queued one or an unchanged size makes pointless.
 */
#include "dialogs/qelBitmapDlgX.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DoubleEpsilon.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/qelPlot.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "framework/Rectangles.h"
#include "framework/qelPaint.h"
#include "framework/qelToolTips.h"
#include "options/OutputFile.h"

namespace {

// A table holding only a zero entry: the window is created with no tooltips listed.
stcToolTipEntry noToolTips[] = {{0, nullptr, 0, nullptr}};

constexpr COLORREF kScaleBarColour = 255;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Compares the two bitmaps' BITMAPINFOHEADERs byte for byte; false when either header cannot be
// built. Each header that was built is released with LocalFree.
bool sameInfoHeader(const qelBitmap& a, const qelBitmap& b) {
    BITMAPINFO* first = a.makeInfoHeader();
    BITMAPINFO* second = b.makeInfoHeader();
    const bool same = first != nullptr && second != nullptr &&
                      std::memcmp(&first->bmiHeader, &second->bmiHeader, sizeof(BITMAPINFOHEADER)) == 0;
    if (first != nullptr) LocalFree(first);
    if (second != nullptr) LocalFree(second);
    return same;
}

// A new image window goes beside the main window (the owner view's top-level window), inside the
// work area, so that it covers neither the view that drew it nor the main window's controls.
void placeBesideMainWindow(HWND owner, stcWindowPlacement& placement) {
    HWND main = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
    RECT mainRect{};
    if (main == nullptr || !GetWindowRect(main, &mainRect)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const SIZE size{placement.restoredWidth, placement.restoredHeight};
    POINT at = placeBeside(mainRect, size, monitor.rcWork);
    // Display Parameters opens beside the main window too: the image goes clear of it, so that
    // neither covers the other's caption, whichever of the two is shown first.
    if (const qelResultDisplayDlg* display = displayParameters())
        at = placeClearOf(at, size, display->getPlaceWhenShown(), monitor.rcWork);
    placement.restoredLeft = at.x;
    placement.restoredTop = at.y;
}

}  // namespace

qelBitmapDlgX::qelBitmapDlgX(HWND window, const stcDialogParm* record) : qelBitmapDlg(window, record) {}

bool qelBitmapDlgX::writeImageFile(const char* path) {
    OutputFailureRecorder failures;
    writeBitmapFile(bitmap(), path);
    return reportWriteFailure(window_, failures.status("file"));
}

void qelBitmapDlgX::setExtents(float extentX, float extentY) {
    extentX_ = extentX;
    extentY_ = extentY;
}

void qelBitmapDlgX::setUnits(const char* unitX, const char* unitY) {
    if (unitX != nullptr) lstrcpynA(unitX_, unitX, sizeof(unitX_));
    if (unitY != nullptr) lstrcpynA(unitY_, unitY, sizeof(unitY_));
}

double qelBitmapDlgX::computeScaleBarValue(int clientExtent, float extent) {
    // A value for a 50-pixel bar: 50 pixels' share of the extent spread over the client size less
    // 8. For a 408-pixel client and extent 2.0, 50/400*2 = 0.25. Clients under 9 pixels use 50, so
    // the bar shows the whole extent.
    const double pixels = clientExtent < 9 ? 50.0 : static_cast<double>(clientExtent - 8);
    return 50.0 / pixels * extent;
}

void qelBitmapDlgX::onPaint() {
    qelBitmapDlg::onPaint();
    // Both extents must be set; setExtents(0, 0) turns the bars off.
    if (extentX_ != 0.0f && extentY_ != 0.0f) drawScaleBar();
}

void qelBitmapDlgX::drawScaleBar() {
    RECT client{};
    GetClientRect(window_, &client);
    const int w = client.right;
    const int h = client.bottom;
    // Everything is placed from the font height: the label sits above the bar, the bar runs 50
    // pixels from fh+10 along the bottom, and a short tick, 3 pixels each side, closes its right
    // end.
    const int fh = fontHeight_;
    qelPaint paint(window_, false);
    char text[300];
    std::snprintf(text, sizeof(text), "%4.2f%s", computeScaleBarValue(w, extentX_), unitX_);
    paint.drawText(window_, fh + 10, h - fh - 4, text, kScaleBarColour);
    paint.drawLine(fh + 10, h - fh - 10, fh + 59, h - fh - 10, kScaleBarColour, kWhite);
    paint.drawLine(fh + 59, h - fh - 13, fh + 59, h - fh - 7, kScaleBarColour, kWhite);
    // The vertical bar is the horizontal one turned upwards about the bottom left corner: its value
    // along the left edge, from the height of the horizontal bar up.
    std::snprintf(text, sizeof(text), "%4.2f%s", computeScaleBarValue(h, extentY_), unitY_);
    paint.drawTextUpward(window_, 0, h - fh - 10, text, kScaleBarColour);
    RotatedDrawing rotated(paint.getDC(), h);
    paint.drawLine(fh + 10, fh + 10, fh + 59, fh + 10, kScaleBarColour, kWhite);
    paint.drawLine(fh + 59, fh + 7, fh + 59, fh + 13, kScaleBarColour, kWhite);
}

void qelBitmapDlgX::onInitDialog(HWND window, UINT message, WPARAM wParam) {
    qelBitmapDlg::onInitDialog(window, message, wParam);
    RECT frame{};
    RECT client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    // The frame's share of each dimension, so that window sizes can later be turned into client
    // sizes in the placement.
    frameWidth_ = (frame.right - frame.left) - client.right;
    frameHeight_ = (frame.bottom - frame.top) - client.bottom;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    LOGFONTA logFont{};
    if (font != nullptr && GetObjectA(font, sizeof(logFont), &logFont) != 0)
        fontHeight_ = std::abs(static_cast<int>(logFont.lfHeight)) + 1;
    // The save items go at the end of the first menu, and only when the window has one.
    if (HMENU file = GetSubMenu(GetMenu(window), 0)) {
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING, saveDataId_, "Save Data As...");
        AppendMenuA(file, MF_STRING, saveAllDataId_, "Save All Data As...");
        DrawMenuBar(window);
    }
}

void qelBitmapDlgX::takePlacementFromWindow() {
    RECT r{};
    GetWindowRect(window_, &r);
    placement_->left = r.left;
    placement_->top = r.top;
    placement_->width = r.right - r.left;
    placement_->height = r.bottom - r.top;
    placement_->clientWidth = placement_->width - frameWidth_;
    placement_->clientHeight = placement_->height - frameHeight_;
    placement_->takenFromWindow = 1;
    // Restored fields keep the unmaximised rectangle, so a maximised window does not overwrite the
    // size it returns to.
    if (!IsZoomed(window_)) {
        placement_->restoredLeft = r.left;
        placement_->restoredTop = r.top;
        placement_->restoredWidth = placement_->width;
        placement_->restoredHeight = placement_->height;
    }
}

void qelBitmapDlgX::notifyOwnerOfSize(HWND window) {
    // No message is sent while a user picture is held, so the owner does not redraw its graph over
    // it.
    if (owner_ != nullptr && !showsUserPicture_)
        PostMessageA(owner_, WM_IMAGE_WINDOW_MOVED, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(window));
}

INT_PTR qelBitmapDlgX::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Opening a picture fits the window to it: that size change must not bring the owner's graph
    // back. A file that does not load leaves the picture, and the hold, as they were.
    const bool opening = message == WM_COMMAND && LOWORD(wParam) == ID_BITMAP_OPEN;
    const bool heldBefore = showsUserPicture_;
    const HBITMAP pictureBefore = getHandle();
    if (opening) showsUserPicture_ = true;
    const BaseResult base = bitmapDialogProc(window, message, wParam, lParam);
    // After the base procedure closes the window, nothing below records placement or posts to the
    // owner.
    if (base.closed) return base.result;
    if (opening && getHandle() == pictureBefore) showsUserPicture_ = heldBefore;
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == saveDataId_) PostMessageA(owner_, WM_IMAGE_WINDOW_SAVE_DATA, 0, 0);
            if (LOWORD(wParam) == saveAllDataId_) PostMessageA(owner_, WM_IMAGE_WINDOW_SAVE_ALL_DATA, 0, 0);
            break;
        case WM_WINDOWPOSCHANGED: {
            // Minimised positions are not recorded, so the placement keeps the last visible one.
            if (placement_ == nullptr || IsIconic(window)) break;
            const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
            const bool maximised = IsZoomed(window) != 0;
            // Only the parts the change carries are copied: a pure move leaves the sizes, a pure
            // resize the position.
            if (!(position->flags & SWP_NOMOVE)) {
                placement_->takenFromWindow = 1;
                placement_->left = position->x;
                placement_->top = position->y;
                if (!maximised) {
                    placement_->restoredLeft = position->x;
                    placement_->restoredTop = position->y;
                }
            }
            if (!(position->flags & SWP_NOSIZE)) {
                placement_->width = position->cx;
                placement_->height = position->cy;
                if (!maximised) {
                    placement_->restoredWidth = position->cx;
                    placement_->restoredHeight = position->cy;
                }
                placement_->clientWidth = position->cx - frameWidth_;
                placement_->clientHeight = position->cy - frameHeight_;
                // With kNotifyOnPositionChanged the owner hears of every size step; with
                // kNotifyOnExitSizeMove it hears once, at the end of the drag.
                if (notifyKind_ == kNotifyOnPositionChanged) notifyOwnerOfSize(window);
            }
            break;
        }
        case WM_EXITSIZEMOVE:
            if (placement_ == nullptr || IsIconic(window)) break;
            // At the end of a drag the whole rectangle is read again from the window.
            takePlacementFromWindow();
            if (notifyKind_ == kNotifyOnExitSizeMove) notifyOwnerOfSize(window);
            break;
        default:
            break;
    }
    return base.result;
}

int createBitmapDlgX(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                     qelBitmap* source) {
    stcDialogParm record(cell, modal, noToolTips, tooltips);
    record.sourceBitmap = source;
    record.data = nullptr;
    record.fileName = nullptr;
    return createDialog(instance, IDD_BITMAP_DISPLAY, parent, qelDialogProcedure<qelBitmapDlgX>, modal,
                        &record);
}

void showBitmapWindow(HINSTANCE instance, HWND owner, qelDialog** cell, qelBitmap* source, const char* title,
                      stcWindowPlacement* placement, int notifyKind, float extentX, float extentY,
                      bool bringToTop) {
    if (cell == nullptr || source == nullptr) return;
    // An open window is reused: the owner's picture is taken back, and the new settings and pixels
    // are applied to it.
    if (*cell != nullptr) {
        auto* window = static_cast<qelBitmapDlgX*>(*cell);
        window->takeOwnersPicture();
        // The copy is rebuilt only when the format differs; an equal header means the existing
        // bitmap is simply stretched into.
        if (!sameInfoHeader(*source, window->bitmap())) window->createCopy(*source, false, SRCCOPY);
        window->setPlacement(placement);
        window->setNotifyKind(notifyKind);
        window->setExtents(extentX, extentY);
        source->stretchTo(window->bitmap());
        // Scroll bars matter only when the picture is not fitted to the client.
        if (!window->isFitToClient()) window->updateScrollBars();
        window->repaint();
        if (bringToTop) window->bringToTop();
        // Posted rather than sent, so the restore happens once this call has returned.
        if (IsIconic(window->getWindow())) PostMessageA(window->getWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
    } else {
        // Created modeless and without a parent; a failed creation leaves the cell empty and
        // nothing else is done.
        if (createBitmapDlgX(instance, nullptr, cell, 0, 0, source) == 0 || *cell == nullptr) return;
        auto* window = static_cast<qelBitmapDlgX*>(*cell);
        window->setPlacement(placement);
        window->setOwner(owner);
        window->setNotifyKind(notifyKind);
        window->setExtents(extentX, extentY);
        // Fitting goes on before the window takes its place, so that the move stretches the picture
        // once instead of laying out scroll bars for a picture that is about to be stretched.
        window->fitImageToClient(-1);
        // A placement never taken from a window gets a spot beside the main window; one taken from
        // a window keeps its own.
        if (placement != nullptr && placement->takenFromWindow == 0) placeBesideMainWindow(owner, *placement);
        if (placement != nullptr)
            SetWindowPos(window->getWindow(), nullptr, placement->restoredLeft, placement->restoredTop,
                         placement->restoredWidth, placement->restoredHeight, SWP_NOCOPYBITS | SWP_NOZORDER);
        source->stretchTo(window->bitmap());
        window->repaint();
    }
    // The title is set on both paths, after the window exists.
    if (*cell != nullptr && title != nullptr) SetWindowTextA((*cell)->getWindow(), title);
}

qelBitmapDlgXKit::~qelBitmapDlgXKit() {
    // An open window is closed before the bitmap it displays is released.
    if (window != nullptr) window->closeDialog(0);
    bitmap.release();
}

void qelBitmapDlgXKit::show(HINSTANCE instance, HWND owner, const char* title, int notifyKind, float extentX,
                            float extentY, bool bringToTop) {
    showBitmapWindow(instance, owner, &window, &bitmap, title, &placement, notifyKind, extentX, extentY,
                     bringToTop);
}

bool qelBitmapDlgXKit::acceptRedrawRequest(HWND owner) {
    MSG newer;
    // A newer move message is already queued for the owner, so this request is dropped and the
    // later one draws the final size.
    if (PeekMessageA(&newer, owner, WM_IMAGE_WINDOW_MOVED, WM_IMAGE_WINDOW_MOVED, PM_NOREMOVE)) return false;
    const SIZE size{placement.clientWidth, placement.clientHeight};
    // An unchanged client size, as after a pure move, needs no redraw; otherwise the size is
    // remembered as drawn.
    if (size.cx == lastDrawnSize.cx && size.cy == lastDrawnSize.cy) return false;
    lastDrawnSize = size;
    return true;
}

bool qelBitmapDlgXKit::setupPlot(qelPlot& plot, HWND window, double xMinimum, double xMaximum, double low,
                                 double high, bool log, int lineFlag, const char* unit) {
    // The plot fills the client size recorded in the placement, inside the kit's margins.
    if (!plot.initialize(window, &bitmap, marginX, marginY, placement.clientWidth, placement.clientHeight))
        return false;
    // The log flag sets the first two options together.
    plot.setOptions(log ? 1 : 0, log ? 1 : 0, 1);
    plot.setLine(lineFlag, RGB(0x7F, 0x7F, 0x7F), 1);
    plot.setTickLength(4);
    plot.setRangeY(low, high);
    plot.setRangeX(xMinimum, xMaximum);
    plot.drawAxisY(axisColour, 0);
    plot.drawAxisX(axisColour, unit, 1);
    // Logarithms below 0 are a valid log plot: there the floor decides, not the sign of high.
    if (!log && high <= kDoubleEpsilon) return false;
    return std::fabs(xMinimum) > kDoubleEpsilon || std::fabs(xMaximum) > kDoubleEpsilon;
}
