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

    // The folder the program is started from.
    std::filesystem::path elsewhere() const { return folder_ / "elsewhere"; }

    // Replaces the data folder beside the program by one that holds every built data file but
    // `removed` (a file or folder, relative to data/).
    void removeDataFile(const std::filesystem::path& removed) const {
        const std::filesystem::path builtData =
            std::filesystem::path(QUILLON_CONSOLE_PATH).parent_path() / "data";
        const std::filesystem::path data = folder_ / "data";
        std::filesystem::remove(data);
        std::filesystem::create_directory(data);
        for (auto it = std::filesystem::recursive_directory_iterator(builtData);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            const std::filesystem::path relative = it->path().lexically_relative(builtData);
            if (relative == removed) {
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (it->is_directory())
                std::filesystem::create_directory(data / relative);
            else
                std::filesystem::create_symlink(it->path(), data / relative);
        }
        ASSERT_FALSE(std::filesystem::exists(data / removed)) << removed;
    }

    // Started from a folder other than its own, with `environment` ("NAME=value ...") set.
    ConsoleRun run(const std::vector<std::string>& arguments, const std::string& environment = "") const {
        return runCommand(environment + " '" + program().string() + "'", arguments);
    }

    // Started by its bare name, found through PATH, so that nothing tells it where it lies.
    ConsoleRun runByName(const std::vector<std::string>& arguments) const {
        return runCommand("PATH='" + folder_.path().string() + "':\"$PATH\" quillon_console", arguments);
    }

  private:
    ConsoleRun runCommand(const std::string& invocation, const std::vector<std::string>& arguments) const {
        std::string command = "cd '" + elsewhere().string() + "' && " + invocation;
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        command += " > ../stdout.txt 2> ../stderr.txt";
        ConsoleRun result;
        const int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readTextFile(folder_ / "stdout.txt");
        result.err = readTextFile(folder_ / "stderr.txt");
        return result;
    }

    TestFolder folder_;
};
