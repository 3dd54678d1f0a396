#pragma once
// Text of the old fixed-format parameter files (version 1.1.1 and earlier, no version line). Those
// files were made with the C library's formatted output and read by fixed-size line reads and
// formatted scans; this reader sees a file the same way, but every item it extracts is bounded, so
// no line, word or number of a garbled file can overrun anything.
#include <cstddef>
#include <filesystem>
#include <string>

#include "options/ParameterFileFormat.h"

class OldFormatReader {
  public:
    // The longest piece that one line read returns (a read into a buffer of 256 characters).
    static constexpr std::size_t kLineLength = 255;

    // Takes in the whole file, a carriage return that no line feed follows turned into one. False,
    // without a log record, when the path is empty, names a folder or cannot be opened.
    bool open(const std::filesystem::path& path);
    // Scans `text` instead of a file (one line of a line read, for instance).
    void assign(const std::string& text);

    // Line reads. The next piece of the file: up to and including the next line feed, but at most
    // kLineLength characters (the rest of a longer line comes as the next piece). Text from a NUL
    // byte on is dropped from the piece, as a C string ends there. False at the end of the file.
    bool readLine(std::string& line);

    // Formatted scans from the current position (what a line read has not consumed yet).
    // Each returns false, consuming what a C scan would have consumed, when its item does not scan.
    void skipSpace();                                     // a blank or line feed in a format
    bool matchText(const char* text);                     // ordinary characters in a format
    bool readInt(int& value);                             // "%d": within the range of int
    bool readUnsigned(unsigned& value);                   // "%u": a "-" negates modulo 2^32
    bool readDouble(double& value);                       // "%lf"
    bool readWord(std::string& word, std::size_t width);  // "%s" with at most `width` characters
    bool atEnd() const { return position_ >= text_.size(); }

  private:
    // The number-like run of characters at the position (no blank), at most 512 of them.
    std::string numberToken() const;

    std::string text_;
    std::size_t position_ = 0;
};

// A "%s" scan reads a word, up to the first blank (a space, a tab, a line break ...): a writer writes
// no name that holds one, which would read back as another, and says why in these words.
bool holdsScanSpace(const std::string& text);
inline constexpr char kOldFormatBlankCause[] = "the old format reads a name only up to a blank or a tab";

// The C library's formatted output into a string ("%f" gives 6 decimals, "%e" 1.000000e-09).
std::string formatOldText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Splits an old-format "key=value" line at its first "=": false when there is none. The value keeps
// the "=" in front so that the scan formats of the old files ("=%lf\n") apply as they were written.
bool splitOldKeyLine(const std::string& line, std::string& key, std::string& valueWithSeparator);

// The error record "Cannot read the line: " with the line (shortened), from `where`.
void logOldLineFailure(const char* where, const std::string& line);

// True for a line the old readers skip: empty, or beginning with a line feed or "*".
bool isOldCommentLine(const std::string& line);

// The line loop of the old key=value readers: line pieces as readLine gives them; comment lines are
// skipped; every other line must hold "=" and `onKeyLine(key, value, line)` must accept it, `value`
// being a reader positioned on the "=" (so "=%lf" scans apply as written). Returns false at the first line
// that fails (logged from `where` with the line; a handler raising InvalidParameterValue has logged
// already), with the line's pair and what is wrong in `failure`, or when the file cannot be opened
// (not logged: the version detection has).
template <typename OnKeyLine>
bool readOldKeyLines(const std::filesystem::path& path, const char* where, std::string& failure,
                     OnKeyLine&& onKeyLine) {
    OldFormatReader file;
    if (!file.open(path)) return false;
    std::string line;
    std::string key;
    std::string value;
    OldFormatReader valueReader;
    while (file.readLine(line)) {
        if (isOldCommentLine(line)) continue;
        bool accepted = false;
        if (splitOldKeyLine(line, key, value)) {
            valueReader.assign(value);
            try {
                accepted = onKeyLine(key, valueReader, line);
            } catch (const InvalidParameterValue& error) {
                failure = keyValueTextOf(line) + " " + error.what();
                return false;
            }
        }
        if (!accepted) {
            logOldLineFailure(where, line);
            failure = "the line \"" + keyValueTextOf(line) + "\" is not a known key with a valid value";
            return false;
        }
    }
    return true;
}
