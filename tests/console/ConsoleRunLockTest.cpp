// One run per base name, and a run ended by a signal: what stands under the result names is always
// complete, and a run leaves no lock or temporary behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleProgram.h"
#include "ExampleSet.h"
#include "options/OutputFile.h"
#include "options/RunLock.h"
#include "simulation/RunResultFiles.h"

extern char** environ;

namespace {

// How long a wait for a state of the console may take before the test counts it as hung: long enough
// for the slowest machine under any load, where a state that comes at all comes in seconds.
constexpr std::chrono::seconds kHangBound{600};

// The last `count` lines of `text`.
std::string lastLines(const std::string& text, int count) {
    std::size_t start = text.size();
    for (int line = 0; line <= count && start > 0; ++line) {
        const std::size_t end = text.rfind('\n', start - 1);
        if (end == std::string::npos) return text;
        start = end;
    }
    return text.substr(start + 1);
}

// The child `pid` has ended; it is left to be waited for.
bool hasEnded(pid_t pid) {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Waits for the child `pid` to end: its raw wait status; -1, which no process ends with, when there was
// nothing to wait for.
int waitForEnd(pid_t pid) {
    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == pid ? status : -1;
}

// What a console started in the background said, for the message of a failure: its standard error and
// the last lines of its debug log.
std::string consoleSaid(const ConsoleProgram& program) {
    return "\n--- standard error of the console:\n" + readTextFile(program.folder() / "bg_stderr.txt") +
           "--- the last lines of its debug log:\n" + lastLines(program.debugLog(), 12);
}

// quillon_console started in the background on `simulationFile`, its output in files of `folder`.
class BackgroundConsole {
  public:
    BackgroundConsole(const ConsoleProgram& program, const std::string& simulationFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (program.folder() / "bg_stdout.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (program.folder() / "bg_stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string path = program.program().string();
        std::vector<char*> arguments = {const_cast<char*>(path.c_str()),
                                        const_cast<char*>(simulationFile.c_str()), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, arguments.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundConsole() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

    // Waits for `path` to hold text (a lock names its holder once taken); false when the program ended
    // first or the hang bound passed.
    bool waitFor(const std::filesystem::path& path) const {
        const auto end = std::chrono::steady_clock::now() + kHangBound;
        while (std::chrono::steady_clock::now() < end) {
            std::error_code error;
            if (std::filesystem::file_size(path, error) > 0 && !error) return true;
            if (hasEnded(pid_)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The raw wait status.
    int wait() {
        waited_ = true;
        return waitForEnd(pid_);
    }

  private:
    pid_t pid_ = -1;
    bool waited_ = false;
};

// quillon_console on `simulationFile`, started as a terminal starts a command (SIGINT and SIGTERM
// neither ignored nor blocked), its main thread traced: held at each system call's entry and exit, so
// that a test can send a signal while the thread stands at a moment of its choice.
class TracedConsole {
  public:
    TracedConsole(const ConsoleProgram& program, const std::string& simulationFile) {
        const std::string path = program.program().string();
        const std::string out = (program.folder() / "bg_stdout.txt").string();
        const std::string err = (program.folder() / "bg_stderr.txt").string();
        std::vector<char*> arguments = {const_cast<char*>(path.c_str()),
                                        const_cast<char*>(simulationFile.c_str()), nullptr};
        // The leak checker of a sanitizer build looks into the process by tracing it, which a traced
        // process refuses.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        std::string sanitizerOptions =
            "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
        std::vector<char*> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::string(*entry).rfind("ASAN_OPTIONS=", 0) != 0) environment.push_back(*entry);
        environment.push_back(sanitizerOptions.data());
        environment.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFile < 0 || errFile < 0 || dup2(outFile, 1) < 0 || dup2(errFile, 2) < 0) _exit(126);
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            execve(path.c_str(), arguments.data(), environment.data());
            _exit(127);
        }
        // Stopped as the program starts.
        int status = 0;
        if (pid_ < 0 || waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) {
            failure_ = "the console could not be started traced";
            return;
        }
        ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    }
    ~TracedConsole() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    TracedConsole(const TracedConsole&) = delete;
    TracedConsole& operator=(const TracedConsole&) = delete;

    // Empty while tracing works; else what failed.
    const std::string& failure() const { return failure_; }

    // Lets the main thread go from one system call stop to the next until `isMoment(call)` holds,
    // where it is held: true; false when the program ended first or tracing failed (failure()).
    template <typename Moment>
    bool runTo(Moment&& isMoment) {
        if (!failure_.empty() || ended_) return false;
        int deliver = 0;
        for (;;) {
            int status = 0;
            if (ptrace(PTRACE_SYSCALL, pid_, nullptr, deliver) != 0 || waitpid(pid_, &status, 0) != pid_) {
                failure_ = "the console could not be traced";
                return false;
            }
            if (!WIFSTOPPED(status)) {
                ended_ = true;
                return false;
            }
            deliver = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
            __ptrace_syscall_info call = {};
            if (deliver != 0 || ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof(call), &call) <= 0) continue;
            if (isMoment(call)) return true;
        }
    }

    // The text that ends at the first NUL from `address` in the held program (a system call's name).
    std::string textAt(std::uint64_t address) const {
        std::string text;
        for (;; address += sizeof(long)) {
            errno = 0;
            const long word = ptrace(PTRACE_PEEKDATA, pid_, address, nullptr);
            if (errno != 0) return text;
            const char* bytes = reinterpret_cast<const char*>(&word);
            for (std::size_t i = 0; i < sizeof(long); ++i) {
                if (bytes[i] == 0) return text;
                text += bytes[i];
            }
        }
    }

    // Sends `signal` to the process and lets the held main thread go once the signal is taken: the
    // process has ended by it, or its handler waits for what the held thread holds (another thread of
    // the process waits for a lock). So the thread goes on only when the handler has acted or must wait
    // for it, however busy the machine. Returns the raw wait status; with `failure()` when the console
    // did neither within the hang bound.
    int endBy(int signal) {
        kill(pid_, signal);
        const auto bound = std::chrono::steady_clock::now() + kHangBound;
        while (!hasEnded(pid_) && !handlerWaits()) {
            if (std::chrono::steady_clock::now() > bound) {
                failure_ = "the console took no signal " + std::to_string(signal) + " while held";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ptrace(PTRACE_DETACH, pid_, nullptr, 0);
        ended_ = true;
        return waitForEnd(pid_);
    }

  private:
    // What /proc says a thread of the process is in (empty once it has ended). Read with the system's
    // own calls: a stream's read throws where the thread ends between the listing and the read (ESRCH).
    static std::string systemCallOf(const std::filesystem::path& task) {
        const int file = open((task / "syscall").c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) return {};
        char text[256];
        const ssize_t length = read(file, text, sizeof text);
        close(file);
        return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
    }

    // A thread other than the main one waits for a lock (its system call is futex).
    bool handlerWaits() const {
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
        std::error_code error;
        for (std::filesystem::directory_iterator it(tasks, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().filename() == std::to_string(pid_)) continue;
            if (systemCallOf(it->path()).rfind(std::to_string(SYS_futex) + " ", 0) == 0) return true;
        }
        return false;
    }

    pid_t pid_ = -1;
    bool ended_ = false;
    std::string failure_;
};

// The moments of writing at which SignalAtEachMomentOfWritingEndsTheRun sends its signal, as the
// console's main thread makes its system calls: each rename that puts a result file in place, as it is
// made; then the removal of the run's lock, once made; and the run's report on standard output, as it
// is written.
class MomentsOfWriting {
  public:
    bool operator()(const __ptrace_syscall_info& call) {
        if (call.op == PTRACE_SYSCALL_INFO_EXIT) {
            const bool removed = removing_;
            removing_ = false;
            return removed;
        }
        if (call.op != PTRACE_SYSCALL_INFO_ENTRY) return false;
        const auto number = static_cast<long>(call.entry.nr);
        bool rename = number == SYS_renameat || number == SYS_renameat2;
        bool removal = number == SYS_unlinkat;
#ifdef SYS_rename
        rename = rename || number == SYS_rename;
        removal = removal || number == SYS_unlink;
#endif
        writing_ = writing_ || rename;
        removing_ = writing_ && removal;
        return rename || (writing_ && number == SYS_write && call.entry.args[0] == 1);
    }

  private:
    bool writing_ = false;   // the first result file is being put in place
    bool removing_ = false;  // a removal is under way
};

// The moment a file whose name ends with `suffix` has just been made (at the exit of the open that
// made it), or is about to be removed (at the entry of the unlink), as the console's main thread makes
// its system calls.
class FileMoment {
  public:
    enum class Step { kMade, kRemoved };
    FileMoment(const TracedConsole& console, Step step, std::string suffix)
        : console_(console), step_(step), suffix_(std::move(suffix)) {}

    bool operator()(const __ptrace_syscall_info& call) {
        if (call.op == PTRACE_SYSCALL_INFO_EXIT) {
            const bool made = opening_ && call.exit.rval >= 0;
            opening_ = false;
            return made;
        }
        if (call.op != PTRACE_SYSCALL_INFO_ENTRY) return false;
        const auto number = static_cast<long>(call.entry.nr);
        const auto named = [&](std::size_t argument) {
            const std::string name = console_.textAt(call.entry.args[argument]);
            return name.size() > suffix_.size() &&
                   name.compare(name.size() - suffix_.size(), suffix_.size(), suffix_) == 0;
        };
        if (step_ == Step::kMade) {
            opening_ = number == SYS_openat && named(1);
#ifdef SYS_open
            opening_ = opening_ || (number == SYS_open && named(0));
#endif
            return false;
        }
        bool removal = number == SYS_unlinkat && named(1);
#ifdef SYS_unlink
        removal = removal || (number == SYS_unlink && named(0));
#endif
        return removal;
    }

  private:
    const TracedConsole& console_;
    Step step_;
    std::string suffix_;
    bool opening_ = false;  // an open of such a name is under way
};

std::map<std::string, std::string> resultBytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : resultFiles(folder)) files[name] = readTextFile(folder / name);
    return files;
}

const std::string kLock = std::string(kExample) + ".lock";

}  // namespace

// A second console on the same base name is refused while the first runs, with one line naming the
// base name and the first run; the first writes its files whole and takes its lock away.
TEST(ConsoleRunLock, SecondRunOnOneBaseNameIsRefused) {
    ConsoleProgram program;
    copyExample(program.folder(), "4000");
    BackgroundConsole first(program, std::string(kExample) + ".sim");
    ASSERT_GT(first.pid(), 0);
    ASSERT_TRUE(first.waitFor(program.folder() / kLock)) << consoleSaid(program);

    const ConsoleRun second = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "quillon_console: the base name " + std::string(kExample) +
                              " is in use by another run (process " + std::to_string(first.pid()) +
                              ", lock file " + kLock + ")\n");

    const int status = first.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << consoleSaid(program);
    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(program.folder() / (std::string(kExample) + suffix))) << suffix;
    const std::string electrons =
        readTextFile(program.folder() / (std::string(kExample) + "_ElectronResults.dat"));
    EXPECT_NE(electrons.find("Total simulated electrons         = 4000\n"), std::string::npos) << electrons;
    const std::string spectra =
        readTextFile(program.folder() / (std::string(kExample) + "_SpectraSpecimen.csv"));
    EXPECT_EQ(std::count(spectra.begin(), spectra.end(), '\n'), 4001);
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
}

// A lock whose holder has ended (killed without a chance to clean up) does not block the base name.
TEST(ConsoleRunLock, LockOfAnEndedProcessIsTakenOver) {
    ConsoleProgram program;
    copyExample(program.folder(), "2");
    writeTextFile(program.folder() / kLock, "999999999\n");
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
    EXPECT_NE(program.debugLog().find("Taking over the run lock " + kLock + " left by process 999999999"),
              std::string::npos);
}

// A run killed outright (SIGKILL) leaves its lock, and the temporary it was writing had the kill come
// then (planted here, under the killed process's number): the next run on the base name takes the
// lock over, removes the temporary and says so in the debug log.
TEST(ConsoleRunLock, NextRunRemovesTheTemporaryOfAKilledRun) {
    ConsoleProgram program;
    copyExample(program.folder(), "1000000");
    std::string killed;
    {
        BackgroundConsole run(program, std::string(kExample) + ".sim");
        ASSERT_TRUE(run.waitFor(program.folder() / kLock)) << consoleSaid(program);
        kill(run.pid(), SIGKILL);
        const int status = run.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        killed = std::to_string(run.pid());
    }
    // The lock names the process and, on its second line, the instance that its temporaries bear.
    const std::string lock = readTextFile(program.folder() / kLock);
    ASSERT_EQ(lock.compare(0, killed.size() + 1, killed + "\n"), 0) << lock;
    const std::string instance = lock.substr(killed.size() + 1, kProcessInstanceLength);
    ASSERT_EQ(lock, killed + "\n" + instance + "\n");
    ASSERT_TRUE(isProcessInstance(instance)) << lock;
    EXPECT_NE(instance, processInstance());  // each process draws its own
    const std::string temporary = "quillon-" + killed + "-" + instance + "-4.tmp";
    writeTextFile(program.folder() / temporary, "Total simulated elec");

    setKey(program.folder() / (std::string(kExample) + ".par"), "ElectronNbr", "2");
    const ConsoleRun next = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
    const std::string log = program.debugLog();
    EXPECT_NE(log.find("Taking over the run lock " + kLock + " left by process " + killed),
              std::string::npos);
    EXPECT_NE(log.find("Removed the temporary " + temporary + " left by process " + killed),
              std::string::npos)
        << log;
}

// Process ids are reused, quickly on Windows, and a lock file may be a copy of a live run's: a lock
// that no run holds may name a process that runs and writes in the same folder, here this test's
// process with a run of its own. The run that takes the lock over removes nothing of that id while it
// runs (what an ended run of that id left stays too), and the live run ends with all its files.
TEST(ConsoleRunLock, LockNamingALiveProcessLeavesThatProcessItsFiles) {
    ConsoleProgram program;
    copyExample(program.folder(), "2");
    const std::string live = (program.folder() / "live").string();
    RunLock liveLock;
    ASSERT_TRUE(liveLock.acquire(live).ok());
    OutputFile liveFile;
    ASSERT_TRUE(liveFile.open(live + "_ElectronResults.dat", "", "test"));
    liveFile << "Electrons Parameters and Results:\n";
    liveFile.flush();
    ASSERT_TRUE(std::filesystem::exists(liveFile.temporaryName()));

    const std::string self = std::to_string(getpid());
    const std::string endedTemporary = "quillon-" + self + "-0badcafe-4.tmp";
    writeTextFile(program.folder() / endedTemporary, "Total simulated elec");
    writeTextFile(program.folder() / kLock, self + "\n0badcafe\n");
    const ConsoleRun next = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(std::filesystem::exists(program.folder() / endedTemporary));
    const std::string log = program.debugLog();
    EXPECT_NE(log.find("Taking over the run lock " + kLock + " left by process " + self), std::string::npos);
    EXPECT_NE(log.find("Process " + self + " runs: the temporaries of that id are left as they are"),
              std::string::npos)
        << log;

    EXPECT_TRUE(liveFile.commit());
    EXPECT_EQ(readTextFile(live + "_ElectronResults.dat"), "Electrons Parameters and Results:\n");
    EXPECT_EQ(readTextFile(live + ".lock"), self + "\n" + processInstance() + "\n");
    liveLock.release();
    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(program.folder() / (std::string(kExample) + suffix))) << suffix;
    EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{endedTemporary});
}

