/*
 * Checks the files XraySpectraResults::writeFiles produces for a two-region specimen. It covers
 * their names and count, content against a golden copy, channel energies, info lines, and
 * behaviour when a file cannot be opened or a region pointer is null. The fixture fills every
 * region, atom and specimen spectrum with four channels of distinct values, so each number in a
 * file shows which source it came from. writeAll passes 1000 trajectories and the specimen's own
 * region list; tests needing other inputs call writeFiles directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "GoldenFile.h"
#include "TestFiles.h"
#include "geometry/Microscope.h"
#include "options/SimulationParameters.h"
#include "results/Specimen.h"
#include "results/XraySpectraResults.h"

namespace {

// Values 1 + base, 2 + base, ... over n channels.
void fillSpectrum(stcVec<>& spectrum, int n, double base) {
    // Base 10 over 4 channels gives 11, 12, 13, 14.
    spectrum.create(n);
    for (int k = 0; k < n; ++k) spectrum[k] = base + k + 1;
}

// Two regions, Cu and Si-Cu, with four-channel spectra whose values tell them apart.
class XraySpectraFiles : public ::testing::Test {
  protected:
    // The specimen starts with two regions; region 0 is pure Cu, and region 1 is Cu added before
    // Si.
    XraySpectraFiles() : specimen(2) {
        microscope.update();
        parameters.numberEnergyWindows = 64;
        parameters.numberLayersZ = 32;
        parameters.setMaximumEnergy_keV(10.0);
        results.setBaseFilename((folder / "run").string());
        specimen.getRegion(0).addElement(29, 1.0);
        specimen.getRegion(1).addElement(29, 0.25);
        specimen.getRegion(1).addElement(14, 0.75);
        for (int r = 0; r < 2; ++r) {
            Region& region = specimen.getRegion(r);
            region.update();
            // Region 1's z step is twice region 0's: 25 Å against 12.5 Å.
            region.setVoxelSteps_A({10.0, 10.0, 12.5 * (r + 1)});
            for (int k = 0; k < Region::kSpectrumCount; ++k)
                fillSpectrum(region.getSpectrum(static_cast<Region::Spectrum>(k)), 4, 100.0 * r + 10.0 * k);
            for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
                AtomXrayResults& xray = region.getAtom(a).getXrayResults();
                // Atom bases are 1000 (r + 1) + 100 a, plus 0, 10 and 20 for the emitted, detected
                // and broadened line spectra.
                fillSpectrum(xray.getEmittedLineSpectrum(), 4, 1000.0 * (r + 1) + 100.0 * a);
                fillSpectrum(xray.getDetectedLineSpectrum(), 4, 1000.0 * (r + 1) + 100.0 * a + 10.0);
                fillSpectrum(xray.getDetectedBroadenedLineSpectrum(), 4, 1000.0 * (r + 1) + 100.0 * a + 20.0);
            }
        }
        for (int k = 0; k < Specimen::kSpectrumCount; ++k)
            fillSpectrum(specimen.getSpectrum(static_cast<Specimen::Spectrum>(k)), 4, 0.5 * k);
    }

    void writeAll() {
        results.writeFiles(1000, specimen.getNumberOfRegions(), microscope, microscope.detector, parameters,
                           specimen, specimen.getRegions());
    }
    std::string read(const std::string& suffix) const { return readTextFile(folder / ("run" + suffix)); }
    bool exists(const std::string& suffix) const {
        return std::filesystem::exists(folder / ("run" + suffix));
    }

    TestFolder folder;
    Microscope microscope;
    SimulationParameters parameters;
    Specimen specimen;
    XraySpectraResults results;
};

// The files in writing order, with the region index where the name has one.
const char* const kSpecimenFiles[] = {"_SpectraSpecimenInfo.dat", "_SpectraSpecimen.csv",
                                      "_SpectraSpecimenEmittedDetected.csv", "_SimulatedSpectraSpecimen.csv"};
// Seven files per region. The atom line files put the index straight after "Region", while the
// others put an underscore before it.
std::vector<std::string> regionFiles(int i) {
    const std::string n = std::to_string(i);
    return {"_SpectraRegionInfo_" + n + ".dat",
            "_SpectraDetectedRegion_" + n + ".csv",
            "_SpectraEmittedDetectedRegion_" + n + ".csv",
            "_SpectraPerElectron_1_srkeV_Region_" + n + ".csv",
            "_SpectraAtomPerElectronLines_1_srkeV_Region" + n + ".csv",
            "_SpectraAtomDetectedLines_Region" + n + ".csv",
            "_SpectraAtomEmittedDetectedLines_Region" + n + ".csv"};
}

}  // namespace

// Every expected file must exist and be logged under its full name. The folder must hold nothing
// else, and no file may use '\r'. The files, concatenated under "==> run" headers, must match the
// golden text.
TEST_F(XraySpectraFiles, EveryFileMatchesTheGoldenCopy) {
    LogCapture log;
    writeAll();
    std::string all;
    std::vector<std::string> names(std::begin(kSpecimenFiles), std::end(kSpecimenFiles));
    for (int i = 0; i < 2; ++i)
        for (const std::string& name : regionFiles(i)) names.push_back(name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(exists(name));
        EXPECT_TRUE(log.contains("XrayResults output file is: " + results.getBaseFilename() + name));
        all += "==> run" + name + "\n" + read(name);
    }
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        written.insert(entry.path().filename().string());
    // Equal sizes mean no extra file was written.
    EXPECT_EQ(written.size(), names.size());
    EXPECT_EQ(all.find('\r'), std::string::npos);
    expectMatchesGolden(all, "SpectraFiles.txt");
}

TEST_F(XraySpectraFiles, ChannelEnergiesAreCentresOverTheBeamOrTheSpectrumMaximum) {
    writeAll();
    const std::string specimenText = read("_SpectraSpecimen.csv");
    // Four channels over the 20 keV beam are 5 keV wide, with centres 2.5, 7.5, 12.5 and 17.5.
    for (const char* row : {"\n2.5, ", "\n7.5, ", "\n12.5, ", "\n17.5, "})
        EXPECT_NE(specimenText.find(row), std::string::npos) << row;
    // An empty simulated spectrum leaves the header alone.
    EXPECT_EQ(read("_SimulatedSpectraSpecimen.csv"), "Energy (keV), Spectra Total\n");
    // A filled one spans the spectrum maximum of the run settings (10 keV), not the beam energy.
    for (int r = 0; r < 2; ++r) fillSpectrum(specimen.getRegion(r).getSimulatedSpectrum(), 4, 0.0);
    // Each region holds 1, 2, 3, 4, so the total is 2, 4, 6, 8. Over 10 keV the channels are 2.5
    // keV wide, centred at 1.25 up to 8.75.
    specimen.getSimulatedSpectra().computeTotalSpectrum(4, 2, specimen.getRegions());
    writeAll();
    EXPECT_EQ(read("_SimulatedSpectraSpecimen.csv"),
              "Energy (keV), Spectra Total\n1.25, 2\n3.75, 4\n6.25, 6\n8.75, 8\n");
    // The atom columns follow the region's atom order.
    const std::string atoms = read("_SpectraAtomDetectedLines_Region1.csv");
    EXPECT_EQ(atoms.substr(0, atoms.find('\n')), "Energy (keV), Si, Cu");
}

TEST_F(XraySpectraFiles, SpecimenInformationLines) {
    // 0.5 cm of air is reported in micrometres as 5000.
    microscope.detector.airPath_cm = 0.5;
    writeAll();
    const std::string text = read("_SpectraSpecimenInfo.dat");
    // rfind starting at 0 can only match at position 0, so this asserts the file begins with these
    // lines.
    EXPECT_EQ(text.rfind("Version=1.7.1\nNumber of simulated electron trajectories = 1000\n"
                         "Number of regions in the specimen = 2\n\nElectron incident energy = 20\n",
                         0),
              0u);
    EXPECT_NE(text.find("\nThickness of air path (um) = 5000\n"), std::string::npos);
    // The Moxtek thickness line comes before the H2O line.
    EXPECT_LT(text.find("Thickness of Moxtek"), text.find("Thickness of H2O"));
}

// A file that fails leaves the others to be written, those of its own region included: a file that
// another program holds keeps only itself from this run.
TEST_F(XraySpectraFiles, AFailedFileLeavesTheOthersWritten) {
    // A folder in place of the region's first spectra file makes it impossible to open.
    std::filesystem::create_directory(folder / "run_SpectraDetectedRegion_0.csv");
    LogCapture log;
    writeAll();
    // The failure is logged with the full path, and writing continues.
    EXPECT_TRUE(log.contains("Error while opening output file: " + results.getBaseFilename() +
                             "_SpectraDetectedRegion_0.csv"));
    for (const char* name :
         {"_SpectraEmittedDetectedRegion_0.csv", "_SpectraPerElectron_1_srkeV_Region_0.csv",
          "_SpectraRegionInfo_0.dat", "_SpectraAtomPerElectronLines_1_srkeV_Region0.csv",
          "_SpectraAtomEmittedDetectedLines_Region0.csv", "_SpectraDetectedRegion_1.csv",
          "_SpectraPerElectron_1_srkeV_Region_1.csv"})
        EXPECT_TRUE(exists(name)) << name;
}

TEST_F(XraySpectraFiles, MissingRegionWritesNoneOfItsFiles) {
    // nullptr stands in for region 1 while the count stays 2.
    Region* regions[] = {&specimen.getRegion(0), nullptr};
    results.writeFiles(10, 2, microscope, microscope.detector, parameters, specimen, regions);
    for (const std::string& name : regionFiles(1)) EXPECT_FALSE(exists(name)) << name;
    for (const std::string& name : regionFiles(0)) EXPECT_TRUE(exists(name)) << name;
}

TEST_F(XraySpectraFiles, EmptySpectraGiveHeadersOnly) {
    Region& region = specimen.getRegion(1);
    for (int k = 0; k < Region::kSpectrumCount; ++k)
        region.getSpectrum(static_cast<Region::Spectrum>(k)).clear();
    writeAll();
    EXPECT_EQ(read("_SpectraPerElectron_1_srkeV_Region_1.csv"),
              "Energy (keV), Spectrum Total, Spectrum Lines, Spectrum Bremsstrahlung\n");
    EXPECT_EQ(read("_SpectraAtomEmittedDetectedLines_Region1.csv"), "Energy (keV), Si, Cu\n");
}
