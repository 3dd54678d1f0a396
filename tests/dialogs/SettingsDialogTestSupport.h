#pragma once
// Driving the settings dialogs as a user would, by messages: a click on a value cell and the text
// typed into its editor, a pick in a drop-down, a double click on a row, OK and Cancel.
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelDialog.h"
#include "framework/qelListView.h"

namespace settingstest {

// The list's parent sends the dialog the notification the control would send.
void notifyClick(qelListView& list, int row, int column, UINT code = NM_CLICK);
// Whether a click armed the edit of a value (the timer, named by the list's id, of its dialog, which
// starts it once a double click can no longer follow); the armed edit is taken back. None armed: no
// editor will come of the click, however late the timer would have fired.
bool takeArmedEdit(qelListView& list);
// Click on the row's value, the text typed into the editor that opens, Enter.
void editCell(qelListView& list, int row, const char* text);
// The edit of any cell started directly (a click starts only some), the text typed, Enter.
void editCellDirectly(qelListView& list, int row, int column, const char* text);
// How a text reaches a cell's editor: typed (the characters that keys give, through the message
// loop) or pasted (wide text on the clipboard).
enum class Entry { kTyped, kPasted };
// The edit of the cell started directly, `text` entered into its editor, which must be a Unicode
// window, then Enter through the message loop.
void enterIntoCell(qelListView& list, int row, int column, const std::wstring& text,
                   Entry entry = Entry::kTyped);
// UTF-8 text in wide form.
std::wstring wideOf(const std::string& utf8);
// Click on the row's value and the item `index` picked in the drop-down that opens; -1 closes it
// with Escape.
void pickChoice(qelListView& list, int row, int index);
// The drop-down over a cell, or none.
HWND dropDown(qelListView& list);
// Click on the row's value: the index the drop-down that opens shows selected (CB_ERR for none),
// before it is closed with Escape. kNoDropDown, and a failure, when none opens or it stays open.
constexpr LRESULT kNoDropDown = -100;
LRESULT shownChoice(qelListView& list, int row);
// A double click on the row: NM_DBLCLK then LVN_ITEMACTIVATE.
void doubleClick(qelListView& list, int row);
// OK or Cancel of the dialog, as a click on the button.
void pressButton(HWND dialog, int id);
// OK, with nothing changed, on the dialog captioned `caption` that the next command opens modally,
// pressed from inside its modal loop; `*seen` is set when the dialog was up.
void confirmModal(const char* caption, bool* seen);
// The same after `edit` on the dialog's object.
void confirmModal(const char* caption, bool* seen, std::function<void(qelDialog&)> edit);

// A dialog made modeless by `open` (with the cell it is given), closed with Cancel at the end
// when it is still there.
template <class Dialog>
class Modeless {
  public:
    explicit Modeless(const std::function<void(qelDialog** cell)>& open) {
        open(&cell_);
        dialog_ = static_cast<Dialog*>(cell_);
    }
    ~Modeless() {
        if (cell_ != nullptr) pressButton(cell_->getWindow(), IDCANCEL);
    }
    Modeless(const Modeless&) = delete;
    Modeless& operator=(const Modeless&) = delete;

    Dialog* operator->() const { return dialog_; }
    Dialog& operator*() const { return *dialog_; }
    bool isOpen() const { return cell_ != nullptr; }
    HWND window() const { return cell_ != nullptr ? cell_->getWindow() : nullptr; }

  private:
    qelDialog* cell_ = nullptr;
    Dialog* dialog_ = nullptr;
};

// A settings dialog on `target`, made modeless and without owner by its create function.
template <class Dialog, class Target>
Modeless<Dialog> openModeless(bool (*create)(HINSTANCE, HWND, qelDialog**, int, int, Target*), Target& target,
                              int tooltips = 1) {
    return Modeless<Dialog>(
        [&](qelDialog** cell) { create(fwtest::instance(), nullptr, cell, 0, tooltips, &target); });
}

// What a row showed while a warning box was up.
struct RowWhileWarned {
    bool looked = false;
    bool editorGone = false;
    std::string value;
    bool labelDrawn = false;
    // A box was up, and the row showed `valueWritten` and its label, the editor gone.
    void expectShown(const std::string& valueWritten) const;
};
// Has `answerer` look at the row while each of its boxes is up, into `seen`.
void watchRowWhileWarned(guitest::DialogAnswerer& answerer, qelListView& list, int row, RowWhileWarned& seen);

// An edit that the dialog refuses: the cell shows `cellAfter` again and one warning box says `boxText`;
// while the box is up, the editor is gone and the row shows `cellAfter` and its label. Returns the
// box's caption.
struct RefusedEdit {
    const char* name;
    int row;
    const char* text;
    const char* cellAfter;
    const char* boxText;
};
std::string expectRefused(qelListView& list, const RefusedEdit& edit);

// Whether the list, drawn now, puts more than one colour inside the cell (its text was drawn).
bool cellHasDrawing(qelListView& list, int row, int column);
// The value cell's text.
std::string cellText(qelListView& list, int row);
// Each row's value cell shows its text.
struct ShownCell {
    int row;
    const char* text;
};
void expectCells(qelListView& list, std::initializer_list<ShownCell> cells);
// The text a value takes in a "%.7f" cell (rounded to single precision first) and a "%.15g" one.
std::string floatText(double value);
std::string doubleText(double value);

// The colours the dialog gives a cell through custom draw: {text, background}.
std::pair<COLORREF, COLORREF> cellColours(qelListView& list, int row, int column);

}  // namespace settingstest
