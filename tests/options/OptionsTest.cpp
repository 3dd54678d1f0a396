/*
 * Tests the Options base class through OneKeyOptions, a subclass holding a single integer setting.
 * read checks that the path names a regular file whose lines are neither too long nor hold a NUL.
 * It then takes the Version line, or 1.1.1 when there is none, and calls readWithFileVersion for
 * 1.1.2 and later or readBeforeFileVersion for older files. write picks the matching writer from
 * the version of the file last read. The base and the subclass share fileOk_, the path, folder and
 * version, and the reason for a refusal. The subclass writes through openForWriting and
 * finishWriting, so a failed write leaves the earlier file in place.
 */
#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/stat.h>
#endif

#include <boost/lexical_cast.hpp>
#include <filesystem>
#include <iterator>
#include <vector>

#include "DebugLog.h"
#include "TestFiles.h"
#include "options/Options.h"
#include "options/OptionsHelpers.h"

namespace {

// A parameter file with one integer key, "BeamEnergy", recording which format operation ran.
class OneKeyOptions : public Options {
  public:
    // The tests expect currentProgramVersion to print as "1.7.1", both in getVersion and in the
    // Version line that is written.
    OneKeyOptions() : Options(currentProgramVersion) {}

    // Stays empty when the base refuses a file before choosing a reader, which several tests
    // check.
    std::string lastCall;
    int beamEnergy = -1;

    void readWithFileVersion(const std::filesystem::path& path) override {
        lastCall = "readWith";
        std::ifstream file;
        if (!openForReading(file, path)) return;
        int value = 0;  // working value: a failed conversion leaves beamEnergy as it was
        forEachTrimmedLine(file, [&](const std::string& line) {
            if (hasKey(line, "BeamEnergy")) value = readValue<int>(line, "BeamEnergy");
        });
        // Assigned only after every line has converted. A file without the key therefore sets 0,
        // which is what the "small letters" case expects.
        beamEnergy = value;
        // Only this override sets fileOk_ on success; the early return above leaves it false, as
        // the folder test relies on.
        fileOk_ = true;
    }
    // Records the call and sets nothing else, so after an old-format read isFileOk stays false.
    void readBeforeFileVersion(const std::filesystem::path&) override { lastCall = "readBefore"; }
    void writeWithFileVersion(const std::filesystem::path& path) override {
        lastCall = "writeWith";
        OutputFile file;
        // Cleared before opening, so an early return reports failure even if an earlier read
        // succeeded.
        fileOk_ = false;
        if (!openForWriting(file, path)) return;
        file << "*** test header\n";
        // Writes "Version=1.7.1" after the header, as the round-trip test's expected text shows.
        writeFileVersion(file);
        writeValue(file, "BeamEnergy", beamEnergy);
        // Success depends on finishWriting, which the fault test shows leaves the earlier file
        // whole when a write or the close fails.
        fileOk_ = finishWriting(file, path);
    }
    void writeBeforeFileVersion(const std::filesystem::path&) override { lastCall = "writeBefore"; }
};

}  // namespace

TEST(Options, NewObjectHasNoFileAndTheGivenVersion) {
    OneKeyOptions options;
    EXPECT_FALSE(options.isFileOk());
    EXPECT_EQ(options.getVersion().toString(), "1.7.1");
    EXPECT_TRUE(options.getFilePath().empty());
    EXPECT_TRUE(options.getFolder().empty());
}

