#pragma once
// Total elastic cross section of one atom, in square angstrom. Z-dependent powers are kept so that
// the per-step evaluation costs a square root and a division only.
#include "models/AtomScreeningModel.h"
#include "models/SelectableModel.h"

// The total elastic cross sections a physical-model file may choose.
inline constexpr int kCrossSectionMottBrowning = 0;
inline constexpr int kCrossSectionVeltanMorvel = 1;  // screened Rutherford

class AtomCrossSectionModel : public SelectableModel {
  public:
    AtomCrossSectionModel()
        : SelectableModel(kCrossSectionMottBrowning, kCrossSectionMottBrowning, kCrossSectionVeltanMorvel) {}

    void setAtomicNumber(double Z);

    // Choice 0: Browning et al. (1994) fit to the Mott cross section; choice 1: screened Rutherford
    // with Henoc & Maurice screening; both times the scaling factor. Other choices give 0.
    double computeTotalCrossSection_A2(double energy_keV) const;

    // Screened Rutherford cross section with a relativistic correction, unscaled.
    static double computeScreenedRutherford_A2(double Z, double energy_keV);

    double getScalingFactor() const { return scalingFactor_; }
    void setScalingFactor(double factor) { scalingFactor_ = factor; }

    double getAtomicNumber() const { return Z_; }
    double getAtomicNumberSquared() const { return Z2_; }
    double getAtomicNumberPower1_7() const { return Z1_7_; }

    const AtomScreeningModel& getScreeningModel() const { return screening_; }
    AtomScreeningModel& getScreeningModel() { return screening_; }

  private:
    AtomScreeningModel screening_;
    double Z2_ = 0.0;
    double Z1_7_ = 0.0;
    double scalingFactor_ = 1.0;
    double Z_ = 0.0;
};
