#include "framework/qelListView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/TypedText.h"

const char* const listViewOutputFormats[kCellKindCount] = {"%s", "%d",  "%hd", "%hu",  "%d",
                                                           "%u", "%ld", "%lu", "%.7f", "%.15g"};
const char* const listViewInputFormats[kCellKindCount] = {"%s", "%d",  "%hd", "%hu", "%d",
                                                          "%u", "%ld", "%lu", "%f",  "%lf"};

namespace {

// Shared by every list of the program: one edit at a time on the GUI thread.
char cellBuffer[kListViewCellBufferSize];
RECT labelEditRect;
WNDPROC savedEditLabelProc = nullptr;
HWND labelEditor = nullptr;
// Escape was pressed in the label editor of the edit in progress.
bool labelEditEscaped = false;
char emptyLabelText[1] = "";
// The editor's text as the program takes it, handed to the dialog in the end notification in place of
// the control's own narrow copy.
std::string editedText;

// A dialog tests an edited value inside the end notification, while the control still keeps the
// label editor: until that returns, the row is drawn as being edited (its label blank, the typed text
// over the value). A warning about the value therefore waits until the editor is gone, so that the
// row shows the value written back, and its label, while the box is up.
struct HeldWarning {
    HWND owner;
    std::string text;
    std::string caption;
};
std::vector<HeldWarning> heldWarnings;
HWND listOfEditorCall = nullptr;  // the list whose label editor's procedure is running, or none
int editorCallDepth = 0;

void showWarning(HWND owner, const char* text, const char* caption) {
    if (editorCallDepth > 0 && owner != nullptr && owner == listOfEditorCall) {
        heldWarnings.push_back({owner, text, caption});
        return;
    }
    MessageBoxA(owner, text, caption, MB_TASKMODAL | MB_ICONWARNING);
}

void showHeldWarnings() {
    std::vector<HeldWarning> warnings;
    warnings.swap(heldWarnings);
    for (const HeldWarning& warning : warnings)
        MessageBoxA(IsWindow(warning.owner) ? warning.owner : nullptr, warning.text.c_str(),
                    warning.caption.c_str(), MB_TASKMODAL | MB_ICONWARNING);
}

// The drop-down editor.
struct ComboEdit {
    HWND combo = nullptr;
    HWND list = nullptr;
    WNDPROC savedComboProc = nullptr;
    WNDPROC savedListProc = nullptr;
    int initialIndex = -1;
    int row = -1;
    bool finishing = false;  // the end has been asked for once
};
ComboEdit comboEdit;

// Posted to the list while a drop-down is over one of its cells: wParam 1 commits, 0 cancels. The end
// runs from the list's procedure, never inside the drop-down's own, which the end destroys.
const UINT kFinishComboEdit = WM_USER + 0x7F1;

constexpr int kColumnPadding = 12;

int finishComboEdit() {
    if (comboEdit.combo == nullptr) return -1;
    const ComboEdit ending = comboEdit;
    // The original procedures go back before the state is forgotten: the subclass procedures
    // need the saved ones for every message they pass on.
    SetWindowLongPtrW(ending.combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ending.savedComboProc));
    if (IsWindow(ending.list))
        SetWindowLongPtrW(ending.list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ending.savedListProc));
    comboEdit = ComboEdit();
    const int index = static_cast<int>(SendMessageA(ending.combo, CB_GETCURSEL, 0, 0));
    const bool hadFocus = GetFocus() == ending.combo;
    DestroyWindow(ending.combo);
    if (IsWindow(ending.list)) {
        if (hadFocus) SetFocus(ending.list);
        InvalidateRect(ending.list, nullptr, TRUE);
    }
    return index;
}

void requestComboEnd(bool commit) {
    if (comboEdit.combo == nullptr || comboEdit.finishing) return;
    comboEdit.finishing = true;
    PostMessageA(comboEdit.list, kFinishComboEdit, commit ? 1 : 0, 0);
}

