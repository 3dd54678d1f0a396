#include "options/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <new>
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

// The lines of the debug log and the report to the innermost recorder.
void reportFailure(const char* where, const char* record, const std::string& name, const std::string& cause,
                   const std::string& kept = std::string()) {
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

enum class NameChange {
    kReplace,  // `from` renamed to `to`, replacing what stands there
    kMove,     // `from` renamed to `to`, where nothing stands
    kRemove,   // `from`, a file the program put there itself, removed
};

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

// The first aside name of `name` under which nothing stands and that no other file of the commit
// takes (`taken`; a name shortened to fit may meet another's): what an earlier commit, killed midway,
// left under an aside name is an earlier file too, and stays.
std::string freeAsideName(const std::string& name, const std::vector<std::string>& taken) {
    constexpr int kNumbers = 100;
    for (int number = 1;; ++number) {
        std::string aside = asideNameOf(name, number);
        if (number == kNumbers || (platform::fileKind(aside) == platform::FileKind::kNothing &&
                                   std::find(taken.begin(), taken.end(), aside) == taken.end()))
            return aside;
    }
}

// Why the earlier file `name` may not be replaced (HeldFileFault's cause first); empty when it may.
std::string whyNotReplaceable(const std::string& name) {
    const std::string held = heldCause(name);
    return held.empty() ? platform::whyNotReplaceable(name) : held;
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
    std::string temporary = platform::nameFromPath(
        path.parent_path() /
        platform::pathFromName(temporaryPrefix(platform::processId(), processInstance()) +
                               std::to_string(serial++) + kTemporaryExtension));
    // What the created file needs is allocated before it is created: an allocation that fails after
    // it would leave the file behind, unknown to everything that removes temporaries.
    temporary_ = temporary;
    std::string cause;
    platform::FileHandle file = platform::kNoFile;
    {
        PendingFiles& pending = pendingFiles();
        std::lock_guard<std::mutex> lock(pending.mutex);
        if (pending.terminating) {
            cause = kEndingCause;
        } else {
            pending.temporaries.reserve(pending.temporaries.size() + 1);
            file = createFresh(temporary, cause);
            if (file != platform::kNoFile) pending.temporaries.push_back(std::move(temporary));
        }
    }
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
            std::string ignored;
            const std::string beside = keptNameOf(name_);
            if (changeName(NameChange::kReplace, temporary_, beside, ignored)) {
                forget(pending.temporaries, temporary_);
                temporary_.clear();
                kept = beside;
            }
        }
    }
    setstate(written ? goodbit : badbit);
    if (written) return true;
    abandon();
    fail("Error while writing output file: ", cause, kept);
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

void OutputFile::fail(const char* record, const std::string& cause, const std::string& kept) {
    if (innermostGroup != nullptr) innermostGroup->failed_ = true;
    reportFailure(where_, record, name_, cause, kept);
}

OutputFileGroup::OutputFileGroup() : outer_(innermostGroup) {
    innermostGroup = this;
}

OutputFileGroup::OutputFileGroup(std::string name, const char* kind)
    : outer_(innermostGroup), name_(std::move(name)), kind_(kind) {
    innermostGroup = this;
}

OutputFileGroup::~OutputFileGroup() {
    innermostGroup = outer_;
    removeHeld();
    // The outer group's files belong with these: they too must not replace theirs alone.
    if (failed_ && outer_ != nullptr) outer_->failed_ = true;
}

