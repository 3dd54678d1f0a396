#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
// no instance, or the id of a process that runs (this very one), removes nothing.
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
        LogCapture log;
        RunLock lock;
        ASSERT_TRUE(lock.acquire(base).ok());
        EXPECT_TRUE(log.contains("Process " + own + " runs: the temporaries of that id are left as they are"))
            << log.text();
    }
    EXPECT_EQ(remaining(), expected);
}

// A lock copied from a live run names that run's id and instance: taking it over removes nothing of
// that run's while it runs, and what it left once it has ended.
TEST(RunLock, TakingOverRemovesNothingWhileTheNamedProcessRuns) {
    TestFolder folder;
    const std::string base = (folder / "run").string();
    const pid_t live = fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        pause();
        _exit(0);
    }
    const std::string temporary = "quillon-" + std::to_string(live) + "-0badcafe-1.tmp";
    writeTextFile(folder / temporary, "being written");
    writeTextFile(base + ".lock", std::to_string(live) + "\n0badcafe\n");
    {
        RunLock lock;
        ASSERT_TRUE(lock.acquire(base).ok());
    }
    EXPECT_EQ(readTextFile(folder / temporary), "being written");
    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
    writeTextFile(base + ".lock", std::to_string(live) + "\n0badcafe\n");
    RunLock lock;
    ASSERT_TRUE(lock.acquire(base).ok());
    EXPECT_FALSE(std::filesystem::exists(folder / temporary));
}

// Nothing is written, created or removed through a link under the lock name: a symbolic link to a
// file (the run's own specimen file too), to a folder or to nothing, and a hard link, are refused
// with one line naming the lock, and the link and what it leads to stay as they were.
TEST(RunLock, ALinkUnderTheLockNameIsRefusedAndNothingIsWrittenThroughIt) {
    TestFolder folder;
    std::filesystem::create_directories(folder / "out");
    std::filesystem::create_directories(folder / "case" / "sub");
    writeTextFile(folder / "notes.txt", "my precious notes");
    writeTextFile(folder / "case" / "run.sam", "Version=1.7.1\nNumberRegions=1\n");
    writeTextFile(folder / "shared.txt", "shared");
    const struct {
        const char* base;
        std::string target;  // of the symbolic link; empty: a hard link to shared.txt
        const char* cause;
    } cases[] = {
        {"file", "../notes.txt", "it is a symbolic link"},
        {"specimen", "../case/run.sam", "it is a symbolic link"},
        {"dangling", "../made-by-the-run.txt", "it is a symbolic link"},
        {"folder", "../case/sub", "it is a symbolic link"},
        {"hard", "", "it is a hard link (the file has 2 names)"},
    };
    const auto listing = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const auto& c : cases) {
        const std::string lock = (folder / "out" / c.base).string() + ".lock";
        if (c.target.empty()) {
            std::filesystem::create_hard_link(folder / "shared.txt", lock);
        } else {
            std::filesystem::create_symlink(c.target, lock);
        }
    }
    const std::vector<std::string> before = listing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        const std::string base = (folder / "out" / c.base).string();
        RunLock lock;
        EXPECT_EQ(lock.acquire(base).message(),
                  "cannot take the lock " + base + ".lock of the base name " + base + ": " + c.cause);
        EXPECT_FALSE(lock.isHeld());
        if (!c.target.empty()) EXPECT_EQ(std::filesystem::read_symlink(base + ".lock"), c.target);
    }
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(readTextFile(folder / "notes.txt"), "my precious notes");
    EXPECT_EQ(readTextFile(folder / "case" / "run.sam"), "Version=1.7.1\nNumberRegions=1\n");
    EXPECT_EQ(readTextFile(folder / "shared.txt"), "shared");
    // A plain lock left by an ended run is taken over as before.
    writeTextFile(folder / "out" / "stale.lock", "999999999\n0badcafe\n");
    RunLock stale;
    EXPECT_TRUE(stale.acquire((folder / "out" / "stale").string()).ok());
}

// A run's lock is removed at its end only while its name still leads to the file that the run holds:
// a link or another file put in its place stays, and so does what a link leads to.
TEST(RunLock, ReleaseRemovesOnlyTheLockItHolds) {
    TestFolder folder;
    writeTextFile(folder / "notes.txt", "my notes");
    const std::string base = (folder / "run").string();
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link in its place" : "another file in its place");
        RunLock lock;
        ASSERT_TRUE(lock.acquire(base).ok());
        std::filesystem::rename(base + ".lock", folder / "moved.lock");
        if (link) {
            std::filesystem::create_symlink("notes.txt", base + ".lock");
        } else {
            writeTextFile(base + ".lock", "someone else's\n");
        }
        LogCapture log;
        lock.release();
        EXPECT_TRUE(log.contains("The run lock " + base +
                                 ".lock is left as it is: its name no longer leads to the file held"))
            << log.text();
        EXPECT_EQ(std::filesystem::is_symlink(base + ".lock"), link);
        EXPECT_EQ(readTextFile(base + ".lock"), link ? "my notes" : "someone else's\n");
        std::filesystem::remove(base + ".lock");
        std::filesystem::remove(folder / "moved.lock");
    }
    EXPECT_EQ(readTextFile(folder / "notes.txt"), "my notes");
}

