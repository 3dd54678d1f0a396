#pragma once
// What the settings dialogs share around their list of values: the colours of the dialog, its frames,
// the routing of the list's notifications and of the timer that starts an edit. DialogBase is
// qelDialogTT for the dialogs with control tooltips, qelDialog for the one without.
#include "dialogs/SettingsList.h"
#include "framework/qelDialog.h"
#include "framework/qelPaint.h"

template <class DialogBase>
class qelSettingsDlg : public DialogBase {
  public:
    qelSettingsDlg(HWND window, const stcDialogParm* record, int listId, SettingsRowTexts rows,
                   COLORREF readOnlyBackground = settings_colours::kLightGrey)
        : DialogBase(window, record), list_(window, listId, std::move(rows), readOnlyBackground) {}

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override {
        HBRUSH brush = DialogBase::onCtlColor(control, context, message);
        if (HBRUSH own = list_.onCtlColor(control, context, message)) return own;
        return brush;
    }

    void onPaint() override {
        qelPaint paint(this->window_, true, settings_colours::kWhite, settings_colours::kBlack);
        list_.paintFrames(paint, IDCANCEL);
        paintFrames(paint);
    }

    void onCancel() override {}

    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        // OK pressed in a cell editor only ends the edit; otherwise the dialog may still refuse it.
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !isFromCellEditor(lParam) && !checkOnOK())
            return 0;
        const typename DialogBase::BaseResult base = this->baseDialogProc(window, message, wParam, lParam);
        if (base.closed) return base.result;
        switch (message) {
            case WM_NOTIFY: {
                const auto* header = reinterpret_cast<const NMHDR*>(lParam);
                if (!list_.isMine(header) || getDialogObject(window) != this) break;
                INT_PTR result = list_.list().onNotify(header);
                if (header->code == LVN_BEGINLABELEDITA &&
                    (result != 0 || !list_.isEditable(list_.list().getEditingRow()))) {
                    // Headers and derived values are never edited.
                    result = 1;
                } else {
                    result = onListNotify(header, result);
                }
                return setDialogNotifyResult(window, header, list_.onNotify(header, result));
            }
            case WM_TIMER:
                list_.onTimer(wParam);
                break;
            case WM_COMMAND:
                onCommand(LOWORD(wParam));
                break;
            default:
                break;
        }
        return base.result;
    }

    qelListView& getList() { return list_.list(); }

  protected:
    // The dialog's own handling of a list notification, after the list's; `result` is the list's
    // answer (non-zero refuses a label edit), the return value the dialog's. Only the edits of
    // editable rows that the list accepted begin here.
    virtual INT_PTR onListNotify(const NMHDR* header, INT_PTR result) = 0;
    // Frames of the dialog's further controls.
    virtual void paintFrames(qelPaint&) {}
    virtual void onCommand(int) {}
    // Before OK closes the dialog: false, after a warning that says why, keeps it open with the edits
    // (what a run would refuse is refused here).
    virtual bool checkOnOK() { return true; }

    SettingsList list_;
};

// Opens a settings dialog on `data` with the OK and Cancel tooltips; true after OK.
bool createSettingsDialog(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                          int resourceId, DLGPROC procedure, void* data);

// What a settings dialog is opened on, as the `data` of its creation record: the settings it edits
// and, for the run's own settings, what the run asks of them (none for settings of no run). The opener
// knows which settings are the run's; the dialog does not ask the worker.
template <class Settings, class RunLimits>
struct OpenedSettings {
    Settings* edited = nullptr;
    const RunLimits* run = nullptr;
};

// Opens a settings dialog on `opened`, as createSettingsDialog; true after OK.
template <class Settings, class RunLimits>
bool createSettingsDialog(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                          int resourceId, DLGPROC procedure, OpenedSettings<Settings, RunLimits> opened) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, resourceId, procedure, &opened);
}

// What the dialog of `record` was opened on; none without a record.
template <class Settings, class RunLimits>
const OpenedSettings<Settings, RunLimits>* openedSettings(const stcDialogParm* record) {
    return record != nullptr ? static_cast<const OpenedSettings<Settings, RunLimits>*>(record->data)
                             : nullptr;
}
