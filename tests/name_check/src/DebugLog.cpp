// An exemption: the compiler's name of a source file, not a user's.
#include <string>

std::string logSourceFileName(const std::string& sourceFile) {
    const auto pos = sourceFile.find_last_of('\\');
    return pos == std::string::npos ? sourceFile : sourceFile.substr(pos + 1);
}

// Elsewhere in the same file, the same form is found.
std::string folderPart(const std::string& name) {
    return name.substr(0, name.find_last_of('\\'));  // expect
}
