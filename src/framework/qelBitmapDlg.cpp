/*
 * Implements a dialog window that is at once its own bitmap, a pair of scroll bars and an
 * open/save-file helper, plus the modal dialog that edits that bitmap's width, height and depth.
 * The display window builds its picture from the creation record. It paints the picture either
 * stretched onto the client area or as the part that starts at the bars' positions, and handles
 * its menu commands in bitmapDialogProc after the base procedure has seen each message.
 * editBitmapFormat gives qelBitmapOptionsDlg a copy of the header through the record's data. That
 * dialog checks its three fields with the program-supplied BitmapNumberCheck before onOK writes
 * them back, after which the display makes a new black picture and runs its own initialisation
 * again.
 */
#include "framework/qelBitmapDlg.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "framework/SystemHelpers.h"
#include "framework/TypedText.h"
#include "framework/qelListView.h"
#include "framework/qelPaint.h"

namespace {

// Pairs of description and pattern in the common-dialog form, separated by NULs; the literal's own
// terminating NUL after the last pattern gives the double NUL that ends the list.
const char kImageFilter[] = "Bitmap Files (*.bmp)\0*.bmp\0Gif Files (*.gif)\0*.gif\0";
constexpr DWORD kImageFileFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;

// The all-zero entry ends the table; editBitmapFormat puts it in the options dialog's record and
// getBitmapOptionsToolTips hands it out.
stcToolTipEntry bitmapOptionsToolTips[] = {
    {IDC_BITMAP_WIDTH, nullptr, 0, "Enter bitmap width in pixel"},
    {IDC_BITMAP_HEIGHT, nullptr, 0, "Enter bitmap height in pixel"},
    {IDC_BITMAP_BITS, nullptr, 0, "Enter bitmap number of bits per pixel"},
    {0, nullptr, 0, nullptr},
};

constexpr COLORREF kOptionsBlue = 0xFF0000;

// What the platform makes a bitmap of: an extent of 1 to 2^27 - 1 pixels (none of 0, and a negative
// one is no picture here), 1 to 32 bits per pixel (rounded up to 1, 4, 8, 16, 24 or 32).
constexpr long kLargestExtent = 134217727;
constexpr long kMostBitsPerPixel = 32;

// One field of the options dialog: its control, the name shown in the error box, the unit passed
// to the check, and its upper bound.
struct BitmapNumber {
    int control;
    const char* name;
    const char* unit;
    long maximum;  // the minimum is 1
};

// The order must match numbers_ (width, height, bits) and the `shown` array in readNumbers,
// because onOK reads numbers_ by these indices.
const BitmapNumber kBitmapNumbers[] = {
    {IDC_BITMAP_WIDTH, "Bitmap Width", "pixels", kLargestExtent},
    {IDC_BITMAP_HEIGHT, "Bitmap Height", "pixels", kLargestExtent},
    {IDC_BITMAP_BITS, "Bits per Pixel", "bits", kMostBitsPerPixel},
};

// While this stays null, readNumbers refuses every OK.
BitmapNumberCheck bitmapNumberCheck = nullptr;

}  // namespace

void setBitmapNumberCheck(BitmapNumberCheck check) {
    bitmapNumberCheck = check;
}

stcToolTipEntry* getBitmapOptionsToolTips() {
    return bitmapOptionsToolTips;
}

// Returns whether the picture was created or loaded, not whether it was filled; only a picture
// made from a header is filled black, while a copy or a loaded file keeps its pixels.
bool stcDialogParm::createBitmap(HWND window, qelBitmap& bitmap) const {
    if (data != nullptr) {
        const bool created = bitmap.createForWindow(window, *static_cast<const BITMAP*>(data));
        bitmap.fill(RGB(0, 0, 0));
        return created;
    }
    if (sourceBitmap != nullptr) return bitmap.createCopy(*sourceBitmap, true, SRCCOPY);
    if (fileName != nullptr) return bitmap.loadForWindow(window, fileName);
    const bool created = bitmap.createForWindow(window, getDisplayBitmapHeader());
    bitmap.fill(RGB(0, 0, 0));
    return created;
}

// The result of createBitmap is not checked, so the picture may be empty; onPaint tests for that.
// The brush is made once here and deleted in the destructor.
qelBitmapDlg::qelBitmapDlg(HWND window, const stcDialogParm* record) : qelDialogTT(window, record) {
    if (record != nullptr) {
        record->createBitmap(window, *this);
    } else {
        qelBitmap::createForWindow(window, getDisplayBitmapHeader());
        qelBitmap::fill(RGB(0, 0, 0));
    }
    background_ = GetSysColor(COLOR_APPWORKSPACE);
    backgroundBrush_ = CreateSolidBrush(background_);
    stcOPENFILENAME::initialize(window, 0, kImageFilter, "Select Image File", "bmp", kImageFileFlags,
                                "Bitmap.bmp");
}

