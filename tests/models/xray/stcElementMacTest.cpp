/*
 * Tests the per-element mass absorption coefficient tables. Fixture binary files hold a header
 * (Emin, Emax, point count, log step) followed by energy/coefficient pairs. They are read through
 * readFile or bReadFile and then queried by energy. The checks cover interpolation and clamping at
 * the ends, the index derived from the step, header ranges widened to the points, degenerate
 * steps, empty and single-point tables, bad or missing files and their log records, the text
 * format, and the shipped tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "TestFiles.h"
#include "models/xray/stcElementMac.h"

namespace {

// The static folder is made on the first call and shared by every test, so a later write under the
// same name replaces the earlier file.
std::filesystem::path fixtureFolder() {
    // One private folder per test process: checkouts tested at the same time must not share files.
    static const TestFolder testFolder;
    const std::filesystem::path& folder = testFolder.path();
    return folder;
}

void putLittleEndian(std::string& bytes, std::uint32_t word) {
    // The low byte is written first, so the file is little-endian whatever the host order; for
    // example, a count of 4 becomes the bytes 04 00 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
}
void putFloat(std::string& bytes, float value) {
    std::uint32_t word;
    // The float's bit pattern is copied into a word so it can be written byte by byte.
    std::memcpy(&word, &value, sizeof word);
    putLittleEndian(bytes, word);
}

// A binary table with `count` in its header and the given points (maybe fewer).
std::filesystem::path writeBinary(const std::string& name, float emin, float emax, std::int32_t count,
                                  float step, const std::vector<stcMacPoint>& points) {
    std::string bytes;
    putFloat(bytes, emin);
    putFloat(bytes, emax);
    // The count is written unchanged even when it disagrees with the points that follow, which the
    // truncated and huge fixtures rely on.
    putLittleEndian(bytes, static_cast<std::uint32_t>(count));
    putFloat(bytes, step);
    for (const stcMacPoint& p : points) {
        putFloat(bytes, p.energy_eV);
        putFloat(bytes, p.mac_cm2_g);
    }
    const std::filesystem::path path = fixtureFolder() / name;
    // The temporary stream is closed, and so flushed, at the end of this statement, before the
    // path is handed back for reading.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Four points spaced by ln 2 (100, 200, 400, 800 eV).
const std::vector<stcMacPoint> kPoints = {
    {100.0f, 1000.0f}, {200.0f, 300.0f}, {400.0f, 100.0f}, {800.0f, 50.0f}};
// This is the natural log of 2, the ratio between neighbouring energies in kPoints, so point i
// sits at ln Emin + i·kStep.
const float kStep = static_cast<float>(std::log(2.0));

TEST(stcElementMac, BinaryTableLookUps) {
    stcElementMac table;
    ASSERT_TRUE(table.readFile(29, true, writeBinary("four.mhb", 100.0f, 800.0f, 4, kStep, kPoints)));
    EXPECT_EQ(table.getAtomicNumber(), 29);
    EXPECT_EQ(table.getPoints().size(), 4u);
    EXPECT_FLOAT_EQ(table.getLnEmin(), static_cast<float>(std::log(100.0)));

    EXPECT_EQ(table.getMac_cm2_g(100.0), 1000.0);  // exactly Emin: the first point
    EXPECT_EQ(table.getMac_cm2_g(50.0), 1000.0);
    EXPECT_EQ(table.getMac_cm2_g(800.0), 50.0);  // Emax and beyond: the last point
    EXPECT_EQ(table.getMac_cm2_g(5000.0), 50.0);
    // 150 eV is halfway from 100 to 200 eV, giving 1000 + 0.5·(300 − 1000) = 650; 700 eV is three
    // quarters of the way from 400 to 800 eV, giving 100 + 0.75·(50 − 100) = 62.5.
    EXPECT_NEAR(table.getMac_cm2_g(150.0), 650.0, 1e-9);  // linear in energy between two points
    EXPECT_NEAR(table.getMac_cm2_g(300.0), 200.0, 1e-9);
    EXPECT_NEAR(table.getMac_cm2_g(700.0), 62.5, 1e-9);

    // The expected indices follow floor((ln E − ln Emin)/step), kept to the last interval. 250 eV
    // gives ln 2.5 / ln 2 ≈ 1.32, so index 1; 800 eV gives 3, which is held at 2.
    EXPECT_EQ(table.getIndex(100.0), 0);
    EXPECT_EQ(table.getIndex(800.0), 2);
    EXPECT_EQ(table.getIndex(250.0), 1);
    EXPECT_EQ(table.getIndex(799.0), 2);
}

TEST(stcElementMac, HeaderRangeWidensToThePointsAndOddTablesStayInside) {
    stcElementMac table;
    ASSERT_TRUE(table.readFile(13, true, writeBinary("wide.mhb", 150.0f, 500.0f, 4, kStep, kPoints)));
    // The header says 150–500 eV, but the reported range follows the points, 100–800 eV.
    EXPECT_EQ(table.getEmin_eV(), 100.0f);
    EXPECT_EQ(table.getEmax_eV(), 800.0f);

    // Two points of equal energy: 0 between them.
    std::vector<stcMacPoint> equal = kPoints;
    equal[1].energy_eV = 100.0f;
    ASSERT_TRUE(table.readFile(13, true, writeBinary("equal.mhb", 100.0f, 800.0f, 4, kStep, equal)));
    // The step still gives index 0 for 150 eV (ln 1.5 / ln 2 ≈ 0.58), and that index now names the
    // zero-width interval between the two 100 eV points.
    EXPECT_EQ(table.getMac_cm2_g(150.0), 0.0);

    // A step of 0, or one that does not fit the points: never outside the points.
    ASSERT_TRUE(table.readFile(13, true, writeBinary("flat.mhb", 100.0f, 800.0f, 4, 0.0f, kPoints)));
    // With a zero step, -1 is reported and the lookup gives the first point's value.
    EXPECT_EQ(table.getIndex(300.0), -1);
    EXPECT_EQ(table.getMac_cm2_g(300.0), 1000.0);
    ASSERT_TRUE(table.readFile(13, true, writeBinary("tiny.mhb", 100.0f, 800.0f, 4, 1e-6f, kPoints)));
    // The tiny step puts 300 eV about 1.1 million steps past Emin (ln 3 / 1e-6). The expected
    // result is the last point's 50, not an extrapolation from the last interval.
    EXPECT_EQ(table.getMac_cm2_g(300.0), 50.0);
    ASSERT_TRUE(table.readFile(13, true, writeBinary("negative.mhb", 100.0f, 800.0f, 4, -1e-6f, kPoints)));
    // A negative step behaves like a zero step: index -1 and the first point's value.
    EXPECT_EQ(table.getIndex(300.0), -1);
    EXPECT_EQ(table.getMac_cm2_g(300.0), 1000.0);

    // No points: 0.
    ASSERT_TRUE(table.readFile(13, true, writeBinary("none.mhb", 100.0f, 800.0f, 0, kStep, {})));
    // A count of 0 with no points still reads successfully. An empty table gives 0 at any energy,
    // while the single-point table below gives its one value everywhere.
    EXPECT_FALSE(table.hasPoints());
    EXPECT_EQ(table.getMac_cm2_g(300.0), 0.0);
    ASSERT_TRUE(table.readFile(13, true, writeBinary("one.mhb", 100.0f, 800.0f, 1, kStep, {kPoints[0]})));
    EXPECT_EQ(table.getMac_cm2_g(300.0), 1000.0);
}

TEST(stcElementMac, BadFilesLeaveNoPointsAndAMissingFileChangesNothing) {
    LogCapture capture;
    stcElementMac table;
    ASSERT_TRUE(table.readFile(29, true, writeBinary("good.mhb", 100.0f, 800.0f, 4, kStep, kPoints)));

    const std::filesystem::path missing = fixtureFolder() / "missing.mhb";
    std::filesystem::remove(missing);
    // A file that cannot be opened makes the read fail but keeps the four points already loaded,
    // and its quoted path is logged.
    EXPECT_FALSE(table.readFile(29, true, missing));
    EXPECT_EQ(table.getPoints().size(), 4u);
    EXPECT_NE(capture.text().find("Cannot open file: \"" + missing.string() + "\""), std::string::npos);

    const std::filesystem::path truncated = writeBinary("truncated.mhb", 100.0f, 800.0f, 40, kStep, kPoints);
    // The header claims 40 points but only 4 follow. Unlike the missing file, this failure clears
    // the old points.
    EXPECT_FALSE(table.readFile(29, true, truncated));
    EXPECT_FALSE(table.hasPoints());
    EXPECT_EQ(table.getMac_cm2_g(300.0), 0.0);
    EXPECT_NE(capture.text().find("File shorter than its point count 40: \"" + truncated.string() + "\""),
              std::string::npos);

    ASSERT_TRUE(table.readFile(29, true, writeBinary("good.mhb", 100.0f, 800.0f, 4, kStep, kPoints)));
    // A count of 0x7FFFFFFF claims about 2.1 billion pairs, roughly 17 GB. The read must fail and
    // leave no points.
    EXPECT_FALSE(
        table.readFile(29, true, writeBinary("huge.mhb", 100.0f, 800.0f, 0x7FFFFFFF, kStep, kPoints)));
    EXPECT_FALSE(table.hasPoints());

    std::vector<stcMacPoint> garbled = kPoints;
    garbled[2].mac_cm2_g = std::nanf("");
    // One NaN coefficient in an otherwise complete file makes the whole read fail.
    EXPECT_FALSE(table.readFile(29, true, writeBinary("nan.mhb", 100.0f, 800.0f, 4, kStep, garbled)));
    EXPECT_FALSE(table.hasPoints());

    const std::filesystem::path header = fixtureFolder() / "header.mhb";
    std::ofstream(header, std::ios::binary) << "abc";
    // Three bytes are shorter than the 16-byte header of four 4-byte fields.
    EXPECT_FALSE(table.readFile(29, true, header));
    EXPECT_FALSE(table.hasPoints());

    // No table is read for atomic number 93 or 0, and 93 is named in the log.
    EXPECT_FALSE(table.bReadFile(93, true));
    EXPECT_FALSE(table.bReadFile(0, false));
    EXPECT_NE(capture.text().find("No data for atomic number 93\n"), std::string::npos);
}

TEST(stcElementMac, TextTable) {
    const std::filesystem::path folder = fixtureFolder() / "text";
    std::filesystem::create_directories(folder / "data" / "MACHenke");
    // The text table is named from the element symbol as written; the binary name is lower case.
    const std::filesystem::path path = stcElementMac::getFilePath(folder, 29, false);
    EXPECT_EQ(path.filename(), "Cu_MacHenke_eV.txt");
    EXPECT_EQ(stcElementMac::getFilePath(folder, 29, true).filename(), "cu_eV.mhb");
    // The same header and points as the binary fixtures, separated by tabs, with a blank line
    // after the header.
    std::ofstream(path) << "1.000000e+02\t8.000000e+02\t4\t6.931472e-01\n\n"
                           "1.000000e+02\t1.000000e+03\n2.000000e+02\t3.000000e+02\n"
                           "4.000000e+02\t1.000000e+02\n8.000000e+02\t5.000000e+01\n";
    stcElementMac table;
    ASSERT_TRUE(table.bReadFile(29, false, folder));
    EXPECT_EQ(table.getPoints().size(), 4u);
    EXPECT_NEAR(table.getMac_cm2_g(150.0), 650.0, 1e-9);
    EXPECT_EQ(table.getMac_cm2_g(800.0), 50.0);

    // The header's count of 4 is met by only two pairs, so the read fails and no points are left.
    std::ofstream(path) << "1.0\t800\t4\t0.69\n\n100\t1000\n200\t300\n";
    EXPECT_FALSE(table.bReadFile(29, false, folder));
    EXPECT_FALSE(table.hasPoints());
}

// Henke's source points around the Cu K and L3 edges (E eV, f2), converted as the generator does.
double sourceMac(double energy_eV, double f2) {
    // Converts a Henke f2 to a mass absorption coefficient as 2·rₑ·λ·N_A·f2/A, with λ = hc/E in cm
    // and A = 63.546 g/mol for copper.
    const double re_cm = 2.8179403262e-13, hc_eV_cm = 1.2398419843320026e-4, avogadro = 6.02214076e23;
    return 2.0 * re_cm * (hc_eV_cm / energy_eV) * avogadro * f2 / 63.546;
}
double sourceLogLog(double e, double e0, double f0, double e1, double f1) {
    const double m0 = sourceMac(e0, f0), m1 = sourceMac(e1, f1);
    // Log–log interpolation between the two source points makes the expected value follow the
    // source curve rather than the table's grid.
    return std::exp(std::log(m0) + std::log(e / e0) / std::log(e1 / e0) * std::log(m1 / m0));
}

TEST(stcElementMac, ShippedCopperTableKeepsItsEdges) {
    stcElementMac table;
    ASSERT_TRUE(table.bReadFile(29, true));
    // Just outside one grid step from each edge, below and above.
    const double below = 1.0 - 0.002, above = 1.0 + 0.002;
    struct Case {
        const char* name;
        double e, e0, f0, e1, f1;
    };
    const Case cases[] = {
        {"K below", 8978.8 * below, 8862.16, 0.507876, 8978.80, 0.495545},
        {"K above", 8979.0 * above, 8979.0, 3.85305, 9005.50, 3.83652},
        {"L3 below", 932.4 * below, 922.628, 2.25909, 932.400, 2.14991},
        {"L3 above", 932.6 * above, 932.600, 18.4786, 937.551, 18.2953},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ratio must stay within 1% on both sides, so the jump across each edge has to survive
        // in the shipped table.
        EXPECT_NEAR(table.getMac_cm2_g(c.e) / sourceLogLog(c.e, c.e0, c.f0, c.e1, c.f1), 1.0, 0.01);
    }
    EXPECT_NEAR(table.getMac_cm2_g(8047.0), 50.0, 2.0);
}

// The top that set-up holds beam energies to is where every shipped table ends.
TEST(stcElementMac, ShippedTablesEndAtTheirTop) {
    // Every atomic number from the first served to the last must load and end at
    // kHighestEnergy_keV converted to eV, within 0.01 eV.
    for (int z = stcElementMac::kFirstAtomicNumber; z <= stcElementMac::kLastAtomicNumber; ++z) {
        SCOPED_TRACE(z);
        stcElementMac table;
        ASSERT_TRUE(table.bReadFile(z, true));
        EXPECT_NEAR(table.getEmax_eV(), stcElementMac::kHighestEnergy_keV * 1000.0, 0.01);
    }
}

}  // namespace
