#pragma once
// One CSV file of the model comparison: every cell, the last of a row included, is followed by ", ",
// rows end with a line feed, reals are written as "%g". Output is buffered; nothing is flushed per
// row, since the beam tables write millions of rows.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

class CompareModelsTableFile {
  public:
    // Logs `label` and the file name, then creates or truncates the file. When it cannot be opened
    // an error record is written and isOpen() is false; every write is then ignored.
    CompareModelsTableFile(const std::string& label, const std::string& fileName);
    ~CompareModelsTableFile();
    CompareModelsTableFile(const CompareModelsTableFile&) = delete;
    CompareModelsTableFile& operator=(const CompareModelsTableFile&) = delete;

    bool isOpen() const { return open_; }

    CompareModelsTableFile& cell(double value);
    CompareModelsTableFile& cell(std::uint32_t value);
    CompareModelsTableFile& cell(const char* text);
    void endRow() { out_.put('\n'); }

    // Flushes and closes; false, after an error record, when the file was not opened or a write
    // failed (a full disk, for instance).
    bool close();

  private:
    std::string fileName_;
    std::unique_ptr<char[]> buffer_;
    std::ofstream out_;
    bool open_ = false;
    bool closed_ = false;
};
