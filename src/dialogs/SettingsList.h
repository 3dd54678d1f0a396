#pragma once
// The list of named values that every settings dialog edits in place: labels in the first column,
// values in the second, header rows that title a section, editable rows and read-only (derived) rows,
// each kind in its own colours, with a tooltip per row. The dialog owns one and hands it the list's
// notifications and its paint and colour messages. Its rows are a table of SettingsRow, which the
// functions below show and read; what a row does beyond its range stays with the dialog.
#include <windows.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/qelListView.h"
#include "viewlogic/SettingsRow.h"

class qelPaint;

// Column 1 of the row as a value of the engine's `range`: readRealCell with the engine's range text
// and no unit.
bool readRangedCell(qelListView& list, int row, const char* name, double& value, const ValueRange& range);
// Whether a command came from a cell's label editor (Enter there ends the edit, not the dialog).
bool isFromCellEditor(LPARAM control);

// What the list draws of its rows: labels (null-ended), the tooltip of each row (null: none) and kinds.
// A row of kind header is a title; a derived row is shown and never edited.
struct SettingsRowTexts {
    std::vector<const char*> labels;
    std::vector<const char*> tips;
    std::vector<RowKind> kinds;
};

// The labels, tooltips and kinds of a table of SettingsRow.
template <class Rows>
SettingsRowTexts settingsRowTexts(const Rows& rows) {
    SettingsRowTexts texts;
    for (const auto& row : rows) {
        texts.labels.push_back(row.label);
        texts.tips.push_back(row.tooltip);
        texts.kinds.push_back(row.kind);
    }
    texts.labels.push_back(nullptr);
    return texts;
}

// Column 1 of a real row, typed in the shown unit: a text that is wholly one finite number inside
// `range` is stored in `shown` and true returned. Otherwise the old value is written back ("%.15g",
// with kRestoredAsShown in `format`) and one warning "<name> Error" says "<name> must be in [min, max]"
// for a number outside the range (with kEngineRangeText: the range's own text, an open bound open;
// with kRangeInUnit followed by `unit`), or for any other text quotes it, says it "is not a number"
// and gives the range in `unit`.
bool readRealCell(qelListView& list, int row, unsigned rules, const char* name, const std::string& unit,
                  const ValueRange& range, double& shown, RowFormat format = RowFormat::kFifteenDigits);
// Column 1 of a whole-number row: taken only when the text is wholly a whole number (blanks around it
// allowed) inside `range`; then stored in `value`, written back in `format` and true returned.
// Otherwise one warning "<name> Error" whose text names the value, says what the text is ("is not a
// number") and gives the range in `unit` (what the number counts), and the old value written back.
// The same check of a whole number typed outside a list, in [minimum, maximum] `unit`: the warning's
// text after the value's name, or empty when it is one, which is then put in `value`.
std::string wholeNumberProblem(const std::string& text, long minimum, long maximum, const char* unit,
                               long& value);
bool readWholeNumberCell(qelListView& list, int row, const char* name, const char* unit,
                         const ValueRange& range, RowFormat format, double& value);

// The edited object as the row functions take it: a dialog derived from the rows' Target passes itself.
template <class Target>
using RowTarget = std::enable_if_t<true, Target>;

// The row's value into its cell.
template <class Target>
void showRowValue(qelListView& list, int row, const SettingsRow<Target>& description,
                  const RowTarget<Target>& target) {
    if (description.kind == RowKind::kHeader) return;
    list.setCellText(row, 1, description.cellText(target).c_str());
}

// The edited cell of a typed row into its field, tested against `range` (the row's own unless the
// caller knows a narrower one); false, after the reader's warning, when refused. A text row takes any
// text but an empty one.
template <class Target>
bool readRowValue(qelListView& list, int row, const SettingsRow<Target>& description,
                  RowTarget<Target>& target, const ValueRange& range) {
    if (description.kind == RowKind::kText) {
        const char* text = list.getCellText(row, 1);
        if (text[0] == '\0') return false;
        description.field.setText(target, text);
        return true;
    }
    double shown = description.shownValue(target);
    const bool read = description.kind == RowKind::kInteger
                          ? readWholeNumberCell(list, row, description.warningName(), description.countedUnit,
                                                range, description.format, shown)
                          : readRealCell(list, row, description.rules, description.warningName(),
                                         description.unitName(), range, shown, description.format);
    if (!read) return false;
    description.storeShown(target, shown);
    return true;
}
template <class Target>
bool readRowValue(qelListView& list, int row, const SettingsRow<Target>& description,
                  RowTarget<Target>& target) {
    return readRowValue(list, row, description, target, description.range);
}

