#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BulkSimulation.h"
#include "TestFiles.h"
#include "results/GoldenFile.h"
#include "simulation/RunResultFiles.h"

namespace {

// A bulk run whose detector has the acquisition constants of its beam, as a microscope file gives.
// The simulated spectra, which write files, are left to the tests that ask for them.
std::unique_ptr<SolidSimulation> makeDetectedRun(const RunSettings& settings) {
    auto simulation = makeSimulation(settings);
    simulation->resultsParameters.setComputeXraySimulatedSpectrum(false);
    XRayDetector& detector = simulation->microscope.detector;
    detector.set(detector.angles, detector.takeOffAngle_rad, simulation->microscope);
    return simulation;
}

void postProcess(SolidSimulation& s) {
    s.normalizeResults();
    s.computeVoxelRanges();
    s.computeXrayResults();
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(readTextFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

double relativeDifference(double a, double b) {
    const double scale = std::max(std::fabs(a), std::fabs(b));
    return scale > 0.0 ? std::fabs(a - b) / scale : 0.0;
}

}  // namespace

TEST(SolidSimulationPostProcessing, BulkCopperRunWritesEveryResultFile) {
    TestFolder folder;
    RunSettings settings;
    settings.electrons = 60;
    settings.baseFilename = (folder / "Cu").string();
    auto s = makeDetectedRun(settings);
    s->resultsParameters.setComputeXraySimulatedSpectrum(true);
    s->simulationParameters.numberPhotons = 1000;
    ASSERT_TRUE(runAll(*s));
    postProcess(*s);
    s->writeResults();

    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(settings.baseFilename + suffix)) << suffix;

    const std::vector<std::string> rows = readLines(settings.baseFilename + "_XrayIntensities.csv");
    ASSERT_EQ(rows.size(), 6u);
    const char* const labels[] = {"Line Ka1", "Line Ka2", "Line Kb1", "Line La ", "Line Lb1"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(rows[k + 1].rfind(std::string("0, 0, 29, ") + labels[k] + ", ", 0), 0u);
    // The first line of every file the run wrote (the detector efficiency file has no header).
    std::string headers;
    for (const char* suffix : kOneRegionRunResultFiles) {
        const std::vector<std::string> lines = readLines(settings.baseFilename + suffix);
        headers += std::string(suffix) + ": " + (lines.empty() ? std::string() : lines[0]) + "\n";
    }
    expectMatchesGolden(headers, "RunFileHeaders.txt");
    // One row per channel of 5 eV up to the beam energy.
    EXPECT_EQ(readLines(settings.baseFilename + "_SpectraSpecimen.csv").size(), 4001u);
}

// A file name may be 255 bytes long, and a run's longest result name is an atom spectra file of its
// last region. A base name that leaves just room for it is set up and the run writes every result;
// one byte more is refused at set-up, before any electron, naming that result name and by how much
// it is too long, and nothing is written.
TEST(SolidSimulationPostProcessing, TheLongestBaseNameThatFitsWritesEveryResult) {
    const struct {
        int regions;
        const char* longest;  // what the longest result name adds to the base name
        std::size_t files;    // 5 run files, 4 of the specimen's spectra, 7 per region, 3 simulated
    } cases[] = {{1, "_SpectraAtomPerElectronLines_1_srkeV_Region0.csv", 19},
                 {11, "_SpectraAtomPerElectronLines_1_srkeV_Region10.csv", 89}};
    for (const auto& c : cases) {
        for (const std::size_t more : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(c.regions) + " regions, " + std::to_string(more) + " byte more");
            TestFolder folder;
            RunSettings settings;
            settings.electrons = 5;
            settings.voxels = 4;
            settings.baseFilename = (folder / std::string(255 - std::strlen(c.longest) + more, 'n')).string();
            auto s = makeDetectedRun(settings);
            s->resultsParameters.setComputeXraySimulatedSpectrum(true);
            s->simulationParameters.numberPhotons = 100;
            // Empty boxes inside the copper, away from the beam: regions of files alone.
            s->specimen.addRegions(c.regions - 1);
            for (int r = 1; r < c.regions; ++r) {
                stcBox* box = s->specimen.getRegion(r).getVolume().getBox();
                box->min = {5000.0 * r, 5000.0, 0.0};
                box->max = {5000.0 * r + 1000.0, 6000.0, 1000.0};
            }
            if (more == 1) {
                EXPECT_FALSE(s->setupSimulation());
                EXPECT_EQ(s->getSetupFailure(), "BaseFileName is too long: the result file name " +
                                                    std::string(255 - std::strlen(c.longest) + 1, 'n') +
                                                    c.longest +
                                                    " would be 256 bytes long, 1 more than the 255 the file "
                                                    "system takes");
                EXPECT_EQ(s->getSetupFailureFiles(), SolidSimulation::kParametersFile);
                EXPECT_TRUE(s->simulateElectron());  // nothing to simulate
                EXPECT_EQ(s->electronResults.collisionCount, 0u);
                EXPECT_TRUE(namesIn(folder.path()).empty());
                continue;
            }
            ASSERT_TRUE(runAll(*s)) << s->getSetupFailure();
            postProcess(*s);
            EXPECT_TRUE(s->writeResults().ok());
            EXPECT_TRUE(std::filesystem::exists(settings.baseFilename + c.longest));
            if (c.regions == 1) {
                for (const char* suffix : kOneRegionRunResultFiles)
                    EXPECT_TRUE(std::filesystem::exists(settings.baseFilename + suffix)) << suffix;
            }
            EXPECT_EQ(namesIn(folder.path()).size(), c.files);
        }
    }
}

// A scan whose maps need no simulated detector spectrum skips them, even when the results selection
// asks for them: they cost more than a position's electrons.
TEST(SolidSimulationPostProcessing, SimulatedSpectraAreSkippedOnRequest) {
    TestFolder folder;
    RunSettings settings;
    settings.electrons = 20;
    settings.baseFilename = (folder / "Cu").string();
    auto s = makeDetectedRun(settings);
    s->resultsParameters.setComputeXraySimulatedSpectrum(true);
    s->simulationParameters.numberPhotons = 1000;
    ASSERT_TRUE(runAll(*s));
    s->normalizeResults();
    s->computeVoxelRanges();
    const auto simulatedTotal = [&] {
        const stcVec<>& spectrum = s->specimen.getSimulatedSpectra().getTotalSpectrum();
        double sum = 0.0;
        for (int i = 0; i < spectrum.length(); ++i) sum += spectrum[i];
        return sum;
    };
    const std::string regionFile = settings.baseFilename + "_SimulatedSpectraRegion_0.csv";
    EXPECT_TRUE(s->computeXrayResults(false).ok());
    EXPECT_EQ(simulatedTotal(), 0.0);
    EXPECT_FALSE(std::filesystem::exists(regionFile));
    EXPECT_TRUE(s->computeXrayResults(true).ok());
    EXPECT_GT(simulatedTotal(), 0.0);
    EXPECT_TRUE(std::filesystem::exists(regionFile));
}

TEST(SolidSimulationPostProcessing, CopperPhysicsWithTheDefaults) {
    TestFolder folder;
    RunSettings settings;
    settings.electrons = 500;
    settings.baseFilename = (folder / "Cu").string();
    auto s = makeDetectedRun(settings);
    ASSERT_TRUE(runAll(*s));
    postProcess(*s);
    const Region& region = s->specimen.getRegion(0);
    const Atom& copper = region.getAtom(0);
    const XRayDetector& detector = s->microscope.detector;

    // The continuum per electron: positive below E0, about 0 at E0, no peak anywhere.
    const stcVec<>& continuum = region.getSpectrum(Region::kEmittedContinuumChannels);
    ASSERT_EQ(continuum.length(), 4000);
    const double highest = *std::max_element(continuum.begin(), continuum.end());
    ASSERT_GT(highest, 0.0);
    EXPECT_LT(continuum[continuum.length() - 1], 0.02 * highest);
    for (int k = 400; k + 1 < continuum.length(); ++k)
        EXPECT_FALSE(continuum[k] > 1.05 * continuum[k - 1] && continuum[k] > 1.05 * continuum[k + 1]) << k;

    // Ka1 detected = beam electrons x solid angle x efficiency x emitted per electron.
    const AtomXrayResults& xray = copper.getXrayResults();
    const double emitted = xray.getEmittedIntensities()[kLineKa1];
    ASSERT_GT(emitted, 0.0);
    const double E = getXrayLineEnergy_keV(29, kLineKa1);
    EXPECT_NEAR(xray.getEmittedDetectedIntensities()[kLineKa1],
                s->microscope.computeNumberOfElectrons() * detector.computeSolidAngle() *
                    detector.computeEfficiency(E) * emitted,
                1e-9 * xray.getEmittedDetectedIntensities()[kLineKa1]);
    // The line sits in the detected specimen spectrum above the continuum.
    const stcVec<>& lines = s->specimen.getSpectrum(Specimen::kLinesEmittedDetected);
    EXPECT_GT(lines[static_cast<int>(E / 0.005)], 0.0);

    // phi(rho z) of Cu K: the generated K tally per layer after the thin-film division.
    stcVec<> phi;
    copper.getVoxelSpace().projectGeneratedOnAxis(2, 0, false, phi);
    const double layer_A = copper.getVoxelSpace().getSize(2);
    ASSERT_GT(phi.length(), 0);
    EXPECT_GT(phi[0], 1.2);
    EXPECT_LT(phi[0], 1.7);
    const int micrometre = static_cast<int>(10000.0 / layer_A);
    for (int k = micrometre; k < phi.length(); ++k) EXPECT_LT(phi[k], 0.02 * phi[0]) << k;
}

TEST(SolidSimulationPostProcessing, StopAndContinueMatchesOneUninterruptedRun) {
    TestFolder folder;
    RunSettings settings;
    settings.electrons = 60;
    settings.baseFilename = (folder / "Cu").string();
    // The simulated spectra draw random numbers, so with them the continued electrons would follow
    // another sequence.
    auto whole = makeDetectedRun(settings);
    ASSERT_TRUE(runAll(*whole));
    postProcess(*whole);

    auto parts = makeDetectedRun(settings);
    parts->simulationParameters.numberElectrons = 25;
    ASSERT_TRUE(runAll(*parts));
    postProcess(*parts);
    parts->denormalizeThinFilmXrayIntensities();
    parts->simulationParameters.numberElectrons = 60;
    while (!parts->simulateElectron()) {
    }
    postProcess(*parts);

    const auto compareTallies = [](qelVoxelSpace1DPtr& a, qelVoxelSpace1DPtr& b) {
        ASSERT_EQ(a.getNumberOfVoxels(), b.getNumberOfVoxels());
        std::vector<float> va, vb;
        a.forEachEntry([&](int, int, const stcVoxelEntryPtr& e) {
            for (int i = 0; i < e.getGeneratedLength() + e.getEmittedLength(); ++i)
                va.push_back(e.getGenerated()[i]);
        });
        b.forEachEntry([&](int, int, const stcVoxelEntryPtr& e) {
            for (int i = 0; i < e.getGeneratedLength() + e.getEmittedLength(); ++i)
                vb.push_back(e.getGenerated()[i]);
        });
        ASSERT_EQ(va.size(), vb.size());
        for (std::size_t i = 0; i < va.size(); ++i) ASSERT_LE(relativeDifference(va[i], vb[i]), 1e-6) << i;
    };
    Region& r1 = whole->specimen.getRegion(0);
    Region& r2 = parts->specimen.getRegion(0);
    compareTallies(r1.getVoxelSpace(), r2.getVoxelSpace());
    compareTallies(r1.getAtom(0).getVoxelSpace(), r2.getAtom(0).getVoxelSpace());
    const AtomXrayResults& x1 = r1.getAtom(0).getXrayResults();
    const AtomXrayResults& x2 = r2.getAtom(0).getXrayResults();
    for (int line : x1.getLines()) {
        EXPECT_LE(relativeDifference(x1.getGeneratedIntensity(line), x2.getGeneratedIntensity(line)), 1e-6)
            << line;
        EXPECT_LE(relativeDifference(x1.getEmittedIntensity(line), x2.getEmittedIntensity(line)), 1e-6)
            << line;
        EXPECT_LE(relativeDifference(x1.getEmittedDetectedIntensities()[line],
                                     x2.getEmittedDetectedIntensities()[line]),
                  1e-6)
            << line;
    }
    // Denormalising twice does not multiply twice.
    parts->denormalizeThinFilmXrayIntensities();
    parts->denormalizeThinFilmXrayIntensities();
    EXPECT_LE(relativeDifference(x2.getGeneratedIntensity(kLineKa1), 60 * x1.getGeneratedIntensity(kLineKa1)),
              1e-6);
}

TEST(SolidSimulationPostProcessing, RegionWithoutAtomsAndUnknownInterpolation) {
    TestFolder folder;
    RunSettings settings;
    settings.electrons = 30;
    settings.baseFilename = (folder / "Cu").string();
    auto s = makeDetectedRun(settings);
    s->specimen.addRegions(1);  // an empty box inside the copper, away from the beam
    stcBox* box = s->specimen.getRegion(1).getVolume().getBox();
    box->min = {5000.0, 5000.0, 0.0};
    box->max = {6000.0, 6000.0, 1000.0};
    ASSERT_TRUE(runAll(*s));
    // Set-up refuses a kind that does not exist; should one reach the post-processing, it leaves the
    // spectra as they were.
    s->simulationParameters.spectraInterpolationType = 6;
    postProcess(*s);
    const Region& empty = s->specimen.getRegion(1);
    for (Region::Spectrum k : {Region::kEmittedTotal, Region::kDetectedTotal, Region::kBroadenedTotal}) {
        const stcVec<>& v = empty.getSpectrum(k);
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; }));
    }
    const Region& copper = s->specimen.getRegion(0);
    const stcVec<>& continuum = copper.getSpectrum(Region::kDetectedContinuum);
    EXPECT_TRUE(std::all_of(continuum.begin(), continuum.end(), [](double x) { return x == 0.0; }));
    const stcVec<>& lines = copper.getSpectrum(Region::kDetectedLines);
    EXPECT_GT(*std::max_element(lines.begin(), lines.end()), 0.0);
}
