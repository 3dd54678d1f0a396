#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST(RunLock, AFolderThatCannotBeMadeGivesTheCause) {
    TestFolder folder;
    writeTextFile(folder / "file", "x");
    const std::string base = (folder / "file" / "run").string();
    RunLock lock;
    EXPECT_EQ(lock.acquire(base).message(),
              "cannot take the lock " + base + ".lock of the base name " + base + ": Not a directory");
    EXPECT_FALSE(lock.isHeld());
}
