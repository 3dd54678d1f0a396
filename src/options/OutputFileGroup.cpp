// The commit of a group of output files, in named steps: prepare (what each earlier file needs),
// move aside, place, and, on a failure, undo.
#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "DebugLog.h"
#include "Platform.h"
#include "options/OutputFile.h"
#include "options/OutputFileShared.h"

using namespace outputfiles;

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
    bool prepared = false;
    try {
        steps.resize(count);
        // The first file, the one a read starts from, goes last.
        for (std::size_t i = 1; i < count; ++i) order.push_back(i);
        order.push_back(0);
        left.reserve(2 * count);
        leftAside_.reserve(count);
        cause.reserve(256);
        prepared = prepare(steps, cause, refusedAt);
    } catch (const std::bad_alloc&) {
        failWhole("not enough memory");
        return false;
    }
    if (!prepared) {
        // Nothing has moved. Should the line find no memory, the caller's catch tells that, and this
        // group's end removes the temporaries.
        failed_ = true;
        reportFailure(held_[refusedAt].where, "Error while writing output file: ", held_[refusedAt].name,
                      withAdvice(cause) + "; every earlier file is as it was");
        removeHeld();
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
    const auto isTaken = [&taken](const std::string& aside) {
        return std::find(taken.begin(), taken.end(), aside) != taken.end();
    };
    for (std::size_t i = 0; i < held_.size(); ++i) {
        const std::string& name = held_[i].name;
        if (platform::fileKind(name) != platform::FileKind::kRegular) continue;
        if (platform::isSymbolicLink(name)) {
            steps[i].link = true;
            continue;
        }
        cause = whyNotReplaceable(name);
        if (cause.empty()) {
            // What an earlier commit, killed midway, left under an aside name is an earlier file too,
            // and stays.
            int number = 1;
            steps[i].aside = firstFreeMarkedName(name, asideNameOf, isTaken, number);
            if (steps[i].aside.empty())
                cause = "every name to move it aside to is taken, " + asideNameOf(name) + " to " +
                        asideNameOf(name, kMarkedNameCount) + ": remove those you no longer need";
        }
        if (!cause.empty()) {
            refusedAt = i;
            return false;
        }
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
    failed_ = true;
    // The group's own name, or its first file's: no copy, which might want memory too.
    const char* where = held_.front().where;
    const std::string& name = name_.empty() ? held_.front().name : name_;
    LOG_ERROR(where) << "Error while writing output file: " << name;
    LOG_ERROR(where) << "Cause: " << cause;
    noteOutputFileFailure(name, cause, std::string(), name_.empty() ? nullptr : kind_);
    removeHeld();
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

// ".new", ".new-2", ...
std::string numberedMarker(const char* marker, int number) {
    return marker + (number > 1 ? "-" + std::to_string(number) : std::string());
}

}  // namespace

namespace outputfiles {

std::string firstFreeMarkedName(const std::string& name, MarkedNameOf markedNameOf,
                                const std::function<bool(const std::string&)>& taken, int& number) {
    for (; number <= kMarkedNameCount; ++number) {
        std::string marked = markedNameOf(name, number);
        if (platform::nothingStandsAt(marked) && !taken(marked)) return marked;
    }
    return std::string();
}

}  // namespace outputfiles

std::string keptNameOf(const std::string& name, int number) {
    return platform::markedName(name, numberedMarker(".new", number), true);
}

std::string asideNameOf(const std::string& name, int number) {
    return platform::markedName(name, numberedMarker(".earlier", number), false);
}
