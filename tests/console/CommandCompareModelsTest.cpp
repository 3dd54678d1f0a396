/*
 * Runs the console program once with "-c" for the whole suite and checks the CSV tables it writes
 * under Results/CompareModelsData in the program's folder. SetUpTestSuite starts the run and keeps
 * the ConsoleProgram and its ConsoleRun in static pointers that every test reads;
 * TearDownTestSuite frees them. Each test builds a name suffix, finds the file through file() and
 * parses it with readTable. It then checks file counts, headers and model values, reaching rows by
 * their position in kAtomicNumbers and kEnergies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/ConsoleProgram.h"

namespace {

using Row = std::vector<std::string>;

// A parsed table: the first line's cells as names, each later line's cells as numbers.
struct Table {
    bool wellFormed = true;  // every cell followed by ", ", every line ended by a line feed
    Row header;
    std::vector<std::vector<double>> rows;
};

// Splits the text on line feeds and each line on ", ", so "a, b, \n1, 2, \n" gives the header {a,
// b} and one row {1, 2}. Text after a line's last ", " is dropped, and std::stod throws on a cell
// that is not a number.
Table readTable(const std::filesystem::path& path) {
    Table table;
    const std::string text = readTextFile(path);
    // An empty file or a missing final line feed marks the table malformed, but whatever lines
    // there are are still parsed.
    if (text.empty() || text.back() != '\n') table.wellFormed = false;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // A line shorter than two letters, an empty one included, is malformed and still adds an
        // empty row.
        if (line.size() < 2 || line.compare(line.size() - 2, 2, ", ") != 0) table.wellFormed = false;
        Row cells;
        std::size_t cellStart = 0;
        for (std::size_t sep; (sep = line.find(", ", cellStart)) != std::string::npos; cellStart = sep + 2) {
            cells.push_back(line.substr(cellStart, sep - cellStart));
        }
        if (first) {
            table.header = cells;
            first = false;
        } else {
            std::vector<double> values;
            for (const std::string& c : cells) values.push_back(std::stod(c));
            table.rows.push_back(values);
        }
    }
    return table;
}

// One run of the whole command per test process: it writes some 440 files.
class CompareModelsCommand : public ::testing::Test {
  protected:
    // Passed to the run as QUILLON_COMPARE_BEAM_SAMPLES; each beam table is expected to hold
    // kBeamSamples + 1 rows, 11 here.
    static constexpr int kBeamSamples = 10;

    static void SetUpTestSuite() {
        console_ = new ConsoleProgram;
        run_ = new ConsoleRun(console_->run(
            {"-c"}, std::string("QUILLON_COMPARE_BEAM_SAMPLES=") + std::to_string(kBeamSamples)));
    }
    // The run is deleted before the program it came from.
    static void TearDownTestSuite() {
        delete run_;
        delete console_;
    }

    static std::filesystem::path folder() { return console_->folder() / "Results" / "CompareModelsData"; }
    static std::filesystem::path file(const std::string& suffix) {
        return folder() / ("CompareModels" + suffix + ".csv");
    }
    // Suffixes start with '_', so "_ElectronRange_Z79" reads CompareModels_ElectronRange_Z79.csv.
    // A missing file fails the expectation, and the test then goes on with an empty table.
    static Table table(const std::string& suffix) {
        const std::filesystem::path path = file(suffix);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        return readTable(path);
    }

    static ConsoleProgram* console_;
    static ConsoleRun* run_;
};

ConsoleProgram* CompareModelsCommand::console_ = nullptr;
ConsoleRun* CompareModelsCommand::run_ = nullptr;

// The order matters: the tests reach a row by its index, so rows[2] is copper (Z 29).
const std::vector<int> kAtomicNumbers = {6, 13, 29, 40, 47, 60, 79, 92};
// Likewise rows[3] of an energy table is 20 keV.
const std::vector<int> kEnergies = {1, 5, 10, 20, 30, 40, 50, 100, 200, 300, 400, 500};

}  // namespace

TEST_F(CompareModelsCommand, WritesEveryTableInTheProgramFolder) {
    EXPECT_EQ(run_->status, 0) << run_->err;
    EXPECT_EQ(run_->err, "");
    // Started from another folder: the tables go below the program's own folder.
    EXPECT_FALSE(std::filesystem::exists(console_->folder() / "elsewhere" / "Results"));

    std::map<std::string, int> counts;
    std::size_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        const std::string name = entry.path().filename().string();
        // ASSERT ends the whole test at the first name that does not start with "CompareModels_".
        ASSERT_EQ(name.rfind("CompareModels_", 0), 0u) << name;
        ASSERT_EQ(entry.path().extension(), ".csv");
        // 14 is the length of "CompareModels_", so the key runs up to the next '_'. A name without
        // one keeps its ".csv", which is why the mean ionization potential counts under
        // "MeanIonizationPotential.csv".
        const std::size_t end = name.find_first_of("_", 14);
        ++counts[name.substr(14, end - 14)];
        ++total;
        const Table t = readTable(entry.path());
        EXPECT_TRUE(t.wellFormed) << name;
        EXPECT_FALSE(t.rows.empty()) << name;
        for (const std::vector<double>& row : t.rows) EXPECT_EQ(row.size(), t.header.size()) << name;
    }
    // ElectronCrossSection holds 8 totals, 8 screenings and 8 × 12 angle tables. The 18
    // characteristic files are 8 K1, 7 L3 (every Z but 6) and 3 M5 (Z 60, 79, 92).
    const std::map<std::string, int> expected = {
        {"ElectronCrossSection", 8 + 8 + 96},
        {"ElectronRange", 8},
        {"MeanIonizationPotential.csv", 1},
        {"RegionEnergyLoss", 96},
        {"XrayMassAbsorptionCoefficient", 8},
        {"XrayFluorescenceYield", 9},
        {"XrayLineEnergy", 9},
        {"XrayRelativeIntensity", 9},
        {"XraySubshellEnergy", 9},
        {"XrayCrossSectionBremstrahlung", 96},
        {"XrayCrossSectionCharacteristic", 18},
        // 73 files; rotation 0 and 45 at tilt 0 and 45 repeat names of the tilt groups.
        {"BeamElectronDistribution", 6 + 11 + 11 + 17 + 17 + 7},
    };
    EXPECT_EQ(counts, expected);
    // 112 + 8 + 1 + 96 + 8 + 4 × 9 + 96 + 18 + 69 = 444.
    EXPECT_EQ(total, 444u);
}

TEST_F(CompareModelsCommand, ElectronTablesHoldTheModelValues) {
    const Table total = table("_ElectronCrossSection_Total_Z6");
    EXPECT_EQ(total.header, (Row{"Electron Energy (keV)", "MottBrowning (A2)", "MottBrowningOptimized (A2)",
                                 "MottVeltanMorvel (A2)"}));
    ASSERT_EQ(total.rows.size(), kEnergies.size());
    EXPECT_EQ(total.rows[0][0], 1.0);
    // At 1 keV the plain and optimized Browning columns must be equal, not just close.
    EXPECT_NEAR(total.rows[0][1], 0.558, 0.0005);
    EXPECT_EQ(total.rows[0][1], total.rows[0][2]);

    const Table screening = table("_ElectronCrossSection_Screening_Z29");
    EXPECT_EQ(screening.header, (Row{"Electron Energy (keV)", "HenocMaurice", "HenocMauriceOptimized"}));
    ASSERT_EQ(screening.rows.size(), kEnergies.size());
    // Row 3 is 20 keV: 0.0034 · 29^0.67 / 20, checked to a relative 1e-5.
    EXPECT_NEAR(screening.rows[3][1], 0.0034 * std::pow(29.0, 0.67) / 20.0, 1e-5 * screening.rows[3][1]);

    const Table potential = table("_MeanIonizationPotential");
    EXPECT_EQ(potential.header, (Row{"Atomic Number", "JoyLuo", "JoyLuoOptimized"}));
    ASSERT_EQ(potential.rows.size(), kAtomicNumbers.size());
    EXPECT_EQ(potential.rows[0][0], 6.0);
    EXPECT_EQ(potential.rows[0][1], 0.069);
    EXPECT_NEAR(potential.rows[2][1], 0.314, 0.0005);

    const Table range = table("_ElectronRange_Z79");
    ASSERT_EQ(range.rows.size(), kEnergies.size());
    for (const std::vector<double>& row : range.rows) EXPECT_NEAR(row[1], row[2], 1e-5 * row[1]);

    for (const int Z : kAtomicNumbers) {
        for (const int E : kEnergies) {
            const std::string name =
                "_ElectronCrossSection_Angle_Z" + std::to_string(Z) + "_E" + std::to_string(E) + "keV";
            SCOPED_TRACE(name);
            const Table angle = table(name);
            EXPECT_EQ(angle.header,
                      (Row{"Random Number", "Rutherford (rad)", "Browning (rad)", "Veltan (rad)"}));
            // The angle column starts at 0 and ends above 1, over 202 rows.
            ASSERT_EQ(angle.rows.size(), 202u);
            EXPECT_EQ(angle.rows.front()[0], 0.0);
            EXPECT_GT(angle.rows.back()[0], 1.0);
            // From 30 keV up the Rutherford and Veltan columns must be equal. The ASSERT ends the
            // test at the first row that differs, so later tables go unchecked.
            if (E >= 30) {
                for (const std::vector<double>& row : angle.rows) ASSERT_EQ(row[1], row[3]);
            }
        }
    }
}

TEST_F(CompareModelsCommand, EnergyLossGridRunsPastTheBeamEnergy) {
    // Row counts per beam energy for copper; each grid starts at 0.001 keV and ends at or above
    // the beam energy.
    const std::map<int, std::size_t> rowCounts = {{1, 31}, {20, 45}, {500, 58}};
    for (const auto& [E, rows] : rowCounts) {
        const Table loss = table("_RegionEnergyLoss_Z29_E" + std::to_string(E) + "keV");
        EXPECT_EQ(loss.header, (Row{"Energy (keV)", "BetheJoyLuo (keV/A)", "BetheJoyLuoOptimized (keV/A)",
                                    "Bethe (keV/A)", "BetheRelativistic (keV/A)",
                                    "BetheJoyLuokVeltan (keV/A)", "BetheJoyLuoMonsel (keV/A)"}));
        ASSERT_EQ(loss.rows.size(), rows);
        EXPECT_EQ(loss.rows.front()[0], 0.001);
        EXPECT_GE(loss.rows.back()[0], E);
        // Above a few keV every model loses energy.
        for (const std::vector<double>& row : loss.rows) {
            // The two BetheJoyLuo columns must agree exactly in every row.
            EXPECT_EQ(row[1], row[2]);
            if (row[0] > 5.0) {
                for (std::size_t c = 1; c < row.size(); ++c) EXPECT_LT(row[c], 0.0) << "column " << c;
            }
        }
    }
    // At 20 keV the grid's last energy is about 25.1 keV, past the beam energy.
    EXPECT_NEAR(table("_RegionEnergyLoss_Z29_E20keV").rows.back()[0], 25.1, 0.05);
}

TEST_F(CompareModelsCommand, XrayTablesFollowTheAtomicData) {
    const Table mac = table("_XrayMassAbsorptionCoefficient_Z29");
    EXPECT_EQ(mac.header, (Row{"X-ray Energy (keV)", "Henke", "Heinrich (1966) data",
                               "Heinrich (1987) parameterization", "Chantler (2005)"}));
    // The absorption grid has 1000 energies, from 0.001 keV up to about 493 keV.
    ASSERT_EQ(mac.rows.size(), 1000u);
    EXPECT_EQ(mac.rows.front()[0], 0.001);
    EXPECT_NEAR(mac.rows.back()[0], 493.0, 1.0);

    const std::vector<std::string> lines = {"Ka1", "Ka2", "Kb1", "Kb2", "La", "Lb1", "Lb2", "Lg", "Ma"};
    for (const std::string& line : lines) {
        EXPECT_EQ(table("_XrayLineEnergy_" + line).rows.size(), kAtomicNumbers.size()) << line;
        EXPECT_EQ(table("_XrayRelativeIntensity_" + line).header, (Row{"Atomic Number", "quillon data"}));
    }
    // Row 2 is Z 29, copper, whose Ka1 line lies near 8.05 keV.
    EXPECT_NEAR(table("_XrayLineEnergy_Ka1").rows[2][1], 8.05, 0.01);  // Cu Ka1

    const std::vector<std::string> subshells = {"K1", "L1", "L2", "L3", "M1", "M2", "M3", "M4", "M5"};
    for (const std::string& s : subshells) {
        SCOPED_TRACE(s);
        const Table energy = table("_XraySubshellEnergy_" + s);
        EXPECT_EQ(energy.header, (Row{"Atomic Number", "quillon data old", "quillon data"}));
        ASSERT_EQ(energy.rows.size(), kAtomicNumbers.size());
        // Only these three subshells carry data; the others' energies and yields must be exactly
        // zero.
        const bool hasData = s == "K1" || s == "L3" || s == "M5";
        for (const std::vector<double>& row : energy.rows) {
            EXPECT_EQ(row[1], row[2]);
            if (!hasData) {
                EXPECT_EQ(row[1], 0.0);
            }
        }
        const Table yield = table("_XrayFluorescenceYield_" + s);
        for (const std::vector<double>& row : yield.rows) {
            if (!hasData) {
                EXPECT_EQ(row[1], 0.0);
            }
        }
    }
    EXPECT_NEAR(table("_XraySubshellEnergy_K1").rows[2][1], 8.98, 0.01);  // Cu K edge

    // Characteristic cross sections only where the subshell has an ionisation energy.
    std::set<std::string> characteristic;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        const std::string name = entry.path().filename().string();
        if (name.find("_XrayCrossSectionCharacteristic_") != std::string::npos) characteristic.insert(name);
    }
    std::set<std::string> expected;
    for (const int Z : kAtomicNumbers) {
        const std::string prefix = "CompareModels_XrayCrossSectionCharacteristic_Z" + std::to_string(Z) + "_";
        expected.insert(prefix + "K1.csv");
        // Carbon gets no L3 table and only Z 60 and above get M5, matching the subshells that have
        // an ionization energy.
        if (Z != 6) expected.insert(prefix + "L3.csv");
        if (Z >= 60) expected.insert(prefix + "M5.csv");
    }
    EXPECT_EQ(characteristic, expected);
    const Table ionization = table("_XrayCrossSectionCharacteristic_Z29_K1");
    EXPECT_EQ(ionization.header,
              (Row{"Electron Energy (keV)", "Overvoltage", "Casnati 1982 (A2)", "Bote 2006 (A2)"}));
    ASSERT_EQ(ionization.rows.size(), kEnergies.size());
    for (const std::vector<double>& row : ionization.rows) {
        // Below an overvoltage of 1 both cross sections are zero; at or above it both are
        // positive.
        if (row[1] < 1.0) {
            EXPECT_EQ(row[2], 0.0);
            EXPECT_EQ(row[3], 0.0);
        } else {
            EXPECT_GT(row[2], 0.0);
            EXPECT_GT(row[3], 0.0);
        }
    }
}

TEST_F(CompareModelsCommand, BremsstrahlungTableHasOneRowPerPhotonEnergyAndAngle) {
    const std::map<int, std::size_t> photonEnergies = {{1, 21}, {5, 21}, {10, 20}, {100, 20}, {500, 21}};
    for (const auto& [E, count] : photonEnergies) {
        const Table brems = table("_XrayCrossSectionBremstrahlung_Z79_E" + std::to_string(E) + "keV");
        EXPECT_EQ(brems.header, (Row{"X-ray energy (keV)", "Theta (rad)", "ModifiedBetheHeitler (A2/srkeV)",
                                     "KirkpatrickWiedman (A2/srkeV)", "Ding (A2/srkeV)"}));
        // Each photon energy is paired with 201 angles, the angle changing fastest. Row 200 is
        // therefore the last angle of the first energy, at π.
        ASSERT_EQ(brems.rows.size(), count * 201) << E;
        EXPECT_EQ(brems.rows[0][1], 0.0);
        EXPECT_NEAR(brems.rows[200][1], 3.14159, 1e-5);
        // The last photon energy lies a rounding error below E; written to six digits it is E.
        EXPECT_LE(brems.rows.back()[0], E);
        for (const std::vector<double>& row : brems.rows) {
            for (std::size_t c = 2; c < 5; ++c) ASSERT_GE(row[c], 0.0);
        }
    }
}

TEST_F(CompareModelsCommand, BeamSamplesFollowTheBeamSettings) {
    for (const char* diameter : {"-1", "0"}) {
        const Table beam = table(std::string("_BeamElectronDistribution_db") + diameter + "A");
        EXPECT_EQ(beam.header, (Row{"X (A)", "Y (A)", "Z (A)"}));
        // Diameters -1 and 0 are both expected to put every sample at the origin.
        ASSERT_EQ(beam.rows.size(), kBeamSamples + 1u);
        for (const std::vector<double>& row : beam.rows) EXPECT_EQ(row, (std::vector<double>{0.0, 0.0, 0.0}));
    }
    const Table position = table("_BeamElectronDistribution_P50A");
    ASSERT_EQ(position.rows.size(), kBeamSamples + 1u);
    for (const std::vector<double>& row : position.rows) {
        // At position 50 Å, X and Y stay within 30 Å of 50 and Z stays 0.
        EXPECT_NEAR(row[0], 50.0, 30.0);
        EXPECT_NEAR(row[1], 50.0, 30.0);
        EXPECT_EQ(row[2], 0.0);
    }
    // A beam along the surface reaches the sampler's guard; its files are still complete.
    for (const char* name : {"_T90deg_P0deg", "_T-90deg_P0deg", "_T90deg_P45deg", "_T-90deg_P45deg",
                             "_T180deg_P0deg", "_T45deg_P405deg", "_T0deg_P-405deg"}) {
        const Table beam = table("_BeamElectronDistribution" + std::string(name));
        ASSERT_EQ(beam.rows.size(), kBeamSamples + 1u) << name;
        for (const std::vector<double>& row : beam.rows) {
            for (const double v : row) EXPECT_TRUE(std::isfinite(v)) << name;
        }
    }
}
