// Every reader of this folder against garbled files: no crash, no hang, and a failed read leaves
// its success flag false.
#include <gtest/gtest.h>

#include "DebugLog.h"
#include "ParameterFileFuzz.h"
#include "TestFiles.h"
#include "options/ResultsParameters.h"
#include "options/SimulationOptions.h"
#include "options/SimulationParametersOptions.h"

// Reads garbled simulation-options files made from a valid file written once at each of two
// versions. The reader is always built at the current version, so the version line inside each
// garbled text decides which format it parses.
TEST(ParameterFileFuzz, SimulationFile) {
    TestFolder folder;
    SimulationOptions valid(currentProgramVersion);
    valid.setSpecimenFilename("a.sam");
    valid.setResultsFilename("a.rp");
    valid.write(folder / "valid.sim");
    // Each pass rewrites valid.sim at the chosen version, so the truncations and splices start
    // from text of that format.
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        valid.setVersion(*version);
        valid.write(folder / "valid.sim");
        // Collects what the failing reads log while it lives; nothing in it is checked, and the
        // test passes as long as every read returns.
        LogCapture log;
        forEachGarbledFile(readTextFile(folder / "valid.sim"), folder / "garbled.sim",
                           [](const std::filesystem::path& path) {
                               // A fresh reader per garbled file, so state left by one failed read
                               // cannot carry into the next.
                               SimulationOptions options(currentProgramVersion);
                               options.read(path);
                           });
    }
}

namespace {

// While it lives, a read base name makes its folders only inside `root`: a garbled name that turns
// absolute ("/tmp#5..."), climbs out ("../../x") or names another drive makes none (the reader logs
// the refusal as any failure to make them).
class ConfinedFolders {
  public:
    // root_ is set before make is swapped in, because make consults it on its first call. Being
    // static, it is shared, so only one ConfinedFolders should live at a time.
    explicit ConfinedFolders(const std::filesystem::path& root) {
        root_ = std::filesystem::absolute(root).lexically_normal();
        // exchangeFolderMaker hands back the maker that was in place, and the destructor puts it
        // back.
        previous_ = SimulationParameters::exchangeFolderMaker(make);
    }
    ~ConfinedFolders() { SimulationParameters::exchangeFolderMaker(previous_); }
    ConfinedFolders(const ConfinedFolders&) = delete;
    ConfinedFolders& operator=(const ConfinedFolders&) = delete;

    // Compares path parts, not text. With a root of /t/a, the folder /t/ab/x fails at "ab" against
    // "a". A relative folder is made absolute against the working folder.
    static bool isInside(const std::filesystem::path& folder) {
        const std::filesystem::path whole = std::filesystem::absolute(folder).lexically_normal();
        auto at = whole.begin();
        for (const std::filesystem::path& part : root_) {
            // A folder shorter than the root, such as its parent, is outside; the root itself
            // counts as inside.
            if (at == whole.end() || *at != part) return false;
            ++at;
        }
        return true;
    }

  private:
    // The refusal comes back as a permission error, so the reader takes the same path as for any
    // folder it cannot make.
    static void make(const std::filesystem::path& folder, std::error_code& error) {
        if (!isInside(folder)) {
            error = std::make_error_code(std::errc::permission_denied);
            return;
        }
        std::filesystem::create_directories(folder, error);
    }

    static inline std::filesystem::path root_;
    SimulationParameters::FolderMaker previous_ = nullptr;
};

}  // namespace

// The base name is relative, under the working folder of the test's own, and garbled names make
// folders nowhere else.
TEST(ParameterFileFuzz, SimulationParameterFile) {
    TestFolder folder;
    std::filesystem::create_directories(folder / "work");
    ScopedWorkingFolder working(folder / "work");
    // The working folder is folder/work and the root is folder, so "out/run" lands inside it,
    // while "../../run" climbs above folder.
    const ConfinedFolders confined(folder.path());
    ASSERT_TRUE(ConfinedFolders::isInside("out/run"));
    ASSERT_FALSE(ConfinedFolders::isInside("../../run"));
    ASSERT_FALSE(ConfinedFolders::isInside("/tmp/run"));
    SimulationParameters parameters;
    parameters.setBaseFilename("out/run");
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        SimulationParametersOptions valid(*version);
        valid.setSimulationParameters(&parameters);
        valid.write(folder / "valid.par");
        LogCapture log;
        forEachGarbledFile(readTextFile(folder / "valid.par"), folder / "garbled.par",
                           [&folder](const std::filesystem::path& path) {
                               SimulationParameters target;
                               target.setBaseFilename((folder / "target").string());
                               SimulationParametersOptions options(currentProgramVersion);
                               options.setSimulationParameters(&target);
                               options.read(path);
                               if (!options.isFileOk()) {
                                   EXPECT_EQ(target.getBaseFilename(), (folder / "target").string());
                               }
                           });
    }
}

// The results-selection reader sees each garbled text both bare and behind a version line.
TEST(ParameterFileFuzz, ResultsSelectionFile) {
    TestFolder folder;
    ResultsParameters valid(currentProgramVersion);
    valid.write(folder / "valid.rp");
    LogCapture log;
    forEachGarbledFile(readTextFile(folder / "valid.rp"), folder / "garbled.rp",
                       [](const std::filesystem::path& path) {
                           ResultsParameters options(currentProgramVersion);
                           options.read(path);
                       });
}
