// The store of the SNR energy scan: its element entries, the energies of its grid and the ratio of
// one channel row. Built natively and in the Windows tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "results/Specimen.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/SnrResults.h"

namespace {

TEST(SnrResults, OneEntryPerElementInOrderOfFirstAppearance) {
    Specimen specimen;
    specimen.addRegions(2);
    specimen.getRegion(0).addElement(29, 1.0);
    specimen.getRegion(1).addElement(79, 0.5);
    specimen.getRegion(1).addElement(29, 0.5);
    specimen.getRegion(2).addElement(79, 1.0);
    SnrResults results;
    results.setupElements(specimen);
    ASSERT_EQ(results.getElementCount(), 2);
    EXPECT_EQ(results.getEntryName(0), "Copper");
    EXPECT_EQ(results.getEntryName(1), "Gold");
    EXPECT_EQ(results.getEntryName(2), "* Specimen");
    EXPECT_EQ(results.getElement(1).symbol, "Au");
    const std::vector<SnrEntry::AtomSlot>& gold = results.getElement(1).atoms;
    ASSERT_EQ(gold.size(), 2u);
    EXPECT_EQ(gold[0].region, 1);
    EXPECT_EQ(gold[1].region, 2);
    EXPECT_EQ(gold[1].atom, 0);
    // Past the elements (and before them) is the specimen.
    EXPECT_EQ(&results.getEntry(2), &results.getSpecimen());
    EXPECT_EQ(&results.getEntry(-1), &results.getSpecimen());

    // A specimen without atoms leaves the specimen entry alone.
    Specimen empty;
    results.setupElements(empty);
    EXPECT_EQ(results.getElementCount(), 0);
    EXPECT_EQ(results.getEntryName(0), "* Specimen");
}

TEST(SnrResults, GridEnergies) {
    EXPECT_DOUBLE_EQ(SnrResults::getGridEnergy(1.0, 20.0, 100, 0), 1.0);
    EXPECT_DOUBLE_EQ(SnrResults::getGridEnergy(1.0, 20.0, 100, 99), 20.0);
    EXPECT_DOUBLE_EQ(SnrResults::getGridEnergy(5.0, 15.0, 3, 1), 10.0);
    // One energy: the start alone, whatever the index.
    EXPECT_DOUBLE_EQ(SnrResults::getGridEnergy(5.0, 15.0, 1, 0), 5.0);
    EXPECT_DOUBLE_EQ(SnrResults::getGridEnergy(5.0, 15.0, 0, 3), 5.0);
}

TEST(SnrResults, RowRule) {
    struct Case {
        const char* name;
        std::vector<double> peak;
        std::vector<double> background;
        std::vector<double> expected;
    };
    const double M = 3.0;  // 9 / sqrt(9)
    const Case cases[] = {
        {"NoPeakGivesZero", {0.0, 0.0}, {4.0, 0.0}, {0.0, 0.0}},
        {"PeakOverRootOfBackground", {8.0, 9.0}, {4.0, 9.0}, {4.0, 3.0}},
        {"NoBackgroundStandsInAboveTheLargest", {9.0, 5.0, 0.0}, {9.0, 0.0, 1.0}, {M, M + M / 256.0, 0.0}},
        // Nothing but peaks without background: no largest ratio to stand in, so zeros, not -1.
        {"OnlyPeaksWithoutBackground", {1.0, 2.0}, {0.0, 0.0}, {0.0, 0.0}},
        {"PeaksWithoutBackgroundBesideNoPeak", {0.0, 2.0}, {1.0, 0.0}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out(c.peak.size(), -7.0);
        SnrResults::computeRow(c.peak.data(), c.background.data(), static_cast<int>(c.peak.size()),
                               out.data());
        for (size_t k = 0; k < out.size(); ++k) EXPECT_DOUBLE_EQ(out[k], c.expected[k]) << k;
    }
}

TEST(SnrResults, GreyStretchAndColumnBins) {
    EXPECT_EQ(SnrResults::stretchGrey(64, 0), 0);
    EXPECT_EQ(SnrResults::stretchGrey(64, 64), 64 + 192 * 64 / 256);
    EXPECT_EQ(SnrResults::stretchGrey(64, 255), 64 + 192 * 255 / 256);
    EXPECT_EQ(SnrResults::stretchGrey(1, 128), 1 + 255 * 128 / 256);

    stcMtxQD matrix(2, 5, false);
    for (int j = 0; j < 5; ++j) {
        matrix[0][j] = j + 1.0;
        matrix[1][j] = 10.0 * (j + 1);
    }
    stcMtxQD binned;
    SnrResults::binColumns(matrix, 2, binned);
    ASSERT_EQ(binned.rows(), 2);
    ASSERT_EQ(binned.cols(), 3);  // the last group holds the fifth column alone
    EXPECT_EQ(binned[0][0], 3.0);
    EXPECT_EQ(binned[0][2], 5.0);
    EXPECT_EQ(binned[1][1], 70.0);
    SnrResults::binColumns(matrix, 16, binned);
    EXPECT_EQ(binned.cols(), 1);
    EXPECT_EQ(binned[1][0], 150.0);
}

// A copper run whose spectra the test writes by hand, as a finished run would leave them.
struct HandMadeRun {
    SolidSimulation run;
    static constexpr int kChannels = 4;

    explicit HandMadeRun(const std::string& base) {
        run.specimen.getRegion(0).addElement(29, 1.0);
        run.simulationParameters.setBaseFilename(base);
        // Four channels up to the scan's highest energy, 15 keV.
        run.simulationParameters.setEnergyChannelWidth_eV(3750.0);
        run.microscope.incidentEnergy_keV = 20.0;
    }
    static SnrScanSettings threeEnergies() {
        SnrScanSettings settings;
        settings.startEnergy_keV = 5.0;
        settings.endEnergy_keV = 15.0;
        settings.energyCount = 3;
        settings.mode = 0;
        return settings;
    }
    // Atom line spectrum {0, a, 0, 4a}, specimen total {1, 2, 3, 4} a, bremsstrahlung {1, 0, 4, 16}.
    void setSpectra(double a) {
        stcVec<>& lines =
            run.specimen.getRegion(0).getAtom(0).getXrayResults().getDetectedBroadenedLineSpectrum();
        lines.create(kChannels);
        lines[1] = a;
        lines[3] = 4.0 * a;
        stcVec<>& total = run.specimen.getSpectrum(Specimen::kTotalDetected);
        total.create(kChannels);
        for (int k = 0; k < kChannels; ++k) total[k] = (k + 1) * a;
        stcVec<>& continuum = run.specimen.getSpectrum(Specimen::kContinuumDetected);
        continuum.create(kChannels);
        continuum[0] = 1.0;
        continuum[2] = 4.0;
        continuum[3] = 16.0;
    }
};

std::int32_t readInt32(const std::string& bytes, size_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

TEST(SnrResults, ScanOverThreeEnergiesWritesMapFilesAndRows) {
    TestFolder folder;
    const std::string base = (folder / "snr").string();
    HandMadeRun fixture(base);
    SolidSimulation& run = fixture.run;
    run.trajectoryPointBuffer.setEnabled(true);
    SnrResults results;
    results.setupElements(run.specimen);
    const SnrScanSettings settings = HandMadeRun::threeEnergies();
    unsigned char eds = 1;
    results.prepare(settings);
    ASSERT_TRUE(results.beginScan(run, eds));
    EXPECT_EQ(eds, 0);
    EXPECT_FALSE(run.writeResultsEnabled);
    EXPECT_FALSE(run.trajectoryPointBuffer.isEnabled());

    std::vector<double> energies;
    std::vector<std::string> progressTexts;  // what the status view appends to the electron count
    ScanStep step = ScanStep::kNextRun;
    for (int i = 0; i < 3 && step == ScanStep::kNextRun; ++i) {
        energies.push_back(run.microscope.incidentEnergy_keV);
        ScanProgress progress;
        EXPECT_TRUE(results.getProgress(run, progress));
        EXPECT_EQ(progress.points, 3);
        EXPECT_EQ(progress.atFirst, i == 0);
        EXPECT_EQ(progress.atLast, i == 2);
        progressTexts.push_back(progress.electronText);
        fixture.setSpectra(i + 1.0);
        step = results.advanceScan(run, eds);
    }
    EXPECT_EQ(step, ScanStep::kComplete);
    EXPECT_EQ(energies, (std::vector<double>{5.0, 10.0, 15.0}));
    EXPECT_EQ(progressTexts, (std::vector<std::string>{"   (1/3)", "   (2/3)", "   (3/3)"}));
    // The last run gives the settings back: the scan shows no progress any more.
    EXPECT_EQ(run.microscope.incidentEnergy_keV, 20.0);
    ScanProgress after;
    EXPECT_FALSE(results.getProgress(run, after));
    results.endScan(run, eds);
    EXPECT_EQ(run.microscope.incidentEnergy_keV, 20.0);
    EXPECT_EQ(eds, 1);
    EXPECT_TRUE(run.writeResultsEnabled);
    EXPECT_TRUE(run.trajectoryPointBuffer.isEnabled());

    // Rows: copper's peak {0, a, 0, 4a} over the background {1, 0, 4, 16}; the specimen's total.
    const stcMtxQD& copper = results.getElement(0).snr;
    ASSERT_EQ(copper.rows(), 3);
    ASSERT_EQ(copper.cols(), 4);
    EXPECT_EQ(copper[2][0], 0.0);
    EXPECT_EQ(copper[2][3], 12.0 / 4.0);
    EXPECT_EQ(copper[2][1], 3.0 + 3.0 / 256.0);  // a peak without background
    const stcMtxQD& specimen = results.getSpecimen().snr;
    EXPECT_EQ(specimen[0][2], 3.0 / 2.0);

    // The map files: "b\n", rows, columns and layers as 32-bit integers, then each run's spectrum.
    const std::string copperMap = readTextFile(folder / "snr_Cu_SNR_.map");
    const size_t header = 2 + 3 * sizeof(std::int32_t);
    ASSERT_EQ(copperMap.size(), header + 3 * 4 * sizeof(double));
    EXPECT_EQ(copperMap.substr(0, 2), "b\n");
    EXPECT_EQ(readInt32(copperMap, 2), 3);
    EXPECT_EQ(readInt32(copperMap, 6), 1);
    EXPECT_EQ(readInt32(copperMap, 10), 4);
    double last = 0.0;
    std::memcpy(&last, copperMap.data() + copperMap.size() - sizeof last, sizeof last);
    EXPECT_EQ(last, 12.0);
    const std::string specimenMap = readTextFile(folder / "snr__SNR_.map");
    EXPECT_EQ(specimenMap.size(), header + 3 * 4 * sizeof(double));
}

TEST(SnrResults, StopKeepsTheRunInFlightOutAndGivesTheSettingsBackAfterIt) {
    TestFolder folder;
    HandMadeRun fixture((folder / "snr").string());
    SolidSimulation& run = fixture.run;
    SnrResults results;
    results.setupElements(run.specimen);
    const SnrScanSettings settings = HandMadeRun::threeEnergies();
    unsigned char eds = 1;
    results.prepare(settings);
    ASSERT_TRUE(results.beginScan(run, eds));
    fixture.setSpectra(1.0);
    ASSERT_EQ(results.advanceScan(run, eds), ScanStep::kNextRun);
    results.stopScan();
    // The worker still runs: nothing of the run changes yet, and the progress stays at the last run
    // taken in.
    EXPECT_EQ(run.microscope.incidentEnergy_keV, 10.0);
    EXPECT_FALSE(run.writeResultsEnabled);
    ScanProgress progress;
    EXPECT_TRUE(results.getProgress(run, progress));
    EXPECT_EQ(progress.electronText, "   (1/3)");
    fixture.setSpectra(2.0);
    EXPECT_EQ(results.advanceScan(run, eds), ScanStep::kAlreadyEnded);
    EXPECT_FALSE(results.getProgress(run, progress));
    EXPECT_EQ(run.microscope.incidentEnergy_keV, 20.0);
    EXPECT_TRUE(run.writeResultsEnabled);
    EXPECT_EQ(results.getElement(0).snr[1][3], 0.0);  // the stopped run was not added
    EXPECT_EQ(readTextFile(folder / "snr_Cu_SNR_.map").size(), 14u + 4 * sizeof(double));
}

}  // namespace
