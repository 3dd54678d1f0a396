#pragma once
// Continuous energy loss of an electron in a region (continuous slowing-down approximation), from
// the region's mass density and, per atom, the mean ionisation potential, the Joy & Luo constant
// and the stopping weight (mass fraction x Z / A).
#include <cstddef>
#include <vector>

#include "models/SelectableModel.h"

// What the stopping-power sums read of one atom of a region.
struct StoppingAtom {
    double meanIonizationPotential_keV = 0.0;  // J
    double joyLuoK = 0.0;                      // k
    double stoppingWeight = 0.0;               // mass fraction x Z / A, mol/g
};

// The atoms of a region as the stopping-power sums see them; a view, the owner keeps the storage.
class StoppingAtomList {
  public:
    StoppingAtomList() = default;
    StoppingAtomList(const StoppingAtom* atoms, std::size_t count) : atoms_(atoms), count_(count) {}
    StoppingAtomList(const std::vector<StoppingAtom>& atoms) : atoms_(atoms.data()), count_(atoms.size()) {}

    const StoppingAtom* begin() const { return atoms_; }
    const StoppingAtom* end() const { return atoms_ + count_; }
    std::size_t size() const { return count_; }

  private:
    const StoppingAtom* atoms_ = nullptr;
    std::size_t count_ = 0;
};

// The stopping powers a physical-model file may choose.
inline constexpr int kEnergyLossBetheJoyLuo = 0;
inline constexpr int kEnergyLossBethe = 1;
inline constexpr int kEnergyLossBetheRelativistic = 2;
inline constexpr int kEnergyLossJoyLuoVeltan = 3;
inline constexpr int kEnergyLossJoyLuoMonsel = 4;

class RegionEnergyLossModel : public SelectableModel {
  public:
    RegionEnergyLossModel()
        : SelectableModel(kEnergyLossBetheJoyLuo, kEnergyLossBetheJoyLuo, kEnergyLossJoyLuoMonsel) {}

    void setMassDensity(double density_g_cm3);
    double getMassDensity_g_cm3() const { return density_g_cm3_; }
    double getStoppingConstant() const { return stoppingConstant_; }  // -7.85e-4 rho, keV/A for rho in g/cm3

    void setScalingFactor(double factor) { scalingFactor_ = factor; }
    double getScalingFactor() const { return scalingFactor_; }

    double getThresholdEnergy_keV() const { return thresholdEnergy_keV_; }
    double getMonselConstant_keV_nm() const { return monselConstant_keV_nm_; }

    // Energy change (keV, negative for a loss) over a path of `path_A` at energy E with speed
    // beta = v/c, by the current choice, times the scaling factor. With a path of 1 A it is the
    // stopping power in keV/A. Choices outside 0..4 give 0.
    double computeEnergyLoss_keV(double path_A, double energy_keV, double beta, StoppingAtomList atoms) const;

    // Choice 0, over the path (keV): Bethe with the Joy & Luo (1989) correction up to the threshold
    // energy, the relativistic Bethe form (Rohrlich & Carlson, 1954) above it.
    double computeBetheJoyLuo(double path_A, double energy_keV, double beta, StoppingAtomList atoms) const;
    // Choices 1 to 4, stopping powers in keV/nm.
    double computeBethe(double energy_keV, StoppingAtomList atoms) const;
    double computeBetheRelativistic(double energy_keV, StoppingAtomList atoms) const;
    double computeJoyLuoVeltan(double energy_keV, StoppingAtomList atoms) const;
    double computeJoyLuoMonsel(double energy_keV, StoppingAtomList atoms) const;

  private:
    double computeJoyLuoLowEnergy(double energy_keV, StoppingAtomList atoms) const;

    double stoppingConstant_ = 0.0;
    double thresholdEnergy_keV_ = 30.0;
    double monselConstant_keV_nm_ = 0.0004;
    double density_g_cm3_ = 0.0;
    double scalingFactor_ = 1.0;
};
