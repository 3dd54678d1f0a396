// The map store of the beam-position scan: element entries, the order of a scan, what a run adds,
// and the images, line scans and text blocks made from the maps. Built natively and in the Windows
// tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "results/Specimen.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/MapResults.h"

namespace {

// Region 0 holds silicon, region 1 silicon and copper.
std::unique_ptr<SolidSimulation> makeSiliconRun() {
    auto run = std::make_unique<SolidSimulation>();
    Specimen& specimen = run->specimen;
    // With addRegions(1) the specimen has regions 0 and 1, as the next lines index both. Silicon
    // (14) in both regions is why setupElements gives Silicon two atoms; copper (29) is only in
    // region 1.
    specimen.addRegions(1);
    specimen.getRegion(0).addElement(14, 1.0);
    specimen.getRegion(1).addElement(14, 0.5);
    specimen.getRegion(1).addElement(29, 0.5);
    return run;
}

// Coordinates are in ångström, as the _A suffix says: -15000 Å here is the -1500 nm that line-scan
// positions and titles report.
void setGrid(MapResults& results, double xStart_A, double xEnd_A, int nX, double yStart_A, double yEnd_A,
             int nY) {
    results.parameters.xStart_A = xStart_A;
    results.parameters.xEnd_A = xEnd_A;
    results.parameters.numberPositionsX = nX;
    results.parameters.yStart_A = yStart_A;
    results.parameters.yEnd_A = yEnd_A;
    results.parameters.numberPositionsY = nY;
}

// Detected intensities of an atom: emitted line j = base + j, generated line j = 10 (base + j).
void setAtomIntensities(Atom& atom, double base) {
    stcVec<>& emitted = atom.getXrayResults().getEmittedDetectedIntensities();
    stcVec<>& generated = atom.getXrayResults().getGeneratedDetectedIntensities();
    emitted.create(9);
    generated.create(9);
    for (int j = 0; j < 9; ++j) {
        emitted[j] = base + j;
        generated[j] = 10.0 * (base + j);
    }
}

// A complete scan over the grid with hand-filled maps: element 0 emitted line j at cell (i, k) is
// 100 j + 10 i + k, generated line j twice that, shell s at cell (i, k) is s + 1; specimen map m is
// m - 2 at every cell (so "DF + HAADF - BF" is 1 + 2 - 0 = 3, "BF + DF + HAADF" 3 as well).
struct FilledMaps {
    std::unique_ptr<SolidSimulation> run = makeSiliconRun();
    MapResults results;
    // eds is passed by reference. beginScan clears it and the end of the scan sets it back, as the
    // scan test checks.
    unsigned char eds = 1;