bool OutputFileGroup::commit() {
    leftAside_.clear();
    if (failed_ || held_.empty()) {
        removeHeld();
        return !failed_;
    }
    const std::size_t count = held_.size();
    // Everything the renames need is made before the first of them, so that nothing can fail for
    // want of memory between two of them.
    std::vector<Step> steps;
    std::vector<std::size_t> order;
    std::vector<std::string> left;
    std::string cause;
    std::size_t refusedAt = count;
    try {
        steps.resize(count);
        // The first file, the one a read starts from, goes last.
        for (std::size_t i = 1; i < count; ++i) order.push_back(i);
        order.push_back(0);
        left.reserve(2 * count);
        leftAside_.reserve(count);
        cause.reserve(256);
        if (!prepare(steps, cause, refusedAt)) {
            const Held refused = held_[refusedAt];
            failed_ = true;
            removeHeld();
            reportFailure(refused.where, "Error while writing output file: ", refused.name,
                          withAdvice(cause) + "; every earlier file is as it was");
            return false;
        }
    } catch (const std::bad_alloc&) {
        failWhole("not enough memory");
        return false;
    }

    // Under the lock of the pending files throughout: a signal that ends the process waits for the
    // commit, complete or undone, before it removes the temporaries, and one that came first has the
    // commit replace nothing.
    PendingFiles& pending = pendingFiles();
    std::unique_lock<std::mutex> lock(pending.mutex);
    if (pending.terminating) {
        lock.unlock();
        failWhole(kEndingCause);
        return false;
    }
    const std::size_t moved = moveAside(steps, cause);
    const std::size_t placed = moved == count ? place(order, cause) : 0;
    if (placed == count) {
        removeAsides(steps);
        held_.clear();
        lock.unlock();
        for (const std::string& aside : leftAside_)
            LOG_WARNING("OutputFileGroup::commit") << "The replaced file is left as " << aside;
        return true;
    }
    const Held first = held_[moved < count ? moved : order[placed]];
    undo(steps, order, moved, placed, left);
    held_.clear();
    failed_ = true;
    lock.unlock();
    cause = withAdvice(cause) + "; ";
    if (left.empty()) cause += "every earlier file is as it was";
    for (std::size_t k = 0; k < left.size(); ++k) cause += (k == 0 ? "" : "; ") + left[k];
    reportFailure(first.where, "Error while writing output file: ", first.name, cause);
    return false;
}

// Each earlier file's step: none where nothing stands; a link is replaced itself (moving or removing
// it could move or remove what it leads to, as Wine does with a Unix link); a file that may not be
// replaced (held, read-only, a folder that refuses) refuses the commit here, before anything moves;
// any other regular file is moved aside. A folder or device under a name is never moved: the new
// file's rename onto it fails, and the commit is undone.
bool OutputFileGroup::prepare(std::vector<Step>& steps, std::string& cause, std::size_t& refusedAt) {
    std::vector<std::string> taken;
    taken.reserve(held_.size());
    for (std::size_t i = 0; i < held_.size(); ++i) {
        const std::string& name = held_[i].name;
        if (platform::fileKind(name) != platform::FileKind::kRegular) continue;
        if (platform::isSymbolicLink(name)) {
            steps[i].link = true;
            continue;
        }
        cause = whyNotReplaceable(name);
        if (!cause.empty()) {
            refusedAt = i;
            return false;
        }
        steps[i].aside = freeAsideName(name, taken);
        taken.push_back(steps[i].aside);
    }
    return true;
}

// Moves every earlier file aside, in the order held; the number moved, all unless one refused.
std::size_t OutputFileGroup::moveAside(std::vector<Step>& steps, std::string& cause) {
    std::size_t moved = 0;
    for (; moved < held_.size(); ++moved)
        if (!steps[moved].aside.empty() &&
            !changeName(NameChange::kMove, held_[moved].name, steps[moved].aside, cause))
            break;
    return moved;
}

// Renames the new files into place in `order`; the number placed, all unless a rename failed.
std::size_t OutputFileGroup::place(const std::vector<std::size_t>& order, std::string& cause) {
    PendingFiles& pending = pendingFiles();
    std::size_t placed = 0;
    for (; placed < order.size(); ++placed) {
        const Held& held = held_[order[placed]];
        if (!changeName(NameChange::kReplace, held.temporary, held.name, cause)) break;
        forget(pending.temporaries, held.temporary);
    }
    return placed;
}

// The earlier files go; one that will not stays under its aside name, which says what it is.
void OutputFileGroup::removeAsides(const std::vector<Step>& steps) {
    std::string why;
    for (const Step& step : steps)
        if (!step.aside.empty() && !changeName(NameChange::kRemove, step.aside, std::string(), why))
            leftAside_.push_back(step.aside);
}

