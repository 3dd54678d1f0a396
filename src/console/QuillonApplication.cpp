/*
 * Turns the command line into one owned command through ApplicationOptionsParser, reporting a
 * parse or folder failure to the log and to standard error, and logs the program's total running
 * time on destruction, after deleting the command.
 */
#include "console/QuillonApplication.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "DebugLog.h"
#include "TextFormat.h"
#include "console/ApplicationOptionsParser.h"
#include "console/Command.h"

std::string formatRunningTime(double seconds) {
    std::ostringstream text;
    // Only exactly 1 or -1 takes the singular word; 0 and 1.5 give "seconds".
    text << seconds << ' ' << (seconds == 1.0 || seconds == -1.0 ? "second" : "seconds");
    return text.str();
}

QuillonApplication::QuillonApplication() : startTime_(std::chrono::system_clock::now()) {}

QuillonApplication::~QuillonApplication() {
    delete command_;
    const std::chrono::duration<double> elapsed = std::chrono::system_clock::now() - startTime_;
    LOG_INFO("QuillonApplication::~QuillonApplication")
        << "Program total running time: " << formatRunningTime(elapsed.count()) << " s" << std::endl;
}

bool QuillonApplication::initialize(int argc, const char* const argv[]) {
    ApplicationOptionsParser parser;
    try {
        parser.parseArguments(argc, argv);
    } catch (const std::filesystem::filesystem_error& error) {
        LOG_ERROR("QuillonApplication::initialize")
            << "Cannot move to the program folder: " << std::string(error.what());
        std::cerr << "quillon_console: cannot move to the program folder: "
                  << escapeControlBytes(error.what()) << '\n';
        return false;
    } catch (const std::exception& error) {
        LOG_ERROR("QuillonApplication::initialize") << "Invalid command line: " << std::string(error.what());
        std::cerr << "quillon_console: " << escapeControlBytes(error.what()) << " (see --help)\n";
        return false;
    }
    // A repeated successful call deletes the earlier command before taking the new one.
    delete command_;
    command_ = parser.createCommand();
    return true;
}
