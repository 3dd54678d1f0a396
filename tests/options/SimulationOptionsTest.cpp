#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "TestFiles.h"
#include "TextFormat.h"
#include "options/OldFormatText.h"
#include "options/OptionsHelpers.h"
#include "options/OutputFile.h"
#include "options/SimulationOptions.h"

namespace {

void setNames(SimulationOptions& options, const std::string& stem) {
    options.setSpecimenFilename(stem + ".sam");
    options.setModelFilename(stem + ".mdl");
    options.setMicroscopeFilename(stem + ".mic");
    options.setParametersFilename(stem + ".par");
    options.setMapFilename(stem + ".mpp");
    options.setResultsFilename(stem + ".rp");
}

void expectNames(const SimulationOptions& options, const std::string& specimen, const std::string& model,
                 const std::string& microscope, const std::string& parameters, const std::string& map,
                 const std::string& results) {
    EXPECT_EQ(options.getSpecimenFilename(), specimen);
    EXPECT_EQ(options.getModelFilename(), model);
    EXPECT_EQ(options.getMicroscopeFilename(), microscope);
    EXPECT_EQ(options.getParametersFilename(), parameters);
    EXPECT_EQ(options.getMapFilename(), map);
    EXPECT_EQ(options.getResultsFilename(), results);
}

}  // namespace

TEST(SimulationOptions, BulkCopperFileReadsBackAndWritesBackIdentical) {
    TestFolder folder;
    SimulationOptions written(currentProgramVersion);
    setNames(written, "bulk_cu_20kev");
    written.write(folder / "bulk_cu_20kev.sim");
    ASSERT_TRUE(written.isFileOk());
    const std::string text = readTextFile(folder / "bulk_cu_20kev.sim");
    EXPECT_EQ(text,
              "Version=1.7.1\nspecimen=bulk_cu_20kev.sam\nmodel=bulk_cu_20kev.mdl\n"
              "microscope=bulk_cu_20kev.mic\nparameters=bulk_cu_20kev.par\nmap=bulk_cu_20kev.mpp\n"
              "results=bulk_cu_20kev.rp\n");

    SimulationOptions read(currentProgramVersion);
    read.read(folder / "bulk_cu_20kev.sim");
    ASSERT_TRUE(read.isFileOk());
    expectNames(read, "bulk_cu_20kev.sam", "bulk_cu_20kev.mdl", "bulk_cu_20kev.mic", "bulk_cu_20kev.par",
                "bulk_cu_20kev.mpp", "bulk_cu_20kev.rp");
    read.write(folder / "again.sim");
    EXPECT_EQ(readTextFile(folder / "again.sim"), text);
}

TEST(SimulationOptions, WritersFollowTheVersion) {
    struct Case {
        const Version* version;
        const char* text;
    } const cases[] = {
        {&fileVersion_1_4_0,
         "Version=1.4.0\nspecimen=a.sam\nmodel=a.mdl\nmicroscope=a.mic\nparameters=a.par\n"
         "map=a.mpp\nresults=a.rp\n"},
        {&fileVersion_1_3_0,
         "Version=1.3.0\nspecimen=a.sam\nmodel=a.mdl\nmicroscope=a.mic\nparameters=a.par\nmap=a.mpp\n"},
        {&fileVersion_1_1_1, "specimen=a.sam\nmodel=a.mdl\nmicroscope=a.mic\nparameters=a.par\nmap=a.mpp\n"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version->toString());
        SimulationOptions options(*c.version);
        setNames(options, "a");
        options.write(folder / "a.sim");
        EXPECT_TRUE(options.isFileOk());
        EXPECT_EQ(readTextFile(folder / "a.sim"), c.text);
    }
}

// A name's bytes are written and read as they are, in either format: UTF-8, Latin-1 or code page 932
// (the set of another program or computer).
TEST(SimulationOptions, NamesKeepTheirBytes) {
    TestFolder folder;
    for (const std::string stem : {"D\xc3\xa9j\xc3\xa0", "caf\xe9", "\x95\x5c\x8e\xa6"}) {
        for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
            SCOPED_TRACE(stem + " " + version->toString());
            SimulationOptions written(*version);
            setNames(written, stem);
            written.write(folder / "a.sim");
            ASSERT_TRUE(written.isFileOk());
            const std::string text = readTextFile(folder / "a.sim");
            EXPECT_NE(text.find("specimen=" + stem + ".sam\nmodel=" + stem + ".mdl\n"), std::string::npos);
            SimulationOptions read(*version);
            read.read(folder / "a.sim");
            ASSERT_TRUE(read.isFileOk());
            expectNames(read, stem + ".sam", stem + ".mdl", stem + ".mic", stem + ".par", stem + ".mpp",
                        version == &fileVersion_1_1_1 ? "" : stem + ".rp");
        }
    }
}

