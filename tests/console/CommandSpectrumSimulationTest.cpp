// Runs the bundled example through quillon_console as a user would, on copies in a private folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ConsoleProgram.h"
#include "simulation/RunResultFiles.h"

namespace {
const char* const kExample = "bulk_cu_20kev";

// Copies the example set next to the program and sets its electron count.
void copyExample(const std::filesystem::path& folder, const std::string& electrons) {
    for (const char* suffix : {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"}) {
        const std::string name = std::string(kExample) + suffix;
        std::filesystem::copy_file(std::filesystem::path(QUILLON_SOURCE_DIR) / "examples" / name,
                                   folder / name);
    }
    std::string par = readTextFile(folder / (std::string(kExample) + ".par"));
    const std::size_t at = par.find("ElectronNbr=");
    ASSERT_NE(at, std::string::npos);
    par.replace(at, par.find('\n', at) - at, "ElectronNbr=" + electrons);
    writeTextFile(folder / (std::string(kExample) + ".par"), par);
}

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
          Case{"specimen file", "bulk_cu_20kev.sam"}}) {
        SCOPED_TRACE(c.name);
        ConsoleProgram program;
        copyExample(program.folder(), "10");
        std::filesystem::remove(program.folder() / c.removed);
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(countMarks(run.out), 0u);
        EXPECT_FALSE(std::filesystem::exists(program.folder() / "bulk_cu_20kev_Options.txt"));
    }
}
