// K. F. J. Heinrich, "X-ray absorption uncertainty", in The Electron Microprobe, McKinley, Heinrich
// and Wittry (eds.), Wiley, New York, 1966, p. 296: MAC = C * lambda^n per absorption interval.
#include <cmath>

#include "DebugLog.h"
#include "models/xray/Heinrich1966Table.h"
#include "models/xray/HeinrichStandIns.h"
#include "models/xray/MacHeinrich.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XrayLine.h"

namespace {

constexpr double kHcHeinrich_keV_A = 12.3779;  // the 1966 conversion of keV to angstrom

// Measured values that replace the power law for some absorber and emitter pairs; an emitter line
// of kLineKa1 stands for either K-alpha line.
struct FixedMac {
    int absorber;
    int emitter;
    XrayLine line;
    double mac_cm2_g;
};

constexpr FixedMac kFixedMacs[] = {
    {13, 13, kLineKa1, 397.5}, {13, 28, kLineKa1, 61.3}, {13, 28, kLineLa, 1783},  {28, 13, kLineKa1, 4234},
    {28, 28, kLineKa1, 60},    {28, 28, kLineLa, 1806},  {29, 29, kLineKa1, 52.4}, {29, 29, kLineLa, 1582},
    {29, 47, kLineLa, 799},    {29, 79, kLineLa, 238.9}, {29, 79, kLineMa, 1955},  {47, 29, kLineKa1, 218.4},
    {47, 29, kLineLa, 8066},   {47, 47, kLineLa, 517},   {47, 79, kLineLa, 131.3}, {47, 79, kLineMa, 1225},
    {79, 29, kLineKa1, 209.3}, {79, 29, kLineLa, 5774},  {79, 47, kLineLa, 2141},  {79, 79, kLineLa, 127.3},
    {79, 79, kLineMa, 1060},
};

bool isFixedLine(double energy_keV, int emitter, XrayLine line) {
    const unsigned z = static_cast<unsigned>(emitter);
    if (line == kLineKa1) {
        return energy_keV == getXrayLineEnergy_keV(z, kLineKa1) ||
               energy_keV == getXrayLineEnergy_keV(z, kLineKa2);
    }
    return energy_keV == getXrayLineEnergy_keV(z, line);
}

double tungsten(double energy_keV, double lambda) {
    if (energy_keV > 69.508) return 1344.73 * std::pow(lambda, 2.85);
    if (energy_keV > 12.09) return 233.79 * std::pow(lambda, 2.65);
    if (energy_keV > 11.535) return 223.05 * std::pow(lambda, 2.6143);
    if (energy_keV > 10.198) return 197.21 * std::pow(lambda, 2.3554);
    return 54.46 * std::pow(lambda, 2.575);
}

double heinrich1966_cm2_g(double energy_keV, double atomicNumber) {
    const double Z = atomicNumber;
    for (const FixedMac& fixed : kFixedMacs) {
        if (Z == fixed.absorber && isFixedLine(energy_keV, fixed.emitter, fixed.line)) return fixed.mac_cm2_g;
    }

    const double lambda = kHcHeinrich_keV_A / energy_keV;
    if (Z > 85.5) {
        LOG_ERROR("heinrich1966_cm2_g")
            << "No data for atomic number " << Z << "which has a wavelength " << lambda;
        return 0.0;
    }
    // Where the scheme has no interval of its own (edges it lacks, the gap between M4 and M5, energies
    // beyond those its laws describe), the law of the table's stand-in interval.
    if (Z >= heinrich1966FirstZ) {
        const HeinrichStandInRows rows =
            findHeinrichStandIns(heinrich1966StandIns, heinrich1966StandInCount, static_cast<int>(Z));
        for (const HeinrichStandIn* s = rows.begin; s != rows.end; ++s) {
            if (lambda > s->lower && lambda <= s->upper) return s->C * std::pow(lambda, s->n);
        }
    }
    if (Z == 74.0) return tungsten(energy_keV, lambda);
    if (!(Z >= heinrich1966FirstZ)) {  // also a NaN
        LOG_ERROR("heinrich1966_cm2_g") << "Error no MAC for this atomic number: " << Z;
        return 0.0;
    }
    const Heinrich1966Row& row = heinrich1966Table[static_cast<int>(Z) - heinrich1966FirstZ];

    if (Z >= 63) {
        if (lambda > row.lambdaM5) return row.CM5 * std::pow(lambda, 2.22);
        if (lambda > row.lambdaM4) {  // the scheme's gap, which the stand-in table fills for every row
            LOG_ERROR("heinrich1966_cm2_g")
                << "No constants are known for atomic number " << Z << "which has a wavelength " << lambda;
            return 0.0;
        }
    }
    // The edges from the longest wavelength down.
    if (Z >= 58 && lambda > row.lambdaM3) return row.CM3 * std::pow(lambda, 2.6);
    if (Z >= 56 && lambda > row.lambdaM2) return row.CM2 * std::pow(lambda, 2.6);
    if (Z >= 55 && lambda > row.lambdaM1) return row.CM1 * std::pow(lambda, 2.6);
    // The 1966 scheme has no L interval below Z = 29, no L2 below 30 and no L3 below 33, so from Ca
    // to Ge a line below the L edges (C K-alpha in iron) would take the law above them, 5 to 20 times
    // too much; the table's stand-in adds those intervals (an edge above 0).
    if ((Z >= 33 || row.lambdaL3 > 0.0) && lambda > row.lambdaL3) return row.CL3 * std::pow(lambda, row.nL3);
    if ((Z >= 30 || row.lambdaL2 > 0.0) && lambda > row.lambdaL2) return row.CL2 * std::pow(lambda, row.nKL);
    if ((Z >= 29 || row.lambdaL1 > 0.0) && lambda > row.lambdaL1) return row.CL1 * std::pow(lambda, row.nKL);
    // The table gives the K edge and the coefficients beyond it only up to Z = 39; above, the K
    // interval's law serves every shorter wavelength (the edge counts as missing, at 0). Below Mg
    // the 1966 scheme has no interval below the K edge; the table's stand-in adds it (a K edge
    // above 0), else the law beyond the edge would give C K-alpha in carbon some 30 times too much.
    if ((Z >= 12 || row.lambdaK > 0.0) && lambda > row.lambdaK) return row.CK * std::pow(lambda, row.nKL);
    return row.C0 * std::pow(lambda, row.n0);
}

}  // namespace

double MacHeinrichData_cm2_g(double energy_keV, double atomicNumber) {
    return acceptedMac_cm2_g(heinrich1966_cm2_g(energy_keV, atomicNumber), kMacSourceHeinrichData,
                             atomicNumber);
}