    FilledMaps(int nX, int nY) {
        setGrid(results, -15000.0, 15000.0, nX, -15000.0, 15000.0, nY);
        results.setupElements(run->specimen);
        // beginScan must succeed before the maps are written, because the loops below index every
        // one of the nX × nY cells of each map.
        EXPECT_TRUE(results.beginScan(*run, eds));
        // Ending at once, with no run added, leaves a finished scan on this grid whose maps hold
        // only what the loops write.
        results.endScan(*run, eds);
        MapElementMaps& element = results.getElement(0);
        for (int i = 0; i < nX; ++i) {
            for (int k = 0; k < nY; ++k) {
                for (int j = 0; j < 9; ++j) {
                    element.emittedLineMaps[j][i][k] = 100.0 * j + 10.0 * i + k;
                    element.generatedLineMaps[j][i][k] = 2.0 * (100.0 * j + 10.0 * i + k);
                }
                for (int s = 0; s < 5; ++s) element.shellMaps[s][i][k] = s + 1.0;
                // Map 0 holds -2, map 2 holds 0, map 3 holds 1 and map 4 holds 2. The specimen
                // rows that add or subtract maps therefore give known sums.
                for (int m = 0; m < MapResults::kSpecimenMaps; ++m) results.getSpecimenMap(m)[i][k] = m - 2.0;
            }
        }
    }
};

TEST(MapResults, OneEntryPerElementAndNoneWithoutAtoms) {
    auto run = makeSiliconRun();
    MapResults results;
    results.setupElements(run->specimen);
    // Two entries: silicon once, though it sits in both regions, then copper. The specimen rows
    // come after the element rows.
    ASSERT_EQ(results.getElementCount(), 2);
    EXPECT_EQ(results.getElement(0).name, "Silicon");
    // Silicon's atom list records each atom's region; the second atom lies in region 1.
    ASSERT_EQ(results.getElement(0).atoms.size(), 2u);
    EXPECT_EQ(results.getElement(0).atoms[1].region, 1);
    EXPECT_EQ(results.getElement(1).name, "Copper");
    // Row 2 is the first specimen row because the two element rows come first. Row 8 = 2 + 6 is
    // the signed combination.
    EXPECT_EQ(results.getRowName(2), "* Specimen");
    EXPECT_EQ(results.getRowName(8), "* DF + HAADF - BF");

    // A specimen without atoms leaves only the specimen rows.
    SolidSimulation empty;
    // Setting up from a specimen with no atoms replaces the two earlier entries.
    results.setupElements(empty.specimen);
    EXPECT_EQ(results.getElementCount(), 0);
    EXPECT_EQ(results.getRowName(0), "* Specimen");

    // A zero in either argument makes allocateElements return false.
    EXPECT_FALSE(results.allocateElements(0, 1));
    EXPECT_FALSE(results.allocateElements(2, 0));
}

TEST(MapResults, ScanVisitsThePositionsXFastestThenGivesTheSettingsBack) {
    struct Case {
        int nX;
        int nY;
        std::vector<std::pair<int, int>> order;
    };
    // The 3 × 2 case shows x changing fastest. The 1 × 1 case shows a scan that completes on its
    // first advance.
    const Case cases[] = {
        {3, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {1, 1, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nX) + " x " + std::to_string(c.nY));
        auto run = makeSiliconRun();
        // A beam position and an enabled trajectory buffer are set beforehand, so the test can
        // show the scan gives them back.
        run->microscope.beamPosition.x = 12.0;
        run->microscope.beamPosition.y = -7.0;
        run->trajectoryPointBuffer.setEnabled(true);
        MapResults results;
        setGrid(results, -5000.0, 5000.0, c.nX, -2000.0, 2000.0, c.nY);
        results.setupElements(run->specimen);
        unsigned char eds = 1;
        // beginScan turns eds to 0, switches off result writing and the trajectory buffer, and
        // places the beam on the first cell.
        ASSERT_TRUE(results.beginScan(*run, eds));
        EXPECT_EQ(eds, 0);
        EXPECT_FALSE(run->writeResultsEnabled);
        EXPECT_FALSE(run->trajectoryPointBuffer.isEnabled());
        EXPECT_FALSE(results.isScanComplete());

        std::vector<std::pair<int, int>> visited;
        ScanStep step = ScanStep::kNextRun;
        // The size cap stops the loop if advanceScan never returns kComplete. Each pass records
        // the cell the beam sits on before advancing.
        while (step == ScanStep::kNextRun && visited.size() < 10) {
            int ix = -1;
            int iy = -1;
            results.getBeamIndexes(*run, ix, iy);
            visited.emplace_back(ix, iy);
            // Each beam position equals the grid position of its indexes, in ångström.
            EXPECT_DOUBLE_EQ(run->microscope.beamPosition.x,
                             results.getGridPosition_A(MapResults::kScanInX, ix));
            EXPECT_DOUBLE_EQ(run->microscope.beamPosition.y,
                             results.getGridPosition_A(MapResults::kScanInY, iy));
            step = results.advanceScan(*run, eds);
        }
        EXPECT_EQ(step, ScanStep::kComplete);
        EXPECT_EQ(visited, c.order);
        EXPECT_TRUE(results.isScanComplete());
        // After the last cell the earlier beam position, flags and eds come back. A further
        // advance reports kAlreadyEnded instead of starting again.
        EXPECT_EQ(run->microscope.beamPosition.x, 12.0);
        EXPECT_EQ(run->microscope.beamPosition.y, -7.0);
        EXPECT_TRUE(run->writeResultsEnabled);
        EXPECT_TRUE(run->trajectoryPointBuffer.isEnabled());
        EXPECT_EQ(eds, 1);
        EXPECT_EQ(results.advanceScan(*run, eds), ScanStep::kAlreadyEnded);
    }
}

TEST(MapResults, GridStartingAboveItsEndRunsBackwards) {
    auto run = makeSiliconRun();
    MapResults results;
    // Start 1000 Å, end -1000 Å, three positions: the step is (-1000 - 1000) / 2 = -1000, giving
    // 1000, 0 and -1000. There is one Y position, at 0.
    setGrid(results, 1000.0, -1000.0, 3, 0.0, 0.0, 1);
    unsigned char eds = 1;
    ASSERT_TRUE(results.beginScan(*run, eds));
    std::vector<double> xs;
    // The do-while records the first cell's beam before any advance, so three cells give three
    // entries by the time kComplete arrives.
    do {
        xs.push_back(run->microscope.beamPosition.x);
    } while (results.advanceScan(*run, eds) == ScanStep::kNextRun && xs.size() < 10);
    EXPECT_EQ(xs, (std::vector<double>{1000.0, 0.0, -1000.0}));
}

TEST(MapResults, RunAddsEveryAtomOfAnElementAndTheSpecimenSignals) {
    auto run = makeSiliconRun();
    Specimen& specimen = run->specimen;
    setAtomIntensities(specimen.getRegion(0).getAtom(0), 1.0);  // Si of region 0
    setAtomIntensities(specimen.getRegion(1).getAtom(0), 5.0);  // Si of region 1
    setAtomIntensities(specimen.getRegion(1).getAtom(1), 9.0);  // Cu
    // Only entries 3 and 4.5 are set; cell (1, 0) of the bright-field map below expects 7.5, their
    // sum.
    stcMtxQD& brightField = specimen.getTransmissionMap(Specimen::kBrightFieldMap);
    brightField.create(2, 2, false);
    brightField[0][1] = 3.0;
    brightField[1][1] = 4.5;
    run->electronResults.backscatteringCoefficient = 0.25;

    MapResults results;
    // A 3 × 2 grid: x at -500, 0 and 500 Å, y at 0 and 100 Å.
    setGrid(results, -500.0, 500.0, 3, 0.0, 100.0, 2);
    results.setupElements(specimen);
    unsigned char eds = 1;
    ASSERT_TRUE(results.beginScan(*run, eds));
    // Each advance adds the run just finished to the cell it ran at, then moves on. The atom
    // results do not change between runs, so both cells get the same sums.
    results.advanceScan(*run, eds);  // cell (0, 0)
    results.advanceScan(*run, eds);  // cell (1, 0)

    const MapElementMaps& silicon = results.getElement(0);
    for (int j = 0; j < 9; ++j) {
        // Both silicon atoms add in: line j is (1 + j) + (5 + j), for example 6 for Ka1.
        EXPECT_DOUBLE_EQ(silicon.emittedLineMaps[j][1][0], (1.0 + j) + (5.0 + j));
        EXPECT_DOUBLE_EQ(silicon.generatedLineMaps[j][1][0], 10.0 * ((1.0 + j) + (5.0 + j)));
        // Cell (2, 0) has not been run, so it still holds 0.
        EXPECT_EQ(silicon.emittedLineMaps[j][2][0], 0.0);
    }
    // Shells: K lines 0-3, L lines 4-7, M line 8 of the generated intensities; N and O stay 0.
    EXPECT_DOUBLE_EQ(silicon.shellMaps[0][0][0], 10.0 * (6.0 + 8.0 + 10.0 + 12.0));
    EXPECT_DOUBLE_EQ(silicon.shellMaps[1][0][0], 10.0 * (14.0 + 16.0 + 18.0 + 20.0));
    EXPECT_DOUBLE_EQ(silicon.shellMaps[2][0][0], 10.0 * 22.0);
    EXPECT_EQ(silicon.shellMaps[3][0][0], 0.0);
    // Copper has one atom, with base 9, so its Ka1 is 9 alone.
    EXPECT_DOUBLE_EQ(results.getElement(1).emittedLineMaps[0][0][0], 9.0);
    EXPECT_DOUBLE_EQ(results.getSpecimenMap(MapResults::kBrightField)[1][0], 7.5);
    // The backscattering coefficient goes into its map unchanged.
    EXPECT_DOUBLE_EQ(results.getSpecimenMap(MapResults::kBackscatteredRatio)[0][0], 0.25);
}

TEST(MapResults, StopKeepsTheCellsRunAndGivesTheSettingsBackWhenTheRunInFlightEnds) {
    auto run = makeSiliconRun();
    setAtomIntensities(run->specimen.getRegion(0).getAtom(0), 1.0);
    run->microscope.beamPosition.x = 3.0;
    MapResults results;
    setGrid(results, -500.0, 500.0, 3, 0.0, 100.0, 2);
    results.setupElements(run->specimen);
    unsigned char eds = 1;
    ASSERT_TRUE(results.beginScan(*run, eds));
    // After this advance, cell (0, 0) holds its run and the beam stands at (1, 0), where x = 0 Å.
    ASSERT_EQ(results.advanceScan(*run, eds), ScanStep::kNextRun);  // (0, 0) done, (1, 0) runs

    // stopScan marks the scan complete at once but leaves the run's settings alone while that run
    // finishes.
    results.stopScan();
    EXPECT_TRUE(results.isScanComplete());
    // The worker still runs position (1, 0): nothing it reads changes yet.
    EXPECT_FALSE(run->writeResultsEnabled);
    EXPECT_DOUBLE_EQ(run->microscope.beamPosition.x, 0.0);

    // The next advance, made when that run ends, restores the beam at 3.0, result writing and eds.
    // Cell (1, 0) of the image below stays 0.
    EXPECT_EQ(results.advanceScan(*run, eds), ScanStep::kAlreadyEnded);
    EXPECT_TRUE(run->writeResultsEnabled);
    EXPECT_EQ(run->microscope.beamPosition.x, 3.0);
    EXPECT_EQ(eds, 1);
    stcMtxQD image;
    results.getImage(0, 0, image, nullptr);
    // Cell (0, 0) keeps silicon's Ka1 from region 0: 1 + 0 = 1.
    EXPECT_DOUBLE_EQ(image[0][0], 1.0);
    EXPECT_EQ(image[1][0], 0.0);
}

TEST(MapResults, ImagesAddTheMapsOfTheirKind) {
    FilledMaps filled(3, 2);
    const MapResults& results = filled.results;
    stcMtxQD image;
    std::string title;

    // Kind 9 adds emitted Ka1 and Ka2: at cell (2, 1) that is 21 + 121 = 142.
    results.getImage(0, 9, image, &title);  // Ka1 + Ka2 emitted
    EXPECT_EQ(title, "Silicon Intensity Line Ka1+Line Ka2 Emi");
    ASSERT_EQ(image.rows(), 3);
    ASSERT_EQ(image.cols(), 2);
    EXPECT_DOUBLE_EQ(image[2][1], (0.0 + 21.0) + (100.0 + 21.0));

    // Kind 31 adds the five shell maps, which hold 1 to 5 at every cell.
    results.getImage(0, 31, image, &title);  // all shells: K + L + M + N + O
    EXPECT_EQ(title, "Silicon Intensity All Shells");
    EXPECT_DOUBLE_EQ(image[1][1], 1.0 + 2.0 + 3.0 + 4.0 + 5.0);

    const struct {
        int kind;
        const char* title;
        double cell21;
    } kinds[] = {
        {4, "Silicon Intensity Line La  Emi", 421.0},
        {11, "Silicon Intensity Line L Sum Emi", 400.0 + 500.0 + 600.0 + 700.0 + 4 * 21.0},
        {13, "Silicon Intensity Line Ka1 Gen", 42.0},
        {25, "Silicon Intensity All Lines Gen", 2.0 * (3600.0 + 9 * 21.0)},
        {28, "Silicon Intensity Shell M", 3.0},
    };
    for (const auto& k : kinds) {
        results.getImage(0, k.kind, image, &title);
        EXPECT_EQ(title, k.title);
        EXPECT_DOUBLE_EQ(image[2][1], k.cell21) << k.title;
    }

    // Specimen rows ignore the kind; the signed combination keeps its negative values.
    const int df = results.getElementCount() + 6;
    results.getImage(df, 17, image, &title);
    EXPECT_EQ(title, "DF + HAADF - BF");
    EXPECT_DOUBLE_EQ(image[0][0], (1.0 + 2.0) - 0.0);
    results.getImage(results.getElementCount() + 0, 0, image, &title);
    EXPECT_EQ(title, "Specimen Maximum Intensity Image");
    // Specimen map 0 holds -2, and the image keeps it negative.
    EXPECT_DOUBLE_EQ(image[0][0], -2.0);
}

TEST(MapResults, DisplaysKeepTheScannedGridWhenTheGridIsEdited) {
    FilledMaps filled(3, 2);
    // The grid is edited after the scan, yet images and positions still follow the grid the scan
    // was run on.
    filled.results.parameters.numberPositionsX = 40;
    filled.results.parameters.xEnd_A = 99.0;
    stcMtxQD image;
    filled.results.getImage(0, 0, image, nullptr);
    EXPECT_EQ(image.rows(), 3);
    EXPECT_EQ(image.cols(), 2);
    stcVec<> positions;
    filled.results.getLineScanPositions(positions, MapResults::kScanInX);
    ASSERT_EQ(positions.length(), 3);
    // The third of three positions from -15000 to 15000 Å, given in nm: 1500.
    EXPECT_DOUBLE_EQ(positions[2], 1500.0);
}

TEST(MapResults, LineScansAlongEitherAxis) {
    FilledMaps filled(16, 16);
    const MapResults& results = filled.results;
    stcVec<> values;
    stcVec<> positions;
    std::string title;

    // Along X at Y index 3: values[i] = 10 i + 3, so values[5] = 53. Y = -1500 + 3 × 3000 / 15 =
    // -900 nm, printed with %e.
    results.getLineScan(0, 0, MapResults::kScanInX, 7, 3, values, &title);
    ASSERT_EQ(values.length(), 16);
    EXPECT_DOUBLE_EQ(values[5], 53.0);
    EXPECT_EQ(title, "Silicon Intensity Line Ka1 Scan at Y = " + std::string("-9.000000e+02") + " nm Emi");
    // The X bar moves along the scan: neither the data nor the title change.
    stcVec<> other;
    std::string otherTitle;
    // Only the X index changed, from 7 to 12, and a scan along X ignores it.
    results.getLineScan(0, 0, MapResults::kScanInX, 12, 3, other, &otherTitle);
    EXPECT_EQ(otherTitle, title);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(other[i], values[i]);

    // Along Y, kind 1 (Ka2), at X index 4: values[k] = 100 + 40 + k. X = -1500 + 4 × 200 = -700
    // nm.
    results.getLineScan(0, 1, MapResults::kScanInY, 4, 9, values, &title);
    EXPECT_DOUBLE_EQ(values[6], 100.0 + 46.0);
    EXPECT_EQ(title.substr(0, 48), "Silicon Intensity Line Ka2 Scan at X = -7.000000");

    results.getLineScanPositions(positions, MapResults::kScanInX);
    ASSERT_EQ(positions.length(), 16);
    EXPECT_DOUBLE_EQ(positions[0], -1500.0);
    EXPECT_DOUBLE_EQ(positions[15], 1500.0);
    // Positions are evenly spaced from start to end in nX - 1 steps, so index 5 is -500 nm.
    EXPECT_DOUBLE_EQ(positions[5], -1500.0 + 5.0 / 15.0 * 3000.0);

    const int df = results.getElementCount() + 6;
    // The combination row's title has no kind suffix such as Emi.
    results.getLineScan(df, 0, MapResults::kScanInX, 0, 0, values, &title);
    EXPECT_EQ(title, "DF + HAADF - BF Scan at Y = -1.500000e+03 nm");
    EXPECT_DOUBLE_EQ(values[0], 3.0);

    FilledMaps single(1, 4);
    // A single X position gives just the start, -1500 nm.
    single.results.getLineScanPositions(positions, MapResults::kScanInX);
    ASSERT_EQ(positions.length(), 1);
    EXPECT_DOUBLE_EQ(positions[0], -1500.0);
    // A scan along Y of a 1 × 4 grid has four values.
    single.results.getLineScan(0, 0, MapResults::kScanInY, 0, 0, values, &title);
    EXPECT_EQ(values.length(), 4);
    EXPECT_EQ(title, "Silicon Intensity Line Ka1 Scan at X = -1.500000e+03 nm Emi");
}

TEST(MapResults, TextBlocks) {
    FilledMaps filled(16, 16);
    const MapResults& results = filled.results;
    std::ostringstream imageText;
    // The expected block is the title with the grid size and a blank line. Then comes one text
    // line per Y index, with each X value followed by a tab, and finally two newlines.
    ASSERT_TRUE(results.writeImageText(imageText, 0, 0));
    const std::string image = imageText.str();
    std::string expected = "Silicon Intensity Line Ka1 Emi (16, 16)\n\n";
    char field[64];
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i) {
            // Ka1 emitted at (i, j) is 10 i + j. j is the outer loop, so each text line holds one
            // Y index.
            std::snprintf(field, sizeof field, "%e\t", 10.0 * i + j);
            expected += field;
        }
        expected += "\n";
    }
    expected += "\n\n";
    EXPECT_EQ(image, expected);

    // A specimen row gives the same block whatever the kind.
    std::string blocks[2];
    for (int k = 0; k < 2; ++k) {
        std::ostringstream block;
        // Row elementCount + 2 is the bright-field image; kinds 0 and 31 give the same text.
        ASSERT_TRUE(results.writeImageText(block, results.getElementCount() + 2, k == 0 ? 0 : 31));
        blocks[k] = block.str();
    }
    EXPECT_EQ(blocks[0], blocks[1]);
    // The bright-field map holds 0 everywhere, so the first value starts with 0.
    EXPECT_EQ(blocks[0].substr(0, 30), "Bright Field Image (16, 16)\n\n0");

    FilledMaps small(3, 2);
    std::ostringstream scanText;
    // The expected values 1, 11 and 21 are Ka1 at x index 0, 1 and 2 and Y index 1: 10 i + 1 at Y
    // = 1500 nm. Each line gives the position first.
    ASSERT_TRUE(small.results.writeLineScanText(scanText, 0, 1, 0, 0, MapResults::kScanInX));
    const std::string scan = scanText.str();
    EXPECT_EQ(scan,
              "Silicon Intensity Line Ka1 Scan at Y = 1.500000e+03 nm Emi - 3 points\n\n"
              "X (nm)\tY\n"
              "-1.500000e+03\t1.000000e+00\n"
              "0.000000e+00\t1.100000e+01\n"
              "1.500000e+03\t2.100000e+01\n"
              "\n\n");
}

