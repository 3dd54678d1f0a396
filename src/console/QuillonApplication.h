#pragma once
// The application object of quillon_console: turns the command line into one command and logs the
// total running time when it ends.
#include <chrono>
#include <string>

class Command;

class QuillonApplication {
  public:
    QuillonApplication();
    virtual ~QuillonApplication();
    QuillonApplication(const QuillonApplication&) = delete;
    QuillonApplication& operator=(const QuillonApplication&) = delete;

    // Returns false, after a one-line message on standard error, when the command line cannot be
    // parsed or the working folder cannot be changed; no command is made then.
    bool initialize(int argc, const char* const argv[]);

    // The chosen command; null before `initialize` or when the command line named none.
    Command* getCommand() const { return command_; }

  private:
    std::chrono::system_clock::time_point startTime_;
    Command* command_ = nullptr;
};

// "1.5 seconds", "1 second": the running time as a number of seconds with its unit word.
std::string formatRunningTime(double seconds);
