#pragma once
// Result files are whole or absent. Each is written under a temporary name beside its final one and
// renamed into place only once it is completely written and closed; a file whose writing fails is
// removed, and an earlier file of the same name stays until its replacement is complete. A write
// or close failure (full disk, lost network share) is never taken for success, and its cause is
// kept for the one line that reports it. A complete file whose earlier namesake cannot be replaced
// (another program holds it open) is kept beside it, "run_Spectra.new.csv" beside "run_Spectra.csv",
// never swept as a temporary, and the line says so: what was computed is not thrown away.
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
    // OutputFileGroup the rename waits for the group's commit. On any failure (also text that the
    // stream could not form, which an exception in its formatting leaves) logs "Error while writing
    // output file: " with the name, reports the failure and returns false; the temporary is removed,
    // or, complete but refused its name, kept as keptNameOf(name) (numbered where that is taken).
    bool commit();

    const std::string& name() const { return name_; }
    // The name written to until commit.
    const std::string& temporaryName() const { return temporary_; }

  private:
    class Buffer;
    std::string keepBeside();
    void abandon();
    void fail(const char* record, const std::string& cause, const std::string& kept = std::string());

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
// A group that ends uncommitted, or one of whose files failed (also one that a writer reported
// through noteOutputFileFailure), removes its temporaries and replaces nothing.
//
// An earlier file may refuse to be replaced (another program holds it open; it is read-only; another
// user's file in a sticky folder), and any rename may fail. The commit goes in steps: it first asks
// every earlier file whether it may be replaced, then moves each aside, beside it as asideNameOf
// says (to the first such name where nothing stands, not even a link that leads nowhere; where there
// is none, that refuses the commit), so that a refusal comes before anything is replaced; then it
// places the new files and removes the moved ones. On a failure it undoes what it did: every earlier
// file back, the new ones gone. The first file held is the one a read starts from (a set's simulation
// file): it is moved aside first and placed last, so that a process killed meanwhile leaves a group
// that lacks it, which no read takes for a whole one, and each earlier file under its name or its
// aside name, which no sweep of temporaries removes. A name that leads to another file (a symbolic
// link, also one that Wine shows as the file it leads to) is never moved or removed: the new file
// takes the name itself, and what the link leads to stays as it was.
class OutputFileGroup {
  public:
    OutputFileGroup();
    // A group whose own failures (no memory left for its commit, the program ending) are told as
    // those of the `kind` `name` ("simulation set", "out/set.sim"), not as any one file's.
    OutputFileGroup(std::string name, const char* kind);
    ~OutputFileGroup();
    OutputFileGroup(const OutputFileGroup&) = delete;
    OutputFileGroup& operator=(const OutputFileGroup&) = delete;

    // Puts every held file in place; false, with every earlier file as it was, when a file of the
    // group failed, an earlier file may not be replaced, a rename failed or the program is ending. A
    // refusal or a rename that fails is reported as a file's would be, with what to do about a file
    // that another program holds and where any earlier file that could not be put back is: "cannot
    // write the file set.par: Access denied (close it in the program that holds it); every earlier
    // file is as it was". A signal's removal of temporaries waits for a commit under way, which is
    // then complete or undone.
    bool commit();
    // After a commit that succeeded: the earlier files that could not be removed, each under its
    // aside name (the user's to remove); empty when every one went.
    const std::vector<std::string>& leftAside() const { return leftAside_; }

  private:
    friend class OutputFile;
    friend void noteOutputFileFailure(const std::string&, const std::string&, const std::string&,
                                      const char*);
    struct Held {
        std::string temporary;
        std::string name;
        const char* where;
    };
    // What the commit does with each held file, made before anything is renamed.
    struct Step {
        std::string aside;  // where its earlier file goes meanwhile; empty when none is moved
        bool link = false;  // its name is a link, which the new file replaces itself
    };
    bool prepare(std::vector<Step>& steps, std::string& cause, std::size_t& refusedAt);
    std::size_t moveAside(std::vector<Step>& steps, std::string& cause);
    std::size_t place(const std::vector<std::size_t>& order, std::string& cause);
    void removeAsides(const std::vector<Step>& steps);
    void undo(std::vector<Step>& steps, const std::vector<std::size_t>& order, std::size_t moved,
              std::size_t placed, std::vector<std::string>& left);
    void failWhole(const std::string& cause);
    void removeHeld();

    OutputFileGroup* outer_ = nullptr;
    std::vector<Held> held_;
    std::vector<std::string> leftAside_;
    std::string name_;
    const char* kind_ = nullptr;
    bool failed_ = false;
};

// Where a complete file is kept when its earlier namesake cannot be replaced: ".new" before the
// extension ("out/run_Spectra.new.csv"; "notes.new" for "notes"), or with a number
// ("out/run_Spectra.new-2.csv") where that name is taken: by anything that stands there (a file an
// earlier run kept is the user's; a link, even one that leads nowhere) or by another file kept in the
// same run. Never longer than the name where that would not fit: the stem then makes room
// ("out/run_SpectraAtomPerElectronLines_1_srkeV_Reg.new.csv" at the file system's limit, which
// "..._Region0.csv" and "..._Region1.csv" both make, hence the number), see platform::markedName.
std::string keptNameOf(const std::string& name, int number = 1);
// Where a group's commit moves an earlier file meanwhile: "set.par.earlier", or with a number
// ("set.par.earlier-2") where that name is taken already (by what an earlier commit, killed, left, or
// anything else that stands there); no longer than the name where the longer one would not fit, as
// keptNameOf.
std::string asideNameOf(const std::string& name, int number = 1);

