// Reading and writing a whole simulation set: the six files of writeSimulationFile, the bundled
// example read back and written back byte for byte, and the failures that leave the run as it was.
#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/stat.h>
#endif

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "NeptuniumInCopper.h"
#include "TestFiles.h"
#include "TextFormat.h"
#include "options/OptionsHelpers.h"
#include "options/OutputFile.h"
#include "simulation/BulkSimulation.h"

namespace {

const char* const kSetExtensions[] = {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"};

std::filesystem::path examplesFolder() {
    return std::filesystem::path(QUILLON_SOURCE_DIR) / "examples";
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bundled example: bulk copper at 20 keV with the default models and run settings, a fixed seed,
// results beside the simulation file.
std::unique_ptr<SolidSimulation> makeExampleRun() {
    RunSettings s;
    s.electrons = 1000;
    s.voxels = 128;
    s.seed = 1;
    s.baseFilename = "bulk_cu_20kev";
    return makeSimulation(s);
}

// The layered example: 100 nm of gold on a silicon substrate at 15 keV. Region 0, the specimen's own
// box, is the silicon; the film is a box inside it, from the surface down, and the deepest region
// holding a point is the one it lies in.
std::unique_ptr<SolidSimulation> makeFilmExampleRun() {
    RunSettings s;
    s.atomicNumber = 14;
    s.energy_keV = 15.0;
    s.electrons = 1000;
    s.voxels = 128;
    s.seed = 1;
    s.baseFilename = "au100nm_on_si_15kev";
    auto run = makeSimulation(s);
    addGoldFilm(*run);
    return run;
}

struct ExampleSet {
    const char* name;
    std::unique_ptr<SolidSimulation> (*make)();
};
const ExampleSet kExamples[] = {{"bulk_cu_20kev", makeExampleRun},
                                {"au100nm_on_si_15kev", makeFilmExampleRun}};

// `read`, written back, and the run the example is made from both write the committed set, and no map
// file.
void expectWritesTheExample(SolidSimulation& read, const ExampleSet& example) {
    TestFolder folder;
    read.writeSimulationFile((folder / (std::string(example.name) + ".sim")).string());
    TestFolder fresh;
    example.make()->writeSimulationFile((fresh / (std::string(example.name) + ".sim")).string());
    for (const char* extension : kSetExtensions) {
        const std::string name = std::string(example.name) + extension;
        const std::string original = readBytes(examplesFolder() / name);
        EXPECT_FALSE(original.empty()) << name;
        EXPECT_EQ(readBytes(folder / name), original) << name;
        EXPECT_EQ(readBytes(fresh / name), original) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string(example.name) + ".mpp")));
}

// Regenerates examples/ (run with --gtest_also_run_disabled_tests and review the diff).
TEST(SolidSimulationFiles, DISABLED_WriteBundledExamples) {
    for (const ExampleSet& example : kExamples)
        example.make()->writeSimulationFile(
            (examplesFolder() / (std::string(example.name) + ".sim")).string());
}

TEST(SolidSimulationFiles, WritesTheSixFilesOfASetAndNoMapFile) {
    TestFolder folder;
    makeExampleRun()->writeSimulationFile((folder / "run1.sim").string());
    for (const char* extension : kSetExtensions)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / (std::string("run1") + extension)))
            << extension;
    EXPECT_FALSE(std::filesystem::exists(folder / "run1.mpp"));
    EXPECT_NE(readBytes(folder / "run1.sim").find("specimen=run1.sam"), std::string::npos);
}

