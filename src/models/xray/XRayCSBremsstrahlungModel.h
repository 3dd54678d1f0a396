#pragma once
// Doubly differential bremsstrahlung cross section of an electron of kinetic energy E emitting,
// near a nucleus Z, a photon of energy k at angle theta from its direction of flight, in square
// angstrom per steradian per keV. Three models: 0 modified Bethe & Heitler, 1 Kirkpatrick &
// Wiedman (the default), 2 Ding.
#include <cstdint>

#include "models/ModelChoice.h"

using XRAYMODEL_CSBREMSSTRAHLUNG = std::int32_t;
inline constexpr XRAYMODEL_CSBREMSSTRAHLUNG kBremsstrahlungModifiedBetheHeitler = 0;
inline constexpr XRAYMODEL_CSBREMSSTRAHLUNG kBremsstrahlungKirkpatrickWiedman = 1;
inline constexpr XRAYMODEL_CSBREMSSTRAHLUNG kBremsstrahlungDing = 2;

class XRayCSBremsstrahlungModel {
  public:
    XRayCSBremsstrahlungModel() : choice_(kBremsstrahlungKirkpatrickWiedman, 0, 2) {}

    ModelChoice& getChoice() { return choice_; }
    const ModelChoice& getChoice() const { return choice_; }
    XRAYMODEL_CSBREMSSTRAHLUNG getModel() const { return choice_.getModel(); }
    // Taken only inside 0..2.
    bool setModel(XRAYMODEL_CSBREMSSTRAHLUNG model) { return choice_.setModel(model); }

    // E and k in keV; p0 = beta gamma, E0 = gamma and beta0 = beta of the incident electron. The
    // selected model's value (mb/sr/keV) times 1e-11; 0 for a choice other than 0, 1 and 2, for
    // k outside (0, E) and for Z <= 0. Never negative: the fits dip below zero near the tip of the
    // spectrum for some (Z, E), where no photon can be emitted with a negative probability.
    double computeCrossSection(double energy_keV, double photonEnergy_keV, double atomicNumber, double p0,
                               double E0, double beta0, double sinTheta, double cosTheta) const;

    // computeCrossSection at `count` photon energies for one electron and element, into out[0..count):
    // the same values, with what depends on E and Z alone computed once.
    void computeCrossSections(double energy_keV, const double* photonEnergies_keV, int count,
                              double atomicNumber, double p0, double E0, double beta0, double sinTheta,
                              double cosTheta, double* out) const;

    // The models in millibarn per steradian per keV, each clamped at 0.
    static double computeModifiedBetheHeitler(double energy_keV, double photonEnergy_keV, double atomicNumber,
                                              double p0, double E0, double beta0, double sinTheta,
                                              double cosTheta);
    static double computeKirkpatrickWiedman(double energy_keV, double photonEnergy_keV, double atomicNumber,
                                            double p0, double E0, double beta0, double sinTheta,
                                            double cosTheta);
    static double computeDing(double energy_keV, double photonEnergy_keV, double atomicNumber, double p0,
                              double E0, double beta0, double sinTheta, double cosTheta);
    static double computeDingSigmaX(double energy_keV, double photonEnergy_keV, double atomicNumber);
    static double computeDingSigmaY(double energy_keV, double photonEnergy_keV, double atomicNumber);

  private:
    ModelChoice choice_;
};
