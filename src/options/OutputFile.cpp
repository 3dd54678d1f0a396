#include "options/OutputFile.h"

#include "DebugLog.h"

namespace {
thread_local OutputFailureRecorder* innermostRecorder = nullptr;
}  // namespace

OutputFailureRecorder::OutputFailureRecorder() : outer_(innermostRecorder) {
    innermostRecorder = this;
}

OutputFailureRecorder::~OutputFailureRecorder() {
    innermostRecorder = outer_;
    if (outer_ != nullptr && outer_->firstFailure_.empty()) outer_->firstFailure_ = firstFailure_;
}

FileStatus OutputFailureRecorder::status() const {
    if (!hasFailure()) return FileStatus::success();
    return FileStatus::failure("cannot write the result file " + firstFailure_);
}

void noteOutputFileFailure(const std::string& name) {
    OutputFailureRecorder* recorder = innermostRecorder;
    // An empty name would read as no failure.
    if (recorder != nullptr && recorder->firstFailure_.empty())
        recorder->firstFailure_ = name.empty() ? "\"\"" : name;
}

bool finishOutputFile(std::ofstream& file, const std::string& name, const char* where) {
    file.flush();
    const bool written = file.good();
    file.close();
    if (written && !file.fail()) return true;
    LOG_ERROR(where) << "Error while writing output file: " << name;
    noteOutputFileFailure(name);
    return false;
}

bool openOutputFile(std::ofstream& file, const std::string& name, const char* announcement,
                    const char* where) {
    LOG_INFO(where) << announcement << name;
    file.open(name, std::ios::out | std::ios::binary | std::ios::trunc);
    if (file.is_open()) return true;
    LOG_ERROR(where) << "Error while opening output file: " << name;
    noteOutputFileFailure(name);
    return false;
}
