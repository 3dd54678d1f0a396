#include "models/xray/XRayCSBremsstrahlungModel.h"

#include <cmath>

#include "PhysicalConstants.h"

namespace {

constexpr double kInverseRestEnergy = 0.0019569513367455127;  // 1 / 510.99891 keV
constexpr double kFineStructure = 0.0072992700729927005;      // 1 / 137
constexpr double kMillibarnToA2 = 1e-11;
constexpr double kDingScale = 1.509e-24 * 1e27;
constexpr double kDingBranchX = 0.0604;

double nonNegative(double value) {
    return value > 0.0 ? value : 0.0;
}  // also maps NaN to 0

struct ScreeningTerms {
    double a, b, g;
};

// The angular-distribution terms of Kirkpatrick & Wiedman (1975), shared with Ding's fit.
ScreeningTerms kirkpatrickWiedmanTerms(double X) {
    const double v = 0.22 * (1.0 - 0.39 * std::exp(-26.9 * X));
    const double w = 0.023 / (X + 0.75) + 0.067;
    const double a = 0.00776 / (X + 0.116) - 0.00259;
    const double b = (1.21 * w - 0.214 * v - a) / (1.43 * v - 2.43 * w + a);
    const double g = (2.0 * b + 1.0) * w - (2.0 * b + 2.0) * a;
    return {a, b, g};
}

double kirkpatrickWiedmanIx(double X, double u) {
    const double g1 = std::exp(-0.223 * X) - std::exp(-57.0 * X);
    const double g2 = std::exp(-0.0828 * X) - std::exp(-84.9 * X);
    return (1.47 * g2 - 0.507 * g1 - 0.833) * u + 0.252 - (1.7 * g2 - 1.09 * g1 - 0.627) * u * u;
}

// What Kirkpatrick & Wiedman's cross section needs of the electron energy and the element alone: the
// screening variable X, the two polynomial coefficients of Ix and the terms of Iy. A spectrum of
// photon energies at one (E, Z) computes them once.
struct KirkpatrickWiedmanTerms {
    double Z, T0, X, ixLinear, ixQuadratic;
    ScreeningTerms screening;
};

KirkpatrickWiedmanTerms prepareKirkpatrickWiedman(double energy_keV, double atomicNumber) {
    KirkpatrickWiedmanTerms p;
    p.Z = atomicNumber;
    p.T0 = energy_keV / kElectronRestEnergy_keV;
    p.X = 1703.0 * p.T0 / (p.Z * p.Z);
    const double g1 = std::exp(-0.223 * p.X) - std::exp(-57.0 * p.X);
    const double g2 = std::exp(-0.0828 * p.X) - std::exp(-84.9 * p.X);
    p.ixLinear = 1.47 * g2 - 0.507 * g1 - 0.833;
    p.ixQuadratic = 1.7 * g2 - 1.09 * g1 - 0.627;
    p.screening = kirkpatrickWiedmanTerms(p.X);
    return p;
}

// Kirkpatrick & Wiedman's cross section (mb/sr/keV, clamped at 0) at `count` photon energies for
// one electron and element. What depends on the angle and on (E, Z) is computed once; per photon
// energy, Ix sin^2 / P + Iy (cos^2 / P + 1) over the common denominator k (t + b) of Iy and of the
// 1 / k T0 factor costs one division. The loop body calls nothing, so it runs on vector registers.
void evaluateKirkpatrickWiedman(const KirkpatrickWiedmanTerms& p, const double* photonEnergies_keV, int count,
                                double beta0, double sinTheta, double cosTheta, double* out_mb) {
    const double retardation = 1.0 - beta0 * cosTheta;
    const double r2 = retardation * retardation;
    const double inverseP = 1.0 / (r2 * r2);
    const double dipole = sinTheta * sinTheta * inverseP;
    const double isotropic = cosTheta * cosTheta * inverseP + 1.0;
    const ScreeningTerms& terms = p.screening;
    const double iyNumerator = (terms.g + terms.a) * (terms.b + 1.0) * isotropic;
    const double gIsotropic = terms.g * isotropic;
    const double inverseT0 = 1.0 / p.T0;
    const double scale = 0.887 * p.Z * p.Z * inverseT0 * kInverseRestEnergy;
    for (int i = 0; i < count; ++i) {
        const double k = photonEnergies_keV[i] * kInverseRestEnergy;
        const double t = k * inverseT0;
        const double u = t - 0.135;
        const double Ix = p.ixLinear * u + 0.252 - p.ixQuadratic * u * u;
        const double tb = t + terms.b;
        const double value = ((Ix * dipole - gIsotropic) * tb + iyNumerator) * scale / (k * tb);
        out_mb[i] = nonNegative(value);
    }
}

}  // namespace

