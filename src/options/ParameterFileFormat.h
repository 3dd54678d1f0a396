#pragma once
// Steps shared by the current-format parameter-file classes: writing the comment header, the line
// loop of every reader, and the rejection of values that convert but that the program cannot use (a count
// that later divides or sizes a table, an angle whose cosine is divided by).
//
// A reader hands each line to its own handler; the handler converts with readValue and applies the
// value to its working object. A value that does not convert, or one the handler rejects, ends the
// read at that line: the reader then leaves its success flag false and does not hand the working
// object over, so the target keeps its previous values.
#include <boost/lexical_cast.hpp>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "DebugLog.h"
#include "ValueRange.h"
#include "options/OptionsHelpers.h"

// The names of a key table whose entries name their key in a `key` member.
template <typename Entry, std::size_t N>
std::vector<std::string> keyNamesOf(const Entry (&table)[N]) {
    std::vector<std::string> names;
    for (const Entry& entry : table) names.emplace_back(entry.key);
    return names;
}

// Writes each header line followed by a line feed.
void writeHeaderLines(std::ostream& out, const std::vector<std::string>& lines);

// Raised by a line handler for a value that the program cannot use, after the error record that
// names the key and the value has been written. The message completes the line's "key=value" into
// the reason shown to the user ("is out of range", "is not SPHERE, BOX or CYLINDER").
class InvalidParameterValue : public std::runtime_error {
  public:
    explicit InvalidParameterValue(const std::string& message) : std::runtime_error(message) {}
};

// A line of a garbled file can be of any length; log records show at most its first 200 characters,
// control bytes escaped.
std::string shortenForLog(const std::string& text);

// Writes the error record "Value out of range for <key>: <value text of line>" from `where`, then
// raises InvalidParameterValue with `reason`.
[[noreturn]] void rejectParameterValue(const char* where, const std::string& key, const std::string& line,
                                       const char* reason = "is out of range");

// Why `valueText` did not convert to `type` ("is not a number", "is above 4294967295", ...).
std::string conversionFailureOf(const std::type_info& type, const std::string& valueText);

// Why `valueText` is no whole number of `key`'s own range, which lies within its type's: "is not a
// whole number from 1 to 4294967295", or for a whole number beyond the type "is below 1" or "is
// above 256".
std::string wholeNumberFailureOf(const ValueRange& range, const std::string& valueText);

// The whole number of `line` for `key`, of type T; a text that does not convert is refused from
// `where` quoting `range`, the key's own (wholeNumberFailureOf), and not the type's. The caller tests
// the range.
template <typename T>
T readWholeNumber(const char* where, const std::string& line, const std::string& key,
                  const ValueRange& range) {
    try {
        return readValue<T>(line, key);
    } catch (const boost::bad_lexical_cast&) {
        LOG_ERROR(where) << "Cannot convert the value of the line: " << shortenForLog(line);
        throw InvalidParameterValue(wholeNumberFailureOf(range, valueTextOf(line)));
    }
}

// The real value of `line` for `key` when it lies in `range`; otherwise (NaN and infinities too)
// rejected from `where` with "must be in <range>".
double readValueInRange(const char* where, const std::string& line, const std::string& key,
                        const ValueRange& range);

// Hands every line of `in` that TrimmedLineReader returns to `onLine`, in file order. Returns true when
// all lines were handled. A boost::bad_lexical_cast from the handler is logged from `where` with the
// line; an InvalidParameterValue was logged by its raiser; either ends the loop with false and leaves
// in `failure` the line's pair and what is wrong with it ("BeamEnergy=abc is not a number"). An
// UnreadableFile (from the reader or the handler) is logged and ends the loop with its reason in
// `failure`.
template <typename OnLine>
bool readParameterLines(std::istream& in, const char* where, std::string& failure, OnLine&& onLine) {
    TrimmedLineReader reader(in);
    std::string line;
    try {
        while (reader.next(line)) {
            try {
                onLine(line);
            } catch (const boost::bad_lexical_cast& error) {
                LOG_ERROR(where) << "Cannot convert the value of the line: " << shortenForLog(line);
                failure =
                    keyValueTextOf(line) + " " + conversionFailureOf(error.target_type(), valueTextOf(line));
                return false;
            } catch (const InvalidParameterValue& error) {
                failure = keyValueTextOf(line) + " " + error.what();
                return false;
            }
        }
    } catch (const UnreadableFile& error) {
        LOG_ERROR(where) << "Cannot read the file: " << error.what();
        failure = error.what();
        return false;
    }
    return true;
}
