#include "options/RunLock.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <utility>

#include "DebugLog.h"
#include "options/Options.h"
#include "options/OutputFile.h"
#include "options/OutputFileShared.h"

using namespace outputfiles;

namespace {

// The lock file's lines: the holder's process id, then the instance that its temporaries bear.
struct Holder {
    std::string process;
    std::string instance;
};

Holder holderOf(platform::FileHandle file) {
    const std::string text = platform::readFromStart(file);
    const auto line = [&text](std::size_t from, std::size_t& end) {
        end = std::min(text.find('\n', from), text.size());
        std::string taken = text.substr(from, end - from);
        while (!taken.empty() && (taken.back() == '\r' || taken.back() == ' ')) taken.pop_back();
        return taken;
    };
    Holder holder;
    std::size_t end = 0;
    holder.process = line(0, end);
    if (end < text.size()) holder.instance = line(end + 1, end);
    return holder;
}

void closeQuietly(platform::FileHandle file) {
    std::string ignored;
    platform::closeFile(file, ignored);
}

// The temporaries that the lock's last holder, ended without cleaning up, left in `folder`: only those
// of its instance, since its process id may since have come back to a live process (this one or
// another) whose temporaries bear the same number; and none while a process of that id runs, since a
// lock copied from a live run names that run's own instance. A lock that names no instance removes
// nothing.
void removeLeftovers(const std::string& folder, const Holder& holder) {
    const std::string& process = holder.process;
    if (process.empty() || process.size() > 19 ||
        process.find_first_not_of("0123456789") != std::string::npos)
        return;
    const std::uint64_t id = std::stoull(process);
    if (platform::isProcessRunning(id)) {
        LOG_WARNING("removeLeftovers")
            << "Process " << process << " runs: the temporaries of that id are left as they are";
        return;
    }
    for (const std::string& removed : removeTemporariesOf(folder, id, holder.instance))
        LOG_WARNING("removeLeftovers")
            << "Removed the temporary " << removed << " left by process " << process;
}

// The lock file, removed only while its name still leads to the file this lock holds, itself: what
// stands there instead (a link put in its place, another file) is not this run's to remove. Taken
// off the list of files that a signal removes in the same step.
void removeLockFile(platform::FileHandle file, const std::string& path) {
    std::string cause;
    if (!removeRegistered(file, path, cause))
        LOG_WARNING("RunLock") << "The run lock " << path << " is left as it is: " << cause;
}

// What one attempt to take the lock found.
struct Attempt {
    enum class Outcome {
        kTaken,     // `file` is locked by this run; `holder` is the one it names, if any
        kFailed,    // nothing is open; `cause` says why
        kNotAFile,  // put there since the look before the attempt
        kHardLink,  // of `names` names
        kHeld,      // by `holder`
        kMoved,     // its holder ended between our open and our lock and removed it
    };
    Outcome outcome = Outcome::kFailed;
    platform::FileHandle file = platform::kNoFile;
    std::string cause;
    std::uint64_t names = 1;
    Holder holder;
};

// Opens and locks the lock file under the mutex of the list of files that a signal removes, which the
// signal's removal takes too, and lists a lock taken that names no earlier holder (one this run has
// just made, still empty) before letting the mutex go: a signal never finds a lock that this run made
// and not on the list. One that another run holds, or that this run has not locked, is never listed.
Attempt attemptLock(const std::string& path) {
    Attempt attempt;
    using Outcome = Attempt::Outcome;
    // What the list needs is allocated before anything is made.
    HeldFile listed{platform::kNoFile, path};
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (pending.terminating) {
        attempt.cause = kEndingCause;
        return attempt;
    }
    pending.removals.reserve(pending.removals.size() + 1);
    const platform::FileHandle file = platform::openLockFile(path, attempt.cause);
    if (file == platform::kNoFile) return attempt;
    if (!platform::isRegularFile(file)) {
        attempt.outcome = Outcome::kNotAFile;
    } else if ((attempt.names = platform::nameCount(file)) > 1) {
        // A file of several names (hard links) is someone's file under another name too.
        attempt.outcome = Outcome::kHardLink;
    } else if (!platform::tryLockFile(file)) {
        attempt.outcome = Outcome::kHeld;
        attempt.holder = holderOf(file);
    } else if (!platform::isFileAt(file, path)) {
        attempt.outcome = Outcome::kMoved;
    } else {
        attempt.outcome = Outcome::kTaken;
        attempt.file = file;
        attempt.holder = holderOf(file);
        listed.file = file;
        if (attempt.holder.process.empty()) pending.removals.push_back(std::move(listed));
        return attempt;
    }
    closeQuietly(file);
    return attempt;
}

}  // namespace

