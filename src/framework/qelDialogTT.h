#pragma once
// A dialog with a table of control tooltips, taken from its creation record.
#include "framework/qelDialog.h"
#include "framework/qelToolTips.h"

class qelDialogTT : public qelDialog, public qelToolTips {
  public:
    // The record's tooltips flag and table; the flag is off without a table.
    qelDialogTT(HWND window, const stcDialogParm* record);
    ~qelDialogTT() override;

    int tooltipsEnabled() const { return tooltipsEnabled_; }
    stcToolTipEntry* getTooltipTable() const { return tooltipTable_; }

  protected:
    int tooltipsEnabled_ = 0;
    stcToolTipEntry* tooltipTable_ = nullptr;
};
