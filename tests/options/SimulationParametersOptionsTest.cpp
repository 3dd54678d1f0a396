/*
 * Checks how SimulationParametersOptions writes a SimulationParameters target to a ".par" file and
 * reads one back into it. The target is attached by pointer with setSimulationParameters before
 * read or write, and the version given to the constructor picks which keys the writer emits. A
 * file without a Version line is read as the old format, and the object then writes that format
 * again. A bad value or a name that could not read back as itself fails the whole operation: the
 * target is left as it was, or no file is made. The failure is reported through the log,
 * getFailureReason or the output failure recorder.
 */
#include <gtest/gtest.h>

#include <string>

#include "DebugLog.h"
#include "ParameterFileFuzz.h"
#include "TestFiles.h"
#include "TextFormat.h"
#include "options/OptionsHelpers.h"
#include "options/SimulationParametersOptions.h"

namespace {

// Eighty asterisks open and close the writer's comment block, as the expected texts below show
// around the header lines.
const std::string kStars(80, '*');

// Every value a file carries, for comparing two parameter sets.
void expectSameFileValues(const SimulationParameters& a, const SimulationParameters& b) {
    // Values kept behind setters are compared through their getters and the counts through their
    // public fields; optionsFilename is left out because other checks tie it to the base name.
    EXPECT_EQ(a.getBaseFilename(), b.getBaseFilename());
    EXPECT_EQ(a.numberElectrons, b.numberElectrons);
    EXPECT_EQ(a.isBeamShotNoise(), b.isBeamShotNoise());
    EXPECT_EQ(a.numberPhotons, b.numberPhotons);
    EXPECT_EQ(a.isSimulatedNumberPhotons(), b.isSimulatedNumberPhotons());
    EXPECT_EQ(a.numberEnergyWindows, b.numberEnergyWindows);
    EXPECT_EQ(a.numberLayersX, b.numberLayersX);
    EXPECT_EQ(a.numberLayersY, b.numberLayersY);
    EXPECT_EQ(a.numberLayersZ, b.numberLayersZ);
    EXPECT_EQ(a.getEnergyChannelWidth_eV(), b.getEnergyChannelWidth_eV());
    EXPECT_EQ(a.getNumberChannels(), b.getNumberChannels());
    EXPECT_EQ(a.spectraInterpolationType, b.spectraInterpolationType);
    EXPECT_EQ(a.getElasticCrossSectionScalingFactor(), b.getElasticCrossSectionScalingFactor());
    EXPECT_EQ(a.getEnergyLossScalingFactor(), b.getEnergyLossScalingFactor());
    EXPECT_EQ(a.getRandomNumberSeed(), b.getRandomNumberSeed());
}

// Reads `content` as a ".par" file into `target` and returns whether the read succeeded.
bool readParameters(const TestFolder& folder, const std::string& content, SimulationParameters& target) {
    // Each call writes run.par over the previous one and reads it with a fresh options object, so
    // nothing carries over from one read to the next except the target itself.
    writeTextFile(folder / "run.par", content);
    SimulationParametersOptions options(currentProgramVersion);
    options.setSimulationParameters(&target);
    options.read(folder / "run.par");
    return options.isFileOk();
}

}  // namespace