// A link under the lock name, to a file (the run's own specimen file too), to a folder or to nothing,
// and a hard link: the run ends with status 1 and one line naming the lock; the link and what it
// leads to stay as they were, and nothing is created, no result file either. A plain lock left by an
// ended run is still taken over.
TEST(ConsoleRunLock, ALinkAtTheLockNameIsRefusedAndNothingIsWrittenThroughIt) {
    ConsoleProgram program;
    copyExample(program.folder(), "2");
    const std::filesystem::path folder = program.folder();
    setKey(folder / (std::string(kExample) + ".par"), "BaseFileName", "out/run");
    std::filesystem::create_directories(folder / "out");
    std::filesystem::create_directories(folder / "sub");
    writeTextFile(folder / "notes.txt", "my precious notes");
    const std::string specimen = readTextFile(folder / (std::string(kExample) + ".sam"));
    const struct {
        const char* name;
        std::string target;  // of the symbolic link; empty: a hard link to notes.txt
        const char* cause;
    } cases[] = {
        {"link to a file", "../notes.txt", "it is a symbolic link"},
        {"link to the run's specimen file", "../" + std::string(kExample) + ".sam", "it is a symbolic link"},
        {"dangling link", "../made-by-the-run.txt", "it is a symbolic link"},
        {"link to a folder", "../sub", "it is a symbolic link"},
        {"hard link", "", "it is a hard link (the file has 2 names)"},
    };
    // Everything but the debug log, which every run appends to, and the test's record of the output.
    const auto listing = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "quillon_console_debuglog.txt" && name != "stdout.txt" && name != "stderr.txt")
                names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::filesystem::path lock = folder / "out" / "run.lock";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target.empty()) {
            std::filesystem::create_hard_link(folder / "notes.txt", lock);
        } else {
            std::filesystem::create_symlink(c.target, lock);
        }
        const std::vector<std::string> before = listing();
        const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "quillon_console: cannot take the lock out/run.lock of the base name out/run: " +
                               std::string(c.cause) + "\n");
        EXPECT_EQ(listing(), before);
        if (!c.target.empty()) EXPECT_EQ(std::filesystem::read_symlink(lock), c.target);
        EXPECT_EQ(readTextFile(folder / "notes.txt"), "my precious notes");
        EXPECT_EQ(readTextFile(folder / (std::string(kExample) + ".sam")), specimen);
        std::filesystem::remove(lock);
    }
    writeTextFile(lock, "999999999\n0badcafe\n");
    const ConsoleRun run = program.run({std::string(kExample) + ".sim"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* suffix : kOneRegionRunResultFiles)
        EXPECT_TRUE(std::filesystem::exists(folder / "out" / (std::string("run") + suffix))) << suffix;
    EXPECT_EQ(leftoverFiles(folder), std::vector<std::string>{});
}

