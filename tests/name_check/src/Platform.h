#pragma once
// The name pair as the program declares it (src/Platform.h), for the fixtures that the check compiles.
#include <filesystem>
#include <string>

namespace platform {

std::filesystem::path pathFromName(const std::string& name);
std::string nameFromPath(const std::filesystem::path& path);
std::string folderOfName(const std::string& name);

}  // namespace platform
