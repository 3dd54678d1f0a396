/*
 * Tests RegionEnergyLossModel, which turns a path in angstroms, an electron energy, a beta and a
 * list of StoppingAtom into a negative energy change in keV, using one of five stopping-power
 * choices. Helpers build atoms from Z and molar mass, compute beta from kinetic energy, and turn
 * the loss over one angstrom into a mass stopping power in MeV cm2/g. The tests then compare every
 * choice with reference tables. They also check that choice 0 is continuous at and matches a
 * relativistic formula above its 30 keV threshold, and that the dispatcher scales by path and
 * factor. Finally they check mixtures against weighted sums of their elements and confirm that
 * out-of-range choices give zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/RegionEnergyLossModel.h"

namespace {

// Z and molar mass in g/mol are the only element data the helpers need.
struct Element {
    const char* name;
    double Z, A_g_mol;
};
const Element kCarbon{"C", 6, 12.011};
const Element kAluminium{"Al", 13, 26.9815};
const Element kCopper{"Cu", 29, 63.546};
const Element kGold{"Au", 79, 196.967};

// J and k by the Joy & Luo forms the atoms use; w for the given mass fraction.
StoppingAtom stoppingAtom(const Element& element, double massFraction = 1.0) {
    const double Z = element.Z;
    StoppingAtom atom;
    // The mean ionisation potential is piecewise in Z: linear below 13, with an extra Z^-0.19 term
    // from aluminium on. For copper this gives 0.00976·29 + 0.0588·29^-0.19 ≈ 0.2830 + 0.0310 ≈
    // 0.314 keV.
    atom.meanIonizationPotential_keV = Z < 13 ? 0.0115 * Z : 0.00976 * Z + 0.0588 * std::pow(Z, -0.19);
    atom.joyLuoK = 0.7344 * std::pow(Z, 0.0367);
    // The weight is the mass fraction times Z/A, so the weights of a mixture add like electrons
    // per gram.
    atom.stoppingWeight = massFraction * Z / element.A_g_mol;
    return atom;
}

double betaOf(double energy_keV) {
    // 510.99891 keV is the electron rest energy and gamma = 1 + T/mc². For example, 50 keV gives
    // gamma ≈ 1.0978 and beta ≈ 0.413.
    const double gamma = 1.0 + energy_keV / 510.99891;
    return std::sqrt(1.0 - 1.0 / (gamma * gamma));
}

RegionEnergyLossModel modelWithChoice(int choice, double density_g_cm3) {
    RegionEnergyLossModel model;
    // Widening the range to -1..5 lets tests set choices that the default range 0..4 rejects, to
    // see what the dispatcher does with them.
    model.getModelChoice().setMinimum(-1);
    model.getModelChoice().setMaximum(5);
    model.getModelChoice().setModel(choice);
    model.setMassDensity(density_g_cm3);
    return model;
}

// Mass stopping power in MeV cm2/g from the loss over one angstrom.
double massStoppingPower_MeV_cm2_g(const RegionEnergyLossModel& model, double energy_keV,
                                   const std::vector<StoppingAtom>& atoms) {
    // The loss over one angstrom is in keV/Å. Since 1 keV/Å = 10^5 MeV/cm, dividing by the density
    // and multiplying by 1e5 gives MeV cm2/g, and the sign flips because losses are negative.
    const double loss_keV_A = model.computeEnergyLoss_keV(1.0, energy_keV, betaOf(energy_keV), atoms);
    return -loss_keV_A / model.getMassDensity_g_cm3() * 1e5;
}

// Relativistic collision stopping power of electrons in the ICRU Report 37 form:
// S/rho = 2 pi r_e^2 m c^2 N_A (Z/A) / beta^2 [ln(tau^2 (tau + 2) / (2 (I / m c^2)^2)) + F(tau)],
// F(tau) = 1 - beta^2 + (tau^2 / 8 - (2 tau + 1) ln 2) / (tau + 1)^2, in MeV cm2/g.
double icruStoppingPower_MeV_cm2_g(const Element& element, double energy_keV) {
    const double restEnergy_keV = 510.99891;
    const double tau = energy_keV / restEnergy_keV;
    // This beta squared equals betaOf(energy) squared, written in tau.
    const double beta2 = 1.0 - 1.0 / ((tau + 1.0) * (tau + 1.0));
    const double I = stoppingAtom(element).meanIonizationPotential_keV / restEnergy_keV;
    const double F =
        1.0 - beta2 + (tau * tau / 8.0 - (2.0 * tau + 1.0) * std::log(2.0)) / ((tau + 1.0) * (tau + 1.0));
    return 0.153537 * element.Z / element.A_g_mol / beta2 *
           (std::log(tau * tau * (tau + 2.0) / (2.0 * I * I)) + F);
}

}  // namespace

// The stopping constant follows the density as -7.85e-4 times it, so setMassDensity updates it.
// setModel returns false outside 0..4 and leaves the choice at 0.
TEST(RegionEnergyLossModel, Defaults) {
    RegionEnergyLossModel model;
    EXPECT_EQ(model.getModelChoice(), ModelChoice(0, 0, 4));
    EXPECT_EQ(model.getStoppingConstant(), 0.0);
    EXPECT_EQ(model.getMassDensity_g_cm3(), 0.0);
    EXPECT_EQ(model.getThresholdEnergy_keV(), 30.0);
    EXPECT_EQ(model.getMonselConstant_keV_nm(), 0.0004);
    EXPECT_EQ(model.getScalingFactor(), 1.0);
    model.setMassDensity(8.96);
    EXPECT_DOUBLE_EQ(model.getStoppingConstant(), -7.85e-4 * 8.96);
    EXPECT_FALSE(model.getModelChoice().setModel(5));
    EXPECT_FALSE(model.getModelChoice().setModel(-1));
    EXPECT_EQ(model.getModel(), 0);
}

TEST(RegionEnergyLossModel, StoppingPowerOfEveryChoice) {
    struct Case {
        int choice;
        Element element;
        double expected_MeV_cm2_g[4];  // at 5, 10, 20 and 30 keV
    };
    // Reference values evaluated independently from the published forms.
    const Case cases[] = {
        {0, kCarbon, {34.8804, 20.1372, 11.4224, 8.14375}},
        {0, kAluminium, {27.2547, 16.2002, 9.39859, 6.77417}},
        {0, kCopper, {21.2947, 13.0405, 7.73893, 5.63833}},
        {0, kGold, {13.3436, 8.65806, 5.36879, 3.99305}},
        {1, kCarbon, {34.7959, 20.1161, 11.4171, 8.14139}},
        {1, kAluminium, {27.0583, 16.1508, 9.3862, 6.76865}},
        {1, kCopper, {20.9302, 12.9483, 7.71571, 5.62799}},
        {1, kGold, {12.5331, 8.44891, 5.31564, 3.96929}},
        {2, kCarbon, {35.4997, 20.9012, 12.2854, 9.05981}},
        {2, kAluminium, {27.6414, 16.8123, 10.1276, 7.55812}},
        {2, kCopper, {21.4135, 13.5057, 8.34854, 6.30614}},
        {2, kGold, {12.8717, 8.85248, 5.78523, 4.47844}},
        {3, kCarbon, {34.8804, 20.1372, 11.4224, 8.14375}},
        {3, kAluminium, {27.2547, 16.2002, 9.39859, 6.77417}},
        {3, kCopper, {21.2947, 13.0405, 7.73893, 5.63833}},
        {3, kGold, {13.3436, 8.65806, 5.36879, 3.99305}},
        {4, kCarbon, {38.8804, 24.1372, 15.4224, 12.1437}},
        {4, kAluminium, {31.2547, 20.2002, 13.3986, 10.7742}},
        {4, kCopper, {25.2947, 17.0405, 11.7389, 9.63833}},
        {4, kGold, {17.3436, 12.6581, 9.36879, 7.99305}},
    };
    // Up to 30 keV choice 3 equals choice 0, and choice 4 is choice 0 plus exactly 4 MeV cm2/g:
    // 0.0004 keV/nm is 4 MeV/cm, divided by 1 g/cm3. The tolerance is relative, 2e-5 of each
    // value.
    const double energies_keV[] = {5, 10, 20, 30};
    for (const Case& c : cases) {
        // The density cancels in the mass stopping power, but for the Monsel constant of choice 4,
        // which is per length: the reference values take a density of 1 g/cm3.
        const RegionEnergyLossModel model = modelWithChoice(c.choice, 1.0);
        const std::vector<StoppingAtom> atoms{stoppingAtom(c.element)};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("choice " + std::to_string(c.choice) + " " + c.element.name + " at " +
                         std::to_string(energies_keV[i]) + " keV");
            EXPECT_NEAR(massStoppingPower_MeV_cm2_g(model, energies_keV[i], atoms), c.expected_MeV_cm2_g[i],
                        2e-5 * c.expected_MeV_cm2_g[i]);
        }
    }
}

TEST(RegionEnergyLossModel, DefaultChoiceMatchesTabulatedValuesAt20keV) {
    struct Case {
        Element element;
        double density_g_cm3, expected_MeV_cm2_g;
    };
    const Case cases[] = {{kAluminium, 2.70, 9.40}, {kCopper, 8.96, 7.74}, {kGold, 19.3, 5.37}};
    for (const Case& c : cases) {
        // The density cancels in the mass stopping power, so real bulk densities check only the
        // unit handling; 0.005 matches values rounded to two decimals.
        const RegionEnergyLossModel model = modelWithChoice(0, c.density_g_cm3);
        EXPECT_NEAR(massStoppingPower_MeV_cm2_g(model, 20.0, {stoppingAtom(c.element)}), c.expected_MeV_cm2_g,
                    0.005)
            << c.element.name;
    }
}

TEST(RegionEnergyLossModel, DefaultChoiceIsContinuousAcrossTheThreshold) {
    for (const Element& element : {kCarbon, kCopper, kGold}) {
        const RegionEnergyLossModel model = modelWithChoice(0, 1.0);
        const std::vector<StoppingAtom> atoms{stoppingAtom(element)};
        const double below = massStoppingPower_MeV_cm2_g(model, 30.0, atoms);
        // nextafter gives the smallest double above 30, the first energy on the relativistic
        // branch; a jump of less than 10 % is accepted.
        const double above = massStoppingPower_MeV_cm2_g(model, std::nextafter(30.0, 31.0), atoms);
        EXPECT_LT(std::abs(above - below), 0.1 * below) << element.name << ": " << below << " -> " << above;
    }
}

TEST(RegionEnergyLossModel, DefaultChoiceAboveThresholdIsTheRelativisticBetheFormula) {
    for (const Element& element : {kCarbon, kAluminium, kCopper, kGold}) {
        // A density of 2.0 shows the result does not depend on it; the tolerance is 0.1 %.
        const RegionEnergyLossModel model = modelWithChoice(0, 2.0);
        for (double energy_keV : {50.0, 100.0, 150.0, 200.0}) {
            const double expected = icruStoppingPower_MeV_cm2_g(element, energy_keV);
            EXPECT_NEAR(massStoppingPower_MeV_cm2_g(model, energy_keV, {stoppingAtom(element)}), expected,
                        1e-3 * expected)
                << element.name << " at " << energy_keV << " keV";
        }
    }
}

TEST(RegionEnergyLossModel, ChoicesTwoToFourSwitchAtThirtyKeV) {
    const std::vector<StoppingAtom> atoms{stoppingAtom(kCopper)};
    const RegionEnergyLossModel model = modelWithChoice(0, 8.96);
    const double above = std::nextafter(30.0, 31.0);
    // Just above 30 keV both Joy-Luo variants return the relativistic Bethe value exactly. At 30
    // keV they keep the low-energy form, and Monsel there is Veltan minus the 0.0004 constant.
    EXPECT_EQ(model.computeJoyLuoVeltan(above, atoms), model.computeBetheRelativistic(above, atoms));
    EXPECT_EQ(model.computeJoyLuoMonsel(above, atoms), model.computeBetheRelativistic(above, atoms));
    EXPECT_NE(model.computeJoyLuoVeltan(30.0, atoms), model.computeBetheRelativistic(30.0, atoms));
    EXPECT_DOUBLE_EQ(model.computeJoyLuoMonsel(30.0, atoms), model.computeJoyLuoVeltan(30.0, atoms) - 0.0004);
}

TEST(RegionEnergyLossModel, ChoiceZeroUsesTheCallersBetaAndTheOthersTheirOwn) {
    const std::vector<StoppingAtom> atoms{stoppingAtom(kCopper)};
    for (int choice : {1, 2, 3, 4}) {
        const RegionEnergyLossModel model = modelWithChoice(choice, 8.96);
        // A wrong beta of 0.1 must not change choices 1 to 4, so they ignore the beta passed in.
        EXPECT_EQ(model.computeEnergyLoss_keV(10.0, 50.0, 0.1, atoms),
                  model.computeEnergyLoss_keV(10.0, 50.0, betaOf(50.0), atoms))
            << choice;
    }
    const RegionEnergyLossModel model = modelWithChoice(0, 8.96);
    // Above the threshold choice 0 uses the beta it is given, so 0.1 changes the result.
    EXPECT_NE(model.computeEnergyLoss_keV(10.0, 50.0, 0.1, atoms),
              model.computeEnergyLoss_keV(10.0, 50.0, betaOf(50.0), atoms));
    // At and below the threshold the beta is not used.
    EXPECT_EQ(model.computeEnergyLoss_keV(10.0, 30.0, 0.1, atoms),
              model.computeEnergyLoss_keV(10.0, 30.0, betaOf(30.0), atoms));
}

TEST(RegionEnergyLossModel, DispatcherScalesPathAndFactor) {
    const std::vector<StoppingAtom> atoms{stoppingAtom(kAluminium)};
    const double energy_keV = 20.0, path_A = 37.0, factor = 0.8;
    for (int choice : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(choice);
        RegionEnergyLossModel model = modelWithChoice(choice, 2.70);
        model.setScalingFactor(factor);
        EXPECT_EQ(model.getScalingFactor(), factor);
        double expected = 0.0;
        switch (choice) {
            case 0:
                // Choice 0 passes path and beta to computeBetheJoyLuo. The others give a loss per
                // nanometre, divided by 10 for per angstrom and multiplied by the path, so 37 Å
                // counts as 3.7 nm.
                expected = model.computeBetheJoyLuo(path_A, energy_keV, betaOf(energy_keV), atoms) * factor;
                break;
            case 1:
                expected = model.computeBethe(energy_keV, atoms) / 10.0 * path_A * factor;
                break;
            case 2:
                expected = model.computeBetheRelativistic(energy_keV, atoms) / 10.0 * path_A * factor;
                break;
            case 3:
                expected = model.computeJoyLuoVeltan(energy_keV, atoms) / 10.0 * path_A * factor;
                break;
            default:
                expected = model.computeJoyLuoMonsel(energy_keV, atoms) / 10.0 * path_A * factor;
        }
        const double loss = model.computeEnergyLoss_keV(path_A, energy_keV, betaOf(energy_keV), atoms);
        EXPECT_DOUBLE_EQ(loss, expected);
        EXPECT_LT(loss, 0.0);
        // Choice 0 is a loss over the path; the per-nanometre choices are divided by ten first.
        EXPECT_NEAR(loss / path_A, model.computeEnergyLoss_keV(1.0, energy_keV, betaOf(energy_keV), atoms),
                    1e-12);
    }
    // Choices outside 0..4, allowed only because of the widened range, give zero loss.
    for (int choice : {5, -1}) {
        const RegionEnergyLossModel model = modelWithChoice(choice, 2.70);
        EXPECT_EQ(model.computeEnergyLoss_keV(path_A, energy_keV, betaOf(energy_keV), atoms), 0.0) << choice;
    }
}

TEST(RegionEnergyLossModel, MonselConstantKeepsALossWhereJoyLuoTurnsPositive) {
    // An absorber whose J far exceeds E: the Joy & Luo logarithm is negative, its "loss" a gain.
    const std::vector<StoppingAtom> atoms{{1000.0, 0.0, 0.5}};
    RegionEnergyLossModel model = modelWithChoice(4, 3.0);
    model.setScalingFactor(1.5);
    // With a negative logarithm the Veltan value turns positive. Choice 4 then gives just the
    // Monsel term, -0.0004 × 50 / 10 × 1.5 = -0.003 keV.
    EXPECT_GT(model.computeJoyLuoVeltan(20.0, atoms), 0.0);
    EXPECT_DOUBLE_EQ(model.computeEnergyLoss_keV(50.0, 20.0, betaOf(20.0), atoms),
                     -0.0004 * 50.0 / 10.0 * 1.5);
}

TEST(RegionEnergyLossModel, SumsRunOverEveryAtom) {
    // Bragg additivity: the mass stopping power of a mixture is the mass-fraction weighted sum of its
    // elements' (choice 4 excepted: its constant is per length, not per mass).
    const double energies_keV[] = {5.0, 30.0, 60.0};
    // 60 keV takes choice 0 onto its relativistic branch, so both branches must stay linear in the
    // atom weights.
    for (int choice : {0, 1, 2, 3}) {
        const RegionEnergyLossModel model = modelWithChoice(choice, 5.0);
        for (double energy_keV : energies_keV) {
            SCOPED_TRACE("choice " + std::to_string(choice) + " at " + std::to_string(energy_keV) + " keV");
            const double mixture = massStoppingPower_MeV_cm2_g(
                model, energy_keV,
                {stoppingAtom(kCarbon, 0.2), stoppingAtom(kCopper, 0.5), stoppingAtom(kGold, 0.3)});
            const double sum = 0.2 * massStoppingPower_MeV_cm2_g(model, energy_keV, {stoppingAtom(kCarbon)}) +
                               0.5 * massStoppingPower_MeV_cm2_g(model, energy_keV, {stoppingAtom(kCopper)}) +
                               0.3 * massStoppingPower_MeV_cm2_g(model, energy_keV, {stoppingAtom(kGold)});
            EXPECT_NEAR(mixture, sum, 1e-12 * sum);
        }
        // An empty atom list gives zero loss for each choice.
        EXPECT_EQ(model.computeEnergyLoss_keV(10.0, 20.0, betaOf(20.0), StoppingAtomList()), 0.0);
    }
}