// SIGINT or SIGTERM during a run: the lock goes, nothing unfinished stays, an earlier run's files
// stay byte for byte, the debug log says why, and the process ends by the signal.
TEST(ConsoleRunLock, SignalEndsARunAndLeavesTheEarlierResults) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ConsoleProgram program;
        copyExample(program.folder(), "2");
        ASSERT_EQ(program.run({std::string(kExample) + ".sim"}).status, 0);
        const std::map<std::string, std::string> earlier = resultBytes(program.folder());
        ASSERT_GE(earlier.size(), std::size(kOneRegionRunResultFiles));

        setKey(program.folder() / (std::string(kExample) + ".par"), "ElectronNbr", "1000000");
        BackgroundConsole run(program, std::string(kExample) + ".sim");
        ASSERT_TRUE(run.waitFor(program.folder() / kLock)) << consoleSaid(program);
        kill(run.pid(), signal);
        const int status = run.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << consoleSaid(program);
        EXPECT_EQ(resultBytes(program.folder()), earlier);
        EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{}) << consoleSaid(program);
        EXPECT_NE(program.debugLog().find("Ended by signal " + std::to_string(signal)), std::string::npos)
            << consoleSaid(program);
    }
}

// SIGINT at each moment of writing the results (MomentsOfWriting: as each result file is put in
// place, once the lock is removed, as the run's report is written) ends the run by the signal, every
// result file whole (as a complete run writes it) or absent and nothing unfinished left; the debug log
// says why.
TEST(ConsoleRunLock, SignalAtEachMomentOfWritingEndsTheRun) {
    ConsoleProgram program;
    copyExample(program.folder(), "2");
    const std::string simulationFile = std::string(kExample) + ".sim";
    ASSERT_EQ(program.run({simulationFile}).status, 0);
    const std::map<std::string, std::string> whole = resultBytes(program.folder());
    int moment = 1;
    for (;; ++moment) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        for (const auto& file : whole) std::filesystem::remove(program.folder() / file.first);
        std::filesystem::remove(program.folder() / "quillon_console_debuglog.txt");
        TracedConsole console(program, simulationFile);
        MomentsOfWriting moments;
        int reached = 0;
        if (!console.runTo(
                [&](const __ptrace_syscall_info& call) { return moments(call) && ++reached == moment; })) {
            ASSERT_EQ(console.failure(), "");
            break;
        }
        const int status = console.endBy(SIGINT);
        EXPECT_EQ(console.failure(), "") << consoleSaid(program);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << consoleSaid(program);
        for (const auto& [name, bytes] : resultBytes(program.folder())) {
            const auto complete = whole.find(name);
            EXPECT_TRUE(complete != whole.end() && bytes == complete->second) << name;
        }
        EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{}) << consoleSaid(program);
        EXPECT_NE(program.debugLog().find("Ended by signal 2 (SIGINT)"), std::string::npos)
            << consoleSaid(program);
    }
    // Each file, the lock's removal and the report.
    EXPECT_EQ(moment - 1, static_cast<int>(whole.size()) + 2);
}

