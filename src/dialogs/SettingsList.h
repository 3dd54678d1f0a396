#pragma once
// The list of named values that every settings dialog edits in place: labels in the first column,
// values in the second, header rows that title a section, editable rows and read-only (derived) rows,
// each kind in its own colours, with a tooltip per row. The dialog owns one and hands it the list's
// notifications and its paint and colour messages; what a value means stays with the dialog.
#include <windows.h>

#include <utility>
#include <vector>

#include "framework/qelListView.h"

class qelPaint;
struct ValueRange;

// Column 1 of the row as a value of the engine's `range`: a whole finite number inside it is stored in
// `value` and true returned; otherwise the warning "<name> must be in ..." and the old value written
// back ("%.15g").
bool readRangedCell(qelListView& list, int row, const char* name, double& value, const ValueRange& range);
// Whether a command came from a cell's label editor (Enter there ends the edit, not the dialog).
bool isFromCellEditor(LPARAM control);

enum SettingsRowKind : char { kHeaderRow, kEditableRow, kReadOnlyRow };

// A row's tooltip; a table ends with row -1.
struct SettingsRowTip {
    int row;
    const char* text;
};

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
LRESULT drawSettingsCell(NMLVCUSTOMDRAW* draw, SettingsRowKind rowKind,
                         COLORREF readOnlyBackground = settings_colours::kLightGrey);

class SettingsList {
  public:
    // `labels` and `kinds` describe the rows (labels null-ended); `tips` may be none.
    SettingsList(HWND dialog, int listId, const char* const* labels, std::vector<SettingsRowKind> kinds,
                 const SettingsRowTip* tips, COLORREF readOnlyBackground = settings_colours::kLightGrey);
    ~SettingsList();
    SettingsList(const SettingsList&) = delete;
    SettingsList& operator=(const SettingsList&) = delete;

    // Fills the list with the labels and empty values: the label column is not editable, white on
    // blue, and with `rowTooltips` the list shows the row tooltips.
    void open(bool rowTooltips);
    // Other rows (the region list changes with the kind of volume), then open.
    void setRows(const char* const* labels, std::vector<SettingsRowKind> kinds, const SettingsRowTip* tips,
                 bool rowTooltips);

    qelListView& list() { return list_; }
    qelListView* operator->() { return &list_; }
    int listId() const { return listId_; }
    bool isMine(const NMHDR* header) const;

    SettingsRowKind kind(int row) const;
    void setKind(int row, SettingsRowKind kind) { kinds_[static_cast<size_t>(row)] = kind; }
    bool isEditable(int row) const { return kind(row) == kEditableRow; }

    // The shared handling of the list's notifications, after qelListView::onNotify: clicks arm or
    // disarm the edit, custom draw and tooltips are answered. `result` is the list's result so far;
    // the answer to pass on through setDialogNotifyResult is returned.
    INT_PTR onNotify(const NMHDR* header, INT_PTR result);
    // A click starts the edit of the clicked value by a timer of the dialog named by the list's id,
    // once a double click can no longer follow: a double click on a row (which opens a dialog on some
    // rows) must not leave an editor behind.
    // The armed edit, when the dialog's WM_TIMER is this list's: LVM_EDITLABELA for the clicked row.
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
    const char* const* labels_;
    std::vector<SettingsRowKind> kinds_;
    const SettingsRowTip* tips_;
    COLORREF readOnlyBackground_;
    HBRUSH blueBrush_;
    int armedRow_ = -1;
};
