#pragma once
// The "Physical Model Settings" dialog: the model of each quantity of the electron transport and the
// X-ray computation, each picked by name from a drop-down over its cell. Edits a working copy; OK
// copies the choices into the simulation's model and makes the absorption choice the process-wide one.
#include <optional>
#include <vector>

#include "dialogs/qelSettingsDlg.h"
#include "framework/qelDialogTT.h"
#include "models/PhysicalModel.h"

// What a run asks of its model: absorption data that cover every element of its specimen and reach
// its beam energy for each.
struct ModelRunLimits {
    double beamEnergy_keV = 0.0;
    std::vector<std::vector<double>> regionElements;  // the atomic numbers of the run's specimen, by region
};

class qelModelDlg : public qelSettingsDlg<qelDialogTT>, public PhysicalModel {
  public:
    qelModelDlg(HWND window, const stcDialogParm* record);
    ~qelModelDlg() override;

    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    void onOK() override;
    // Before OK: the chosen absorption data cover every element of the run's specimen and reach the
    // run's beam energy for each; otherwise a warning, and false.
    bool checkOnOK() override;

    int getMacChoice() const { return macChoice_; }

    static constexpr int kRowCount = 15;
    static constexpr int kRowScreening = 3;
    static constexpr int kRowCollisionScreening = 7;
    static constexpr int kRowMac = 9;

  private:
    INT_PTR onListNotify(const NMHDR* header, INT_PTR result) override;
    void showValues();
    void showRow(int row);

    PhysicalModel* edited_ = nullptr;
    int macChoice_ = 0;
    // What the run whose model this is asks of it; none for a model of no run.
    std::optional<ModelRunLimits> run_;
};

// Every selection of `source` that the dialog edits, into `destination`: the per-atom block with the
// region energy-loss choice, the characteristic model (which reads the Bote file again), the
// bremsstrahlung and specimen energy-loss choices. The generator and absorption choices stay.
void copyEditedModels(PhysicalModel& destination, const PhysicalModel& source);

// The Physical Model Settings dialog on `model`; true after OK. On the run's model, OK takes only
// absorption data that cover the run's specimen's elements and reach its beam energy (`run`).
bool createModelDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                    PhysicalModel* model);
bool createModelDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                    PhysicalModel* model, const ModelRunLimits& run);
INT_PTR CALLBACK modelDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
