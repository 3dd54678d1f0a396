#include "options/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <new>
#include <utility>

#include "DebugLog.h"
#include "Platform.h"
#include "options/OutputFileShared.h"

using namespace outputfiles;

namespace {

// Text reaches the system in blocks of this size: a result file of a few hundred kilobytes costs a
// handful of writes, not one per value.
constexpr std::size_t kBlockBytes = std::size_t(1) << 16;

thread_local OutputFailureRecorder* innermostRecorder = nullptr;

struct FaultPlan {
    std::mutex mutex;
    bool armed = false;
    bool used = false;
    std::string suffix;
    int write = 0;
    std::string cause;
    // OutputRenameFault
    bool renamesCounted = false;
    int renames = 0;
    std::vector<int> failingRenames;
    int failingFrom = 0;  // OutputRenameStop: every rename from this one on; 0 for none
    std::string renameCause;
    // HeldFileFault: the suffixes held, each with its cause
    std::vector<std::pair<std::string, std::string>> held;
};

FaultPlan& faultPlan() {
    static FaultPlan plan;
    return plan;
}

// HeldFileFault's cause when it holds `name` (a file that stands); empty otherwise.
std::string heldCause(const std::string& name) {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    for (const auto& [suffix, cause] : plan.held)
        if (endsWith(name, suffix) && platform::fileKind(name) == platform::FileKind::kRegular) return cause;
    return std::string();
}

// The test hooks' failure of a change of name; empty when it goes to the system.
std::string injectedRenameFailure(const std::string& from, const std::string& to) {
    std::string cause = heldCause(from);
    if (cause.empty() && !to.empty()) cause = heldCause(to);
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    if (plan.renamesCounted) {
        ++plan.renames;
        const bool failing = std::find(plan.failingRenames.begin(), plan.failingRenames.end(),
                                       plan.renames) != plan.failingRenames.end() ||
                             (plan.failingFrom > 0 && plan.renames >= plan.failingFrom);
        if (cause.empty() && failing) cause = plan.renameCause;
    }
    return cause;
}

}  // namespace

namespace outputfiles {

thread_local OutputFileGroup* innermostGroup = nullptr;

PendingFiles& pendingFiles() {
    // Never destroyed: a signal may end the process while static objects go.
    static PendingFiles* files = new PendingFiles;
    return *files;
}

void forget(std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) names.erase(it);
}

std::string temporaryPrefix(std::uint64_t processId, const std::string& instance) {
    return "quillon-" + std::to_string(processId) + "-" + instance + "-";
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

platform::FileHandle createPending(const std::string& path, std::string& cause) {
    // What the list needs is allocated before the file is made: an allocation that fails after it
    // would leave the file behind, unknown to everything that removes temporaries.
    std::string listed = path;
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (pending.terminating) {
        cause = kEndingCause;
        return platform::kNoFile;
    }
    pending.temporaries.reserve(pending.temporaries.size() + 1);
    const platform::FileHandle file = createFresh(path, cause);
    if (file != platform::kNoFile) pending.temporaries.push_back(std::move(listed));
    return file;
}

void removePending(const std::string& path) {
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    platform::removeFile(path);
    forget(pending.temporaries, path);
}

// The lines of the debug log and the report to the innermost recorder.
void reportFailure(const char* where, const char* record, const std::string& name, const std::string& cause,
                   const std::string& kept) {
    LOG_ERROR(where) << record << name;
    LOG_ERROR(where) << "Cause: " << cause;
    if (!kept.empty()) LOG_ERROR(where) << "The new file is kept as " << kept;
    noteOutputFileFailure(name, cause, kept);
}

// A refusal to replace or move a file, with what the user can do about it where the cause is one that
// another program holding the file gives, and the system says nothing of that itself.
std::string withAdvice(const std::string& cause) {
    const std::string advice = platform::replaceRefusalAdvice(cause);
    return advice.empty() ? cause : cause + " (" + advice + ")";
}

// Why the earlier file `name` may not be replaced (HeldFileFault's cause first); empty when it may.
std::string whyNotReplaceable(const std::string& name) {
    const std::string held = heldCause(name);
    return held.empty() ? platform::whyNotReplaceable(name) : held;
}

// Every rename and removal of an output file's name: the system's, or a test hook's failure.
bool changeName(NameChange change, const std::string& from, const std::string& to, std::string& cause) {
    const std::string injected = injectedRenameFailure(from, to);
    if (!injected.empty()) {
        cause = injected;
        return false;
    }
    switch (change) {
        case NameChange::kReplace:
            return platform::replaceFile(from, to, cause);
        case NameChange::kMove:
            return platform::moveFile(from, to, cause);
        case NameChange::kRemove:
            break;
    }
    return platform::removeOwnFile(from, cause);
}

}  // namespace outputfiles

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
    temporary_ = platform::nameFromPath(
        path.parent_path() /
        platform::pathFromName(temporaryPrefix(platform::processId(), processInstance()) +
                               std::to_string(serial++) + kTemporaryExtension));
    std::string cause;
    const platform::FileHandle file = createPending(temporary_, cause);
    if (file == platform::kNoFile) {
        temporary_.clear();
        fail("Error while opening output file: ", cause);
        return false;
    }
    buffer_->start(file, faultWrite, std::move(faultCause));
    rdbuf(buffer_.get());
    return true;
}

