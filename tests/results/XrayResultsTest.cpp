/*
 * Tests that XrayResults writes one CSV row per X-ray line of every atom in the given regions and
 * normalizes their results. Each test fills regions through fillRegion, which runs an atom's
 * AtomXrayResults through one step of vacancies and intensities, then may call normalize, writes
 * through the XrayResultsFile fixture and reads the CSV back. Rows are compared with a golden copy
 * and with values recomputed from the microscope and detector. Other tests check what is left out,
 * such as lines the beam cannot reach and empty or null regions, and that a file that cannot be
 * opened is logged and reported as false.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "GoldenFile.h"
#include "TestFiles.h"
#include "geometry/Microscope.h"
#include "geometry/Region.h"
#include "results/XrayResults.h"

namespace {

// A region of the given elements (equal mass fractions) set up for a run at E0, each atom's K, L3
// and M5 subshells holding `vacancies` of one step, all emitted with factor 0.5.
void fillRegion(Region& region, const std::vector<int>& elements, double E0_keV, double vacancies) {
    // Mass fractions are 1 / n, e.g. 0.5 each for {14, 29}.
    for (int Z : elements) region.addElement(Z, 1.0 / elements.size());
    region.update();
    region.setupResultMaps(4, 2, 2, 2, E0_keV);
    for (int j = 0; j < region.getNumberOfAtoms(); ++j) {
        AtomXrayResults& xray = region.getAtom(j).getXrayResults();
        // The calls follow one step in order: clear the step, set the primary vacancies of each
        // subshell, compute vacancies, then generated and emitted intensities, and only then add
        // the step into the totals.
        xray.resetStepVacancies();
        for (int s : xray.getSubshells()) xray.setPrimaryVacancies(s, vacancies);
        xray.computeVacancies();
        xray.computeGeneratedIntensities();
        XrayLineValues factors;
        for (int line : xray.getLines()) factors[line] = 0.5;
        xray.computeEmittedIntensities(factors);
        xray.accumulateVacancies();
    }
}

// getline drops each '\n', so a trailing newline yields no empty last entry.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class XrayResultsFile : public ::testing::Test {
  protected:
    // The microscope is updated once before any write. Output goes to run_XrayIntensities.csv
    // inside this test's own folder.
    XrayResultsFile() {
        microscope.update();
        results.setBaseFilename((folder / "run").string());
    }
    // Returns the whole written file so tests can check it row by row.
    std::string write(Region* const* regions, int count) {
        results.writeFiles(regions, count, microscope, microscope.detector);
        return readTextFile(folder / "run_XrayIntensities.csv");
    }

    TestFolder folder;
    Microscope microscope;
    XrayResults results;
};

}  // namespace

TEST_F(XrayResultsFile, CopperAndSiliconMatchTheGoldenCopy) {
    Region first, second;
    fillRegion(first, {29}, 20.0, 2.0);
    fillRegion(second, {14, 29}, 20.0, 1.0);
    Region* regions[] = {&first, &second};
    // With 2 vacancies per subshell in the first region and a divisor of 4, the totals become 0.5.
    results.normalize(regions, 2, 4);
    LogCapture log;
    const std::string text = write(regions, 2);
    EXPECT_TRUE(
        log.contains("XrayResults output file is: " + results.getBaseFilename() + "_XrayIntensities.csv"));
    expectMatchesGolden(text, "XrayIntensities.csv");

    const std::vector<std::string> lines = splitLines(text);
    ASSERT_FALSE(lines.empty());
    // Every row, header included, ends in ", ", and the check for '\r' requires plain '\n' line
    // endings.
    for (const std::string& line : lines) EXPECT_EQ(line.substr(line.size() - 2), ", ") << line;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Copper at 20 keV: K lines, then L lines, in line order; the two-letter label keeps its blank.
    EXPECT_EQ(lines[1].rfind("0, 0, 29, Line Ka1, ", 0), 0u) << lines[1];
    EXPECT_NE(text.find("0, 0, 29, Line La , "), std::string::npos);
}

TEST_F(XrayResultsFile, DetectedColumnsAreCountsOfTheAcquisition) {
    Region region;
    fillRegion(region, {29}, 20.0, 3.0);
    Region* regions[] = {&region};
    results.normalize(regions, 1, 2);
    const AtomXrayResults& xray = region.getAtom(0).getXrayResults();
    const std::vector<std::string> lines = splitLines(write(regions, 1));
    // One header row plus one row per line of the atom.
    ASSERT_EQ(static_cast<int>(lines.size()), 1 + xray.getLines().size());

    // Each detected column is the intensity per electron times this factor times the detector
    // efficiency at the line energy.
    const double K = microscope.computeNumberOfElectrons() * microscope.detector.computeSolidAngle();
    int row = 1;
    for (int line : xray.getLines()) {
        const double E = getXrayLineEnergy_keV(29, toXrayLine(line));
        const double efficiency = microscope.detector.computeEfficiency(E);
        std::ostringstream expected;
        expected << "0, 0, 29, " << xrayLineLabels[line] << ", " << E << ", "
                 << xray.getGeneratedIntensity(line) << ", "
                 << xray.getGeneratedIntensity(line) * K * efficiency << ", "
                 << xray.getEmittedIntensity(line) << ", " << xray.getEmittedIntensity(line) * K * efficiency
                 << ", " << efficiency << ", ";
        EXPECT_EQ(lines[row++], expected.str());
    }
}

TEST_F(XrayResultsFile, NoCurrentMeansNoCountsButKeepsPerElectronValues) {
    Region region;
    fillRegion(region, {29}, 20.0, 1.0);
    Region* regions[] = {&region};
    microscope.beamCurrent_A = 0.0;
    const std::vector<std::string> lines = splitLines(write(regions, 1));
    ASSERT_GT(lines.size(), 1u);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        std::vector<std::string> cells;
        std::istringstream in(lines[k]);
        for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
        // The trailing ", " leaves a final " " cell, so ten values give 11 cells.
        ASSERT_EQ(cells.size(), 11u) << lines[k];
        // With no beam current, the detected generated (6) and emitted (8) columns are 0. The
        // per-electron columns (5, 7) stay nonzero.
        EXPECT_EQ(cells[6], " 0");
        EXPECT_EQ(cells[8], " 0");
        EXPECT_NE(cells[5], " 0");
        EXPECT_NE(cells[7], " 0");
    }
}

TEST_F(XrayResultsFile, OnlyLinesTheBeamReachesAndOnlyRegionsWithAtoms) {
    Region empty, copper;
    empty.update();
    fillRegion(copper, {29}, 5.0, 1.0);  // below the K edge of copper (8.98 keV)
    // The empty region and the null entry add no rows. Only copper, at index 2, appears, and at 5
    // keV only its L lines do.
    Region* regions[] = {&empty, nullptr, &copper};
    const std::vector<std::string> lines = splitLines(write(regions, 3));
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].rfind("2, 0, 29, Line L", 0), 0u) << lines[k];
    }
}

TEST(XrayResults, NormalizeDividesEveryAtomAndSkipsMissingRegions) {
    Region a, b;
    fillRegion(a, {29}, 20.0, 4.0);
    fillRegion(b, {14, 29}, 20.0, 8.0);
    // Read before normalize so the expected value is this divided by 4.
    const double before = b.getAtom(1).getXrayResults().getGeneratedIntensity(kLineKa1);
    Region* regions[] = {&a, nullptr, &b};
    XrayResults().normalize(regions, 3, 4);
    EXPECT_DOUBLE_EQ(b.getAtom(1).getXrayResults().getGeneratedIntensity(kLineKa1), before / 4.0);
    // The first region held 4 vacancies in its first subshell, and dividing by 4 gives 1.0.
    EXPECT_DOUBLE_EQ(a.getAtom(0).getXrayResults().getTotalVacancies().get(0), 1.0);
}

TEST(XrayResults, UnopenableFileIsLoggedAndWritesNothing) {
    TestFolder folder;
    XrayResults results;
    // The "missing" subfolder is never created, so opening the output file fails.
    results.setBaseFilename((folder / "missing" / "run").string());
    Microscope microscope;
    LogCapture log;
    EXPECT_FALSE(results.writeFileIntensities(nullptr, 0, microscope, microscope.detector));
    EXPECT_TRUE(log.contains("Error while opening output file: " + results.getBaseFilename() +
                             "_XrayIntensities.csv"));
}