qelBitmapDlg::~qelBitmapDlg() {
    if (backgroundBrush_ != nullptr) DeleteObject(backgroundBrush_);
    qelBitmap::release();
}

// Only the dialog's own background takes the workspace colour; every other control colour falls to
// the base, which gives plain statics white on black.
HBRUSH qelBitmapDlg::onCtlColor(HWND control, HDC context, UINT message) {
    if (message != WM_CTLCOLORDLG) return qelDialogTT::onCtlColor(control, context, message);
    SetBkMode(context, TRANSPARENT);
    return backgroundBrush_;
}

// Two modes. Stretched: the whole picture is scaled onto the client with COLORONCOLOR, which drops
// rows and columns instead of blending them. Scrolled: the copy starts at the bars' positions and
// is clipped to what is left of the picture, e.g. a picture 800 wide, a client 500 wide and a
// position of 400 give cx = min(500, 800 - 400) = 400.
void qelBitmapDlg::onPaint() {
    qelPaint paint(window_, true);
    HDC dc = paint.getDC();
    if (dc == nullptr || qelBitmap::isEmpty()) return;
    RECT client{};
    GetClientRect(window_, &client);
    if (fitToClient_ != 0) {
        // StretchBlt needs the bitmap's own device context as its source.
        if (qelBitmap::getDC() == nullptr) return;
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, client.right, client.bottom, qelBitmap::getDC(), 0, 0, getWidth(), getHeight(),
                   SRCCOPY);
        return;
    }
    const POINT position{horizontal.info.nPos, vertical.info.nPos};
    const SIZE size{std::min<LONG>(client.right, getWidth() - position.x),
                    std::min<LONG>(client.bottom, getHeight() - position.y)};
    // A position at or past the picture's edge leaves cx or cy at 0 or less, and nothing is
    // copied.
    if (size.cx > 0 && size.cy > 0) qelBitmap::blit(dc, POINT{0, 0}, size, position, SRCCOPY);
}

void qelBitmapDlg::repaint() {
    // Painted with the next WM_PAINT: a run of changes (a resize, new bars, a new picture) costs one
    // transfer of the picture, not one each.
    InvalidateRect(window_, nullptr, FALSE);
}

// Also called again by editBitmapFormat to lay out a new picture. A negative result from
// toggleMenuCheck leaves fitToClient_ as it was.
void qelBitmapDlg::onInitDialog(HWND window, UINT, WPARAM) {
    RECT client{};
    GetClientRect(window, &client);
    clientWidth_ = client.right;
    clientHeight_ = client.bottom;
    // The bars start at position 0 with the client size, and the third point is capped at 32 per
    // axis (a 20-pixel-high client gives 20).
    stcScrollBarHV::initialize(window, POINT{0, 0}, POINT{clientWidth_, clientHeight_},
                               POINT{std::min(clientWidth_, 32), std::min(clientHeight_, 32)}, POINT{0, 0},
                               TRUE);
    const int checked = toggleMenuCheck(window, ID_BITMAP_FIT_IMAGE_TO_CLIENT, fitToClient_);
    if (checked >= 0) fitToClient_ = checked;
    if (fitToClient_ != 0) {
        stcScrollBarHV::show(false, false);
    } else {
        updateScrollBars();
    }
    repaint();
    // Comes last: it sets resizing_ so that the WM_SIZE caused by its SetWindowPos does not
    // recompute the bars.
    fitClientToImage();
}

// The base procedure calls this only for the window's own bars (lParam 0).
void qelBitmapDlg::onScroll(UINT message, int code) {
    stcScrollBarHV::scroll(message, code);
    repaint();
}

void qelBitmapDlg::onSize(WPARAM, int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    // A stretched picture covers any new client size, so only a repaint is needed; otherwise the
    // bars depend on the new size.
    if (fitToClient_ != 0) {
        repaint();
    } else {
        updateScrollBars();
    }
}

// Returns at once while fitClientToImage is resizing. The bands: a picture of 300x200 in a 500x400
// client needs no bars, so {300,0,500,400} and {0,200,300,400} are filled; the right strip already
// covers the corner.
void qelBitmapDlg::updateScrollBars() {
    if (resizing_ != 0) return;
    const SIZE picture = getSize();
    const SIZE client{clientWidth_, clientHeight_};
    const Needed needed = stcScrollBarHV::neededBars(picture, client);
    stcScrollBarHV::show(needed.horizontal, needed.vertical);
    {
        qelPaint paint(window_, false);
        if (!needed.horizontal) paint.fillRect(background_, RECT{picture.cx, 0, clientWidth_, clientHeight_});
        if (!needed.vertical) paint.fillRect(background_, RECT{0, picture.cy, picture.cx, clientHeight_});
    }
    stcScrollBarHV::setRange(picture, SIZE{clientWidth_, clientHeight_});
}

