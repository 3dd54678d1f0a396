#pragma once
// A header's template: what an instantiation of it makes is found at its line in the header.
#include <filesystem>

namespace fixture {

template <typename Name>
std::filesystem::path underFolder(const std::filesystem::path& folder, const Name& name) {
    return folder / name;  // expect
}

}  // namespace fixture