// Before a run: every name of `names` holds nothing or a regular file that can be replaced
// (platform::whyNotReplaceable), else the writers' line for it, now and not after the last
// electron: "cannot write the result file out/run_Spectra.csv: is a folder" (or "is not a regular
// file": a pipe, a device), "cannot replace the result file out/run_Spectra.csv: Access denied (close
// it in the program that holds it)".
FileStatus checkReplaceable(const std::vector<std::string>& names);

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

// Keeps, while it exists, the output files of its thread that could not be opened or completely
// written, and why: the output files report their failures to it. A run writes some twenty files
// through many writers; this tells it which failed, so that it can say so instead of reporting
// success. Recorders nest: an inner one hands its failures outward when it ends.
class OutputFailureRecorder {
  public:
    OutputFailureRecorder();
    ~OutputFailureRecorder();
    OutputFailureRecorder(const OutputFailureRecorder&) = delete;
    OutputFailureRecorder& operator=(const OutputFailureRecorder&) = delete;

    bool hasFailure() const { return !failures_.empty(); }
    // Empty while every file was written.
    const std::string& firstFailedFile() const;
    // The system's text for what went wrong with it, or "is a folder"; empty when unknown.
    const std::string& firstFailureCause() const;
    // Success, or "cannot write the <kind> <name>: <cause>" for the first failed file. When files
    // were kept beside their names, it tells where, and which files are new: "...: Access denied
    // (close it in the program that holds it); the new file is kept as out/run_Spectra.new.csv, every
    // other result file is new".
    FileStatus status(const char* kind = "result file") const;

  private:
    friend class OutputFile;
    friend void noteOutputFileFailure(const std::string&, const std::string&, const std::string&,
                                      const char*);
    // A file of this recorder's, or of one it is nested in, is kept under `name`.
    bool keeps(const std::string& name) const;
    struct Failure {
        std::string name;
        std::string cause;
        std::string kept;            // where the complete new file is, when it is
        const char* kind = nullptr;  // what the name is, when not a file of the recorder's kind
    };
    OutputFailureRecorder* outer_ = nullptr;
    std::vector<Failure> failures_;
};

// Reports a failed output file to the innermost recorder of the thread, if any, and fails the
// innermost group, if any: a writer that gives up on a file without an output file's own failure
// (its settings refused, an exception) keeps the group from replacing anything. `kept`: where the
// complete new file was kept instead. `kind`: what `name` is, where it is not a file of the kind the
// recorder tells (a group's "simulation set").
void noteOutputFileFailure(const std::string& name, const std::string& cause = std::string(),
                           const std::string& kept = std::string(), const char* kind = nullptr);

// Ending the process on a signal: removes every temporary output file (and set-up's probe of the
// result folder) and every lock file registered below that its name still leads to, and makes every
// output file opened or committed afterwards fail, so that nothing new appears under a result name.
// Returns the names it removed, for the log: those only, not what was gone already or left as it is.
std::vector<std::string> abandonOutputsForTermination();
// The lock file that `file` holds, which abandonOutputsForTermination removes while it is registered
// (platform::removeHeldFile: only while `path` still leads to it).
void registerRemovalAtTermination(platform::FileHandle file, const std::string& path);
// Takes the lock file that `file` holds off that list, if it is there, and removes it
// (platform::removeHeldFile) in the same step: a signal finds it registered or gone, never unlisted
// and still there. False, with `cause`, when nothing was removed. Once it returns, a termination
// under way has done with the handle, which the caller may close.
bool removeRegistered(platform::FileHandle file, const std::string& path, std::string& cause);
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

// Test support: while it exists, the renames that the output files make are counted (a file's own
// rename into place or beside it, and each move aside, rename into place, move back and removal of a
// moved file in a group's commit), and those whose numbers are in `failing` (1 = the first) fail
// with `cause`.
class OutputRenameFault {
  public:
    explicit OutputRenameFault(std::vector<int> failing, std::string cause = "Permission denied");
    ~OutputRenameFault();
    OutputRenameFault(const OutputRenameFault&) = delete;
    OutputRenameFault& operator=(const OutputRenameFault&) = delete;
    // How many renames were counted.
    int renames() const;
};

// Test support: while it exists, every change of name that OutputRenameFault counts fails from the
// `first`-th on: what the names hold then is what a process killed after the change before it leaves.
class OutputRenameStop {
  public:
    explicit OutputRenameStop(int first);
    ~OutputRenameStop();
    OutputRenameStop(const OutputRenameStop&) = delete;
    OutputRenameStop& operator=(const OutputRenameStop&) = delete;
};

// Test support: while it exists, a file whose name ends with `suffix` is one that another program
// holds open without sharing: checkReplaceable refuses it, and so does every rename of it or onto
// it, with `cause`. Several may exist at once.
class HeldFileFault {
  public:
    explicit HeldFileFault(std::string suffix, std::string cause = "Access denied");
    ~HeldFileFault();
    HeldFileFault(const HeldFileFault&) = delete;
    HeldFileFault& operator=(const HeldFileFault&) = delete;

  private:
    std::string suffix_;
};