// Every name is written so that the reader gives it back as itself, whatever blanks it trims off a
// value: one led by blanks (one or two spaces, a tab) behind a "./" of its own, which reading drops
// again; a hand-written "./ set.sam" reads as the same file. A name that no line holds as itself (an
// "=", which ends the value, a line break, a blank at its end) is not written at all: the writer names
// the file, the key, the name and why, and makes no file. The old format reads a name as a word up to
// its first blank, and no longer than its buffer, which its writer refuses alike.
TEST(SimulationOptions, EveryNameReadsBackAsItselfOrIsNotWritten) {
    const std::string unwritable = kUnwritableNameCause;
    const std::string endingInBlank = kNameEndingInBlankCause;
    const std::string oldBlank = kOldFormatBlankCause;
    const std::string longest(FILENAME_MAX - 1, 'n');
    const struct {
        std::string name;     // the specimen's, beside plain names of the others
        std::string written;  // as the current format holds it
        std::string refusal;  // empty: written
        std::string oldRefusal;
    } cases[] = {
        {" set.sam", "./ set.sam", "", oldBlank},
        {"  set.sam", "./  set.sam", "", oldBlank},
        {"\tset.sam", "./\tset.sam", "", oldBlank},
        {" \tset .sam", "./ \tset .sam", "", oldBlank},
        {"set .sam", "set .sam", "", oldBlank},
        {"./set.sam", "./set.sam", "", ""},
        {"set.sam ", "", endingInBlank, endingInBlank},
        {"set.sam\t", "", endingInBlank, endingInBlank},
        {"a=b.sam", "", unwritable, unwritable},
        {"a\nb.sam", "", unwritable, unwritable},
        {"a\rb.sam", "", unwritable, unwritable},
        {std::string("a\0b.sam", 7), "", unwritable, unwritable},
        // A scan of an empty name takes the next line's text; a longer one than the old reader's buffer
        // is read in pieces.
        {"", "", "", "the old format reads no empty name"},
        {longest, longest, "", ""},
        {longest + "n", longest + "n", "",
         "the old format reads a name of at most " + std::to_string(longest.size()) + " bytes"},
    };
    TestFolder folder;
    const std::filesystem::path path = folder / "a.sim";
    for (const auto& c : cases) {
        for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
            const bool old = version == &fileVersion_1_1_1;
            SCOPED_TRACE("\"" + escapeControlBytes(c.name) + "\" " + version->toString());
            SimulationOptions written(*version);
            setNames(written, "a");
            written.setSpecimenFilename(c.name);
            const std::string& refusal = old ? c.oldRefusal : c.refusal;
            OutputFailureRecorder failures;
            LogCapture log;
            written.write(path);
            if (!refusal.empty()) {
                EXPECT_FALSE(written.isFileOk());
                EXPECT_FALSE(std::filesystem::exists(path));
                EXPECT_EQ(failures.status("file").message(),
                          escapeControlBytes("cannot write the file " + path.string() + ": specimen " +
                                             c.name + ": " + refusal));
                continue;
            }
            ASSERT_TRUE(written.isFileOk());
            if (!old) {
                const std::string text = readTextFile(path);
                EXPECT_NE(text.find("\nspecimen=" + c.written + "\nmodel=a.mdl\n"), std::string::npos)
                    << text;
            }
            SimulationOptions read(*version);
            read.read(path);
            ASSERT_TRUE(read.isFileOk());
            expectNames(read, c.name, "a.mdl", "a.mic", "a.par", "a.mpp", old ? "" : "a.rp");
            EXPECT_EQ(read.getSpecimenFilepath(), (folder / c.name).string());
            std::filesystem::remove(path);
        }
    }
    // Every name is checked, the results name too, which only the current format holds.
    SimulationOptions results(currentProgramVersion);
    setNames(results, "a");
    results.setResultsFilename("a=b.rp");
    OutputFailureRecorder failures;
    LogCapture log;
    results.write(path);
    EXPECT_EQ(failures.status("file").message(),
              "cannot write the file " + path.string() + ": results a=b.rp: " + unwritable);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{});
}

// A "./" before a blank is how a name that begins with one is written; written by hand, it names the
// same file, and is dropped alike. No other "./" goes.
TEST(SimulationOptions, OnlyAFolderOfItsOwnBeforeABlankGoesFromAName) {
    TestFolder folder;
    writeTextFile(folder / "a.sim",
                  "Version=1.7.1\nspecimen=./ s.sam\nmodel=././ m.mdl\nmicroscope=./c.mic\n"
                  "parameters=sub/./ p.par\nmap= ./\tx.mpp\nresults=.// r.rp\n");
    SimulationOptions options(currentProgramVersion);
    options.read(folder / "a.sim");
    ASSERT_TRUE(options.isFileOk());
    expectNames(options, " s.sam", "././ m.mdl", "./c.mic", "sub/./ p.par", "\tx.mpp", ".// r.rp");
}

