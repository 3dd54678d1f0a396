#pragma once
// Abstract base of the parameter-file classes. It finds a file's format version and hands the reading
// or writing to the current-format or the old-format operation of the concrete class.
//
// Current format: an optional comment header, the line "Version=x.y.z", then one key, "=" and value
// per line. Files of version 1.1.1 or earlier (also every file without a version line) use the old
// format of each class.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "options/OutputFile.h"
#include "options/ParameterFileFormat.h"
#include "options/Version.h"

class Options {
  public:
    explicit Options(const Version& version);
    virtual ~Options() = default;

    // Current format (version above 1.1.1) and old format (1.1.1 or older); each sets the success flag.
    // A class without an old format implements the old-format pair as doing nothing.
    virtual void readWithFileVersion(const std::filesystem::path& path) = 0;
    virtual void readBeforeFileVersion(const std::filesystem::path& path) = 0;
    virtual void writeWithFileVersion(const std::filesystem::path& path) = 0;
    virtual void writeBeforeFileVersion(const std::filesystem::path& path) = 0;

    // Clears the success flag, remembers the path and its folder, takes the file's version and calls
    // readBeforeFileVersion (1.1.1 or older) or readWithFileVersion. The concrete reader sets the flag.
    // A file without a version line that holds nothing but its comment header (a file cut short) is
    // not read: an error record, and the flag stays false. Nor is anything but a regular file (a
    // folder, a device, a pipe), a file that cannot be opened or a name the system cannot look into
    // (see whyNotReadable), a file with a line longer than kMaximumLineLength or holding a NUL byte,
    // or a version line that is no version, nor a name that holds letters the program cannot use:
    // isRefused() then holds.
    // A value that does not convert raises boost::bad_lexical_cast from the reader; it passes through.
    void read(const std::filesystem::path& path);

    // Calls writeBeforeFileVersion when this object's version is 1.1.1 or older, else
    // writeWithFileVersion; the paths are not changed.
    void write(const std::filesystem::path& path);

    // Why `path` could not be read when no reader said which line was at fault.
    static std::string describeUnreadableFile(const std::filesystem::path& path, bool oldFormat);

    // Why the file `name` cannot be a parameter file although something is there ("it is a folder,
    // not a file"); empty when it is a regular file or nothing is there.
    static std::string whyNotARegularFile(const std::string& name);

    // Why the file `name` cannot be read although it may be there, in the system's words: a file the
    // user may not read, or a name that the system cannot look into (a folder on the way that the user
    // may not search, a loop of links, a name too long); empty when it can be read or nothing is there.
    static std::string whyNotReadable(const std::string& name);

    // Version := 1.1.1, then the file's last version line; logs both versions when the result is not
    // the program's.
    void readVersionFromFile(const std::filesystem::path& path);

    void writeFileVersion(std::ostream& out) const;

    bool isFileOk() const { return fileOk_; }
    // After a failed read: what went wrong, for the user ("BeamEnergy=abc is not a number", "no such
    // file"); empty after a successful one.
    const std::string& getFailureReason() const { return failureReason_; }
    // After a failed read: the file was refused before any reader could take it as a file of its
    // format (see read), so it is neither missing nor of the old format.
    bool isRefused() const { return refused_; }
    // After a failed read: the file is of the current format but holds none of its class's keys (it is
    // a file of another kind, or was emptied); the caller names the kind.
    bool holdsNoSettings() const { return holdsNoSettings_; }
    const Version& getVersion() const { return version_; }
    void setVersion(const Version& version) { version_ = version; }
    const std::filesystem::path& getFolder() const { return folder_; }
    const std::filesystem::path& getFilePath() const { return filePath_; }

    // True when something exists under `name` (a file, a folder, a device, a pipe, or a name the
    // system cannot look into): only a name that leads nowhere counts as missing, so that a missing
    // file's leniency never covers a device or a file the user may not read.
    static bool fileExists(const std::string& name);

  protected:
    // Shared steps of the concrete readers and writers.

    // Opens `file` for reading in binary mode; logs "Cannot open file for reading: " with the quoted
    // path and returns false when it cannot or when the path names a folder.
    static bool openForReading(std::ifstream& file, const std::filesystem::path& path);

    // Opens `file` for writing: the text goes to a temporary beside `path`, which replaces the file
    // only when finishWriting succeeds, so that a write that fails (a full disk) leaves an earlier
    // file whole. Logs "Cannot open file for writing: " with the path and returns false when the
    // temporary cannot be made.
    static bool openForWriting(OutputFile& file, const std::filesystem::path& path);

    // Ends a written file: true only when every write and the close succeeded and the file took its
    // name (otherwise an error record, and the earlier file stays). Concrete writers set the success
    // flag from it. A failure is reported to the thread's OutputFailureRecorder, with its cause.
    static bool finishWriting(OutputFile& file, const std::filesystem::path& path);

    // A writer writes no name that its reader would give back as another. True when `cause` (why the
    // name of `key` would) is not empty: the error record from `where` and the failure told to the
    // thread's OutputFailureRecorder then name the file, the key, the name and the cause ("cannot
    // write the file set.sim: specimen a=b.sam: ..."), and the writer makes no file.
    static bool refusesUnwritableName(const std::filesystem::path& path, const std::string& key,
                                      const std::string& name, const std::string& cause, const char* where);

    // readParameterLines for a current-format reader: also fails, with holdsNoSettings(), when no line
    // has one of `keys` (an empty list checks nothing).
    template <typename OnLine>
    bool readSettingLines(std::istream& in, const char* where, const std::vector<std::string>& keys,
                          OnLine&& onLine) {
        bool held = keys.empty();
        const bool complete = readParameterLines(in, where, failureReason_, [&](const std::string& line) {
            for (std::size_t i = 0; i < keys.size() && !held; ++i) held = hasKey(line, keys[i]);
            onLine(line);
        });
        if (complete && !held) {
            LOG_ERROR(where) << "The file holds none of its keys: " << filePath_;
            holdsNoSettings_ = true;
            return false;
        }
        return complete;
    }

    bool fileOk_ = false;
    bool refused_ = false;
    bool holdsNoSettings_ = false;
    std::string failureReason_;  // set by a reader that knows the line at fault
    Version version_;
    std::filesystem::path folder_;
    std::filesystem::path filePath_;
};
