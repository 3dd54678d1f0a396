#pragma once
// Comparison of a written text with a committed reference under tests/results/golden. After a
// deliberate format change, run the tests with QUILLON_UPDATE_GOLDEN=1 to rewrite the references and
// review their diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TestFiles.h"

inline void expectMatchesGolden(const std::string& text, const std::string& goldenName) {
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/tests/results/golden/" + goldenName;
    if (std::getenv("QUILLON_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, readTextFile(path)) << "reference " << path;
}