// Tells the list's dialog that the edit of the cell ended, as the label editor would have.
void notifyComboEnd(HWND list, bool commit) {
    const int index = static_cast<int>(SendMessageA(comboEdit.combo, CB_GETCURSEL, 0, 0));
    char text[kListViewCellBufferSize] = "";
    if (commit && index >= 0) {
        const LRESULT length = SendMessageA(comboEdit.combo, CB_GETLBTEXTLEN, index, 0);
        if (length >= 0 && length < kListViewCellBufferSize)
            SendMessageA(comboEdit.combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    }
    if (!commit) SendMessageA(comboEdit.combo, CB_SETCURSEL, comboEdit.initialIndex, 0);
    NMLVDISPINFOA info = {};
    info.hdr.hwndFrom = list;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    info.hdr.code = LVN_ENDLABELEDITA;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = comboEdit.row;
    info.item.pszText = commit && index >= 0 ? text : nullptr;
    SendMessageA(GetParent(list), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

LRESULT CALLBACK comboEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC saved = comboEdit.savedComboProc;
    if (saved == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_GETDLGCODE:
            // Enter and Escape belong to the drop-down, not to the dialog's default buttons.
            return CallWindowProcW(saved, window, message, wParam, lParam) | DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                requestComboEnd(false);
                return 0;
            }
            if (wParam == VK_RETURN) {
                // A dropped list commits its highlighted item through CBN_SELENDOK first.
                if (!SendMessageA(window, CB_GETDROPPEDSTATE, 0, 0)) requestComboEnd(true);
                break;
            }
            break;
        case WM_CHAR:
            if (wParam == VK_ESCAPE || wParam == VK_RETURN) return 0;
            break;
        case WM_KILLFOCUS:
            requestComboEnd(false);
            break;
        default:
            break;
    }
    return CallWindowProcW(saved, window, message, wParam, lParam);
}

LRESULT CALLBACK comboListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC saved = comboEdit.savedListProc;
    if (saved == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_COMMAND && comboEdit.combo != nullptr &&
        reinterpret_cast<HWND>(lParam) == comboEdit.combo) {
        if (HIWORD(wParam) == CBN_SELENDOK) requestComboEnd(true);
        if (HIWORD(wParam) == CBN_SELENDCANCEL) requestComboEnd(false);
        return 0;
    }
    if (message == kFinishComboEdit) {
        if (comboEdit.combo != nullptr) notifyComboEnd(window, wParam != 0);
        // A dialog that did not end the drop-down on the notification leaves it to us.
        if (comboEdit.combo != nullptr) finishComboEdit();
        return 0;
    }
    return CallWindowProcW(saved, window, message, wParam, lParam);
}

int columnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
}

void setColumnWidth(HWND list, int column, int width) {
    SendMessageA(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
}

int stringWidth(HWND list, const char* text) {
    return static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text)));
}

// The widths that LVM_GETSTRINGWIDTHA gives, measured on one device context for a whole table
// instead of one per text.
class TextWidths {
  public:
    explicit TextWidths(HWND list)
        : list_(list),
          font_(reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0))),
          dc_(font_ != nullptr ? GetDC(list) : nullptr),
          previous_(dc_ != nullptr ? SelectObject(dc_, font_) : nullptr) {}
    ~TextWidths() {
        if (dc_ == nullptr) return;
        SelectObject(dc_, previous_);
        ReleaseDC(list_, dc_);
    }
    TextWidths(const TextWidths&) = delete;
    TextWidths& operator=(const TextWidths&) = delete;

    int of(const char* text) const {
        if (dc_ == nullptr) return stringWidth(list_, text);
        // Measured in wide text: the list draws its cells in the program's code page (UTF-8 by its
        // manifest), while GDI's narrow calls read bytes in the system's own code page on Windows.
        const int length = static_cast<int>(std::strlen(text));
        if (length == 0) return 0;
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        const int letters = MultiByteToWideChar(CP_ACP, 0, text, length, &wide[0], length);
        SIZE size = {};
        if (letters <= 0 || !GetTextExtentPoint32W(dc_, wide.c_str(), letters, &size)) return 0;
        return static_cast<int>(size.cx);
    }

  private:
    HWND list_;
    HFONT font_;
    HDC dc_;
    HGDIOBJ previous_;
};

int countEntries(const char* const* list) {
    int count = 0;
    while (list != nullptr && list[count] != nullptr) ++count;
    return count;
}

