/*
 * Checks the three bremsstrahlung formulas of XRayCSBremsstrahlungModel, both as static functions
 * and through the model's numbered dispatch. The local `electron` helper turns a kinetic energy
 * into the reduced momentum, Lorentz factor and speed the formulas take. `model` maps a choice
 * number onto the matching static formula, so every test feeds the formulas identical kinematics.
 * The tests pin golden values and the dispatcher's scale factor and refusals, then check sign,
 * fall with photon energy and agreement between models over a grid. They also pin both sides of
 * Ding's branch point and require the batch spectrum form to match single calls bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/xray/XRayCSBremsstrahlungModel.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRestEnergy_keV = 510.99891;

// Kinematics in rest-mass units: p0 is momentum over m c, gamma the Lorentz factor, beta the speed
// over c.
struct Electron {
    double p0, gamma, beta;
};

// With t = E / (m c^2), gamma = t + 1 and p0 = sqrt(t (t + 2)) = sqrt(gamma^2 - 1), so beta = p0 /
// gamma; at 20 keV t ≈ 0.0391, gamma ≈ 1.0391, p0 ≈ 0.2825, beta ≈ 0.272.
Electron electron(double energy_keV) {
    const double t = energy_keV / kRestEnergy_keV;
    const double p0 = std::sqrt(t * (t + 2.0));
    return {p0, t + 1.0, p0 / (t + 1.0)};
}

// Returns the bare formula, without the dispatcher's scale factor; 0 and 1 pick their formulas and
// every other number falls to Ding, unlike computeCrossSection, which returns 0 for unknown
// choices.
double model(int choice, double E, double k, double Z, double theta) {
    const Electron e = electron(E);
    const double s = std::sin(theta), c = std::cos(theta);
    switch (choice) {
        case 0:
            return XRayCSBremsstrahlungModel::computeModifiedBetheHeitler(E, k, Z, e.p0, e.gamma, e.beta, s,
                                                                          c);
        case 1:
            return XRayCSBremsstrahlungModel::computeKirkpatrickWiedman(E, k, Z, e.p0, e.gamma, e.beta, s, c);
        default:
            return XRayCSBremsstrahlungModel::computeDing(E, k, Z, e.p0, e.gamma, e.beta, s, c);
    }
}

// Values of the three formulas (mb/sr/keV) evaluated independently in double precision; Ding's
// low-X branch divided by k (see SigmaBranchesMeet).
struct Golden {
    // One row per case: atomic number, electron energy and photon energy in keV, emission angle in
    // radians, then the expected value of each formula.
    double Z, E, k, theta, betheHeitler, kirkpatrickWiedman, ding;
};
const Golden kGolden[] = {
    {29, 20.0, 5.0, 1.5707963267948966, 1491.8585587908251, 1638.1997785319488, 1635.1334303115655},
    {6, 10.0, 1.0, 0.3, 913.64963558172371, 1374.872286733744, 1260.1047101109573},
    {79, 30.0, 15.0, 2.0, 1357.1689798231416, 1413.8272277692174, 1664.7231247010327},
    {13, 5.0, 0.5, 1.5707963267948966, 11628.464418751271, 15195.274469666952, 14586.364600478431},
};

TEST(XRayCSBremsstrahlungModel, GoldenValues) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.Z);
        // A relative tolerance of 1e-12 means that even a reordering of the arithmetic that shifts
        // the last digits fails the test.
        EXPECT_NEAR(model(0, g.E, g.k, g.Z, g.theta) / g.betheHeitler, 1.0, 1e-12);
        EXPECT_NEAR(model(1, g.E, g.k, g.Z, g.theta) / g.kirkpatrickWiedman, 1.0, 1e-12);
        EXPECT_NEAR(model(2, g.E, g.k, g.Z, g.theta) / g.ding, 1.0, 1e-12);
    }
}

// The default choice is 1, and EXPECT_EQ requires computeCrossSection to be exactly the static
// formula times 1e-11, with no other rounding step between them.
TEST(XRayCSBremsstrahlungModel, DispatchScalesByExactly1e11AndRejectsOtherChoices) {
    XRayCSBremsstrahlungModel brems;
    EXPECT_EQ(brems.getModel(), 1);
    const Electron e = electron(20.0);
    const double s = std::sin(1.0), c = std::cos(1.0);
    for (int choice = 0; choice <= 2; ++choice) {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(brems.setModel(choice));
        EXPECT_EQ(brems.computeCrossSection(20.0, 5.0, 29.0, e.p0, e.gamma, e.beta, s, c),
                  model(choice, 20.0, 5.0, 29.0, 1.0) * 1e-11);
    }
    // Refused choices leave the last accepted one, 2, in force.
    EXPECT_FALSE(brems.setModel(3));
    EXPECT_FALSE(brems.setModel(-1));
    EXPECT_EQ(brems.getModel(), 2);
    // Forced past the range: no model, no cross section.
    for (int choice : {3, -1}) {
        // Widening the choice's bounds lets setModel accept numbers that name no formula; the
        // dispatcher must then give 0 rather than any formula's value.
        brems.getChoice().setMinimum(-1);
        brems.getChoice().setMaximum(3);
        ASSERT_TRUE(brems.setModel(choice));
        EXPECT_EQ(brems.computeCrossSection(20.0, 5.0, 29.0, e.p0, e.gamma, e.beta, s, c), 0.0);
    }
}

// For each Z, E and angle the photon fraction rises through the inner loop, so `previous`,
// starting at infinity, checks that no model ever rises with k.
TEST(XRayCSBremsstrahlungModel, FiniteNonNegativeFallingWithKAndComparableAcrossModels) {
    for (double Z : {6.0, 13.0, 29.0, 79.0}) {
        for (double E : {5.0, 10.0, 20.0, 30.0}) {
            for (double theta : {0.0, kPi / 2.0, kPi}) {
                double previous[3] = {INFINITY, INFINITY, INFINITY};
                for (double fraction : {0.01, 0.3, 0.6, 0.9}) {
                    SCOPED_TRACE("Z " + std::to_string(Z) + " E " + std::to_string(E) + " theta " +
                                 std::to_string(theta) + " k/E " + std::to_string(fraction));
                    double values[3];
                    for (int choice = 0; choice < 3; ++choice) {
                        values[choice] = model(choice, E, fraction * E, Z, theta);
                        EXPECT_TRUE(std::isfinite(values[choice])) << choice;
                        EXPECT_GE(values[choice], 0.0) << choice;
                        EXPECT_LE(values[choice], previous[choice]) << choice;
                        previous[choice] = values[choice];
                    }
                    // Agreement within a factor of 3 is required only at 90 degrees; the exact
                    // comparison holds because the loop value is built from the same expression.
                    if (theta == kPi / 2.0) {
                        // Kirkpatrick & Wiedman's fit is poorest at the smallest X (Au at 5 keV, X = 0.0027),
                        // where it falls 3.04 times below the other two at k/E = 0.9.
                        const double bound = Z == 79.0 && E == 5.0 ? 3.1 : 3.0;
                        for (int a = 0; a < 3; ++a) {
                            for (int b = 0; b < 3; ++b)
                                EXPECT_LE(values[a], bound * values[b]) << a << " " << b;
                        }
                    }
                }
            }
        }
    }
}

// Each formula's result is clamped to 0 near the tip, and the dispatcher also gives 0 for k equal
// to E, for k above E and for Z = 0.
TEST(XRayCSBremsstrahlungModel, NeverNegativeNearTheTip) {
    // The formulas go below zero here: Bethe & Heitler forward and backward at k/E = 0.9, the two
    // fits for beryllium at 200 keV close to the tip.
    EXPECT_EQ(model(0, 5.0, 4.5, 29.0, 0.0), 0.0);
    EXPECT_EQ(model(0, 5.0, 4.5, 79.0, kPi), 0.0);
    EXPECT_EQ(model(1, 200.0, 199.0, 4.0, kPi / 2.0), 0.0);
    EXPECT_EQ(model(2, 200.0, 199.0, 4.0, kPi / 2.0), 0.0);
    XRayCSBremsstrahlungModel brems;
    const Electron e = electron(20.0);
    EXPECT_EQ(brems.computeCrossSection(20.0, 20.0, 29.0, e.p0, e.gamma, e.beta, 1.0, 0.0), 0.0);  // k = E
    EXPECT_EQ(brems.computeCrossSection(20.0, 25.0, 29.0, e.p0, e.gamma, e.beta, 1.0, 0.0), 0.0);
    EXPECT_EQ(brems.computeCrossSection(20.0, 5.0, 0.0, e.p0, e.gamma, e.beta, 1.0, 0.0), 0.0);
}

// E is chosen so that X lands exactly on 0.0604 in double precision, and the ASSERT stops the test
// if rounding ever moves it off. The expected values use the form divided by X k, so the branch
// point must take that form.
TEST(XRayCSBremsstrahlungModel, DingBranchPointTakesTheFirstBranch) {
    // X = 3.33556 E / Z^2 is exactly 0.0604 for this E and Z = 40.
    const double Z = 40.0;
    const double E = 28.97264627229011;
    ASSERT_EQ(3.33556 * E / (Z * Z), 0.0604);
    const double X = 0.0604;
    for (double d : {0.1, 0.5}) {
        SCOPED_TRACE(d);
        const double k = d * E;
        const double g1 = std::exp(-0.223 * X) - std::exp(-57.0 * X);
        const double g2 = std::exp(-0.0828 * X) - std::exp(-84.9 * X);
        // o is d measured from 0.135; the fit is quadratic in it.
        const double o = d - 0.135;
        double sigmaX =
            ((1.47 * g2 - 0.507 * g1 - 0.833) * o + 0.252 - (1.7 * g2 - 1.09 * g1 - 0.627) * o * o) / (X * k);
        // The low-d factor applies only below d = 0.2, so 0.1 takes it and 0.5 does not.
        if (d < 0.2) sigmaX *= 1.0 - 0.567 * std::exp(-20.0 * d);
        // The model's value carries a further factor of 1509 over this hand-built fit.
        EXPECT_NEAR(XRayCSBremsstrahlungModel::computeDingSigmaX(E, k, Z) / (sigmaX * 1509.0), 1.0, 1e-12);

        const double v = 0.22 * (1.0 - 0.39 * std::exp(-26.9 * X));
        const double w = 0.023 / (X + 0.75) + 0.067;
        const double a = 0.00776 / (X + 0.116) - 0.00259;
        const double b = (1.21 * w - 0.214 * v - a) / (1.43 * v - 2.43 * w + a);
        const double g = (2.0 * b + 1.0) * w - (2.0 * b + 2.0) * a;
        double sigmaY = ((g + a) * (b + 1.0) / (b + d) - g) / (X * k);
        // The low-d correction of SigmaY applies up to and including the branch point.
        if (d < 0.2) sigmaY *= 1.0 - std::exp(-20.0 * d) * (4.83 * X - 0.55);
        EXPECT_NEAR(XRayCSBremsstrahlungModel::computeDingSigmaY(E, k, Z) / (sigmaY * 1509.0), 1.0, 1e-12);
    }
}

// Scaling E by 1 ± 1e-9 puts X just either side of 0.0604 while k keeps the same fraction d of E.
// The two branches must then agree within 10 %.
TEST(XRayCSBremsstrahlungModel, SigmaBranchesMeet) {
    // The low-X fits are of sigma times k: on either side of X = 0.0604 the cross sections agree to
    // the accuracy of the fits, for photon energies far from 1 keV as well.
    const double Z = 40.0;
    const double E = 28.97264627229011;
    for (double d : {0.3, 0.6, 0.9}) {
        SCOPED_TRACE(d);
        const double above = E * (1.0 + 1e-9);
        const double below = E * (1.0 - 1e-9);
        const double x1 = XRayCSBremsstrahlungModel::computeDingSigmaX(above, d * above, Z);
        const double x2 = XRayCSBremsstrahlungModel::computeDingSigmaX(below, d * below, Z);
        EXPECT_NEAR(x2 / x1, 1.0, 0.1);
        const double y1 = XRayCSBremsstrahlungModel::computeDingSigmaY(above, d * above, Z);
        const double y2 = XRayCSBremsstrahlungModel::computeDingSigmaY(below, d * below, Z);
        EXPECT_NEAR(y2 / y1, 1.0, 0.1);
    }
}

// The spectrum form gives every value of the single form, bit for bit, for each model, including
// photon energies at and beyond the electron energy.
TEST(XRayCSBremsstrahlungModel, SpectrumFormEqualsSingleCalls) {
    // The list includes k = 0, k equal to the 20 keV electron energy, and k = 25 above it; with E
    // = 2.5 most of these lie beyond the electron energy.
    const double photons[] = {0.0, 0.15625, 1.0, 7.9, 14.2, 19.84375, 20.0, 25.0};
    const int n = sizeof(photons) / sizeof(photons[0]);
    for (int model = 0; model <= 3; ++model) {
        XRayCSBremsstrahlungModel brems;
        // Widening the maximum lets model 3 be selected, and then the batch must also give zeros
        // wherever the single form does.
        brems.getChoice().setMaximum(3);  // 3 names no model: every value 0
        brems.getChoice().setModel(model);
        for (const double Z : {6.0, 29.0, 79.0}) {
            for (const double E : {2.5, 20.0}) {
                const double t = E / 510.99891, gamma = t + 1.0, p0 = std::sqrt((t + 2.0) * t);
                const double cosTheta = -0.6427876096865393, sinTheta = 0.766044443118978;
                double batch[n];
                brems.computeCrossSections(E, photons, n, Z, p0, gamma, p0 / gamma, sinTheta, cosTheta,
                                           batch);
                for (int i = 0; i < n; ++i) {
                    SCOPED_TRACE(::testing::Message()
                                 << "model " << model << " Z " << Z << " E " << E << " k " << photons[i]);
                    EXPECT_EQ(batch[i], brems.computeCrossSection(E, photons[i], Z, p0, gamma, p0 / gamma,
                                                                  sinTheta, cosTheta));
                }
            }
        }
    }
}

}  // namespace
