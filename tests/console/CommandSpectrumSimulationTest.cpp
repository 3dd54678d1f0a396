// Runs the bundled example through quillon_console as a user would, on copies in a private folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ConsoleProgram.h"
#include "ExampleSet.h"
#include "simulation/RunResultFiles.h"

namespace {
const std::string kFullBar =
    "\n0%   10   20   30   40   50   60   70   80   90   100%\n"
    "|----|----|----|----|----|----|----|----|----|----|\n" +
    std::string(51, '*') + "\n";

std::size_t countMarks(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '*'));
}
}  // namespace

TEST(CommandSpectrumSimulationTest, TwoHundredElectronsWriteTheResultFiles) {
    ConsoleProgram program;
    copyExample(program.folder(), "200");
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(
        run.out.find("|----|----|----|----|----|----|----|----|----|----|\n" + std::string(51, '*') + "\n"),
        std::string::npos)
        << run.out;
    // Every result file of a run on one copper region, simulated spectra included (the example's
    // results selection asks for them).
    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(program.folder() / (std::string(kExample) + suffix))) << suffix;
    // The spectra are filled: one row per 5 eV channel up to 20 keV under each header.
    for (const char* suffix : {"_SpectraSpecimen.csv", "_SimulatedSpectraSpecimen.csv"}) {
        const std::string text = readTextFile(program.folder() / (std::string(kExample) + suffix));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4001) << suffix;
    }
}

TEST(CommandSpectrumSimulationTest, MissingFilesFailWithOneLineAndNoResults) {
    struct Case {
        const char* name;
        const char* removed;  // relative to the program folder
    };
    for (const Case& c :
         {Case{"simulation file", "bulk_cu_20kev.sim"}, Case{"parameter file", "bulk_cu_20kev.par"},
          Case{"specimen file", "bulk_cu_20kev.sam"}, Case{"physical-model file", "bulk_cu_20kev.mdl"},
          Case{"microscope file", "bulk_cu_20kev.mic"}}) {
        SCOPED_TRACE(c.name);
        ConsoleProgram program;
        copyExample(program.folder(), "10");
        std::filesystem::remove(program.folder() / c.removed);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{});
    }
}

// Without a results-selection file every result is selected.
TEST(CommandSpectrumSimulationTest, MissingResultsSelectionSelectsEveryResult) {
    ConsoleProgram program;
    copyExample(program.folder(), "1");
    std::filesystem::remove(program.folder() / (std::string(kExample) + ".rp"));
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(program.folder() / (std::string(kExample) + suffix))) << suffix;
}

TEST(CommandSpectrumSimulationTest, ProgressBarEndsWith51MarksForOneAndHundredElectrons) {
    for (const char* electrons : {"1", "100"}) {
        SCOPED_TRACE(electrons);
        ConsoleProgram program;
        copyExample(program.folder(), electrons);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The bar is all a run writes to standard output before the CPU-time line.
        EXPECT_EQ(run.out.substr(0, kFullBar.size()), kFullBar);
        EXPECT_EQ(run.out.find('\n', kFullBar.size()), run.out.size() - 1) << run.out;
    }
}

// A data file that the chosen models read is missing: the run must stop before it writes results
// computed with zero coefficients or cross sections. Data of models not chosen may be absent.
TEST(CommandSpectrumSimulationTest, MissingDataFileFailsOnlyWhenAChosenModelReadsIt) {
    struct Case {
        const char* removed;          // relative to data/
        const char* macModel;         // 0 Henke, 2 Heinrich's parameters (no file), 3 Chantler
        const char* ionizationModel;  // 0 Casnati (no file), 1 Bote
        bool needed;
    };
    for (const Case& c : {Case{"chantler2005/FFastMAC.csv", "3", "1", true},
                          Case{"bote2009/bote2009_Parameters.csv", "3", "1", true},
                          Case{"MACHenke/cu_eV.mhb", "0", "1", true}, Case{"MACHenke", "3", "1", false},
                          Case{"chantler2005", "0", "0", false}, Case{"bote2009", "2", "0", false}}) {
        SCOPED_TRACE(c.removed);
        ConsoleProgram program;
        copyExample(program.folder(), "1");
        const std::filesystem::path model = program.folder() / (std::string(kExample) + ".mdl");
        setKey(model, "XRayMassAbsorptionCoefficientModel", c.macModel);
        setKey(model, "XRayCSCharacteristicModel", c.ionizationModel);
        program.removeDataFile(c.removed);

        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        if (!c.needed) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out.substr(0, kFullBar.size()), kFullBar);
            EXPECT_FALSE(resultFiles(program.folder()).empty());
            continue;
        }
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_EQ(resultFiles(program.folder()), std::vector<std::string>{});
        EXPECT_NE(program.debugLog().find(std::string("missing data file \"") +
                                          (program.folder() / "data" / c.removed).string()),
                  std::string::npos)
            << program.debugLog();
    }
}

// A simulation file given with an absolute path is used where it is; the results still go to the
// working folder, the program's own.
TEST(CommandSpectrumSimulationTest, AbsoluteSimulationFilePathIsUsedAsGiven) {
    ConsoleProgram program;
    TestFolder examples;
    copyExample(examples.path(), "1");
    const ConsoleRun run = program.run({(examples / (std::string(kExample) + ".sim")).string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, kFullBar.size()), kFullBar);
    EXPECT_FALSE(resultFiles(program.folder()).empty());
    EXPECT_TRUE(resultFiles(examples.path()).empty());
}

// Started by a bare name that does not exist in the working folder, the program cannot tell its own
// folder: it stays in the working folder and takes the simulation file, the data and the results
// from there.
TEST(CommandSpectrumSimulationTest, StartedByNameRunsInTheWorkingFolder) {
    ConsoleProgram program;
    copyExample(program.elsewhere(), "1");
    std::filesystem::create_directory_symlink(program.folder() / "data", program.elsewhere() / "data");
    const ConsoleRun run = program.runByName({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, kFullBar.size()), kFullBar);
    EXPECT_FALSE(resultFiles(program.elsewhere()).empty());
    EXPECT_TRUE(resultFiles(program.folder()).empty());
    EXPECT_NE(program.debugLog().find("Program path is: \n"), std::string::npos) << program.debugLog();
}