// Every typed row's cell into its field as it stands, untested (OK after each row passed its test).
// A cell that still shows its field's value leaves the field as it is, at full precision: an OK without
// an edit hands back the settings it was opened on.
template <class Target, size_t kCount>
void readBackRowValues(qelListView& list, const SettingsRow<Target> (&rows)[kCount],
                       RowTarget<Target>& target) {
    int row = 0;
    for (const auto& description : rows) {
        const RowKind kind = description.kind;
        const bool typed = kind == RowKind::kText || kind == RowKind::kInteger || kind == RowKind::kReal;
        if (!typed || list.getCellText(row, 1) == description.cellText(target)) {
            // Nothing to read, or unchanged.
        } else if (description.kind == RowKind::kText) {
            description.field.setText(target, list.getCellText(row, 1));
        } else if (description.kind == RowKind::kInteger && description.format == RowFormat::kUnsigned) {
            description.field.setNumber(target, static_cast<double>(list.getCellUnsigned(row, 1)));
        } else if (description.kind == RowKind::kInteger) {
            description.field.setNumber(target, list.getCellInt(row, 1));
        } else if (description.kind == RowKind::kReal) {
            description.storeShown(target, list.getCellDouble(row, 1));
        }
        ++row;
    }
}

struct stcToolTipEntry;

// The OK and Cancel tooltips of the settings dialogs, for their creation records.
stcToolTipEntry* getSettingsButtonTooltips();

namespace settings_colours {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLightGrey = RGB(0xDF, 0xDF, 0xDF);
constexpr COLORREF kMidGrey = RGB(0x7F, 0x7F, 0x7F);
}  // namespace settings_colours

// Custom draw of a list whose cells take the colours that `pick` (row, column) gives as {text,
// background}, at every stage.
template <class Pick>
LRESULT drawListCells(NMLVCUSTOMDRAW* draw, Pick pick) {
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const std::pair<COLORREF, COLORREF> colours =
                pick(static_cast<int>(draw->nmcd.dwItemSpec), draw->iSubItem);
            draw->clrText = colours.first;
            draw->clrTextBk = colours.second;
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

// Custom draw of a settings list at every stage: header rows green on black, labels white on blue,
// values black on white where they are edited and on `readOnlyBackground` where they are not.
LRESULT drawSettingsCell(NMLVCUSTOMDRAW* draw, RowKind rowKind,
                         COLORREF readOnlyBackground = settings_colours::kLightGrey);

class SettingsList {
  public:
    SettingsList(HWND dialog, int listId, SettingsRowTexts rows,
                 COLORREF readOnlyBackground = settings_colours::kLightGrey);
    ~SettingsList();
    SettingsList(const SettingsList&) = delete;
    SettingsList& operator=(const SettingsList&) = delete;

    // Fills the list with the labels and empty values: the label column is not editable, white on
    // blue, and with `rowTooltips` the list shows the row tooltips.
    void open(bool rowTooltips);
    // Other rows (the region list changes with the kind of volume), then open.
    void setRows(SettingsRowTexts rows, bool rowTooltips);

    qelListView& list() { return list_; }
    qelListView* operator->() { return &list_; }
    int listId() const { return listId_; }
    bool isMine(const NMHDR* header) const;

    RowKind kind(int row) const;
    // A derived kind makes an editable row read-only, and a row's own kind editable again.
    void setKind(int row, RowKind kind) { rows_.kinds[static_cast<size_t>(row)] = kind; }
    bool isEditable(int row) const { return isEditableKind(kind(row)); }

    // The shared handling of the list's notifications, after qelListView::onNotify: clicks arm or
    // disarm the edit, custom draw and tooltips are answered. `result` is the list's result so far;
    // the answer to pass on through setDialogNotifyResult is returned.
    INT_PTR onNotify(const NMHDR* header, INT_PTR result);
    // A click starts the edit of the clicked value by a timer of the dialog named by the list's id,
    // once a double click can no longer follow: a double click on a row (which opens a dialog on some
    // rows) must not leave an editor behind.
    // The armed edit, when the dialog's WM_TIMER is this list's: the clicked row's edit.
    void onTimer(WPARAM timerId);
    // Starts the edit of a row's value now.
    void startEdit(int row);
    // Ends an edit in progress, and forgets an armed one.
    void cancelEdit();

    // The dialog's colours: light grey behind the dialog, white on blue for its static texts.
    HBRUSH onCtlColor(HWND control, HDC context, UINT message) const;
    // A raised frame on the client area, a sunken group frame around the list and `lastGroupId`, a
    // raised frame around the list.
    void paintFrames(qelPaint& paint, int lastGroupId) const;

  private:
    LRESULT customDraw(NMLVCUSTOMDRAW* draw) const;
    void infoTip(NMLVGETINFOTIPA* tip) const;

    HWND dialog_;
    int listId_;
    qelListView list_;
    SettingsRowTexts rows_;
    COLORREF readOnlyBackground_;
    HBRUSH blueBrush_;
    int armedRow_ = -1;
};
