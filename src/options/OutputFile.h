#pragma once
// Result files are whole or absent. Each is written under a temporary name beside its final one and
// renamed into place only once it is completely written and closed; a file whose writing fails is
// removed, and an earlier file of the same name stays until its replacement is complete. A write
// or close failure (full disk, lost network share) is never taken for success, and its cause is
// kept for the one line that reports it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Platform.h"
#include "options/FileStatus.h"

// An output file being written: an output stream whose text goes to a temporary file until commit.
class OutputFile : public std::ostream {
  public:
    OutputFile();
    // An uncommitted file is abandoned: its temporary is removed and nothing replaces the final name.
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Logs, as information, `announcement` followed by `name`, then creates the temporary. When it
    // cannot (the name is a folder or holds letters the program cannot use, the folder is missing or
    // refuses), logs an error record "Error while opening output file: " with `name`, reports the
    // failure and returns false.
    bool open(const std::string& name, const char* announcement, const char* where);
    // Writes what is buffered, closes the temporary and renames it to the final name; within an
    // OutputFileGroup the rename waits for the group's commit. On any failure logs "Error while
    // writing output file: " with the name, removes the temporary, reports the failure and returns
    // false.
    bool commit();

    const std::string& name() const { return name_; }
    // The name written to until commit.
    const std::string& temporaryName() const { return temporary_; }

  private:
    class Buffer;
    void abandon();
    void fail(const char* record, const std::string& cause);

    std::unique_ptr<Buffer> buffer_;
    std::string name_;
    std::string temporary_;
    const char* where_ = "OutputFile";
};

// Files that belong together (the six of a simulation set) replace the earlier files of their names
// all or none: a set whose later file cannot be written must not leave its earlier files beside the
// rest of an older set, which a read would take as one. While a group exists, every output file of
// its thread that is completely written stays closed under its temporary name; the group's commit
// renames them all, in the order they were completed, once every file opened meanwhile was written.
// A group that ends uncommitted, or one of whose files failed, removes its temporaries and replaces
// nothing.
class OutputFileGroup {
  public:
    OutputFileGroup();
    ~OutputFileGroup();
    OutputFileGroup(const OutputFileGroup&) = delete;
    OutputFileGroup& operator=(const OutputFileGroup&) = delete;

    // Renames every held file into place; false, with nothing replaced, when a file of the group
    // failed or the program is ending. A rename that fails is reported as a file's would be.
    bool commit();

  private:
    friend class OutputFile;
    struct Held {
        std::string temporary;
        std::string name;
        const char* where;
    };
    void removeHeld();

    OutputFileGroup* outer_ = nullptr;
    std::vector<Held> held_;
    bool failed_ = false;
};

// The writers' shorthands for OutputFile::open and OutputFile::commit.
inline bool openOutputFile(OutputFile& file, const std::string& name, const char* announcement,
                           const char* where = "openOutputFile") {
    return file.open(name, announcement, where);
}
inline bool finishOutputFile(OutputFile& file) {
    return file.commit();
}

// Creates the folder of `baseFilename` and every missing folder above it. Failure names the folder and
// the cause: "cannot write the result files in the folder out/run: Permission denied". A base name that
// holds letters the program cannot use makes nothing and names itself: "cannot write the result files
// out/r?n: " and kUnusableNameCause.
FileStatus makeResultFolder(const std::string& baseFilename);

// Before a run: makeResultFolder, then checks that a file whose name is as long as
// `longestResultName`, the longest name of the run's results, can be created there (the probe is
// removed again), failing with the same line.
FileStatus prepareResultFolder(const std::string& baseFilename, const std::string& longestResultName);
// The name of that probe, exactly as long as `longestResultName` (the base name followed by what its
// writer adds): the base name, the start of what the result name adds, then this process's instance
// and ".probe" in the last 15 bytes. Every result name adds more than those 15 bytes.
std::string resultFolderProbeName(const std::string& baseFilename, const std::string& longestResultName);

// A temporary is named "quillon-<process id>-<instance>-<serial>.tmp". The instance, 8 hexadecimal
// digits drawn once per process, tells this process's temporaries from those of an ended process
// that had the same id: ids are reused, quickly on Windows, and a run that cleans up after an ended
// one must not remove the files of a live one.
inline constexpr std::size_t kProcessInstanceLength = 8;
const std::string& processInstance();
// `text` has the form of an instance.
bool isProcessInstance(const std::string& text);

// A process killed outright leaves the temporary it was writing. Removes those of process `processId`
// with `instance` in `folder` (the current folder when empty) and returns their paths; nothing when
// `instance` is no instance.
std::vector<std::string> removeTemporariesOf(const std::string& folder, std::uint64_t processId,
                                             const std::string& instance);

// Keeps, while it exists, the name of the first output file of its thread that could not be opened
// or completely written, and why: the output files report their failures to it. A run writes some
// twenty files through many writers; this tells it which one failed, so that it can say so instead
// of reporting success. Recorders nest: an inner one hands its first failure outward when it ends.
class OutputFailureRecorder {
  public:
    OutputFailureRecorder();
    ~OutputFailureRecorder();
    OutputFailureRecorder(const OutputFailureRecorder&) = delete;
    OutputFailureRecorder& operator=(const OutputFailureRecorder&) = delete;

    bool hasFailure() const { return !firstFailure_.empty(); }
    // Empty while every file was written.
    const std::string& firstFailedFile() const { return firstFailure_; }
    // The system's text for what went wrong with it, or "is a folder"; empty when unknown.
    const std::string& firstFailureCause() const { return firstCause_; }
    // Success, or "cannot write the <kind> <name>: <cause>" for the first failed file.
    FileStatus status(const char* kind = "result file") const;

  private:
    friend void noteOutputFileFailure(const std::string& name, const std::string& cause);
    OutputFailureRecorder* outer_ = nullptr;
    std::string firstFailure_;
    std::string firstCause_;
};

// Reports a failed output file to the innermost recorder of the thread, if any.
void noteOutputFileFailure(const std::string& name, const std::string& cause = std::string());

// Ending the process on a signal: removes every temporary output file and every lock file registered
// below that its name still leads to, and makes every output file opened or committed afterwards
// fail, so that nothing new appears under a result name. Returns the names it removed, for the log:
// those only, not what was gone already or left as it is.
std::vector<std::string> abandonOutputsForTermination();
// The lock file that `file` holds, which abandonOutputsForTermination removes while it is registered
// (platform::removeHeldFile: only while `path` still leads to it).
void registerRemovalAtTermination(platform::FileHandle file, const std::string& path);
// Once it returns, a termination under way has done with the handle, which the caller may close.
void unregisterRemovalAtTermination(const std::string& path);
// Test support: output files work again after abandonOutputsForTermination.
void resumeOutputsAfterTermination();

// Test support: while it exists, the first output file opened whose name ends with `suffix` fails as
// a full disk would: at its `write`-th block written to the system (1 = the first; the text before
// it reaches the temporary), or at its close when `write` is 0, with `cause` as the system's text.
class OutputFileFault {
  public:
    OutputFileFault(std::string suffix, int write, std::string cause = "No space left on device");
    ~OutputFileFault();
    OutputFileFault(const OutputFileFault&) = delete;
    OutputFileFault& operator=(const OutputFileFault&) = delete;
    // A file took the fault.
    bool used() const;
};