TEST(SimulationOptions, VersionedReaderTakesTheTextUpToASecondSeparatorAndKeepsMissingNames) {
    TestFolder folder;
    SimulationOptions options(currentProgramVersion);
    setNames(options, "old");
    writeTextFile(folder / "a.sim",
                  "Version=1.7.1\r\n  specimen = a=b.sam \r\nmodel=\nunknown=x\nmap=m1\nmap=m2");
    options.read(folder / "a.sim");
    EXPECT_TRUE(options.isFileOk());
    expectNames(options, "a", "", "old.mic", "old.par", "m2", "old.rp");
}

TEST(SimulationOptions, OldReaderScansFiveNamesAndNeedsThemAll) {
    TestFolder folder;
    const auto path = folder / "old.sim";
    {
        writeTextFile(path, "specimen=s.sam\nmodel=m.mdl\nmicroscope=c.mic\nparameters=p.par\nmap=x.mpp\n");
        SimulationOptions options(currentProgramVersion);
        options.setResultsFilename("kept.rp");
        options.read(path);
        EXPECT_TRUE(options.isFileOk());
        EXPECT_EQ(options.getVersion().toString(), "1.1.1");
        expectNames(options, "s.sam", "m.mdl", "c.mic", "p.par", "x.mpp", "kept.rp");
    }
    {
        // A name ends at the first blank; the rest of the line then stops every later scan.
        writeTextFile(path,
                      "specimen=my run.sam\nmodel=m.mdl\nmicroscope=c.mic\nparameters=p.par\nmap=x.mpp\n");
        SimulationOptions options(currentProgramVersion);
        setNames(options, "old");
        LogCapture log;
        options.read(path);
        EXPECT_FALSE(options.isFileOk());
        expectNames(options, "my", "", "", "", "", "old.rp");
        EXPECT_TRUE(log.contains("Not every file name was found in the simulation file: "));
    }
}

TEST(SimulationOptions, OldReaderBoundsAVeryLongName) {
    TestFolder folder;
    const auto path = folder / "long.sim";
    // Longer than the old buffer, within the longest line a file may hold.
    const std::string longName(FILENAME_MAX + 100, 'n');
    writeTextFile(path,
                  "specimen=" + longName + "\nmodel=m.mdl\nmicroscope=c.mic\nparameters=p.par\nmap=x.mpp\n");
    SimulationOptions options(currentProgramVersion);
    LogCapture log;
    options.read(path);
    EXPECT_FALSE(options.isFileOk());
    EXPECT_EQ(options.getSpecimenFilename().size(), static_cast<std::size_t>(FILENAME_MAX - 1));
}

TEST(SimulationOptions, MissingFileAndFolderFailToRead) {
    TestFolder folder;
    for (const auto& path : {folder / "missing.sim", folder.path()}) {
        SCOPED_TRACE(path.string());
        SimulationOptions options(currentProgramVersion);
        setNames(options, "kept");
        LogCapture log;
        options.read(path);
        EXPECT_FALSE(options.isFileOk());
        EXPECT_TRUE(log.contains(path == folder.path() ? "Not a regular file (it is a folder, not a file): "
                                                       : "Cannot open file for reading: "))
            << log.text();
        expectNames(options, "kept.sam", "kept.mdl", "kept.mic", "kept.par", "kept.mpp", "kept.rp");
    }
}

TEST(SimulationOptions, FilepathsJoinTheFolderOfTheFileRead) {
    TestFolder folder;
    std::filesystem::create_directories(folder / "runs");
    const auto path = folder / "runs" / "run1.sim";
    writeTextFile(path,
                  "Version=1.7.1\nspecimen=run1.sam\nmodel=run1.mdl\nmicroscope=run1.mic\n"
                  "parameters=run1.par\nresults=\n");
    SimulationOptions options(currentProgramVersion);
    options.read(path);
    const std::filesystem::path runs = folder / "runs";
    EXPECT_EQ(options.getSpecimenFilepath(), (runs / "run1.sam").string());
    EXPECT_EQ(options.getModelFilepath(), (runs / "run1.mdl").string());
    EXPECT_EQ(options.getMicroscopeFilepath(), (runs / "run1.mic").string());
    EXPECT_EQ(options.getParametersFilepath(), (runs / "run1.par").string());
    // An empty name gives the folder itself, which is not a readable file.
    EXPECT_EQ(options.getResultsFilepath(), (runs / "").string());
    SimulationOptions relative(currentProgramVersion);
    relative.setSpecimenFilename("a.sam");
    EXPECT_EQ(relative.getSpecimenFilepath(), "a.sam");
}

TEST(SimulationOptions, WriteToAnUncreatableFileFails) {
    TestFolder folder;
    SimulationOptions options(currentProgramVersion);
    LogCapture log;
    options.write(folder / "no" / "such" / "folder.sim");
    EXPECT_FALSE(options.isFileOk());
    EXPECT_TRUE(log.contains("Cannot open file for writing: "));
}