// A signal that ends a run removes its lock only while the name still leads to the file that the run
// holds. The lock removed by hand and the name taken since by another run, a link to a file or to
// nothing: what stands there stays, and so does what a link leads to. What the termination reports
// as removed is what it removed: not the lock that it left, nor a temporary already gone.
TEST(RunLock, TerminationRemovesOnlyTheLockItHolds) {
    TestFolder folder;
    writeTextFile(folder / "notes.txt", "my notes");
    const std::string base = (folder / "run").string();
    const std::string lockName = base + ".lock";
    enum class Then { kHeld, kRemovedByHand, kOtherRun, kLinkToAFile, kDanglingLink };
    const struct {
        const char* name;
        Then then;
        bool temporaryRemovedByHand;
    } cases[] = {
        {"still held", Then::kHeld, false},
        {"still held, its temporary removed by hand", Then::kHeld, true},
        {"removed by hand", Then::kRemovedByHand, false},
        {"removed by hand, then taken by another run", Then::kOtherRun, false},
        {"replaced by a link to a file", Then::kLinkToAFile, false},
        {"replaced by a dangling link", Then::kDanglingLink, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunLock lock;
        ASSERT_TRUE(lock.acquire(base).ok());
        OutputFile output;
        ASSERT_TRUE(output.open(base + "_Results.csv", "", "test"));
        const std::string temporary = output.temporaryName();
        if (c.temporaryRemovedByHand) std::filesystem::remove(temporary);
        if (c.then != Then::kHeld) std::filesystem::remove(lockName);
        // The other run is another process: its lock is not among those this one registered.
        platform::FileHandle other = platform::kNoFile;
        std::string cause;
        if (c.then == Then::kOtherRun) {
            writeTextFile(lockName, "12345\n0badcafe\n");
            other = platform::openLockFile(lockName, cause);
            ASSERT_NE(other, platform::kNoFile) << cause;
            ASSERT_TRUE(platform::tryLockFile(other));
        }
        if (c.then == Then::kLinkToAFile) std::filesystem::create_symlink("notes.txt", lockName);
        if (c.then == Then::kDanglingLink) std::filesystem::create_symlink("nowhere.txt", lockName);

        std::vector<std::string> removed;
        {
            LogCapture log;
            removed = abandonOutputsForTermination();
            resumeOutputsAfterTermination();
            EXPECT_EQ(
                log.contains("Left " + lockName + " as it is: its name no longer leads to the file held"),
                c.then != Then::kHeld)
                << log.text();
        }
        std::vector<std::string> expected;
        if (!c.temporaryRemovedByHand) expected.push_back(temporary);
        if (c.then == Then::kHeld) expected.push_back(lockName);
        EXPECT_EQ(removed, expected);
        EXPECT_FALSE(std::filesystem::exists(temporary));
        switch (c.then) {
            case Then::kHeld:
            case Then::kRemovedByHand:
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lockName)));
                break;
            case Then::kOtherRun: {
                // Still the other run's, and still keeping a third run off the name.
                EXPECT_EQ(readTextFile(lockName), "12345\n0badcafe\n");
                RunLock third;
                EXPECT_EQ(third.acquire(base).message(), "the base name " + base +
                                                             " is in use by another run (process 12345, "
                                                             "lock file " +
                                                             lockName + ")");
                platform::closeFile(other, cause);
                break;
            }
            case Then::kLinkToAFile:
                EXPECT_EQ(std::filesystem::read_symlink(lockName), "notes.txt");
                break;
            case Then::kDanglingLink:
                EXPECT_EQ(std::filesystem::read_symlink(lockName), "nowhere.txt");
                EXPECT_FALSE(std::filesystem::exists(folder / "nowhere.txt"));
                break;
        }
        EXPECT_EQ(readTextFile(folder / "notes.txt"), "my notes");
        lock.release();
        std::filesystem::remove(lockName);
    }
}

// What a signal removes of the lock depends on whose it is: one that this run made, or took over
// from an ended process, goes; one that another run holds, which refused this run, stays as it is.
TEST(RunLock, TerminationRemovesTheLockOnlyWhereThisRunTookIt) {
    TestFolder folder;
    const std::string base = (folder / "run").string();
    const std::string lockName = base + ".lock";
    enum class Before { kNothing, kEndedProcess, kOtherRun };
    const struct {
        const char* name;
        Before before;
    } cases[] = {
        {"made by this run", Before::kNothing},
        {"taken over from an ended process", Before::kEndedProcess},
        {"held by another run", Before::kOtherRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before != Before::kNothing) writeTextFile(lockName, "999999999\n0badcafe\n");
        // The other run is another process: its lock is not among those this one registered.
        platform::FileHandle other = platform::kNoFile;
        std::string cause;
        if (c.before == Before::kOtherRun) {
            other = platform::openLockFile(lockName, cause);
            ASSERT_NE(other, platform::kNoFile) << cause;
            ASSERT_TRUE(platform::tryLockFile(other));
        }
        RunLock lock;
        EXPECT_EQ(lock.acquire(base).ok(), c.before != Before::kOtherRun);
        const std::vector<std::string> removed = abandonOutputsForTermination();
        resumeOutputsAfterTermination();
        if (c.before == Before::kOtherRun) {
            EXPECT_EQ(removed, std::vector<std::string>{});
            EXPECT_EQ(readTextFile(lockName), "999999999\n0badcafe\n");
            platform::closeFile(other, cause);
        } else {
            EXPECT_EQ(removed, std::vector<std::string>{lockName});
            EXPECT_FALSE(std::filesystem::exists(lockName));
        }
        lock.release();
        std::filesystem::remove(lockName);
    }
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
