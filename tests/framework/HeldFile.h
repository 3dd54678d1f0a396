#pragma once
// A file that another program holds open without sharing, as many Windows programs hold what they
// open (a spreadsheet, an editor): this test program started again, as a process of its own, with
// kHoldFileOption. Neither a rename of the file, nor one onto its name, nor its deletion is let
// through while it holds it.
#include <windows.h>

#include <string>

namespace guitest {

inline constexpr const char* kHoldFileOption = "--hold-file";

class HeldFile {
  public:
    // Returns once the other process holds `path`; it lets the file go when this ends, or on its own
    // `releaseAfterMs` after it took it (a virus scanner's momentary look).
    explicit HeldFile(const std::string& path, int releaseAfterMs = -1);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // The other process holds the file; else why not.
    bool held() const { return held_; }
    const std::string& failure() const { return failure_; }

  private:
    PROCESS_INFORMATION process_{};
    HANDLE release_ = nullptr;
    bool held_ = false;
    std::string failure_;
};

// In the started process: `argv` after the program's name is kHoldFileOption, the file and, for a
// momentary hold, the milliseconds. Opens the file with no sharing, writes "held" (or why not) to
// standard output, and closes it once standard input ends or the time has passed. The process's exit
// code.
int holdFile(int argc, char** argv);

}  // namespace guitest
