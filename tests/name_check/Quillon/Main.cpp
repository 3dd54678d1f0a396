// Quillon/ is checked as src/ is.
#include <filesystem>
#include <string>

std::string programFolder(const std::filesystem::path& program) {
    return program.parent_path().string();  // expect
}
