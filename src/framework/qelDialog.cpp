/*
 * Binds dialog windows to C++ objects through a pointer cell whose address is kept in the window's
 * user data. The constructor fills the cell, getDialogObject reads it, and WM_DESTROY in
 * baseDialogProc empties it and deletes the object. baseDialogProc turns raw messages into the
 * virtual on-handlers and reports through BaseResult whether the window closed. createDialog
 * starts modal or modeless windows from a resource, and showLastError turns GetLastError into a
 * message box.
 */
#include "framework/qelDialog.h"

#include <cstdio>
#include <cstring>

#include "framework/Rectangles.h"
#include "framework/qelDialogTT.h"
#include "framework/qelPaint.h"

namespace {

constexpr COLORREF kFrameLight = RGB(255, 255, 255);
constexpr COLORREF kFrameDark = RGB(0, 0, 0);

// Class names longer than the 32-character buffer are truncated and then never match.
bool hasClass(HWND window, const char* className) {
    char name[33] = {};
    return GetClassNameA(window, name, sizeof(name)) > 0 && std::strcmp(name, className) == 0;
}

// lParam carries the qelPaint of onPaint. Edits get a sunken frame, statics a sunken or raised one
// by style bits, list views a raised one, and buttons a raised one only with a style bit; other
// classes get none. Returning TRUE keeps the enumeration going.
BOOL CALLBACK drawChildFramesProc(HWND child, LPARAM lParam) {
    qelPaint& paint = *reinterpret_cast<qelPaint*>(lParam);
    char name[33] = {};
    if (GetClassNameA(child, name, sizeof(name)) == 0) return TRUE;
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (std::strcmp(name, "Edit") == 0) {
        paint.drawSunkenChildFrame(child);
    } else if (std::strcmp(name, "Static") == 0) {
        if (style & 0xE) {
            paint.drawSunkenChildFrame(child);
        } else {
            paint.drawRaisedChildFrame(child);
        }
    } else if (std::strcmp(name, "SysListView32") == 0) {
        paint.drawRaisedChildFrame(child);
    } else if (std::strcmp(name, "Button") == 0 && (style & 0x2)) {
        paint.drawRaisedChildFrame(child);
    }
    return TRUE;
}

}  // namespace

// cell, modal and reserved belong to the base struct, so they are set in the body rather than in
// this constructor's initialiser list.
stcDialogParm::stcDialogParm(qelDialog** objectCell, int isModal, stcToolTipEntry* toolTipTable,
                             int toolTipsOn)
    : tooltips(toolTipsOn), tooltipTable(toolTipTable) {
    cell = objectCell;
    modal = isModal;
    reserved = 0;
}

// Example: an opener passing &myDialog finds myDialog == this afterwards, and the window's user
// data holds &myDialog.
qelDialog::qelDialog(HWND window, const stcDialogParm* record)
    : instance_(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE))),
      window_(window),
      modal_(record ? record->modal : 0) {
    cell_ = record && record->cell ? record->cell : &ownCell_;
    *cell_ = this;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cell_));
}

