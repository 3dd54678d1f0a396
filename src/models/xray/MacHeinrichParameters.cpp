// K. F. J. Heinrich, "Mass absorption coefficients for electron probe microanalysis", in X-ray
// Optics and Microanalysis (11th ICXOM), J. D. Brown and R. H. Packwood (eds.), London, Ontario
// (1987) 67: per absorption interval MAC = c Z^4 / A (12397 / e)^n (1 - exp((b - e) / a)), with
// c, n, a and b polynomials in Z and e the photon energy in eV.
#include <cmath>
#include <limits>

#include "models/Element.h"
#include "models/xray/EdgeEnergy.h"
#include "models/xray/HeinrichStandIns.h"
#include "models/xray/IonizationEnergyElements.h"
#include "models/xray/MacChantler2005.h"
#include "models/xray/MacHeinrich.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XraySubshell.h"

namespace {

// The K edge (eV) that the scheme's K interval starts at. The edge table has no K edge for curium;
// without one the K law would cover every energy.
double kEdge_eV(double atomicNumber) {
    const double table = getEdgeEnergy<kSubshellK>(atomicNumber);
    return table > 0.0 ? table : 1000.0 * getIonizationEnergy_keV(static_cast<int>(atomicNumber), kSubshellK);
}

double heinrich1987_cm2_g(double energy_keV, double atomicNumber) {
    if (energy_keV == 0.0) return 1e7;
    const double e = 1000.0 * energy_keV;
    const double Z = atomicNumber;
    // A NaN or huge Z must not reach the integer conversion; A = 0 (no element) has no MAC.
    const double A = Z >= 1.0 && Z < 1000.0 ? getAtomicWeight_g_mol(static_cast<int>(Z)) : 0.0;
    if (!(A > 0.0)) return 0.0;
    // Where the scheme has no interval of its own (the edges below N1, which its ramp stood in for,
    // and energies beyond those its laws describe), the law of the table's stand-in interval.
    const HeinrichStandInRows rows =
        findHeinrichStandIns(heinrich1987StandIns, heinrich1987StandInCount, static_cast<int>(Z));
    for (const HeinrichStandIn* s = rows.begin; s != rows.end; ++s) {
        if (e >= s->lower && e < s->upper) return s->C * std::pow(12397.0 / e, s->n);
    }

    const double Z2 = Z * Z;
    const double Z3 = Z2 * Z;
    const double Z4 = Z3 * Z;
    const double Z5 = Z4 * Z;
    const double EK = kEdge_eV(Z);
    const double EL1 = getEdgeEnergy<kSubshellL1>(Z);
    const double EL2 = getEdgeEnergy<kSubshellL2>(Z);
    const double EL3 = getEdgeEnergy<kSubshellL3>(Z);
    const double EM1 = getEdgeEnergy<kSubshellM1>(Z);
    const double EM2 = getEdgeEnergy<kSubshellM2>(Z);
    const double EM3 = getEdgeEnergy<kSubshellM3>(Z);
    const double EM4 = getEdgeEnergy<kSubshellM4>(Z);
    const double EM5 = getEdgeEnergy<kSubshellM5>(Z);
    const double EN1 = getEdgeEnergy<kSubshellN1>(Z);

    const auto mac = [&](double c, double n, double a, double b) {
        return c * Z4 / A * std::pow(12397.0 / e, n) * (1.0 - std::exp((b - e) / a));
    };
    // A missing edge is 0: the interval below the last known edge reaches down to 0.
    const auto inside = [e](double lower, double upper) { return e >= lower && e < upper; };

    if (e >= EK) {
        if (Z > 5.5) {
            // Heinrich's own forms for heavy absorbers: with the light-element polynomials a turns
            // negative from Z = 50 while c stays positive, so 1 - exp(-e / a) grows without bound
            // (Sn at 29.5 keV: -3e31 cm2/g).
            const double a =
                Z >= 50.0 ? ((-0.015 * Z + 3.52) * Z + 47.0) * Z : 47.0 * Z + 6.52 * Z2 - 0.152624 * Z3;
            const double c =
                Z >= 57.0 ? 1e-6 * (200.0 + 100.0 * Z - Z2)
                          : 0.005253 + 0.00133257 * Z - 7.5937e-5 * Z2 + 1.69357e-6 * Z3 - 1.3975e-8 * Z4;
            return mac(c, 3.112 - 0.0121 * Z, a, 0.0);
        }
        return mac(-2.87536e-4 + 0.001808599 * Z, 3.34745 + 0.02652873 * Z - 0.01273815 * Z2,
                   24.4545 + 155.6055 * Z - 14.15422 * Z2, -103.0 + 18.2 * Z);
    }

    // The intervals are tested one by one, in order, so that edges out of order still find the
    // first interval that holds e.
    {
        const double n = 2.7575 + 0.001889 * Z - 4.982e-5 * Z2;
        const double a = 17.8096 * Z + 0.067429 * Z2 + 0.01253775 * Z3 - 1.16286e-4 * Z4;
        const double cL = -9.24e-5 + 1.41478e-4 * Z - 5.24999e-6 * Z2 + 9.85296e-8 * Z3 - 9.07306e-10 * Z4 +
                          3.19254e-12 * Z5;
        if (inside(EL1, EK)) return mac(cL, n, a, 0.0);
        if (inside(EL2, EL1)) return mac(cL * 0.858, n, a, 0.0);
        if (inside(EL3, EL2)) return mac(cL * (0.8933 - 0.00829 * Z + 6.38e-5 * Z2), n, a, 0.0);
    }

    if (inside(EM1, EL3)) {
        const double n = 0.5385 + 0.084597 * Z - 0.00108246 * Z2 + 4.4509e-6 * Z3;
        const double b = Z <= 60.5 ? 5.654 * Z - 0.536839169 * Z2 + 0.018972278 * Z3 - 0.0001683474 * Z4
                                   : -1232.4022 * Z + 51.114164 * Z2 - 0.699473097 * Z3 + 0.0031779619 * Z4;
        const double c =
            Z > 29.5
                ? 0.0030039 - 0.000173663566 * Z + 4.0424792e-6 * Z2 - 4.0585911e-8 * Z3 + 1.497763e-10 * Z4
                : 0.01889757 - 0.0018517159 * Z + 6.9602789e-5 * Z2 - 1.1641145e-6 * Z3 + 7.2773258e-9 * Z4;
        const double a = 10.2575657 * Z - 0.822863477 * Z2 + 0.0263199611 * Z3 - 0.00018641019 * Z4;
        return mac(c, n, a, b);
    }

    {
        const double n = 3.0 - 0.004 * Z;
        const double a = 4.62 * Z - 0.04 * Z2;
        const double b = (2.51 - 0.052 * Z + 3.78e-4 * Z2) * EM4;
        const double cM = (7.7708e-5 - 7.83544e-6 * Z + 2.209365e-7 * Z2 - 1.29086e-9 * Z3) *
                          (1.406 + 0.0162 * Z - 6.561e-4 * Z2 + 4.865e-6 * Z3);
        if (inside(EM2, EM1)) return mac(cM * (0.584 + 0.01955 * Z - 1.285e-4 * Z2), n, a, b);
        if (inside(EM3, EM2)) return mac(cM * (1.082 + 0.001366 * Z), n, a, b);
        if (inside(EM4, EM3)) return mac(cM * 0.95, n, a, b);
        if (inside(EM5, EM4)) return mac(cM * (1.6442 - 0.048 * Z + 4.0664e-4 * Z2), n, a, b);
    }

    const double cN = (0.00431656 - 1.4653e-4 * Z + 1.707073e-6 * Z2 - 6.69827e-9 * Z3) * 1.08;
    if (inside(EN1, EM5)) {
        return mac(cN, 0.3736 + 0.02401 * Z, 19.64 * Z - 0.61239 * Z2 + 0.00539309 * Z3, -113.0 + 4.5 * Z);
    }
    if (e < EN1) {
        // Below N1 the law of the interval above, ramped down linearly to 0 at 10 eV (Heinrich's
        // published ramp; an offset polynomial in Z lies above C K-alpha for Pa and U and turned
        // the ramp negative). The coefficient enters once, as in every other interval: squared it
        // would give, for C K-alpha in gold, about 2 cm2/g instead of the 2e4 cm2/g of the tables.
        const double rampStart_eV = 10.0;
        return (e - rampStart_eV) / (EN1 - rampStart_eV) * std::pow(12397.0 / e, 0.3736 + 0.02401 * Z) * cN *
               1.02 * Z4 / A;
    }
    return 0.0;  // edges that do not decrease from K to N1
}

}  // namespace

double getHeinrich1987HighestEnergy_keV(double atomicNumber) {
    // A NaN or huge Z must not reach the integer conversion; such a Z has no coefficient anyway.
    if (!(atomicNumber < 1000.0)) return 0.0;
    if (atomicNumber <= MacChantler2005::kLastAtomicNumber) return std::numeric_limits<double>::infinity();
    // Below the K edge, to whole 10 eV: a beam of that energy makes no photon that the K law takes.
    return std::floor(kEdge_eV(atomicNumber) / 10.0) / 100.0;
}

double MacHeinrichParameters_cm2_g(double energy_keV, double atomicNumber) {
    return acceptedMac_cm2_g(heinrich1987_cm2_g(energy_keV, atomicNumber), kMacSourceHeinrichParameters,
                             atomicNumber);
}
