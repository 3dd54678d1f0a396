#pragma once
// A report-style list view of a dialog shown as a table (a name column, a value column and the like)
// whose cells the user edits in place: the control's own label editor is moved over any cell, not
// only the first column, and rows that offer a fixed choice get a drop-down list over the cell.
//
// One edit at a time on the GUI thread: the cell buffer, the rectangle of the edit in progress and the
// drop-down are shared by every list of the program.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

// The value kinds a cell is read or written as; they index the two format tables below.
enum qelCellKind {
    kCellText,
    kCellChar,
    kCellShort,
    kCellUnsignedShort,
    kCellInt,
    kCellUnsignedInt,
    kCellLong,
    kCellUnsignedLong,
    kCellFloat,
    kCellDouble,
    kCellKindCount
};
extern const char* const listViewOutputFormats[kCellKindCount];  // printf
extern const char* const listViewInputFormats[kCellKindCount];   // sscanf

// Size of the shared cell buffer, terminator included.
constexpr int kListViewCellBufferSize = 1024;
// Control id of the drop-down list put over a cell.
constexpr int kListViewComboId = 31143;

class qelListView {
  public:
    qelListView(HWND dialog, int controlId);
    ~qelListView();
    qelListView(const qelListView&) = delete;
    qelListView& operator=(const qelListView&) = delete;

    // All lists end with a null entry. With row-label names, column 0 shows "<name> <row>" (the name
    // picked by the row's label index, or the first name) and the first column array only fixes the
    // row count; the further arrays take the columns after it.
    void fillTable(const char* const* headers, const char* const* const* columns,
                   const char* const* rowLabelNames = nullptr, const int* rowLabelIndexes = nullptr);
    void fill(const char* const* headers, const char* const* first, const char* const* second,
              const char* const* rowLabelNames = nullptr, const int* rowLabelIndexes = nullptr);
    void clear();
    // Spreads the room left (or missing) over the columns after the first, in proportion to their
    // widths; no column becomes narrower than kMinimumColumnWidth.
    void fitColumns();

    // The text lives in the shared buffer until the next cell operation.
    char* getCellText(int row, int column);
    // 0 when the text does not start with a number.
    double getCellDouble(int row, int column);
    int getCellInt(int row, int column);
    unsigned long getCellUnsigned(int row, int column);
    // The cell read with the input format of `kind` into the variable of that kind at `value`
    // (a char array of kListViewCellBufferSize for text); false when the text holds no such value.
    bool getCellValue(int row, int column, qelCellKind kind, void* value);

    // The row, or -1 (nothing changed) outside the table.
    int setCellText(int row, int column, const char* text);
    int setCellFloat(int row, int column, float value);
    int setCellDouble(int row, int column, double value);
    // The variable of `kind` at `value` written with the output format of that kind.
    int setCellValue(int row, int column, qelCellKind kind, const void* value);

    // Without a list: the first selected or focused row, or -1. With one: the previous array is
    // freed (delete[]) and replaced by the selected rows followed by -1, or by none when no row is
    // selected; returns their count.
    int getSelection(int** list = nullptr);
    void selectRow(int row, bool makeVisible);
    void setColors(COLORREF text, COLORREF textBackground, COLORREF background);
    // Starts the label edit of the row (of the editing cell's column): the control's editor, a
    // Unicode window, over the cell. Every edit of the program starts so.
    void editCell(int row);
    // Ends any label edit of the control.
    void cancelEdit();

    // The shared part of a dialog's WM_NOTIFY from this list: follows the clicked cell, moves the label
    // editor over it and writes the edited text back. The end notification's text is replaced by the
    // editor's own, read in wide form (typedText), before the dialog sees it. A companion edit control (id,
    // or -1) shows column 1 of the selected row, read-only where the row's flag is set. The result for the
    // dialog (1 refuses a label edit; pass it through setDialogNotifyResult).
    int onNotify(const NMHDR* header, int companionId = -1, const char* readOnlyFlags = nullptr);

    // Called by a dialog inside its begin-label-edit handling, after onNotify: puts a drop-down list
    // with the items (null-ended) over the cell instead of the label editor; the dialog then refuses
    // the label edit. 1, or 0 for a negative index or no items (with `allowNoSelection` a negative
    // index opens the list with no item selected, for a cell whose value is none of the items). Picking an
    // item (or Enter) writes it into the cell, Escape or leaving the list keeps the cell; either way the
    // dialog receives LVN_ENDLABELEDITA from the list (text null when cancelled), where it calls
    // endComboEdit.
    int beginComboEdit(int selectedIndex, const char* const* items, bool allowNoSelection = false);
    // The drop-down's selection (the item shown before the edit when it was cancelled), after which
    // the drop-down is gone; -1 when there was none.
    int endComboEdit();

