#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DebugLog.h"
#include "TestFiles.h"
#include "models/xray/MacChantler2005.h"

namespace {

std::filesystem::path fixtureFolder() {
    // One private folder per test process: checkouts tested at the same time must not share files.
    static const TestFolder testFolder;
    const std::filesystem::path& folder = testFolder.path();
    return folder;
}

// One row of 184 fields: element Z has energy `energy` and MAC `mac * Z`.
std::string row(double energy_eV, double mac) {
    std::ostringstream out;
    for (int z = 1; z <= 92; ++z) out << (z > 1 ? "," : "") << energy_eV << "," << mac * z;
    return out.str();
}

std::filesystem::path writeTable(const std::string& name, const std::string& text) {
    const std::filesystem::path path = fixtureFolder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(MacChantler2005, ReadsRowsOf184FieldsAndInterpolatesLogLog) {
    LogCapture capture;
    const std::string text = "# a comment, with commas\n\n" + row(100.0, 10.0) + "\r\n" + row(150.0, 99.0) +
                             ",1\n" +                                     // 185 fields
                             row(150.0, 99.0).substr(4) + "\n" +          // 183 fields
                             "  " + row(200.0, 40.0) + "  \n" +           // blanks around the line
                             row(300.0, 1.0).replace(0, 3, "abc") + "\n"  // does not convert
                             + row(400.0, 20.0) + "\n";
    MacChantler2005 table;
    table.setDataFilepath(writeTable("rows.csv", text));
    ASSERT_TRUE(table.isDataLoaded());
    for (int z : {1, 29, 92}) {
        SCOPED_TRACE(z);
        EXPECT_DOUBLE_EQ(table.computeMac_cm2_g(0.100, z), 10.0 * z);
        EXPECT_DOUBLE_EQ(table.computeMac_cm2_g(0.050, z), 10.0 * z);  // below the first energy
        EXPECT_DOUBLE_EQ(table.computeMac_cm2_g(0.400, z), 20.0 * z);  // the last
        EXPECT_DOUBLE_EQ(table.computeMac_cm2_g(30.0, z), 20.0 * z);   // beyond the last
        EXPECT_DOUBLE_EQ(table.computeMac_cm2_g(0.200, z), 40.0 * z);  // a middle point
        // Halfway in ln E between two points: their geometric mean.
        EXPECT_NEAR(table.computeMac_cm2_g(std::sqrt(100.0 * 200.0) / 1000.0, z), 20.0 * z, 1e-9 * z);
        EXPECT_NEAR(table.computeMac_cm2_g(std::sqrt(200.0 * 400.0) / 1000.0, z), std::sqrt(800.0) * z,
                    1e-9 * z);
    }
    EXPECT_EQ(table.computeMac_cm2_g(1.0, 93), 0.0);
    EXPECT_EQ(table.computeMac_cm2_g(1.0, 0), 0.0);
    const std::string log = capture.text();
    EXPECT_NE(log.find("Skipped a row whose values do not convert to numbers, line 7 of"), std::string::npos);
    EXPECT_NE(log.find("No MAC Chantler (2005) for this atomic number: 93 return 0.0.\n"), std::string::npos);
}

// The first field (hydrogen's energy) written in other forms: a leading '+', a tiny number that
// underflows to 0, and forms that are no decimal number, whose rows are dropped whole.
TEST(MacChantler2005, NumberFormsOfTheFields) {
    struct Case {
        const char* field;
        bool kept;
    };
    const Case cases[] = {{"+150", true},   {"1.5e2", true}, {"+.15E+3", true}, {"1e-400", true},
                          {"+-150", false}, {"0x96", false}, {"inf", false},    {"1e400", false},
                          {"150e", false},  {"1.5.0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string changed = row(100.0, 1.0).replace(0, 3, c.field);
        MacChantler2005 table;
        table.setDataFilepath(
            writeTable("forms.csv", row(50.0, 5.0) + "\n" + changed + "\n" + row(1000.0, 3.0)));
        ASSERT_TRUE(table.isDataLoaded());
        // Copper's points are untouched by hydrogen's field: 1 x 29 at 100 eV only if the row stayed.
        EXPECT_NEAR(table.computeMac_cm2_g(0.1, 29),
                    c.kept ? 29.0 : 5.0 * 29 * std::pow(3.0 / 5.0, std::log(2.0) / std::log(20.0)), 1e-9);
    }
}

TEST(MacChantler2005, MissingFileIsRetriedAtTheNextLookUp) {
    LogCapture capture;
    const std::filesystem::path path = fixtureFolder() / "late.csv";
    std::filesystem::remove(path);
    MacChantler2005 table;
    table.setDataFilepath(path);
    EXPECT_EQ(table.computeMac_cm2_g(1.0, 29), 0.0);
    EXPECT_FALSE(table.isDataLoaded());
    EXPECT_NE(capture.text().find("Cannot open file for reading: \"" + path.string() + "\""),
              std::string::npos);

    writeTable("late.csv", row(100.0, 1.0) + "\n" + row(1000.0, 2.0) + "\n");
    EXPECT_DOUBLE_EQ(table.computeMac_cm2_g(1.0, 29), 58.0);
    EXPECT_TRUE(table.isDataLoaded());
}

TEST(MacChantler2005, FileWithoutDataRowsHasNoData) {
    MacChantler2005 table;
    table.setDataFilepath(writeTable("empty.csv", "# nothing\n1,2,3\n"));
    EXPECT_FALSE(table.isDataLoaded());
    EXPECT_EQ(table.computeMac_cm2_g(1.0, 29), 0.0);
}

TEST(MacChantler2005Element, EnergiesOutOfOrderAndZeroValues) {
    MacChantler2005Element element;
    EXPECT_EQ(element.interpolateMac_cm2_g(100.0), 0.0);
    element.addPoint(100.0, 10.0);
    element.addPoint(300.0, 30.0);
    element.addPoint(200.0, 20.0);
    element.addPoint(400.0, 0.0);
    // Out of order: the first interval from the start that holds E. A MAC of 0 is interpolated
    // linearly, not through its logarithm.
    EXPECT_NEAR(element.interpolateMac_cm2_g(250.0), 25.0, 1e-12);  // 100..300, not 200..400
    EXPECT_NEAR(element.interpolateMac_cm2_g(350.0), 5.0, 1e-12);   // 200..400
    EXPECT_EQ(element.interpolateMac_cm2_g(std::nan("")), 0.0);
}

TEST(MacChantler2005, ShippedTable) {
    MacChantler2005 table;
    table.setDataFilepath(std::filesystem::path("data") / "chantler2005" / "FFastMAC.csv");
    ASSERT_TRUE(table.isDataLoaded());
    EXPECT_NEAR(table.computeMac_cm2_g(8.047, 29), 50.0, 2.0);     // Cu K-alpha in copper
    EXPECT_NEAR(table.computeMac_cm2_g(1.4865, 13), 390.0, 30.0);  // Al K-alpha in aluminium
    // The edge: Cu K at 8979 eV.
    EXPECT_LT(table.computeMac_cm2_g(8.90, 29), 60.0);
    EXPECT_GT(table.computeMac_cm2_g(9.05, 29), 250.0);
}

// The top that set-up holds beam energies to is where the shipped table ends for the element that
// ends first: beyond it that element would repeat its last coefficient.
TEST(MacChantler2005, ShippedTableEndsAtItsTop) {
    std::ifstream file(std::filesystem::path("data") / "chantler2005" / "FFastMAC.csv");
    ASSERT_TRUE(file.is_open());
    std::vector<double> highest_eV(MacChantler2005::kLastAtomicNumber, 0.0);
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
        if (fields.size() != static_cast<std::size_t>(MacChantler2005::kFieldsPerRow)) continue;
        // Energy and coefficient per element: element z's energy is field 2 (z - 1).
        for (std::size_t z = 0; z < highest_eV.size(); ++z)
            highest_eV[z] = std::max(highest_eV[z], std::stod(fields[2 * z]));
    }
    EXPECT_NEAR(*std::min_element(highest_eV.begin(), highest_eV.end()),
                MacChantler2005::kHighestEnergy_keV * 1000.0, 1e-6);
}

TEST(MacChantler2005, FirstLookUpFromSeveralThreadsReadsOnce) {
    MacChantler2005 table;
    table.setDataFilepath(std::filesystem::path("data") / "chantler2005" / "FFastMAC.csv");
    std::vector<double> values(4, 0.0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < values.size(); ++i) {
        threads.emplace_back([&table, &values, i] { values[i] = table.computeMac_cm2_g(8.047, 29); });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_GT(values[0], 0.0);
    for (double value : values) EXPECT_EQ(value, values[0]);
}

}  // namespace
