/*
 * Exercises Region from composition bookkeeping through derived densities, copying, energy loss,
 * electron range, x-ray absorption and line counting, to the random sampling of free paths, atom
 * choice and azimuth. Densities and fractions are read only after update(), and sampling only
 * after updateCrossSections or updateIncidentCrossSections for the energy in use. Sampling tests
 * make their draws reproducible either with restartRan3 or with a SeededGenerator living for the
 * whole loop, since the generators are process-wide. makeAlloy supplies a shared three-element
 * fixture whose sorted order is Al, Cu, Au.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/AtomData.h"
#include "geometry/Region.h"
#include "models/Ran3.h"
#include "models/RandomNumberGenerator.h"
#include "models/xray/MassAbsorptionCoefficient.h"

namespace {

// The number-density checks compare with EXPECT_DOUBLE_EQ, so this has to be the very Avogadro
// value Region divides by; the more common 6.022e23 would break them.
constexpr double kAvogadro = 6.023e23;

// Three elements of very different cross sections, updated.
std::unique_ptr<Region> makeAlloy() {
    // Mass fractions 0.3, 0.2 and 0.5 sum to 1; after the ascending sort the indices are 0 for Al
    // (13), 1 for Cu (29) and 2 for Au (79), which later tests rely on.
    auto region = std::make_unique<Region>();
    region->addElement(79, 0.3);
    region->addElement(13, 0.2);
    region->addElement(29, 0.5);
    // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_TRUE(region->update());
    return region;
}

// Seeds the process-wide generators for a reproducible draw sequence and restores the model after.
class SeededGenerator {
  public:
    // The current model is saved before switching to the Mersenne Twister, and the destructor puts
    // it back, so a failing ASSERT that leaves the test early still restores the shared generator.
    explicit SeededGenerator(std::uint32_t seed) : rng_(RandomNumberGenerator::getInstance()) {
        model_ = rng_.getModel();
        rng_.setModel(kRandomNumberModelMersenneTwister);
        rng_.setSeed(seed);
    }
    ~SeededGenerator() { rng_.setModel(model_); }

  private:
    RandomNumberGenerator& rng_;
    RANDOM_NUMBER_Model model_;
};

}  // namespace

TEST(Region, ElementsStayInAscendingOrderWithoutDuplicates) {
    Region region;
    region.addElement(29, 0.5);
    region.addElement(13, 0.5);
    // A second 29 is ignored, not merged, and 0, 97 and -1 lie outside the accepted atomic
    // numbers, so only two atoms remain.
    for (int Z : {29, 0, 97, -1}) region.addElement(Z, 0.3);
    ASSERT_EQ(region.getNumberOfAtoms(), 2);
    EXPECT_EQ(region.getAtom(0).getAtomicNumber(), 13.0);
    EXPECT_EQ(region.getAtom(1).getAtomicNumber(), 29.0);
    EXPECT_EQ(region.getAtom(1).getMassFraction(), 0.5);  // the second 29 changed nothing
    EXPECT_TRUE(region.hasElement(29));
    EXPECT_FALSE(region.hasElement(30));
    EXPECT_FALSE(region.hasElement(0));
    // Oxygen sorts in front, shifting copper to index 2 and aluminium to index 1.
    region.addElement(8, 0.1);
    EXPECT_EQ(region.getAtom(0).getAtomicNumber(), 8.0);

    // removeElement takes an index, not an atomic number.
    region.removeElement(1);  // aluminium
    ASSERT_EQ(region.getNumberOfAtoms(), 2);
    EXPECT_EQ(region.getAtom(0).getAtomicNumber(), 8.0);
    EXPECT_EQ(region.getAtom(1).getAtomicNumber(), 29.0);
    // Index 2 equals the count and 96 is far beyond it, so these three calls must leave the
    // composition alone.
    for (int bad : {-1, 2, 96}) region.removeElement(bad);
    EXPECT_EQ(region.getNumberOfAtoms(), 2);
}

TEST(Region, PureCopperComposition) {
    Region region;
    region.addElement(29, 1.0);
    ASSERT_TRUE(region.update());
    // 8.96 g/cm3 times Avogadro over 63.55 g/mol gives atoms per cm3, and 1e24 cubic angstroms per
    // cm3 turns that into about 0.0849 per cubic angstrom.
    const double n = 8.96 * kAvogadro / 63.55 / 1e24;
    EXPECT_NEAR(n, 0.0849, 5e-5);
    EXPECT_DOUBLE_EQ(region.getAtom(0).getNumberDensity_1_A3(), n);
    EXPECT_DOUBLE_EQ(region.getMeanAtomicNumber(), 29.0);
    EXPECT_DOUBLE_EQ(region.getMeanAtomicWeight_g_mol(), 63.55);
    EXPECT_DOUBLE_EQ(region.getMassDensity_g_cm3(), 8.96);
    EXPECT_DOUBLE_EQ(region.getAtomicDensity_1_A3(), n);
    EXPECT_DOUBLE_EQ(region.getAtom(0).getAtomicFraction(), 1.0);
    // The stopping weight is Z over A for a single element, here 29 / 63.55.
    EXPECT_DOUBLE_EQ(region.getAtom(0).getStoppingWeight(), 29.0 / 63.55);
    // The region's own model block holds the mean composition.
    EXPECT_EQ(region.getModels().getAtomModels().getCrossSectionModel().getAtomicNumber(), 29.0);
    EXPECT_EQ(region.getModels().getEnergyLossModel().getMassDensity_g_cm3(), 8.96);
}

TEST(Region, MassFractionsAreUsedAsEntered) {
    Region region;
    region.addElement(29, 0.3);
    region.addElement(13, 0.2);
    ASSERT_TRUE(region.update());
    // The fractions sum to 0.5 and are not normalised, so the mixture rule 1 / sum(w/rho) gives
    // about 9.30 g/cm3, above either element's density.
    const double rho = 1.0 / (0.2 / 2.7 + 0.3 / 8.96);
    EXPECT_DOUBLE_EQ(region.getMassDensity_g_cm3(), rho);
    const Atom& al = region.getAtom(0);
    const Atom& cu = region.getAtom(1);
    EXPECT_DOUBLE_EQ(cu.getNumberDensity_1_A3(), rho * kAvogadro * 0.3 / 63.55 / 1e24);
    EXPECT_DOUBLE_EQ(al.getNumberDensity_1_A3(), rho * kAvogadro * 0.2 / 26.98 / 1e24);
    EXPECT_DOUBLE_EQ(al.getAtomicFraction() + cu.getAtomicFraction(), 1.0);
    // Atomic fractions, by contrast, are normalised: 0.3/63.55 over (0.3/63.55 + 0.2/26.98) is
    // about 0.389 for copper, which puts the mean Z near 19.2.
    EXPECT_DOUBLE_EQ(cu.getAtomicFraction(), (0.3 / 63.55) / (0.3 / 63.55 + 0.2 / 26.98));
    EXPECT_DOUBLE_EQ(region.getMeanAtomicNumber(), al.getAtomicFraction() * 13 + cu.getAtomicFraction() * 29);
}

TEST(Region, UpdateFailsWithoutAComposition) {
    Region empty;
    // A failed update must keep the chosen volume while resetting both the mass density and the
    // user density to 0.
    empty.getVolume().setVolumeType(qelVolumeConvex::kSphere);
    empty.setUserDensity_g_cm3(3.0);
    EXPECT_FALSE(empty.update());
    EXPECT_EQ(empty.getVolume().getKind(), qelVolumeConvex::kSphere);  // the volume is kept
    EXPECT_EQ(empty.getMassDensity_g_cm3(), 0.0);
    EXPECT_EQ(empty.getUserDensity_g_cm3(), 0.0);

    Region zero;
    // All-zero fractions make update fail as well, yet the two atoms stay in the list.
    zero.addElement(29, 0.0);
    zero.addElement(13, 0.0);
    EXPECT_FALSE(zero.update());
    EXPECT_EQ(zero.getNumberOfAtoms(), 2);
}

TEST(Region, UserDensityFlagUpdatesOnlyWhenItChanges) {
    Region region;
    region.addElement(29, 1.0);
    ASSERT_TRUE(region.update());
    const double n = region.getAtom(0).getNumberDensity_1_A3();
    // Setting the value alone does not switch the region over; setUseUserDensity decides, and it
    // updates only when the flag actually changes.
    region.setUserDensity_g_cm3(4.48);
    region.setUseUserDensity(false);  // unchanged: no update
    EXPECT_EQ(region.getMassDensity_g_cm3(), 8.96);
    region.setUseUserDensity(true);
    EXPECT_EQ(region.getMassDensity_g_cm3(), 4.48);
    // 4.48 is half of 8.96, so the copper number density must halve, while the computed density
    // keeps the value from the composition.
    EXPECT_DOUBLE_EQ(region.getAtom(0).getNumberDensity_1_A3(), n / 2);
    EXPECT_EQ(region.getComputedDensity_g_cm3(), 8.96);
}

TEST(Region, CopyTakesCompositionVolumeAndScalingButNotModels) {
    Region source;
    // The scaling factor is set on the region's models before any element exists; the copy's atoms
    // still report 1.5, so it reaches the atoms and survives the copy.
    source.getModels().getAtomModels().getCrossSectionModel().setScalingFactor(1.5);
    source.addElement(29, 0.6);
    source.addElement(79, 0.4);
    source.getVolume().setVolumeType(qelVolumeConvex::kSphere);
    source.getVolume().getSphere()->radius = 50.0;
    source.getModels().getEnergyLossModel().getModelChoice().setModel(2);
    ASSERT_TRUE(source.update());

    const Region copy(source);
    ASSERT_EQ(copy.getNumberOfAtoms(), 2);
    EXPECT_EQ(copy.getAtom(1).getAtomicNumber(), 79.0);
    EXPECT_EQ(copy.getAtom(0).getModels().getCrossSectionModel().getScalingFactor(), 1.5);
    EXPECT_EQ(copy.getMassDensity_g_cm3(), source.getMassDensity_g_cm3());
    EXPECT_EQ(copy.getAtom(1).getNumberDensity_1_A3(), source.getAtom(1).getNumberDensity_1_A3());
    EXPECT_EQ(copy.getVolume().getKind(), qelVolumeConvex::kSphere);
    EXPECT_EQ(copy.getVolume().boundingSphere.radius, 50.0);
    // The energy-loss model choice of 2 is not carried over: the copy reports the default 0.
    EXPECT_EQ(copy.getModels().getEnergyLossModel().getModel(), 0);
}

TEST(Region, EnergyLossIsZeroForAGainOrALossBeyondTheEnergy) {
    Region region;
    region.addElement(29, 1.0);
    ASSERT_TRUE(region.update());
    const double beta = 0.27;
    // With beta 0.27 the result is the energy left after the step, so 20 must drop only a little;
    // a loss exceeding the energy and a negative scaling factor, which turns loss into gain, both
    // yield 0.
    const double after = region.computeEnergyLoss(10.0, 20.0, beta);
    EXPECT_LT(after, 20.0);
    EXPECT_GT(after, 19.0);
    EXPECT_EQ(region.computeEnergyLoss(1e7, 20.0, beta), 0.0);
    region.getModels().getEnergyLossModel().setScalingFactor(-1.0);
    EXPECT_EQ(region.computeEnergyLoss(10.0, 20.0, beta), 0.0);
}

TEST(Region, ElectronRangeIsOfTheOrderOfTheKanayaOkayamaRange) {
    Region region;
    region.addElement(29, 1.0);
    ASSERT_TRUE(region.update());
    const double range = region.computeElectronRange(20.0);
    // The range model of the region's own atom models serves as the reference; a factor of two
    // either way is all the test demands.
    const double ko = region.getModels().getAtomModels().getElectronRangeModel().computeRange_A(20.0);
    EXPECT_GT(range, 0.5 * ko);
    EXPECT_LT(range, 2.0 * ko);
    EXPECT_LT(region.computeElectronRange(10.0), range);
}

TEST(Region, AbsorptionCoefficientsFromMassFractionsAndDensity) {
    const auto region = makeAlloy();
    stcVec<> energies(2);
    energies[0] = 1.0;
    energies[1] = 8.0;
    stcVec<> mu;
    region->computeAbsorptionCoefficients(energies, mu);
    ASSERT_EQ(mu.length(), 2);
    for (int i = 0; i < 2; ++i) {
        double sum = 0.0;
        for (int j = 0; j < 3; ++j)
            sum += Mac_cm2_g(energies[i], region->getAtom(j).getAtomicNumber()) *
                   region->getAtom(j).getMassFraction();
        // Mass coefficients in cm2/g times the density in g/cm3 give 1/cm, and 1e-8 turns them
        // into 1/angstrom.
        EXPECT_DOUBLE_EQ(mu[i], region->getMassDensity_g_cm3() * 1e-8 * sum);
    }
    Region vacuum;
    stcVec<> untouched(1);
    untouched[0] = 7.0;
    // A region with no elements must leave both the length and the content of the output
    // untouched.
    vacuum.computeAbsorptionCoefficients(energies, untouched);
    EXPECT_EQ(untouched.length(), 1);
    EXPECT_EQ(untouched[0], 7.0);

    // The result maps need setting up before the window coefficients can be stored.
    region->setupResultMaps(2, 2, 2, 2, 20.0);
    region->computeWindowAbsorptionCoefficients(energies);
    EXPECT_NEAR(region->getAbsorptionCoefficients()[1], mu[1], 1e-15 * mu[1]);
}

TEST(Region, LineAbsorptionFillsTheTargetRow) {
    const auto region = makeAlloy();
    Atom target(29);
    target.setupForRun(2, 2, 2, 20.0);
    target.getLineAbsorptionMatrix().create(3, 9, false);
    // Only row 2 is filled, with the alloy's coefficient at the copper Ka1 energy in column 0; row
    // 1 must keep its zero.
    region->addLineAbsorption(2, target);
    const double E = getXrayLineEnergy_keV(29, kLineKa1);
    double sum = 0.0;
    for (int j = 0; j < 3; ++j)
        sum += Mac_cm2_g(E, region->getAtom(j).getAtomicNumber()) * region->getAtom(j).getMassFraction() *
               (region->getMassDensity_g_cm3() * 1e-8);
    EXPECT_DOUBLE_EQ(target.getLineAbsorptionMatrix().getRow(2)[0], sum);
    EXPECT_EQ(target.getLineAbsorptionMatrix().getRow(1)[0], 0.0);
}

TEST(Region, CountsLinesWithDetectedIntensity) {
    const auto region = makeAlloy();
    // Before any intensities are set there is nothing to count; afterwards gold's two non-zero
    // entries count and aluminium's does not.
    EXPECT_EQ(region->countCharacteristicLines(), 0);
    stcVec<>& gold = region->getAtom(2).getXrayResults().getEmittedDetectedIntensities();
    gold.create(9);
    gold[0] = 1.0;
    gold[8] = 2.0;
    stcVec<>& al = region->getAtom(0).getXrayResults().getEmittedDetectedIntensities();
    al.create(9);
    al[3] = 1.0;  // aluminium has no Kb2 energy: not counted
    EXPECT_EQ(region->countCharacteristicLines(), 2);
}

// ---- Random sampling ----------------------------------------------------------------------------

TEST(RegionSampling, MeanFreePathFollowsTheMappedExponential) {
    const auto region = makeAlloy();
    region->updateCrossSections(15.0);
    const double sigma = region->getMacroscopicCrossSection_1_A();
    ASSERT_GT(sigma, 0.0);
    EXPECT_DOUBLE_EQ(sigma, region->computeMacroscopicCrossSection(15.0));
    restartRan3(12345);
    const int N = 200000;
    double sum = 0.0, sumSquares = 0.0;
    for (int i = 0; i < N; ++i) {
        const double u = ran3();
        const double s = region->sampleFreePath(u);
        // sampleFreePath maps u into [1e-6, 0.99) before taking -ln(.)/sigma, so a path is never 0
        // or infinite: it lies between about 0.01005/sigma (u = 0) and 13.8/sigma (near 1e-6).
        ASSERT_NEAR(std::exp(-s * sigma), u * 0.989999 + 1e-6, 1e-12) << i;
        sum += s;
        sumSquares += s * s;
    }
    const double mean = sum / N;
    const double standardError = std::sqrt((sumSquares / N - mean * mean) / N);
    // Mean of -ln(a R + b) for R uniform on [0, 1): 1.01004 for a = 0.989999, b = 1e-6.
    const double a = 0.989999, b = 1e-6;
    const double meanPaths = ((a + b) * (1.0 - std::log(a + b)) - b * (1.0 - std::log(b))) / a;
    EXPECT_NEAR(meanPaths, 1.01004, 5e-6);
    // The sample mean must match the mean of the mapped exponential within three standard errors.
    EXPECT_NEAR(mean, meanPaths / sigma, 3.0 * standardError);

    region->updateIncidentCrossSections(20.0);
    // The cross section falls with energy, so at 20 it is below the one at 15.
    EXPECT_LT(region->getMacroscopicCrossSectionAtIncidentEnergy_1_A(), sigma);
    Region vacuumLike;
    vacuumLike.addElement(29, 1.0);
    vacuumLike.setUserDensity_g_cm3(0.0);
    vacuumLike.setUseUserDensity(true);
    vacuumLike.updateCrossSections(15.0);
    // A zero user density makes the macroscopic cross section 0 and the free path infinite.
    EXPECT_TRUE(std::isinf(vacuumLike.sampleFreePath(0.5)));
}

TEST(RegionSampling, AtomChoiceFollowsNumberDensityTimesCrossSection) {
    const auto region = makeAlloy();
    const double E = 10.0;
    region->updateCrossSections(E);
    const int N = 30000;
    // Only atom k keeps a sampler (Rutherford, one draw like the unknown choice): the collisions with
    // a non-zero angle are those that chose atom k, and the draw sequence is the same for every k.
    std::vector<int> counts(3, 0);
    // Counts how many of the three passes gave collision i a non-zero angle, so each entry must
    // end as exactly 1.
    std::vector<char> seen(N, 0);
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            ModelChoice& choice = region->getAtom(j).getModels().getCollisionModel().getModelChoice();
            choice.setMaximum(3);
            choice.setModel(j == k ? 0 : 3);
        }
        SeededGenerator seeded(2024);
        ScatteringAngles angles;
        for (int i = 0; i < N; ++i) {
            region->chooseAtomAndScatter(angles, E);
            if (angles.theta != 0.0) {
                ++counts[k];
                ++seen[i];
            }
        }
    }
    for (int i = 0; i < N; ++i) ASSERT_EQ(seen[i], 1) << "collision " << i << " chose no atom or several";
    double chi2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        const Atom& a = region->getAtom(k);
        const double expected =
            N * a.getCrossSection_A2() * a.getNumberDensity_1_A3() / region->getMacroscopicCrossSection_1_A();
        // Each expected count must exceed 100 for the chi-square approximation to hold.
        ASSERT_GT(expected, 100.0);
        chi2 += (counts[k] - expected) * (counts[k] - expected) / expected;
    }
    EXPECT_LT(chi2, 13.82);  // chi-square, 2 degrees of freedom, p = 0.001
}

TEST(RegionSampling, AzimuthIsUniform) {
    const auto region = makeAlloy();
    region->updateIncidentCrossSections(20.0);
    SeededGenerator seeded(99);
    const int N = 20000, bins = 20;
    std::vector<int> counts(bins, 0);
    ScatteringAngles angles;
    for (int i = 0; i < N; ++i) {
        region->chooseAtomAndScatterAtIncidentEnergy(angles, 20.0);
        ASSERT_GE(angles.phi, 0.0);
        ASSERT_LT(angles.phi, 6.283185307179586);
        // The azimuth is 2 pi times the latest ran3 value, which ties each phi to a single uniform
        // draw.
        ASSERT_DOUBLE_EQ(angles.phi, 6.283185307179586 * lastRan3Value);
        EXPECT_DOUBLE_EQ(angles.cosTheta, std::cos(angles.theta));
        // phi < 2 pi keeps the bin index in 0 to 19.
        ++counts[static_cast<int>(angles.phi / 6.283185307179586 * bins)];
    }
    double chi2 = 0.0;
    const double expected = double(N) / bins;
    for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi2, 43.82);  // 19 degrees of freedom, p = 0.001
}

TEST(RegionSampling, DrawsPerCollisionDoNotDependOnTheAtomCount) {
    const auto alloy = makeAlloy();
    Region copper;
    copper.addElement(29, 1.0);
    ASSERT_TRUE(copper.update());
    double nextUniform[2], nextRan3[2];
    Region* regions[2] = {alloy.get(), &copper};
    for (int r = 0; r < 2; ++r) {
        regions[r]->updateCrossSections(12.0);
        // Both regions start from the same seed, and the free-path draw comes from ran3 outside
        // the region.
        SeededGenerator seeded(7);
        ScatteringAngles angles;
        for (int i = 0; i < 500; ++i) {
            regions[r]->sampleFreePath(ran3());
            regions[r]->chooseAtomAndScatter(angles, 12.0);
        }
        nextUniform[r] = RandomNumberGenerator::getInstance().getRandomNumber();
        nextRan3[r] = ran3();
    }
    // Equal next values from both generators mean each collision used as many draws with three
    // atoms as with one.
    EXPECT_EQ(nextUniform[0], nextUniform[1]);
    EXPECT_EQ(nextRan3[0], nextRan3[1]);
}