TEST(SolidSimulationFiles, NothingIsWrittenWhenTheSimulationFileCannotBe) {
    TestFolder folder;
    makeExampleRun()->writeSimulationFile((folder / "missing" / "run1.sim").string());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A set that a read or a run would refuse is written not at all: an empty folder stays empty, and an
// earlier set of the name stays byte for byte (half a new set beside it would read back as a mix of
// two). A set that only this computer cannot run is still written, and reads back.
TEST(SolidSimulationFiles, ASetThatWouldNotReadBackIsNotWrittenAtAll) {
    const struct {
        const char* name;
        std::function<void(SolidSimulation&)> spoil;
        std::string message;  // empty: written
    } cases[] = {
        {"no region with elements",
         [](SolidSimulation& s) {
             s.specimen.clearRegions();
             s.specimen.addRegions(1);
         },
         "the specimen settings: no region of the specimen has elements"},
        {"an element beyond the absorption data",
         [](SolidSimulation& s) {
             holdNeptunium(s.specimen.getRegion(0), true);
             s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
         },
         "the specimen settings and the physical-model settings: region 0: AtomicNumber=93 is beyond the "
         "absorption data of XRayMassAbsorptionCoefficientModel=3 (elements 1 to 92)"},
        {"a channel count beyond the spectra's",
         [](SolidSimulation& s) { s.simulationParameters.setEnergyChannelWidth_eV(0.1); },
         "the microscope settings and the simulation-parameter settings: BeamEnergy * 1000 / "
         "EnergyChannelWidth, the channel count, must be in [1, 65536], not 200000 (BeamEnergy=20, "
         "EnergyChannelWidth=0.1)"},
        {"a base name without a file name",
         [](SolidSimulation& s) { s.simulationParameters.setBaseFilename("out/"); },
         "the simulation-parameter settings: BaseFileName must end in a file name (as results/run), not "
         "out/"},
        {"more memory than this computer has",
         [](SolidSimulation& s) {
             SimulationParameters& p = s.simulationParameters;
             p.numberLayersX = p.numberLayersY = p.numberLayersZ = 100000;
             p.numberElectrons = 4000000000u;
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder empty;
        TestFolder earlier;
        makeFilmExampleRun()->writeSimulationFile((earlier / "set.sim").string());
        std::vector<std::string> before;
        for (const char* extension : kSetExtensions)
            before.push_back(readBytes(earlier / ("set" + std::string(extension))));

        auto run = makeExampleRun();
        c.spoil(*run);
        for (const TestFolder* folder : {&empty, &earlier}) {
            const FileStatus written = run->writeSimulationFile((*folder / "set.sim").string());
            if (c.message.empty()) {
                EXPECT_TRUE(written.ok()) << written.message();
                SolidSimulation read;
                const FileStatus status = read.readSimulationFile((*folder / "set.sim").string());
                EXPECT_TRUE(status.ok()) << status.message();
                EXPECT_EQ(read.simulationParameters.numberLayersY, 100000);
                EXPECT_EQ(read.findSetProblem().cause, "");
                continue;
            }
            EXPECT_EQ(written.message(), "cannot write the simulation file set.sim: " + c.message);
        }
        if (c.message.empty()) continue;
        EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
        for (size_t i = 0; i < std::size(kSetExtensions); ++i)
            EXPECT_EQ(readBytes(earlier / ("set" + std::string(kSetExtensions[i]))), before[i])
                << kSetExtensions[i];
    }
}

// A set replaces an earlier one of its name whole, or, when any of its files cannot be written or an
// earlier file cannot be replaced (another program holds it open), not at all: the files written
// before the failure do not replace theirs either, the earlier set stays byte for byte and no
// temporary or moved file is left beside it.
TEST(SolidSimulationFiles, ASetReplacesAnEarlierOneWholeOrNotAtAll) {
    const struct {
        const char* name;
        const char* folderUnder;           // the extension under whose name a folder stands
        const char* faultOf;               // the extension whose file meets the fault
        int faultWrite;                    // 1: its first write, 0: its close
        const char* heldOf;                // the extension whose earlier file another program holds
        const char* cause;                 // the failure's cause; nullptr when the set is written
        const char* readOnlyOf = nullptr;  // the extension whose earlier file is read-only (chmod a-w)
    } cases[] = {
        {"every file written", nullptr, nullptr, 0, nullptr, nullptr},
        {"a folder under the results-selection file", ".rp", nullptr, 0, nullptr, "is a folder"},
        {"a folder under the simulation-parameter file", ".par", nullptr, 0, nullptr, "is a folder"},
        {"a full disk at the microscope file", nullptr, ".mic", 1, nullptr, "No space left on device"},
        {"the results-selection file's close fails", nullptr, ".rp", 0, nullptr, "No space left on device"},
        {"the simulation-parameter file held open", nullptr, nullptr, 0, ".par",
         "Access denied; every earlier file is as it was"},
        {"the simulation file held open", nullptr, nullptr, 0, ".sim",
         "Access denied; every earlier file is as it was"},
        {"the microscope file read-only", nullptr, nullptr, 0, nullptr,
         "it is read-only; every earlier file is as it was", ".mic"},
    };
    TestFolder fresh;
    makeExampleRun()->writeSimulationFile((fresh / "set.sim").string());
    std::vector<std::string> names;
    for (const char* extension : kSetExtensions) names.push_back("set" + std::string(extension));
    std::sort(names.begin(), names.end());
    const auto contents = [](const std::filesystem::path& path) {
        return std::filesystem::is_directory(path) ? std::string("a folder") : readBytes(path);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder earlier;
        makeFilmExampleRun()->writeSimulationFile((earlier / "set.sim").string());
        if (c.folderUnder != nullptr) {
            std::filesystem::remove(earlier / ("set" + std::string(c.folderUnder)));
            std::filesystem::create_directory(earlier / ("set" + std::string(c.folderUnder)));
        }
        if (c.readOnlyOf != nullptr)
            std::filesystem::permissions(earlier / ("set" + std::string(c.readOnlyOf)),
                                         std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
        std::vector<std::string> before;
        for (const std::string& name : names) before.push_back(contents(earlier / name));

        std::unique_ptr<OutputFileFault> fault;
        if (c.faultOf != nullptr) fault = std::make_unique<OutputFileFault>(c.faultOf, c.faultWrite);
        std::unique_ptr<HeldFileFault> held;
        if (c.heldOf != nullptr) held = std::make_unique<HeldFileFault>(c.heldOf);
        const FileStatus written = makeExampleRun()->writeSimulationFile((earlier / "set.sim").string());
        if (fault) {
            EXPECT_TRUE(fault->used());
        }
        held.reset();
        const std::string failed = c.folderUnder != nullptr  ? c.folderUnder
                                   : c.faultOf != nullptr    ? c.faultOf
                                   : c.heldOf != nullptr     ? c.heldOf
                                   : c.readOnlyOf != nullptr ? c.readOnlyOf
                                                             : "";
        if (c.cause == nullptr) {
            EXPECT_TRUE(written.ok()) << written.message();
        } else {
            EXPECT_EQ(written.message(),
                      "cannot write the file " + (earlier / ("set" + failed)).string() + ": " + c.cause);
        }
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(contents(earlier / names[i]),
                      c.cause == nullptr ? readBytes(fresh / names[i]) : before[i])
                << names[i];
        EXPECT_EQ(namesIn(earlier.path()), names);
    }
}

// The six files of a set in `folder`, in the order of `names`: a folder's as "a folder".
std::vector<std::string> setContents(const std::filesystem::path& folder,
                                     const std::vector<std::string>& names) {
    std::vector<std::string> contents;
    for (const std::string& name : names)
        contents.push_back(std::filesystem::is_directory(folder / name) ? "a folder"
                                                                        : readBytes(folder / name));
    return contents;
}

std::vector<std::string> setNames() {
    std::vector<std::string> names;
    for (const char* extension : kSetExtensions) names.push_back("set" + std::string(extension));
    std::sort(names.begin(), names.end());
    return names;
}

// Whichever rename of the set's commit fails, the earlier set stays byte for byte and the line names
// the file whose rename failed; nothing else is left. The commit makes eighteen: the six earlier
// files moved aside (in the order the files were written, the simulation file first), the six new
// ones put in place (the simulation file last), the six moved ones removed; a removal that fails
// leaves the new set in place and that earlier file beside it, under a name that says what it is,
// which the write tells.
TEST(SolidSimulationFiles, AnyFailedRenameOfTheSetKeepsTheEarlierSet) {
    const std::vector<std::string> names = setNames();
    TestFolder fresh;
    ASSERT_TRUE(makeExampleRun()->writeSimulationFile((fresh / "set.sim").string()).ok());
    const std::vector<std::string> after = setContents(fresh.path(), names);
    const std::size_t files = names.size();
    int k = 1;
    for (;; ++k) {
        SCOPED_TRACE("rename " + std::to_string(k) + " fails");
        TestFolder earlier;
        ASSERT_TRUE(makeFilmExampleRun()->writeSimulationFile((earlier / "set.sim").string()).ok());
        const std::vector<std::string> before = setContents(earlier.path(), names);
        FileStatus written;
        int renames = 0;
        {
            OutputRenameFault fault({k});
            written = makeExampleRun()->writeSimulationFile((earlier / "set.sim").string());
            renames = fault.renames();
        }
        const std::size_t step = static_cast<std::size_t>(k - 1);
        const std::size_t index = step / files == 1 ? (step + 1) % files : step % files;
        const std::string renamed = "set" + std::string(kSetExtensions[index]);
        if (k > renames) {
            EXPECT_TRUE(written.ok()) << written.message();
            EXPECT_EQ(setContents(earlier.path(), names), after);
            EXPECT_EQ(namesIn(earlier.path()), names);
            break;
        }
        if (static_cast<std::size_t>(k) > 2 * files) {
            EXPECT_TRUE(written.ok()) << written.message();
            EXPECT_EQ(setContents(earlier.path(), names), after);
            const std::size_t i =
                static_cast<std::size_t>(std::find(names.begin(), names.end(), renamed) - names.begin());
            EXPECT_EQ(readBytes(earlier / (renamed + ".earlier")), before[i]);
            EXPECT_EQ(namesIn(earlier.path()).size(), files + 1);
            // The user is told, not only the debug log.
            EXPECT_NE(written.note().find((earlier / (renamed + ".earlier")).string()), std::string::npos)
                << written.note();
            continue;
        }
        EXPECT_EQ(written.message(), "cannot write the file " + (earlier / renamed).string() +
                                         ": Permission denied; every earlier file is as it was");
        EXPECT_EQ(setContents(earlier.path(), names), before);
        EXPECT_EQ(namesIn(earlier.path()), names);
    }
    EXPECT_EQ(k, 3 * static_cast<int>(files) + 1);
}

// Write Simulation over an earlier set moves each earlier file aside to the first name where nothing
// stands, not even a link that leads nowhere: what stands under "set.sam.earlier" (a file that a
// killed commit left, a folder, a link to a file, a link to nothing) is passed over and stays as it
// was, and the set is written. Where every such name is taken, the set is refused before anything
// moves, saying so.
TEST(SolidSimulationFiles, AnEarlierSetIsWrittenOverBesideWhatStandsUnderItsAsideNames) {
    enum class Standing { kFile, kFolder, kLinkToAFile, kDanglingLink, kEveryAsideName };
    const struct {
        const char* label;
        Standing standing;
    } cases[] = {
        {"a file", Standing::kFile},
        {"a folder", Standing::kFolder},
        {"a link to a file", Standing::kLinkToAFile},
        {"a link that leads nowhere", Standing::kDanglingLink},
        {"a file under every aside name", Standing::kEveryAsideName},
    };
    const std::vector<std::string> names = setNames();
    TestFolder fresh;
    ASSERT_TRUE(makeExampleRun()->writeSimulationFile((fresh / "set.sim").string()).ok());
    const std::vector<std::string> after = setContents(fresh.path(), names);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder earlier;
        ASSERT_TRUE(makeFilmExampleRun()->writeSimulationFile((earlier / "set.sim").string()).ok());
        const std::vector<std::string> before = setContents(earlier.path(), names);
        std::vector<std::string> standing;
        const std::filesystem::path aside = earlier / "set.sam.earlier";
        switch (c.standing) {
            case Standing::kFile:
                writeTextFile(aside, "left by a killed commit");
                break;
            case Standing::kFolder:
                std::filesystem::create_directory(aside);
                break;
            case Standing::kLinkToAFile:
                writeTextFile(earlier / "notes.txt", "my notes");
                std::filesystem::create_symlink("notes.txt", aside);
                standing.push_back("notes.txt");
                break;
            case Standing::kDanglingLink:
                std::filesystem::create_symlink("nowhere.sam", aside);
                break;
            case Standing::kEveryAsideName:
                for (int number = 1; number <= 100; ++number) {
                    const std::string name = asideNameOf("set.sam", number);
                    writeTextFile(earlier / name, "left by a killed commit");
                    standing.push_back(name);
                }
                break;
        }
        if (c.standing != Standing::kEveryAsideName) standing.push_back("set.sam.earlier");

        const FileStatus written = makeExampleRun()->writeSimulationFile((earlier / "set.sim").string());
        if (c.standing == Standing::kEveryAsideName) {
            EXPECT_EQ(written.message(), "cannot write the file " + (earlier / "set.sam").string() +
                                             ": every name to move it aside to is taken, " +
                                             (earlier / "set.sam.earlier").string() + " to " +
                                             (earlier / "set.sam.earlier-100").string() +
                                             ": remove those you no longer need; every earlier file is as it "
                                             "was");
            EXPECT_EQ(setContents(earlier.path(), names), before);
        } else {
            EXPECT_TRUE(written.ok()) << written.message();
            EXPECT_EQ(written.note(), "");
            EXPECT_EQ(setContents(earlier.path(), names), after);
        }
        switch (c.standing) {
            case Standing::kFile:
                EXPECT_EQ(readBytes(aside), "left by a killed commit");
                break;
            case Standing::kFolder:
                EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(aside)));
                break;
            case Standing::kLinkToAFile:
                EXPECT_EQ(std::filesystem::read_symlink(aside), "notes.txt");
                EXPECT_EQ(readBytes(earlier / "notes.txt"), "my notes");
                break;
            case Standing::kDanglingLink:
                EXPECT_EQ(std::filesystem::read_symlink(aside), "nowhere.sam");
                break;
            case Standing::kEveryAsideName:
                for (const std::string& name : standing)
                    EXPECT_EQ(readBytes(earlier / name), "left by a killed commit") << name;
                break;
        }
        std::vector<std::string> expected = names;
        expected.insert(expected.end(), standing.begin(), standing.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(earlier.path()), expected);
    }
}

// A set is stopped after each rename of its commit, as a process killed there would leave it (the
// earlier set was written from other settings): while any new file is not yet in place, the set's
// simulation file is not in place either, and a read is refused rather than taking a mix of new and
// earlier files (an earlier results selection missing reads as every result selected). Once the
// simulation file is in place, the set is the new one whole.
TEST(SolidSimulationFiles, ASetStoppedDuringItsCommitIsNeverReadAsAWhole) {
    const int files = static_cast<int>(setNames().size());
    for (int stop = 1; stop <= 2 * files; ++stop) {
        const bool whole = stop == 2 * files;
        SCOPED_TRACE("stopped after rename " + std::to_string(stop));
        TestFolder folder;
        const std::string path = (folder / "set.sim").string();
        ASSERT_TRUE(makeFilmExampleRun()->writeSimulationFile(path).ok());
        {
            OutputRenameStop stopped(stop + 1);
            makeExampleRun()->writeSimulationFile(path);
        }
        auto read = makeExampleRun();
        read->microscope.incidentEnergy_keV = 1.0;
        const FileStatus status = read->readSimulationFile(path);
        EXPECT_EQ(status.ok(), whole) << status.message();
        if (whole) {
            EXPECT_DOUBLE_EQ(read->microscope.incidentEnergy_keV, 20.0);
        }
    }
}

// A set's files are named by its simulation file's stem: a simulation file given the extension of
// one of them (on Windows in any case) would be that file too. The write is refused with that cause,
// and the earlier file of the name stays as it was.
TEST(SolidSimulationFiles, ASetNamedAsOneOfItsOwnFilesIsRefused) {
    const struct {
        const char* name;
        const char* kind;
    } cases[] = {{"x.sam", "specimen"}, {"x.par", "simulation-parameter"}, {"x.RP", "results-selection"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        writeTextFile(folder / c.name, "the user's earlier file\n");
        const FileStatus written = makeExampleRun()->writeSimulationFile((folder / c.name).string());
        EXPECT_EQ(written.message(), std::string("cannot write the simulation file ") + c.name +
                                         ": its name is that of the set's own " + c.kind +
                                         " file: give it another extension, such as .sim");
        EXPECT_EQ(readBytes(folder / c.name), "the user's earlier file\n");
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{c.name});
    }
}

// A set names its files after its simulation file, whatever that name begins or ends with: the six
// names read back as written (" set.sim" names " set.sam", not "set.sam", which may be another set's),
// and the set reads back from its own files, beside another set of the trimmed name. A set whose
// simulation file could not hold the names as themselves ("a=b.sim", whose "a=b.sam" would read back
// as "a") is refused before anything is written, saying why.
TEST(SolidSimulationFiles, EveryNameOfASetReadsBackAsWritten) {
    const struct {
        std::string set;
        std::string stem;     // of its files
        std::string refused;  // the line that the simulation file could not hold; empty: written
    } cases[] = {
        {" set.sim", " set", ""},
        {"  set.sim", "  set", ""},
        {"\tset.sim", "\tset", ""},
        {" set .sim", " set ", ""},
        {"set .sim", "set ", ""},
        {"set2.sim ", "set2", ""},
        {"a=b.sim", "", "specimen=a=b.sam"},
        {"a\nb.sim", "", "specimen=a\nb.sam"},
    };
    TestFolder folder;
    // A name read trimmed would read the files of this set, gold on silicon at 15 keV.
    ASSERT_TRUE(makeFilmExampleRun()->writeSimulationFile((folder / "set.sim").string()).ok());
    const std::vector<std::string> other = namesIn(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + escapeControlBytes(c.set) + "\"");
        const FileStatus written = makeExampleRun()->writeSimulationFile((folder / c.set).string());
        if (!c.refused.empty()) {
            EXPECT_EQ(written.message(), escapeControlBytes("cannot write the simulation file " + c.set +
                                                            ": the set's files take its name (" + c.refused +
                                                            "), and " + kUnwritableNameCause));
            EXPECT_EQ(namesIn(folder.path()), other);
            continue;
        }
        ASSERT_TRUE(written.ok()) << written.message();
        SolidSimulation read;
        const FileStatus status = read.readSimulationFile((folder / c.set).string());
        ASSERT_TRUE(status.ok()) << status.message();
        const SimulationOptions& names = read.simulationOptions;
        EXPECT_EQ(names.getSpecimenFilename(), c.stem + ".sam");
        EXPECT_EQ(names.getModelFilename(), c.stem + ".mdl");
        EXPECT_EQ(names.getMicroscopeFilename(), c.stem + ".mic");
        EXPECT_EQ(names.getParametersFilename(), c.stem + ".par");
        EXPECT_EQ(names.getMapFilename(), c.stem + ".mpp");
        EXPECT_EQ(names.getResultsFilename(), c.stem + ".rp");
        EXPECT_EQ(read.simulationParameters.getBaseFilename(), "bulk_cu_20kev");
        EXPECT_EQ(read.microscope.incidentEnergy_keV, 20.0);
        std::filesystem::remove(folder / c.set);
        for (const char* extension : kSetExtensions)
            if (std::string(extension) != ".sim") std::filesystem::remove(folder / (c.stem + extension));
        EXPECT_EQ(namesIn(folder.path()), other);
    }
}

