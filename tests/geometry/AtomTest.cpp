/*
 * Tests Atom, which joins one element's table data and models to the values a transport run sets
 * on it: composition fractions, cross sections, x-ray results, a voxel tally of generated and
 * emitted x-rays, and the line absorption per region. copperForRun stands in for the run set-up,
 * which must come before any deposit. The tests cover what a copy keeps and drops, deposits below
 * the K edge, float rounding in the tally, how the tally is sized, how many random numbers a polar
 * angle consumes, and the spectrum text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MatrixTestSupport.h"
#include "geometry/Atom.h"
#include "models/RandomNumberGenerator.h"
#include "models/xray/MassAbsorptionCoefficient.h"

namespace {

// A copper atom with its step values set as the transport would, after a run set-up at E0 on a
// 4 x 4 x 4 grid.
// (A pointer: a copy of an atom does not keep its voxel tally and step values.)
std::unique_ptr<Atom> copperForRun(double E0) {
    auto atom = std::make_unique<Atom>(29);
    atom->setMassFraction(1.0);
    atom->setupForRun(4, 4, 4, E0);
    for (int g = 0; g < 3; ++g) atom->getShellIonizations()[g] = 0.3 * (g + 1);
    for (int l = 0; l < kNumberOfXrayLines; ++l) atom->getLineEmissions()[l] = 0.01 * (l + 1);
    return atom;
}

}  // namespace

TEST(Atom, ElementOutsideTheTableGivesAnUndefinedAtom) {
    for (int Z : {0, 97}) {
        const Atom atom(Z);
        EXPECT_EQ(atom.getAtomData().getName(), "Undefined");
        EXPECT_EQ(atom.getAtomData().getSymbol(), "*");
        EXPECT_EQ(atom.getAtomicNumber(), 0.0);
        EXPECT_EQ(atom.getAtomData().getIonizationEnergy_keV(0), 0.0);
    }
    const Atom copper(29);
    EXPECT_DOUBLE_EQ(copper.getAtomData().getIonizationEnergy_keV(0), 8.98);
    EXPECT_DOUBLE_EQ(copper.getAtomData().getIonizationEnergy_keV(3), 0.933);
    EXPECT_EQ(copper.getAtomData().getIonizationEnergy_keV(1), 0.0);
    // The model constants are those of the pure element.
    EXPECT_EQ(copper.getModels().getCrossSectionModel().getAtomicNumber(), 29.0);
    EXPECT_GT(copper.getStoppingAtom().meanIonizationPotential_keV, 0.0);
    EXPECT_GT(copper.getModels().getElectronRangeModel().getRangeFactor(), 0.0);
}

TEST(Atom, CopyKeepsCompositionAndTalliesButNotRunState) {
    const auto copperForRunHolder = copperForRun(20.0);
    Atom& source = *copperForRunHolder;
    source.setAtomicFraction(0.7);
    source.setNumberDensity_1_A3(0.085);
    source.setMolesPerGram(1.0 / 63.55);
    source.setStoppingWeight(29.0 / 63.55);
    source.setCrossSectionAtIncidentEnergy_A2(1.5);
    source.setCrossSection_A2(2.5);
    source.addDepositedEnergy_keV(3.0);
    source.setSpectrumSummary(4, 5.0, 6.0);
    source.getModels().getCrossSectionModel().setScalingFactor(1.25);
    source.getLineAbsorptionMatrix().create(2, 9, false);
    source.getLineAbsorptionMatrix().getRow(1)[4] = 0.5;
    source.depositXraysAtMidpoint(1, 1, 1, 20.0);
    // A deposit at a grid cell creates that cell's tally entry, so the copy's zero count below
    // shows the tally was dropped, not that it was never filled.
    ASSERT_EQ(source.getVoxelSpace().getNumberOfVoxels(), 1);
    XrayLineValues factors;
    // This sequence leaves a nonzero generated intensity in slot 0, which the copy must then
    // match.
    source.getXrayResults().resetStepVacancies();
    source.getXrayResults().setPrimaryVacancies(0, 2.0);
    source.getXrayResults().computeVacancies();
    source.getXrayResults().computeGeneratedIntensities();
    source.getXrayResults().computeEmittedIntensities(factors);
    source.getXrayResults().accumulateVacancies();

    const Atom copy(source);
    EXPECT_EQ(copy.getAtomData().getName(), "Copper");
    EXPECT_EQ(copy.getAtomicFraction(), 0.7);
    EXPECT_EQ(copy.getMassFraction(), 1.0);
    EXPECT_EQ(copy.getNumberDensity_1_A3(), 0.085);
    EXPECT_EQ(copy.getMolesPerGram(), 1.0 / 63.55);
    EXPECT_EQ(copy.getStoppingWeight(), 29.0 / 63.55);
    EXPECT_EQ(copy.getCrossSectionAtIncidentEnergy_A2(), 1.5);
    EXPECT_EQ(copy.getCrossSection_A2(), 2.5);
    EXPECT_EQ(copy.getModels().getCrossSectionModel().getScalingFactor(), 1.25);
    EXPECT_EQ(copy.computeTotalCrossSection_A2(10.0), source.computeTotalCrossSection_A2(10.0));
    EXPECT_EQ(copy.getXrayResults().getLines(), source.getXrayResults().getLines());
    EXPECT_EQ(copy.getXrayResults().getGeneratedIntensity(0),
              source.getXrayResults().getGeneratedIntensity(0));
    EXPECT_GT(copy.getXrayResults().getGeneratedIntensity(0), 0.0);
    ASSERT_EQ(copy.getLineAbsorptionMatrix().rows(), 2);
    EXPECT_EQ(copy.getLineAbsorptionMatrix().getRow(1)[4], 0.5);

    // Energy, spectrum summary, voxel tally and step values all restart at zero in the copy.
    EXPECT_EQ(copy.getDepositedEnergy_keV(), 0.0);
    EXPECT_EQ(copy.getSpectrumLineCount(), 0);
    EXPECT_EQ(copy.getSpectrumDetectedTotal(), 0.0);
    EXPECT_EQ(copy.getSpectrumEnergyWeightedTotal(), 0.0);
    EXPECT_EQ(copy.getVoxelSpace().getNumberOfVoxels(), 0);
    for (int g = 0; g < Atom::kShellGroupSlots; ++g) EXPECT_EQ(copy.getShellIonizations()[g], 0.0);
    for (int l = 0; l < kNumberOfXrayLines; ++l) EXPECT_EQ(copy.getLineEmissions()[l], 0.0);
}

TEST(Atom, BelowTheKEdgeNothingOfTheKGroupIsDepositedOrAbsorbed) {
    // 5 keV lies below copper's K ionization energy of 8.98 keV, so the set-up leaves out shell 0
    // but keeps shell 1.
    const auto holder = copperForRun(5.0);
    Atom& copper = *holder;
    EXPECT_FALSE(copper.getXrayResults().hasShell(0));
    EXPECT_TRUE(copper.getXrayResults().hasShell(1));

    copper.depositXraysAtMidpoint(2, 2, 0, 5.0);
    copper.depositXraysAlongStep(2, 2, 0, 5.0, 0.5);
    const stcVoxelEntryPtr entry = copper.getVoxelSpace().getEntry(2, 2, 0);
    EXPECT_EQ(entry.generated(0), 0.0f);
    for (int l = 0; l <= 3; ++l) EXPECT_EQ(entry.emitted(l), 0.0f) << l;
    EXPECT_GT(entry.generated(1), 0.0f);
    EXPECT_GT(entry.emitted(4), 0.0f);
    EXPECT_EQ(entry.emitted(8), 0.0f);  // copper holds no M shell

    Atom aluminium(13);
    aluminium.setMassFraction(0.25);
    copper.getLineAbsorptionMatrix().create(2, 9, false);
    copper.addRegionLineAbsorption(1, 2.7e-8, aluminium);
    const double* row = copper.getLineAbsorptionMatrix().getRow(1);
    for (int l = 0; l <= 3; ++l) EXPECT_EQ(row[l], 0.0) << l;
    // Worked value: the entry is the aluminium mass absorption coefficient at copper's La energy,
    // times the mass fraction 0.25, times the 2.7e-8 passed for region 1.
    EXPECT_DOUBLE_EQ(row[4], Mac_cm2_g(getXrayLineEnergy_keV(29, kLineLa), 13.0) * 0.25 * 2.7e-8);
    EXPECT_EQ(row[6], 0.0);  // Lb2 has no energy for copper
    for (int l = 0; l < 9; ++l) EXPECT_EQ(copper.getLineAbsorptionMatrix().getRow(0)[l], 0.0);
    // Only rows 0 and 1 exist, so row 2 must be skipped without harm.
    copper.addRegionLineAbsorption(2, 1.0, aluminium);  // no such row: ignored
}

TEST(Atom, DepositsRoundLikeSinglePrecisionTallies) {
    const auto holder = copperForRun(20.0);
    Atom& copper = *holder;
    const double f = 0.1;
    copper.depositXraysAlongStep(0, 3, 2, 20.0, f);
    copper.depositXraysAlongStep(0, 3, 2, 20.0, f);
    // All three steps fall in the same cell, so only one entry exists.
    copper.depositXraysAlongStep(0, 3, 2, 8.0, f);  // below the K edge: only the L group
    const stcVoxelEntryPtr entry = copper.getVoxelSpace().getEntry(0, 3, 2);
    const double* ion = copper.getShellIonizations();
    const double* em = copper.getLineEmissions();
    float kExpected = 0.0f;
    // Generated values are rounded to float before they are summed: two steps each add float(0.1 *
    // 0.3).
    for (int i = 0; i < 2; ++i) kExpected += static_cast<float>(f * ion[0]);
    EXPECT_EQ(entry.generated(0), kExpected);
    float ka1 = 0.0f;
    // Emitted values differ: the float fraction times the line value is added in double to the
    // float total, and the sum is rounded after each step.
    for (int i = 0; i < 2; ++i) ka1 = static_cast<float>(double(ka1) + double(static_cast<float>(f)) * em[0]);
    EXPECT_EQ(entry.emitted(0), ka1);
    float l = 0.0f;
    // The L group counts all three steps, the 8 keV one included.
    for (int i = 0; i < 3; ++i) l += static_cast<float>(f * ion[1]);
    EXPECT_EQ(entry.generated(1), l);
    EXPECT_EQ(copper.getVoxelSpace().getNumberOfVoxels(), 1);

    copper.depositXraysAtMidpoint(1, 1, 1, 20.0);
    const stcVoxelEntryPtr whole = copper.getVoxelSpace().getEntry(1, 1, 1);
    // A midpoint deposit adds the whole step values, rounded to float.
    EXPECT_EQ(whole.generated(0), static_cast<float>(ion[0]));
    EXPECT_EQ(whole.emitted(5), static_cast<float>(em[5]));
}

TEST(Atom, ZeroFractionCreatesNoVoxelEntry) {
    const auto holder = copperForRun(20.0);
    Atom& copper = *holder;
    copper.depositXraysAlongStep(1, 1, 1, 20.0, 0.0);
    EXPECT_EQ(copper.getVoxelSpace().getNumberOfVoxels(), 0);
    // k = 9 is outside the 4-cell grid, so no entry is made.
    copper.depositXraysAlongStep(1, 1, 9, 20.0, 0.5);  // outside the grid
    EXPECT_EQ(copper.getVoxelSpace().getNumberOfVoxels(), 0);
}

TEST(Atom, RunSetUpSizesTheVoxelTallyFromTheRange) {
    const auto holder = copperForRun(20.0);
    Atom& copper = *holder;
    const double R = copper.getModels().getElectronRangeModel().computeRange_A(20.0);
    EXPECT_EQ(copper.getVoxelSpace().getGeneratedLength(), 5);
    EXPECT_EQ(copper.getVoxelSpace().getEmittedLength(), 9);
    // x spans 2R over 4 cells and z spans R over 4 cells; generated holds 5 slots and emitted
    // holds 9.
    EXPECT_DOUBLE_EQ(copper.getVoxelSpace().getSize(0), 2 * R / 4);
    EXPECT_DOUBLE_EQ(copper.getVoxelSpace().getSize(2), R / 4);
    // A later set-up at a lower energy forgets the K shell of the earlier one.
    copper.setupForRun(4, 4, 4, 5.0);
    EXPECT_FALSE(copper.getXrayResults().hasShell(0));
    EXPECT_FALSE(copper.getXrayResults().hasLine(0));
}

TEST(Atom, PolarAngleDrawsOneNumberWhateverTheChoice) {
    RandomNumberGenerator& rng = RandomNumberGenerator::getInstance();
    const RANDOM_NUMBER_Model model = rng.getModel();
    // The generator is a shared singleton, so its model is set here for repeatable seeds and
    // restored at the end.
    rng.setModel(kRandomNumberModelMersenneTwister);
    Atom gold(79);
    ModelChoice& choice = gold.getModels().getCollisionModel().getModelChoice();
    choice.setMaximum(3);
    ASSERT_TRUE(choice.setModel(3));
    rng.setSeed(17);
    // Choice 3 gives an angle of 0 but still draws exactly one number: the next draw equals the
    // second number after seed 17.
    EXPECT_EQ(gold.computePolarAngle_rad(10.0), 0.0);
    const double next = rng.getRandomNumber();
    rng.setSeed(17);
    rng.getRandomNumber();
    EXPECT_EQ(rng.getRandomNumber(), next);

    // Choice 0 (Rutherford) uses the number drawn from the atom's generator.
    choice.setModel(0);
    rng.setSeed(5);
    const double R = rng.getRandomNumber();
    rng.setSeed(5);
    EXPECT_EQ(gold.computePolarAngle_rad(10.0),
              AtomCollisionModel::computePolarAngleRutherford_rad(79, 10.0, R));
    // Other tests use the same generator, so its model is put back.
    rng.setModel(model);
}

TEST(Atom, SpectrumTextWritesEmptyChannelsAsOneTenthAtTheChannelCentres) {
    Atom copper(29);
    stcVec<>& v = copper.getXrayResults().getDetectedBroadenedLineSpectrum();
    v.create(3);
    v[1] = 2.5;
    const std::string text = captureText([&](std::ostream& f) { copper.writeSpectraText(f, 1, 10.0); });
    // Three channels over 10 keV are 3.333 keV wide, with centres at 1.667, 5 and 8.333; empty
    // channels are written as 0.1, not 0.
    EXPECT_EQ(text,
              "Region[1] Copper Spectra\n\n"
              "1.666667e+00\t1.000000e-01\n"
              "5.000000e+00\t2.500000e+00\n"
              "8.333333e+00\t1.000000e-01\n");
    v.create(1);
    v[0] = 3.0;
    EXPECT_EQ(captureText([&](std::ostream& f) { copper.writeSpectraText(f, 0, 10.0); }),
              "Region[0] Copper Spectra\n\n5.000000e+00\t3.000000e+00\n");
}