bool OutputFile::commit() {
    if (temporary_.empty()) return false;
    flush();
    // An exception while a value was formatted (no memory left) is caught by the stream, which then
    // writes nothing more of the file and only marks itself.
    const bool formed = (rdstate() & (badbit | failbit)) == 0;
    bool written = buffer_->finish();
    std::string cause = buffer_->cause();
    if (written && !formed) {
        written = false;
        cause = "its text could not be formed completely";
    }
    std::string kept;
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
        } else if (changeName(NameChange::kReplace, temporary_, name_, cause)) {
            forget(pending.temporaries, temporary_);
            temporary_.clear();
        } else {
            written = false;
            cause = withAdvice(cause);
            // Complete, only refused its name: the user may put it there once the name is free.
            kept = keepBeside();
            if (!kept.empty()) {
                forget(pending.temporaries, temporary_);
                temporary_.clear();
            }
        }
    }
    setstate(written ? goodbit : badbit);
    if (written) return true;
    abandon();
    fail("Error while writing output file: ", cause, kept);
    return false;
}

// Moves the complete temporary to the first kept name where nothing stands and no other file of the
// run is kept (a name cut to fit meets another's, and the line must name each file where
// it is). The move never replaces: what stands under a kept name, an earlier run's kept file too, is
// the user's. Empty when no name took it.
std::string OutputFile::keepBeside() {
    const auto keptByThisRun = [](const std::string& name) {
        return innermostRecorder != nullptr && innermostRecorder->keeps(name);
    };
    std::string why;
    for (int number = 1;; ++number) {
        const std::string beside = firstFreeMarkedName(name_, keptNameOf, keptByThisRun, number);
        if (beside.empty() || changeName(NameChange::kMove, temporary_, beside, why)) return beside;
        // Only a name that something took meanwhile is worth another number.
        if (platform::nothingStandsAt(beside)) return std::string();
    }
}

void OutputFile::abandon() {
    buffer_->discard();
    if (temporary_.empty()) return;
    removePending(temporary_);
    temporary_.clear();
    rdbuf(nullptr);
}

void OutputFile::fail(const char* record, const std::string& cause, const std::string& kept) {
    if (innermostGroup != nullptr) innermostGroup->failed_ = true;
    reportFailure(where_, record, name_, cause, kept);
}

OutputFailureRecorder::OutputFailureRecorder() : outer_(innermostRecorder) {
    innermostRecorder = this;
}

OutputFailureRecorder::~OutputFailureRecorder() {
    innermostRecorder = outer_;
    if (outer_ == nullptr) return;
    try {
        for (const Failure& failure : failures_)
            noteOutputFileFailure(failure.name, failure.cause, failure.kept, failure.kind);
    } catch (...) {
        // No memory left for the copy: the outer recorder keeps what it has, and its group has failed
        // with this one's (noteOutputFileFailure fails it first).
    }
}

