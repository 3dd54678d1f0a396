// The name pair's home may handle names by themselves: the check leaves src/Platform*.cpp alone.
#include <algorithm>
#include <filesystem>
#include <string>

namespace platform {

std::string nameFromPath(const std::filesystem::path& path) {
    std::string name = path.string();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name.substr(name.find_last_of('/') + 1);
}

}  // namespace platform