TEST(MapResults, KindNames) {
    // Kinds 0-8 are emitted lines and 13-21 generated lines. Kinds 9, 11 and 12 are emitted sums,
    // 25 is the generated total, 26-30 are shells K to O and 31 is all shells. 32 is past them all
    // and gets an empty name.
    EXPECT_EQ(MapResults::getKindName(0), "Line Ka1 emi");
    EXPECT_EQ(MapResults::getKindName(4), "Line La emi");
    EXPECT_EQ(MapResults::getKindName(8), "Line Ma emi");
    EXPECT_EQ(MapResults::getKindName(20), "Line Lg gen");
    EXPECT_EQ(MapResults::getKindName(9), "Lines Ka Sum Emi");
    EXPECT_EQ(MapResults::getKindName(12), "Lines Total Emi");
    EXPECT_EQ(MapResults::getKindName(13), "Line Ka1 gen");
    EXPECT_EQ(MapResults::getKindName(25), "Lines Total Gen");
    EXPECT_EQ(MapResults::getKindName(26), "Shell K");
    EXPECT_EQ(MapResults::getKindName(30), "Shell O");
    EXPECT_EQ(MapResults::getKindName(31), "Shells Total");
    EXPECT_EQ(MapResults::getKindName(32), "");
}

TEST(MapResults, MapBytes) {
    MapParameters grid;
    // A default MapParameters is 16 × 16. Each cell holds 5 maps plus 23 per element (9 emitted, 9
    // generated, 5 shells), at 8 bytes each: 256 × 51 × 8 = 104448 for two elements.
    EXPECT_DOUBLE_EQ(MapResults::computeMapBytes(grid, 2), 16.0 * 16.0 * (5 + 23 * 2) * 8.0);
    grid.numberPositionsX = 1000000;
    grid.numberPositionsY = 1000000;
    // A million by a million positions: the result must come out near 1e12 × 28 × 8 = 2.24e14.
    EXPECT_GT(MapResults::computeMapBytes(grid, 1), 1e14);
}

}  // namespace