TEST(Options, ReadDispatchesOnTheFileVersion) {
    struct Case {
        const char* name;
        const char* content;
        const char* call;
        const char* version;
        bool logsVersions;
    } const cases[] = {
        {"no version line", "BeamEnergy=20\n", "readBefore", "1.1.1", true},
        {"version 1.1.1", "Version=1.1.1\nBeamEnergy=20\n", "readBefore", "1.1.1", true},
        {"version 1.0.9", "Version=1.0.9\n", "readBefore", "1.0.9", true},
        {"version 1.1.2", "Version=1.1.2\nBeamEnergy=20\n", "readWith", "1.1.2", true},
        {"version 1.4.6", "Version=1.4.6\nBeamEnergy=20\n", "readWith", "1.4.6", true},
        {"current version", "Version=1.7.1\nBeamEnergy=20\n", "readWith", "1.7.1", false},
        {"newer version", "Version=1.8.0\nBeamEnergy=20\n", "readWith", "1.8.0", true},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "options.par";
        writeTextFile(path, c.content);
        OneKeyOptions options;
        LogCapture log;
        options.read(path);
        EXPECT_EQ(options.lastCall, c.call);
        EXPECT_EQ(options.getVersion().toString(), c.version);
        // The path and folder are kept whichever reader runs.
        EXPECT_EQ(options.getFilePath(), path);
        EXPECT_EQ(options.getFolder(), folder.path());
        // True only for readWith, since readBeforeFileVersion in OneKeyOptions never sets fileOk_.
        EXPECT_EQ(options.isFileOk(), std::string(c.call) == "readWith");
        EXPECT_EQ(log.contains(std::string("File version   : ") + c.version + "\n"), c.logsVersions)
            << log.text();
        EXPECT_EQ(log.contains("Program version: 1.7.1\n"), c.logsVersions) << log.text();
    }
}

TEST(Options, WriteFollowsTheVersionOfTheFileLastRead) {
    // Before any read, write uses the current format. After reading the versionless file, taken as
    // 1.1.1, it uses the old one.
    TestFolder folder;
    const auto oldFile = folder / "old.par";
    writeTextFile(oldFile, "BeamEnergy=20\n");
    OneKeyOptions options;
    options.write(folder / "new.par");
    EXPECT_EQ(options.lastCall, "writeWith");
    options.read(oldFile);
    options.write(folder / "again.par");
    EXPECT_EQ(options.lastCall, "writeBefore");
    EXPECT_EQ(options.getFilePath(), oldFile);  // writing does not change the paths
}

TEST(Options, CurrentFormatRoundTrip) {
    TestFolder folder;
    const auto path = folder / "round.par";
    OneKeyOptions written;
    written.beamEnergy = 30;
    written.write(path);
    ASSERT_TRUE(written.isFileOk());
    // The exact text fixes the order: header, then the version line, then the setting.
    EXPECT_EQ(readTextFile(path), "*** test header\nVersion=1.7.1\nBeamEnergy=30\n");

    OneKeyOptions read;
    read.read(path);
    EXPECT_TRUE(read.isFileOk());
    EXPECT_EQ(read.beamEnergy, 30);
}

// Only the exact key counts. Every matching line overwrites the working value, so the last one
// wins, and a byte-order mark before the version line or before the header does not stop the read.
TEST(Options, ReadingMatchesKeysExactly) {
    struct Case {
        const char* name;
        const char* content;
        int expected;
    } const cases[] = {
        {"blanks around", "Version=1.7.1\n  BeamEnergy  =  20  \n", 20},
        {"crlf line ends", "Version=1.7.1\r\nBeamEnergy=20\r\n", 20},
        {"small letters", "Version=1.7.1\nbeamenergy=20\n", 0},
        {"last line wins", "Version=1.7.1\nBeamEnergy=20\nBeamEnergy=25\n", 25},
        {"byte-order mark", "\xEF\xBB\xBFVersion=1.7.1\nBeamEnergy=20\n", 20},
        {"byte-order mark before the header", "\xEF\xBB\xBF*** header\nVersion=1.7.1\nBeamEnergy=20\n", 20},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "keys.par";
        writeTextFile(path, c.content);
        OneKeyOptions options;
        options.read(path);
        EXPECT_TRUE(options.isFileOk());
        EXPECT_EQ(options.beamEnergy, c.expected);
    }
}

