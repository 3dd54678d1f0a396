// The POSIX side of Platform.h: the engine's only POSIX calls.
#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include "Platform.h"

namespace platform {

std::string executablePath() {
    char buffer[2048] = {};
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

std::uint64_t currentThreadId() {
    return static_cast<std::uint64_t>(pthread_self());
}

bool textIsUtf8() {
    return true;
}

std::filesystem::path pathFromName(const std::string& name) {
    return std::filesystem::path(name);
}

std::string nameFromPath(const std::filesystem::path& path) {
    return path.string();
}

// A backslash byte is never part of another letter in UTF-8.
std::string withForwardSlashes(const std::string& name) {
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return slashed;
}

std::string nameFromFileText(const std::string& text) {
    return text;
}

std::string fileTextFromName(const std::string& name) {
    return name;
}

bool holdsUnusableLetters(const std::string&) {
    return false;
}

bool leadsThroughUnmakeableFolder(const std::string&) {
    return false;
}

std::uint64_t tickCountMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CpuTimes processCpuTimes() {
    rusage usage{};
    CpuTimes times;
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        times.user_s = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6;
        times.system_s = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    }
    return times;
}

std::uint64_t availablePhysicalMemory() {
    // MemAvailable counts the page cache that the kernel would give back; the free-page count of
    // sysconf does not, and on a busy machine is far too low.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") return value * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
               : 0;
}

namespace {

// The size of the mapping behind a block of `bytes`: whole large blocks; 0 when that overflows.
std::size_t largeMappingBytes(std::size_t bytes) {
    const std::size_t blocks = bytes / kLargeBlockBytes + (bytes % kLargeBlockBytes != 0);
    return blocks <= (std::numeric_limits<std::size_t>::max() - kLargeBlockBytes) / kLargeBlockBytes
               ? blocks * kLargeBlockBytes
               : 0;
}

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
    const std::size_t size = largeMappingBytes(bytes);
    if (size == 0) return nullptr;
    // Map one large block more than needed and cut off the unaligned head and the rest of the tail.
    void* raw =
        mmap(nullptr, size + kLargeBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~std::uintptr_t(kLargeBlockBytes - 1);
    const std::size_t head = aligned - start;
    if (head > 0) munmap(raw, head);
    if (kLargeBlockBytes - head > 0) munmap(reinterpret_cast<void*>(aligned + size), kLargeBlockBytes - head);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);  // a hint: the block serves as well without large pages
#endif
    return block;
}

void releaseLargeBlock(void* block, std::size_t bytes) {
    if (block != nullptr) munmap(block, largeMappingBytes(bytes));
}

namespace {

bool fail(std::string& cause) {
    cause = std::generic_category().message(errno);
    return false;
}

int descriptorOf(FileHandle file) {
    return static_cast<int>(file);
}

}  // namespace

FileHandle createNewFile(const std::string& path, std::string& cause) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) fail(cause);
    return file < 0 ? kNoFile : file;
}

