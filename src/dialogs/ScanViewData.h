#pragma once
// What a scan view is created with: the simulation it reads and the stores, beside the main window,
// that it draws.
#include "framework/qelDialog.h"

class ScanStores;
class SolidSimulation;

struct ScanViewData {
    SolidSimulation* simulation = nullptr;
    ScanStores* stores = nullptr;
};

// The data of a scan view's creation record.
inline const ScanViewData& scanViewData(const stcDialogParm* record) {
    return *static_cast<const ScanViewData*>(record->data);
}
