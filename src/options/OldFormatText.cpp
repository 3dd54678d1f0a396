/*
 * Reads the text of old fixed-format parameter files the way C line reads and formatted scans did,
 * but with every line, word and number it extracts bounded in length. open or assign loads the
 * whole text and resets one position; readLine and the scan methods all advance that same
 * position, so a scan continues where a line read stopped. The free functions serve key=value
 * readers: splitting at the first "=", spotting comment lines, logging a failed line and
 * formatting text printf-style.
 */
#include "options/OldFormatText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "DebugLog.h"
#include "TextFormat.h"
#include "options/OptionsHelpers.h"

namespace {

// The white space of the C scan functions in the classic locale.
bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A longer run is cut here; its remainder stays in the text for the next scan.
const std::size_t kLongestNumber = 512;

}  // namespace

bool OldFormatReader::open(const std::filesystem::path& path) {
    text_.clear();
    position_ = 0;
    if (path.empty()) return false;
    std::error_code error;
    // With an error code this does not throw; a path it cannot inspect falls through to the open
    // below.
    if (std::filesystem::is_directory(path, error)) return false;
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) return false;
    text_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // The mark is looked for only at the start of the whole text, before any line is split.
    dropByteOrderMark(text_);
    // A carriage return alone ends a line as a line feed does (the scans take the one before a line
    // feed as a blank).
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // A "\r\n" pair stays as it is; "a\rb" becomes two lines.
        if (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n')) text_[i] = '\n';
    }
    return true;
}

void OldFormatReader::assign(const std::string& text) {
    text_ = text;
    position_ = 0;
}

bool OldFormatReader::readLine(std::string& line) {
    if (position_ >= text_.size()) return false;
    std::size_t end = position_;
    // A 300-character line comes as a piece of 255 characters, then one of 45 plus its line feed.
    while (end < text_.size() && end - position_ < kLineLength) {
        if (text_[end++] == '\n') break;
    }
    line.assign(text_, position_, end - position_);
    position_ = end;
    // The position is already past the whole piece, so whatever follows the NUL in it is never
    // read.
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return true;
}

void OldFormatReader::skipSpace() {
    while (position_ < text_.size() && isScanSpace(text_[position_])) ++position_;
}

bool OldFormatReader::matchText(const char* text) {
    for (; *text != '\0'; ++text) {
        if (isScanSpace(*text)) {
            // As in scanf, one blank in the format skips any run of blanks in the text, including
            // none.
            skipSpace();
        } else if (position_ < text_.size() && text_[position_] == *text) {
            ++position_;
        } else {
            // Characters matched before the mismatch stay consumed.
            return false;
        }
    }
    return true;
}

std::string OldFormatReader::numberToken() const {
    std::size_t end = position_;
    while (end < text_.size() && !isScanSpace(text_[end]) && end - position_ < kLongestNumber) ++end;
    return text_.substr(position_, end - position_);
}

bool OldFormatReader::readInt(int& value) {
    skipSpace();
    const std::string token = numberToken();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(token.c_str(), &end, 10);
    // The token holds no blanks, so strtol cannot skip any; errno is cleared first so ERANGE comes
    // from this call. The position moves only on success.
    if (end == token.c_str() || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    position_ += static_cast<std::size_t>(end - token.c_str());
    value = static_cast<int>(number);
    return true;
}

bool OldFormatReader::readUnsigned(unsigned& value) {
    skipSpace();
    const std::string token = numberToken();
    const char* digits = token.c_str();
    const bool negative = *digits == '-';
    if (*digits == '-' || *digits == '+') ++digits;
    // A sign must be followed by a digit, so "+-1" and "-x" fail.
    if (*digits < '0' || *digits > '9') return false;  // strtoul would also skip blanks and a sign
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(digits, &end, 10);
    if (errno == ERANGE || number > UINT_MAX) return false;
    // "-0" still passes, as 0.
    if (negative && number != 0) return false;  // a count of -1 is no count of four billion
    position_ += static_cast<std::size_t>(end - token.c_str());
    value = static_cast<unsigned>(number);
    return true;
}

bool OldFormatReader::readDouble(double& value) {
    skipSpace();
    const std::string token = numberToken();
    char* end = nullptr;
    const double number = std::strtod(token.c_str(), &end);
    // Refuses "inf", "nan" and overflow such as "1e999", all of which strtod returns as not
    // finite; an underflow to 0 is accepted.
    if (end == token.c_str() || !std::isfinite(number)) return false;
    position_ += static_cast<std::size_t>(end - token.c_str());
    value = number;
    return true;
}

bool OldFormatReader::readWord(std::string& word, std::size_t width) {
    skipSpace();
    std::size_t end = position_;
    while (end < text_.size() && !isScanSpace(text_[end]) && end - position_ < width) ++end;
    // A width of zero, or a blank or the end at the position, gives no word.
    if (end == position_) return false;
    word.assign(text_, position_, end - position_);
    position_ = end;
    const std::size_t nul = word.find('\0');
    if (nul != std::string::npos) word.resize(nul);
    return true;
}

bool holdsScanSpace(const std::string& text) {
    return std::any_of(text.begin(), text.end(), isScanSpace);
}

std::string formatOldText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatTextList(format, arguments);
    va_end(arguments);
    return text;
}

bool splitOldKeyLine(const std::string& line, std::string& key, std::string& valueWithSeparator) {
    const std::size_t separator = line.find('=');
    if (separator == std::string::npos) return false;
    key = line.substr(0, separator);
    // "a=b=c" gives the key "a" and the value "=b=c".
    valueWithSeparator = line.substr(separator);
    return true;
}

void logOldLineFailure(const char* where, const std::string& line) {
    LOG_ERROR(where) << "Cannot read the line: " << shortenForLog(trimKeyValueText(line));
}

bool isOldCommentLine(const std::string& line) {
    // A piece "\n" is a blank line; a line that starts with spaces is not a comment.
    return line.empty() || line[0] == '\n' || line[0] == '*';
}