bool OutputFailureRecorder::keeps(const std::string& name) const {
    for (const OutputFailureRecorder* recorder = this; recorder != nullptr; recorder = recorder->outer_)
        for (const Failure& failure : recorder->failures_)
            if (failure.kept == name) return true;
    return false;
}

const std::string& OutputFailureRecorder::firstFailedFile() const {
    static const std::string none;
    return failures_.empty() ? none : failures_.front().name;
}

const std::string& OutputFailureRecorder::firstFailureCause() const {
    static const std::string none;
    return failures_.empty() ? none : failures_.front().cause;
}

FileStatus OutputFailureRecorder::status(const char* kind) const {
    if (!hasFailure()) return FileStatus::success();
    const Failure& first = failures_.front();
    std::string text = std::string("cannot write the ") + (first.kind != nullptr ? first.kind : kind) + " " +
                       first.name + (first.cause.empty() ? std::string() : ": " + first.cause);
    const bool anyKept = std::any_of(failures_.begin(), failures_.end(),
                                     [](const Failure& failure) { return !failure.kept.empty(); });
    if (!anyKept) return FileStatus::failure(text);
    // The user is to know which files are not of this writing: the others are.
    text += first.kept.empty() ? "; " : "; the new file is kept as " + first.kept + ", ";
    text += std::string("every other ") + kind + " is new";
    for (std::size_t i = 1; i < failures_.size(); ++i) {
        text += i == 1 ? " but " : ", ";
        text += failures_[i].name;
        if (!failures_[i].kept.empty()) text += " (the new one kept as " + failures_[i].kept + ")";
    }
    return FileStatus::failure(text);
}

void noteOutputFileFailure(const std::string& name, const std::string& cause, const std::string& kept,
                           const char* kind) {
    if (innermostGroup != nullptr) innermostGroup->failed_ = true;
    OutputFailureRecorder* recorder = innermostRecorder;
    if (recorder == nullptr) return;
    // An empty name would read as no failure.
    const std::string shown = name.empty() ? "\"\"" : name;
    for (const OutputFailureRecorder::Failure& failure : recorder->failures_)
        if (failure.name == shown) return;
    recorder->failures_.push_back(OutputFailureRecorder::Failure{shown, cause, kept, kind});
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

bool removeRegistered(platform::FileHandle file, const std::string& path, std::string& cause) {
    PendingFiles& pending = pendingFiles();
    std::lock_guard<std::mutex> lock(pending.mutex);
    const auto it = std::find_if(pending.removals.begin(), pending.removals.end(),
                                 [file](const HeldFile& held) { return held.file == file; });
    if (it != pending.removals.end()) pending.removals.erase(it);
    return platform::removeHeldFile(file, path, cause);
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

OutputRenameFault::OutputRenameFault(std::vector<int> failing, std::string cause) {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    plan.renamesCounted = true;
    plan.renames = 0;
    plan.failingRenames = std::move(failing);
    plan.failingFrom = 0;
    plan.renameCause = std::move(cause);
}

OutputRenameFault::~OutputRenameFault() {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    plan.renamesCounted = false;
}

int OutputRenameFault::renames() const {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    return plan.renames;
}

OutputRenameStop::OutputRenameStop(int first) {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    plan.renamesCounted = true;
    plan.renames = 0;
    plan.failingRenames.clear();
    plan.failingFrom = first;
    plan.renameCause = "the process was stopped";
}

OutputRenameStop::~OutputRenameStop() {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    plan.renamesCounted = false;
    plan.failingFrom = 0;
}

HeldFileFault::HeldFileFault(std::string suffix, std::string cause) : suffix_(suffix) {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    plan.held.emplace_back(std::move(suffix), std::move(cause));
}

HeldFileFault::~HeldFileFault() {
    FaultPlan& plan = faultPlan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    const auto it = std::find_if(plan.held.begin(), plan.held.end(),
                                 [this](const auto& held) { return held.first == suffix_; });
    if (it != plan.held.end()) plan.held.erase(it);
}
