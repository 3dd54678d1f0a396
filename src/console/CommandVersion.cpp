/*
 * Prints "version: " followed by the text given at construction; it always succeeds.
 */
#include "console/CommandVersion.h"

#include <iostream>

CommandVersion::CommandVersion(const std::string& versionText) : versionText_(versionText) {}

bool CommandVersion::execute() {
    std::cout << "version: " << versionText_ << '\n';
    return true;
}