void XRayCSBremsstrahlungModel::computeCrossSections(double energy_keV, const double* photonEnergies_keV,
                                                     int count, double atomicNumber, double p0, double E0,
                                                     double beta0, double sinTheta, double cosTheta,
                                                     double* out) const {
    if (choice_.getModel() != kBremsstrahlungKirkpatrickWiedman || !(atomicNumber > 0.0)) {
        for (int i = 0; i < count; ++i)
            out[i] = computeCrossSection(energy_keV, photonEnergies_keV[i], atomicNumber, p0, E0, beta0,
                                         sinTheta, cosTheta);
        return;
    }
    evaluateKirkpatrickWiedman(prepareKirkpatrickWiedman(energy_keV, atomicNumber), photonEnergies_keV, count,
                               beta0, sinTheta, cosTheta, out);
    for (int i = 0; i < count; ++i) {
        const double k = photonEnergies_keV[i];
        out[i] = k > 0.0 && k < energy_keV ? out[i] * kMillibarnToA2 : 0.0;
    }
}

double XRayCSBremsstrahlungModel::computeCrossSection(double energy_keV, double photonEnergy_keV,
                                                      double atomicNumber, double p0, double E0, double beta0,
                                                      double sinTheta, double cosTheta) const {
    if (!(photonEnergy_keV > 0.0 && photonEnergy_keV < energy_keV && atomicNumber > 0.0)) return 0.0;
    double value = 0.0;
    switch (choice_.getModel()) {
        case kBremsstrahlungModifiedBetheHeitler:
            value = computeModifiedBetheHeitler(energy_keV, photonEnergy_keV, atomicNumber, p0, E0, beta0,
                                                sinTheta, cosTheta);
            break;
        case kBremsstrahlungKirkpatrickWiedman:
            value = computeKirkpatrickWiedman(energy_keV, photonEnergy_keV, atomicNumber, p0, E0, beta0,
                                              sinTheta, cosTheta);
            break;
        case kBremsstrahlungDing:
            value =
                computeDing(energy_keV, photonEnergy_keV, atomicNumber, p0, E0, beta0, sinTheta, cosTheta);
            break;
        default:
            return 0.0;
    }
    return value * kMillibarnToA2;
}

// Bethe & Heitler's doubly differential cross section (Koch & Motz 1959, formula 2BN) with
// screening in the logarithms and the Elwert factor.
double XRayCSBremsstrahlungModel::computeModifiedBetheHeitler(double energy_keV, double photonEnergy_keV,
                                                              double atomicNumber, double p0, double E0,
                                                              double beta0, double sinTheta,
                                                              double cosTheta) {
    const double s = sinTheta;
    const double c = cosTheta;
    const double Z = atomicNumber;
    const double k = photonEnergy_keV / kElectronRestEnergy_keV;
    const double T = (energy_keV - photonEnergy_keV) / kElectronRestEnergy_keV;
    const double Ef = T + 1.0;
    const double p = std::sqrt(T * (T + 2.0));
    const double betaf = p / Ef;
    const double T0 = energy_keV / kElectronRestEnergy_keV;

    const double p02 = p0 * p0;
    const double k2 = k * k;
    const double E02 = E0 * E0;
    const double s2 = s * s;
    const double D0 = E0 - p0 * c;
    const double D02 = D0 * D0;
    const double D04 = D02 * D02;
    const double Q2 = k2 + p02 - 2.0 * p0 * k * c;
    const double Q = std::sqrt(Q2);
    const double screening = 108.0 / std::pow(Z, 1.0 / 3.0);
    const double M = screening * screening;

    const double lNumerator = p * p0 + Ef * E0 - 1.0;
    const double L = std::log(lNumerator * lNumerator / (p02 / (D02 * M) + k2));
    const double eps = std::log((Ef + p) / (Ef - p));
    const double qp = Q + p;
    const double qp2 = qp * qp;
    const double epsQ = 0.5 * std::log(qp2 * qp2 / (4.0 * (p02 / M + D02 * k2)));

    const double B =
        8.0 * s2 * (2.0 * E02 + 1.0) / (p02 * D04) - (4.0 * Ef * E0 + 10.0 * E02 + 6.0) / (p02 * D02) -
        2.0 * (p02 - k2) / (D02 * Q2) + 4.0 * Ef / (p02 * D0) +
        L / (p * p0) *
            ((2.0 - 2.0 * (7.0 * E02 - 3.0 * Ef * E0 + Ef * Ef)) / (p02 * D02) +
             (3.0 * k - p02 * Ef) * 4.0 * E0 * s2 / (p02 * D04) + 4.0 * E02 * (Ef * Ef + E02) / (p02 * D02) +
             2.0 * k * (Ef * E0 + E02 - 1.0) / (p02 * D0)) -
        4.0 * eps / (D0 * p0) +
        epsQ / (Q * p) * (4.0 / D02 - 6.0 * k / D0 - 2.0 * k * (p02 - k2) / (D0 * Q2));

    const double elwert = beta0 * (1.0 - std::exp(-2.0 * PI * Z * kFineStructure / beta0)) /
                          (betaf * (1.0 - std::exp(-2.0 * PI * Z * kFineStructure / betaf)));
    return nonNegative(B * elwert * 0.0231 * (p * T0 / p0) * Z * Z / (k * T0) * kInverseRestEnergy);
}

