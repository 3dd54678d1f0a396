/*
 * Drives a settings list view from tests the way a user would, then reads back what it shows.
 * Clicks reach the list's parent as WM_NOTIFY messages, cell edits go through the list's label
 * editor (found with LVM_GETEDITCONTROL) and its Return key, and choices go through a drop-down
 * child looked up by kListViewComboId. The editing and choosing helpers pump messages until the
 * editor or drop-down has closed, so callers can read cells straight afterwards. Warnings are
 * checked through a DialogAnswerer whose callback records the row while the box is up, and modal
 * dialogs are confirmed from the message loop by pressing OK.
 */
#include "dialogs/SettingsDialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "framework/GuiTestSupport.h"

namespace settingstest {

namespace {

HWND labelEditor(qelListView& list) {
    return reinterpret_cast<HWND>(SendMessageA(list.getWindow(), LVM_GETEDITCONTROL, 0, 0));
}

// Fills hwndFrom and idFrom from the list's own window and control id, so the parent handles the
// notification as one from the list; callers set only the code and their structure's own fields.
void send(qelListView& list, NMHDR& header) {
    HWND control = list.getWindow();
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    SendMessageA(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

}  // namespace

void notifyClick(qelListView& list, int row, int column, UINT code) {
    // Zero-initialised, so every field but the code, item and subitem is empty.
    NMITEMACTIVATE click = {};
    click.hdr.code = code;
    click.iItem = row;
    click.iSubItem = column;
    send(list, click.hdr);
}

bool takeArmedEdit(qelListView& list) {
    const HWND window = list.getWindow();
    // A click-started edit waits in a parent timer whose id is the list's control id; killing that
    // timer both reports whether one was set and keeps the edit from starting.
    return KillTimer(GetParent(window), static_cast<UINT_PTR>(GetDlgCtrlID(window))) != FALSE;
}

void editCell(qelListView& list, int row, const char* text) {
    notifyClick(list, row, 1);
    // The edit starts once a double click can no longer follow, inside the timer's message: the editor
    // is looked for after each message, since the next one may close it again (in a view that does not
    // show, the main window takes the keyboard, and with it the editor's focus, when it next settles
    // it).
    if (!guitest::pumpUntilAfterAnyMessage([&] { return labelEditor(list) != nullptr; })) {
        ADD_FAILURE() << "No editor opened on row " << row;
        return;
    }
    HWND editor = labelEditor(list);
    SetWindowTextA(editor, text);
    // Return commits the text; the pumps below wait for the editor to go and then run what the
    // commit posted, so the cell can be read at once.
    SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
    guitest::pumpUntil([&] { return labelEditor(list) == nullptr; });
    guitest::pumpPending();
}

namespace {

// The edit of the cell started at once; its editor, or none (a failure).
HWND startEditDirectly(qelListView& list, int row, int column) {
    // The column is set first because editCell takes only the row.
    list.setEditingCell(row, column);
    SetFocus(list.getWindow());
    list.editCell(row);
    HWND editor = labelEditor(list);
    if (editor == nullptr) ADD_FAILURE() << "No editor opened on row " << row;
    return editor;
}

}  // namespace

void editCellDirectly(qelListView& list, int row, int column, const char* text) {
    HWND editor = startEditDirectly(list, row, column);
    if (editor == nullptr) return;
    SetWindowTextA(editor, text);
    SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
    guitest::pumpUntil([&] { return labelEditor(list) == nullptr; });
    guitest::pumpPending();
}

void enterIntoCell(qelListView& list, int row, int column, const std::wstring& text, Entry entry) {
    HWND editor = startEditDirectly(list, row, column);
    if (editor == nullptr) return;
    EXPECT_TRUE(IsWindowUnicode(editor)) << "the editor of row " << row << " is a narrow window";
    // Selecting everything makes the typed or pasted text replace the old value instead of being
    // inserted into it.
    SendMessageW(editor, EM_SETSEL, 0, -1);
    if (entry == Entry::kPasted) {
        EXPECT_TRUE(guitest::pasteText(editor, text));
    } else {
        // Posted, so the characters and the Return after them are handled in order once the pump
        // below runs.
        guitest::postTypedText(editor, text);
    }
    guitest::postKey(editor, VK_RETURN);
    guitest::pumpUntil([&] { return labelEditor(list) == nullptr; });
    guitest::pumpPending();
}

std::wstring wideOf(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    // A null buffer asks only for the length; for example, the two bytes of "é" give 1. Empty or
    // invalid input gives 0 and an empty result.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
    return wide;
}

HWND dropDown(qelListView& list) {
    return GetDlgItem(list.getWindow(), kListViewComboId);
}

namespace {

// Click on the row's value: the drop-down that opens, or none (a failure).
HWND openDropDown(qelListView& list, int row) {
    notifyClick(list, row, 1);
    // As the editor of editCell.
    if (!guitest::pumpUntilAfterAnyMessage([&] { return dropDown(list) != nullptr; })) {
        ADD_FAILURE() << "No drop-down opened on row " << row;
        return nullptr;
    }
    EXPECT_TRUE(guitest::pumpPosted());
    return dropDown(list);
}

// The key that ends the choice; whether the drop-down closed.
bool closeDropDown(qelListView& list, HWND combo, WPARAM key) {
    SendMessageA(combo, WM_KEYDOWN, key, 0);
    const bool closed = guitest::pumpUntil([&] { return dropDown(list) == nullptr; });
    guitest::pumpPending();
    return closed;
}

}  // namespace

void pickChoice(qelListView& list, int row, int index) {
    HWND combo = openDropDown(list, row);
    if (combo == nullptr) return;
    // A negative index cancels: nothing is selected and Escape closes the list, while Return
    // accepts the selection just set.
    if (index >= 0) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    closeDropDown(list, combo, index >= 0 ? VK_RETURN : VK_ESCAPE);
}

LRESULT shownChoice(qelListView& list, int row) {
    HWND combo = openDropDown(list, row);
    // kNoDropDown stands both for a drop-down that never opened and for one that stayed open.
    if (combo == nullptr) return kNoDropDown;
    const LRESULT shown = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (closeDropDown(list, combo, VK_ESCAPE)) return shown;
    ADD_FAILURE() << "The drop-down on row " << row << " stayed open after Escape";
    return kNoDropDown;
}

void doubleClick(qelListView& list, int row) {
    // Both notifications are sent, so a handler listening for either one reacts.
    notifyClick(list, row, 0, NM_DBLCLK);
    notifyClick(list, row, 0, LVN_ITEMACTIVATE);
}

void pressButton(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    guitest::pumpPending();
}

void confirmModal(const char* caption, bool* seen) {
    confirmModal(caption, seen, nullptr);
}

void confirmModal(const char* caption, bool* seen, std::function<void(qelDialog&)> edit) {
    // The dialog is modal, so it is looked for from the message loop while it is open. Without a
    // window of that caption or its dialog object, seen stays unset for the test to check, and the
    // edit runs before OK.
    fwtest::runFromMessageLoop([caption, seen, edit] {
        HWND dialog = FindWindowA(nullptr, caption);
        qelDialog* object = dialog != nullptr ? getDialogObject(dialog) : nullptr;
        if (object == nullptr) return;
        *seen = true;
        if (edit) edit(*object);
        pressButton(dialog, IDOK);
    });
}

// Expects exactly one message box, with the given text, and returns its caption, or an empty
// string when none was shown.
std::string expectRefused(qelListView& list, const RefusedEdit& edit) {
    SCOPED_TRACE(edit.name);
    guitest::DialogAnswerer answerer;
    RowWhileWarned seen;
    watchRowWhileWarned(answerer, list, edit.row, seen);
    editCell(list, edit.row, edit.text);
    seen.expectShown(edit.cellAfter);
    EXPECT_EQ(cellText(list, edit.row), edit.cellAfter);
    EXPECT_EQ(answerer.boxes().size(), 1u);
    if (answerer.boxes().empty()) return "";
    EXPECT_EQ(answerer.boxes()[0].text, edit.boxText);
    return answerer.boxes()[0].caption;
}

void watchRowWhileWarned(guitest::DialogAnswerer& answerer, qelListView& list, int row,
                         RowWhileWarned& seen) {
    // The list and seen are captured by reference, so both must outlive any box the answerer
    // shows.
    answerer.setWhileShown([&list, row, &seen](const guitest::MessageBoxRecord&) {
        seen.looked = true;
        seen.editorGone = labelEditor(list) == nullptr;
        seen.value = cellText(list, row);
        seen.labelDrawn = cellHasDrawing(list, row, 0);
    });
}

void RowWhileWarned::expectShown(const std::string& valueWritten) const {
    ASSERT_TRUE(looked) << "no warning";
    EXPECT_TRUE(editorGone) << "the editor was still over the row";
    EXPECT_EQ(value, valueWritten);
    EXPECT_TRUE(labelDrawn) << "the row's label was not drawn";
}

bool cellHasDrawing(qelListView& list, int row, int column) {
    HWND control = list.getWindow();
    RECT client = {};
    GetClientRect(control, &client);
    RECT cell = {};
    // On input, LVM_GETSUBITEMRECT takes the subitem index in top and the kind of rectangle in
    // left.
    cell.top = column;
    cell.left = LVIR_LABEL;
    if (SendMessageA(control, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&cell)) == 0 ||
        client.right <= 0 || client.bottom <= 0)
        return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC context = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool drawn = false;
    if (picture != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(context, picture);
        // Draws the client area into the memory bitmap, so the check does not depend on the window
        // being visible.
        SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(context), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        // Inside the grid lines.
        const LONG left = std::max<LONG>(cell.left + 2, 0);
        const LONG right = std::min<LONG>(cell.right - 2, client.right);
        const LONG top = std::max<LONG>(cell.top + 2, 0);
        const LONG bottom = std::min<LONG>(cell.bottom - 2, client.bottom);
        // An empty area reads no pixel and leaves drawn false.
        const std::uint32_t first = top < bottom && left < right ? pixels[top * client.right + left] : 0;
        for (LONG y = top; y < bottom && !drawn; ++y)
            for (LONG x = left; x < right && !drawn; ++x) drawn = pixels[y * client.right + x] != first;
        SelectObject(context, old);
    }
    if (picture != nullptr) DeleteObject(picture);
    DeleteDC(context);
    return drawn;
}

std::string cellText(qelListView& list, int row) {
    return list.getCellText(row, 1);
}

void expectCells(qelListView& list, std::initializer_list<ShownCell> cells) {
    for (const ShownCell& cell : cells) EXPECT_EQ(cellText(list, cell.row), cell.text) << "row " << cell.row;
}

std::string floatText(double value) {
    char text[64];
    // The value is rounded to float first, then printed with seven decimals: 0.1 gives
    // "0.1000000".
    std::snprintf(text, sizeof text, "%.7f", static_cast<float>(value));
    return text;
}

std::string doubleText(double value) {
    char text[64];
    // Fifteen significant digits, trailing zeros dropped: 0.1 gives "0.1" and 1e20 gives "1e+20".
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::pair<COLORREF, COLORREF> cellColours(qelListView& list, int row, int column) {
    NMLVCUSTOMDRAW draw = {};
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    draw.iSubItem = column;
    // An unlikely colour marks "unchanged": if the handler sets no colours, both values come back
    // as RGB(1, 2, 3).
    draw.clrText = RGB(1, 2, 3);
    draw.clrTextBk = RGB(1, 2, 3);
    send(list, draw.nmcd.hdr);
    return {draw.clrText, draw.clrTextBk};
}

}  // namespace settingstest
