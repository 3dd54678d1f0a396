/*
 * Implements the settings list and the cell readers that the settings dialogs share. A
 * SettingsList wraps a qelListView. A single click arms an edit through a dialog timer keyed by
 * the list's id, and onTimer starts that edit unless a double click disarmed it first. Custom draw
 * and tooltips read the kinds and tips kept in rows_. The free readers take column 1's text and
 * test it against a range; when they refuse it, they write the old value back and show one
 * warning.
 */
#include "dialogs/SettingsList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ValueRange.h"
#include "framework/Rectangles.h"
#include "framework/qelPaint.h"
#include "framework/qelToolTips.h"

using namespace settings_colours;

namespace {

// Null-ended, like the label list that open passes with it.
const char* const kHeaders[] = {"Parameter", "Value", nullptr};

// True only for a control of the Static class; a longer class name is cut to the 16-byte buffer
// and so fails the compare.
bool isStatic(HWND control) {
    char name[16] = {};
    return GetClassNameA(control, name, sizeof name) > 0 && std::strcmp(name, "Static") == 0;
}

// Ended by an entry whose id is -1 and whose text is null.
stcToolTipEntry settingsButtonTooltips[] = {
    {IDOK, nullptr, 0, "Accept settings"},
    {IDCANCEL, nullptr, 0, "Cancel settings"},
    {-1, nullptr, 0, nullptr},
};

}  // namespace

stcToolTipEntry* getSettingsButtonTooltips() {
    return settingsButtonTooltips;
}

// The brush is made once here and deleted in the destructor; onCtlColor hands it out for static
// texts.
SettingsList::SettingsList(HWND dialog, int listId, SettingsRowTexts rows, COLORREF readOnlyBackground)
    : dialog_(dialog),
      listId_(listId),
      list_(dialog, listId),
      rows_(std::move(rows)),
      readOnlyBackground_(readOnlyBackground),
      blueBrush_(CreateSolidBrush(kBlue)) {}

// The arming timer belongs to the dialog and carries the list's id, so it is killed only while
// that window still exists.
SettingsList::~SettingsList() {
    if (dialog_ != nullptr && IsWindow(dialog_)) KillTimer(dialog_, static_cast<UINT_PTR>(listId_));
    DeleteObject(blueBrush_);
}

// The value column gets one empty string per row plus a null end, so values stay blank until they
// are written.
void SettingsList::open(bool rowTooltips) {
    list_.setEditable(0);
    list_.setColors(kWhite, kBlue, kBlue);
    std::vector<const char*> empty(rows_.kinds.size(), "");
    empty.push_back(nullptr);
    list_.fill(kHeaders, rows_.labels.data(), empty.data());
    if (rowTooltips)
        SendMessageA(list_.getWindow(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
}

// The old items are cleared before open refills the list, so the row count follows the new table,
// and any kind set by setKind is replaced.
void SettingsList::setRows(SettingsRowTexts rows, bool rowTooltips) {
    rows_ = std::move(rows);
    list_.clear();
    open(rowTooltips);
}

// Tells this list's notifications from those of the dialog's other controls by the sender's id; a
// null header is never this list's.
bool SettingsList::isMine(const NMHDR* header) const {
    return header != nullptr && header->idFrom == static_cast<UINT_PTR>(listId_);
}

// Rows outside the table, such as -1 for no item, count as headers, so an out-of-range index never
// reads past rows_.kinds.
RowKind SettingsList::kind(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.kinds.size()) return RowKind::kHeader;
    return rows_.kinds[static_cast<size_t>(row)];
}

INT_PTR SettingsList::onNotify(const NMHDR* header, INT_PTR result) {
    switch (header->code) {
        // A single click on an editable row only arms its edit; the timer runs for the
        // double-click time, so a double click can arrive first and disarm it.
        case NM_CLICK: {
            const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
            if (isEditable(click->iItem)) {
                armedRow_ = click->iItem;
                SetTimer(dialog_, static_cast<UINT_PTR>(listId_), GetDoubleClickTime(), nullptr);
            }
            return result;
        }
        case NM_DBLCLK:
            KillTimer(dialog_, static_cast<UINT_PTR>(listId_));
            armedRow_ = -1;
            return result;
        case NM_CUSTOMDRAW:
            return customDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(header)));
        case LVN_GETINFOTIPA:
            infoTip(reinterpret_cast<NMLVGETINFOTIPA*>(const_cast<NMHDR*>(header)));
            return result;
        default:
            return result;
    }
}

