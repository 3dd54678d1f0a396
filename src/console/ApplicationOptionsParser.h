#pragma once
// The command line of quillon_console: its four options, the move to the program's own folder, and
// the choice of the one command to run.
#include <boost/program_options.hpp>
#include <filesystem>
#include <memory>
#include <string>

class Command;

class ApplicationOptionsParser {
  public:
    ApplicationOptionsParser();
    virtual ~ApplicationOptionsParser();
    ApplicationOptionsParser(const ApplicationOptionsParser&) = delete;
    ApplicationOptionsParser& operator=(const ApplicationOptionsParser&) = delete;

    // Throws what Boost.program_options throws for a command line it cannot parse, and
    // std::filesystem::filesystem_error when the working folder cannot be changed.
    void parseArguments(int argc, const char* const argv[]);

    // A new command the caller owns; null when the command line names none of the options.
    Command* createCommand();

    std::filesystem::path getProgramFolder() const;
    std::string getHelpText() const;

  private:
    std::unique_ptr<boost::program_options::options_description> description_;
    boost::program_options::variables_map variables_;
    int argc_ = 0;
    std::filesystem::path programPath_;
};
