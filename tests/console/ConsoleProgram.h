#pragma once
// Runs quillon_console as a user would. The program makes its own folder the working folder and
// writes its results and debug log there, so every test gets a private copy of the executable with
// the data folder beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"

struct ConsoleRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ConsoleProgram {
  public:
    ConsoleProgram() {
        std::filesystem::copy_file(QUILLON_CONSOLE_PATH, program());
        const std::filesystem::path builtData =
            std::filesystem::path(QUILLON_CONSOLE_PATH).parent_path() / "data";
        std::filesystem::create_directory_symlink(builtData, folder_ / "data");
        std::filesystem::create_directories(folder_ / "elsewhere");
    }

    const std::filesystem::path& folder() const { return folder_.path(); }
    std::filesystem::path program() const { return folder_ / "quillon_console"; }
    std::string debugLog() const { return readTextFile(folder_ / "quillon_console_debuglog.txt"); }

    // Started from a folder other than its own, with `environment` ("NAME=value ...") set.
    ConsoleRun run(const std::vector<std::string>& arguments, const std::string& environment = "") const {
        std::string command = "cd '" + (folder_ / "elsewhere").string() + "' && " + environment + " '" +
                              program().string() + "'";
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        command += " > ../stdout.txt 2> ../stderr.txt";
        ConsoleRun result;
        const int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readTextFile(folder_ / "stdout.txt");
        result.err = readTextFile(folder_ / "stderr.txt");
        return result;
    }

  private:
    TestFolder folder_;
};
