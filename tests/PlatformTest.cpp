#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform.h"
#include "TestFiles.h"

namespace {

// Sizes below, at and above one large block: each block comes back zero-filled, aligned for any
// type and writable to its last byte, and is released without disturbing the others.
TEST(Platform, LargeBlocksAreZeroedWritableAndReleasable) {
    const std::size_t sizes[] = {1, 4096, platform::kLargeBlockBytes, platform::kLargeBlockBytes + 1,
                                 3 * platform::kLargeBlockBytes - 8};
    void* blocks[sizeof(sizes) / sizeof(sizes[0])] = {};
    for (std::size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
        SCOPED_TRACE(sizes[i]);
        unsigned char* block = static_cast<unsigned char*>(platform::allocateLargeBlock(sizes[i]));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[sizes[i] / 2], 0);
        EXPECT_EQ(block[sizes[i] - 1], 0);
        std::memset(block, int(i + 1), sizes[i]);
        blocks[i] = block;
    }
    for (std::size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
        const unsigned char* block = static_cast<const unsigned char*>(blocks[i]);
        EXPECT_EQ(block[0], i + 1);
        EXPECT_EQ(block[sizes[i] - 1], i + 1);
        platform::releaseLargeBlock(blocks[i], sizes[i]);
    }
    EXPECT_EQ(platform::allocateLargeBlock(0), nullptr);
    platform::releaseLargeBlock(nullptr, 0);
}

