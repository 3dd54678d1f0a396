/*
 * Checks the results-selection file, which holds four switches that are all on when the object is
 * made. The writer puts a starred header and a Version line before them and, for older versions,
 * drops the lines those versions lack; at the oldest version it writes nothing. The reader takes
 * values 0 and 1, lets a later line override an earlier one and stops at the first bad value. A
 * versionless file is accepted as the old format, with every switch kept on, only when it holds
 * switch lines and comments. Empty text, a cut header or foreign text fails, with a reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "DebugLog.h"
#include "TestFiles.h"
#include "options/ResultsParameters.h"

namespace {

// The banner the writer puts first; the reader skips it, as the old-format-with-header case shows.
const std::string kHeader = std::string(80, '*') +
                            "\n***                           Results Parameters\n***\n***\n" +
                            std::string(80, '*') + "\n";

struct Flags {
    bool characteristic, bremsstrahlung, phirhoz, spectrum;
};

Flags flagsOf(const ResultsParameters& p) {
    return {p.isComputeXrayCharacteristic(), p.isComputeXrayBremsstrahlung(), p.isComputeXrayPhirhoz(),
            p.isComputeXraySimulatedSpectrum()};
}

// Compares field by field, so a failure names the switch that differs.
void expectFlags(const ResultsParameters& p, Flags expected) {
    const Flags actual = flagsOf(p);
    EXPECT_EQ(actual.characteristic, expected.characteristic);
    EXPECT_EQ(actual.bremsstrahlung, expected.bremsstrahlung);
    EXPECT_EQ(actual.phirhoz, expected.phirhoz);
    EXPECT_EQ(actual.spectrum, expected.spectrum);
}

}  // namespace

// A new object has every switch on, and writing it gives header, Version and four lines.
TEST(ResultsParameters, AllFlagsSetWriteHeaderVersionAndFourLines) {
    TestFolder folder;
    ResultsParameters p(currentProgramVersion);
    expectFlags(p, {true, true, true, true});
    p.write(folder / "run.rp");
    EXPECT_TRUE(p.isFileOk());
    EXPECT_EQ(readTextFile(folder / "run.rp"),
              kHeader +
                  "Version=1.7.1\nComputeXrayCharacteristic=1\nComputeXrayBremsstrahlung=1\n"
                  "ComputeXrayPhirhoz=1\nComputeXraySimulatedSpectrum=1\n");
}

// Round trip: after a read, writing the same switches must reproduce the file byte for byte.
TEST(ResultsParameters, BulkCopperFileReadsBackAndWritesBackIdentical) {
    TestFolder folder;
    ResultsParameters written(currentProgramVersion);
    written.setComputeXrayBremsstrahlung(false);
    written.setComputeXraySimulatedSpectrum(false);
    written.write(folder / "bulk_cu_20kev.rp");
    const std::string text = readTextFile(folder / "bulk_cu_20kev.rp");

    ResultsParameters read(currentProgramVersion);
    read.read(folder / "bulk_cu_20kev.rp");
    ASSERT_TRUE(read.isFileOk());
    expectFlags(read, {true, false, true, false});
    read.write(folder / "again.rp");
    EXPECT_EQ(readTextFile(folder / "again.rp"), text);
}

// At 1.4.3 all four lines are written, at 1.4.2 the spectrum line is missing, and at 1.3.0 only
// the Version line appears.
TEST(ResultsParameters, WriterGatesFollowTheVersion) {
    TestFolder folder;
    struct Case {
        const Version* version;
        std::string lines;
    } const cases[] = {
        {&fileVersion_1_4_3,
         "Version=1.4.3\nComputeXrayCharacteristic=0\nComputeXrayBremsstrahlung=1\n"
         "ComputeXrayPhirhoz=1\nComputeXraySimulatedSpectrum=1\n"},
        {&fileVersion_1_4_2,
         "Version=1.4.2\nComputeXrayCharacteristic=0\nComputeXrayBremsstrahlung=1\n"
         "ComputeXrayPhirhoz=1\n"},
        {&fileVersion_1_3_0, "Version=1.3.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version->toString());
        ResultsParameters p(*c.version);
        p.setComputeXrayCharacteristic(false);
        p.write(folder / "run.rp");
        EXPECT_TRUE(p.isFileOk());
        EXPECT_EQ(readTextFile(folder / "run.rp"), kHeader + c.lines);
    }
    // There is no old format: nothing is written.
    ResultsParameters old(fileVersion_1_1_1);
    old.write(folder / "old.rp");
    EXPECT_FALSE(old.isFileOk());
    EXPECT_FALSE(std::filesystem::exists(folder / "old.rp"));
}

// In "word stops the read", Bremsstrahlung=0 is applied, the line "yes" fails, and the Phirhoz=0
// after it is never applied: {true, false, true, true}. "+0" and "00" both read as 0, while "2" is
// refused.
TEST(ResultsParameters, ReadCases) {
    const Flags every = {true, true, true, true};
    struct Case {
        const char* name;
        std::string content;
        bool ok;
        Flags flags;
        std::string reason = "";  // checked when given
    } const cases[] = {
        {"1.4.2 file lacks the spectrum line",
         "Version=1.4.2\nComputeXrayCharacteristic=0\n"
         "ComputeXrayBremsstrahlung=0\nComputeXrayPhirhoz=0\n",
         true,
         {false, false, false, true}},
        {"later line wins",
         "Version=1.7.1\nComputeXrayPhirhoz=0\nComputeXrayBremsstrahlung=0\nComputeXrayPhirhoz=1\n",
         true,
         {true, false, true, true}},
        {"signs and leading zeros",
         "Version=1.7.1\nComputeXrayPhirhoz=+0\nComputeXrayCharacteristic=00\n",
         true,
         {false, true, false, true}},
        {"word stops the read",
         "Version=1.7.1\nComputeXrayBremsstrahlung=0\nComputeXrayCharacteristic=yes\n"
         "ComputeXrayPhirhoz=0\n",
         false,
         {true, false, true, true}},
        {"two is no flag",
         "Version=1.7.1\nComputeXraySimulatedSpectrum=2\n",
         false,
         {true, true, true, true}},
        // A file without a version line is of the old format, whose switches are not read, only when
        // it holds switch lines and nothing else but comments; an empty file, one cut before its
        // Version line and a text of another kind would otherwise pass for a selection of every result.
        {"old format selects every result", "ComputeXrayPhirhoz=0\n", true, every},
        {"old format with its header", kHeader + "ComputeXrayPhirhoz=0\nComputeXraySimulatedSpectrum=1\n",
         true, every},
        {"empty", "", false, every, "it holds no Version line and no setting (cut short?)"},
        {"cut before its Version line", kHeader.substr(0, 100), false, every,
         "it holds no Version line and no setting (cut short?)"},
        {"a process's status", "Name:\tcat\nUmask:\t0022\nState:\tR (running)\n", false, every,
         "the line \"Name:\\x09cat\" is not a known key with a valid value"},
        {"a microscope file of the old format", "*** old\nBeamEnergy=20\nDetectorCrystalAtom=Si\n", false,
         every, "the line \"BeamEnergy=20\" is not a known key with a valid value"},
        {"a switch among other lines", "ComputeXrayPhirhoz=0\nElectronNbr=10\n", false, every,
         "the line \"ElectronNbr=10\" is not a known key with a valid value"},
    };
    // One folder serves every case; each case overwrites run.rp.
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTextFile(folder / "run.rp", c.content);
        // A fresh reader per case, so the flags start all on and show only what that file changed.
        ResultsParameters p(currentProgramVersion);
        LogCapture log;
        p.read(folder / "run.rp");
        EXPECT_EQ(p.isFileOk(), c.ok);
        expectFlags(p, c.flags);
        // The conversion-error line is expected only for failing files that hold a Version line;
        // versionless failures are checked through their reason instead.
        if (!c.ok && c.content.find("Version") != std::string::npos) {
            EXPECT_TRUE(log.contains("Cannot convert the value of the line: "));
        }
        if (!c.reason.empty()) {
            EXPECT_EQ(p.getFailureReason(), c.reason);
        }
    }
}

// Only the four switches are copied: the target keeps its own version, 1.7.1, although the source
// is at 1.4.0.
TEST(ResultsParameters, CopyComputeFlagsCopiesOnlyTheFlags) {
    ResultsParameters source(fileVersion_1_4_0);
    source.setComputeXrayCharacteristic(false);
    source.setComputeXraySimulatedSpectrum(false);
    ResultsParameters target(currentProgramVersion);
    target.copyComputeFlags(source);
    expectFlags(target, {false, true, true, false});
    EXPECT_EQ(target.getVersion().toString(), "1.7.1");
}

TEST(ResultsParameters, AFolderIsNotAResultsFile) {
    TestFolder folder;
    ResultsParameters p(currentProgramVersion);
    LogCapture log;
    // The trailing separator makes the path name the folder itself; reading it must fail, not pass
    // as an empty selection.
    p.read(folder.path() / "");
    EXPECT_FALSE(p.isFileOk());
}