// Names as long as a file system takes (250 bytes of the 255 of Linux) are written and written over:
// what the commit makes of them meanwhile is no longer than they are. Nothing is left beside the set.
TEST(SolidSimulationFiles, ASetOfLongNamesIsWrittenAndWrittenOver) {
    TestFolder folder;
    const std::string stem(246, 'n');
    const std::string path = (folder / (stem + ".sim")).string();
    ASSERT_TRUE(makeFilmExampleRun()->writeSimulationFile(path).ok());
    const FileStatus written = makeExampleRun()->writeSimulationFile(path);
    EXPECT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(written.note(), "");
    TestFolder fresh;
    ASSERT_TRUE(makeExampleRun()->writeSimulationFile((fresh / (stem + ".sim")).string()).ok());
    std::vector<std::string> names;
    for (const char* extension : kSetExtensions) names.push_back(stem + extension);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(setContents(folder.path(), names), setContents(fresh.path(), names));
    EXPECT_EQ(namesIn(folder.path()), names);
}

// An allocation that fails anywhere in the writing of a set (no memory left, inside a file's writer
// or around it) fails the set whole or not at all: the new set stands whole and the write says so, or
// the earlier set stays byte for byte and the line names a file of the set. Never a mix reported as
// success, and nothing is left beside the set.
TEST(SolidSimulationFiles, NoMemoryAnywhereInASetsWriteLeavesAMix) {
    // A small grid: the set's check estimates the run's memory, which takes long on a large one.
    RunSettings small;
    small.voxels = 8;
    small.baseFilename = "bulk";
    const std::vector<std::string> names = setNames();
    TestFolder fresh;
    ASSERT_TRUE(makeSimulation(small)->writeSimulationFile((fresh / "set.sim").string()).ok());
    const std::vector<std::string> after = setContents(fresh.path(), names);
    TestFolder earlier;
    ASSERT_TRUE(makeFilmExampleRun()->writeSimulationFile((earlier / "set.sim").string()).ok());
    const std::vector<std::string> before = setContents(earlier.path(), names);
    const std::unique_ptr<SolidSimulation> run = makeSimulation(small);
    const std::string path = (earlier / "set.sim").string();
    int refused = 0;
    long n = 1;
    for (;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        FileStatus written;
        bool used = false;
        {
            AllocationFailure failure(n);
            written = run->writeSimulationFile(path);
            used = failure.used();
        }
        const std::vector<std::string> contents = setContents(earlier.path(), names);
        if (!used) {
            EXPECT_TRUE(written.ok()) << written.message();
            EXPECT_EQ(contents, after);
            break;
        }
        if (written.ok()) {
            EXPECT_EQ(contents, after);
        } else {
            ++refused;
            EXPECT_EQ(contents, before) << written.message();
            // A file of the set, or the set as a whole when its commit had no memory to start.
            const bool namesAFile =
                written.message().rfind("cannot write the file " + (earlier / "set.").string(), 0) == 0;
            EXPECT_TRUE(namesAFile || written.message() ==
                                          "cannot write the simulation set " + path + ": not enough memory")
                << written.message();
            EXPECT_EQ(written.message().find("bad_alloc"), std::string::npos) << written.message();
        }
        EXPECT_EQ(namesIn(earlier.path()), names);
        for (std::size_t i = 0; i < names.size(); ++i) writeTextFile(earlier / names[i], before[i]);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(n, 100);
}

TEST(SolidSimulationFiles, BundledExampleReadsBackAndWritesBackByteIdentical) {
    auto run = std::make_unique<SolidSimulation>();
    const FileStatus read = run->readSimulationFile((examplesFolder() / "bulk_cu_20kev.sim").string());
    EXPECT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(run->microscope.incidentEnergy_keV, 20.0);
    ASSERT_EQ(run->specimen.getRegion(0).getNumberOfAtoms(), 1);
    EXPECT_EQ(run->specimen.getRegion(0).getAtom(0).getAtomicNumber(), 29.0);
    EXPECT_EQ(run->simulationParameters.numberElectrons, 1000u);
    EXPECT_EQ(run->simulationParameters.numberEnergyWindows, 64);
    EXPECT_EQ(run->simulationParameters.randomNumberSeed, 1);

    // Equal to the run the example was written from: both write the same set.
    expectWritesTheExample(*run, kExamples[0]);
}

TEST(SolidSimulationFiles, FilmExampleReadsBackAsGoldOnSilicon) {
    auto run = std::make_unique<SolidSimulation>();
    run->readSimulationFile((examplesFolder() / "au100nm_on_si_15kev.sim").string());
    EXPECT_EQ(run->microscope.incidentEnergy_keV, 15.0);
    ASSERT_EQ(run->specimen.getNumberOfRegions(), 2);
    EXPECT_EQ(run->specimen.getRegion(0).getAtom(0).getAtomicNumber(), 14.0);
    EXPECT_EQ(run->specimen.getRegion(1).getAtom(0).getAtomicNumber(), 79.0);
    const stcBox* film = run->specimen.getRegion(1).getVolume().getBox();
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->min.z, 0.0);
    EXPECT_EQ(film->max.z, 1000.0);

    expectWritesTheExample(*run, kExamples[1]);
}