// What a reader learns of a name before it opens it: a device may never end, and opening a pipe waits
// for a writer. A name that the system cannot look into is not taken for one that leads nowhere: its
// cause is the system's own. (Names the user may not search or read are the console's tests, run as
// another user where the tests run as root.)
TEST(Platform, FileKindTellsFilesFromFoldersDevicesAndPipes) {
    TestFolder folder;
    writeTextFile(folder / "file", "x");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("loop2", folder / "loop1");
    std::filesystem::create_symlink("loop1", folder / "loop2");
    // Linux follows at most 40 links in a name.
    std::string chain = "file";
    for (int i = 1; i <= 45; ++i) {
        std::filesystem::create_symlink(chain, folder / ("link" + std::to_string(i)));
        chain = "link" + std::to_string(i);
    }
    const std::string loop = "Too many levels of symbolic links";
    using platform::FileKind;
    const struct {
        std::string path;
        FileKind kind;
        std::string cause;
    } cases[] = {{(folder / "file").string(), FileKind::kRegular, ""},
                 {(folder / "link40").string(), FileKind::kRegular, ""},
                 {folder.path().string(), FileKind::kFolder, ""},
                 {(folder / "none").string(), FileKind::kNothing, ""},
                 {(folder / "file" / "under").string(), FileKind::kNothing, ""},
                 {"", FileKind::kNothing, ""},
                 {"/dev/null", FileKind::kOther, ""},
                 {(folder / "pipe").string(), FileKind::kOther, ""},
                 {(folder / "loop1").string(), FileKind::kUnknown, loop},
                 {(folder / "loop1" / "under").string(), FileKind::kUnknown, loop},
                 {(folder / "link45").string(), FileKind::kUnknown, loop},
                 {(folder / std::string(300, 'n')).string(), FileKind::kUnknown, "File name too long"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string cause;
        EXPECT_EQ(platform::fileKind(c.path, cause), c.kind);
        EXPECT_EQ(cause, c.cause);
        EXPECT_EQ(platform::fileKind(c.path), c.kind);
    }
    EXPECT_EQ(platform::whyNotReadable((folder / "file").string()), "");
    EXPECT_EQ(platform::whyNotReadable((folder / "none").string()), "No such file or directory");
}

// A child process that sets a process-owned record lock (fcntl F_SETLK) on the locked byte of `path`,
// as Wine's server does for a Windows program's LockFileEx, and holds it until told to end.
class RecordLockHolder {
  public:
    explicit RecordLockHolder(const std::string& path) {
        int ready[2], end[2];
        if (pipe(ready) != 0 || pipe(end) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(end[1]);
            const int file = open(path.c_str(), O_RDWR);
            const char result = file >= 0 && fcntl(file, F_SETLK, &range(F_WRLCK)) == 0 ? '1' : '0';
            if (write(ready[1], &result, 1) != 1) _exit(1);
            char ignored;
            while (read(end[0], &ignored, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(end[0]);
        end_ = end[1];
        char result = '0';
        locked_ = read(ready[0], &result, 1) == 1 && result == '1';
        close(ready[0]);
    }
    ~RecordLockHolder() {
        if (pid_ <= 0) return;
        close(end_);
        waitpid(pid_, nullptr, 0);
    }
    bool locked() const { return locked_; }

    static struct flock& range(short type) {
        static struct flock lock = {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(platform::kLockedByte);
        lock.l_len = 1;
        return lock;
    }

  private:
    pid_t pid_ = -1;
    int end_ = -1;
    bool locked_ = false;
};

// The lock of a lock file and the record lock that Wine sets for the other program exclude each other
// both ways; two handles in one process exclude each other as well (the graphical program's runs).
TEST(Platform, LockFilesExcludeRecordLocksOfOtherProcesses) {
    TestFolder folder;
    const std::string path = (folder / "run.lock").string();
    std::string cause;
    const platform::FileHandle first = platform::openLockFile(path, cause);
    const platform::FileHandle second = platform::openLockFile(path, cause);
    ASSERT_NE(first, platform::kNoFile) << cause;
    ASSERT_NE(second, platform::kNoFile) << cause;
    {
        RecordLockHolder other(path);
        ASSERT_TRUE(other.locked());
        EXPECT_FALSE(platform::tryLockFile(first));
    }
    ASSERT_TRUE(platform::tryLockFile(first));
    EXPECT_FALSE(platform::tryLockFile(second));
    EXPECT_FALSE(RecordLockHolder(path).locked());
    platform::closeFile(first, cause);
    EXPECT_TRUE(RecordLockHolder(path).locked());
    EXPECT_TRUE(platform::tryLockFile(second));
    platform::closeFile(second, cause);
}

// A process runs until it has ended and been waited for; 0 and ids no pid can hold name no process
// (kill() would take 0 for this process's group).
TEST(Platform, ProcessRunsUntilItHasEnded) {
    EXPECT_TRUE(platform::isProcessRunning(platform::processId()));
    EXPECT_TRUE(platform::isProcessRunning(1));  // init, which this process may not signal as a user
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_TRUE(platform::isProcessRunning(static_cast<std::uint64_t>(child)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(platform::isProcessRunning(static_cast<std::uint64_t>(child)));
    for (const std::uint64_t id : {std::uint64_t(0), std::uint64_t(1) << 31, std::uint64_t(999999999999)})
        EXPECT_FALSE(platform::isProcessRunning(id)) << id;
}

// In `folder`: a file "notes.txt" ("my notes"), a folder "sub", and symbolic links to each and to
// nothing, "file.lock", "folder.lock" and "dangling.lock".
void makeLinksOfEveryKind(const TestFolder& folder) {
    writeTextFile(folder / "notes.txt", "my notes");
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_symlink("notes.txt", folder / "file.lock");
    std::filesystem::create_symlink("sub", folder / "folder.lock");
    std::filesystem::create_symlink("nowhere.txt", folder / "dangling.lock");
}

// A symbolic link under a lock name, to a file, to a folder or to nothing, is never opened: nothing
// is created where it leads, and the file it leads to keeps its bytes.
TEST(Platform, LockFilesAreNeverOpenedThroughALink) {
    TestFolder folder;
    makeLinksOfEveryKind(folder);
    for (const char* name : {"file.lock", "folder.lock", "dangling.lock"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        EXPECT_TRUE(platform::isSymbolicLink(path));
        std::string cause;
        EXPECT_EQ(platform::openLockFile(path, cause), platform::kNoFile);
        EXPECT_EQ(cause, "it is a symbolic link");
    }
    EXPECT_EQ(readTextFile(folder / "notes.txt"), "my notes");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / "nowhere.txt")));
    EXPECT_FALSE(platform::isSymbolicLink((folder / "notes.txt").string()));
    EXPECT_FALSE(platform::isSymbolicLink((folder / "absent").string()));
}

// Nothing stands under a name only where there is no entry at all: a file, a folder, and a link to
// either or to nothing each stand there; a name that is not there, in its folder or below a folder
// that is not there, holds nothing. Asking makes nothing and changes nothing.
TEST(Platform, NothingStandsOnlyWhereThereIsNoEntry) {
    TestFolder folder;
    makeLinksOfEveryKind(folder);
    const struct {
        const char* name;
        bool nothing;
    } cases[] = {
        {"notes.txt", false},     {"sub", false},   {"file.lock", false},    {"folder.lock", false},
        {"dangling.lock", false}, {"absent", true}, {"absent/deeper", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::nothingStandsAt((folder / c.name).string()), c.nothing) << c.name;
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"dangling.lock", "file.lock", "folder.lock", "notes.txt", "sub"}));
    EXPECT_EQ(readTextFile(folder / "notes.txt"), "my notes");
}

// On Linux a name is its bytes, in a set's files as anywhere: UTF-8, Latin-1, code page 932's bytes
// (95 5C is 表, its second byte a backslash) and bytes that are no text at all go in and out as they
// are, so that the console's files stay byte for byte; a backslash byte is always one, and turns into
// '/'.
TEST(Platform, NamesInFileTextAreTheirBytesOnLinux) {
    const std::string names[] = {
        "",
        "run.sam",
        "caf\xc3\xa9/D\xc3\xa9j\xc3\xa0",
        "\xce\xb1\xce\xb2",
        "caf\xe9",
        "\x80uro",
        "\x95\x5c\x8e\xa6",
        "\xc0\xaf\xff",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::nameFromFileText(name), name);
        EXPECT_EQ(platform::fileTextFromName(name), name);
    }
    EXPECT_EQ(platform::withForwardSlashes("a\\b/c\\"), "a/b/c/");
    EXPECT_EQ(platform::withForwardSlashes("\x95\x5c\x8e\xa6\\run"), "\x95/\x8e\xa6/run");
}

}  // namespace

namespace {

// `path`'s cause from whyNotReplaceable, and what a rename of it then does ("" when it works, else
// its cause), as the user `user` sees them: in a child process of that user where it is not this
// process's own.
std::string replaceabilityAs(uid_t user, const std::string& path) {
    const auto look = [&path] {
        const std::string cause = platform::whyNotReplaceable(path);
        const std::string moved = path + ".moved";
        const bool renamed = std::rename(path.c_str(), moved.c_str()) == 0;
        const std::string renameCause = renamed ? "" : std::strerror(errno);
        if (renamed) std::rename(moved.c_str(), path.c_str());
        return cause + " | " + renameCause;
    };
    if (user == geteuid()) return look();
    int result[2];
    if (pipe(result) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        if (setgid(user) != 0 || setuid(user) != 0) _exit(1);
        const std::string text = look();
        if (write(result[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(1);
        _exit(0);
    }
    close(result[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(result[0]);
    waitpid(child, nullptr, 0);
    return text;
}

}  // namespace

// What keeps a rename from replacing a file on Linux is told before any rename, as the rename itself
// would tell it: a folder that its user may not write, and a sticky folder (as /tmp) where neither the
// file nor the folder is the user's. Nothing, a folder, and a file the user may replace are no cause.
// Where the tests run as root, whom neither rule stops, the user is nobody, in a child process.
TEST(Platform, WhatARenameCannotReplaceIsToldBeforehand) {
    TestFolder folder;
    writeTextFile(folder / "mine", "x");
    EXPECT_EQ(platform::whyNotReplaceable((folder / "none").string()), "");
    EXPECT_EQ(platform::whyNotReplaceable(folder.path().string()), "");
    EXPECT_EQ(replaceabilityAs(geteuid(), (folder / "mine").string()), " | ");
    const uid_t nobody = 65534;
    const uid_t user = geteuid() == 0 ? nobody : geteuid();

    std::filesystem::create_directory(folder / "sticky");
    std::filesystem::create_directory(folder / "closed");
    writeTextFile(folder / "sticky" / "theirs", "x");
    writeTextFile(folder / "sticky" / "own", "x");
    writeTextFile(folder / "closed" / "file", "x");
    chmod((folder / "sticky").c_str(), 01777);
    chmod((folder / "closed").c_str(), 0555);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((folder / "sticky" / "own").c_str(), nobody, nobody), 0);
        EXPECT_EQ(replaceabilityAs(user, (folder / "sticky" / "theirs").string()),
                  "Operation not permitted | Operation not permitted");
    }
    EXPECT_EQ(replaceabilityAs(user, (folder / "sticky" / "own").string()), " | ");
    EXPECT_EQ(replaceabilityAs(user, (folder / "closed" / "file").string()),
              "Permission denied | Permission denied");
    chmod((folder / "closed").c_str(), 0755);
}

// The pipes between a child that watches for the termination signals and this test.
struct TerminationPipes {
    int taken[2];  // the handler tells the child's main thread that it has the signal
    int atEnd[2];  // the child's main thread tells the test that it is at the program's end
    int go[2];     // the test lets the handler complete
};
TerminationPipes terminationPipes;

void holdUntilAllowed(int) {
    char byte = 0;
    if (write(terminationPipes.taken[1], &byte, 1) != 1 || read(terminationPipes.go[0], &byte, 1) != 1)
        _exit(90);
}

// The child's main thread is blocked, or the child has ended. The main thread has the process's id.
bool blockedOrEnded(pid_t child) {
    siginfo_t info = {};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child)
        return true;
    const std::string stat = readTextFile("/proc/" + std::to_string(child) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

// SIGINT or SIGTERM ends the process by the signal, with its handler run to the end, also when the
// program ends while the handler is still at work (the main thread would otherwise end the process
// with its own status first), and when the signal came before the program watched for it, with
// SIGINT or SIGTERM ignored since the start (a script's background job has SIGINT ignored).
TEST(Platform, TerminationSignalEndsTheProcessAtAnyMoment) {
    const struct {
        const char* name;
        int signal;
        bool beforeWatching;  // else while the handler runs as the program ends
    } cases[] = {
        {"SIGINT, handler at work at the end", SIGINT, false},
        {"SIGTERM, handler at work at the end", SIGTERM, false},
        {"SIGINT ignored since the start, before watching", SIGINT, true},
        {"SIGTERM ignored since the start, before watching", SIGTERM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminationPipes& pipes = terminationPipes;
        ASSERT_EQ(pipe(pipes.taken), 0);
        ASSERT_EQ(pipe(pipes.atEnd), 0);
        ASSERT_EQ(pipe(pipes.go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char byte = 0;
            if (c.beforeWatching) {
                signal(c.signal, SIG_IGN);
                platform::holdTerminationSignals();
                kill(getpid(), c.signal);
                platform::watchTerminationSignals(holdUntilAllowed);
            } else {
                platform::watchTerminationSignals(holdUntilAllowed);
                kill(getpid(), c.signal);
                if (read(pipes.taken[0], &byte, 1) != 1) _exit(91);
            }
            if (write(pipes.atEnd[1], &byte, 1) != 1) _exit(92);
            _exit(platform::endTerminationWatch(0));
        }
        close(pipes.atEnd[1]);
        char byte = 0;
        ASSERT_EQ(read(pipes.atEnd[0], &byte, 1), 1);
        // Only then may the handler complete: a program's end that does not wait for it has ended
        // the process by now.
        while (!blockedOrEnded(child)) sched_yield();
        // The read end stays open here, so that this write finds a reader even when the child has ended.
        ASSERT_EQ(write(pipes.go[1], &byte, 1), 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        for (int* ends : {pipes.taken, pipes.go})
            for (int i = 0; i < 2; ++i) close(ends[i]);
        close(pipes.atEnd[0]);
    }
}