// SIGINT or SIGTERM as set-up's probe of the result folder or the run's lock has just been made, and
// as either is being removed (the console held at that system call until the signal is taken): the
// run ends by the signal and leaves neither behind, and the debug log says why. A file that the run
// makes or removes is on the list that the signal's removal goes through at every moment it exists.
TEST(ConsoleRunLock, SignalAsTheProbeOrTheLockIsMadeOrRemovedLeavesNeither) {
    using Step = FileMoment::Step;
    const struct {
        const char* name;
        Step step;
        const char* suffix;
    } moments[] = {
        {"the probe made", Step::kMade, ".probe"},
        {"the probe being removed", Step::kRemoved, ".probe"},
        {"the lock made", Step::kMade, ".lock"},
        {"the lock being removed", Step::kRemoved, ".lock"},
    };
    for (const auto& m : moments) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(m.name) + ", signal " + std::to_string(signal));
            ConsoleProgram program;
            copyExample(program.folder(), "2");
            TracedConsole console(program, std::string(kExample) + ".sim");
            ASSERT_TRUE(console.runTo(FileMoment(console, m.step, m.suffix)))
                << console.failure() << consoleSaid(program);
            const int status = console.endBy(signal);
            EXPECT_EQ(console.failure(), "") << consoleSaid(program);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << consoleSaid(program);
            EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{}) << consoleSaid(program);
            EXPECT_NE(program.debugLog().find("Ended by signal " + std::to_string(signal)), std::string::npos)
                << consoleSaid(program);
        }
    }
}