TEST(SolidSimulationFiles, MissingSimulationFileChangesNothing) {
    auto run = makeExampleRun();
    TestFolder folder;
    EXPECT_EQ(run->readSimulationFile((folder / "absent.sim").string()).message(),
              "cannot read the simulation file absent.sim: no such file");
    EXPECT_EQ(run->specimen.getRegion(0).getNumberOfAtoms(), 1);
    EXPECT_EQ(run->simulationParameters.numberElectrons, 1000u);
}

// A set whose results-selection file is missing switches every computation on; the other files are
// still read.
TEST(SolidSimulationFiles, MissingResultsFileSelectsEveryResult) {
    TestFolder folder;
    auto writer = makeExampleRun();
    writer->resultsParameters.setComputeXrayPhirhoz(false);
    writer->writeSimulationFile((folder / "set.sim").string());
    std::filesystem::remove(folder / "set.rp");

    auto run = std::make_unique<SolidSimulation>();
    run->resultsParameters.setComputeXrayCharacteristic(false);
    EXPECT_TRUE(run->readSimulationFile((folder / "set.sim").string()).ok());
    EXPECT_TRUE(run->resultsParameters.isComputeXrayCharacteristic());
    EXPECT_TRUE(run->resultsParameters.isComputeXrayPhirhoz());
    EXPECT_EQ(run->simulationParameters.randomNumberSeed, 1);

    // A simulation file without a results line (older than 1.4.0) selects everything too.
    std::string sim = readBytes(folder / "set.sim");
    sim.erase(sim.find("results="));
    writeTextFile(folder / "set.sim", sim);
    run->resultsParameters.setComputeXrayCharacteristic(false);
    EXPECT_TRUE(run->readSimulationFile((folder / "set.sim").string()).ok());
    EXPECT_TRUE(run->resultsParameters.isComputeXrayCharacteristic());
}

