#pragma once
// The process-wide debug log. A record is formatted completely in memory and then written to the
// log stream under one lock, so records of different threads never interleave within a line.
//
// Usage:
//   LOG_ERROR("Options::read") << "Cannot open file for reading: " << path;
// or, across statements:
//   LogRecord record(__FILE__, __LINE__, "Specimen::write", kLogInformation);
//   record << "Regions: " << n;            // written when `record` goes out of scope
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

struct LogSeverity {
    int number;     // printed in the header
    int threshold;  // lowest log level at which records of this severity are written
};

inline constexpr LogSeverity kLogError{5, 1};
inline constexpr LogSeverity kLogWarning{4, 2};
inline constexpr LogSeverity kLogInformation{2, 3};
inline constexpr LogSeverity kLogDebug{1, 4};

std::string getModuleFilename();
std::string getLogFilename();
std::ostream& getLogStream();
int getLogLevel();
std::string getLogTimeStamp();
std::string formatLogHeader(const std::string& sourceFile, int line, const std::string& functionName,
                            const LogSeverity& severity);

// Text after the last backslash of a source path (a forward slash does not separate).
std::string logSourceFileName(const std::string& sourceFile);

// Writes `text` (one or more complete lines) to the log stream under the log's lock, then flushes.
void writeLogText(const std::string& text);

class LogRecord {
  public:
    LogRecord(const char* sourceFile, int line, const char* functionName, const LogSeverity& severity);
    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;
    ~LogRecord();

    bool enabled() const { return buffer_.has_value(); }

    // Writes the header into the record when `flag` is set and the level allows it. The constructor
    // calls it once; calling it again starts a second header within the same record.
    void writeHeader(bool flag);

    template <typename T>
    LogRecord& operator<<(const T& value) {
        if (buffer_) *buffer_ << value;
        return *this;
    }
    // Strings and paths are text from outside (a line of a file, a file name, an argument): their
    // control bytes are escaped (escapeControlBytes), so that none reaches the log raw. The program's
    // own words come as literals and are written as they are.
    LogRecord& operator<<(const std::string& text);
    LogRecord& operator<<(std::string_view text);
    LogRecord& operator<<(const std::filesystem::path& path);
    LogRecord& operator<<(bool value);
    LogRecord& operator<<(std::ostream& (*manipulator)(std::ostream&));
    LogRecord& writeDouble(double value) { return *this << value; }

  private:
    const char* sourceFile_;
    int line_;
    const char* functionName_;
    LogSeverity severity_;
    std::optional<std::ostringstream> buffer_;
    bool lineOpen_ = false;
};

// Test support: while a LogCapture exists, every record written to the log is also kept in it, so a
// test can check the records its code wrote. Captures nest; an inner one hands its text to the outer
// one when it ends.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    bool contains(const std::string& piece) const;

  private:
    friend void writeLogText(const std::string& text);
    LogCapture* previous_ = nullptr;
    std::string text_;
};

#define QUILLON_LOG(severity, functionName) LogRecord(__FILE__, __LINE__, functionName, severity)
#define LOG_ERROR(functionName) QUILLON_LOG(kLogError, functionName)
#define LOG_WARNING(functionName) QUILLON_LOG(kLogWarning, functionName)
#define LOG_INFO(functionName) QUILLON_LOG(kLogInformation, functionName)
#define LOG_DEBUG(functionName) QUILLON_LOG(kLogDebug, functionName)