// A run whose lock was removed by hand and whose base name another run has taken since (here this
// test, as another program would), or whose lock name now holds a link: SIGINT or SIGTERM ends it
// without removing what stands under the name, so the other run keeps the name from a third; the
// debug log says what was left and counts no lock among the files it removed.
TEST(ConsoleRunLock, SignalLeavesWhatNowStandsUnderTheLockName) {
    const struct {
        const char* name;
        int signal;
        bool link;  // else another run's lock
    } cases[] = {{"another run's lock, SIGINT", SIGINT, false}, {"a link to a file, SIGTERM", SIGTERM, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleProgram program;
        copyExample(program.folder(), "1000000");
        writeTextFile(program.folder() / "notes.txt", "my notes");
        BackgroundConsole run(program, std::string(kExample) + ".sim");
        ASSERT_TRUE(run.waitFor(program.folder() / kLock)) << consoleSaid(program);
        std::filesystem::remove(program.folder() / kLock);
        RunLock other;
        if (c.link) {
            std::filesystem::create_symlink("notes.txt", program.folder() / kLock);
        } else {
            ASSERT_TRUE(other.acquire((program.folder() / kExample).string()).ok());
        }
        kill(run.pid(), c.signal);
        const int status = run.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status << consoleSaid(program);

        const std::string log = program.debugLog();
        EXPECT_NE(log.find("Left " + kLock + " as it is: its name no longer leads to the file held"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Ended by signal " + std::to_string(c.signal)), std::string::npos) << log;
        EXPECT_EQ(log.find("unfinished file(s): " + kLock), std::string::npos) << log;
        if (c.link) {
            EXPECT_EQ(std::filesystem::read_symlink(program.folder() / kLock), "notes.txt");
            EXPECT_EQ(readTextFile(program.folder() / "notes.txt"), "my notes");
            std::filesystem::remove(program.folder() / kLock);
        } else {
            // Short, should it not be refused.
            setKey(program.folder() / (std::string(kExample) + ".par"), "ElectronNbr", "2");
            const ConsoleRun third = program.run({std::string(kExample) + ".sim"});
            EXPECT_EQ(third.status, 1);
            EXPECT_NE(third.err.find("is in use by another run (process " + std::to_string(getpid())),
                      std::string::npos)
                << third.err;
            other.release();
        }
        EXPECT_EQ(leftoverFiles(program.folder()), std::vector<std::string>{});
    }
}
