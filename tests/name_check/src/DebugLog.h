#pragma once
// The debug log's records as the program declares them (src/DebugLog.h): a class of its own, which
// takes a path through the pair.
#include <filesystem>
#include <sstream>
#include <string>

enum LogLevel { kLogError, kLogWarning };

class LogRecord {
  public:
    LogRecord(const char* file, int line, const char* function, LogLevel level);
    template <typename T>
    LogRecord& operator<<(const T& value) {
        text_ << value;
        return *this;
    }
    LogRecord& operator<<(const std::filesystem::path& path);

  private:
    std::ostringstream text_;
};

#define LOG_ERROR(function) LogRecord(__FILE__, __LINE__, function, kLogError)
#define LOG_WARNING(function) LogRecord(__FILE__, __LINE__, function, kLogWarning)
