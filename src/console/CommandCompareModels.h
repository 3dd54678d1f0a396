#pragma once
// Writes CSV tables that set the engine's physical models and atomic data side by side.
#include <string>

#include "console/Command.h"

class CommandCompareModels : public Command {
  public:
    CommandCompareModels(const std::string& basePath, const std::string& programFolder);
    bool execute() override;

  private:
    bool createFolder();

    std::string basePath_;
    std::string programFolder_;
    bool folderReady_ = false;
};
