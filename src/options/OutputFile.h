#pragma once
// Ending an output file so that a write or close failure (full disk, lost network share) is never
// taken for success.
#include <fstream>
#include <string>

#include "options/FileStatus.h"

// Flushes and closes `file`, then checks that every write and the close succeeded. On failure logs
// an error record "Error while writing output file: " with `name` (as given by `where`) and returns
// false.
bool finishOutputFile(std::ofstream& file, const std::string& name, const char* where = "finishOutputFile");

// Logs, as information, `announcement` followed by `name`, then creates or truncates the file as a
// byte stream (every line ends with a single line feed). When it cannot be opened, logs an error
// record "Error while opening output file: " with `name` and returns false.
bool openOutputFile(std::ofstream& file, const std::string& name, const char* announcement,
                    const char* where = "openOutputFile");

// Keeps, while it exists, the name of the first output file of its thread that could not be opened
// or completely written: openOutputFile and finishOutputFile report their failures to it. A run
// writes some twenty files through many writers; this tells it which one failed, so that it can say
// so instead of reporting success. Recorders nest: an inner one hands its first failure outward
// when it ends.
class OutputFailureRecorder {
  public:
    OutputFailureRecorder();
    ~OutputFailureRecorder();
    OutputFailureRecorder(const OutputFailureRecorder&) = delete;
    OutputFailureRecorder& operator=(const OutputFailureRecorder&) = delete;

    bool hasFailure() const { return !firstFailure_.empty(); }
    // Empty while every file was written.
    const std::string& firstFailedFile() const { return firstFailure_; }
    // Success, or "cannot write the result file <name>" for the first failed file.
    FileStatus status() const;

  private:
    friend void noteOutputFileFailure(const std::string& name);
    OutputFailureRecorder* outer_ = nullptr;
    std::string firstFailure_;
};

// Reports a failed output file to the innermost recorder of the thread, if any.
void noteOutputFileFailure(const std::string& name);