    HWND getWindow() const { return list_; }
    int getRowCount() const { return rowCount_; }
    int getColumnCount() const { return columnCount_; }
    int getEditingRow() const { return editingRow_; }
    int getEditingColumn() const { return editingColumn_; }
    void setEditingCell(int row, int column) {
        editingRow_ = row;
        editingColumn_ = column;
    }
    // With 0 the first column cannot be edited.
    void setEditable(int editable) { editable_ = editable; }
    int isEditable() const { return editable_; }

    static constexpr int kMinimumColumnWidth = 8;

  private:
    void readClientSize();
    void beginLabelEdit(const NMLVDISPINFOA* info);
    void endLabelEdit(const NMLVDISPINFOA* info);
    void showCompanionText(int companionId, const char* readOnlyFlags);
    void reselectAfterEmptyClick();

    HWND parent_;
    HWND list_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int rowsPerPage_ = 0;
    int columnCount_ = 0;
    int rowCount_ = 0;
    int editingRow_ = -1;
    int editingColumn_ = -1;
    int editable_ = 1;
};

// Window procedure put on the label editor during an edit: keeps it over the cell being edited.
LRESULT CALLBACK editLabelSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What a dialog procedure returns for a WM_NOTIFY: the result of custom draw and label-edit
// notifications only reaches the control through DWLP_MSGRESULT, so it is stored there (and TRUE
// returned); other results are returned as they are. A refused label edit also ends the edit that
// onNotify prepared, because the control sends no end notification after a refused begin.
INT_PTR setDialogNotifyResult(HWND dialog, const NMHDR* header, INT_PTR result);

// Column 1 of the row read as a real number: only a text that is wholly one finite number (blanks
// around it allowed) is read, anything else ("abc", "1e999", "nan", "12abc", "") is out of range.
// Inside [minimum, maximum] it is stored and true returned; otherwise the warning "<name> must be in
// [min, max]" ("<name> Error", the bounds with "%.15g"), the previous value written back into the cell
// ("%.15g", when the list has two columns and the row), false. No list: false at once.
bool readListViewDouble(qelListView* list, int row, const char* valueName, double& value, double minimum,
                        double maximum);
// The warning box of the readers: "<name> Error", "<name> must be in [min, max]" with "%.15g". Returns 0.
int showRangeError(HWND owner, const char* valueName, double minimum, double maximum);
// The warning box of a value with a rule other than a range: "<name> Error", "<name> <requirement>".
void showRequirementError(HWND owner, const char* valueName, const char* requirement);
// True, with the number in `value`, when `text` is wholly one finite number, blanks around it allowed.
bool parseFiniteDouble(const char* text, double& value);

// A list box control of a dialog, with optional string tables (rows of 81 and 65 characters) and one
// flag per row of the first table.
class qelListBox {
  public:
    qelListBox(HWND dialog, int controlId, const char* const* firstStrings = nullptr,
               const char* const* secondStrings = nullptr);
    ~qelListBox();
    qelListBox(const qelListBox&) = delete;
    qelListBox& operator=(const qelListBox&) = delete;

    LRESULT addString(const char* text);
    void resetContent();
    int getCurSel() const;
    int setCurSel(int index);

    // The tables: null-ended arrays of row pointers, or none.
    char** getFirstStrings() const { return firstStrings_; }
    char** getSecondStrings() const { return secondStrings_; }
    int getFirstCount() const { return firstCount_; }
    int getSecondCount() const { return secondCount_; }
    int* getFlags() const { return flags_; }

    static constexpr int kFirstSlotSize = 81;
    static constexpr int kSecondSlotSize = 65;

  private:
    HWND parent_;
    int controlId_;
    int reserved_ = 0;
    char** firstStrings_ = nullptr;
    int firstCount_ = 0;
    char** secondStrings_ = nullptr;
    int secondCount_ = 0;
    int* flags_ = nullptr;
};

// One block holding a null-ended array of `count` row pointers followed by the rows, each
// `slotSize` characters, copied from `sources` (cut to slotSize - 1, zero-ended) or zeroed.
// Free it with delete[] on the returned pointer cast back to char*.
char** initRowPointerArray(int count, int slotSize, const char* const* sources);
