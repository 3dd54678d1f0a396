#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "options/OutputFile.h"
#include "options/ResultFileNames.h"

namespace {

const char kLongestOfOneRegion[] = "_SpectraAtomPerElectronLines_1_srkeV_Region0.csv";  // 48 bytes

ResultFileLayout regionsWithElements(int regions) {
    return ResultFileLayout{std::vector<bool>(static_cast<std::size_t>(regions), true), true};
}

// The longest result name is the atom spectra of the last region, whatever the results selection.
TEST(ResultFileNames, TheLongestIsTheAtomSpectraOfTheLastRegion) {
    for (const bool simulated : {false, true}) {
        ResultFileLayout layout = regionsWithElements(11);
        layout.simulatedSpectra = simulated;
        EXPECT_EQ(longestResultFileName(runResultFileNames("run", layout)),
                  "run_SpectraAtomPerElectronLines_1_srkeV_Region10.csv");
    }
    EXPECT_EQ(longestResultFileName({}), "");
}

// A file or folder name may be 255 bytes long, and a whole name 4095: the rule names the first name
// that would be longer, the base name's folders before the result name, in bytes (two to a Greek
// letter), and says by how much. What it takes, the result folder's probe takes; what it refuses, the
// file system refuses.
TEST(ResultFileNames, ARunsResultNamesMustFitTheFileSystem) {
    const std::string alpha = "\xce\xb1";
    const std::string fitting = repeatedText("n", 255 - 48);
    const struct {
        const char* name;
        std::string base;  // below the test's folder
        int regions;
        std::string problem;  // empty: taken
    } cases[] = {
        {"ASCII at the limit", fitting, 1, ""},
        {"ASCII one over", fitting + "n", 1,
         "the result file name " + fitting + "n" + kLongestOfOneRegion +
             " would be 256 bytes long, 1 more than the 255 the file system takes"},
        {"ASCII at the limit of one region, with eleven", fitting, 11,
         "the result file name " + fitting + "_SpectraAtomPerElectronLines_1_srkeV_Region10.csv" +
             " would be 256 bytes long, 1 more than the 255 the file system takes"},
        {"Greek at the limit", repeatedText(alpha, 103) + "n", 1, ""},
        {"Greek one letter over", repeatedText(alpha, 104), 1,
         "the result file name " + repeatedText(alpha, 104) + kLongestOfOneRegion +
             " would be 256 bytes long, 1 more than the 255 the file system takes"},
        {"Greek 109 letters", repeatedText(alpha, 109), 1,
         "the result file name " + repeatedText(alpha, 109) + kLongestOfOneRegion +
             " would be 266 bytes long, 11 more than the 255 the file system takes"},
        {"a Greek folder at the limit", "a/" + repeatedText(alpha, 127) + "n/run", 1, ""},
        {"a Greek folder one over", "a/" + repeatedText(alpha, 128) + "/run", 1,
         "the folder name " + repeatedText(alpha, 128) +
             " would be 256 bytes long, 1 more than the 255 the file "
             "system takes"},
        {"the outer of two folders over", repeatedText("o", 256) + "/" + repeatedText("i", 300) + "/run", 1,
         "the folder name " + repeatedText("o", 256) +
             " would be 256 bytes long, 1 more than the 255 the file "
             "system takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const std::string base = (folder / c.base).string();
        const std::vector<std::string> names = runResultFileNames(base, regionsWithElements(c.regions));
        EXPECT_EQ(findResultNameProblem(base, names), c.problem);
        const FileStatus probed = prepareResultFolder(base, longestResultFileName(names));
        EXPECT_EQ(probed.ok(), c.problem.empty()) << probed.message();
        if (!probed.ok()) EXPECT_NE(probed.message().find("File name too long"), std::string::npos);
    }
}

// A whole name, folders and all, of 4095 bytes is taken; one of 4096 is refused, naming it.
TEST(ResultFileNames, ARunsLongestResultNameMustFitTheSystemsCalls) {
    for (const std::size_t more : {0u, 1u}) {
        SCOPED_TRACE(more);
        TestFolder folder;
        // Folders of 200 bytes, the last one as long as makes the whole 4095 (+ more) bytes.
        const std::string root = folder.path().string();
        const std::string file = "/run";
        std::string base = root;
        const std::size_t whole = 4095 + more;
        while (base.size() + 1 + 200 + file.size() + 48 + 10 < whole) base += "/" + std::string(200, 'd');
        base += "/" + std::string(whole - base.size() - 1 - file.size() - 48, 'e') + file;
        const std::vector<std::string> names = runResultFileNames(base, regionsWithElements(1));
        const std::string& longest = longestResultFileName(names);
        ASSERT_EQ(longest.size(), whole);
        EXPECT_EQ(findResultNameProblem(base, names),
                  more == 0 ? std::string()
                            : "the path of the result file " + longest +
                                  " would be 4096 bytes long, 1 more than the 4095 the system takes");
        const FileStatus probed = prepareResultFolder(base, longest);
        EXPECT_EQ(probed.ok(), more == 0) << probed.message();
    }
}

}  // namespace
