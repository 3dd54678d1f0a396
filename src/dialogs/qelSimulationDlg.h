#pragma once
// The "Simulation Settings" dialog: base name of the output files, numbers of electrons and photons,
// energy windows and layers, spectrum channel width and interpolation. Edits a working copy; OK is
// refused while a row fails its test, then copies it into the simulation's run settings.
#include "dialogs/qelSettingsDlg.h"
#include "framework/qelDialogTT.h"
#include "options/ResultFileNames.h"
#include "options/SimulationParameters.h"
#include "simulation/SolidSimulation.h"

// What a run asks of its settings: the beam energy whose spectrum the channel width divides, and what
// its result names follow besides the base name (its regions and results selection).
struct SimulationRunLimits {
    double beamEnergy_keV = 0.0;
    ResultFileLayout resultFiles;
};

class qelSimulationDlg : public qelSettingsDlg<qelDialogTT>, public SimulationParameters {
  public:
    qelSimulationDlg(HWND window, const stcDialogParm* record);
    ~qelSimulationDlg() override;

    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    void onOK() override;
    // OK is tested before the dialog handles it.

    // Reads the row's cell into the working copy, range tested.
    bool checkRow(int row);

    enum Row {
        kRowOutputFile,
        kRowElectrons,
        kRowPhotons,
        kRowWindows,
        kRowLayersX,
        kRowLayersY,
        kRowLayersZ,
        kRowChannelWidth,
        kRowInterpolation,
        kRowCount
    };

  private:
    INT_PTR onListNotify(const NMHDR* header, INT_PTR result) override;
    void showValues();
    void readValues();
    // Every row tested in order; false at the first that fails.
    bool checkOnOK() override;
    bool checkChannelWidth();
    bool checkOutputFile();

    SimulationParameters* edited_ = nullptr;
    // The beam energy whose spectrum the channel width divides.
    double beamEnergy_keV_ = 0.0;
    // The regions and results selection that name the result files: one region with elements unless
    // the run's are given.
    ResultFileLayout resultFiles_{{true}, false};
};

// The Simulation Settings dialog on `parameters`; true after OK. On the run's settings, a channel
// width is tested against the run's beam energy and a base name against the result names of the
// run's regions and results selection (`run`); else against the settings' own maximum energy and the
// names of a specimen of one region, the fewest any run has.
bool createSimulationDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         SimulationParameters* parameters);
bool createSimulationDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         SimulationParameters* parameters, const SimulationRunLimits& run);
INT_PTR CALLBACK simulationDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
