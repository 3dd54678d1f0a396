/*
 * Tests ElectronResults, a record of run totals. After setup, which names the output file and
 * zeroes every figure, the caller fills in counts and sums. normalize then derives coefficients
 * and means from those totals, given the electron count, the beam energy and the energy total
 * behind the absorbed ratio. writeFile prints the result to base_ElectronResults.dat, which is
 * checked against a stored reference file and against single lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "DebugLog.h"
#include "Pi.h"
#include "TestFiles.h"
#include "results/ElectronResults.h"

namespace {

// A run of 1000 electrons at 20 keV: counts that add up, angle sums of whole half-turns so the degree
// lines are exact, and half the beam energy absorbed.
ElectronResults makeRun(const std::string& base) {
    ElectronResults r;
    r.setup(base);
    r.internalCount = 600;
    r.backscatteredCount = 250u;
    r.transmittedCount = 100;
    r.skirtedCount = 50;
    r.collisionCount = 4000u;
    r.currentElectronCollisions = 7;
    r.totalPathLength_A = 2.5e7;
    r.maximumPositionZ_A = 12345.678;
    r.totalPolarAngle_rad = 1000.0 * PI;
    r.totalAzimuthalAngle_rad = 2000.0 * PI;
    return r;
}

// Counts overlapping matches too, since each search resumes one character after the last match; it
// is used to show that an error is logged exactly once.
int countOccurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(ElectronResults, ConstructionAndSetupStartEverythingAtZero) {
    ElectronResults fresh;
    EXPECT_EQ(fresh.baseFilename, "");
    EXPECT_EQ(fresh.collisionCount, 0u);
    EXPECT_EQ(fresh.maximumPositionZ_A, 0.0);

    ElectronResults r = makeRun("old");
    // Normalising before setup shows that setup clears the derived values as well as the raw
    // totals.
    r.normalize(1000, 20.0, 1e4);
    r.setup("new");
    EXPECT_EQ(r.baseFilename, "new");
    EXPECT_EQ(r.internalCount + r.backscatteredCount + r.transmittedCount + r.skirtedCount, 0u);
    EXPECT_EQ(r.collisionCount, 0u);
    EXPECT_EQ(r.currentElectronCollisions, 0u);
    EXPECT_EQ(r.maximumPositionZ_A, 0.0);
    for (double v : {r.internalCoefficient, r.backscatteringCoefficient, r.transmittedCoefficient,
                     r.skirtedCoefficient, r.totalPathLength_A, r.meanCollisionsPerElectron,
                     r.meanDistanceBetweenCollisions_A, r.totalPolarAngle_rad, r.totalAzimuthalAngle_rad,
                     r.meanPolarAngle_rad, r.meanAzimuthalAngle_rad, r.absorbedEnergyRatio})
        EXPECT_EQ(v, 0.0);
}

// With 1000 electrons, coefficients are counts over 1000 (250 gives 0.25) and mean collisions are
// 4000/1000 = 4. The mean distance is path over collisions plus electrons, 2.5e7/5000. Mean angles
// are totals over collisions, 1000π/4000 = π/4, and the absorbed ratio is 1e4/(1000 × 20) = 0.5.
TEST(ElectronResults, NormalizeDerivesPerElectronValuesAndIsRepeatable) {
    ElectronResults r = makeRun("run");
    r.normalize(1000, 20.0, 1e4);
    EXPECT_DOUBLE_EQ(r.internalCoefficient, 0.6);
    EXPECT_DOUBLE_EQ(r.backscatteringCoefficient, 0.25);
    EXPECT_DOUBLE_EQ(r.transmittedCoefficient, 0.1);
    EXPECT_DOUBLE_EQ(r.skirtedCoefficient, 0.05);
    EXPECT_DOUBLE_EQ(
        r.internalCoefficient + r.backscatteringCoefficient + r.transmittedCoefficient + r.skirtedCoefficient,
        1.0);
    EXPECT_DOUBLE_EQ(r.meanCollisionsPerElectron, 4.0);
    EXPECT_DOUBLE_EQ(r.meanDistanceBetweenCollisions_A, 2.5e7 / 5000.0);
    EXPECT_DOUBLE_EQ(r.meanPolarAngle_rad, PI / 4.0);
    EXPECT_DOUBLE_EQ(r.meanAzimuthalAngle_rad, PI / 2.0);
    EXPECT_DOUBLE_EQ(r.absorbedEnergyRatio, 0.5);

    const ElectronResults once = r;
    // A second normalize with the same arguments must give bit-for-bit the same values, so
    // repeated calls do not compound.
    r.normalize(1000, 20.0, 1e4);
    EXPECT_EQ(r.meanDistanceBetweenCollisions_A, once.meanDistanceBetweenCollisions_A);
    EXPECT_EQ(r.meanPolarAngle_rad, once.meanPolarAngle_rad);
    EXPECT_EQ(r.backscatteringCoefficient, once.backscatteringCoefficient);

    // A continued run counts on; normalising again gives the values of the whole run.
    r.backscatteredCount += 250u;
    r.internalCount += 750;
    // Counts now total 2000: backscattered 500/2000 = 0.25 and internal 1350/2000 = 0.675.
    r.normalize(2000, 20.0, 1e4);
    EXPECT_DOUBLE_EQ(r.backscatteringCoefficient, 0.25);
    EXPECT_DOUBLE_EQ(r.internalCoefficient, 0.675);
}

// With no collisions, the mean angles are 0 rather than 0/0, and the mean distance divides by the
// electrons alone: 1000/10 = 100 Å.
TEST(ElectronResults, RunWithoutCollisionsHasZeroMeanAnglesAndPathPerElectron) {
    ElectronResults r;
    r.setup("run");
    r.transmittedCount = 10;
    r.totalPathLength_A = 1000.0;
    r.normalize(10, 20.0, 0.0);
    EXPECT_EQ(r.meanPolarAngle_rad, 0.0);
    EXPECT_EQ(r.meanAzimuthalAngle_rad, 0.0);
    EXPECT_DOUBLE_EQ(r.meanDistanceBetweenCollisions_A, 100.0);
    EXPECT_EQ(r.absorbedEnergyRatio, 0.0);
}

// Zero electrons or zero beam energy must give zeros for the dependent figures, not NaN or
// infinity.
TEST(ElectronResults, NormalizeWithoutElectronsOrBeamEnergyGivesZerosNotNaN) {
    ElectronResults r = makeRun("run");
    r.collisionCount = 0u;
    r.totalPathLength_A = 0.0;
    r.normalize(0, 20.0, 5.0);
    for (double v : {r.internalCoefficient, r.backscatteringCoefficient, r.meanCollisionsPerElectron,
                     r.meanDistanceBetweenCollisions_A, r.absorbedEnergyRatio})
        EXPECT_EQ(v, 0.0);
    r = makeRun("run");
    r.normalize(1000, 0.0, 5.0);
    EXPECT_EQ(r.absorbedEnergyRatio, 0.0);
}

// Regenerate after a deliberate format change with QUILLON_UPDATE_GOLDEN=1 and review the diff.
TEST(ElectronResults, WritesTheElectronResultsFile) {
    TestFolder folder;
    const std::string base = (folder / "run").string();
    ElectronResults r = makeRun(base);
    r.normalize(1000, 20.0, 1e4);
    LogCapture log;
    // writeFile takes the electron count and logs the full output path.
    ASSERT_TRUE(r.writeFile(1000));
    EXPECT_TRUE(log.contains("ElectronResults output file is: " + base + "_ElectronResults.dat\n"))
        << log.text();

    const std::string written = readTextFile(base + "_ElectronResults.dat");
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/tests/results/golden/ElectronResults.dat";
    // When the update variable is set, the written text becomes the reference before the
    // comparison, which then passes by construction.
    if (std::getenv("QUILLON_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << written;
    EXPECT_EQ(written, readTextFile(path));
    // The file must use bare line feeds on every platform.
    EXPECT_EQ(written.find('\r'), std::string::npos);
    // The spot values that the format promises.
    EXPECT_NE(written.find("\n   Total polar angle of collision  (deg)    = 180000\n"), std::string::npos);
    // A total polar angle of 1000π rad must print as exactly 180000 degrees.
    EXPECT_NE(written.find("\n   Absorbed energy ratio per electron      = 0.5\n"), std::string::npos);
    EXPECT_NE(written.find("\n   Backscattering coefficient        = 0.25\n"), std::string::npos);
}

// Five thousand million collisions (about ten hours of copper at 20 keV) are counted and averaged
// whole: a 32-bit count would have wrapped to 705032704 and put the mean azimuth near 1277 degrees.
TEST(ElectronResults, CollisionCountPast32BitsGivesTheCountAndTheMeans) {
    TestFolder folder;
    ElectronResults r = makeRun((folder / "run").string());
    // The path is (collisions + electrons) × 100 Å, so the mean distance is exactly 100 Å; there
    // are 5e9/1000 = 5e6 collisions per electron, and the means are π/4 and π.
    const std::uint64_t collisions = 5000000000u;
    r.collisionCount = collisions;
    r.totalPolarAngle_rad = double(collisions) * PI / 4.0;
    r.totalAzimuthalAngle_rad = double(collisions) * PI;
    r.totalPathLength_A = double(collisions + 1000u) * 100.0;
    r.normalize(1000, 20.0, 1e4);
    EXPECT_EQ(r.collisionCount, collisions);
    EXPECT_DOUBLE_EQ(r.meanCollisionsPerElectron, 5e6);
    EXPECT_DOUBLE_EQ(r.meanDistanceBetweenCollisions_A, 100.0);
    EXPECT_DOUBLE_EQ(r.meanPolarAngle_rad, PI / 4.0);
    EXPECT_DOUBLE_EQ(r.meanAzimuthalAngle_rad, PI);
    ASSERT_TRUE(r.writeFile(1000));
    const std::string written = readTextFile(folder / "run_ElectronResults.dat");
    for (const char* line : {"\n   Number of electron collisions     = 5000000000\n",
                             "\n   Mean number of collisions per electron  = 5e+06\n",
                             "\n   Mean polar angle of collision  (deg)    = 45\n",
                             "\n   Mean azimuthal angle of collision (deg) = 180\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
}

// With one collision of π and 1 rad, the mean polar angle prints as 180 and one radian as 57.2958.
TEST(ElectronResults, DegreeLinesUseTheTenDecimalFactor) {
    TestFolder folder;
    ElectronResults r;
    r.setup((folder / "run").string());
    r.totalPolarAngle_rad = PI;
    r.totalAzimuthalAngle_rad = 1.0;
    r.collisionCount = 1u;
    r.normalize(1, 20.0, 0.0);
    ASSERT_TRUE(r.writeFile(1));
    const std::string written = readTextFile(folder / "run_ElectronResults.dat");
    EXPECT_NE(written.find("(deg)    = 180\n"), std::string::npos) << written;
    EXPECT_NE(written.find("(deg) = 57.2958\n"), std::string::npos) << written;
}

// The parent folder does not exist, so writeFile returns false, creates no file and logs one error
// record.
TEST(ElectronResults, UnwritableFolderLeavesNoFileAndOneErrorRecord) {
    TestFolder folder;
    const std::string base = (folder / "missing" / "run").string();
    ElectronResults r = makeRun(base);
    LogCapture log;
    EXPECT_FALSE(r.writeFile(1000));
    EXPECT_FALSE(std::filesystem::exists(base + "_ElectronResults.dat"));
    EXPECT_EQ(
        countOccurrences(log.text(), "Error while opening output file: " + base + "_ElectronResults.dat\n"),
        1)
        << log.text();
}
