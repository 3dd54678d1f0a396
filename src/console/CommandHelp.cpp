/*
 * Prints a fixed usage line, then the help text given at construction; it always succeeds.
 */
#include "console/CommandHelp.h"

#include <iostream>

CommandHelp::CommandHelp(const std::string& helpText) : helpText_(helpText) {}

bool CommandHelp::execute() {
    std::cout << "Usage: application.exe [options]\n" << helpText_ << '\n';
    return true;
}
