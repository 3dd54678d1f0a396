// Where the native tests run. Under ctest each runs in a working folder of its own, which the check of
// leftovers makes (tests/no_leftovers.py): it holds the build's data/, which the engine reads below its
// working folder as the programs read theirs, and nothing of the source tree, which may be another
// user's and read-only. A test that writes below its working folder (a relative base name) writes
// there, where nothing else does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

TEST(WorkingFolder, UnderCtestIsNotTheSourceTreeAndHoldsTheBuildsData) {
    // Run by hand, a test binary works in its caller's folder, which may be any.
    if (std::getenv("QUILLON_TESTS_BY_CTEST") == nullptr) GTEST_SKIP() << "not run by ctest";
    const std::filesystem::path here = std::filesystem::current_path();
    std::error_code error;
    EXPECT_FALSE(std::filesystem::equivalent(here, QUILLON_SOURCE_DIR, error)) << here;
#ifdef QUILLON_CONSOLE_PATH
    const std::filesystem::path built = std::filesystem::path(QUILLON_CONSOLE_PATH).parent_path() / "data";
    EXPECT_TRUE(std::filesystem::equivalent(here / "data", built, error)) << here << ": " << error.message();
#endif
    const std::filesystem::path probe = here / "WorkingFolderTest.probe";
    {
        std::ofstream file(probe);
        EXPECT_TRUE(file << "written\n" << std::flush) << "cannot write in " << here;
    }
    EXPECT_TRUE(std::filesystem::remove(probe, error)) << error.message();
}
