/*
 * Checks how XraySimulatedSpectraRegionResults turns one region's detected line counts and
 * continuum into a characteristic probability, a peak list, a simulated spectrum and three output
 * files. Each test builds a Region with makeRegion, then constructs the results object from a 20
 * keV beam, the fixture's detector and parameters, the region and an index that ends each file
 * name. It calls computeSimulatedSpectraRegion before writeFiles or any getter. The fixture sets
 * 10 eV channels up to 20 keV, so channel j sits at j × 0.01 keV. Every expected number follows
 * from the counts the helper plants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../TestFiles.h"
#include "geometry/Region.h"
#include "geometry/XRayDetector.h"
#include "models/RandomNumberGenerator.h"
#include "models/xray/XrayLine.h"
#include "options/SimulationParameters.h"
#include "results/XraySimulatedSpectraRegionResults.h"

namespace {

// One element of the region. lineCounts fills the first slots of the atom's line array in slot
// order, and an empty list leaves the atom with no detected line.
struct Element {
    int Z;
    double massFraction;
    std::vector<double> lineCounts;  // detected counts of lines Ka1, Ka2, ...
};

// A region with the given elements and a detected continuum that falls off linearly to E0.
std::unique_ptr<Region> makeRegion(const std::vector<Element>& elements, double continuumTotal,
                                   int channels) {
    auto region = std::make_unique<Region>();
    for (const Element& e : elements) region->addElement(e.Z, e.massFraction);
    // Called once all elements are added and before the loop below reads getNumberOfAtoms and
    // getAtom.
    region->update();
    for (const Element& e : elements)
        for (int i = 0; i < region->getNumberOfAtoms(); ++i) {
            // Atoms are matched by atomic number, not by position, so the order of the element
            // list need not follow the region's own atom order.
            if (static_cast<int>(region->getAtom(i).getAtomicNumber()) != e.Z) continue;
            stcVec<>& lines = region->getAtom(i).getXrayResults().getEmittedDetectedIntensities();
            // Nine line slots are created; only the first lineCounts.size() of them are written.
            lines.create(9);
            for (std::size_t l = 0; l < e.lineCounts.size(); ++l)
                lines[static_cast<int>(l)] = e.lineCounts[l];
        }
    stcVec<>& continuum = region->getSpectrum(Region::kDetectedContinuum);
    continuum.create(channels);
    double weightSum = 0.0;
    // The weights are channels - j. For 4 channels they are 4, 3, 2, 1 with sum 10, so a total of
    // 100 gives 40, 30, 20, 10, and the continuum always sums to continuumTotal.
    for (int j = 0; j < channels; ++j) weightSum += channels - j;
    for (int j = 0; j < channels; ++j) continuum[j] = continuumTotal * (channels - j) / weightSum;
    region->getSpectrum(Region::kDetectedTotal).create(channels);
    region->getSpectrum(Region::kBroadenedTotal).create(channels);
    // Broadened total is filled with j % 7, so the detected column of the spectrum file is
    // predictable: channel 8 holds 1.
    for (int j = 0; j < channels; ++j) region->getSpectrum(Region::kBroadenedTotal)[j] = j % 7;
    stcVec<>& windows = region->getSpectrum(Region::kEmittedContinuumDetected);
    windows.create(100);
    // 100 window values: 200, 198, ..., 2.
    for (int i = 0; i < 100; ++i) windows[i] = 2.0 * (100 - i);
    return region;
}

// Every test gets the same 20 keV range in 10 eV channels, a default detector and a fresh output
// folder. n is the channel count the parameters derive, and it is passed to makeRegion so the
// region spectra have the length the results expect.
class SimulatedRegion : public ::testing::Test {
  protected:
    void SetUp() override {
        parameters.setMaximumEnergy_keV(20.0);
        parameters.setEnergyChannelWidth_eV(10.0);
        n = parameters.getNumberChannels();
    }
    XRayDetector detector;
    SimulationParameters parameters;
    int n = 0;
    TestFolder folder;
};

// Splits text at newlines. A trailing newline adds no empty entry, so a header plus n rows gives n
// + 1 entries.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(SimulatedRegion, CharacteristicProbabilityCases) {
    struct Case {
        const char* name;
        std::vector<double> lines;
        double continuum;
        double pNet;
        int peaks;
    };
    // P_Net is the line total over lines plus continuum. Both: 400 / (400 + 100) = 0.8.
    // NoContinuum: 400 / 400 = 1. NoPeaks has no lines, giving 0 and no peaks.
    const Case cases[] = {
        {"NoPeaks", {}, 500.0, 0.0, 0},
        {"NoContinuum", {300, 100}, 0.0, 1.0, 2},
        {"Both", {300, 100}, 100.0, 0.8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto region = makeRegion({{29, 1.0, c.lines}}, c.continuum, n);
        XraySimulatedSpectraRegionResults results(20.0, detector, parameters, *region, 1);
        results.computeSimulatedSpectraRegion();
        EXPECT_DOUBLE_EQ(results.getCharacteristicProbability(), c.pNet);
        EXPECT_EQ(results.getNumberPeaks(), c.peaks);
        // No photons asked for: an empty spectrum of the region's channel count.
        ASSERT_EQ(region->getSimulatedSpectrum().length(), n);
        for (double v : region->getSimulatedSpectrum()) EXPECT_EQ(v, 0.0);
    }
}

TEST_F(SimulatedRegion, FilesHoldEveryAtomAndOnlyDetectedPeaks) {
    // Three atoms; aluminium has no detected line.
    auto region = makeRegion({{29, 0.5, {300, 150}}, {13, 0.2, {}}, {26, 0.3, {0, 0, 40}}}, 1000.0, n);
    // No photons, so the info file reports 0 simulated. Counts synthetic still shows the planted
    // continuum total of 1000.
    region->setPhotonsToSimulate(0.0);
    XraySimulatedSpectraRegionResults results(20.0, detector, parameters, *region, 3);
    results.setBaseFilename((folder / "base").string());
    results.computeSimulatedSpectraRegion();
    results.writeFiles();

    const double feKb1 = getXrayLineEnergy_keV(26, kLineKb1);
    const double cuKa1 = getXrayLineEnergy_keV(29, kLineKa1);
    const std::string info = readTextFile(folder / "base_SimulatedSpectraRegionInfo_3.dat");
    std::ostringstream expected;
    // Elements are listed Al, Fe, Cu, not in makeRegion order. P_Net = (300 + 150 + 40) / (490 +
    // 1000). There are three peaks because Al has none and Fe's first two slots are zero.
    expected << "Version=1.7.1\n"
             << "Region ID                                 = " << region->getVolume().regionIndex << "\n"
             << "Number of elements in region              = 3\n"
             << "   Weight fraction of Al = 0.2\n"
             << "   Weight fraction of Fe = 0.3\n"
             << "   Weight fraction of Cu = 0.5\n"
             << "\n"
             << "Characteristic probability (P_Net)        = " << 490.0 / 1490.0 << "\n"
             << "Number of simulated photon in region      = 0\n"
             << "Number of characteristic peaks in region  = 3\n"
             << "Counts original              = " << results.getSourceContinuumCount() << "\n"
             << "Counts original interpolated = ";
    // The interpolated count is summed from the results object itself, so the line matches to
    // stream precision.
    double interpolated = 0.0;
    for (double v : results.getInterpolatedContinuum()) interpolated += v;
    expected << interpolated << "\nCounts synthetic             = 1000\n";
    EXPECT_EQ(info, expected.str());

    const std::vector<std::string> peaks =
        linesOf(readTextFile(folder / "base_SimulatedSpectraCharacteristicRegion_3.csv"));
    // The header plus one row per detected line.
    ASSERT_EQ(peaks.size(), 4u);
    EXPECT_EQ(peaks[0],
              "Peak index, Peak energy (keV), ICC from x-ray spectra, ICC from electron trajectories, E_T, "
              "E_T / E_C, "
              "P_I (char)");
    std::ostringstream firstPeak;
    // P_I is cumulative: Fe Kb1 alone gives 40 / 490, and the last row reaches 490 / 490 = 1. With
    // no photons simulated, the ICC, E_T and ratio columns are 0.
    firstPeak << "0, " << feKb1 << ", 0, 0, 0, 0, " << 40.0 / 490.0;
    EXPECT_EQ(peaks[1], firstPeak.str());
    std::ostringstream secondPeak;
    secondPeak << "1, " << cuKa1 << ", ";
    EXPECT_EQ(peaks[2].substr(0, secondPeak.str().size()), secondPeak.str());
    EXPECT_EQ(peaks[3].substr(peaks[3].rfind(", ")), ", 1");

    const std::vector<std::string> spectrum =
        linesOf(readTextFile(folder / "base_SimulatedSpectraRegion_3.csv"));
    // The header plus one row per channel. Three peaks give ten columns, three of them E_Net.
    ASSERT_EQ(spectrum.size(), static_cast<std::size_t>(n + 1));
    EXPECT_EQ(spectrum[0],
              "Channel index,Channel reference energy (keV),Channel synthetic energy (keV),Simulated "
              "intensity,Detected intensity,E_Net peak 0,E_Net peak 1,E_Net peak 2,P_B (continuum),"
              "P_B_pm_avg (continuum)");
    EXPECT_EQ(spectrum[1].substr(0, 6), "0,0,0,");
    EXPECT_EQ(
        spectrum[1], "0,0,0,0,0,0,0,0," + [&] {
            std::ostringstream s;
            // The last two columns are the continuum cumulative probability from the results and
            // P_B_pm_avg, which is (j + 1) / n at channel j.
            s << results.getContinuumCumulativeProbabilities()[0] << "," << 1.0 / n;
            return s.str();
        }());
    EXPECT_EQ(
        spectrum[9], "8,0.08,0.08,0,1,0,0,0," + [&] {
            std::ostringstream s;
            s << results.getContinuumCumulativeProbabilities()[8] << "," << 9.0 / n;
            return s.str();
        }());
    // Both cumulative columns end at exactly 1.
    EXPECT_EQ(spectrum.back().substr(spectrum.back().size() - 4), ",1,1");
}

// Without peaks, the characteristic file holds only its header, and the spectrum file drops the
// E_Net columns: 10 - 3 = 7 columns, six commas on the header, first and last rows.
TEST_F(SimulatedRegion, RegionWithoutPeaksWritesHeaderOnlyAndSevenColumns) {
    auto region = makeRegion({{29, 1.0, {}}}, 100.0, n);
    XraySimulatedSpectraRegionResults results(20.0, detector, parameters, *region, 0);
    results.setBaseFilename((folder / "base").string());
    results.computeSimulatedSpectraRegion();
    results.writeFiles();
    EXPECT_EQ(linesOf(readTextFile(folder / "base_SimulatedSpectraCharacteristicRegion_0.csv")).size(), 1u);
    const std::vector<std::string> spectrum =
        linesOf(readTextFile(folder / "base_SimulatedSpectraRegion_0.csv"));
    for (const std::string& line : {spectrum[0], spectrum[1], spectrum.back()})
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 6) << line;
}

TEST_F(SimulatedRegion, UnwritableFilesAreSkipped) {
    auto region = makeRegion({{29, 1.0, {10}}}, 100.0, n);
    XraySimulatedSpectraRegionResults results(20.0, detector, parameters, *region, 0);
    results.setBaseFilename((folder / "missing" / "base").string());
    results.computeSimulatedSpectraRegion();
    results.writeFiles();  // each file fails to open, is logged and skipped
    // writeFiles does not create the missing folder on the way.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// A synthetic copper region: the lines and continuum of a bulk Cu spectrum at 20 keV, simulated
// through the default silicon crystal.
TEST_F(SimulatedRegion, CopperPeaksSitAtTheirLinesWithTheDetectorResolution) {
    // Slot values 6000, 3000, 800, 0, 1500 and 300. The five nonzero slots become the five peaks
    // checked below.
    const std::vector<double> cuLines = {6000, 3000, 800, 0, 1500, 300};
    auto simulate = [&](const std::filesystem::path& base,
                        std::unique_ptr<XraySimulatedSpectraRegionResults>& out) {
        auto region = makeRegion({{29, 1.0, cuLines}}, 4000.0, n);
        region->setPhotonsToSimulate(6000.0);
        // The shared generator is reseeded before each run, so both runs draw the same numbers and
        // their three files must match byte for byte.
        RandomNumberGenerator::getInstance().setSeed(12345);
        out = std::make_unique<XraySimulatedSpectraRegionResults>(20.0, detector, parameters, *region, 1);
        out->setBaseFilename(base.string());
        out->computeSimulatedSpectraRegion();
        out->writeFiles();
        stcVec<> spectrum = region->getSimulatedSpectrum();
        return spectrum;
    };
    std::unique_ptr<XraySimulatedSpectraRegionResults> a, b;
    const stcVec<> first = simulate(folder / "a", a);
    const stcVec<> second = simulate(folder / "b", b);
    for (const char* suffix :
         {"_SimulatedSpectraRegionInfo_1.dat", "_SimulatedSpectraCharacteristicRegion_1.csv",
          "_SimulatedSpectraRegion_1.csv"}) {
        SCOPED_TRACE(suffix);
        const std::string left = readTextFile(folder.path() / (std::string("a") + suffix));
        EXPECT_FALSE(left.empty());
        EXPECT_EQ(left, readTextFile(folder.path() / (std::string("b") + suffix)));
    }
    double counted = 0.0;
    for (double v : first) counted += v;
    // More than the 4000 continuum counts must be counted, and no more than the 6000 photons asked
    // for.
    EXPECT_GT(counted, 4000.0);  // most photons reach the crystal and are counted
    EXPECT_LE(counted, 6000.0);

    // Channel width in keV, matching the fixture's 10 eV.
    const double w = 0.01;
    const stcMtxQD& response = a->getPeakResponse();
    ASSERT_EQ(a->getNumberPeaks(), 5);
    ASSERT_EQ(response.rows(), 5);
    for (int i = 0; i < a->getNumberPeaks(); ++i) {
        const double E = a->getPeakEnergies()[i];
        SCOPED_TRACE(E);
        // Centroid and spread of the counts within 5 sigma of the line: the core of the peak, without
        // the incomplete-collection tail.
        const double expectedFwhm_eV = std::sqrt(2.306 * E * 1000.0 + 50.0 * 50.0);
        // Five sigma in keV, with sigma = FWHM / 2.3548. A FWHM of 145 eV gives sigma ≈ 61.6 eV
        // and a window of about 0.31 keV.
        const double window = 5.0 * expectedFwhm_eV / 2.3548 / 1000.0;
        double S = 0.0, sum = 0.0, sumSquares = 0.0;
        for (int j = 0; j < n; ++j) {
            // Channel j is taken to span [j w, (j + 1) w), so its centre is (j + 0.5) w.
            const double centre = (j + 0.5) * w;
            if (std::fabs(centre - E) > window) continue;
            const double m = response[i][j];
            S += m;
            sum += m * centre;
            sumSquares += m * centre * centre;
        }
        ASSERT_GT(S, 100.0);
        const double mean = sum / S;
        const double sigma = std::sqrt(sumSquares / S - mean * mean);
        EXPECT_NEAR(mean, E, 2 * w);
        // The centroid must lie within two channels of the line, and the measured FWHM within 12 %
        // of the expected value.
        EXPECT_NEAR(2.3548 * sigma * 1000.0, expectedFwhm_eV, 0.12 * expectedFwhm_eV);
        // Little charge is lost this deep in the crystal.
        EXPECT_GE(a->getIccFromSpectra()[i], 0.0);
        EXPECT_LT(a->getIccFromSpectra()[i], 20.0);
        EXPECT_NEAR(a->getMeanMeasuredEnergies()[i], E, 0.05);
        EXPECT_GT(a->getGeneratedCharge()[i], 0.0);
        // Per peak, collected charge never exceeds generated charge.
        EXPECT_LE(a->getCollectedCharge()[i], a->getGeneratedCharge()[i]);
    }
    (void)second;
}