// A run read from the example set simulates: the console's order of calls.
TEST(SolidSimulationFiles, ExampleRunsAfterReading) {
    TestFolder folder;
    auto run = std::make_unique<SolidSimulation>();
    run->readSimulationFile((examplesFolder() / "bulk_cu_20kev.sim").string());
    run->simulationParameters.setBaseFilename((folder / "bulk_cu_20kev").string());
    run->simulationParameters.numberElectrons = 20;
    run->simulationParameters.numberLayersX = run->simulationParameters.numberLayersY =
        run->simulationParameters.numberLayersZ = 16;
    ASSERT_TRUE(runAll(*run));
    EXPECT_EQ(run->getSimulatedElectronCount(), 20u);
}

// Every file of a set is still read after one fails; the first failure is the one returned, and a
// results-selection file that exists but does not read is one too.
TEST(SolidSimulationFiles, ReadReturnsTheFirstFailureAndReadsOn) {
    TestFolder folder;
    makeExampleRun()->writeSimulationFile((folder / "set.sim").string());
    writeTextFile(folder / "set.mdl", "Version=1.7.1\nAtomCollisionModel=x\n");
    writeTextFile(folder / "set.par", "Version=1.7.1\nElectronNbr=0\n");
    writeTextFile(folder / "set.rp", "Version=1.7.1\nComputeXrayPhirhoz=yes\n");
    auto run = std::make_unique<SolidSimulation>();
    EXPECT_EQ(run->readSimulationFile((folder / "set.sim").string()).message(),
              "cannot read the physical-model file set.mdl: AtomCollisionModel=x is not a whole number");
    EXPECT_EQ(run->microscope.incidentEnergy_keV, 20.0);  // read after the failure
    EXPECT_EQ(run->readSimulationParametersOptions((folder / "set.par").string()).message(),
              "cannot read the simulation-parameter file set.par: ElectronNbr=0 is not from 1 to 4294967295");
    EXPECT_EQ(run->readResultsParameters((folder / "set.rp").string()).message(),
              "cannot read the results-selection file set.rp: ComputeXrayPhirhoz=yes is not 0 or 1");
    // Missing or of the old format, it selects everything and is no failure.
    EXPECT_TRUE(run->readResultsParameters((folder / "absent.rp").string()).ok());
    writeTextFile(folder / "old.rp", "ComputeXrayPhirhoz=1\n");
    EXPECT_TRUE(run->readResultsParameters((folder / "old.rp").string()).ok());
}

