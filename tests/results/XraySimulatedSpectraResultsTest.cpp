/*
 * Checks XraySimulatedSpectraResults over a list of regions passed as a count and an array of
 * pointers. computePhotonNumbers splits a photon budget by each region's detected counts.
 * computeRegionSpectra simulates each region and can write its files. computeTotalSpectrum adds
 * the region spectra channel by channel. The second test calls these three in that order, so each
 * region has a budget before it is simulated. The region without atoms in each list gets no
 * photons, no files and no share of the total.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "../TestFiles.h"
#include "geometry/Region.h"
#include "geometry/XRayDetector.h"
#include "models/RandomNumberGenerator.h"
#include "options/SimulationParameters.h"
#include "results/XraySimulatedSpectraResults.h"

namespace {

// A region of one element with the given detected line counts (Ka1, Ka2, ...) and a flat detected
// continuum over `channels` channels summing to `continuum`.
std::unique_ptr<Region> makeRegion(int atomicNumber, std::vector<double> lineCounts, double continuum,
                                   int channels) {
    // A flat fill: a continuum of 110 over 10 channels puts 11 in each channel of the three
    // spectra.
    auto region = std::make_unique<Region>();
    region->addElement(atomicNumber, 1.0);
    region->update();
    stcVec<>& lines = region->getAtom(0).getXrayResults().getEmittedDetectedIntensities();
    // Nine line slots; only the given counts are written, in slot order.
    lines.create(9);
    for (std::size_t i = 0; i < lineCounts.size(); ++i) lines[static_cast<int>(i)] = lineCounts[i];
    for (Region::Spectrum k : {Region::kDetectedContinuum, Region::kDetectedTotal, Region::kBroadenedTotal}) {
        region->getSpectrum(k).create(channels);
        region->getSpectrum(k).fill(continuum / channels);
    }
    // The 100 windows are created but not filled.
    region->getSpectrum(Region::kEmittedContinuumDetected).create(100);
    return region;
}

}  // namespace

TEST(XraySimulatedSpectraResults, PhotonNumbersShareThePhotonsByDetectedCounts) {
    const XRayDetector detector;
    XraySimulatedSpectraResults results;

    // One region with atoms gets all photons whatever its counts; a region without atoms none.
    auto copper = makeRegion(29, {300, 150, 40}, 110, 10);
    Region empty;
    // The -1 shows that the call leaves a region without atoms untouched.
    empty.setPhotonsToSimulate(-1.0);
    Region* one[] = {&empty, copper.get()};
    results.computePhotonNumbers(1000, 0.01, 2, one, detector);
    EXPECT_EQ(copper->getPhotonsToSimulate(), 1000.0);
    EXPECT_DOUBLE_EQ(copper->getDetectedCharacteristicTotal(), 490.0);
    EXPECT_DOUBLE_EQ(copper->getDetectedContinuumTotal(), 110.0);
    EXPECT_EQ(empty.getPhotonsToSimulate(), -1.0);
    EXPECT_DOUBLE_EQ(results.getDetectedTotal(), 600.0);

    // Two equal regions and an odd number: 1.5 each, rounded away from zero.
    auto first = makeRegion(29, {10}, 10, 10);
    auto second = makeRegion(26, {15}, 5, 10);
    Region* two[] = {first.get(), second.get()};
    // Both regions detect 20 (10 + 10 and 15 + 5). So 3 photons split as 1.5 each and round to 2
    // each, 4 in all.
    results.computePhotonNumbers(3, 0.01, 2, two, detector);
    EXPECT_EQ(first->getPhotonsToSimulate(), 2.0);
    EXPECT_EQ(second->getPhotonsToSimulate(), 2.0);
    EXPECT_DOUBLE_EQ(results.getCharacteristicTotal(), 25.0);
    EXPECT_DOUBLE_EQ(results.getContinuumTotal(), 15.0);

    // Nothing detected anywhere: nobody gets photons.
    auto dark = makeRegion(29, {}, 0, 10);
    Region* none[] = {dark.get()};
    // The preset 5 shows that a detected total of 0 resets the region to 0.
    dark->setPhotonsToSimulate(5.0);
    results.computePhotonNumbers(100, 0.01, 1, none, detector);
    EXPECT_EQ(dark->getPhotonsToSimulate(), 0.0);
    EXPECT_EQ(results.getDetectedTotal(), 0.0);
}

TEST(XraySimulatedSpectraResults, RegionFilesAreNumberedByListPosition) {
    TestFolder folder;
    const XRayDetector detector;
    SimulationParameters parameters;
    parameters.setMaximumEnergy_keV(20.0);
    parameters.setEnergyChannelWidth_eV(10.0);
    const int n = parameters.getNumberChannels();
    RandomNumberGenerator::getInstance().setSeed(7);

    auto first = makeRegion(29, {100, 50}, 200, n);
    Region empty;
    auto third = makeRegion(13, {80}, 100, n);
    Region* regions[] = {first.get(), &empty, third.get()};
    XraySimulatedSpectraResults results;
    results.setBaseFilename((folder / "run").string());
    // Forty photons are shared between the first and third regions in the ratio of their detected
    // counts, 350 to 180.
    results.computePhotonNumbers(40, 0.01, 3, regions, detector);
    // false lets files be written. Each name carries the list position, so the empty middle region
    // leaves index 1 without files.
    results.computeRegionSpectra(false, 20.0, detector, parameters, 3, regions);
    for (const char* stem : {"run_SimulatedSpectraRegionInfo_", "run_SimulatedSpectraCharacteristicRegion_",
                             "run_SimulatedSpectraRegion_"}) {
        const std::string extension =
            std::string(stem) == "run_SimulatedSpectraRegionInfo_" ? ".dat" : ".csv";
        EXPECT_TRUE(std::filesystem::exists(folder / (stem + std::string("0") + extension))) << stem;
        EXPECT_FALSE(std::filesystem::exists(folder / (stem + std::string("1") + extension))) << stem;
        EXPECT_TRUE(std::filesystem::exists(folder / (stem + std::string("2") + extension))) << stem;
    }

    // The total is the channel-by-channel sum; the empty region has no spectrum and adds nothing.
    results.computeTotalSpectrum(n, 3, regions);
    const stcVec<>& total = results.getTotalSpectrum();
    ASSERT_EQ(total.length(), n);
    double sum = 0.0, regionSums = 0.0;
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(total[j], first->getSimulatedSpectrum()[j] + third->getSimulatedSpectrum()[j]);
        sum += total[j];
    }
    for (Region* r : {first.get(), third.get()})
        for (double v : r->getSimulatedSpectrum()) regionSums += v;
    EXPECT_EQ(sum, regionSums);
    EXPECT_GT(sum, 0.0);
    // The summed spectrum counts at most the 40 photons budgeted.
    EXPECT_LE(sum, 40.0);

    // No files when told so.
    TestFolder quiet;
    results.setBaseFilename((quiet / "run").string());
    // true writes no file at all.
    results.computeRegionSpectra(true, 20.0, detector, parameters, 3, regions);
    EXPECT_TRUE(std::filesystem::is_empty(quiet.path()));
}
