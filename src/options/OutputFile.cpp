#include "options/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <utility>

#include "DebugLog.h"
#include "Platform.h"

namespace {

// Text reaches the system in blocks of this size: a result file of a few hundred kilobytes costs a
// handful of writes, not one per value.
constexpr std::size_t kBlockBytes = std::size_t(1) << 16;

constexpr const char* kEndingCause = "the program is ending";

thread_local OutputFailureRecorder* innermostRecorder = nullptr;
thread_local OutputFileGroup* innermostGroup = nullptr;

// A lock file and the handle that holds it.
struct HeldFile {
    platform::FileHandle file;
    std::string path;
};

// The temporaries being written and the files to remove if the process is ended by a signal.
struct PendingFiles {
    std::mutex mutex;
    std::vector<std::string> temporaries;
    std::vector<HeldFile> removals;
    bool terminating = false;
};

PendingFiles& pendingFiles() {
    // Never destroyed: a signal may end the process while static objects go.
    static PendingFiles* files = new PendingFiles;
    return *files;
}

void forget(std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) names.erase(it);
}

struct FaultPlan {
    std::mutex mutex;
    bool armed = false;
    bool used = false;
    std::string suffix;
    int write = 0;
    std::string cause;
};

FaultPlan& faultPlan() {
    static FaultPlan plan;
    return plan;
}

// A temporary's name: this prefix, a serial number and this extension.
std::string temporaryPrefix(std::uint64_t processId, const std::string& instance) {
    return "quillon-" + std::to_string(processId) + "-" + instance + "-";
}
constexpr const char* kTemporaryExtension = ".tmp";