// A file cut inside its comment header has neither a version line nor a setting: it is not read as an
// old file without settings.
TEST(Options, FileCutBeforeItsVersionLineIsNotRead) {
    // Empty text, header lines only, a header cut mid-line, blank lines, or a mark and header:
    // none reaches either reader, and each is logged with its path.
    TestFolder folder;
    const auto path = folder / "cut.par";
    for (const std::string& content :
         {std::string(""), std::string("*** test header\n*** second line\n"), std::string("*** test hea"),
          std::string("\n  \n\r\n"), std::string("\xEF\xBB\xBF*** header\n")}) {
        SCOPED_TRACE(content);
        writeTextFile(path, content);
        OneKeyOptions options;
        LogCapture log;
        options.read(path);
        EXPECT_EQ(options.lastCall, "");
        EXPECT_FALSE(options.isFileOk());
        EXPECT_TRUE(log.contains("The file holds no version line and no setting (cut short?): \"" +
                                 path.string() + "\""))
            << log.text();
    }
}

// The conversion error escapes read. beamEnergy keeps its 7 because the throw happens inside the
// line callback, before the assignment.
TEST(Options, BadValuePassesTheConversionErrorThrough) {
    TestFolder folder;
    const auto path = folder / "bad.par";
    writeTextFile(path, "Version=1.7.1\nBeamEnergy=1.5\n");
    OneKeyOptions options;
    options.beamEnergy = 7;
    EXPECT_THROW(options.read(path), boost::bad_lexical_cast);
    EXPECT_FALSE(options.isFileOk());
    EXPECT_EQ(options.beamEnergy, 7);
}

// Unlike a file cut short, a missing file is still passed to readBeforeFileVersion as version
// 1.1.1, with the open failure logged.
TEST(Options, MissingFileIsLoggedAndReadsAsOldFormat) {
    TestFolder folder;
    const auto path = folder / "missing.par";
    OneKeyOptions options;
    LogCapture log;
    options.read(path);
    EXPECT_EQ(options.lastCall, "readBefore");
    EXPECT_FALSE(options.isFileOk());
    EXPECT_TRUE(log.contains("Cannot open file for reading: " + path.string())) << log.text();
    EXPECT_TRUE(log.contains("File version   : 1.1.1")) << log.text();
}

