/*
 * Writes the program's debug log. Each LogRecord gathers its text in a buffer of its own, but only
 * if its severity passes the fixed log level, and passes the whole record to writeLogText when it
 * is destroyed. writeLogText appends the text, under one mutex, to a file named after the
 * executable, or to standard output when that file cannot be opened, and flushes after every
 * record. LogCapture objects form a stack under the same mutex: the newest one also receives every
 * record, and when it ends it hands its text down to the one before it. Each header gives the
 * source file, line, function, severity number and local time.
 */
#include "DebugLog.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <vector>

#include "Platform.h"
#include "TextFormat.h"

namespace {

// The log objects are never destroyed: static objects of other files may still log from their
// destructors after main returns. Every record is flushed, so nothing waits in a buffer at exit.
std::mutex& logMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

LogCapture* activeCapture = nullptr;  // guarded by logMutex()

struct LogStream {
    std::ofstream file;
    std::ostream* stream = nullptr;
    LogStream() {
        // Opened for appending, so each run adds to the earlier log instead of replacing it.
        file.open(getLogFilename(), std::ios::out | std::ios::app);
        stream = file.is_open() ? static_cast<std::ostream*>(&file) : &std::cout;
    }
};

}  // namespace

std::string getModuleFilename() {
    return platform::executablePath();
}

std::string getLogFilename() {
    static const std::string* name = new std::string(getModuleFilename() + "_debuglog.txt");
    return *name;
}

std::ostream& getLogStream() {
    static LogStream* log = new LogStream;
    return *log->stream;
}

int getLogLevel() {
    // Fixed at 3: a record is kept only when its severity's threshold is at most 3.
    static const int level = 3;
    return level;
}

std::string getLogTimeStamp() {
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm t = platform::localTime(std::time(nullptr));
    char text[64];
    // The modulo brings an out-of-range weekday or month back into its table before indexing. For
    // example, a month of -1 gives (-1 % 12 + 12) % 12 = 11, "Dec".
    std::snprintf(text, sizeof(text), "%s %s %2d %02d:%02d:%02d %d]", weekdays[(t.tm_wday % 7 + 7) % 7],
                  months[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  t.tm_year + 1900);
    return text;
}

std::string logSourceFileName(const std::string& sourceFile) {
    // Only a backslash counts as a separator, so a path with forward slashes is returned whole.
    const auto pos = sourceFile.find_last_of('\\');
    return pos == std::string::npos ? sourceFile : sourceFile.substr(pos + 1);
}

std::string formatLogHeader(const std::string& sourceFile, int line, const std::string& functionName,
                            const LogSeverity& severity) {
    const std::string file = logSourceFileName(sourceFile);
    const std::string time = getLogTimeStamp();
    // The file name is left-aligned in 32 characters, the line is zero-padded to 5 digits, and the
    // function is padded to 80 characters. The severity number and time stamp follow.
    const char* format = "%-32s(%5.5i): , [%-80s], [s_%i] [%s, ";
    // Grow rather than cut: very long names are written whole.
    std::vector<char> buffer(999);
    int n = std::snprintf(buffer.data(), buffer.size(), format, file.c_str(), line, functionName.c_str(),
                          severity.number, time.c_str());
    // snprintf returns the length the whole header needs. When that length fills the 999-byte
    // buffer, the buffer grows to n + 1 and the header is formatted again.
    if (n >= static_cast<int>(buffer.size())) {
        buffer.resize(static_cast<size_t>(n) + 1);
        n = std::snprintf(buffer.data(), buffer.size(), format, file.c_str(), line, functionName.c_str(),
                          severity.number, time.c_str());
    }
    // A negative n means formatting failed, and the header is then empty.
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

void writeLogText(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex());
    std::ostream& stream = getLogStream();
    stream << text;
    stream.flush();
    // The capture is appended under the same lock, so it sees records in the same order as the
    // log.
    if (activeCapture) activeCapture->text_ += text;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    // The capture remembers the previous active one, and its destructor puts that one back. This
    // holds only if captures end in the reverse order of their start.
    previous_ = activeCapture;
    activeCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    activeCapture = previous_;
    if (previous_) previous_->text_ += text_;
}

std::string LogCapture::text() const {
    std::lock_guard<std::mutex> lock(logMutex());
    return text_;
}

bool LogCapture::contains(const std::string& piece) const {
    return text().find(piece) != std::string::npos;
}

LogRecord::LogRecord(const char* sourceFile, int line, const char* functionName, const LogSeverity& severity)
    : sourceFile_(sourceFile), line_(line), functionName_(functionName), severity_(severity) {
    // A record below the threshold gets no buffer, so every later << returns at once and no text
    // is formatted.
    if (getLogLevel() >= severity_.threshold) buffer_.emplace();
    writeHeader(true);
}

void LogRecord::writeHeader(bool flag) {
    if (!flag || !buffer_) return;
    // A header that follows an unfinished line starts on a new line.
    if (lineOpen_) *buffer_ << '\n';
    *buffer_ << formatLogHeader(sourceFile_ ? sourceFile_ : "", line_, functionName_ ? functionName_ : "",
                                severity_);
    lineOpen_ = true;
}

LogRecord& LogRecord::operator<<(const std::string& text) {
    return *this << std::string_view(text);
}

LogRecord& LogRecord::operator<<(std::string_view text) {
    if (buffer_) *buffer_ << escapeControlBytes(text);
    return *this;
}

LogRecord& LogRecord::operator<<(const std::filesystem::path& path) {
    if (!buffer_) return *this;
    // Quoted with '&' as the escape character, as paths are shown throughout the log.
    const std::string text = escapeControlBytes(platform::nameFromPath(path));
    *buffer_ << '"';
    for (char c : text) {
        // '"' and '&' get an '&' in front, so a"b&c is written as "a&"b&&c".
        if (c == '"' || c == '&') *buffer_ << '&';
        *buffer_ << c;
    }
    *buffer_ << '"';
    return *this;
}

LogRecord& LogRecord::operator<<(bool value) {
    if (buffer_) *buffer_ << (value ? '1' : '0');
    return *this;
}

LogRecord& LogRecord::operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    if (!buffer_) return *this;
    // A line end closes the current line; the record is written when it ends.
    if (manipulator == static_cast<std::ostream& (*)(std::ostream&)>(std::endl)) {
        *buffer_ << '\n';
        lineOpen_ = false;
    } else {
        *buffer_ << manipulator;
    }
    return *this;
}

LogRecord::~LogRecord() {
    if (!buffer_) return;
    // With no memory left for the record's text, the record is lost rather than the program.
    try {
        // The record is completed with a line end and written in one call under the log's lock, so
        // records from different threads do not mix.
        if (lineOpen_) *buffer_ << '\n';
        writeLogText(buffer_->str());
    } catch (...) {
    }
}
