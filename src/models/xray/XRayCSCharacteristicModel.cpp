/*
 * Computes the ionisation cross section of one subshell of an atom hit by an electron, using
 * either Casnati's 1982 analytic formula or Bote's 2009 tabulated data. The constructor limits the
 * choice to 0..1 and always reads the Bote file from the working folder, whichever model is
 * chosen. isDataLoaded tells whether the selected model can give values. Casnati's formula is
 * scaled to area units here, while the Bote table is handed the energy in eV.
 */
#include "models/xray/XRayCSCharacteristicModel.h"

#include <cmath>

#include "PhysicalConstants.h"
#include "Platform.h"
#include "models/xray/IonizationEnergyElements.h"
#include "models/xray/XraySubshell.h"

namespace {

constexpr double kRydberg_keV = 0.01360569253;

// Casnati's n: the square of the principal quantum number of the subshells it has energies for.
int casnatiShellNumber(int subshell) {
    // Only K, L3 and M5 have a value; any other subshell gives 0, which makes computeCasnati1982
    // return 0.
    switch (subshell) {
        case kSubshellK:
            return 1;
        case kSubshellL3:
            return 4;
        case kSubshellM5:
            return 9;
        default:
            return 0;
    }
}

}  // namespace

XRayCSCharacteristicModel::XRayCSCharacteristicModel(int initialChoice) {
    choice_.setMinimum(0);
    choice_.setMaximum(1);
    // The unsigned cast turns a negative choice into a huge value, so one comparison rejects both
    // ends of the range.
    if (static_cast<unsigned>(initialChoice) <= 1u) choice_.setModel(initialChoice);
    // The result is ignored; a failed read shows up later as an empty table in isDataLoaded.
    readBoteData();
}

std::filesystem::path XRayCSCharacteristicModel::getBoteDataFilepath() {
    return std::filesystem::current_path() / platform::pathFromName(kBoteDataFile);
}

bool XRayCSCharacteristicModel::readBoteData() {
    return bote2009_.readData(getBoteDataFilepath());
}

bool XRayCSCharacteristicModel::isDataLoaded() const {
    switch (choice_.getModel()) {
        case kCharacteristicCasnati1982:
            return true;
        case kCharacteristicBote2009:
            return !bote2009_.empty();
        default:
            return false;
    }
}

double XRayCSCharacteristicModel::computeCrossSection(double energy_keV, int atomicNumber,
                                                      int subshell) const {
    switch (choice_.getModel()) {
        case kCharacteristicCasnati1982:
            return computeCasnati1982(energy_keV, getIonizationEnergy_keV(atomicNumber, subshell),
                                      casnatiShellNumber(subshell)) *
                   kCasnatiScale_A2_keV2;
        case kCharacteristicBote2009:
            return bote2009_.computeCrossSection(energy_keV * 1000.0, atomicNumber, subshell, 0);
        default:
            return 0.0;
    }
}

double XRayCSCharacteristicModel::computeCasnati1982(double energy_keV, double ionizationEnergy_keV, int n) {
    const double E = energy_keV;
    const double Ec = ionizationEnergy_keV;
    // A missing ionisation energy (0) would make U infinite and the result NaN.
    if (!(Ec > 0.0) || E <= Ec || n == 0) return 0.0;
    const double U = E / Ec;
    const double t = E / kElectronRestEnergy_keV;
    const double i = Ec / kElectronRestEnergy_keV;
    const double psi = std::pow(Ec / kRydberg_keV, 0.316 / U - 0.0318 - 0.1135 / (U * U));
    const double i1 = (i + 1.0) * (i + 1.0);
    const double T = (t + i) * (t + 2.0) * i1 / ((t + 2.0) * t * i1 + (i + 2.0) * i);
    const double ratio = (t + 1.0) / (i + 1.0);
    const double relativistic = std::pow(T, 1.5) * (i + 2.0) / (t + 2.0) * ratio * ratio;
    const double phi = 10.57 * std::exp(0.317 / (U * U) - 1.736 / U);
    // For example, L3 gives n = 4 and so 4 electrons, M5 gives 6, and K (n = 1) gives 2.
    const double electrons = n == 4 ? 4.0 : (n == 9 ? 6.0 : 2.0);
    // At threshold U = 1, log U is 0, so the cross section rises from zero.
    return std::log(U) * electrons * relativistic * phi * psi / (Ec * Ec * U);
}
