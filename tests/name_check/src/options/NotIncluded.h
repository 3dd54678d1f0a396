#pragma once
// A header that no compiled source includes, which the compiler never sees: the text rules read it.
#include <filesystem>
#include <string>

namespace fixture {

inline std::string nameOfFolder(const std::filesystem::path& folder) {
    return folder.string();  // expect
}

}  // namespace fixture
