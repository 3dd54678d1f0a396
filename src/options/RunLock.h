#pragma once
// One run per base name at a time. Two runs writing under one base name would leave a set of result
// files taken partly from each; a run therefore holds the lock file "<base name>.lock" beside its
// results while it runs. The file holds the process id of its holder, for the line that refuses a
// second run, and the instance that its temporaries bear (see processInstance), each on a line of its
// own. It is locked through the system as long as its holder lives: a lock left by a process that has
// ended (killed, crashed) is taken over, with a record in the debug log, and the temporaries that this
// process left beside the results are removed, unless a process of that id runs. A signal that ends
// the process removes the lock it made from the moment the file exists (abandonOutputsForTermination),
// and one it took over once that sweep is done; never one that another run holds. The lock is one that
// both programs see, also quillon_gui under Wine beside quillon_console. Nothing is written, created or
// removed through a symbolic link under the lock name, nor through a hard link: such a name is refused.
#include <string>

#include "Platform.h"
#include "options/FileStatus.h"

class RunLock {
  public:
    RunLock() = default;
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock of `baseFilename` (releasing any other this object holds), making the base
    // name's folder when it is missing. Refused with one line: "the base name out/run is in use by
    // another run (process 1234, lock file out/run.lock)", the folder and the cause when the folder
    // cannot be made (as prepareResultFolder says it), or the cause when the lock file cannot be made
    // (also "it is a symbolic link").
    FileStatus acquire(const std::string& baseFilename);
    // Removes the lock file, when its name still leads to it, and lets it go; nothing when none is held.
    void release();

    bool isHeld() const { return file_ != platform::kNoFile; }
    // The base name of the lock held; empty when none is.
    const std::string& baseFilename() const { return baseFilename_; }

    static std::string lockFilename(const std::string& baseFilename) { return baseFilename + ".lock"; }

  private:
    platform::FileHandle file_ = platform::kNoFile;
    std::string baseFilename_;
    std::string path_;
};