// Every name of a simulation file must be a regular file of its own kind: a folder or a device there,
// the simulation file itself, or a file of another kind would otherwise run on defaults or never end.
TEST(SolidSimulationFiles, EveryNameMustBeARegularFileOfItsKind) {
    struct Case {
        const char* name;
        std::string key;  // its line in set.sim is replaced by key=value
        std::string value;
        std::string message;  // the end of the failure's line
    };
    std::vector<Case> cases = {
        {"results a folder", "results", "sub", "results-selection file sub: it is a folder, not a file"},
        {"specimen a folder", "specimen", "sub", "specimen file sub: it is a folder, not a file"},
        {"map a folder", "map", "sub", "map file sub: it is a folder, not a file"},
        {"parameters the simulation file", "parameters", "set.sim",
         "simulation file set.sim: it names itself as its simulation-parameter file (parameters=)"},
        {"results the simulation file", "results", "./set.sim",
         "simulation file set.sim: it names itself as its results-selection file (results=)"},
        {"model the microscope file", "model", "set.mic",
         "physical-model file set.mic: it holds no physical-model settings"},
        {"microscope the results file", "microscope", "set.rp",
         "microscope file set.rp: it holds no microscope settings"},
        {"specimen the parameter file", "specimen", "set.par",
         "specimen file set.par: it holds no specimen settings"},
        {"parameters the model file", "parameters", "set.mdl",
         "simulation-parameter file set.mdl: it holds no simulation-parameter settings"},
        {"results the specimen file", "results", "set.sam",
         "results-selection file set.sam: it holds no results-selection settings"},
    };
#ifdef __linux__
    for (const char* key : {"specimen", "model", "microscope", "parameters", "results", "map"})
        cases.push_back(
            {"a device", key, "/dev/zero", "it is not a regular file (a device, pipe or socket)"});
    cases.push_back({"a pipe", "microscope", "pipe", "it is not a regular file (a device, pipe or socket)"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.key);
        TestFolder folder;
        makeExampleRun()->writeSimulationFile((folder / "set.sim").string());
        std::filesystem::create_directory(folder / "sub");
#ifdef __linux__
        ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
#endif
        std::string sim = readBytes(folder / "set.sim");
        const std::size_t at = sim.find("\n" + c.key + "=") + 1;
        sim.replace(at, sim.find('\n', at) - at, c.key + "=" + c.value);
        writeTextFile(folder / "set.sim", sim);
        auto run = std::make_unique<SolidSimulation>();
        const std::string message = run->readSimulationFile((folder / "set.sim").string()).message();
        EXPECT_EQ(message.rfind("cannot read the ", 0), 0u) << message;
        EXPECT_GE(message.size(), c.message.size());
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.message.size())), c.message);
    }
}