// SplitMix64's finaliser (Steele, Lea and Flood 2014): every input bit reaches every output bit.
std::uint64_t mixBits(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Creates `path` exclusively. A file left under that name by an earlier process (one that ended
// without cleaning up and had this process id) is removed and the creation tried once more.
platform::FileHandle createFresh(const std::string& path, std::string& cause) {
    platform::FileHandle file = platform::createNewFile(path, cause);
    std::error_code error;
    if (file == platform::kNoFile && std::filesystem::is_regular_file(platform::pathFromName(path), error)) {
        platform::removeFile(path);
        file = platform::createNewFile(path, cause);
    }
    return file;
}

// The two lines of the debug log and the report to the innermost recorder.
void reportFailure(const char* where, const char* record, const std::string& name, const std::string& cause) {
    LOG_ERROR(where) << record << name;
    LOG_ERROR(where) << "Cause: " << cause;
    noteOutputFileFailure(name, cause);
}

}  // namespace

class OutputFile::Buffer : public std::streambuf {
  public:
    Buffer() : data_(kBlockBytes) { setp(data_.data(), data_.data() + data_.size()); }

    void start(platform::FileHandle file, int faultWrite, std::string faultCause) {
        file_ = file;
        writes_ = 0;
        cause_.clear();
        faultWrite_ = faultWrite;
        faultCause_ = std::move(faultCause);
        setp(data_.data(), data_.data() + data_.size());
    }

    bool isOpen() const { return file_ != platform::kNoFile; }
    const std::string& cause() const { return cause_; }

    // Writes what is left and closes; false with the cause when anything failed.
    bool finish() {
        bool written = writeBlock();
        std::string closeCause;
        const bool closed = platform::closeFile(file_, closeCause);
        file_ = platform::kNoFile;
        if (written && faultWrite_ == 0) {
            closeCause = faultCause_;
            written = false;
        } else if (written && !closed) {
            written = false;
        }
        if (!written && cause_.empty()) cause_ = closeCause.empty() ? "write error" : closeCause;
        return written;
    }

    void discard() {
        if (!isOpen()) return;
        std::string ignored;
        platform::closeFile(file_, ignored);
        file_ = platform::kNoFile;
    }

  protected:
    int_type overflow(int_type c) override {
        if (!writeBlock()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return writeBlock() ? 0 : -1; }

  private:
    bool writeBlock() {
        if (!cause_.empty() || !isOpen()) return false;
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        if (size == 0) return true;
        ++writes_;
        if (writes_ == faultWrite_) {
            cause_ = faultCause_;
            return false;
        }
        if (!platform::writeToFile(file_, pbase(), size, cause_)) return false;
        setp(data_.data(), data_.data() + data_.size());
        return true;
    }

    std::vector<char> data_;
    platform::FileHandle file_ = platform::kNoFile;
    std::string cause_;
    int writes_ = 0;
    int faultWrite_ = -1;  // 0: the close
    std::string faultCause_;
};

OutputFile::OutputFile() : std::ostream(nullptr), buffer_(std::make_unique<Buffer>()) {}

OutputFile::~OutputFile() {
    abandon();
}

bool OutputFile::open(const std::string& name, const char* announcement, const char* where) {
    abandon();
    name_ = name;
    where_ = where;
    LOG_INFO(where) << announcement << name;
    if (platform::holdsUnusableLetters(name)) {
        fail("Error while opening output file: ", kUnusableNameCause);
        return false;
    }
    const std::filesystem::path path = platform::pathFromName(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        fail("Error while opening output file: ", "is a folder");
        return false;
    }
    // The rename that completes the file would put a regular file in the place of a device or a pipe
    // (as root, /dev/null itself): such a name is refused, never replaced.
    const std::filesystem::file_status existing = std::filesystem::status(path, error);
    if (std::filesystem::exists(existing) && !std::filesystem::is_regular_file(existing)) {
        fail("Error while opening output file: ", "is not a regular file");
        return false;
    }

    int faultWrite = -1;
    std::string faultCause;
    {
        FaultPlan& plan = faultPlan();
        std::lock_guard<std::mutex> lock(plan.mutex);
        if (plan.armed && !plan.used && endsWith(name, plan.suffix)) {
            plan.used = true;
            faultWrite = plan.write;
            faultCause = plan.cause;
        }
    }

    // In the final name's folder, so that the rename stays within one file system; short, so that
    // every name that fits a folder has a temporary that fits too; unique within the process, whose
    // threads may write files of the same name.
    static std::atomic<unsigned> serial{0};
    const std::string temporary = platform::nameFromPath(
        path.parent_path() /
        platform::pathFromName(temporaryPrefix(platform::processId(), processInstance()) +
                               std::to_string(serial++) + kTemporaryExtension));
    std::string cause;
    platform::FileHandle file = platform::kNoFile;
    {
        PendingFiles& pending = pendingFiles();
        std::lock_guard<std::mutex> lock(pending.mutex);
        if (pending.terminating) {
            cause = kEndingCause;
        } else {
            file = createFresh(temporary, cause);
            if (file != platform::kNoFile) pending.temporaries.push_back(temporary);
        }
    }
    if (file == platform::kNoFile) {
        fail("Error while opening output file: ", cause);
        return false;
    }
    temporary_ = temporary;
    buffer_->start(file, faultWrite, faultCause);
    rdbuf(buffer_.get());
    return true;
}

bool OutputFile::commit() {
    if (temporary_.empty()) return false;
    flush();
    bool written = buffer_->finish();
    std::string cause = buffer_->cause();
    if (written) {
        PendingFiles& pending = pendingFiles();
        std::lock_guard<std::mutex> lock(pending.mutex);
        if (pending.terminating) {
            written = false;
            cause = kEndingCause;
        } else if (innermostGroup != nullptr) {
            // Still among the pending temporaries: a signal removes it like any other.
            innermostGroup->held_.push_back(OutputFileGroup::Held{temporary_, name_, where_});
            temporary_.clear();
        } else if (platform::replaceFile(temporary_, name_, cause)) {
            forget(pending.temporaries, temporary_);
            temporary_.clear();
        } else {
            written = false;
        }
    }
    setstate(written ? goodbit : badbit);
    if (written) return true;
    abandon();
    fail("Error while writing output file: ", cause);
    return false;
}

void OutputFile::abandon() {
    buffer_->discard();
    if (temporary_.empty()) return;
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    platform::removeFile(temporary_);
    forget(pending.temporaries, temporary_);
    temporary_.clear();
    rdbuf(nullptr);
}

void OutputFile::fail(const char* record, const std::string& cause) {
    if (innermostGroup != nullptr) innermostGroup->failed_ = true;
    reportFailure(where_, record, name_, cause);
}

OutputFileGroup::OutputFileGroup() : outer_(innermostGroup) {
    innermostGroup = this;
}

OutputFileGroup::~OutputFileGroup() {
    innermostGroup = outer_;
    removeHeld();
    // The outer group's files belong with these: they too must not replace theirs alone.
    if (failed_ && outer_ != nullptr) outer_->failed_ = true;
}

bool OutputFileGroup::commit() {
    if (failed_) {
        removeHeld();
        return false;
    }
    PendingFiles& pending = pendingFiles();
    std::unique_lock<std::mutex> lock(pending.mutex);
    std::string cause = kEndingCause;
    std::size_t renamed = 0;
    if (!pending.terminating) {
        // Each temporary was created beside its final name, which was then no folder, device or pipe:
        // a rename that fails now needs the folder or a name changed meanwhile by someone else. Should
        // one fail all the same, the files renamed before it have replaced theirs, and what stands
        // under these names is a mix of two groups; the failure is reported as the file's own.
        for (; renamed < held_.size(); ++renamed) {
            if (!platform::replaceFile(held_[renamed].temporary, held_[renamed].name, cause)) break;
            forget(pending.temporaries, held_[renamed].temporary);
        }
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(renamed));
    lock.unlock();
    if (held_.empty()) return true;
    const Held first = held_.front();
    failed_ = true;
    removeHeld();
    reportFailure(first.where, "Error while writing output file: ", first.name, cause);
    return false;
}

void OutputFileGroup::removeHeld() {
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    for (const Held& held : held_) {
        platform::removeFile(held.temporary);
        forget(pending.temporaries, held.temporary);
    }
    held_.clear();
}

namespace {

FileStatus refuseResultFolder(const std::string& baseFilename, const std::string& cause) {
    const std::filesystem::path folder = platform::pathFromName(baseFilename).parent_path();
    const std::string shown = folder.empty() ? "." : platform::nameFromPath(folder);
    LOG_ERROR("refuseResultFolder") << "Cannot create folders from base filename: " << shown;
    LOG_ERROR("refuseResultFolder") << "Exception info: " << cause;
    return FileStatus::failure("cannot write the result files in the folder " + shown + ": " + cause);
}

}  // namespace

FileStatus makeResultFolder(const std::string& baseFilename) {
    // Before any folder is made: the letters a name cannot hold are those of the base name's folders too.
    if (platform::holdsUnusableLetters(baseFilename))
        return FileStatus::failure("cannot write the result files " + baseFilename + ": " +
                                   kUnusableNameCause);
    const std::filesystem::path folder = platform::pathFromName(baseFilename).parent_path();
    if (folder.empty()) return FileStatus::success();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::error_code ignored;
    if (std::filesystem::is_directory(folder, ignored)) return FileStatus::success();
    return refuseResultFolder(baseFilename,
                              std::filesystem::exists(folder, ignored) ? "is not a folder" : error.message());
}

FileStatus prepareResultFolder(const std::string& baseFilename, const std::string& longestResultName) {
    FileStatus folder = makeResultFolder(baseFilename);
    if (!folder.ok()) return folder;
    const std::string probe = resultFolderProbeName(baseFilename, longestResultName);
    std::string cause;
    const platform::FileHandle file = createFresh(probe, cause);
    if (file == platform::kNoFile) return refuseResultFolder(baseFilename, cause);
    platform::closeFile(file, cause);
    platform::removeFile(probe);
    return FileStatus::success();
}

std::string resultFolderProbeName(const std::string& baseFilename, const std::string& longestResultName) {
    // Exactly as long as the longest result file name, so that a base name too long for the file
    // system is refused here, and one that fits is not: the unique part is of fixed width, and what
    // stands before it is the result name's own ASCII, never a part of a letter of the base name.
    const std::string unique = "-" + processInstance() + ".probe";
    const std::string added =
        longestResultName.substr(std::min(baseFilename.size(), longestResultName.size()));
    return baseFilename + added.substr(0, added.size() > unique.size() ? added.size() - unique.size() : 0) +
           unique;
}

const std::string& processInstance() {
    static const std::string instance = [] {
        // The clock alone would do on most systems; the random device covers two processes started
        // within the clock's resolution, the clock a random device that repeats itself.
        std::random_device device;
        const std::uint64_t drawn = (std::uint64_t(device()) << 32) ^ device();
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        const std::uint64_t mixed = mixBits(drawn ^ mixBits(static_cast<std::uint64_t>(now)));
        static const char digits[] = "0123456789abcdef";
        std::string text(kProcessInstanceLength, '0');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = digits[(mixed >> (4 * i)) & 0xf];
        return text;
    }();
    return instance;
}

bool isProcessInstance(const std::string& text) {
    return text.size() == kProcessInstanceLength &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::vector<std::string> removeTemporariesOf(const std::string& folder, std::uint64_t processId,
                                             const std::string& instance) {
    if (!isProcessInstance(instance)) return {};
    const std::string prefix = temporaryPrefix(processId, instance);
    const std::string extension = kTemporaryExtension;
    std::vector<std::string> removed;
    std::error_code error;
    for (std::filesystem::directory_iterator it(platform::pathFromName(folder.empty() ? "." : folder), error),
         end;
         !error && it != end; it.increment(error)) {
        // A name that the code page cannot hold is none of ours: its '?' matches no prefix.
        const std::string name = platform::nameFromPath(it->path().filename());
        if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            !endsWith(name, extension))
            continue;
        const std::string serial = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
        if (serial.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        const std::string path =
            platform::nameFromPath(platform::pathFromName(folder) / it->path().filename());
        if (platform::removeFile(path)) removed.push_back(path);
    }
    return removed;
}

OutputFailureRecorder::OutputFailureRecorder() : outer_(innermostRecorder) {
    innermostRecorder = this;
}

OutputFailureRecorder::~OutputFailureRecorder() {
    innermostRecorder = outer_;
    if (outer_ != nullptr && outer_->firstFailure_.empty()) {
        outer_->firstFailure_ = firstFailure_;
        outer_->firstCause_ = firstCause_;
    }
}

FileStatus OutputFailureRecorder::status(const char* kind) const {
    if (!hasFailure()) return FileStatus::success();
    return FileStatus::failure(std::string("cannot write the ") + kind + " " + firstFailure_ +
                               (firstCause_.empty() ? std::string() : ": " + firstCause_));
}

void noteOutputFileFailure(const std::string& name, const std::string& cause) {
    OutputFailureRecorder* recorder = innermostRecorder;
    // An empty name would read as no failure.
    if (recorder != nullptr && recorder->firstFailure_.empty()) {
        recorder->firstFailure_ = name.empty() ? "\"\"" : name;
        recorder->firstCause_ = cause;
    }
}

std::vector<std::string> abandonOutputsForTermination() {
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    pending.terminating = true;
    std::vector<std::string> removed;
    for (const std::string& name : pending.temporaries)
        if (platform::removeFile(name)) removed.push_back(name);
    // A lock whose name now leads elsewhere belongs to whoever made what stands there: another run
    // that took the name after this run's lock was removed by hand, or a link.
    for (const HeldFile& held : pending.removals) {
        std::string cause;
        if (platform::removeHeldFile(held.file, held.path, cause)) {
            removed.push_back(held.path);
        } else {
            LOG_WARNING("abandonOutputsForTermination") << "Left " << held.path << " as it is: " << cause;
        }
    }
    pending.temporaries.clear();
    pending.removals.clear();
    return removed;
}

void resumeOutputsAfterTermination() {
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    pending.terminating = false;
}

void registerRemovalAtTermination(platform::FileHandle file, const std::string& path) {
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    pending.removals.push_back(HeldFile{file, path});
}

void unregisterRemovalAtTermination(const std::string& path) {
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    const auto it = std::find_if(pending.removals.begin(), pending.removals.end(),
                                 [&path](const HeldFile& held) { return held.path == path; });
    if (it != pending.removals.end()) pending.removals.erase(it);
}

OutputFileFault::OutputFileFault(std::string suffix, int write, std::string cause) {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    plan.armed = true;
    plan.used = false;
    plan.suffix = std::move(suffix);
    plan.write = write;
    plan.cause = std::move(cause);
}

OutputFileFault::~OutputFileFault() {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    plan.armed = false;
}

bool OutputFileFault::used() const {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    return plan.used;
}