// Round trip: the exact text is checked, read into a fresh object, compared value by value, and
// written again to the same bytes.
TEST(SimulationParametersOptions, BulkCopperFileReadsBackAndWritesBackIdentical) {
    TestFolder folder;
    SimulationParameters written;
    // The "results" folder does not exist yet; the check after reading shows that reading the base
    // name creates it.
    written.setBaseFilename((folder / "results" / "bulk_cu_20kev").string());
    // Three billion does not fit a signed 32-bit count, so the expected text shows the unsigned
    // value written whole.
    written.numberElectrons = 3000000000u;
    written.setBeamShotNoise(true);
    written.numberPhotons = 50000;
    written.numberEnergyWindows = 32;
    written.numberLayersX = 64;
    written.numberLayersY = 64;
    written.numberLayersZ = 100;
    // A width of 10.0 is written as "10", with no decimals, while the scaling factors below get
    // five decimals ("1.25000").
    written.setEnergyChannelWidth_eV(10.0);
    written.spectraInterpolationType = 5;
    written.setElasticCrossSectionScalingFactor(1.25);
    written.setEnergyLossScalingFactor(0.9);
    written.setRandomNumberSeed(-5);
    SimulationParametersOptions writer(currentProgramVersion);
    writer.setSimulationParameters(&written);
    writer.write(folder / "bulk_cu_20kev.par");
    ASSERT_TRUE(writer.isFileOk());
    const std::string text = readTextFile(folder / "bulk_cu_20kev.par");
    // Besides the star rows, the header has the title, two "***" rows and 13 key descriptions, 18
    // lines in all. RandomNumberSeed has no description line yet is written after the factors.
    EXPECT_EQ(text,
              kStars +
                  "\n***                           SIMULATION PARAMETERS\n***\n"
                  "***    BaseFileName         = All output files will be named using this term\n"
                  "***    ElectronNbr          = Total number of electrons to simulate\n"
                  "***    BeamShotNoise        = Use beam shot noise in the simulation\n"
                  "***    PhotonNbr            = Total number of photons to simulate in EDS\n"
                  "***    SimulatedNumberPhotons = use the simulated number of photons for each region when "
                  "calculating the simulated spectrum\n"
                  "***    WindowNbr            = Number of energy windows in Spectrum computations\n"
                  "***    FilmNbrX             = Number of X layers in Spectrum computations\n"
                  "***    FilmNbrY             = Number of Y layers in Spectrum computations\n"
                  "***    FilmNbrZ             = Number of Z layers in Spectrum computations\n"
                  "***    EnergyChannelWidth in eV\n"
                  "***    SpectraInterpolation = Interpolation type for spectra\n"
                  "***    ElasticCrossSectionScalingFactor\n"
                  "***    EnergyLossScalingFactor\n***\n" +
                  kStars + "\nVersion=1.7.1\nBaseFileName=" + written.getBaseFilename() +
                  "\nElectronNbr=3000000000\nBeamShotNoise=1\nPhotonNbr=50000\nSimulatedNumberPhotons=0\n"
                  "WindowNbr=32\nFilmNbrX=64\nFilmNbrY=64\nFilmNbrZ=100\nEnergyChannelWidth=10\n"
                  "SpectraInterpolation=5\nElasticCrossSectionScalingFactor=1.25000\n"
                  "EnergyLossScalingFactor=0.90000\nRandomNumberSeed=-5\n");

    // A fresh object, so every compared value must come from the file and not be left over from
    // setting up the writer.
    SimulationParameters read;
    SimulationParametersOptions reader(currentProgramVersion);
    reader.setSimulationParameters(&read);
    reader.read(folder / "bulk_cu_20kev.par");
    ASSERT_TRUE(reader.isFileOk());
    expectSameFileValues(read, written);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "results"));
    // The reader writes with the version it was built with; identical bytes show that reading
    // loses nothing and that number formatting is stable across a round trip.
    reader.write(folder / "again.par");
    EXPECT_EQ(readTextFile(folder / "again.par"), text);
}

