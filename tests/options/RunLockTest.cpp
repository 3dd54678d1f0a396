#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "Platform.h"
#include "TestFiles.h"
#include "options/OutputFile.h"
#include "options/RunLock.h"

// Two holders in one process exclude each other as two processes do (the graphical program's runs
// and a test's lock meet so); a released name is free again and its lock file gone.
TEST(RunLock, OneHolderPerBaseNameUntilReleased) {
    TestFolder folder;
    const std::string base = (folder / "out" / "run").string();
    RunLock first, second;
    ASSERT_TRUE(first.acquire(base).ok());
    EXPECT_EQ(readTextFile(base + ".lock"),
              std::to_string(platform::processId()) + "\n" + processInstance() + "\n");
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

// A lock name held by something that is no file to lock is refused with what it is, and left alone: a
// pipe is neither opened nor emptied nor removed.
TEST(RunLock, ALockNameThatIsNoRegularFileIsRefusedAndKept) {
    TestFolder folder;
    const std::string base = (folder / "run").string();
    ASSERT_EQ(mkfifo((base + ".lock").c_str(), 0600), 0);
    RunLock lock;
    EXPECT_EQ(lock.acquire(base).message(), "cannot take the lock " + base + ".lock of the base name " +
                                                base +
                                                ": it is not a regular file (a device, pipe or socket)");
    EXPECT_FALSE(lock.isHeld());
    EXPECT_TRUE(std::filesystem::is_fifo(base + ".lock"));

    const std::string other = (folder / "other").string();
    std::filesystem::create_directory(other + ".lock");
    EXPECT_EQ(lock.acquire(other).message(), "cannot take the lock " + other + ".lock of the base name " +
                                                 other + ": it is a folder, not a file");
    EXPECT_TRUE(std::filesystem::is_directory(other + ".lock"));
}

// The run that takes over a lock whose holder has ended removes the temporaries that this holder left
// in the base name's folder, and those only: those of other processes, of another process that had
// the same id (a live one, as ids are reused), other names and other folders stay. A lock that names
// no instance (or this very process) removes nothing.
TEST(RunLock, TakingOverRemovesTheEndedHoldersTemporaries) {
    TestFolder folder;
    std::filesystem::create_directories(folder / "out");
    const std::string base = (folder / "out" / "run").string();
    const std::string own = std::to_string(platform::processId());
    const std::string ownPrefix = "quillon-" + own + "-" + processInstance() + "-";
    const std::string ended = "quillon-999999999-0badcafe-";
    const std::vector<std::string> kept = {"quillon-99999999-0badcafe-1.tmp",
                                           "quillon-999999999-12345678-1.tmp",
                                           "quillon-999999999-1.tmp",
                                           ended + ".tmp",
                                           ended + "x.tmp",
                                           ended + "1.tmp.csv",
                                           "run_Results.csv",
                                           ownPrefix + "3.tmp",
                                           "quillon-" + own + "-0badcafe-5.tmp"};
    const auto remaining = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
            if (entry.path().extension() == ".tmp" || entry.path().extension() == ".csv")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const std::string& name : kept) writeTextFile(folder / "out" / name, "x");
    writeTextFile(folder / "out" / (ended + "0.tmp"), "cut");
    writeTextFile(folder / "out" / (ended + "17.tmp"), "cut");
    writeTextFile(folder / (ended + "2.tmp"), "another folder");
    writeTextFile(base + ".lock", "999999999\n0badcafe\n");
    {
        LogCapture log;
        RunLock lock;
        ASSERT_TRUE(lock.acquire(base).ok());
        for (const std::string& removed : {ended + "0.tmp", ended + "17.tmp"})
            EXPECT_TRUE(log.contains("Removed the temporary " + (folder / "out" / removed).string() +
                                     " left by process 999999999"))
                << log.text();
    }
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(remaining(), expected);
    EXPECT_TRUE(std::filesystem::exists(folder / (ended + "2.tmp")));

    // Locks of this process's id: with no instance, with this process's own, with an ended process's.
    for (const std::string& text :
         {own + "\n", own + "\n" + processInstance() + "\n", own + "\n0badcafe\n"}) {
        SCOPED_TRACE(text);
        writeTextFile(base + ".lock", text);
        RunLock lock;
        ASSERT_TRUE(lock.acquire(base).ok());
    }
    expected.erase(std::find(expected.begin(), expected.end(), "quillon-" + own + "-0badcafe-5.tmp"));
    EXPECT_EQ(remaining(), expected);
}

// A process's temporaries bear its id and its instance, 8 hexadecimal digits drawn once.
TEST(RunLock, TemporariesBearTheProcessAndItsInstance) {
    EXPECT_TRUE(isProcessInstance(processInstance())) << processInstance();
    EXPECT_EQ(processInstance(), processInstance());
    for (const char* text : {"", "0badcaf", "0badcafe0", "0BADCAFE", "0badcafg", "../../x"})
        EXPECT_FALSE(isProcessInstance(text)) << text;
    TestFolder folder;
    OutputFile file;
    ASSERT_TRUE(file.open((folder / "run_Results.csv").string(), "", "test"));
    const std::string name = std::filesystem::path(file.temporaryName()).filename().string();
    const std::string prefix =
        "quillon-" + std::to_string(platform::processId()) + "-" + processInstance() + "-";
    ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    EXPECT_EQ(name.find_first_not_of("0123456789", prefix.size()), name.size() - 4) << name;
}
