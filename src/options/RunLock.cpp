#include "options/RunLock.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "DebugLog.h"
#include "options/Options.h"
#include "options/OutputFile.h"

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
// stands there instead (a link put in its place, another file) is not this run's to remove.
void removeLockFile(platform::FileHandle file, const std::string& path) {
    std::string cause;
    if (!platform::removeHeldFile(file, path, cause))
        LOG_WARNING("RunLock") << "The run lock " << path << " is left as it is: " << cause;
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
        std::string cause;
        const platform::FileHandle file = platform::openLockFile(path, cause);
        if (file == platform::kNoFile) return refuse(cause);
        if (!platform::isRegularFile(file)) {  // put there since the look above
            closeQuietly(file);
            const std::string why = Options::whyNotARegularFile(path);
            return refuse(why.empty() ? "it is not a regular file" : why);
        }
        // A file of several names (hard links) is someone's file under another name too.
        const std::uint64_t names = platform::nameCount(file);
        if (names > 1) {
            closeQuietly(file);
            return refuse("it is a hard link (the file has " + std::to_string(names) + " names)");
        }
        if (!platform::tryLockFile(file)) {
            const std::string holder = holderOf(file).process;
            closeQuietly(file);
            LOG_ERROR("RunLock::acquire") << "The run lock " << path << " is held by process " << holder;
            return FileStatus::failure("the base name " + baseFilename + " is in use by another run (" +
                                       (holder.empty() ? std::string() : "process " + holder + ", ") +
                                       "lock file " + path + ")");
        }
        if (!platform::isFileAt(file, path)) {
            closeQuietly(file);
            continue;
        }
        const Holder previous = holderOf(file);
        if (!previous.process.empty()) {
            LOG_WARNING("RunLock::acquire") << "Taking over the run lock " << path << " left by process "
                                            << previous.process << ", which no longer holds it";
            removeLeftovers(platform::folderOfName(path), previous);
        }
        // Ours from here: a signal from now on removes it, also before it names its holder.
        registerRemovalAtTermination(file, path);
        const std::string text = std::to_string(platform::processId()) + "\n" + processInstance() + "\n";
        if (!platform::rewriteFile(file, text, cause)) {
            unregisterRemovalAtTermination(path);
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
    unregisterRemovalAtTermination(path_);
    // Removed while still locked, so that no other run locks the file that is going.
    removeLockFile(file_, path_);
    closeQuietly(file_);
    file_ = platform::kNoFile;
    LOG_INFO("RunLock::release") << "Run lock released: " << path_;
    baseFilename_.clear();
    path_.clear();
}