// Ends the label edit that onNotify prepared and that the control will not end itself.
void releaseLabelEditor(HWND list) {
    if (labelEditor != nullptr && savedEditLabelProc != nullptr && IsWindow(labelEditor))
        SetWindowLongPtrW(labelEditor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedEditLabelProc));
    savedEditLabelProc = nullptr;
    labelEditor = nullptr;
    if (list != nullptr) {
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
}

}  // namespace

qelListView::qelListView(HWND dialog, int controlId) : parent_(dialog), list_(GetDlgItem(dialog, controlId)) {
    readClientSize();
    rowsPerPage_ = static_cast<int>(SendMessageA(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
}

qelListView::~qelListView() {
    if (comboEdit.combo != nullptr && comboEdit.list == list_) endComboEdit();
    if (IsWindow(list_)) clear();
}

void qelListView::readClientSize() {
    RECT client = {};
    GetClientRect(list_, &client);
    clientWidth_ = client.right - client.left;
    clientHeight_ = client.bottom - client.top;
}

void qelListView::clear() {
    SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
    while (SendMessageA(list_, LVM_DELETECOLUMN, 0, 0)) {
    }
    columnCount_ = 0;
    rowCount_ = 0;
    readClientSize();
}

void qelListView::fillTable(const char* const* headers, const char* const* const* columns,
                            const char* const* rowLabelNames, const int* rowLabelIndexes) {
    if (headers == nullptr || columns == nullptr || columns[0] == nullptr) return;
    // Without redrawing the control neither paints nor works out its scroll bars per row and cell,
    // also while its dialog is still hidden: it does both once at the end. Only a list whose own
    // style is visible: turning redrawing on again may make a window visible.
    const bool redrawn = (GetWindowLongPtrA(list_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (redrawn) SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
    clear();
    const int headerCount = countEntries(headers);
    const int rows = countEntries(columns[0]);
    const bool labelled = rowLabelNames != nullptr && rowLabelNames[0] != nullptr;

    // Row labels replace the first column array's strings; they are built here and live until the
    // texts are set.
    char(*labels)[96] = nullptr;
    if (labelled) {
        labels = new char[rows > 0 ? rows : 1][96];
        for (int row = 0; row < rows; ++row) {
            const char* name =
                rowLabelIndexes != nullptr ? rowLabelNames[rowLabelIndexes[row]] : rowLabelNames[0];
            std::snprintf(labels[row], sizeof labels[row], "%s %d", name, row);
        }
    }
    // The text of a cell: column 0 from the labels when there are some, else column c from array c;
    // with labels, column c >= 1 from array c.
    const auto cellText = [&](int row, int column) -> const char* {
        const char* text = labelled && column == 0 ? labels[row] : columns[column][row];
        return text != nullptr ? text : "";
    };
    int columnArrays = 0;
    while (columns[columnArrays] != nullptr) ++columnArrays;
    const int shown = std::min(headerCount, columnArrays);

    TextWidths widths(list_);
    for (int column = 0; column < shown; ++column) {
        int width = widths.of(headers[column]);
        for (int row = 0; row < rows; ++row) width = std::max(width, widths.of(cellText(row, column)));
        LVCOLUMNA entry = {};
        entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        entry.fmt = LVCFMT_LEFT;
        entry.cx = width + kColumnPadding;
        entry.pszText = const_cast<char*>(headers[column]);
        entry.iSubItem = column;
        SendMessageA(list_, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&entry));
    }
    columnCount_ = shown;

    // The control copies every text: one message per row with its first cell, one per further cell.
    SendMessageA(list_, LVM_SETITEMCOUNT, rows, 0);
    for (int row = 0; row < rows; ++row) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<char*>(shown > 0 ? cellText(row, 0) : "");
        SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        for (int column = 1; column < shown; ++column) {
            item.iSubItem = column;
            item.pszText = const_cast<char*>(cellText(row, column));
            SendMessageA(list_, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        }
    }
    rowCount_ = rows;
    delete[] labels;
    // The scroll bars are known once redrawing is on again, and the columns fit beside them.
    if (redrawn) SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    fitColumns();
    if (redrawn) InvalidateRect(list_, nullptr, TRUE);
}

void qelListView::fill(const char* const* headers, const char* const* first, const char* const* second,
                       const char* const* rowLabelNames, const int* rowLabelIndexes) {
    const char* const* columns[] = {first, second, nullptr};
    fillTable(headers, columns, rowLabelNames, rowLabelIndexes);
}

void qelListView::fitColumns() {
    if (columnCount_ <= 0) return;
    int total = 0;
    for (int column = 0; column < columnCount_; ++column) total += columnWidth(list_, column);
    if (total == clientWidth_) return;
    const int itemCount = static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
    if (total < clientWidth_ || itemCount > rowsPerPage_) readClientSize();
    // Columns grow to fill the list but never shrink below their texts: a table wider than its list
    // scrolls sideways rather than cutting its names short ("Hyd..." for Hydrogen).
    if (total >= clientWidth_) return;

    const int first = columnWidth(list_, 0);
    const int spread = total - first;
    int sum = first;
    if (spread > 0) {
        for (int column = 1; column < columnCount_; ++column) {
            const int width = columnWidth(list_, column);
            const float share = static_cast<float>(clientWidth_ - total) * static_cast<float>(width) /
                                static_cast<float>(spread);
            const int fitted = std::max(kMinimumColumnWidth, width + static_cast<int>(share));
            setColumnWidth(list_, column, fitted);
            sum += fitted;
        }
    } else {
        for (int column = 1; column < columnCount_; ++column) sum += columnWidth(list_, column);
    }
    if (sum != clientWidth_) {
        const int last = columnCount_ - 1;
        const int width = columnWidth(list_, last) + clientWidth_ - sum;
        setColumnWidth(list_, last, std::max(kMinimumColumnWidth, width));
    }
}

char* qelListView::getCellText(int row, int column) {
    cellBuffer[0] = '\0';
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = cellBuffer;
    item.cchTextMax = kListViewCellBufferSize;
    SendMessageA(list_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    cellBuffer[kListViewCellBufferSize - 1] = '\0';
    return cellBuffer;
}

bool qelListView::getCellValue(int row, int column, qelCellKind kind, void* value) {
    const char* text = getCellText(row, column);
    if (kind == kCellText) {
        std::strcpy(static_cast<char*>(value), text);
        return true;
    }
    if (kind == kCellChar) {
        // Read as an int: the "%d" conversion writes a whole int.
        int wide = 0;
        if (std::sscanf(text, listViewInputFormats[kind], &wide) != 1) return false;
        *static_cast<char*>(value) = static_cast<char>(wide);
        return true;
    }
    if (kind < 0 || kind >= kCellKindCount) return false;
    return std::sscanf(text, listViewInputFormats[kind], value) == 1;
}

double qelListView::getCellDouble(int row, int column) {
    double value = 0.0;
    return getCellValue(row, column, kCellDouble, &value) ? value : 0.0;
}

int qelListView::getCellInt(int row, int column) {
    int value = 0;
    return getCellValue(row, column, kCellInt, &value) ? value : 0;
}

unsigned long qelListView::getCellUnsigned(int row, int column) {
    unsigned long value = 0;
    return getCellValue(row, column, kCellUnsignedLong, &value) ? value : 0;
}

int qelListView::setCellText(int row, int column, const char* text) {
    if (column < 0 || column >= columnCount_ || row < 0 || row >= rowCount_) return -1;
    if (text != cellBuffer) std::snprintf(cellBuffer, sizeof cellBuffer, "%s", text != nullptr ? text : "");
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = cellBuffer;
    SendMessageA(list_, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return row;
}

int qelListView::setCellValue(int row, int column, qelCellKind kind, const void* value) {
    if (column < 0 || column >= columnCount_ || row < 0 || row >= rowCount_) return -1;
    const char* format = listViewOutputFormats[kind];
    switch (kind) {
        case kCellText:
            return setCellText(row, column, static_cast<const char*>(value));
        case kCellChar:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const char*>(value));
            break;
        case kCellShort:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const short*>(value));
            break;
        case kCellUnsignedShort:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const unsigned short*>(value));
            break;
        case kCellInt:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const int*>(value));
            break;
        case kCellUnsignedInt:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const unsigned*>(value));
            break;
        case kCellLong:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const long*>(value));
            break;
        case kCellUnsignedLong:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const unsigned long*>(value));
            break;
        case kCellFloat:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const float*>(value));
            break;
        case kCellDouble:
            std::snprintf(cellBuffer, sizeof cellBuffer, format, *static_cast<const double*>(value));
            break;
        default:
            return -1;
    }
    return setCellText(row, column, cellBuffer);
}

