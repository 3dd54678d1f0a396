/*
 * Tests the per-element model block AtomModels and its parts: default model choices and their
 * bounds, rejection of choices outside them, the mean ionisation potential formulas, the constants
 * that initialize fills, copy by assignment, electron range, screening parameter and elastic cross
 * sections. Reference values are fixed numbers; four materials supply Z, molar mass and density.
 * setModel returns whether the choice lies within the bounds and leaves the current model
 * unchanged when it does not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "models/AtomModels.h"
#include "models/RandomNumberGenerator.h"

namespace {

// Atomic number, molar mass in g/mol and density in g/cm3, the three inputs of initialize.
struct Material {
    const char* name;
    double Z, A_g_mol, density_g_cm3;
};
const Material kCarbon{"C", 6, 12.011, 2.26};
const Material kAluminium{"Al", 13, 26.9815, 2.70};
const Material kCopper{"Cu", 29, 63.546, 8.96};
const Material kGold{"Au", 79, 196.967, 19.3};

}  // namespace

TEST(AtomModels, DefaultChoicesAndRanges) {
    const AtomModels models;
    // ModelChoice is built from model, minimum and maximum, as the accepted and rejected values in
    // the next test bear out.
    EXPECT_EQ(models.getMeanIonizationPotentialModel().getModelChoice(), ModelChoice(0, 0, 0));
    EXPECT_EQ(models.getCrossSectionModel().getModelChoice(), ModelChoice(0, 0, 1));
    EXPECT_EQ(models.getCrossSectionModel().getScreeningModel().getModelChoice(), ModelChoice(0, 0, 0));
    EXPECT_EQ(models.getCollisionModel().getModelChoice(), ModelChoice(1, 0, 2));
    EXPECT_EQ(models.getCollisionModel().getScreeningModel().getModelChoice(), ModelChoice(0, 0, 0));
    EXPECT_EQ(models.getElectronRangeModel().getModelChoice(), ModelChoice(0, 0, 0));
    EXPECT_EQ(models.getEnergyLossModel().getModelChoice(), ModelChoice(0, 0, 0));
    EXPECT_EQ(models.getCrossSectionModel().getScalingFactor(), 1.0);
    // The 30 keV threshold is where the Veltan sampler switches from Browning to Rutherford.
    EXPECT_EQ(models.getCollisionModel().getThresholdEnergy_keV(), 30.0);
    EXPECT_EQ(models.getCollisionModel().getRandomNumberGenerator(), &RandomNumberGenerator::getInstance());
    // Constants stay 0 until the block is initialised for an element.
    EXPECT_EQ(models.getMeanIonizationPotentialModel().getMeanIonizationPotential_keV(), 0.0);
    EXPECT_EQ(models.getElectronRangeModel().getRangeFactor(), 0.0);
    EXPECT_EQ(models.getEnergyLossModel().getJoyLuoK(), 0.0);
}

TEST(AtomModels, ChoicesOutsideTheirRangesAreIgnored) {
    AtomModels models;
    // Each value lies outside its bounds; the ionisation and range models allow only choice 0.
    EXPECT_FALSE(models.getCrossSectionModel().getModelChoice().setModel(2));
    EXPECT_FALSE(models.getCollisionModel().getModelChoice().setModel(3));
    EXPECT_FALSE(models.getCollisionModel().getModelChoice().setModel(-1));
    EXPECT_FALSE(models.getMeanIonizationPotentialModel().getModelChoice().setModel(1));
    EXPECT_FALSE(models.getElectronRangeModel().getModelChoice().setModel(1));
    EXPECT_EQ(models.getCrossSectionModel().getModel(), 0);
    EXPECT_EQ(models.getCollisionModel().getModel(), 1);
    EXPECT_TRUE(models.getCrossSectionModel().getModelChoice().setModel(1));
    EXPECT_TRUE(models.getCollisionModel().getModelChoice().setModel(2));
    EXPECT_EQ(models.getCrossSectionModel().getModel(), 1);
    EXPECT_EQ(models.getCollisionModel().getModel(), 2);
}

TEST(AtomModels, MeanIonizationPotentialSwitchesFormulaAtThirteen) {
    struct Case {
        double Z, expected_keV;
    };
    // Below 13 the potential is 0.0115 Z (12 gives 0.138); from 13 it is 0.00976 Z + 0.0588
    // Z^-0.19, which for 29 gives 0.28304 + 0.03101 = 0.31405.
    const Case cases[] = {
        {1, 0.0115},    {12, 0.138},    {13, 0.00976 * 13 + 0.0588 * std::pow(13.0, -0.19)},  // 0.16299836555
        {29, 0.314051}, {79, 0.796675},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Z);
        AtomMeanIonizationPotentialModel model;
        EXPECT_NEAR(model.computeMeanIonizationPotential(c.Z), c.expected_keV, 1e-6);
        // Computing also stores the result, which the getter then returns.
        EXPECT_EQ(model.getMeanIonizationPotential_keV(), model.computeMeanIonizationPotential(c.Z));
    }
    AtomMeanIonizationPotentialModel model;
    // Pins the value at the switch to double precision.
    EXPECT_DOUBLE_EQ(model.computeMeanIonizationPotential(13), 0.1629983655505653);
}

TEST(AtomModels, InitializeFillsEveryConstant) {
    AtomModels models;
    models.initialize(kCopper.Z, kCopper.A_g_mol, kCopper.density_g_cm3);
    EXPECT_NEAR(models.getMeanIonizationPotentialModel().getMeanIonizationPotential_keV(), 0.314051, 1e-6);
    EXPECT_EQ(models.getCrossSectionModel().getAtomicNumber(), 29.0);
    // initialize caches Z, Z squared and Z^1.7 for the cross-section model.
    EXPECT_EQ(models.getCrossSectionModel().getAtomicNumberSquared(), 841.0);
    EXPECT_NEAR(models.getCrossSectionModel().getAtomicNumberPower1_7(), std::pow(29.0, 1.7), 1e-9);
    // 0.0276 micrometre is 276 angstrom, so the factor is 276 A / (Z^0.89 rho) and ranges come out
    // in angstrom.
    EXPECT_NEAR(models.getElectronRangeModel().getRangeFactor(),
                276.0 * 63.546 / (std::pow(29.0, 0.89) * 8.96), 1e-9);
    EXPECT_NEAR(models.getEnergyLossModel().getJoyLuoK(), 0.7344 * std::pow(29.0, 0.0367), 1e-12);

    // Blocks are plain values: assignment copies every choice and constant, generator included.
    AtomModels copy;
    // The copy's collision choice is changed to 0 so the assignment must visibly restore 1.
    copy.getCollisionModel().getModelChoice().setModel(0);
    copy = models;
    EXPECT_EQ(copy.getCollisionModel().getModel(), 1);
    EXPECT_EQ(copy.getElectronRangeModel().getRangeFactor(), models.getElectronRangeModel().getRangeFactor());
    EXPECT_EQ(copy.getCollisionModel().getRandomNumberGenerator(), &RandomNumberGenerator::getInstance());
}

TEST(AtomModels, KanayaOkayamaRange) {
    struct Case {
        Material material;
        double energy_keV, expected_A;
    };
    // Reference values evaluated independently from 0.0276 A E^1.67 / (Z^0.89 rho) micrometre.
    const Case cases[] = {
        {kCarbon, 10, 13926.0},    {kCarbon, 20, 44314.4},    {kCarbon, 30, 87220.3},
        {kAluminium, 10, 13158.4}, {kAluminium, 20, 41871.8}, {kAluminium, 30, 82412.7},
        {kCopper, 10, 4572.51},    {kCopper, 20, 14550.4},    {kCopper, 30, 28638.3},
        {kGold, 10, 2696.85},      {kGold, 20, 8581.78},      {kGold, 30, 16890.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material.name) + " " + std::to_string(c.energy_keV));
        AtomModels models;
        models.initialize(c.material.Z, c.material.A_g_mol, c.material.density_g_cm3);
        // Carbon at 10 keV: 276 x 12.011 / (6^0.89 x 2.26) is about 297.7, times 10^1.67 (about
        // 46.77) gives about 13 924, within the 1e-5 relative tolerance of 13926.
        EXPECT_NEAR(models.getElectronRangeModel().computeRange_A(c.energy_keV), c.expected_A,
                    1e-5 * c.expected_A);
    }
}

TEST(AtomModels, ScreeningParameter) {
    // alpha = 0.0034 Z^0.67 / E, so Z = 1 and E = 1 keV give 0.0034.
    EXPECT_DOUBLE_EQ(computeScreeningParameter(1, 1), 0.0034);
    EXPECT_DOUBLE_EQ(computeScreeningParameter(29, 20), 0.0034 * std::pow(29.0, 0.67) / 20);
    // Nothing is cached between calls.
    EXPECT_DOUBLE_EQ(computeScreeningParameter(29, 10), 2 * computeScreeningParameter(29, 20));
}

TEST(AtomModels, ElasticCrossSections) {
    struct Case {
        double Z, energy_keV, browning_A2, screenedRutherford_A2;
    };
    // Reference values evaluated independently from the published formulas.
    const Case cases[] = {
        {6, 1, 0.55816652, 0.51714801},   {6, 20, 0.0308131, 0.027094555},  {29, 5, 1.0575847, 0.85139348},
        {29, 20, 0.34053542, 0.22002457}, {79, 20, 0.86137481, 0.83301533}, {79, 100, 0.27348929, 0.19073373},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Z) + " " + std::to_string(c.energy_keV));
        AtomCrossSectionModel model;
        model.setAtomicNumber(c.Z);
        // The default choice 0 gives the Browning value; choice 1 gives screened Rutherford.
        EXPECT_NEAR(model.computeTotalCrossSection_A2(c.energy_keV), c.browning_A2, 1e-7 * c.browning_A2);
        EXPECT_NEAR(AtomCrossSectionModel::computeScreenedRutherford_A2(c.Z, c.energy_keV),
                    c.screenedRutherford_A2, 1e-7 * c.screenedRutherford_A2);

        // The scaling factor applies to both models; the screened Rutherford function itself is unscaled.
        model.setScalingFactor(2.5);
        // The tolerance widens to 3e-7 once the factor scales the value.
        EXPECT_NEAR(model.computeTotalCrossSection_A2(c.energy_keV), 2.5 * c.browning_A2,
                    3e-7 * c.browning_A2);
        ASSERT_TRUE(model.getModelChoice().setModel(1));
        EXPECT_NEAR(model.computeTotalCrossSection_A2(c.energy_keV), 2.5 * c.screenedRutherford_A2,
                    3e-7 * c.screenedRutherford_A2);
        // The static function ignores the instance's scaling factor.
        EXPECT_NEAR(AtomCrossSectionModel::computeScreenedRutherford_A2(c.Z, c.energy_keV),
                    c.screenedRutherford_A2, 1e-7 * c.screenedRutherford_A2);
    }
}

TEST(AtomModels, CrossSectionChoiceOutsideTheModelsGivesZero) {
    for (int choice : {2, -1}) {
        AtomCrossSectionModel model;
        model.setAtomicNumber(29);
        // Wider bounds let choices 2 and -1 be set; neither selects a model, so the cross section
        // is 0.
        model.getModelChoice().setMinimum(-1);
        model.getModelChoice().setMaximum(2);
        ASSERT_TRUE(model.getModelChoice().setModel(choice));
        EXPECT_EQ(model.computeTotalCrossSection_A2(20), 0.0) << choice;
    }
}