// Undone from the last step back: each new file placed makes way for its earlier one (or goes, when
// there was none, when its name was a link, or when that one cannot come back: never a new file
// beside earlier ones); each earlier file moved aside comes back to its free name. What could not
// be put back goes to `left`, in words for the user.
void OutputFileGroup::undo(std::vector<Step>& steps, const std::vector<std::size_t>& order, std::size_t moved,
                           std::size_t placed, std::vector<std::string>& left) {
    std::string why;
    std::vector<bool> wasPlaced(held_.size(), false);
    for (std::size_t q = placed; q-- > 0;) {
        const std::size_t j = order[q];
        wasPlaced[j] = true;
        if (!steps[j].aside.empty() && changeName(NameChange::kReplace, steps[j].aside, held_[j].name, why)) {
            steps[j].aside.clear();
        } else if (!changeName(NameChange::kRemove, held_[j].name, std::string(), why)) {
            left.push_back(held_[j].name + " is the new file");
        } else if (steps[j].link) {
            left.push_back("the link " + held_[j].name + " is gone (what it led to is as it was)");
        }
    }
    for (std::size_t j = 0; j < moved; ++j)
        if (!wasPlaced[j] && !steps[j].aside.empty() &&
            changeName(NameChange::kMove, steps[j].aside, held_[j].name, why))
            steps[j].aside.clear();
    for (std::size_t j = moved; j < held_.size(); ++j) steps[j].aside.clear();
    for (std::size_t j = 0; j < held_.size(); ++j)
        if (!steps[j].aside.empty())
            left.push_back("the earlier " + held_[j].name + " is kept as " + steps[j].aside);
    PendingFiles& pending = pendingFiles();
    for (std::size_t j = 0; j < held_.size(); ++j) {
        if (wasPlaced[j]) continue;
        platform::removeFile(held_[j].temporary);
        forget(pending.temporaries, held_[j].temporary);
    }
}

// A failure of the group as a whole, before anything was renamed: told as the group's own where it
// has a name, else as its first file's.
void OutputFileGroup::failWhole(const std::string& cause) {
    const Held first = held_.front();
    failed_ = true;
    removeHeld();
    const std::string& name = name_.empty() ? first.name : name_;
    LOG_ERROR(first.where) << "Error while writing output file: " << name;
    LOG_ERROR(first.where) << "Cause: " << cause;
    noteOutputFileFailure(name, cause, std::string(), name_.empty() ? nullptr : kind_);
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

std::string keptNameOf(const std::string& name) {
    return platform::markedName(name, ".new", true);
}

std::string asideNameOf(const std::string& name, int number) {
    return platform::markedName(
        name, ".earlier" + (number > 1 ? "-" + std::to_string(number) : std::string()), false);
}

FileStatus checkReplaceable(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // What the writers refuse when they open the file, refused before the run's first electron.
        const platform::FileKind kind = platform::fileKind(name);
        if (kind == platform::FileKind::kFolder || kind == platform::FileKind::kOther) {
            const char* cause = kind == platform::FileKind::kFolder ? "is a folder" : "is not a regular file";
            LOG_ERROR("checkReplaceable") << "Cannot write " << name << ": " << cause;
            return FileStatus::failure("cannot write the result file " + name + ": " + cause);
        }
        const std::string cause = whyNotReplaceable(name);
        if (cause.empty()) continue;
        LOG_ERROR("checkReplaceable") << "Cannot replace " << name << ": " << cause;
        return FileStatus::failure("cannot replace the result file " + name + ": " + withAdvice(cause));
    }
    return FileStatus::success();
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
    if (outer_ == nullptr) return;
    try {
        for (const Failure& failure : failures_)
            noteOutputFileFailure(failure.name, failure.cause, failure.kept, failure.kind);
    } catch (...) {
        // No memory left for the copy: the outer recorder keeps what it has, and its group has failed
        // with this one's (noteOutputFileFailure fails it first).
    }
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
