#pragma once
// What the output files (OutputFile.cpp), their groups' commit (OutputFileGroup.cpp), the result
// folder's checks and sweep (ResultFolder.cpp) and the run's lock (RunLock.cpp) share. No other file
// includes it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform.h"

class OutputFileGroup;

namespace outputfiles {

inline constexpr const char* kEndingCause = "the program is ending";

// The innermost group of the thread, whose commit the thread's output files wait for.
extern thread_local OutputFileGroup* innermostGroup;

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

// Never destroyed: a signal may end the process while static objects go.
PendingFiles& pendingFiles();

// Drops `name` from `names`, if it is there.
void forget(std::vector<std::string>& names, const std::string& name);

// A temporary's name: this prefix, a serial number and kTemporaryExtension.
std::string temporaryPrefix(std::uint64_t processId, const std::string& instance);
inline constexpr const char* kTemporaryExtension = ".tmp";

bool endsWith(const std::string& text, const std::string& suffix);

// Creates `path` exclusively. A file left under that name by an earlier process (one that ended
// without cleaning up and had this process id) is removed and the creation tried once more.
platform::FileHandle createFresh(const std::string& path, std::string& cause);

// A signal must find every file that this process made on the list that it removes from the moment
// the file exists until it is gone: a file made or removed between a look at the list and the system
// call would outlive the process. These two therefore create and list, and remove and unlist, each in
// one step under the list's mutex, which the signal's removal takes too.
// createFresh, the file made listed among the temporaries; refused with kEndingCause once the program
// is ending.
platform::FileHandle createPending(const std::string& path, std::string& cause);
// Removes `path` and takes it off the list of temporaries.
void removePending(const std::string& path);

// The lines of the debug log and the report to the innermost recorder.
void reportFailure(const char* where, const char* record, const std::string& name, const std::string& cause,
                   const std::string& kept = std::string());

// A refusal to replace or move a file, with what the user can do about it where the cause is one that
// another program holding the file gives, and the system says nothing of that itself.
std::string withAdvice(const std::string& cause);

// Why the earlier file `name` may not be replaced (HeldFileFault's cause first); empty when it may.
std::string whyNotReplaceable(const std::string& name);

// The marked names of a file, in the order they are tried: keptNameOf or asideNameOf.
using MarkedNameOf = std::string (*)(const std::string& name, int number);
inline constexpr int kMarkedNameCount = 100;

// The first of the marked names of `name`, from `number` on (1 for the first of all), under which
// nothing stands (platform::nothingStandsAt: what stands there, a link that leads nowhere too, is the
// user's) and that `taken` does not claim for another file of the same write (a name cut to fit may
// meet another's); `number` is left at the one given. Empty when none up to kMarkedNameCount is.
std::string firstFreeMarkedName(const std::string& name, MarkedNameOf markedNameOf,
                                const std::function<bool(const std::string&)>& taken, int& number);

enum class NameChange {
    kReplace,  // `from` renamed to `to`, replacing what stands there
    kMove,     // `from` renamed to `to`, where nothing stands
    kRemove,   // `from`, a file the program put there itself, removed
};

// Every rename and removal of an output file's name: the system's, or a test hook's failure.
bool changeName(NameChange change, const std::string& from, const std::string& to, std::string& cause);

}  // namespace outputfiles
