// A run's result files are whole or absent: a write that fails (injected through the output-file
// layer, as a full disk or a lost share would make it fail) leaves no file under its name and no
// temporary, an earlier complete file of that name stays byte for byte, and the run reports the file
// and the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BulkSimulation.h"
#include "Platform.h"
#include "TestFiles.h"
#include "options/OutputFile.h"

namespace {

std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = readTextFile(entry.path());
    return files;
}

// A run of a few electrons with results under `base`, not yet set up; `seed` makes runs differ.
std::unique_ptr<SolidSimulation> smallRun(const std::string& base, std::int32_t seed) {
    RunSettings s;
    s.electrons = 5;
    s.voxels = 8;
    s.seed = seed;
    s.baseFilename = base;
    return makeSimulation(s);
}

// That run finished.
std::unique_ptr<SolidSimulation> finishedRun(const std::string& base, std::int32_t seed) {
    auto simulation = smallRun(base, seed);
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

namespace {

// The run's post-processing and result files, with one recorder over all of them as both programs
// hold it: the run's outcome.
FileStatus finishAndWrite(SolidSimulation& simulation) {
    OutputFailureRecorder failures;
    simulation.normalizeResults();
    simulation.computeVoxelRanges();
    simulation.computeXrayResults();
    simulation.writeResults();
    return failures.status();
}

}  // namespace

// The run names its result files as its writers do: what a run writes is what set-up checks, with
// the simulated spectra and without.
TEST(SolidSimulationWriteFailure, SetUpChecksTheFilesTheRunWrites) {
    for (const bool simulated : {true, false}) {
        SCOPED_TRACE(simulated ? "with the simulated spectra" : "without the simulated spectra");
        TestFolder folder;
        auto run = smallRun(platform::nameFromPath(folder / "run"), 1);
        run->resultsParameters.setComputeXraySimulatedSpectrum(simulated);
        ASSERT_TRUE(runAll(*run));
        ASSERT_TRUE(finishAndWrite(*run).ok());
        std::vector<std::string> expected;
        for (const std::string& name : run->resultFileNames())
            expected.push_back(platform::fileNameOfName(name));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(folder.path()), expected);
    }
}

// A result file that cannot be replaced (another program holds it open) refuses the run at set-up,
// before its first electron, naming the file: the earlier results stay byte for byte. A file of the
// base name that this run does not write is no reason.
TEST(SolidSimulationWriteFailure, AResultFileThatCannotBeReplacedRefusesTheRunAtSetUp) {
    const char* const suffixes[] = {"_ProgramVersion.dat", "_SimulatedSpectraSpecimen.csv",
                                    "_SpectraAtomEmittedDetectedLines_Region0.csv",
                                    "_SimulatedSpectraRegion_0.csv"};
    for (const char* suffix : suffixes) {
        SCOPED_TRACE(suffix);
        TestFolder folder;
        const std::string base = platform::nameFromPath(folder / "run");
        ASSERT_TRUE(finishedRun(base, 1)->writeResults().ok());
        const std::map<std::string, std::string> earlier = filesIn(folder.path());
        HeldFileFault held(suffix);
        auto run = smallRun(base, 2);
        EXPECT_FALSE(run->setupSimulation());
        EXPECT_EQ(run->describeSetupFailure(),
                  "cannot replace the result file " + base + suffix + ": Access denied");
        EXPECT_TRUE(filesIn(folder.path()) == earlier);
    }
    TestFolder folder;
    const std::string base = platform::nameFromPath(folder / "run");
    writeTextFile(folder / "run_SpectraRegionInfo_1.dat", "a region of another run\n");
    HeldFileFault held("_SpectraRegionInfo_1.dat");
    EXPECT_TRUE(smallRun(base, 2)->setupSimulation());
}

// What no result file can replace would refuse the run's file only after its last electron: a folder
// or a pipe under a result name (which the writers refuse), and a read-only earlier file (which the
// run keeps, as Windows does). Each refuses the run at set-up, in the writers' words and naming the
// file; nothing is written beside it.
TEST(SolidSimulationWriteFailure, WhatNoResultFileCanReplaceRefusesTheRunAtSetUp) {
    const struct {
        const char* what;
        const char* line;  // '@' for the result file's name
    } cases[] = {
        {"a folder", "cannot write the result file @: is a folder"},
        {"a pipe", "cannot write the result file @: is not a regular file"},
        {"a read-only file", "cannot replace the result file @: it is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const std::string base = platform::nameFromPath(folder / "run");
        const std::string name = base + "_XrayIntensities.csv";
        if (std::string(c.what) == "a folder") {
            std::filesystem::create_directory(name);
        } else if (std::string(c.what) == "a pipe") {
            ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
        } else {
            writeTextFile(name, "earlier run\n");
            ASSERT_EQ(chmod(name.c_str(), 0444), 0);
        }
        auto run = smallRun(base, 1);
        EXPECT_FALSE(run->setupSimulation());
        std::string line = c.line;
        line.replace(line.find('@'), 1, name);
        EXPECT_EQ(run->describeSetupFailure(), line);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"run_XrayIntensities.csv"});
    }
}