int qelListView::setCellFloat(int row, int column, float value) {
    return setCellValue(row, column, kCellFloat, &value);
}

int qelListView::setCellDouble(int row, int column, double value) {
    return setCellValue(row, column, kCellDouble, &value);
}

int qelListView::getSelection(int** list) {
    const int items = static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
    if (list == nullptr) {
        for (int row = 0; row < items; ++row)
            if (SendMessageA(list_, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED) != 0) return row;
        return -1;
    }
    delete[] * list;
    *list = nullptr;
    const int count = static_cast<int>(SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0));
    if (count <= 0) return 0;
    int* rows = new int[count + 1];
    int found = 0;
    for (int row = 0; row < items && found < count; ++row)
        if (SendMessageA(list_, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) rows[found++] = row;
    rows[found] = -1;
    *list = rows;
    return found;
}

void qelListView::selectRow(int row, bool makeVisible) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    if (makeVisible) SendMessageA(list_, LVM_ENSUREVISIBLE, row, FALSE);
}

void qelListView::setColors(COLORREF text, COLORREF textBackground, COLORREF background) {
    SendMessageA(list_, LVM_SETTEXTCOLOR, 0, text);
    SendMessageA(list_, LVM_SETTEXTBKCOLOR, 0, textBackground);
    SendMessageA(list_, LVM_SETBKCOLOR, 0, background);
}

