/*
 * Copies the tooltip table and flag from the creation record into the dialog, and clears the table
 * when the dialog goes.
 */
#include "framework/qelDialogTT.h"

qelDialogTT::qelDialogTT(HWND window, const stcDialogParm* record) : qelDialog(window, record) {
    // With a null record or no table, the flag keeps its default of 0.
    if (record && record->tooltipTable) {
        tooltipTable_ = record->tooltipTable;
        tooltipsEnabled_ = record->tooltips;
    }
}

qelDialogTT::~qelDialogTT() {
    tooltipTable_ = nullptr;
    qelToolTips::destroy();
}
