/*
 * A command that prints usage followed by the help text it was constructed with.
 */
#pragma once
#include <string>

#include "console/Command.h"

class CommandHelp : public Command {
  public:
    explicit CommandHelp(const std::string& helpText);
    bool execute() override;

  private:
    std::string helpText_;
};