// When the menu item gives no answer (negative), -1 flips the current state and any other value
// sets it on when nonzero, e.g. -1 with fitToClient_ 1 gives 0.
void qelBitmapDlg::fitImageToClient(int state) {
    const int checked = toggleMenuCheck(window_, ID_BITMAP_FIT_IMAGE_TO_CLIENT, state);
    if (checked >= 0) {
        fitToClient_ = checked;
    } else {
        fitToClient_ = state < 0 ? !fitToClient_ : state != 0;
    }
    if (fitToClient_ != 0) {
        stcScrollBarHV::show(false, false);
    } else {
        updateScrollBars();
    }
    repaint();
}

// The frame's thickness is the window size minus the client size, e.g. a 520x460 window around a
// 500x400 client gives 20x60, so a 640x480 picture asks for 660x540. The position is reset and the
// bars are hidden first so that the whole client shows the picture from its origin.
void qelBitmapDlg::fitClientToImage() {
    resizing_ = 1;
    stcScrollBarHV::setPos(POINT{0, 0}, TRUE);
    stcScrollBarHV::show(false, false);
    RECT frame{};
    GetWindowRect(window_, &frame);
    const int frameWidth = (frame.right - frame.left) - clientWidth_;
    const int frameHeight = (frame.bottom - frame.top) - clientHeight_;
    SetWindowPos(window_, nullptr, 0, 0, getWidth() + frameWidth, getHeight() + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
    resizing_ = 0;
}

// Returns false on a cancelled dialog, an empty title or a failed load. The old client is cleared
// before the resize so that no part of a larger earlier picture stays visible.
bool qelBitmapDlg::openImage() {
    if (!stcOPENFILENAME::chooseOpenFile(window_)) return false;
    char path[kFileNameBytes] = {};
    if (stcOPENFILENAME::getFileTitle(path)[0] == '\0') return false;
    // A file that is no bitmap (the filter offers .gif too) leaves the picture as it was.
    if (!qelBitmap::load(path)) return false;
    {
        qelPaint paint(window_, false);
        paint.fillRect(background_, RECT{0, 0, clientWidth_, clientHeight_});
    }
    fitClientToImage();
    return true;
}

// Goes through the virtual writeImageFile, so a derived window decides how the file is written.
bool qelBitmapDlg::saveImageAs() {
    if (!stcOPENFILENAME::chooseSaveFile(window_)) return false;
    char path[kFileNameBytes] = {};
    if (stcOPENFILENAME::getFileTitle(path)[0] == '\0') return false;
    return writeImageFile(path);
}

bool qelBitmapDlg::writeImageFile(const char* path) {
    return qelBitmap::saveBmp(path);
}

// bmType and bmBits are cleared so that the copy carries no pointer into the current picture's
// bits. The options dialog writes the copy back in its onOK, and any result other than IDOK
// (Cancel, or 0 or less on a failed creation) leaves the picture untouched.
bool qelBitmapDlg::editBitmapFormat() {
    BITMAP header = getHeader();
    header.bmType = 0;
    header.bmBits = nullptr;
    stcDialogParm record(nullptr, 1, bitmapOptionsToolTips, tooltipsEnabled_);
    record.data = &header;
    if (createDialog(instance_, IDD_BITMAP_OPTIONS, window_, qelDialogProcedure<qelBitmapOptionsDlg>, 1,
                     &record) != IDOK)
        return false;
    if (!qelBitmap::createForWindow(window_, header)) {
        // A size within the fields' ranges can still be more than the system makes a picture of.
        char text[256];
        std::snprintf(text, sizeof text,
                      "The system cannot make a picture of %ld x %ld pixels at %u bits per pixel; the "
                      "picture is as it was.",
                      static_cast<long>(header.bmWidth), static_cast<long>(header.bmHeight),
                      static_cast<unsigned>(header.bmBitsPixel));
        MessageBoxA(window_, text, "Bitmap Options Error", MB_TASKMODAL | MB_ICONWARNING);
        return false;
    }
    qelBitmap::fill(RGB(0, 0, 0));
    // Takes the new picture's size into the bars and the window size.
    onInitDialog(window_, WM_INITDIALOG, 0);
    return true;
}

INT_PTR qelBitmapDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return bitmapDialogProc(window, message, wParam, lParam).result;
}

