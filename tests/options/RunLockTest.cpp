#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "Platform.h"
#include "TestFiles.h"
#include "options/RunLock.h"

// Two holders in one process exclude each other as two processes do (the graphical program's runs
// and a test's lock meet so); a released name is free again and its lock file gone.
TEST(RunLock, OneHolderPerBaseNameUntilReleased) {
    TestFolder folder;
    const std::string base = (folder / "out" / "run").string();
    RunLock first, second;
    ASSERT_TRUE(first.acquire(base).ok());
    EXPECT_EQ(readTextFile(base + ".lock"), std::to_string(platform::processId()) + "\n");
    EXPECT_EQ(second.acquire(base).message(),
              "the base name " + base + " is in use by another run (process " +
                  std::to_string(platform::processId()) + ", lock file " + base + ".lock)");
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(second.acquire(base + "2").ok());  // another base name in the same folder
    first.release();
    EXPECT_FALSE(std::filesystem::exists(base + ".lock"));
    EXPECT_TRUE(second.acquire(base).ok());  // and lets go of base + "2"
    EXPECT_FALSE(std::filesystem::exists(base + "2.lock"));
}

// A folder that cannot be made is told as set-up tells it: the folder and why, not a lock file that
// cannot be opened.
TEST(RunLock, AFolderThatCannotBeMadeGivesTheFolderAndTheCause) {
    TestFolder folder;
    writeTextFile(folder / "file", "x");
    const struct {
        std::string folder;
        const char* cause;
    } cases[] = {{(folder / "file").string(), "is not a folder"},
                 {(folder / "file" / "sub").string(), "Not a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        RunLock lock;
        EXPECT_EQ(lock.acquire(c.folder + "/run").message(),
                  "cannot write the result files in the folder " + c.folder + ": " + c.cause);
        EXPECT_FALSE(lock.isHeld());
    }
}

// The run that takes over a lock whose holder has ended removes the temporaries that process left in
// the base name's folder, and those only: other processes' files, other names and other folders stay.
// A lock that names this very process (its number come back to a new process) removes nothing.
TEST(RunLock, TakingOverRemovesTheEndedHoldersTemporaries) {
    TestFolder folder;
    std::filesystem::create_directories(folder / "out");
    const std::string base = (folder / "out" / "run").string();
    const std::string own = std::to_string(platform::processId());
    const std::vector<std::string> kept = {"quillon-99999999-1.tmp",  "quillon-999999999-.tmp",
                                           "quillon-999999999-x.tmp", "quillon-999999999-1.tmp.csv",
                                           "run_Results.csv",         "quillon-" + own + "-3.tmp"};
    for (const std::string& name : kept) writeTextFile(folder / "out" / name, "x");
    writeTextFile(folder / "out" / "quillon-999999999-0.tmp", "cut");
    writeTextFile(folder / "out" / "quillon-999999999-17.tmp", "cut");
    writeTextFile(folder / "quillon-999999999-2.tmp", "another folder");
    writeTextFile(base + ".lock", "999999999\n");
    {
        LogCapture log;
        RunLock lock;
        ASSERT_TRUE(lock.acquire(base).ok());
        for (const char* removed : {"quillon-999999999-0.tmp", "quillon-999999999-17.tmp"})
            EXPECT_TRUE(log.contains("Removed the temporary " + (folder / "out" / removed).string() +
                                     " left by process 999999999"))
                << log.text();
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(std::filesystem::exists(folder / "quillon-999999999-2.tmp"));

    writeTextFile(base + ".lock", own + "\n");
    RunLock lock;
    ASSERT_TRUE(lock.acquire(base).ok());
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / ("quillon-" + own + "-3.tmp")));
}
