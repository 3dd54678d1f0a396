/*
 * Checks the compiled atomic data tables, starting with which atomic numbers have a non-zero line
 * energy, edge energy, ionisation energy or fluorescence yield. It also checks that each line
 * energy rises with Z and that the K lines stay below the K ionisation energy. Each table must
 * also equal, number for number, the CSV file in the source tree it was generated from.
 * CoverageCase pairs a look-up function with inclusive Z ranges, so one loop over elements
 * 1..kNumberOfElements checks every quantity alike.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "models/xray/AtomicDataTables.h"
#include "models/xray/EdgeEnergy.h"
#include "models/xray/FluorescenceYield.h"
#include "models/xray/IonizationEnergyElements.h"
#include "models/xray/XrayLine.h"

namespace {

struct CoverageCase {
    const char* name;
    std::function<double(int z)> lookUp;
    // A list of ranges lets a quantity with a gap, such as ionisation M5 at 57-83 and 90-92, be
    // described.
    std::vector<std::pair<int, int>> ranges;  // inclusive ranges of Z with a non-zero value
};

double line(int z, XrayLine l) {
    return getXrayLineEnergy_keV(static_cast<unsigned int>(z), l);
}

const std::vector<CoverageCase>& coverageCases() {
    // The function-local static builds the case list once, on first use.
    static const std::vector<CoverageCase> cases = {
        {"line Ka1", [](int z) { return line(z, kLineKa1); }, {{3, 92}}},
        {"line Ka2", [](int z) { return line(z, kLineKa2); }, {{3, 92}}},
        {"line Kb1", [](int z) { return line(z, kLineKb1); }, {{12, 92}}},
        {"line Kb2", [](int z) { return line(z, kLineKb2); }, {{31, 92}}},
        {"line La", [](int z) { return line(z, kLineLa); }, {{20, 92}}},
        {"line Lb1", [](int z) { return line(z, kLineLb1); }, {{20, 92}}},
        {"line Lb2", [](int z) { return line(z, kLineLb2); }, {{40, 92}}},
        {"line Lg", [](int z) { return line(z, kLineLg); }, {{40, 92}}},
        {"line Ma", [](int z) { return line(z, kLineMa); }, {{57, 95}}},
        {"edge K", [](int z) { return getEdgeEnergy<kSubshellK>(z); }, {{1, 95}}},
        {"edge L1", [](int z) { return getEdgeEnergy<kSubshellL1>(z); }, {{7, 95}}},
        {"edge L2", [](int z) { return getEdgeEnergy<kSubshellL2>(z); }, {{10, 92}}},
        {"edge L3", [](int z) { return getEdgeEnergy<kSubshellL3>(z); }, {{10, 92}}},
        {"edge M1", [](int z) { return getEdgeEnergy<kSubshellM1>(z); }, {{18, 92}}},
        {"edge M2", [](int z) { return getEdgeEnergy<kSubshellM2>(z); }, {{18, 92}}},
        {"edge M3", [](int z) { return getEdgeEnergy<kSubshellM3>(z); }, {{18, 92}}},
        {"edge M4", [](int z) { return getEdgeEnergy<kSubshellM4>(z); }, {{30, 92}}},
        {"edge M5", [](int z) { return getEdgeEnergy<kSubshellM5>(z); }, {{30, 92}}},
        {"edge N1", [](int z) { return getEdgeEnergy<kSubshellN1>(z); }, {{36, 92}}},
        {"ionisation K", [](int z) { return getIonizationEnergy_keV(z, kSubshellK); }, {{1, 96}}},
        {"ionisation L3", [](int z) { return getIonizationEnergy_keV(z, kSubshellL3); }, {{10, 96}}},
        {"ionisation M5",
         [](int z) { return getIonizationEnergy_keV(z, kSubshellM5); },
         {{57, 83}, {90, 92}}},
        {"yield K", [](int z) { return getFluorescenceYield(z, kSubshellK); }, {{3, 92}}},
        {"yield L3", [](int z) { return getFluorescenceYield(z, kSubshellL3); }, {{20, 92}}},
        {"yield M5", [](int z) { return getFluorescenceYield(z, kSubshellM5); }, {{57, 92}}},
    };
    return cases;
}

TEST(AtomicDataTables, ElementsWithAValue) {
    for (const CoverageCase& c : coverageCases()) {
        for (int z = 1; z <= kNumberOfElements; ++z) {
            bool expected = false;
            // z should have a value exactly when it lies in one of the case's ranges.
            for (const auto& range : c.ranges) expected = expected || (z >= range.first && z <= range.second);
            const double value = c.lookUp(z);
            // Exactly zero stands for "no data", and no value may be negative.
            EXPECT_EQ(value != 0.0, expected) << c.name << ", Z " << z << ": " << value;
            EXPECT_GE(value, 0.0) << c.name << ", Z " << z;
        }
    }
}

TEST(AtomicDataTables, LineEnergiesIncreaseWithAtomicNumber) {
    for (int l = 0; l < kNumberOfXrayLines; ++l) {
        double previous = 0.0;
        for (int z = 1; z <= kNumberOfElements; ++z) {
            const double energy = line(z, toXrayLine(l));
            // Elements without the line are skipped, so each listed element is compared with the
            // previous listed one and not with a zero from a gap.
            if (energy == 0.0) continue;
            EXPECT_GT(energy, previous) << xrayLineLabels[l] << ", Z " << z;
            previous = energy;
        }
    }
    for (int z = 3; z <= 92; ++z) {
        // An emission after a K vacancy cannot carry more energy than it took to make the vacancy,
        // so Ka1 and Kb2 stay below the K ionisation energy wherever they exist.
        EXPECT_LT(line(z, kLineKa1), getIonizationEnergy_keV(z, kSubshellK)) << z;
        EXPECT_LT(line(z, kLineKb2), getIonizationEnergy_keV(z, kSubshellK)) << z;
    }
}

// The compiled tables must hold exactly the numbers of the data files they were generated from.
void expectTableMatchesFile(const std::string& fileName, const double* table, int columns) {
    // The path starts at the source-directory macro, so the test reads the CSV files in the source
    // tree.
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/tools/atomic_data/" + fileName;
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::string lineText;
    // The first line is a header and is skipped.
    std::getline(file, lineText);
    int rows = 0;
    while (std::getline(file, lineText)) {
        std::stringstream row(lineText);
        std::string cell;
        std::getline(row, cell, ',');
        const int z = std::stoi(cell);
        // The first cell is Z, and rows must run 1, 2, 3 … with no gap because the table is read
        // at (Z - 1) * columns.
        ASSERT_EQ(z, rows + 1) << path;
        for (int c = 0; c < columns; ++c) {
            ASSERT_TRUE(std::getline(row, cell, ',')) << path << ", Z " << z;
            // The comparison is exact, so any changed digit in the file or the table fails.
            EXPECT_EQ(table[(z - 1) * columns + c], std::stod(cell))
                << path << ", Z " << z << ", column " << c;
        }
        ++rows;
    }
    // The row count must equal kNumberOfElements, so a truncated file fails as well.
    EXPECT_EQ(rows, kNumberOfElements) << path;
}

TEST(AtomicDataTables, MatchTheirDataFiles) {
    // Column counts: 9 lines, 10 edge subshells, 3 ionisation and 3 yield subshells; the edge
    // table is in eV, not keV.
    expectTableMatchesFile("line_energies_keV.csv", &xrayLineEnergy_keV[0][0], 9);
    expectTableMatchesFile("edge_energies_eV.csv", &subshellIonizationEnergy_eV[0][0], 10);
    expectTableMatchesFile("ionisation_energies_keV.csv", &ionizationEnergy_keV[0][0], 3);
    expectTableMatchesFile("fluorescence_yields.csv", &fluorescenceYield[0][0], 3);
}

}  // namespace
