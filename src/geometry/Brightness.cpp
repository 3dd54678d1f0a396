/*
 * Computes the probe diameter that carries a given current at a given energy, or the current that
 * a probe of a given diameter carries, from the column constants held in the public fields.
 * computeAberrations has to run first at each energy: it sets beta and the spherical, diffraction
 * and chromatic discs. The other compute methods read those fields. The total diameter is the
 * quadrature sum of the three discs and the Gaussian diameter, and currentFactor inverts that sum
 * back to a current. setBeam and getBeam only store and return their three values.
 */
#include "geometry/Brightness.h"

#include <cmath>

#include "DebugLog.h"
#include "Pi.h"

Brightness::Brightness()
    : alpha_rad(0.01),
      deltaE_eV(0.1),
      Cs_mm(2.0),
      Cc_mm(2.0),
      beta(0.0),
      maximumBrightness(1e9),
      referenceEnergy_keV(20.0),
      lambda_nm(0.0),
      d0_cm(0.0),
      ds_cm(0.0),
      dd_cm(0.0),
      dc_cm(0.0),
      beamEnergy_keV(0.0),
      beamCurrent_A(0.0),
      beamDiameter_cm(0.0) {}

void Brightness::setBeam(double energy_keV, double current_A, double diameter_cm) {
    beamEnergy_keV = energy_keV;
    beamCurrent_A = current_A;
    beamDiameter_cm = diameter_cm;
}

void Brightness::getBeam(double& energy_keV, double& current_A, double& diameter_cm) const {
    energy_keV = beamEnergy_keV;
    current_A = beamCurrent_A;
    diameter_cm = beamDiameter_cm;
}

// Probe formation after Reimer, Scanning Electron Microscopy (1998), ch. 2: the Gaussian image of the
// source and the spherical, diffraction and chromatic discs combined in quadrature.
double Brightness::computeAberrations(double energy_keV) {
    // Linear in energy: with the defaults at 10 keV, 1e9 / 20 * 10 = 5e8.
    beta = maximumBrightness / referenceEnergy_keV * energy_keV;  // brightness grows with the energy
    const double V = 1000.0 * energy_keV;
    // V is in volts; at 20 keV, sqrt((2e4 * 9.788e-7 + 1) * 2e4) is about 142.8, so lambda is
    // about 0.00859 nm.
    lambda_nm = 1.226 / std::sqrt((V * 9.788e-7 + 1.0) * V);  // relativistic wavelength
    // The factor 1e-7 turns nm into cm; at 20 keV with alpha 0.01 this gives about 5.2e-8 cm.
    dd_cm = lambda_nm * 0.61 / alpha_rad * 1e-7;
    // The factor 0.1 turns mm into cm; with the defaults, 1e-6 * 1 * 0.1 = 1e-7 cm.
    ds_cm = alpha_rad * alpha_rad * alpha_rad * (Cs_mm * 0.5) * 0.1;
    dc_cm = deltaE_eV / V * (Cc_mm * alpha_rad) * 0.1;
    return dc_cm;
}

double Brightness::computeGaussianDiameter(double current_A) {
    if (!(beta > 0.0)) {
        // Only reachable before the first computeAberrations or with a zero maximum brightness.
        LOG_WARNING("Brightness::computeGaussianDiameter") << "Brightness is not positive: " << beta;
        d0_cm = 0.0;
        return d0_cm;
    }
    // Example: at 20 keV beta is 1e9, so 1 nA gives sqrt(4e-9 / (pi^2 * 1e-4 * 1e9)), about 6.4e-8
    // cm.
    d0_cm = std::sqrt(4.0 * current_A / ((PI * alpha_rad) * (PI * alpha_rad) * beta));
    return d0_cm;
}

double Brightness::computeBeamDiameter(double energy_keV, double current_A) {
    computeAberrations(energy_keV);
    computeGaussianDiameter(current_A);
    return std::sqrt(ds_cm * ds_cm + d0_cm * d0_cm + dd_cm * dd_cm + dc_cm * dc_cm);
}

double Brightness::currentFactor() const {
    return beta * PI * PI * alpha_rad * alpha_rad * 0.25;
}

double Brightness::computeBeamCurrent(double energy_keV, double diameter_cm) {
    computeAberrations(energy_keV);
    return (diameter_cm * diameter_cm - ds_cm * ds_cm - dd_cm * dd_cm - dc_cm * dc_cm) * currentFactor();
}

double Brightness::computeBeam(double energy_keV, double& current_A, double& diameter_cm) {
    computeAberrations(energy_keV);
    computeGaussianDiameter(current_A);
    diameter_cm = std::sqrt(ds_cm * ds_cm + d0_cm * d0_cm + dd_cm * dd_cm + dc_cm * dc_cm);
    const double factor = currentFactor();
    // Because d0 came from current_A, this gives back the input current up to rounding, or 0 when
    // beta is not positive.
    current_A = (diameter_cm * diameter_cm - ds_cm * ds_cm - dd_cm * dd_cm - dc_cm * dc_cm) * factor;
    return factor;
}
