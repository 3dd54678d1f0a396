/*
 * A command that prints the version text it was constructed with.
 */
#pragma once
#include <string>

#include "console/Command.h"

class CommandVersion : public Command {
  public:
    explicit CommandVersion(const std::string& versionText);
    bool execute() override;

  private:
    std::string versionText_;
};