TEST(Options, UnwritableFileFailsWithARecord) {
    TestFolder folder;
    // The parent folder does not exist, so opening fails and nothing is created.
    const auto path = folder / "no-such-folder" / "out.par";
    OneKeyOptions options;
    LogCapture log;
    options.write(path);
    EXPECT_FALSE(options.isFileOk());
    EXPECT_TRUE(log.contains("Cannot open file for writing: " + path.string())) << log.text();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A parameter file is written whole or not at all: on a full disk the user's earlier file stays, and
// the failure is told with its cause.
TEST(Options, WriteFailureIsNotSuccessAndKeepsTheEarlierFile) {
    TestFolder folder;
    const auto path = folder / "out.par";
    writeTextFile(path, "earlier\n");
    // For each fault the folder must still hold only the earlier file, so no partly written file
    // is left beside it. The last write, with no fault, must succeed and replace the file.
    for (const int write : {1, 0}) {  // the first block written, or the close
        SCOPED_TRACE(write);
        OutputFileFault full("out.par", write);
        OneKeyOptions options;
        LogCapture log;
        OutputFailureRecorder failures;
        options.write(path);
        EXPECT_TRUE(full.used());
        EXPECT_FALSE(options.isFileOk());
        EXPECT_TRUE(log.contains("Error while writing output file: " + path.string())) << log.text();
        EXPECT_EQ(failures.status("file").message(),
                  "cannot write the file " + path.string() + ": No space left on device");
        EXPECT_EQ(readTextFile(path), "earlier\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
    OneKeyOptions options;
    options.write(path);
    EXPECT_TRUE(options.isFileOk());
    EXPECT_NE(readTextFile(path), "earlier\n");
}

// A folder counts as existing, while a missing file or a file inside a missing folder does not.
TEST(Options, FileExists) {
    TestFolder folder;
    writeTextFile(folder / "a.txt", "x");
    EXPECT_TRUE(Options::fileExists((folder / "a.txt").string()));
    EXPECT_TRUE(Options::fileExists(folder.path().string()));
    EXPECT_FALSE(Options::fileExists((folder / "b.txt").string()));
    EXPECT_FALSE(Options::fileExists((folder / "b" / "c.txt").string()));
}

TEST(Options, AFolderDoesNotOpenAsAnEmptyFile) {
    TestFolder folder;
    OneKeyOptions options;
    LogCapture log;
    // Calls the reader directly, skipping read's checks, so it is openForReading that must refuse
    // the folder; fileOk_ stays false.
    options.readWithFileVersion(folder.path());
    EXPECT_FALSE(options.isFileOk());
    EXPECT_TRUE(log.contains("Cannot open file for reading: "));
}

// What is not a regular file is refused before anything opens it: a device may never end, a pipe
// waits for a writer. The reason says what the name is.
TEST(Options, OnlyARegularFileIsRead) {
    TestFolder folder;
    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    std::vector<Case> cases = {{folder.path(), "it is a folder, not a file"}};
#ifdef __linux__
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"})
        cases.push_back({device, "it is not a regular file (a device, pipe or socket)"});
    // The pipe is created with owner read and write only. Refusing it before dispatch is what
    // keeps read from waiting for a writer.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    cases.push_back({folder / "pipe", "it is not a regular file (a device, pipe or socket)"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        OneKeyOptions options;
        LogCapture log;
        // Each refusal leaves lastCall empty, sets isRefused, and gives a reason that the log
        // repeats in parentheses.
        options.read(c.path);
        EXPECT_EQ(options.lastCall, "");
        EXPECT_FALSE(options.isFileOk());
        EXPECT_TRUE(options.isRefused());
        EXPECT_EQ(options.getFailureReason(), c.reason);
        EXPECT_TRUE(log.contains("Not a regular file (" + std::string(c.reason) + "): ")) << log.text();
    }
}

// A line beyond the bound or holding a NUL byte, or a version line that is no version: no reader takes
// the file, whatever its format would have been.
TEST(Options, FileOfNoFormatIsRefused) {
    TestFolder folder;
    const auto path = folder / "bad.par";
    // Builds the expected sixty "\x00" marks: a long line is shown only up to sixty characters,
    // then "..." and its length written with a thousands separator.
    const auto repeated = [](const std::string& text, int times) {
        std::string result;
        for (int i = 0; i < times; ++i) result += text;
        return result;
    };
    struct Case {
        std::string content;
        std::string reason;
    } const cases[] = {
        {"Version=1.7.1\nBeamEnergy=1\n" + std::string(kMaximumLineLength + 1, '1') + "\n",
         "line 3 is longer than 8192 characters"},
        {"*** old file\nBeamEnergy=1" + std::string(3 * kMaximumLineLength, ' '),
         "line 2 is longer than 8192 characters"},
        {"Version=abc\nBeamEnergy=1\n",
         "Version=abc is not a version (three whole numbers joined by dots, as 1.7.1)"},
        // A NUL byte, in whatever line of whatever format, is named with its line: shown as it is, it
        // would cut the message short.
        {std::string(4096, '\0'),
         "line 1 holds a NUL byte: " + repeated("\\x00", 60) + "... (a line of 4,096 characters)"},
        {std::string("*** header\n\0\0BeamEnergy=20\n", 27),
         "line 2 holds a NUL byte: \\x00\\x00BeamEnergy=20"},
        {std::string("Version=1.7.1\0abc\nBeamEnergy=20\n", 33),
         "line 1 holds a NUL byte: Version=1.7.1\\x00abc"},
        {std::string("Version=1.7.1\nBeamEnergy=2\0 0\n", 31),
         "line 2 holds a NUL byte: BeamEnergy=2\\x00 0"},
        {std::string("Version=1.7.1\nBeamEnergy=20\n\0", 29), "line 3 holds a NUL byte: \\x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        writeTextFile(path, c.content);
        OneKeyOptions options;
        LogCapture log;
        options.read(path);
        EXPECT_EQ(options.lastCall, "");
        EXPECT_FALSE(options.isFileOk());
        EXPECT_TRUE(options.isRefused());
        EXPECT_EQ(options.getFailureReason(), c.reason);
    }
}
