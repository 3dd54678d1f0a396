// Whole console runs of the bundled examples, with a few hundred electrons and their fixed seeds,
// against committed result files: any change of a result byte fails here. After a deliberate change
// of the results, run the tests with QUILLON_UPDATE_GOLDEN=1 to rewrite the references and review
// their diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleProgram.h"
#include "ExampleSet.h"

namespace {

struct ReferenceRun {
    const char* example;
    const char* electrons;
};

// The bulk example, and the film example (two regions, simulated spectra on).
const ReferenceRun kReferenceRuns[] = {{"bulk_cu_20kev", "300"}, {"au100nm_on_si_15kev", "300"}};

// The program version file names the build; every other file depends on the run only.
const char* const kVersionSuffix = "_ProgramVersion.dat";

std::filesystem::path referenceFolder(const std::string& example) {
    return std::filesystem::path(QUILLON_SOURCE_DIR) / "tests" / "console" / "reference" / example;
}

std::vector<std::string> sortedResultFiles(const std::filesystem::path& folder, const std::string& example) {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const std::string& name : resultFiles(folder, example))
        if (name != example + kVersionSuffix) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Empty when equal; otherwise the first line that differs, numbered from 1, in both texts.
std::string firstDifference(const std::string& written, const std::string& reference) {
    if (written == reference) return "";
    std::istringstream a(written), b(reference);
    std::string lineA, lineB;
    for (int number = 1;; ++number) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "differ in line endings or the final newline";
        if (moreA != moreB || lineA != lineB)
            return "first difference in line " + std::to_string(number) +
                   "\n  written:   " + (moreA ? lineA : "<end of file>") +
                   "\n  reference: " + (moreB ? lineB : "<end of file>");
    }
}

class WholeRunReference : public ::testing::TestWithParam<ReferenceRun> {};

// Failure reports name the case instead of dumping its bytes.
void PrintTo(const ReferenceRun& c, std::ostream* os) {
    *os << c.example;
}

TEST_P(WholeRunReference, ResultFilesMatchTheReferenceByteForByte) {
    const std::string example = GetParam().example;
    ConsoleProgram program;
    copyExample(program.folder(), GetParam().electrons, example);
    const ConsoleRun run = program.run({example + ".sim"});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::filesystem::path reference = referenceFolder(example);
    const std::vector<std::string> written = sortedResultFiles(program.folder(), example);
    ASSERT_FALSE(written.empty());
    if (std::getenv("QUILLON_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::remove_all(reference);
        std::filesystem::create_directories(reference);
        for (const std::string& name : written)
            std::filesystem::copy_file(program.folder() / name, reference / name);
    }

    EXPECT_EQ(written, sortedResultFiles(reference, example))
        << "the run wrote other files than " << reference;
    for (const std::string& name : written) {
        const std::filesystem::path referenceFile = reference / name;
        if (!std::filesystem::exists(referenceFile)) continue;
        const std::string difference =
            firstDifference(readTextFile(program.folder() / name), readTextFile(referenceFile));
        if (!difference.empty()) ADD_FAILURE() << referenceFile.string() << ": " << difference;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, WholeRunReference, ::testing::ValuesIn(kReferenceRuns),
                         [](const ::testing::TestParamInfo<ReferenceRun>& info) {
                             return std::string(info.param.example);
                         });

}  // namespace