void qelListView::editCell(int row) {
    SendMessageW(list_, LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
}

void qelListView::cancelEdit() {
    SendMessageW(list_, LVM_EDITLABELW, static_cast<WPARAM>(-1), 0);
}

void qelListView::reselectAfterEmptyClick() {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    const int row = getSelection();
    SendMessageA(list_, LVM_SETITEMSTATE, row >= 0 ? row : static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&item));
}

void qelListView::beginLabelEdit(const NMLVDISPINFOA* info) {
    if (info->item.iItem >= 0 && info->item.iItem != editingRow_) editingRow_ = info->item.iItem;
    const int column = editingColumn_ >= 0 ? editingColumn_ : 0;
    HWND editor = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETEDITCONTROL, 0, 0));
    RECT rect = {};
    if (column != 0) {
        rect.top = column;
        rect.left = LVIR_BOUNDS;
        SendMessageA(list_, LVM_GETSUBITEMRECT, editingRow_, reinterpret_cast<LPARAM>(&rect));
    } else {
        rect.left = LVIR_LABEL;
        SendMessageA(list_, LVM_GETITEMRECT, editingRow_, reinterpret_cast<LPARAM>(&rect));
    }
    labelEditRect = rect;
    labelEditEscaped = false;
    if (editor != nullptr) {
        labelEditor = editor;
        // A wide subclass keeps the editor a Unicode window (a narrow one would make it narrow, and
        // each key a letter of the system's legacy code page).
        savedEditLabelProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editLabelSubclassProc)));
        setTypedText(editor, getCellText(editingRow_, column));
    }
    SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
}

void qelListView::endLabelEdit(const NMLVDISPINFOA* info) {
    if (labelEditor != nullptr) {
        releaseLabelEditor(list_);
    } else {
        SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list_, nullptr, TRUE);
    }
    if (info->item.pszText != nullptr)
        setCellText(editingRow_, editingColumn_ >= 0 ? editingColumn_ : 0, info->item.pszText);
}

void qelListView::showCompanionText(int companionId, const char* readOnlyFlags) {
    const int row = getSelection();
    if (row < 0) return;
    SetDlgItemTextA(parent_, companionId, getCellText(row, 1));
    if (readOnlyFlags != nullptr)
        SendDlgItemMessageA(parent_, companionId, EM_SETREADONLY, readOnlyFlags[row] != 0, 0);
}

