#include "options/RunLock.h"

#include <cstdint>
#include <filesystem>

#include "DebugLog.h"
#include "options/OutputFile.h"

namespace {

// The lock file's text without its line end.
std::string holderOf(platform::FileHandle file) {
    std::string text = platform::readFromStart(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

void closeQuietly(platform::FileHandle file) {
    std::string ignored;
    platform::closeFile(file, ignored);
}

// The temporaries that the lock's last holder, ended without cleaning up, left in `folder`. Not when
// the lock names this process: its number then came back to a new process, this one, whose own
// temporaries bear the same number.
void removeLeftovers(const std::string& folder, const std::string& holder) {
    if (holder.empty() || holder.size() > 19 || holder.find_first_not_of("0123456789") != std::string::npos)
        return;
    const std::uint64_t process = std::stoull(holder);
    if (process == platform::processId()) return;
    for (const std::string& removed : removeTemporariesOf(folder, process))
        LOG_WARNING("removeLeftovers")
            << "Removed the temporary " << removed << " left by process " << holder;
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
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string cause;
        const platform::FileHandle file = platform::openLockFile(path, cause);
        if (file == platform::kNoFile) {
            LOG_ERROR("RunLock::acquire") << "Cannot open the run lock " << path << ": " << cause;
            return FileStatus::failure("cannot take the lock " + path + " of the base name " + baseFilename +
                                       ": " + cause);
        }
        if (!platform::tryLockFile(file)) {
            const std::string holder = holderOf(file);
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
        const std::string previous = holderOf(file);
        if (!previous.empty()) {
            LOG_WARNING("RunLock::acquire") << "Taking over the run lock " << path << " left by process "
                                            << previous << ", which has ended";
            removeLeftovers(std::filesystem::path(path).parent_path().string(), previous);
        }
        // Ours from here: a signal from now on removes it, also before it names its holder.
        registerRemovalAtTermination(path);
        if (!platform::rewriteFile(file, std::to_string(platform::processId()) + "\n", cause)) {
            unregisterRemovalAtTermination(path);
            platform::removeFile(path);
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
    platform::removeFile(path_);
    closeQuietly(file_);
    file_ = platform::kNoFile;
    LOG_INFO("RunLock::release") << "Run lock released: " << path_;
    baseFilename_.clear();
    path_.clear();
}
