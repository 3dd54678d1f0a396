#include "framework/TypedText.h"

#include <vector>

#include "framework/FileNameProvider.h"

namespace {

// The narrow procedure of an edit made Unicode, kept on the window itself: an edit of a dialog lives as
// long as the dialog, and several may be made so at once.
const wchar_t kNarrowProcedure[] = L"QuillonNarrowEditProcedure";

LRESULT CALLBACK unicodeEditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto saved = reinterpret_cast<WNDPROC>(GetPropW(window, kNarrowProcedure));
    if (saved == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
        RemovePropW(window, kNarrowProcedure);
    }
    return CallWindowProcW(saved, window, message, wParam, lParam);
}

}  // namespace

std::string typedText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring wide;
    if (length > 0) {
        std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
        const int copied = GetWindowTextW(window, buffer.data(), length + 1);
        wide.assign(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
    }
    const FileNameConversions& conversions = fileNameConversions();
    if (conversions.toName != nullptr) return conversions.toName(wide, CP_ACP, nullptr);
    std::string text;
    for (wchar_t letter : wide) text += letter < 0x80 ? static_cast<char>(letter) : '?';
    return text;
}

void setTypedText(HWND window, const char* text) {
    const FileNameConversions& conversions = fileNameConversions();
    if (conversions.toWide == nullptr) {
        SetWindowTextA(window, text);
        return;
    }
    SetWindowTextW(window, conversions.toWide(text != nullptr ? text : "", CP_ACP).c_str());
}

bool makeUnicodeEdit(HWND edit) {
    if (edit == nullptr || !IsWindow(edit)) return false;
    if (IsWindowUnicode(edit)) return true;
    // Set before the procedure changes: the first message to the new one finds it.
    const LONG_PTR narrow = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    SetPropW(edit, kNarrowProcedure, reinterpret_cast<HANDLE>(narrow));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(unicodeEditProcedure));
    return true;
}
