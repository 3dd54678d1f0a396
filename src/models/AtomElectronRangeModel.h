#pragma once
// Electron range in a material of given Z, A and density.
#include "models/SelectableModel.h"

// The electron-range models a physical-model file may choose.
inline constexpr int kElectronRangeKanayaOkayama = 0;

class AtomElectronRangeModel : public SelectableModel {
  public:
    AtomElectronRangeModel()
        : SelectableModel(kElectronRangeKanayaOkayama, kElectronRangeKanayaOkayama,
                          kElectronRangeKanayaOkayama) {}

    // Kanaya & Okayama (1972): range = 276 A E^1.67 / (Z^0.89 rho) angstrom, E in keV, A in g/mol,
    // rho in g/cm3. Stores the factor in front of E^1.67.
    void initialize(double Z, double A_g_mol, double density_g_cm3);

    double computeRange_A(double energy_keV) const;
    // The range that sizes a run's voxel grids: the Kanaya & Okayama range, 0 for any other choice.
    double computeGridRange_A(double energy_keV) const {
        return getModel() == kElectronRangeKanayaOkayama ? computeRange_A(energy_keV) : 0.0;
    }

    double getRangeFactor() const { return rangeFactor_; }  // angstrom per keV^1.67

  private:
    double rangeFactor_ = 0.0;
};
