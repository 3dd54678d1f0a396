// Whole runs on bulk and thin specimens: exit counts, backscatter coefficients against measurements,
// the energy balance of a run, the transmitted-electron detectors, and repeatability for a seed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "TestFiles.h"
#include "simulation/BulkSimulation.h"

namespace {

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

double sumOf(const stcMtxQD& map) {
    double sum = 0.0;
    for (int i = 0; i < map.rows(); ++i)
        for (int j = 0; j < map.cols(); ++j) sum += map[i][j];
    return sum;
}

// Reuter's fit to measured backscatter coefficients at 20 keV (Reuter 1972).
double reuterBackscatter(double Z) {
    return -0.0254 + 0.016 * Z - 1.86e-4 * Z * Z + 8.3e-7 * Z * Z * Z;
}

struct BackscatterCase {
    const char* name;
    int Z;
};

class BulkBackscatter : public ::testing::TestWithParam<BackscatterCase> {};

// Failure reports name the case instead of dumping its bytes.
void PrintTo(const BackscatterCase& c, std::ostream* os) {
    *os << c.name;
}

// 2000 electrons give a standard error below 0.012 on every coefficient here.
TEST_P(BulkBackscatter, MatchesReuterWithinFifteenPercent) {
    TestFolder folder;
    RunSettings s;
    s.atomicNumber = GetParam().Z;
    s.electrons = 2000;
    s.baseFilename = (folder / "bulk").string();
    auto simulation = makeSimulation(s);
    ASSERT_TRUE(runAll(*simulation));

    const ElectronResults& r = simulation->electronResults;
    EXPECT_EQ(simulation->getSimulatedElectronCount(), s.electrons);
    EXPECT_EQ(r.internalCount + r.backscatteredCount, s.electrons);
    EXPECT_EQ(r.transmittedCount, 0u);
    EXPECT_EQ(r.skirtedCount, 0u);
    const double eta = double(r.backscatteredCount) / s.electrons;
    const double expected = reuterBackscatter(s.atomicNumber);
    EXPECT_NEAR(eta, expected, std::max(0.15 * expected, 0.03)) << GetParam().name;

    // Every electron that left through the top surface is booked on its exit map.
    EXPECT_EQ(sumOf(simulation->specimen.getElectronSinkMap(stcVoxelSpace::kFaceZMin)),
              double(r.backscatteredCount));
}

const BackscatterCase kBackscatterCases[] = {{"C", 6}, {"Al", 13}, {"Cu", 29}, {"Au", 79}};
INSTANTIATE_TEST_SUITE_P(Reuter, BulkBackscatter, ::testing::ValuesIn(kBackscatterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The energy that the electrons lost inside the specimen plus the energy they kept (those that left
// and those that stopped inside) is the beam energy of every electron.
TEST(SolidSimulationRun, EnergyBalanceOfABulkRun) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 300;
    s.baseFilename = (folder / "balance").string();
    auto simulation = makeSimulation(s);
    ASSERT_TRUE(simulation->setupSimulation());
    double kept_keV = 0.0;
    bool done = false;
    while (!done) {
        done = simulation->simulateElectron();
        kept_keV += simulation->electron.currentEnergy.energy_keV;
    }
    const double total_keV = s.electrons * s.energy_keV;
    const double absorbed_keV = simulation->specimen.getAbsorbedEnergy_keV();
    EXPECT_NEAR(absorbed_keV + kept_keV, total_keV, 1e-9 * total_keV);
    EXPECT_NEAR(simulation->electron.absorbedEnergy_keV, absorbed_keV, 1e-9 * total_keV);
    EXPECT_NEAR(simulation->specimen.getRegion(0).getDepositedEnergy_keV(), absorbed_keV, 1e-9 * total_keV);
    EXPECT_NEAR(simulation->specimen.getRegion(0).getAtom(0).getDepositedEnergy_keV(), absorbed_keV,
                1e-9 * total_keV);
}

// A 100 nm aluminium film at 20 keV: most electrons go through. The grid then spans the whole film,
// so the energy tally holds all the energy lost in it.
TEST(SolidSimulationRun, ThinFilmTransmitsAndFillsTheDetectorsByTheirBounds) {
    TestFolder folder;
    RunSettings s;
    s.atomicNumber = 13;
    s.electrons = 150;  // fewer than the kept exit records, so every exit can be checked
    s.filmThickness_A = 1000.0;
    s.baseFilename = (folder / "film").string();
    auto simulation = makeSimulation(s);
    // Overlapping ranges: an angle in both counts in both.
    XRayDetector& detector = simulation->microscope.detector;
    detector.brightFieldRange_rad[0] = 0.0;
    detector.brightFieldRange_rad[1] = 0.1;
    detector.darkFieldRange_rad[0] = 0.05;
    detector.darkFieldRange_rad[1] = 0.5;
    detector.haadfRange_rad[0] = 0.3;
    detector.haadfRange_rad[1] = 1.6;
    ASSERT_TRUE(runAll(*simulation));

    const ElectronResults& r = simulation->electronResults;
    EXPECT_GT(r.transmittedCount, 0.8 * s.electrons);
    EXPECT_EQ(r.internalCount + r.backscatteredCount + r.transmittedCount + r.skirtedCount, s.electrons);

    const Specimen& specimen = simulation->specimen;
    double bf = 0, df = 0, haadf = 0;
    for (const ElectronExitData& exit : simulation->electronExitResults.getExits()) {
        if (exit.exitPosition_nm.z * 10.0 < s.filmThickness_A - 1e-6) continue;
        const double a = exit.polarAngle_rad;
        bf += 0.0 <= a && a <= 0.1;
        df += 0.05 <= a && a <= 0.5;
        haadf += 0.3 <= a && a <= 1.6;
    }
    EXPECT_EQ(sumOf(specimen.getTransmissionMap(Specimen::kBrightFieldMap)), bf);
    EXPECT_EQ(sumOf(specimen.getTransmissionMap(Specimen::kDarkFieldMap)), df);
    EXPECT_EQ(sumOf(specimen.getTransmissionMap(Specimen::kHighAngleMap)), haadf);
    EXPECT_EQ(sumOf(specimen.getElectronSinkMap(stcVoxelSpace::kFaceZMax)), double(r.transmittedCount));

    // The film lies wholly inside the grid (its depth is the film's, its width the electron range).
    double tally_keV = 0.0;
    simulation->specimen.getEnergyVoxelSpace().forEachEntry(
        [&tally_keV](std::int32_t, std::int32_t, std::int32_t, float v) { tally_keV += v; });
    EXPECT_NEAR(tally_keV, specimen.getAbsorbedEnergy_keV(), 1e-5 * specimen.getAbsorbedEnergy_keV());
}

// Two runs with one non-zero seed in one process: the same draws, so the same counters, the same
// trajectory events and byte-identical result files.
TEST(SolidSimulationRun, ASeedRepeatsTheRunExactly) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 100;
    s.seed = 987;
    std::vector<std::string> files;
    std::vector<std::vector<ElectronCollisionResults>> events[2];
    ElectronResults results[2];
    for (int run = 0; run < 2; ++run) {
        s.baseFilename = (folder / ("run" + std::to_string(run))).string();
        auto simulation = makeSimulation(s);
        ASSERT_TRUE(runAll(*simulation));
        simulation->writeResults();
        results[run] = simulation->electronResults;
        for (const ElectronTrajectoryResults& t : simulation->electronTrajectoriesResults.getTrajectories())
            events[run].push_back(t.getEvents());
        files.push_back(readBytes(s.baseFilename + "_ElectronResults.dat"));
    }
    EXPECT_EQ(results[0].backscatteredCount, results[1].backscatteredCount);
    EXPECT_EQ(results[0].collisionCount, results[1].collisionCount);
    EXPECT_EQ(results[0].totalPathLength_A, results[1].totalPathLength_A);
    EXPECT_EQ(double(results[0].maximumPositionZ_A), double(results[1].maximumPositionZ_A));
    ASSERT_EQ(events[0].size(), events[1].size());
    ASSERT_EQ(events[0].size(), s.electrons);
    for (size_t t = 0; t < events[0].size(); ++t) {
        ASSERT_EQ(events[0][t].size(), events[1][t].size());
        for (size_t e = 0; e < events[0][t].size(); ++e) {
            EXPECT_EQ(events[0][t][e].position, events[1][t][e].position);
            EXPECT_EQ(events[0][t][e].energy_keV, events[1][t][e].energy_keV);
            EXPECT_EQ(events[0][t][e].eventType, events[1][t][e].eventType);
        }
    }
    ASSERT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
}

// A run of a few hours passes 2^32 collisions. Started just below, the count carries on past it:
// the same run from 0 plus the start, and the means of the file are those of the whole count.
TEST(SolidSimulationRun, CollisionCountCarriesPast32Bits) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 20;
    s.seed = 5;
    std::uint64_t counted[2] = {};
    ElectronResults results[2];
    const std::uint64_t start = (std::uint64_t(1) << 32) - 3;
    for (int run = 0; run < 2; ++run) {
        s.baseFilename = (folder / ("run" + std::to_string(run))).string();
        auto simulation = makeSimulation(s);
        ASSERT_TRUE(simulation->setupSimulation());
        if (run == 1) simulation->electronResults.collisionCount = start;
        while (!simulation->simulateElectron()) {
        }
        simulation->normalizeResults();
        ASSERT_TRUE(simulation->electronResults.writeFile(s.electrons));
        counted[run] = simulation->electronResults.collisionCount;
        results[run] = simulation->electronResults;
    }
    ASSERT_GT(counted[0], 3u);
    EXPECT_EQ(counted[1], start + counted[0]);
    EXPECT_EQ(results[1].totalAzimuthalAngle_rad, results[0].totalAzimuthalAngle_rad);
    EXPECT_DOUBLE_EQ(results[1].meanCollisionsPerElectron, double(counted[1]) / s.electrons);
    EXPECT_DOUBLE_EQ(results[1].meanAzimuthalAngle_rad,
                     results[0].totalAzimuthalAngle_rad / double(counted[1]));
    const std::string file = readBytes(s.baseFilename + "_ElectronResults.dat");
    EXPECT_NE(file.find("   Number of electron collisions     = " + std::to_string(counted[1]) + "\n"),
              std::string::npos)
        << file;
}

}  // namespace