// When the base reports `closed` the object may already be deleted, so it returns before any
// member is touched. The menu commands reach the switch because the base answers them with closed
// unset, since they are not the OK or Cancel control.
qelDialog::BaseResult qelBitmapDlg::bitmapDialogProc(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) return base;
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
            case ID_BITMAP_FORMAT:
                editBitmapFormat();
                break;
            case ID_BITMAP_OPEN:
                openImage();
                break;
            case ID_BITMAP_SAVE_AS:
                saveImageAs();
                break;
            case ID_BITMAP_FIT_IMAGE_TO_CLIENT:
                fitImageToClient(-1);
                break;
            case ID_BITMAP_FIT_CLIENT_TO_IMAGE:
                fitClientToImage();
                break;
            default:  // "&New" and "&Save" have no action
                break;
        }
    }
    return base;
}

// header_ points at the opener's local BITMAP, which outlives this modal dialog.
qelBitmapOptionsDlg::qelBitmapOptionsDlg(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record),
      header_(record != nullptr ? static_cast<BITMAP*>(record->data) : nullptr),
      brush_(CreateSolidBrush(kOptionsBlue)) {}

qelBitmapOptionsDlg::~qelBitmapOptionsDlg() {
    if (brush_ != nullptr) DeleteObject(brush_);
}

// Statics get white text on the blue brush; every other control colour goes to the base.
HBRUSH qelBitmapOptionsDlg::onCtlColor(HWND control, HDC context, UINT message) {
    if (message != WM_CTLCOLORSTATIC) return qelDialogTT::onCtlColor(control, context, message);
    SetBkColor(context, kOptionsBlue);
    SetTextColor(context, RGB(255, 255, 255));
    return brush_;
}

// Without a header each field shows 0; bmBitsPixel is a WORD, hence %u.
void qelBitmapOptionsDlg::onInitDialog(HWND window, UINT, WPARAM) {
    for (int id : {IDC_BITMAP_WIDTH, IDC_BITMAP_HEIGHT, IDC_BITMAP_BITS})
        makeUnicodeEdit(GetDlgItem(window, id));
    char text[32];
    if (header_ == nullptr) {
        for (int id : {IDC_BITMAP_WIDTH, IDC_BITMAP_HEIGHT, IDC_BITMAP_BITS}) {
            std::snprintf(text, sizeof(text), "%d", 0);
            SetDlgItemTextA(window, id, text);
        }
        return;
    }
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>(header_->bmWidth));
    SetDlgItemTextA(window, IDC_BITMAP_WIDTH, text);
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>(header_->bmHeight));
    SetDlgItemTextA(window, IDC_BITMAP_HEIGHT, text);
    std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(header_->bmBitsPixel));
    SetDlgItemTextA(window, IDC_BITMAP_BITS, text);
}

// With no header there is nothing to write back, so OK is accepted. Fields are checked in table
// order against [1, maximum], and each accepted value goes into numbers_[i]. Example: "40" in the
// bits field is refused (maximum 32), the field shows the current depth again, and WM_NEXTDLGCTL
// with TRUE moves the focus to that handle.
bool qelBitmapOptionsDlg::readNumbers() {
    if (header_ == nullptr) return true;
    const long shown[] = {header_->bmWidth, header_->bmHeight, header_->bmBitsPixel};
    for (std::size_t i = 0; i < std::size(kBitmapNumbers); ++i) {
        const BitmapNumber& number = kBitmapNumbers[i];
        HWND field = getDlgItem(number.control);
        const std::string problem =
            bitmapNumberCheck != nullptr
                ? bitmapNumberCheck(typedText(field), 1, number.maximum, number.unit, numbers_[i])
                : "cannot be read without the program's check of numbers";
        if (problem.empty()) continue;
        showRequirementError(window_, number.name, problem.c_str());
        // The field shows the picture's value again, ready to be typed over.
        setTypedText(field, std::to_string(shown[i]).c_str());
        SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
        return false;
    }
    return true;
}

INT_PTR qelBitmapOptionsDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A value that is no number in its range keeps the dialog open.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !readNumbers()) return 0;
    return qelDialogTT::dialogProc(window, message, wParam, lParam);
}

// The checked maximum of 32 lets the depth fit the WORD field; bmWidthBytes is recomputed because
// the row size follows from width and depth.
void qelBitmapOptionsDlg::onOK() {
    if (header_ == nullptr) return;
    header_->bmWidth = numbers_[0];
    header_->bmHeight = numbers_[1];
    header_->bmBitsPixel = static_cast<WORD>(numbers_[2]);
    header_->bmWidthBytes = computeBitmapWidthBytes(header_->bmWidth, header_->bmBitsPixel);
}
