// What Platform.h offers on both systems alike, built on the calls of PlatformWindows.cpp and
// PlatformPosix.cpp.
#include "Platform.h"

#include <string>

namespace platform {

std::string fileNameOfName(const std::string& name) {
    return nameFromPath(pathFromName(name).filename());
}

std::string folderOfName(const std::string& name) {
    return nameFromPath(pathFromName(name).parent_path());
}

}  // namespace platform
