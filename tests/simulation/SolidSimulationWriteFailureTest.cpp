// A run's result files are whole or absent: a write that fails (injected through the output-file
// layer, as a full disk or a lost share would make it fail) leaves no file under its name and no
// temporary, an earlier complete file of that name stays byte for byte, and the run reports the file
// and the cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BulkSimulation.h"
#include "TestFiles.h"
#include "options/OutputFile.h"

namespace {

std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = readTextFile(entry.path());
    return files;
}

// A finished run of a few electrons with results under `base`; `seed` makes runs differ.
std::unique_ptr<SolidSimulation> finishedRun(const std::string& base, std::int32_t seed) {
    RunSettings s;
    s.electrons = 5;
    s.voxels = 8;
    s.seed = seed;
    s.baseFilename = base;
    auto simulation = makeSimulation(s);
    EXPECT_TRUE(runAll(*simulation));
    simulation->normalizeResults();
    simulation->computeVoxelRanges();
    simulation->computeXrayResults();
    return simulation;
}

}  // namespace

TEST(SolidSimulationWriteFailure, AFailedFileIsAbsentOrKeepsItsEarlierVersion) {
    struct Case {
        const char* name;
        const char* suffix;
        int write;  // the failing block write of the file; 0: its close
        const char* cause;
    };
    // The efficiency table (about 325 kB) takes several blocks: its third write fails mid-file.
    const Case cases[] = {
        {"first file, first write", "_ProgramVersion.dat", 1, "No space left on device"},
        {"large file, third write", "_XrayDetectorEfficiency.csv", 3, "No space left on device"},
        {"close", "_ElectronResults.dat", 0, "Input/output error"},
        {"last file", "_SpectraAtomEmittedDetectedLines_Region0.csv", 1, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const std::string base = (folder / "run").string();
        const std::string failed = base + c.suffix;
        const std::string line = "cannot write the result file " + failed + ": " + c.cause;

        // A first run that fails leaves nothing under the file's name; the other files stand whole.
        auto first = finishedRun(base, 1);
        {
            OutputFileFault fault(c.suffix, c.write, c.cause);
            EXPECT_EQ(first->writeResults().message(), line);
            EXPECT_TRUE(fault.used());
        }
        std::map<std::string, std::string> files = filesIn(folder.path());
        EXPECT_EQ(files.count("run" + std::string(c.suffix)), 0u);

        // A complete write, then a rewrite by another run that fails on the same file: that file
        // keeps the first run's bytes, the others carry the second run's.
        ASSERT_TRUE(first->writeResults().ok());
        const std::map<std::string, std::string> earlier = filesIn(folder.path());
        // Every file but the failed one was there, and nothing else (no temporary).
        files["run" + std::string(c.suffix)] = earlier.at("run" + std::string(c.suffix));
        for (const auto& [name, text] : earlier) EXPECT_EQ(files.count(name), 1u) << name;
        EXPECT_EQ(files.size(), earlier.size());
        auto second = finishedRun(base, 2);
        {
            OutputFileFault fault(c.suffix, c.write, c.cause);
            EXPECT_EQ(second->writeResults().message(), line);
        }
        files = filesIn(folder.path());
        ASSERT_EQ(files.size(), earlier.size());
        EXPECT_EQ(files["run" + std::string(c.suffix)], earlier.at("run" + std::string(c.suffix)));
        EXPECT_NE(files["run_ElectronResults.dat"] + files["run_XrayIntensities.csv"],
                  earlier.at("run_ElectronResults.dat") + earlier.at("run_XrayIntensities.csv"));
    }
}