bool writeToFile(FileHandle file, const char* data, std::size_t size, std::string& cause) {
    while (size > 0) {
        const ssize_t written = ::write(descriptorOf(file), data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(cause);
        if (written == 0) {
            errno = EIO;
            return fail(cause);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool closeFile(FileHandle file, std::string& cause) {
    return ::close(descriptorOf(file)) == 0 ? true : fail(cause);
}

bool replaceFile(const std::string& from, const std::string& to, std::string& cause) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? true : fail(cause);
}

bool moveFile(const std::string& from, const std::string& to, std::string& cause) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return fail(cause);
#endif
    // A file system that cannot rename without replacing (a network share): a look, then the rename.
    struct stat info = {};
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return fail(cause);
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? true : fail(cause);
}

bool removeOwnFile(const std::string& path, std::string& cause) {
    return ::unlink(path.c_str()) == 0 ? true : fail(cause);
}

std::string whyNotReplaceable(const std::string& path) {
    struct stat file = {};
    if (lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return std::string();
    // Root may write any file; the mode still says what its user meant.
    if ((file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kReadOnlyCause;
    const std::string named = folderOfName(path);
    const std::string folder = named.empty() ? "." : named;
    std::string cause;
    struct stat where = {};
    if (stat(folder.c_str(), &where) != 0 ||
        faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        fail(cause);
        return cause;
    }
    // In a sticky folder only the file's owner, the folder's and root may rename or remove a file.
    const uid_t user = geteuid();
    if ((where.st_mode & S_ISVTX) != 0 && user != 0 && file.st_uid != user && where.st_uid != user) {
        errno = EPERM;
        fail(cause);
    }
    return cause;
}

const char* replaceRefusalAdvice(const std::string& /*cause*/) {
    return "";
}

std::optional<NameLength> measureName(const std::string& path) {
    // A folder not made yet takes what the folder it would be made in takes.
    std::string folder = folderOfName(path);
    long longest = -1;
    for (;;) {
        errno = 0;
        longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 || errno != ENOENT || folder.empty()) break;
        const std::string outer = folderOfName(folder);
        if (outer == folder) break;
        folder = outer;
    }
    NameLength length;
    length.lastPart = fileNameOfName(path).size();
    length.lastPartLimit = longest > 0 ? static_cast<std::size_t>(longest) : 255;
    length.whole = path;
    length.wholeLength = path.size();
    length.wholeLimit = PATH_MAX - 1;
    return length;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

FileHandle openLockFile(const std::string& path, std::string& cause) {
    // A link under the name, a dangling one too, fails to open (ELOOP) rather than being followed to
    // a file that is then written, or created where the link points.
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (file >= 0) return file;
    const int error = errno;
    if (error == ELOOP && isSymbolicLink(path)) {
        cause = kSymbolicLinkCause;
    } else {
        errno = error;
        fail(cause);
    }
    return kNoFile;
}

bool nothingStandsAt(const std::string& path) {
    struct stat info = {};
    return lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool isSymbolicLink(const std::string& path) {
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::uint64_t nameCount(FileHandle file) {
    struct stat info = {};
    return fstat(descriptorOf(file), &info) == 0 ? static_cast<std::uint64_t>(info.st_nlink) : 1;
}

bool tryLockFile(FileHandle file) {
#ifdef F_OFD_SETLK
    // A record lock of the open file (not of the process, so two holders in one process exclude each
    // other too). Wine's LockFileEx sets a record lock on the same range from its server process, and
    // the two kinds conflict; flock() and record locks never see each other.
    static_assert(sizeof(off_t) >= sizeof(kLockedByte), "the lock's offset needs a 64-bit file offset");
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(kLockedByte);
    range.l_len = 1;
    return fcntl(descriptorOf(file), F_OFD_SETLK, &range) == 0;
#else
    return flock(descriptorOf(file), LOCK_EX | LOCK_NB) == 0;
#endif
}

bool isFileAt(FileHandle file, const std::string& path) {
    struct stat held = {};
    struct stat named = {};
    return fstat(descriptorOf(file), &held) == 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool removeHeldFile(FileHandle file, const std::string& path, std::string& cause) {
    // Linux removes no file by its descriptor: a name put in place between the look and the unlink
    // would go instead (the name itself; an unlink never reaches what a link leads to).
    if (!isFileAt(file, path)) {
        cause = kNotHeldCause;
        return false;
    }
    return ::unlink(path.c_str()) == 0 ? true : fail(cause);
}

std::string readFromStart(FileHandle file) {
    std::string text;
    char buffer[256];
    for (off_t at = 0; text.size() < 4096;) {
        const ssize_t read = ::pread(descriptorOf(file), buffer, sizeof(buffer), at);
        if (read <= 0) break;
        text.append(buffer, static_cast<std::size_t>(read));
        at += read;
    }
    return text;
}

bool rewriteFile(FileHandle file, const std::string& text, std::string& cause) {
    if (ftruncate(descriptorOf(file), 0) != 0 || lseek(descriptorOf(file), 0, SEEK_SET) != 0)
        return fail(cause);
    return writeToFile(file, text.data(), text.size(), cause);
}

std::uint64_t processId() {
    return static_cast<std::uint64_t>(getpid());
}

bool isProcessRunning(std::uint64_t id) {
    // 0 and ids beyond pid_t would name process groups or wrap.
    if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

FileKind fileKind(const std::string& path, std::string& cause) {
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileKind::kNothing;
        fail(cause);
        return FileKind::kUnknown;
    }
    if (S_ISREG(info.st_mode)) return FileKind::kRegular;
    return S_ISDIR(info.st_mode) ? FileKind::kFolder : FileKind::kOther;
}

std::string whyNotReadable(const std::string& path) {
    // Without waiting, should a pipe have taken the name meanwhile.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string cause;
    if (file < 0) {
        fail(cause);
        return cause;
    }
    ::close(file);
    return cause;
}

bool isRegularFile(FileHandle file) {
    struct stat info = {};
    return fstat(descriptorOf(file), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// The watcher: the one thread in which SIGINT and SIGTERM are ever unblocked, and only while it waits.
struct TerminationWatch {
    void (*handler)(int signal) = nullptr;
    int wake[2] = {-1, -1};  // the program's end writes to wake[1]
    std::thread thread;
};

TerminationWatch& terminationWatch() {
    // Never destroyed: the watcher may still wait while static objects go.
    static TerminationWatch* watch = new TerminationWatch;
    return *watch;
}

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void recordTerminationSignal(int signal) {
    caughtSignal = signal;
}

sigset_t terminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

[[noreturn]] void endBySignal(int signal) {
    terminationWatch().handler(signal);
    std::signal(signal, SIG_DFL);
    sigset_t taken;
    sigemptyset(&taken);
    sigaddset(&taken, signal);
    pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

}  // namespace

void holdTerminationSignals() {
    const sigset_t signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void watchTerminationSignals(void (*handler)(int signal)) {
    // Held here, the signals reach no thread but the watcher, which takes them when it can act.
    holdTerminationSignals();
    TerminationWatch& watch = terminationWatch();
    watch.handler = handler;
    // Also over a SIGINT ignored since the program was started (a script's background job): the user
    // who sends it means it.
    struct sigaction action = {};
    action.sa_handler = recordTerminationSignal;
    sigfillset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    if (pipe(watch.wake) != 0) watch.wake[0] = watch.wake[1] = -1;
    for (const int end : watch.wake)
        if (end >= 0) fcntl(end, F_SETFD, FD_CLOEXEC);
    sigset_t waiting;
    pthread_sigmask(SIG_BLOCK, nullptr, &waiting);
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGTERM);
    watch.thread = std::thread([waiting]() {
        const int wake = terminationWatch().wake[0];
        for (;;) {
            fd_set ready;
            FD_ZERO(&ready);
            if (wake >= 0) FD_SET(wake, &ready);
            // The signals are open only within the wait, so that the handler records one for this loop.
            const int count = pselect(wake + 1, &ready, nullptr, nullptr, nullptr, &waiting);
            if (caughtSignal != 0) endBySignal(caughtSignal);
            if (count > 0) return;
        }
    });
}

int endTerminationWatch(int status) {
    TerminationWatch& watch = terminationWatch();
    if (!watch.thread.joinable()) return status;
    const char end = 0;
    // A watcher that has caught a signal never returns: the process ends by the signal.
    if (watch.wake[1] >= 0 && ::write(watch.wake[1], &end, 1) == 1) {
        watch.thread.join();
    } else {
        watch.thread.detach();
    }
    // One that came since waits, held in every thread.
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    for (const int signal : {SIGINT, SIGTERM})
        if (sigismember(&pending, signal)) endBySignal(signal);
    return status;
}

}  // namespace platform

#endif
