#pragma once
// One thing quillon_console can be asked to do; the command line chooses exactly one.

class Command {
  public:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    virtual ~Command() = default;

    // Runs the command once. Returns false when it could not do its work; it has then written a
    // one-line message on standard error, so the program can end with a failure status.
    virtual bool execute() = 0;
};
