/*
 * Builds a settings dialog's creation record with the OK and Cancel tooltips and `data`; true only
 * when createDialog returns 1.
 */
#include "dialogs/qelSettingsDlg.h"

bool createSettingsDialog(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                          int resourceId, DLGPROC procedure, void* data) {
    stcDialogParm record(cell, modal, getSettingsButtonTooltips(), tooltips);
    record.data = data;
    return createDialog(instance, resourceId, parent, procedure, modal, &record) == 1;
}
