#pragma once
// Declarations for the fixtures: to the text rules, a path that a header declares is a path in every file.
#include <filesystem>
#include <string>

namespace fixture {

class Run {
  public:
    std::filesystem::path folderOfRun() const;
    std::string nameOfRun() const;

  private:
    std::filesystem::path runFolder_;
};

}  // namespace fixture