qelDialog::~qelDialog() {
    // Normally WM_DESTROY has unbound the window already; an object deleted while its window lives
    // must not leave the window pointing at it.
    if (cell_) {
        if (*cell_ == this) *cell_ = nullptr;
        if (IsWindow(window_) &&
            GetWindowLongPtrA(window_, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(cell_)) {
            SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        }
    }
    ownCell_ = nullptr;
}

char* qelDialog::getClassName(char* buffer, int size) {
    if (!buffer) return nullptr;
    return GetClassNameA(window_, buffer, size) > 0 ? buffer : nullptr;
}

// If the class name cannot be read, the lookup runs with an empty name.
BOOL qelDialog::getClassInfo(WNDCLASSEXA* info) {
    char name[256] = {};
    getClassName(name, sizeof(name));
    info->cbSize = sizeof(WNDCLASSEXA);
    return GetClassInfoExA(instance_, name, info);
}

int qelDialog::getDialogId() {
    return static_cast<int>(GetWindowLongPtrA(window_, GWL_ID));
}

BOOL qelDialog::setWindowText(const char* text) {
    return SetWindowTextA(window_, text);
}

BOOL qelDialog::closeDialog(INT_PTR result) {
    if (modal_) return EndDialog(window_, result > 0 ? result : IDCANCEL);
    return DestroyWindow(window_);
}

// The stock brush is not created here, so no caller has to free it.
HBRUSH qelDialog::onCtlColor(HWND control, HDC context, UINT message) {
    if (message != WM_CTLCOLORSTATIC || !hasClass(control, "Static")) return nullptr;
    SetBkColor(context, RGB(0, 0, 0));
    SetTextColor(context, RGB(255, 255, 255));
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

void qelDialog::onPaint() {
    qelPaint paint(window_, true, kFrameLight, kFrameDark);
    paint.drawRaisedRectFrame(getWindowOrClientRect(window_, static_cast<int>(RectKind::Client)));
    EnumChildWindows(window_, drawChildFramesProc, reinterpret_cast<LPARAM>(&paint));
}

void qelDialog::onInitDialog(HWND, UINT, WPARAM) {}
void qelDialog::onScroll(UINT, int) {}
void qelDialog::onSize(WPARAM, int, int) {}
void qelDialog::onOK() {}
void qelDialog::onCancel() {}

// Acts only on WM_DESTROY of a window whose object is this, for a non-null child without tooltips.
// Flag bit 1 frees the child; otherwise only its destructor runs and the memory stays with its
// owner.
void qelDialog::onChildDestroy(UINT event, HWND window, qelDialogTT* child, int flags) {
    if (event != WM_DESTROY || getDialogObject(window) != this || !child || child->tooltipsEnabled() != 0)
        return;
    if (flags & 1) {
        delete child;
    } else {
        child->~qelDialogTT();
    }
}

INT_PTR qelDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return baseDialogProc(window, message, wParam, lParam).result;
}

qelDialog::BaseResult qelDialog::baseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            onInitDialog(window, message, wParam);
            return {0, false};
        // The steps run in this order: the parent is told, the cell and user data are cleared, and
        // cell_ is nulled so that the destructor does not unbind again; after the delete no member
        // may be used, hence `closed`.
        case WM_DESTROY: {
            // Only a real parent hears of it: a broadcast would wait on every top-level window of the
            // session, hung ones included.
            if (HWND parent = GetParent(window)) {
                SendMessageA(parent, WM_PARENTNOTIFY, WM_DESTROY, reinterpret_cast<LPARAM>(window));
            }
            if (auto** cell = reinterpret_cast<qelDialog**>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
                *cell = nullptr;
            }
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            cell_ = nullptr;
            delete this;
            return {0, true};
        }
        case WM_SIZE:
            onSize(wParam, LOWORD(lParam), HIWORD(lParam));
            return {0, false};
        case WM_PAINT:
        case WM_SYNCPAINT:
            onPaint();
            return {0, false};
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // Only the dialog's own OK or Cancel control ends it; in a dialog without one, GetDlgItem
            // gives none and a command naming no control (Escape, WM_CLOSE, a menu) matches.
            if ((id == IDOK || id == IDCANCEL) && reinterpret_cast<HWND>(lParam) == GetDlgItem(window, id)) {
                if (id == IDOK) {
                    onOK();
                } else {
                    onCancel();
                }
                // The handler may have closed the window itself.
                if (getDialogObject(window) == this) closeDialog(id);
                return {1, true};
            }
            return {0, false};
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            // lParam 0 means the window's own scroll bar rather than a scroll-bar control.
            if (lParam == 0) onScroll(message, LOWORD(wParam));
            return {0, false};
        default:
            // A dialog procedure answers the control-colour messages with the brush itself.
            if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
                return {reinterpret_cast<INT_PTR>(onCtlColor(reinterpret_cast<HWND>(lParam),
                                                             reinterpret_cast<HDC>(wParam), message)),
                        false};
            }
            return {0, false};
    }
}

BOOL qelDialog::bringToTop() const {
    return SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

qelDialog* getDialogObject(HWND window) {
    auto** cell = reinterpret_cast<qelDialog**>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return cell ? *cell : nullptr;
}

// The id is cut to 16 bits for MAKEINTRESOURCEA. A modal result of -1 or 0 means the box was not
// created, and the handle returned for a modeless window keeps only its low 32 bits.
int createDialog(HINSTANCE instance, int resourceId, HWND parent, DLGPROC procedure, int modal,
                 stcDialogParm* record) {
    const WORD id = static_cast<WORD>(resourceId & 0xFFFF);
    if (modal) {
        const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(id), parent, procedure,
                                               reinterpret_cast<LPARAM>(record));
        if (result <= 0) showLastError();
        return static_cast<int>(result);
    }
    HWND window = CreateDialogParamA(instance, MAKEINTRESOURCEA(id), parent, procedure,
                                     reinterpret_cast<LPARAM>(record));
    if (!window) {
        showLastError();
        return 0;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return static_cast<int>(reinterpret_cast<uintptr_t>(window) & 0xFFFFFFFFu);
}

void showLastError() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast of &text; LocalFree releases it. When no text comes back, "Error" and the code are
    // shown instead.
    FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
    char fallback[32];
    if (!text) std::snprintf(fallback, sizeof(fallback), "Error %lu", static_cast<unsigned long>(code));
    MessageBoxA(nullptr, text ? text : fallback, "Error", MB_ICONINFORMATION);
    if (text) LocalFree(text);
}
