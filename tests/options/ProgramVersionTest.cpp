/*
 * Checks the program's identity record: its fixed texts, how build date and time are turned into
 * one text, the shape of the compiler-build text, and the identity file written under a base name.
 * A file that cannot be opened, or whose writing fails part way, is logged, reported as not
 * written and leaves no file behind.
 */
#include <gtest/gtest.h>

#include <regex>

#include "DebugLog.h"
#include "TestFiles.h"
#include "options/OutputFile.h"
#include "options/ProgramVersion.h"

TEST(ProgramVersion, IdentityOfTheCurrentVersion) {
    EXPECT_EQ(programVersionInfo.getCompanyName(), "Brackwell University");
    EXPECT_EQ(programVersionInfo.getFileDescription(), "Quillon simulation.");
    EXPECT_EQ(programVersionInfo.getFileVersion(), "1.7.1");
    EXPECT_EQ(programVersionInfo.getInternalName(), "Quillon.exe");
    EXPECT_EQ(programVersionInfo.getOriginalFileName(), "Quillon.exe");
    EXPECT_EQ(programVersionInfo.getProductName(), "Quillon");
    EXPECT_EQ(programVersionInfo.getProductVersion(), "1.7.1");
    EXPECT_EQ(programVersionInfo.getVersion().toString(), "1.7.1");
    EXPECT_EQ(ProgramVersion(fileVersion_1_4_6).getFileVersion(), "1.4.6");
}

TEST(ProgramVersion, BuildTexts) {
    // Spaces become dashes and an underscore joins the date to the time, so the padding space of a
    // one-digit day yields two dashes in a row.
    EXPECT_EQ(ProgramVersion::formatProgramBuild("Apr 24 2017", "18:55:28"), "Apr-24-2017_18:55:28");
    EXPECT_EQ(ProgramVersion::formatProgramBuild("Apr  4 2017", "08:05:00"), "Apr--4-2017_08:05:00");
    // The optional "[- ]?" lets the pattern take both the padded and the unpadded form of the day.
    EXPECT_TRUE(
        std::regex_match(programVersionInfo.getProgramBuild(),
                         std::regex("[A-Z][a-z]{2}-[- ]?[-0-9][0-9]-[0-9]{4}_[0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << programVersionInfo.getProgramBuild();
    // Items "name:value" or bare flags, each followed by a tab.
    const std::string compiler = programVersionInfo.getCompilerBuild();
    EXPECT_TRUE(std::regex_match(compiler, std::regex("([A-Za-z_0-9-]+(:[0-9]+)?\t)+"))) << compiler;
    // A __cplusplus value of 201703 marks a C++17 build.
    EXPECT_NE(compiler.find("__cplusplus:201703\t"), std::string::npos) << compiler;
}

TEST(ProgramVersion, WritesTheIdentityFile) {
    TestFolder folder;
    const std::string base = (folder / "run").string();
    LogCapture log;
    // writeFile appends "_ProgramVersion.dat" to the base name and reports success as a bool.
    ASSERT_TRUE(programVersionInfo.writeFile(base));
    // The first two lines put "=" with no spaces around it, while the later ones use " = ".
    const std::string expected =
        "Version=1.7.1\nCurrent program build=" + programVersionInfo.getProgramBuild() +
        "\nCurrent program compiler build = " + programVersionInfo.getCompilerBuild() +
        "\ngetCompanyName = Brackwell University\n"
        "getFileDescription = Quillon simulation.\n"
        "getFileVersion = 1.7.1\n"
        "getInternalName = Quillon.exe\n"
        "getOriginalFileName = Quillon.exe\n"
        "getProductName = Quillon\n"
        "getProductVersion = 1.7.1\n";
    EXPECT_EQ(readTextFile(base + "_ProgramVersion.dat"), expected);
    EXPECT_TRUE(log.contains("ProgramVersion output file is: " + base + "_ProgramVersion.dat\n"))
        << log.text();
}

TEST(ProgramVersion, UnwritableFileIsLoggedAndNotReportedAsWritten) {
    TestFolder folder;
    // The "missing" folder is never made, so opening the file fails.
    const std::string base = (folder / "missing" / "run").string();
    LogCapture log;
    EXPECT_FALSE(programVersionInfo.writeFile(base));
    EXPECT_TRUE(log.contains("Error while opening output file: " + base + "_ProgramVersion.dat\n"))
        << log.text();
    // A disk that fills up while the file is written.
    const std::string fullBase = (folder / "full").string();
    // Makes writing the file whose name ends "_ProgramVersion.dat" fail; used() tells whether the
    // fault was actually hit.
    OutputFileFault full("_ProgramVersion.dat", 1);
    EXPECT_FALSE(programVersionInfo.writeFile(fullBase));
    EXPECT_TRUE(full.used());
    EXPECT_TRUE(log.contains("Error while writing output file: " + fullBase + "_ProgramVersion.dat\n"))
        << log.text();
    // A write that fails part way leaves no partial file under the final name.
    EXPECT_FALSE(std::filesystem::exists(fullBase + "_ProgramVersion.dat"));
}
