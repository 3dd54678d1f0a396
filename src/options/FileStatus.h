#pragma once
// The outcome of reading or writing a file for the user: success, or one line that names the file
// and the first thing that went wrong ("cannot read the microscope file run.mic: BeamEnergy=abc is
// not a number"). The engine returns it; each program decides how to show the line.
//
// The line quotes file names and values from outside; whoever builds it escapes their control bytes,
// and failure() makes sure of it, so that no raw control byte reaches a terminal or a message box.
#include <string>
#include <utility>

#include "TextFormat.h"

// Why a file is refused whose name the system would not take as it was meant (see
// platform::holdsUnusableLetters), before any work is done with it, and what the user can do: only a
// Windows that ignores the program's UTF-8 code page (before Windows 10 version 1903) lacks letters.
inline constexpr const char* kUnusableNameCause =
    "its name holds letters that this computer's language settings cannot hold: choose a folder and a "
    "name in letters they hold, or use Windows 10 version 1903 or later";

// Why a base name is refused that leads through a folder which Windows would make under another name
// than the one it then looks in (see platform::leadsThroughUnmakeableFolder), and what the user can do.
inline constexpr const char* kUnmakeableFolderCause =
    "a folder name in it ends in a space, or in a dot after a space or a dot: Windows would make the folder "
    "without them and then not find it; take them off the folder name";

class FileStatus {
  public:
    static FileStatus success() { return FileStatus(); }
    // Success with something the user should know all the same ("...; the earlier file is left as
    // set.par.earlier").
    static FileStatus successWithNote(std::string note) {
        FileStatus status;
        status.note_ = escapeControlBytes(note);
        return status;
    }
    static FileStatus failure(std::string message) {
        FileStatus status;
        status.ok_ = false;
        status.message_ = escapeControlBytes(message);
        return status;
    }

    bool ok() const { return ok_; }
    // Empty on success.
    const std::string& message() const { return message_; }
    // What a success has to tell; empty for most.
    const std::string& note() const { return note_; }

  private:
    bool ok_ = true;
    std::string message_;
    std::string note_;
};
