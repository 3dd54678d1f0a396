/*
 * Lays out a dialog template word by word in memory, creates a modeless dialog from it, and wraps
 * its list view in qelListView. The dialog procedure receives no instance data, so a file-level
 * pointer to the live Dialog lets it reach the list, the companion id, the read-only flags and the
 * test's callbacks. Only one Dialog can be served at a time. countPaintsFor pumps messages after
 * creation and destruction so that pending work is handled before a test looks.
 */
#include "framework/ListViewTestDialog.h"

namespace listview_test {

namespace {

// Set in the constructor before the dialog exists and cleared in the destructor; while it or its
// list is null, the procedure passes every message on.
Dialog* current = nullptr;

// Widens each byte to one WORD, which is the UTF-16 form for ASCII text, and then adds the
// terminating zero.
void appendString(std::vector<WORD>& words, const char* text) {
    for (const char* c = text; *c != '\0'; ++c)
        words.push_back(static_cast<WORD>(static_cast<unsigned char>(*c)));
    words.push_back(0);
}

// Each item template must start on a DWORD boundary; at 2 bytes a word, an odd count gets one pad
// word.
void alignDword(std::vector<WORD>& words) {
    if (words.size() % 2 != 0) words.push_back(0);
}

void appendItem(std::vector<WORD>& words, DWORD style, short x, short y, short cx, short cy, WORD id,
                const char* className) {
    alignDword(words);
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    const WORD* raw = reinterpret_cast<const WORD*>(&item);
    // The packed item header is 18 bytes, so 9 words are copied.
    words.insert(words.end(), raw, raw + sizeof item / sizeof(WORD));
    appendString(words, className);
    words.push_back(0);  // no title
    words.push_back(0);  // no creation data
}

std::vector<WORD> buildTemplate() {
    std::vector<WORD> words;
    DLGTEMPLATE head = {};
    head.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    // Must match the number of appendItem calls below, which is two.
    head.cdit = 2;
    head.x = 10;
    head.y = 10;
    head.cx = 200;
    head.cy = 160;
    const WORD* raw = reinterpret_cast<const WORD*>(&head);
    words.insert(words.end(), raw, raw + sizeof head / sizeof(WORD));
    words.push_back(0);  // no menu
    words.push_back(0);  // default class
    appendString(words, "List view test");
    // The point size that DS_SETFONT requires, followed by the typeface name.
    words.push_back(8);
    appendString(words, "Arial");
    appendItem(words,
               LVS_REPORT | LVS_EDITLABELS | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 4,
               164, 120, kListId, "SysListView32");
    appendItem(words, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 4, 130, 164, 12, kCompanionId, "Edit");
    return words;
}

INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM, LPARAM lParam) {
    // FALSE leaves every other message to the dialog manager's default handling.
    if (message != WM_NOTIFY || current == nullptr || current->list == nullptr) return FALSE;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom != static_cast<UINT_PTR>(kListId)) return FALSE;
    // qelListView sees the notification first; the test's begin-edit callback runs only when
    // onNotify returned 0, and its value then becomes the result.
    int result = current->list->onNotify(header, current->companionId, current->readOnlyFlags);
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    if (header->code == LVN_BEGINLABELEDITA && result == 0 && current->onBeginEdit)
        result = current->onBeginEdit(info);
    if (header->code == LVN_ENDLABELEDITA && current->onEndEdit) current->onEndEdit(info);
    return setDialogNotifyResult(window, header, result);
}

}  // namespace

Dialog::Dialog() {
    // Set before creation, but messages during creation are still ignored because list is not yet
    // assigned.
    current = this;
    const std::vector<WORD> words = buildTemplate();
    window =
        CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(words.data()),
                                   nullptr, dialogProcedure, 0);
    list = std::make_unique<qelListView>(window, kListId);
    countPaintsFor(20);
}

Dialog::~Dialog() {
    // The wrapper is destroyed before the window it refers to.
    list.reset();
    DestroyWindow(window);
    current = nullptr;
    countPaintsFor(10);
}

void Dialog::click(int row, int column) {
    NMITEMACTIVATE activate = {};
    activate.hdr.hwndFrom = list->getWindow();
    activate.hdr.idFrom = kListId;
    activate.hdr.code = NM_CLICK;
    activate.iItem = row;
    activate.iSubItem = column;
    // Sent to the dialog, not to the list, so the notification reaches dialogProcedure as the
    // control's own would.
    SendMessageA(window, WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&activate));
}

void Dialog::editLabel(int row) {
    SetFocus(list->getWindow());
    list->editCell(row);
}

HWND Dialog::findChild(const char* className) const {
    HWND child = FindWindowExA(list->getWindow(), nullptr, className, nullptr);
    // Only a visible child counts, for example the label-edit box while an edit is open.
    return child != nullptr && IsWindowVisible(child) ? child : nullptr;
}

int countPaintsFor(int ms) {
    int paints = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_PAINT) ++paints;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const DWORD elapsed = GetTickCount() - start;
        // Unsigned subtraction stays right across a tick-count wrap; with ms 20 and elapsed 7, the
        // wait below lasts up to 13 ms or until input arrives.
        if (elapsed >= static_cast<DWORD>(ms)) return paints;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms) - elapsed, QS_ALLINPUT);
    }
}

}  // namespace listview_test
