#pragma once
// File-format version: three numbers compared in order, written as "major.minor.revision" under the
// key "Version".
#include <filesystem>
#include <ostream>
#include <string>

class Version {
  public:
    // constexpr so that the version constants are initialised before any dynamic initialisation, and
    // static objects of other files may copy them.
    constexpr Version(unsigned major, unsigned minor, unsigned revision)
        : major_(major), minor_(minor), revision_(revision), name_("Version") {}
    Version(const Version& other) = default;
    virtual ~Version() = default;

    // Copies the three numbers only; the target keeps its name.
    Version& operator=(const Version& other);

    bool operator==(const Version& other) const;
    bool operator!=(const Version& other) const;
    bool operator<(const Version& other) const;
    bool operator<=(const Version& other) const;
    bool operator>(const Version& other) const;
    bool operator>=(const Version& other) const;

    unsigned getMajor() const { return major_; }
    unsigned getMinor() const { return minor_; }
    unsigned getRevision() const { return revision_; }
    std::string getName() const { return name_; }

    std::string toString() const;

    // Reads "major<c>minor<c>revision" with any single non-blank separator <c>. Stops at the first
    // number that does not read; that number and the ones after it keep their values. An empty text
    // changes nothing.
    void fromString(const std::string& text);

    // Writes the line "Version=major.minor.revision\n".
    void write(std::ostream& out) const;

    // Applies every "Version" line of the file in turn, so the last one wins. A file without one, and
    // a line "Version" or "Version=" without a value, leave the version unchanged; a file that cannot
    // be opened is logged and changes nothing. A value that is not three whole numbers joined by dots,
    // and a line longer than kMaximumLineLength or holding a NUL byte, raise UnreadableFile
    // (OptionsHelpers.h).
    void readFromFile(const std::filesystem::path& path);

  private:
    unsigned major_;
    unsigned minor_;
    unsigned revision_;
    const char* name_;  // the key in files, always "Version"
};

// Every file-format version that exists.
extern const Version fileVersion_1_1_1;
extern const Version fileVersion_1_2_0;
extern const Version fileVersion_1_2_1;
extern const Version fileVersion_1_2_2;
extern const Version fileVersion_1_2_3;
extern const Version fileVersion_1_2_4;
extern const Version fileVersion_1_2_5;
extern const Version fileVersion_1_3_0;
extern const Version fileVersion_1_4_0;
extern const Version fileVersion_1_4_1;
extern const Version fileVersion_1_4_2;
extern const Version fileVersion_1_4_3;
extern const Version fileVersion_1_4_4;
extern const Version fileVersion_1_4_5;
extern const Version fileVersion_1_4_6;
extern const Version fileVersion_1_5_0;
extern const Version fileVersion_1_5_1;
extern const Version fileVersion_1_5_2;
extern const Version fileVersion_1_6_1;
extern const Version fileVersion_1_6_2;
extern const Version fileVersion_1_6_3;
extern const Version fileVersion_1_6_4;
extern const Version fileVersion_1_6_5;
extern const Version fileVersion_1_6_6;
extern const Version fileVersion_1_6_7;
extern const Version fileVersion_1_7_0;
extern const Version fileVersion_1_7_1;
extern const Version fileVersion_1_8_0;

// The version of a file that has no version line.
extern const Version defaultFileVersion;
// The version that the program writes into new files and compares a file's version with.
extern const Version currentProgramVersion;