// Timers of the dialog's other ids pass through untouched. The row is cleared before the edit and
// tested again, since setKind may have made it read-only while the timer ran.
void SettingsList::onTimer(WPARAM timerId) {
    if (timerId != static_cast<WPARAM>(listId_)) return;
    KillTimer(dialog_, static_cast<UINT_PTR>(listId_));
    const int row = armedRow_;
    armedRow_ = -1;
    if (isEditable(row)) startEdit(row);
}

void SettingsList::startEdit(int row) {
    // Only the value column is edited; the label column is refused by the list.
    list_.setEditingCell(row, 1);
    SetFocus(list_.getWindow());
    list_.editCell(row);
}

// Clears both stages: the armed timer and row, then an open editor, found by asking the list for
// its edit control, which is zero when none is open.
void SettingsList::cancelEdit() {
    KillTimer(dialog_, static_cast<UINT_PTR>(listId_));
    armedRow_ = -1;
    if (SendMessageA(list_.getWindow(), LVM_GETEDITCONTROL, 0, 0) != 0) list_.cancelEdit();
}

// Null for any other message or control, which leaves their colours to the default handling.
HBRUSH SettingsList::onCtlColor(HWND control, HDC context, UINT message) const {
    if (message == WM_CTLCOLORDLG) {
        SetBkMode(context, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    }
    if (message == WM_CTLCOLORSTATIC && isStatic(control)) {
        SetTextColor(context, kWhite);
        SetBkColor(context, kBlue);
        return blueBrush_;
    }
    return nullptr;
}

void SettingsList::paintFrames(qelPaint& paint, int lastGroupId) const {
    paint.drawRaisedRectFrame(getWindowOrClientRect(dialog_, static_cast<int>(RectKind::Client)));
    paint.drawSunkenGroupFrame(listId_, lastGroupId);
    paint.drawRaisedFrame(listId_);
}

// dwItemSpec is the row index, and that row's kind picks the colours.
LRESULT SettingsList::customDraw(NMLVCUSTOMDRAW* draw) const {
    return drawSettingsCell(draw, kind(static_cast<int>(draw->nmcd.dwItemSpec)), readOnlyBackground_);
}

// Writes into the list's buffer, cut to cchTextMax by snprintf; a row without a tip, or outside
// the table, gets an empty tip.
void SettingsList::infoTip(NMLVGETINFOTIPA* tip) const {
    if (tip->pszText == nullptr || tip->cchTextMax <= 0) return;
    const char* text = "";
    if (tip->iItem >= 0 && static_cast<size_t>(tip->iItem) < rows_.tips.size() &&
        rows_.tips[static_cast<size_t>(tip->iItem)] != nullptr)
        text = rows_.tips[static_cast<size_t>(tip->iItem)];
    std::snprintf(tip->pszText, static_cast<size_t>(tip->cchTextMax), "%s", text);
}

LRESULT drawSettingsCell(NMLVCUSTOMDRAW* draw, RowKind rowKind, COLORREF readOnlyBackground) {
    return drawListCells(draw, [&](int, int column) -> std::pair<COLORREF, COLORREF> {
        if (rowKind == RowKind::kHeader) return {kGreen, kBlack};
        if (column == 0) return {kWhite, kBlue};
        return {kBlack, rowKind == RowKind::kDerived ? readOnlyBackground : kWhite};
    });
}

// With kEngineRangeText the test uses the range as given, open bounds included, and the warning
// quotes the range's own text.
bool readRangedCell(qelListView& list, int row, const char* name, double& value, const ValueRange& range) {
    return readRealCell(list, row, kEngineRangeText, name, std::string(), range, value);
}

bool readRealCell(qelListView& list, int row, unsigned rules, const char* name, const std::string& unit,
                  const ValueRange& range, double& shown, RowFormat format) {
    const bool engineText = (rules & kEngineRangeText) != 0;
    // Without the engine's text both bounds are taken and written with "%.15g".
    const ValueRange wanted = engineText ? range : closedRange(range.minimum, range.maximum);
    const std::string typed = list.getCellText(row, 1);
    double read = 0.0;
    const bool number = parseFiniteDouble(typed.c_str(), read);
    // Example: with the closed range [0, 10], typing 10 stores 10, while 10.5 is a number outside
    // it, so the old value is restored and the warning reads "must be in [0, 10]".
    if (number && wanted.contains(read)) {
        shown = read;
        return true;
    }
    // kRestoredAsShown restores the old value in the row's own format; otherwise setCellDouble
    // writes it.
    if ((rules & kRestoredAsShown) != 0) {
        list.setCellText(row, 1, formatRowValue(format, shown).c_str());
    } else {
        list.setCellDouble(row, 1, shown);
    }
    const std::string rangeText =
        engineText ? range.text()
                   : "[" + formatRowValue(RowFormat::kFifteenDigits, range.minimum) + ", " +
                         formatRowValue(RowFormat::kFifteenDigits, range.maximum) + "]";
    // The text requirement is built for the not-a-number case; a parsed number outside the range
    // replaces it with the range message, followed by the unit only under kRangeInUnit.
    std::string requirement = realNumberRequirement(typed.c_str(), rangeText, unit);
    if (number) {
        requirement = "must be in " + rangeText;
        if ((rules & kRangeInUnit) != 0 && !unit.empty()) requirement += " " + unit;
    }
    showRequirementError(list.getWindow(), name, requirement.c_str());
    return false;
}

// Returns empty on success and leaves value unchanged on any failure; the range is closed, so with
// 1 and 100 both ends are accepted.
std::string wholeNumberProblem(const std::string& text, long minimum, long maximum, const char* unit,
                               long& value) {
    double read = 0.0;
    const WholeNumberText kind = readWholeNumberText(text.c_str(), read);
    const ValueRange range = closedRange(minimum, maximum);
    if (kind == WholeNumberText::kWhole && range.contains(read)) {
        // The text is whole and lies between two long bounds, so the conversion is exact.
        value = static_cast<long>(read);
        return std::string();
    }
    return wholeNumberRequirement(kind, text.c_str(), range, unit);
}

// value is overwritten only when the text is accepted, so a refused text leaves the old value to
// be written back in the row's format.
bool readWholeNumberCell(qelListView& list, int row, const char* name, const char* unit,
                         const ValueRange& range, RowFormat format, double& value) {
    const std::string typed = list.getCellText(row, 1);
    double read = 0.0;
    const WholeNumberText kind = readWholeNumberText(typed.c_str(), read);
    const bool accepted = kind == WholeNumberText::kWhole && range.contains(read);
    if (accepted) value = read;
    // Accepted or not, the cell shows the value as the row writes it: never the text's leftovers.
    list.setCellText(row, 1, formatRowValue(format, value).c_str());
    if (accepted) return true;
    showRequirementError(list.getWindow(), name,
                         wholeNumberRequirement(kind, typed.c_str(), range, unit).c_str());
    return false;
}

// Compares only the first four characters, so any class name starting with Edit matches; a zero
// handle never does.
bool isFromCellEditor(LPARAM control) {
    char name[8] = {};
    return control != 0 && GetClassNameA(reinterpret_cast<HWND>(control), name, sizeof name) > 0 &&
           std::strncmp(name, "Edit", 4) == 0;
}