namespace {

// The status view's progress: the position being run on the grid, its first and last runs.
TEST(MapResults, ProgressNamesThePositionBeingRun) {
    auto run = makeSiliconRun();
    MapResults results;
    // A 2 × 2 grid with no elements set up; the scan still runs and reports progress.
    setGrid(results, -500.0, 500.0, 2, 0.0, 100.0, 2);
    unsigned char eds = 1;
    ASSERT_TRUE(results.beginScan(*run, eds));
    struct Seen {
        std::string text;
        bool atFirst;
        bool atLast;
        long long points;
        bool operator==(const Seen& o) const {
            return text == o.text && atFirst == o.atFirst && atLast == o.atLast && points == o.points;
        }
    };
    std::vector<Seen> seen;
    ScanStep step = ScanStep::kNextRun;
    // Progress is read before each advance, while that cell's run is the one in flight.
    while (step == ScanStep::kNextRun && seen.size() < 10) {
        ScanProgress progress;
        EXPECT_TRUE(results.getProgress(*run, progress));
        seen.push_back({progress.electronText, progress.atFirst, progress.atLast, progress.points});
        step = results.advanceScan(*run, eds);
    }
    // The text gives the 1-based x and y index over each count, and points is nX × nY = 4. atFirst
    // is set only at the first cell and atLast only at the last.
    const std::vector<Seen> expected = {{"   (1/2, 1/2)", true, false, 4},
                                        {"   (2/2, 1/2)", false, false, 4},
                                        {"   (1/2, 2/2)", false, false, 4},
                                        {"   (2/2, 2/2)", false, true, 4}};
    EXPECT_TRUE(seen == expected);
    // Complete: the last position, so that the bar is filled.
    ScanProgress after;
    // After kComplete, progress keeps naming the last cell, with atLast set.
    EXPECT_TRUE(results.getProgress(*run, after));
    EXPECT_EQ(after.electronText, "   (2/2, 2/2)");
    EXPECT_TRUE(after.atLast);
}

// A scan stopped part-way names the position it stopped at, not the grid's last, once the beam has
// been given back (and so also while the view is idle afterwards).
TEST(MapResults, ProgressAfterAStopNamesThePositionStoppedAt) {
    auto run = makeSiliconRun();
    MapResults results;
    setGrid(results, -500.0, 500.0, 3, 0.0, 100.0, 2);
    unsigned char eds = 1;
    ASSERT_TRUE(results.beginScan(*run, eds));
    ASSERT_EQ(results.advanceScan(*run, eds), ScanStep::kNextRun);
    // Two advances finish cells (0, 0) and (1, 0); the third x position, 3/3 in 1-based terms, is
    // now in flight.
    ASSERT_EQ(results.advanceScan(*run, eds), ScanStep::kNextRun);  // (3, 1) in flight
    results.stopScan();
    // Once the stopped scan has given the beam back, progress still names the cell it stopped at.
    // atLast stays false, since that cell is not the grid's last.
    EXPECT_EQ(results.advanceScan(*run, eds), ScanStep::kAlreadyEnded);
    ScanProgress after;
    EXPECT_TRUE(results.getProgress(*run, after));
    EXPECT_EQ(after.electronText, "   (3/3, 1/2)");
    EXPECT_FALSE(after.atLast);
}

}  // namespace
