#include "models/RegionEnergyLossModel.h"

#include <algorithm>
#include <cmath>

namespace {

// The Joy & Luo and relativistic forms switch at this energy whatever the threshold field holds.
constexpr double kJoyLuoSwitchEnergy_keV = 30.0;

}  // namespace

void RegionEnergyLossModel::setMassDensity(double density_g_cm3) {
    density_g_cm3_ = density_g_cm3;
    stoppingConstant_ = -7.85e-4 * density_g_cm3;
}

double RegionEnergyLossModel::computeEnergyLoss_keV(double path_A, double energy_keV, double beta,
                                                    StoppingAtomList atoms) const {
    double stoppingPower_keV_nm = 0.0;
    switch (getModel()) {
        case kEnergyLossBetheJoyLuo:
            return computeBetheJoyLuo(path_A, energy_keV, beta, atoms) * scalingFactor_;
        case kEnergyLossBethe:
            stoppingPower_keV_nm = computeBethe(energy_keV, atoms);
            break;
        case kEnergyLossBetheRelativistic:
            stoppingPower_keV_nm = computeBetheRelativistic(energy_keV, atoms);
            break;
        case kEnergyLossJoyLuoVeltan:
            stoppingPower_keV_nm = computeJoyLuoVeltan(energy_keV, atoms);
            break;
        case kEnergyLossJoyLuoMonsel:
            stoppingPower_keV_nm = computeJoyLuoMonsel(energy_keV, atoms);
            break;
        default:
            return 0.0;
    }
    return stoppingPower_keV_nm / 10.0 * path_A * scalingFactor_;
}

double RegionEnergyLossModel::computeBetheJoyLuo(double path_A, double energy_keV, double beta,
                                                 StoppingAtomList atoms) const {
    double sum = 0.0;
    if (energy_keV <= thresholdEnergy_keV_) {
        // Joy & Luo (1989), Scanning 11, 176: J' = J / (1 + k J / E) keeps the logarithm positive
        // down to a few hundred eV.
        for (const StoppingAtom& atom : atoms) {
            const double J = atom.meanIonizationPotential_keV;
            const double effectiveJ = J / (1.0 + atom.joyLuoK * J / energy_keV);
            sum += atom.stoppingWeight * std::log(1.166 * energy_keV / effectiveJ);
        }
        return stoppingConstant_ / energy_keV * path_A * sum;
    }

    // Relativistic Bethe stopping power for electrons, Rohrlich & Carlson (1954), Phys. Rev. 93, 38:
    // ln(m v^2 E / (2 J^2 (1 - b2))) - (2 sqrt(1 - b2) - 1 + b2) ln 2 + (1 - b2) + (1 - sqrt(1 - b2))^2 / 8.
    // At low speed the bracket tends to 2 ln(1.166 E / J), which joins the branch above.
    const double beta2 = beta * beta;
    const double gammaInverse2 = 1.0 - beta2;
    const double gammaInverse = std::sqrt(gammaInverse2);
    const double exchange = (2.0 * gammaInverse - gammaInverse2) * 0.6931471805599453 - gammaInverse2 -
                            0.125 * (1.0 - gammaInverse) * (1.0 - gammaInverse);
    for (const StoppingAtom& atom : atoms) {
        const double J = atom.meanIonizationPotential_keV;
        sum +=
            atom.stoppingWeight * (std::log(255.5 * beta2 * energy_keV / (J * J * gammaInverse2)) - exchange);
    }
    return stoppingConstant_ / (2.0 * 255.5 * beta2) * path_A * sum;
}

double RegionEnergyLossModel::computeBethe(double energy_keV, StoppingAtomList atoms) const {
    double sum = 0.0;
    for (const StoppingAtom& atom : atoms) {
        sum += atom.stoppingWeight * std::log(1.166 * energy_keV / atom.meanIonizationPotential_keV);
    }
    return -0.00785 * density_g_cm3_ * sum / energy_keV;
}

double RegionEnergyLossModel::computeBetheRelativistic(double energy_keV, StoppingAtomList atoms) const {
    const double t = 1.0 / (1.0 + energy_keV * 0.0019569471624266144);  // 1 / gamma, rest energy 511 keV
    const double t2 = t * t;
    const double beta2 = 1.0 - t2;
    const double logT2 = std::log(t2);
    double sum = 0.0;
    for (const StoppingAtom& atom : atoms) {
        sum += atom.stoppingWeight *
               (std::log(297.91 * beta2 / atom.meanIonizationPotential_keV) - logT2 + beta2);
    }
    return -3.072407045009784e-5 * density_g_cm3_ * sum / beta2;
}

double RegionEnergyLossModel::computeJoyLuoVeltan(double energy_keV, StoppingAtomList atoms) const {
    if (energy_keV > kJoyLuoSwitchEnergy_keV) return computeBetheRelativistic(energy_keV, atoms);
    return computeJoyLuoLowEnergy(energy_keV, atoms);
}

double RegionEnergyLossModel::computeJoyLuoMonsel(double energy_keV, StoppingAtomList atoms) const {
    if (energy_keV > kJoyLuoSwitchEnergy_keV) return computeBetheRelativistic(energy_keV, atoms);
    // The constant keeps a loss where the logarithm turns positive at very low energy.
    return std::min(0.0, computeJoyLuoLowEnergy(energy_keV, atoms)) - monselConstant_keV_nm_;
}

double RegionEnergyLossModel::computeJoyLuoLowEnergy(double energy_keV, StoppingAtomList atoms) const {
    double sum = 0.0;
    for (const StoppingAtom& atom : atoms) {
        const double J = atom.meanIonizationPotential_keV;
        sum += atom.stoppingWeight * std::log(1.166 * (energy_keV + atom.joyLuoK * J) / J);
    }
    return -0.00785 * density_g_cm3_ * sum / energy_keV;
}
