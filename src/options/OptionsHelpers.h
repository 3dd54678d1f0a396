#pragma once
// Key and value lines of the parameter files and of the version line: key, "=", value.
// Values convert exactly as Boost.LexicalCast converts them; a value that does not convert raises
// boost::bad_lexical_cast, which the parameter-file readers turn into a failed read.
#include <boost/lexical_cast.hpp>
#include <cstddef>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>

inline constexpr char keyValueSeparator[] = "=";
inline constexpr char listSeparator[] = ", ";

// Trims blank, tab, carriage return, line feed, vertical tab and form feed from both ends.
std::string trimKeyValueText(const std::string& text);
// Whether trimKeyValueText would take anything off the start, or the end, of `text`.
bool beginsWithKeyValueSpace(const std::string& text);
bool endsInKeyValueSpace(const std::string& text);

// A name as the value text of a key line, so that the reader, which trims the blanks off both ends of
// a value, gives it back: one that begins with a blank behind a "./" of its own, the name's own folder
// (" set.sam" as "./ set.sam"). nameFromValueText drops that "./" again, and no other ("./run" and
// "././ set.sam" stay); both name the same file, so no file written before means another.
std::string nameAsValueText(const std::string& name);
std::string nameFromValueText(const std::string& text);

// Why a key line cannot hold `name`, as nameAsValueText writes it, as a value that reads back as
// itself, in the words that the writers and the dialogs give after the name; nullptr when it can. A
// line break would end the line there, a NUL byte make the file unreadable, an "=" end the value
// (only the text between the first and a second "=" is the value), and a blank at its end be
// trimmed.
const char* whyNotWritableAsValue(const std::string& name);
inline constexpr char kUnwritableNameCause[] =
    "a parameter file cannot hold a line break, a NUL byte or \"=\" in a name, which would read back as "
    "another: take them out of it";
inline constexpr char kNameEndingInBlankCause[] =
    "a parameter file cannot hold a name that ends in a blank (a space, a tab ...), which would read "
    "back without it: take it off";

// Editors that save UTF-8 may start the file with a byte-order mark; it belongs to no key. Removes it
// from the start of `firstLine`.
void dropByteOrderMark(std::string& firstLine);
inline constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// True when the text before the first "=" (the whole line when there is none), trimmed, equals `key`
// exactly. A line holding the key alone therefore has the key.
bool hasKey(const std::string& line, const std::string& key);

// The value of `line` converted to T (int, unsigned, double, std::string or bool). Returns the empty
// value (0, false, empty text) when the line has no "=" or its key is not `key`. Only the text between
// the first and a possible second "=" is the value. A negative unsigned and a NaN or infinite double
// do not convert.
template <typename T>
T readValue(const std::string& line, const std::string& key);

template <>
int readValue<int>(const std::string& line, const std::string& key);
template <>
unsigned readValue<unsigned>(const std::string& line, const std::string& key);
template <>
double readValue<double>(const std::string& line, const std::string& key);
template <>
std::string readValue<std::string>(const std::string& line, const std::string& key);
template <>
bool readValue<bool>(const std::string& line, const std::string& key);

// readValue<double>, but "nan" and "inf" convert: for keys whose value is then tested against a
// range, so that the message gives the range.
double readRealValue(const std::string& line, const std::string& key);

// Writes the line key, "=", value, "\n". A precision below 0 writes the lexical text (a double with 17
// significant digits, so it reads back exactly); 0 or more writes a double in fixed notation with that
// many decimals, or in exponent notation when `scientific` is set, unless that text would read back
// as another number (exactDecimalText). Integers and text ignore the precision. The stream's own
// precision and notation are restored afterwards.
void writeValue(std::ostream& out, const std::string& key, int value, int precision = -1,
                bool scientific = false);
void writeValue(std::ostream& out, const std::string& key, unsigned value, int precision = -1,
                bool scientific = false);
void writeValue(std::ostream& out, const std::string& key, double value, int precision = -1,
                bool scientific = false);
void writeValue(std::ostream& out, const std::string& key, const std::string& value, int precision = -1,
                bool scientific = false);
inline void writeValue(std::ostream& out, const std::string& key, const char* value, int precision = -1,
                       bool scientific = false) {
    writeValue(out, key, std::string(value), precision, scientific);
}

// Model enumerations are written as their integer value.
template <typename Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
void writeValue(std::ostream& out, const std::string& key, Enum value, int precision = -1,
                bool scientific = false) {
    writeValue(out, key, static_cast<int>(value), precision, scientific);
}

// The longest line a parameter file may hold, its line end not counted. A line is a key and a value,
// the longest of them a file name; without a bound, a file that never ends its line (a device, a
// damaged file) would be read into memory whole.
inline constexpr std::size_t kMaximumLineLength = 8192;

// A file that no reader takes as a whole: a line beyond kMaximumLineLength or holding a NUL byte, a
// version line that is no version, region blocks that do not match their counts. what() is the
// reason for the user ("line 12 is longer than 8192 characters").
class UnreadableFile : public std::runtime_error {
  public:
    explicit UnreadableFile(const std::string& reason) : std::runtime_error(reason) {}
};

// The value text of a "key=value" line (trimmed text after the first "=", up to a second one), or
// the whole line trimmed when it has no "=".
std::string valueTextOf(const std::string& line);

// The line as the user wrote the pair: trimmed key, "=", value text (the whole line trimmed when it
// has no "="); a key, value or line longer than 60 characters is cut after 60, with its length.
// Control bytes are escaped (escapeControlBytes).
std::string keyValueTextOf(const std::string& line);

// The lines of a parameter file, trimmed as trimKeyValueText does, the empty ones skipped. A line ends
// at a line feed, a carriage return and line feed, or a carriage return alone (files of every system
// read alike); the last needs none; a byte-order mark before the first is dropped.
class TrimmedLineReader {
  public:
    explicit TrimmedLineReader(std::istream& in) : in_(in) {}
    // The next non-empty line; false at the end of the input. Raises UnreadableFile for a line longer
    // than kMaximumLineLength or one that holds a NUL byte.
    bool next(std::string& line);
    // The number of the line last returned, from 1.
    std::size_t lineNumber() const { return lineNumber_; }

  private:
    bool readRawLine();
    void refuseNulBytes() const;

    std::istream& in_;
    std::string raw_;
    std::size_t lineNumber_ = 0;
};

// Hands every line of `in` that TrimmedLineReader returns to `onLine`. Exceptions from `onLine` and the
// reader's UnreadableFile pass through.
template <typename OnLine>
void forEachTrimmedLine(std::istream& in, OnLine&& onLine) {
    TrimmedLineReader reader(in);
    std::string line;
    while (reader.next(line)) onLine(line);
}