// The results-selection file: one that holds no switch is a file of another kind, unless it is older
// than the switches; its lines may end in a carriage return alone.
TEST(SolidSimulationFiles, ResultsSelectionHoldsItsSwitchesOnLinesOfAnyEnd) {
    TestFolder folder;
    auto run = makeExampleRun();
    const auto path = folder / "set.rp";
    writeTextFile(path, "*****\nVersion=1.7.1\n");
    EXPECT_EQ(run->readResultsParameters(path.string()).message(),
              "cannot read the results-selection file set.rp: it holds no results-selection settings");
    writeTextFile(path, "*****\nVersion=1.3.0\n");
    EXPECT_TRUE(run->readResultsParameters(path.string()).ok());
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        const std::string e = end;
        writeTextFile(path, "*****" + e + "Version=1.7.1" + e + "ComputeXrayCharacteristic=1" + e +
                                "ComputeXrayBremsstrahlung=0" + e + "ComputeXrayPhirhoz=1" + e +
                                "ComputeXraySimulatedSpectrum=0" + e);
        ASSERT_TRUE(run->readResultsParameters(path.string()).ok());
        EXPECT_TRUE(run->resultsParameters.isComputeXrayCharacteristic());
        EXPECT_FALSE(run->resultsParameters.isComputeXrayBremsstrahlung());
        EXPECT_TRUE(run->resultsParameters.isComputeXrayPhirhoz());
        EXPECT_FALSE(run->resultsParameters.isComputeXraySimulatedSpectrum());
    }
}

// The whole set reads alike with line feeds, carriage returns and line feeds, or carriage returns
// alone, as editors of any system save it.
TEST(SolidSimulationFiles, TheExampleReadsAlikeWithEveryLineEnd) {
    for (const char* end : {"\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        TestFolder folder;
        for (const char* extension : kSetExtensions) {
            std::string text = readBytes(examplesFolder() / (std::string("bulk_cu_20kev") + extension));
            std::string converted;
            for (char c : text) converted += c == '\n' ? std::string(end) : std::string(1, c);
            writeTextFile(folder / (std::string("bulk_cu_20kev") + extension), converted);
        }
        auto run = std::make_unique<SolidSimulation>();
        ASSERT_TRUE(run->readSimulationFile((folder / "bulk_cu_20kev.sim").string()).ok());
        expectWritesTheExample(*run, kExamples[0]);
    }
}

}  // namespace
