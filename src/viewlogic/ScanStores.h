#pragma once
// The scans' stores, owned beside the main window so that each scan view only draws what it is handed:
// the map scan's results, the SNR scan's results and the tilt series, which repeats the map store's
// scan. Plain C++ without Win32.
#include "viewlogic/MapResults.h"
#include "viewlogic/SnrResults.h"
#include "viewlogic/TomographySeries.h"

class ScanStores {
  public:
    ScanStores() = default;
    // The series points into the map store: the stores stay where they were made.
    ScanStores(const ScanStores&) = delete;
    ScanStores& operator=(const ScanStores&) = delete;

    MapResults map;
    SnrResults snr;
    TomographySeries tomography;

    // The series of `settings` over the map store, to begin next.
    void prepareTomography(const stcTomoParm& settings) { tomography.prepare(map, settings); }
};