// The scaling factors keep their five decimals where those give them back, and are written in all
// the digits they need where five would save another factor than the run used.
TEST(SimulationParametersOptions, ScalingFactorsReadBackAsWritten) {
    // A factor and the exact text the writer must give for it.
    struct Case {
        double factor;
        const char* text;
    } const cases[] = {
        {1.0, "1.00000"},         {0.001, "0.00100"},           {1000.0, "1000.00000"},
        {0.0012345, "0.0012345"}, {999.9999999, "999.9999999"}, {1.0 / 3.0, "0.3333333333333333"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimulationParameters written;
        written.setElasticCrossSectionScalingFactor(c.factor);
        written.setEnergyLossScalingFactor(c.factor);
        SimulationParametersOptions writer(currentProgramVersion);
        writer.setSimulationParameters(&written);
        writer.write(folder / "run.par");
        ASSERT_TRUE(writer.isFileOk());
        const std::string text = readTextFile(folder / "run.par");
        // Both scaling-factor keys share one formatting, so the same text is expected for each.
        EXPECT_NE(text.find(std::string("\nElasticCrossSectionScalingFactor=") + c.text + "\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("\nEnergyLossScalingFactor=") + c.text + "\n"), std::string::npos);
        SimulationParameters read;
        ASSERT_TRUE(readParameters(folder, text, read));
        // Exact equality, not a tolerance: the written text must read back to the very same
        // double.
        EXPECT_EQ(read.getElasticCrossSectionScalingFactor(), c.factor);
        EXPECT_EQ(read.getEnergyLossScalingFactor(), c.factor);
    }
}

// For each version, which optional keys the writer emits and how many header lines it builds.
TEST(SimulationParametersOptions, WriterGatesFollowTheVersion) {
    struct Case {
        const Version* version;
        int headerLines;
        // flags stands for BeamShotNoise and SimulatedNumberPhotons, factors for the two scaling
        // factors, seed for RandomNumberSeed. Among the listed versions, the flags appear only in
        // 1.7.0, the factors from 1.4.4 and the seed from 1.4.6.
        bool flags, factors, seed;
    } const cases[] = {
        {&fileVersion_1_7_0, 18, true, true, true},   {&fileVersion_1_6_7, 16, false, true, true},
        {&fileVersion_1_4_6, 16, false, true, true},  {&fileVersion_1_4_5, 16, false, true, false},
        {&fileVersion_1_4_4, 16, false, true, false}, {&fileVersion_1_4_3, 14, false, false, false},
    };
    TestFolder folder;
    // One default-constructed set is shared by every case; the check below expects its default
    // base name, Quillon.
    SimulationParameters p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version->toString());
        SimulationParametersOptions options(*c.version);
        options.setSimulationParameters(&p);
        // Each missing group drops its two description lines: 18 with flags, 16 without them, 14
        // once the factors go too. The seed has no description line, so it never changes the
        // count.
        EXPECT_EQ(static_cast<int>(options.createHeaderLines().size()), c.headerLines);
        options.write(folder / "run.par");
        ASSERT_TRUE(options.isFileOk());
        const std::string text = readTextFile(folder / "run.par");
        EXPECT_EQ(text.find("\nBeamShotNoise=") != std::string::npos, c.flags);
        EXPECT_EQ(text.find("\nSimulatedNumberPhotons=") != std::string::npos, c.flags);
        EXPECT_EQ(text.find("\nElasticCrossSectionScalingFactor=") != std::string::npos, c.factors);
        EXPECT_EQ(text.find("\nEnergyLossScalingFactor=") != std::string::npos, c.factors);
        EXPECT_EQ(text.find("\nRandomNumberSeed=") != std::string::npos, c.seed);
        // Every listed version writes a Version line directly before BaseFileName.
        EXPECT_NE(text.find("\nVersion=" + c.version->toString() + "\nBaseFileName=Quillon\n"),
                  std::string::npos);
    }
}

TEST(SimulationParametersOptions, VersionedReadCases) {
    TestFolder folder;
    {
        // A 1.4.3 file has no factors and no seed: the defaults apply, not the target's values.
        SimulationParameters p;
        // Seed and loss factor are set away from their defaults. The read must reset them because
        // the 1.4.3 file lacks those keys; a value kept from the target would fail the checks.
        p.setRandomNumberSeed(77);
        p.setEnergyLossScalingFactor(3.0);
        ASSERT_TRUE(readParameters(folder, "Version=1.4.3\nElectronNbr=200\nEnergyChannelWidth=10\n", p));
        EXPECT_EQ(p.numberElectrons, 200u);
        EXPECT_EQ(p.getRandomNumberSeed(), 0);
        EXPECT_EQ(p.getEnergyLossScalingFactor(), 1.0);
        EXPECT_EQ(p.getElasticCrossSectionScalingFactor(), 1.0);
        // The channel count follows from the width. Here 2000 channels at 10 eV, and in the
        // old-format case below 1000 channels at 20 eV, both span 20000 eV.
        EXPECT_EQ(p.getNumberChannels(), 2000);
        EXPECT_EQ(p.getEnergyChannelWidth_eV(), 10.0);
    }
    {
        SimulationParameters p;
        // Any positive flag value counts as set: 2 and 3 both read as true.
        ASSERT_TRUE(readParameters(folder, "Version=1.7.1\nBeamShotNoise=2\nSimulatedNumberPhotons=3\n", p));
        EXPECT_TRUE(p.isBeamShotNoise());
        EXPECT_TRUE(p.isSimulatedNumberPhotons());
        // A negative flag is no setting at all.
        EXPECT_FALSE(readParameters(folder, "Version=1.7.1\nSimulatedNumberPhotons=-1\n", p));
        EXPECT_FALSE(readParameters(folder, "Version=1.7.1\nBeamShotNoise=-2\n", p));
        // The same target, after two failed reads, must still take zeros and clear both flags.
        ASSERT_TRUE(readParameters(folder, "Version=1.7.1\nBeamShotNoise=0\nSimulatedNumberPhotons=0\n", p));
        EXPECT_FALSE(p.isBeamShotNoise());
        EXPECT_FALSE(p.isSimulatedNumberPhotons());
    }
    // Each interpolation kind from 0 to 5 is accepted and stored unchanged; 6 and -1 are refused
    // further down.
    for (int kind = 0; kind <= 5; ++kind) {
        SimulationParameters p;
        ASSERT_TRUE(
            readParameters(folder, "Version=1.7.1\nSpectraInterpolation=" + std::to_string(kind) + "\n", p));
        EXPECT_EQ(p.spectraInterpolationType, kind);
    }
    {
        // A backslash and an extension: the folder is created beside the absolute base name.
        SimulationParameters p;
        // Backslashes serve as separators, and the ".txt" extension is dropped. The stored base
        // ends in results/run1, and its folder is created during the read.
        const std::string name = folder.path().string() + "\\results\\run1.txt";
        ASSERT_TRUE(readParameters(folder, "Version=1.7.1\nBaseFileName=" + name + "\n", p));
        EXPECT_EQ(std::filesystem::path(p.getBaseFilename()), folder / "results" / "run1");
        EXPECT_TRUE(std::filesystem::is_directory(folder / "results"));
        // The options file name is the base name with "_Options.txt" appended.
        EXPECT_EQ(p.optionsFilename, p.getBaseFilename() + "_Options.txt");
    }
}

// The extension of the name a file gives is dropped once, on reading: run.v1.out names the results
// run.v1, which is written back so that the next read gives run.v1 again, in both formats; a name
// written by hand without a second dot still loses its extension. A name that ends in a space, which
// the reader trims off a value ("run .out" names the results "run "), is written back with a dot of
// its own after it.
TEST(SimulationParametersOptions, ABaseNameWithDotsReadsWritesAndReadsBackWhole) {
    TestFolder folder;
    const struct {
        const char* given;
        const char* stored;
        const char* written;
        // Set only for names without a space, since the old format reads a word up to its first
        // blank.
        bool oldFormatToo;  // whose words hold no space
    } cases[] = {
        {"run.v1.out", "run.v1", "run.v1.", true},
        {"run .out", "run ", "run .", false},
        {"run  .", "run  ", "run  .", false},
    };
    // Reading drops one extension. Worked: "run.v1.out" is stored as "run.v1" and written as
    // "run.v1.", so the next read drops only the empty extension after the last dot. "run .out" is
    // stored as "run " and written as "run .", which keeps the trailing space from being trimmed.
    for (const auto& c : cases) {
        const std::string base = (folder / "results" / c.stored).string();
        const std::string given = (folder / "results" / c.given).string();
        const std::string written = (folder / "results" / c.written).string();
        for (const Version& version : {currentProgramVersion, fileVersion_1_1_1}) {
            const bool old = version == fileVersion_1_1_1;
            if (old && !c.oldFormatToo) continue;
            SCOPED_TRACE(std::string(c.given) + ", " + version.toString());
            SimulationParameters read;
            // The old-format content simply has no Version line, which is how it is told apart.
            ASSERT_TRUE(readParameters(
                folder, (old ? "" : "Version=1.7.1\n") + std::string("BaseFileName=") + given + "\n", read));
            EXPECT_EQ(read.getBaseFilename(), base);
            EXPECT_EQ(read.optionsFilename, base + "_Options.txt");

            // The writer takes the looped version; the reader at 544 is built with the current
            // version yet still reads the old text.
            SimulationParametersOptions writer(version);
            writer.setSimulationParameters(&read);
            writer.write(folder / "written.par");
            ASSERT_TRUE(writer.isFileOk());
            const std::string text = readTextFile(folder / "written.par");
            EXPECT_NE(text.find("\nBaseFileName=" + written + "\n"), std::string::npos) << text;
            SimulationParameters back;
            SimulationParametersOptions reader(currentProgramVersion);
            reader.setSimulationParameters(&back);
            reader.read(folder / "written.par");
            ASSERT_TRUE(reader.isFileOk());
            EXPECT_EQ(back.getBaseFilename(), base);
            // Having read either format, the reader writes it back in that same format, byte for
            // byte.
            reader.write(folder / "again.par");
            EXPECT_EQ(readTextFile(folder / "again.par"), text);
        }
    }
    // A name written by hand with a single dot loses that dot's part: run.v1 is stored as run.
    SimulationParameters handWritten;
    const std::string base = (folder / "results" / "run.v1").string();
    ASSERT_TRUE(readParameters(folder, "Version=1.7.1\nBaseFileName=" + base + "\n", handWritten));
    EXPECT_EQ(handWritten.getBaseFilename(), (folder / "results" / "run").string());
}

// A name that begins or ends in blanks, which the reader trims off a value, is written so that it
// reads back as itself: behind a "./" of its own, which storing drops again, and before a "." of its
// own. One or two spaces (or a tab) before the folder or the file's own name, with blanks at its end or
// not, relative to the working folder or absolute; reading it makes the folder of that name, none of
// the trimmed one. The old format reads a name only up to its first blank: its writer writes no such
// name, and no file, rather than one that reads back as another.
TEST(SimulationParametersOptions, ABaseNameLedOrEndedByBlanksReadsBackAsItself) {
    TestFolder folder;
    // Relative names, and the folders that reading creates for them, resolve inside the test
    // folder.
    const ScopedWorkingFolder working(folder.path());
    // The folder " lead" and the file " r3 " each begin with a blank, and the file also ends in
    // one: the absolute counterpart of the relative cases.
    const std::string absolute = (folder / " lead").string() + "/ r3 ";
    const struct {
        std::string stored;  // as typed (without an extension), and as read back
        std::string written;
    } cases[] = {
        {" lead/r3", "./ lead/r3"},
        {"  lead/r3", "./  lead/r3"},
        {" r10", "./ r10"},
        {"  r10", "./  r10"},
        {"\tr10", "./\tr10"},
        {" lead/r3 ", "./ lead/r3 ."},
        {"  r10  ", "./  r10  ."},
        {"r8 ", "r8 ."},
        {"results/ r10", "results/ r10"},
        {absolute, absolute + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.stored + "\"");
        SimulationParameters typed;
        // setBaseFilename keeps the blanks as typed; the assertion confirms it before anything is
        // written.
        typed.setBaseFilename(c.stored);
        ASSERT_EQ(typed.getBaseFilename(), c.stored);

        SimulationParametersOptions writer(currentProgramVersion);
        writer.setSimulationParameters(&typed);
        writer.write(folder / "written.par");
        ASSERT_TRUE(writer.isFileOk());
        const std::string text = readTextFile(folder / "written.par");
        // "./" is added only for a name that begins with a blank, and a trailing "." only for one
        // that ends in one. "results/ r10" needs neither: it begins with a letter, and the inner
        // blank survives trimming.
        EXPECT_NE(text.find("\nBaseFileName=" + c.written + "\n"), std::string::npos) << text;
        SimulationParameters back;
        SimulationParametersOptions reader(currentProgramVersion);
        reader.setSimulationParameters(&back);
        reader.read(folder / "written.par");
        ASSERT_TRUE(reader.isFileOk());
        EXPECT_EQ(back.getBaseFilename(), c.stored);
        EXPECT_EQ(back.optionsFilename, c.stored + "_Options.txt");
        // The parent of " lead/r3" is " lead", which must exist after the read. A bare name such
        // as " r10" has an empty parent, so nothing needs checking.
        const std::filesystem::path made = std::filesystem::path(c.stored).parent_path();
        EXPECT_TRUE(made.empty() || std::filesystem::is_directory(made)) << made;
        reader.write(folder / "again.par");
        EXPECT_EQ(readTextFile(folder / "again.par"), text);

        // Every case here holds a blank, so the old-format writer refuses each one; the recorder
        // captures the reason reported for the file.
        OutputFailureRecorder failures;
        SimulationParametersOptions old(fileVersion_1_1_1);
        old.setSimulationParameters(&typed);
        old.write(folder / "old.par");
        EXPECT_FALSE(old.isFileOk());
        EXPECT_FALSE(std::filesystem::exists(folder / "old.par"));
        EXPECT_EQ(
            failures.status("file").message(),
            escapeControlBytes("cannot write the file " + (folder / "old.par").string() + ": BaseFileName " +
                               c.stored + ": the old format reads a name only up to a blank or a tab"));
    }
    // A folder named "lead", without its blank, would only appear if a read had trimmed the name,
    // so it must never exist.
    EXPECT_FALSE(std::filesystem::exists(folder / "lead"));
}

// A name that no parameter file holds as itself is written by neither writer, which write no file
// and name the file and why: a line break would end its line, a NUL byte refuse the file, an "=" end
// its value. The old format's reader takes a line of at most 255 characters: a name one longer than
// what that line holds is not written in it, the longest is, and reads back whole.
TEST(SimulationParametersOptions, ABaseNameThatWouldReadBackAsAnotherIsNotWritten) {
    TestFolder folder;
    // Relative names resolve inside the test folder, so the final emptiness check covers
    // everything a write might leave.
    const ScopedWorkingFolder working(folder.path());
    // 255 minus the 13 characters of "BaseFileName=" gives 242, so the longest line the old reader
    // takes is exactly 255 characters.
    const std::string longest(255 - std::string("BaseFileName=").size(), 'a');
    const char* const unwritable = kUnwritableNameCause;
    const struct {
        std::string name;
        const char* refusal;     // why the current format does not hold it; none: it does
        const char* oldRefusal;  // and the old format
    } cases[] = {
        {"run=2", unwritable, unwritable},
        {"run\n2", unwritable, unwritable},
        {"run\r2", unwritable, unwritable},
        {std::string("run\0"
                     "2",
                     5),
         unwritable, unwritable},
        {longest, nullptr, nullptr},
        {longest + "a", nullptr, "the old format reads lines of at most 255 characters"},
    };
    for (const auto& c : cases) {
        for (const Version& version : {currentProgramVersion, fileVersion_1_1_1}) {
            const bool old = version == fileVersion_1_1_1;
            SCOPED_TRACE(escapeControlBytes(c.name.substr(0, 10)) + ", " + version.toString());
            const char* const refusal = old ? c.oldRefusal : c.refusal;
            const std::filesystem::path path = folder / "written.par";
            SimulationParameters p;
            // The field is set directly, so the name reaches the writer exactly as listed.
            p.baseFilename = c.name;
            OutputFailureRecorder failures;
            SimulationParametersOptions writer(version);
            writer.setSimulationParameters(&p);
            writer.write(path);
            // On refusal no file exists, and the message names the path, the key, the name and the
            // cause, with control bytes escaped.
            if (refusal != nullptr) {
                EXPECT_FALSE(writer.isFileOk());
                EXPECT_FALSE(std::filesystem::exists(path));
                EXPECT_EQ(failures.status("file").message(),
                          escapeControlBytes("cannot write the file " + path.string() + ": BaseFileName " +
                                             c.name + ": " + refusal));
                continue;
            }
            ASSERT_TRUE(writer.isFileOk());
            SimulationParameters back;
            // The reader matches the writer's version, so the old-format file is read through its
            // own line limit.
            SimulationParametersOptions reader(version);
            reader.setSimulationParameters(&back);
            reader.read(path);
            ASSERT_TRUE(reader.isFileOk());
            EXPECT_EQ(back.getBaseFilename(), c.name);
            // Removed so that the next case starts without the file and the folder ends empty.
            std::filesystem::remove(path);
        }
    }
    // Refused writes made no file and each written one was removed, so nothing may remain.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{});
}

TEST(SimulationParametersOptions, BadValuesFailTheReadAndLeaveTheTargetUnchanged) {
    // Two kinds of record are expected: "Cannot convert" when the text is no number of the key's
    // type (nan and inf for the width, 2^32 for a 32-bit count, "64.0" for a whole number), and
    // "Value out of range" when the number converts but falls outside the key's bounds. For the
    // scaling factors, nan and inf convert and are then refused by range.
    struct Case {
        const char* line;
        const char* record;
    } const cases[] = {
        {"ElectronNbr=0", "Value out of range for ElectronNbr: 0"},
        {"WindowNbr=0", "Value out of range for WindowNbr: 0"},
        {"WindowNbr=100001", "Value out of range for WindowNbr: 100001"},
        {"FilmNbrX=-3", "Value out of range for FilmNbrX: -3"},
        {"FilmNbrY=0", "Value out of range for FilmNbrY: 0"},
        {"FilmNbrZ=200000", "Value out of range for FilmNbrZ: 200000"},
        {"EnergyChannelWidth=0", "Value out of range for EnergyChannelWidth: 0"},
        {"EnergyChannelWidth=-5", "Value out of range for EnergyChannelWidth: -5"},
        {"EnergyChannelWidth=nan", "Cannot convert the value of the line: EnergyChannelWidth=nan"},
        {"EnergyChannelWidth=inf", "Cannot convert the value of the line: EnergyChannelWidth=inf"},
        {"ElectronNbr=12a", "Cannot convert the value of the line: ElectronNbr=12a"},
        {"ElectronNbr=", "Cannot convert the value of the line: ElectronNbr="},
        {"PhotonNbr=4294967296", "Cannot convert the value of the line: PhotonNbr=4294967296"},
        {"WindowNbr=64.0", "Cannot convert the value of the line: WindowNbr=64.0"},
        {"EnergyLossScalingFactor=1e", "Cannot convert the value of the line: EnergyLossScalingFactor=1e"},
        {"ElasticCrossSectionScalingFactor=0", "Value out of range for ElasticCrossSectionScalingFactor: 0"},
        {"ElasticCrossSectionScalingFactor=inf",
         "Value out of range for ElasticCrossSectionScalingFactor: inf"},
        {"ElasticCrossSectionScalingFactor=1e-300",
         "Value out of range for ElasticCrossSectionScalingFactor: 1e-300"},
        {"ElasticCrossSectionScalingFactor=0.000999",
         "Value out of range for ElasticCrossSectionScalingFactor: 0.000999"},
        {"EnergyLossScalingFactor=1000.001", "Value out of range for EnergyLossScalingFactor: 1000.001"},
        {"EnergyLossScalingFactor=-1", "Value out of range for EnergyLossScalingFactor: -1"},
        {"EnergyLossScalingFactor=nan", "Value out of range for EnergyLossScalingFactor: nan"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SimulationParameters target;
        // The target holds a non-default count, and the bad line comes after BaseFileName=changed
        // and PhotonNbr=1. Comparing with the copy shows that none of the good lines before the
        // failure reach the target.
        target.numberElectrons = 7;
        const SimulationParameters before = target;
        LogCapture log;
        EXPECT_FALSE(readParameters(
            folder, std::string("Version=1.7.1\nBaseFileName=changed\nPhotonNbr=1\n") + c.line + "\n",
            target));
        // The log must carry the expected record for the bad line.
        EXPECT_TRUE(log.contains(c.record)) << log.text();
        expectSameFileValues(target, before);
    }
}

// What the user is told about a failed read: the pair as written and what is wrong with it.
TEST(SimulationParametersOptions, FailureReasonNamesTheFirstBadPair) {
    struct Case {
        // The file body that follows the Version line.
        const char* content;
        // The exact text getFailureReason must return.
        const char* reason;
    } const cases[] = {
        // A count that is no whole number is told its key's own range.
        {"ElectronNbr=12a\nWindowNbr=0\n", "ElectronNbr=12a is not a whole number from 1 to 4294967295"},
        {"ElectronNbr=1.5\n", "ElectronNbr=1.5 is not a whole number from 1 to 4294967295"},
        {"ElectronNbr=-1.5\n", "ElectronNbr=-1.5 is not a whole number from 1 to 4294967295"},
        {"PhotonNbr=0.5\n", "PhotonNbr=0.5 is not a whole number from 0 to 4294967295"},
        {"ElectronNbr=0\n", "ElectronNbr=0 is not from 1 to 4294967295"},
        {"WindowNbr=abc\n", "WindowNbr=abc is not a whole number"},
        {"EnergyChannelWidth=x\n", "EnergyChannelWidth=x is not a number"},
        {"ElasticCrossSectionScalingFactor=0\n",
         "ElasticCrossSectionScalingFactor=0 must be in [0.001, 1000]"},
        {"  EnergyLossScalingFactor =  -1 \n", "EnergyLossScalingFactor=-1 must be in [0.001, 1000]"},
        // A real-valued key is never told it is not a whole number.
        {"ElasticCrossSectionScalingFactor=nan\n",
         "ElasticCrossSectionScalingFactor=nan must be in [0.001, 1000]"},
        {"EnergyChannelWidth=nan\n", "EnergyChannelWidth=nan is not a number"},
        {"EnergyChannelWidth=-inf\n", "EnergyChannelWidth=-inf is not a number"},
        // A whole number its key cannot hold is too large, not malformed.
        {"PhotonNbr=4294967296\n", "PhotonNbr=4294967296 is above 4294967295"},
        {"WindowNbr=2147483648\n", "WindowNbr=2147483648 is above 2147483647"},
        {"RandomNumberSeed=-2147483649\n", "RandomNumberSeed=-2147483649 is below -2147483648"},
        {"ElectronNbr=-1\n", "ElectronNbr=-1 is below 1"},
        {"PhotonNbr=-1\n", "PhotonNbr=-1 is below 0"},
        // Kinds of interpolation that do not exist, which would leave the spectra as they were.
        {"SpectraInterpolation=-1\n", "SpectraInterpolation=-1 is not from 0 to 5"},
        {"SpectraInterpolation=6\n", "SpectraInterpolation=6 is not from 0 to 5"},
        {"SpectraInterpolation=1000\n", "SpectraInterpolation=1000 is not from 0 to 5"},
        // Base names without a name of their own: the results would be "_Options.txt" and the rest, in
        // a folder or the root folder.
        {"BaseFileName=out/\n", "BaseFileName=out/ does not end in a file name (as results/run)"},
        {"BaseFileName=out\\\n", "BaseFileName=out\\ does not end in a file name (as results/run)"},
        {"BaseFileName=/\n", "BaseFileName=/ does not end in a file name (as results/run)"},
        {"BaseFileName=.\n", "BaseFileName=. does not end in a file name (as results/run)"},
        {"BaseFileName=out/..\n", "BaseFileName=out/.. does not end in a file name (as results/run)"},
        {"BaseFileName=out/.txt\n", "BaseFileName=out/.txt does not end in a file name (as results/run)"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        writeTextFile(folder / "run.par", std::string("Version=1.7.1\n") + c.content);
        SimulationParameters target;
        SimulationParametersOptions options(currentProgramVersion);
        options.setSimulationParameters(&target);
        options.read(folder / "run.par");
        EXPECT_FALSE(options.isFileOk());
        // Only the first bad pair is reported: with ElectronNbr=12a before WindowNbr=0, the reason
        // names ElectronNbr alone. The key and value are shown trimmed of their surrounding
        // blanks.
        EXPECT_EQ(options.getFailureReason(), c.reason);
    }
    {
        // A value of 5,000 digits is shown by its first 60, with its length.
        writeTextFile(folder / "run.par", "Version=1.7.1\nElectronNbr=" + std::string(5000, '7') + "\n");
        // 5000 sevens exceed the count's range. The reason shows the first 60 characters, "...",
        // and the length written as 5,000.
        SimulationParameters target;
        SimulationParametersOptions options(currentProgramVersion);
        options.setSimulationParameters(&target);
        options.read(folder / "run.par");
        EXPECT_EQ(options.getFailureReason(), "ElectronNbr=" + std::string(60, '7') +
                                                  "... (a value of 5,000 characters) is above 4294967295");
    }
    SimulationParameters target;
    SimulationParametersOptions options(currentProgramVersion);
    options.setSimulationParameters(&target);
    options.read(folder / "absent.par");
    // A missing file and a folder each get their own plain reason, on the same options object.
    EXPECT_EQ(options.getFailureReason(), "no such file");
    options.read(folder.path());
    EXPECT_EQ(options.getFailureReason(), "it is a folder, not a file");
    writeTextFile(folder / "run.par", "Version=1.7.1\nElectronNbr=5\n");
    // A successful read clears the reason left by the previous failure to an empty string.
    options.read(folder / "run.par");
    EXPECT_TRUE(options.isFileOk());
    EXPECT_EQ(options.getFailureReason(), "");
}

TEST(SimulationParametersOptions, ReadWithoutTargetFails) {
    TestFolder folder;
    writeTextFile(folder / "run.par", "Version=1.7.1\nElectronNbr=10\n");
    // No target is attached, so even a valid file leaves the read failed; the capture keeps the
    // logged output out of the test run.
    SimulationParametersOptions options(currentProgramVersion);
    LogCapture log;
    options.read(folder / "run.par");
    EXPECT_FALSE(options.isFileOk());
}

// The nine old keys are BaseFileName, ElectronNbr, PhotonNbr, WindowNbr, the three FilmNbr keys,
// SpectraChannel and SpectraInterpolation.
TEST(SimulationParametersOptions, OldFormatWritesAndReadsNineKeys) {
    TestFolder folder;
    SimulationParameters written;
    written.setBaseFilename((folder / "old_run").string());
    // Four billion needs the full unsigned 32-bit range, in the old format as well.
    written.numberElectrons = 4000000000u;
    // The channel count is set here instead of the width; the old file carries SpectraChannel, and
    // the read derives 20 eV per channel from 1000 channels.
    written.setNumberChannels(1000);
    written.numberLayersZ = 32;
    SimulationParametersOptions writer(fileVersion_1_1_1);
    writer.setSimulationParameters(&written);
    writer.write(folder / "old.par");
    ASSERT_TRUE(writer.isFileOk());
    const std::string text = readTextFile(folder / "old.par");
    EXPECT_NE(text.find("***    SpectraChannel       = Number of channels in spectraa\n"), std::string::npos);
    // Values left unset appear as their defaults: 10000 photons, 64 windows, 128 X and Y layers,
    // interpolation 2.
    EXPECT_NE(
        text.find(kStars + "\nBaseFileName=" + written.getBaseFilename() +
                  "\nElectronNbr=4000000000\nPhotonNbr=10000\nWindowNbr=64\nFilmNbrX=128\nFilmNbrY=128\n"
                  "FilmNbrZ=32\nSpectraChannel=1000\nSpectraInterpolation=2\n"),
        std::string::npos);
    // The old format carries no Version key anywhere, not even in its header.
    EXPECT_EQ(text.find("Version"), std::string::npos);

    SimulationParameters read;
    SimulationParametersOptions reader(currentProgramVersion);
    reader.setSimulationParameters(&read);
    reader.read(folder / "old.par");
    ASSERT_TRUE(reader.isFileOk());
    EXPECT_EQ(read.getBaseFilename(), written.getBaseFilename());
    EXPECT_EQ(read.numberElectrons, 4000000000u);
    EXPECT_EQ(read.numberLayersZ, 32);
    EXPECT_EQ(read.getNumberChannels(), 1000);
    EXPECT_EQ(read.getEnergyChannelWidth_eV(), 20.0);
    // Read through an old file, the object writes the old format again.
    reader.write(folder / "again.par");
    EXPECT_EQ(readTextFile(folder / "again.par"), text);
}

// In the old format one bad line refuses the whole file, and the target keeps every value it had.
TEST(SimulationParametersOptions, OldFormatLineFailuresRefuseTheWholeFile) {
    struct Case {
        const char* line;
        const char* record;
    } const cases[] = {
        {"SpectraChannel=0", "Value out of range for SpectraChannel: 0"},
        {"ElectronNbr=0", "Value out of range for ElectronNbr: 0"},
        {"WindowNbr=100001", "Value out of range for WindowNbr: 100001"},
        {"EnergyChannelWidth=10", "Cannot read the line: EnergyChannelWidth=10"},
        {"ElectronNbr", "Cannot read the line: ElectronNbr"},
        {"ElectronNbr=x", "Cannot read the line: ElectronNbr=x"},
        {"BaseFileName=", "Cannot read the line: BaseFileName="},
        {" WindowNbr=3", "Cannot read the line: WindowNbr=3"},
        {"SpectraInterpolation=6", "Value out of range for SpectraInterpolation: 6"},
        {"BaseFileName=out/", "Value out of range for BaseFileName: out/"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SimulationParameters target;
        target.numberPhotons = 3;
        const SimulationParameters before = target;
        LogCapture log;
        EXPECT_FALSE(
            readParameters(folder, std::string("***\nElectronNbr=5\n") + c.line + "\nPhotonNbr=9\n", target));
        EXPECT_TRUE(log.contains(c.record)) << log.text();
        expectSameFileValues(target, before);
    }
    // ElectronNbr=-1 would wrap to four billion electrons: the old format refuses it as well.
    SimulationParameters p;
    p.numberElectrons = 5;
    // A negative count is refused outright instead of being stored as a huge unsigned number,
    // leaving the 5 in place.
    EXPECT_FALSE(readParameters(folder, "ElectronNbr=-1\nSpectraChannel=1000\n", p));
    EXPECT_EQ(p.numberElectrons, 5u);
}