// Fit to the Sommerfeld cross sections by P. Kirkpatrick and L. Wiedman, Phys. Rev. 67 (1945) 321:
// a dipole-like part Ix sin^2 and an isotropic part Iy, both retarded by (1 - beta cos)^4.
double XRayCSBremsstrahlungModel::computeKirkpatrickWiedman(double energy_keV, double photonEnergy_keV,
                                                            double atomicNumber, double /*p0*/, double /*E0*/,
                                                            double beta0, double sinTheta, double cosTheta) {
    double value = 0.0;
    evaluateKirkpatrickWiedman(prepareKirkpatrickWiedman(energy_keV, atomicNumber), &photonEnergy_keV, 1,
                               beta0, sinTheta, cosTheta, &value);
    return value;
}

// Ding's parameterisation: the Kirkpatrick & Wiedman terms for X >= 0.0604, exponential fits below
// (heavy elements at low energy), with a low-d correction and a (1 - beta cos)^2 retardation.
double XRayCSBremsstrahlungModel::computeDing(double energy_keV, double photonEnergy_keV, double atomicNumber,
                                              double /*p0*/, double /*E0*/, double beta0, double /*sinTheta*/,
                                              double cosTheta) {
    const double c2 = cosTheta * cosTheta;
    const double retardation = 1.0 - beta0 * cosTheta;
    const double sigmaX = computeDingSigmaX(energy_keV, photonEnergy_keV, atomicNumber);
    const double sigmaY = computeDingSigmaY(energy_keV, photonEnergy_keV, atomicNumber);
    return nonNegative((sigmaX * (1.0 - c2) + sigmaY * (1.0 + c2)) / (retardation * retardation));
}

double XRayCSBremsstrahlungModel::computeDingSigmaX(double energy_keV, double photonEnergy_keV,
                                                    double atomicNumber) {
    const double X = 3.33556 * energy_keV / (atomicNumber * atomicNumber);
    const double d = photonEnergy_keV / energy_keV;
    double value;
    if (X >= kDingBranchX) {
        value = kirkpatrickWiedmanIx(X, d - 0.135) / (X * photonEnergy_keV);
    } else {
        // The fit is of sigma times k (it meets Ix / X at X = 0.0604): divided by k, as the branch
        // above, so that the cross section falls with k and is continuous across the branch point.
        value = std::exp(0.947484 * d + std::log(X) * (0.146014 * d - 1.01904 - 0.0501077 * d * d) - 1.48311 -
                         0.350014 * d * d) /
                photonEnergy_keV;
    }
    if (d < 0.2) value *= 1.0 - 0.567 * std::exp(-20.0 * d);
    return value * kDingScale;
}

double XRayCSBremsstrahlungModel::computeDingSigmaY(double energy_keV, double photonEnergy_keV,
                                                    double atomicNumber) {
    const double X = 3.33556 * energy_keV / (atomicNumber * atomicNumber);
    const double d = photonEnergy_keV / energy_keV;
    double value;
    if (X >= kDingBranchX) {
        const ScreeningTerms terms = kirkpatrickWiedmanTerms(X);
        value = ((terms.g + terms.a) * (terms.b + 1.0) / (terms.b + d) - terms.g) / (X * photonEnergy_keV);
    } else {
        // sigma times k, as in computeDingSigmaX
        value = std::exp(std::log(X) * (0.0366934 * d - 0.882129 - 0.339646 * d * d) - 1.04088 - 1.86355 * d -
                         0.723068 * d * d) /
                photonEnergy_keV;
    }
    if (d < 0.2 && X <= kDingBranchX) value *= 1.0 - std::exp(-20.0 * d) * (4.83 * X - 0.55);
    return value * kDingScale;
}