int qelListView::onNotify(const NMHDR* header, int companionId, const char* readOnlyFlags) {
    if (header == nullptr) return 0;
    switch (header->code) {
        case NM_CLICK:
        case NM_DBLCLK: {
            const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
            editingRow_ = activate->iItem;
            editingColumn_ = activate->iSubItem;
            if (activate->iItem < 0) reselectAfterEmptyClick();
            return 0;
        }
        case LVN_BEGINLABELEDITA:
            if (editable_ == 0 && editingColumn_ <= 0) return 1;
            beginLabelEdit(reinterpret_cast<const NMLVDISPINFOA*>(header));
            return 0;
        case LVN_ENDLABELEDITA: {
            auto* info = const_cast<NMLVDISPINFOA*>(reinterpret_cast<const NMLVDISPINFOA*>(header));
            // Wine reports an editor emptied and confirmed like a cancelled edit, without a text; the
            // editor, still there, tells them apart. The dialog then sees the empty text as Windows
            // gives it.
            const bool editorShown = labelEditor != nullptr && IsWindow(labelEditor);
            if (info->item.pszText == nullptr && editorShown && !labelEditEscaped &&
                GetWindowTextLengthW(labelEditor) == 0) {
                info->item.pszText = emptyLabelText;
            } else if (info->item.pszText != nullptr && editorShown) {
                // The control's narrow copy is made in the system's legacy code page, with look-alikes:
                // the editor's own wide text is what was typed.
                editedText = typedText(labelEditor);
                info->item.pszText = &editedText[0];
            }
            if (editable_ != 0 || editingColumn_ != 0) endLabelEdit(info);
            return 0;
        }
        case LVN_ITEMCHANGED: {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
            if (companionId >= 0 && (change->uNewState & (LVIS_SELECTED | LVIS_FOCUSED)) != 0)
                showCompanionText(companionId, readOnlyFlags);
            return 0;
        }
        case NM_SETFOCUS:
            if (companionId >= 0) {
                HWND companion = GetDlgItem(parent_, companionId);
                SetFocus(companion);
                SendMessageA(companion, EM_SETSEL, 0, -1);
            }
            return 0;
        default:
            return 0;
    }
}

int qelListView::beginComboEdit(int selectedIndex, const char* const* items, bool allowNoSelection) {
    const int count = countEntries(items);
    if ((selectedIndex < 0 && !allowNoSelection) || count == 0) return 0;
    if (selectedIndex >= count || selectedIndex < 0) selectedIndex = -1;
    if (comboEdit.combo != nullptr) endComboEdit();
    const RECT& rect = labelEditRect;
    const int height = rect.bottom - rect.top;
    // A Unicode window, as the label editor is: a key picks an item by its letter as typed.
    HWND combo =
        CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, rect.left,
                        rect.top, rect.right - rect.left, (count + 2) * height, list_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListViewComboId)),
                        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(list_, GWLP_HINSTANCE)), nullptr);
    if (combo == nullptr) return 0;
    SendMessageA(combo, WM_SETFONT, SendMessageA(list_, WM_GETFONT, 0, 0), FALSE);
    SendMessageA(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height + 4);
    for (int i = 0; i < count; ++i) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    SendMessageA(combo, CB_SETCURSEL, selectedIndex, 0);

    comboEdit = ComboEdit();
    comboEdit.combo = combo;
    comboEdit.list = list_;
    comboEdit.initialIndex = selectedIndex;
    comboEdit.row = editingRow_;
    comboEdit.savedComboProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(comboEditProc)));
    comboEdit.savedListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(comboListProc)));
    SetFocus(combo);
    PostMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    return 1;
}

int qelListView::endComboEdit() {
    return finishComboEdit();
}

LRESULT CALLBACK editLabelSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) labelEditEscaped = true;
    if (message == WM_WINDOWPOSCHANGING) {
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        position->x = labelEditRect.left;
        position->cx = labelEditRect.right - labelEditRect.left;
    }
    const WNDPROC saved = savedEditLabelProc;
    if (saved == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Enter or the loss of the focus ends the edit inside this call, and the editor is gone when it
    // returns.
    if (editorCallDepth++ == 0) listOfEditorCall = GetParent(window);
    const LRESULT result = CallWindowProcW(saved, window, message, wParam, lParam);
    if (--editorCallDepth == 0) {
        listOfEditorCall = nullptr;
        showHeldWarnings();
    }
    return result;
}