// A result file held only once the run is under way refuses its replacement at the end: the earlier
// file stays, the new one is kept beside it, every other file of the run is written, and the line
// says which: "...: Access denied; the new file is kept as out/run_X.new.csv, every other result file
// is new", naming each further one.
TEST(SolidSimulationWriteFailure, AResultFileHeldAfterSetUpIsKeptBesideItsName) {
    TestFolder reference;
    auto unhindered = smallRun(platform::nameFromPath(reference / "run"), 2);
    ASSERT_TRUE(runAll(*unhindered));
    ASSERT_TRUE(finishAndWrite(*unhindered).ok());
    const std::map<std::string, std::string> fresh = filesIn(reference.path());

    const struct {
        std::vector<const char*> held;
        const char* tail;  // after the first file's line
    } cases[] = {
        {{"_SimulatedSpectraSpecimen.csv"}, ", every other result file is new"},
        {{"_SpectraDetectedRegion_0.csv", "_SimulatedSpectraRegion_0.csv"},
         ", every other result file is new but @_SpectraDetectedRegion_0.csv (the new one kept as "
         "@_SpectraDetectedRegion_0.new.csv)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.front());
        TestFolder folder;
        const std::string base = platform::nameFromPath(folder / "run");
        ASSERT_TRUE(finishedRun(base, 1)->writeResults().ok());
        const std::map<std::string, std::string> earlier = filesIn(folder.path());
        auto run = smallRun(base, 2);
        ASSERT_TRUE(runAll(*run));
        FileStatus written;
        {
            std::vector<std::unique_ptr<HeldFileFault>> held;
            for (const char* suffix : c.held) held.push_back(std::make_unique<HeldFileFault>(suffix));
            written = finishAndWrite(*run);
        }
        // The files written first fail first: the simulated region spectrum before the others.
        const std::string first = c.held.back();
        std::string tail = c.tail;
        for (std::size_t at = tail.find('@'); at != std::string::npos; at = tail.find('@'))
            tail.replace(at, 1, base);
        EXPECT_EQ(written.message(), "cannot write the result file " + base + first +
                                         ": Access denied; the new file is kept as " + base +
                                         first.substr(0, first.size() - 4) + ".new.csv" + tail);
        const std::map<std::string, std::string> files = filesIn(folder.path());
        for (const auto& [name, text] : fresh) {
            SCOPED_TRACE(name);
            bool held = false;
            for (const char* suffix : c.held) held = held || name == "run" + std::string(suffix);
            // Compared without printing: a diff of two large files would take all the memory.
            if (held) {
                EXPECT_TRUE(files.at(name) == earlier.at(name));
                const std::string kept = name.substr(0, name.size() - 4) + ".new.csv";
                EXPECT_TRUE(files.at(kept) == text);
            } else {
                EXPECT_TRUE(files.at(name) == text);
            }
        }
        EXPECT_EQ(files.size(), fresh.size() + c.held.size());
    }
}

// Two held result files whose names are as long as a name can be, and end alike but for their region,
// are kept under two names, and the line names each: with two regions and a base name of 207 bytes
// the atom spectra of both regions are 255 bytes long, and the kept names give up the same end.
TEST(SolidSimulationWriteFailure, TwoHeldFilesAtTheNameLimitAreKeptUnderTwoNames) {
    const std::string last(207, 'b');
    const auto twoRegionRun = [](const std::string& base, std::int32_t seed) {
        auto run = smallRun(base, seed);
        addGoldFilm(*run);
        return run;
    };
    TestFolder reference;
    auto unhindered = twoRegionRun(platform::nameFromPath(reference / last), 2);
    ASSERT_TRUE(runAll(*unhindered));
    ASSERT_TRUE(finishAndWrite(*unhindered).ok());
    const std::map<std::string, std::string> fresh = filesIn(reference.path());

    TestFolder folder;
    const std::string base = platform::nameFromPath(folder / last);
    auto earlier = twoRegionRun(base, 1);
    ASSERT_TRUE(runAll(*earlier));
    ASSERT_TRUE(finishAndWrite(*earlier).ok());
    const std::map<std::string, std::string> before = filesIn(folder.path());
    const std::string atoms = "_SpectraAtomPerElectronLines_1_srkeV_";
    ASSERT_EQ((last + atoms + "Region1.csv").size(), 255u);
    auto run = twoRegionRun(base, 2);
    ASSERT_TRUE(runAll(*run));
    FileStatus written;
    {
        HeldFileFault first(atoms + "Region0.csv");
        HeldFileFault second(atoms + "Region1.csv");
        written = finishAndWrite(*run);
    }
    EXPECT_EQ(written.message(), "cannot write the result file " + base + atoms +
                                     "Region0.csv: Access denied; the new file is kept as " + base + atoms +
                                     "Reg.new.csv, every other result file is new but " + base + atoms +
                                     "Region1.csv (the new one kept as " + base + atoms + "R.new-2.csv)");
    const std::map<std::string, std::string> files = filesIn(folder.path());
    EXPECT_EQ(files.size(), fresh.size() + 2);
    // Compared without printing: a diff of two large files would take all the memory.
    for (const char* region : {"Region0.csv", "Region1.csv"})
        EXPECT_TRUE(files.at(last + atoms + region) == before.at(last + atoms + region)) << region;
    EXPECT_TRUE(files.at(last + atoms + "Reg.new.csv") == fresh.at(last + atoms + "Region0.csv"));
    EXPECT_TRUE(files.at(last + atoms + "R.new-2.csv") == fresh.at(last + atoms + "Region1.csv"));
}