// A run set up in code, as the graphical program's is until the user opens the microscope settings,
// counts the lines and the continuum of the microscope's own beam: exactly as a run whose microscope
// file gives the same beam and detector.
TEST(SolidSimulationRun, MicroscopeNeverReadCountsTheLinesOfItsBeam) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 300;
    s.windows = 8;
    s.voxels = 8;
    s.seed = 1;
    s.filmThickness_A = 500.0;
    const auto finishedRun = [&](bool readMicroscope) {
        s.baseFilename = (folder / (readMicroscope ? "read" : "built")).string();
        auto simulation = makeSimulation(s);
        if (readMicroscope) {
            const FileStatus read = simulation->readMicroscopeParameters(std::string(QUILLON_SOURCE_DIR) +
                                                                         "/examples/bulk_cu_20kev.mic");
            EXPECT_TRUE(read.ok()) << read.message();
        }
        EXPECT_TRUE(runAll(*simulation));
        simulation->normalizeResults();
        simulation->computeVoxelRanges();
        EXPECT_TRUE(simulation->computeXrayResults(false).ok());
        return simulation;
    };
    const auto built = finishedRun(false);
    const auto read = finishedRun(true);
    const Microscope& microscope = built->microscope;
    EXPECT_DOUBLE_EQ(microscope.detector.xrayCharacteristicConstant, microscope.computeNumberOfElectrons());
    EXPECT_EQ(microscope.detector.xrayBackgroundConstant, read->microscope.detector.xrayBackgroundConstant);

    const AtomXrayResults& copper = built->specimen.getRegion(0).getAtom(0).getXrayResults();
    const AtomXrayResults& copperRead = read->specimen.getRegion(0).getAtom(0).getXrayResults();
    ASSERT_EQ(copper.getEmittedDetectedIntensities().length(), kNumberOfXrayLines);
    ASSERT_EQ(copperRead.getEmittedDetectedIntensities().length(), kNumberOfXrayLines);
    EXPECT_GT(copper.getGeneratedIntensities()[0], 0.0);  // Ka1
    EXPECT_GT(copper.getEmittedDetectedIntensities()[0], 0.0);
    for (int line = 0; line < kNumberOfXrayLines; ++line) {
        EXPECT_EQ(copper.getGeneratedIntensities()[line], copperRead.getGeneratedIntensities()[line]) << line;
        EXPECT_EQ(copper.getEmittedDetectedIntensities()[line],
                  copperRead.getEmittedDetectedIntensities()[line])
            << line;
    }
    const stcVec<>& lines = built->specimen.getSpectrum(Specimen::kLinesDetected);
    const stcVec<>& total = built->specimen.getSpectrum(Specimen::kTotalDetected);
    const stcVec<>& totalRead = read->specimen.getSpectrum(Specimen::kTotalDetected);
    ASSERT_GT(total.length(), 0);
    ASSERT_EQ(total.length(), totalRead.length());
    double linesSum = 0.0;
    for (int i = 0; i < lines.length(); ++i) linesSum += lines[i];
    EXPECT_GT(linesSum, 0.0);
    for (int i = 0; i < total.length(); ++i) ASSERT_EQ(total[i], totalRead[i]) << i;
}