INT_PTR setDialogNotifyResult(HWND dialog, const NMHDR* header, INT_PTR result) {
    if (header == nullptr) return result;
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
        case LVN_BEGINLABELEDITW:
            if (result != 0) releaseLabelEditor(header->hwndFrom);
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
            return TRUE;
        case NM_CUSTOMDRAW:
        case LVN_ENDLABELEDITA:
        case LVN_ENDLABELEDITW:
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
            return TRUE;
        default:
            return result;
    }
}

namespace {

std::string formatBound(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

void showRequirementError(HWND owner, const char* valueName, const char* requirement) {
    // Whole: a requirement may quote a name of hundreds of bytes, and a cut one would end mid-letter.
    const std::string caption = std::string(valueName) + " Error";
    const std::string text = std::string(valueName) + " " + requirement;
    showWarning(owner, text.c_str(), caption.c_str());
}

int showRangeError(HWND owner, const char* valueName, double minimum, double maximum) {
    const std::string requirement = "must be in [" + formatBound(minimum) + ", " + formatBound(maximum) + "]";
    showRequirementError(owner, valueName, requirement.c_str());
    return 0;
}

bool parseFiniteDouble(const char* text, double& value) {
    if (text == nullptr) return false;
    char* end = nullptr;
    const double read = std::strtod(text, &end);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0' || !std::isfinite(read)) return false;
    value = read;
    return true;
}

bool readListViewDouble(qelListView* list, int row, const char* valueName, double& value, double minimum,
                        double maximum) {
    if (list == nullptr) return false;
    // A real number is taken only whole: "12abc" is no more a number than "abc".
    double read = 0.0;
    if (parseFiniteDouble(list->getCellText(row, 1), read) && read >= minimum && read <= maximum) {
        value = read;
        return true;
    }
    showRangeError(list->getWindow(), valueName, minimum, maximum);
    if (list->getColumnCount() > 1 && row >= 0 && row < list->getRowCount())
        list->setCellDouble(row, 1, value);
    return false;
}

char** initRowPointerArray(int count, int slotSize, const char* const* sources) {
    if (count < 0) count = 0;
    const size_t pointerBytes = sizeof(char*) * static_cast<size_t>(count + 1);
    char* block = new char[pointerBytes + static_cast<size_t>(count) * static_cast<size_t>(slotSize)]();
    char** rows = reinterpret_cast<char**>(block);
    for (int i = 0; i < count; ++i) {
        rows[i] = block + pointerBytes + static_cast<size_t>(i) * static_cast<size_t>(slotSize);
        if (sources != nullptr && sources[i] != nullptr) {
            std::strncpy(rows[i], sources[i], static_cast<size_t>(slotSize - 1));
            rows[i][slotSize - 1] = '\0';
        }
    }
    rows[count] = nullptr;
    return rows;
}

qelListBox::qelListBox(HWND dialog, int controlId, const char* const* firstStrings,
                       const char* const* secondStrings)
    : parent_(dialog), controlId_(controlId) {
    if (firstStrings != nullptr) {
        firstCount_ = countEntries(firstStrings);
        firstStrings_ = initRowPointerArray(firstCount_, kFirstSlotSize, firstStrings);
        flags_ = new int[firstCount_ > 0 ? firstCount_ : 1]();
    }
    if (secondStrings != nullptr) {
        secondCount_ = countEntries(secondStrings);
        secondStrings_ = initRowPointerArray(secondCount_, kSecondSlotSize, secondStrings);
    }
}

qelListBox::~qelListBox() {
    delete[] reinterpret_cast<char*>(firstStrings_);
    delete[] reinterpret_cast<char*>(secondStrings_);
    delete[] flags_;
}

LRESULT qelListBox::addString(const char* text) {
    return SendDlgItemMessageA(parent_, controlId_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void qelListBox::resetContent() {
    SendDlgItemMessageA(parent_, controlId_, LB_RESETCONTENT, 0, 0);
}

int qelListBox::getCurSel() const {
    return static_cast<int>(SendDlgItemMessageA(parent_, controlId_, LB_GETCURSEL, 0, 0));
}

int qelListBox::setCurSel(int index) {
    return static_cast<int>(SendDlgItemMessageA(parent_, controlId_, LB_SETCURSEL, index, 0));
}