RunLock::~RunLock() {
    release();
}

FileStatus RunLock::acquire(const std::string& baseFilename) {
    release();
    const std::string path = lockFilename(baseFilename);
    // A folder that cannot be made is told as set-up tells it, not as a lock file that cannot be opened.
    FileStatus folder = makeResultFolder(baseFilename);
    if (!folder.ok()) return folder;

    // A holder that ends between our open and our lock has removed the file we opened: the lock on
    // that one is worth nothing, so the name is tried again.
    const auto refuse = [&](const std::string& cause) {
        LOG_ERROR("RunLock::acquire") << "Cannot open the run lock " << path << ": " << cause;
        return FileStatus::failure("cannot take the lock " + path + " of the base name " + baseFilename +
                                   ": " + cause);
    };
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Writing through a link would overwrite (or create) whatever it leads to, the run's own
        // specimen file as well; opening a device may act on it, and a pipe is no file to lock. None
        // is opened, and what stands there stays.
        if (platform::isSymbolicLink(path)) return refuse("it is a symbolic link");
        const std::string notAFile = Options::whyNotARegularFile(path);
        if (!notAFile.empty()) return refuse(notAFile);
        Attempt taken = attemptLock(path);
        switch (taken.outcome) {
            case Attempt::Outcome::kTaken:
                break;
            case Attempt::Outcome::kFailed:
                return refuse(taken.cause);
            case Attempt::Outcome::kNotAFile: {
                const std::string why = Options::whyNotARegularFile(path);
                return refuse(why.empty() ? "it is not a regular file" : why);
            }
            case Attempt::Outcome::kHardLink:
                return refuse("it is a hard link (the file has " + std::to_string(taken.names) + " names)");
            case Attempt::Outcome::kHeld: {
                const std::string& holder = taken.holder.process;
                LOG_ERROR("RunLock::acquire") << "The run lock " << path << " is held by process " << holder;
                return FileStatus::failure("the base name " + baseFilename + " is in use by another run (" +
                                           (holder.empty() ? std::string() : "process " + holder + ", ") +
                                           "lock file " + path + ")");
            }
            case Attempt::Outcome::kMoved:
                continue;
        }
        const platform::FileHandle file = taken.file;
        const Holder& previous = taken.holder;
        if (!previous.process.empty()) {
            LOG_WARNING("RunLock::acquire") << "Taking over the run lock " << path << " left by process "
                                            << previous.process << ", which no longer holds it";
            removeLeftovers(platform::folderOfName(path), previous);
            // Listed only now: a signal during the sweep leaves the lock as the ended process left
            // it, naming that process, so that the next run sweeps what is left of its temporaries.
            registerRemovalAtTermination(file, path);
        }
        std::string cause;
        const std::string text = std::to_string(platform::processId()) + "\n" + processInstance() + "\n";
        if (!platform::rewriteFile(file, text, cause)) {
            removeLockFile(file, path);
            closeQuietly(file);
            LOG_ERROR("RunLock::acquire") << "Cannot write the run lock " << path << ": " << cause;
            return FileStatus::failure("cannot take the lock " + path + " of the base name " + baseFilename +
                                       ": " + cause);
        }
        file_ = file;
        baseFilename_ = baseFilename;
        path_ = path;
        LOG_INFO("RunLock::acquire") << "Run lock taken: " << path_;
        return FileStatus::success();
    }
    return FileStatus::failure("cannot take the lock " + path + " of the base name " + baseFilename +
                               ": it is replaced over and over");
}

void RunLock::release() {
    if (file_ == platform::kNoFile) return;
    // Removed while still locked, so that no other run locks the file that is going.
    removeLockFile(file_, path_);
    closeQuietly(file_);
    file_ = platform::kNoFile;
    LOG_INFO("RunLock::release") << "Run lock released: " << path_;
    baseFilename_.clear();
    path_.clear();
}
