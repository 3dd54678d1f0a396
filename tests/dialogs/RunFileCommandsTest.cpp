// The File commands that read and write simulation sets: their dialogs, their folders and their failures.
#include <gtest/gtest.h>

#include "NeptuniumInCopper.h"
#include "RefusedInputs.h"
#include "dialogs/RunControlTestSupport.h"
#include "options/OptionsHelpers.h"
#include "results/SpecimenParameters.h"

namespace {

using runcontroltest::RunControlTest;
using FileCommandsTest = RunControlTest;

TEST_F(FileCommandsTest, CancelledFileCommandsSayWhatWasMissing) {
    struct Case {
        bool (QuillonDialog::*command)();
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {&QuillonDialog::readSimulationFile, "Select Simulation File to Read",
         "Can't get simulation parameters file name"},
        {&QuillonDialog::writeSimulationFile, "Select Simulation File to Write",
         "Can't get simulation File name"},
        {&QuillonDialog::readSpecimenParameters, "Select Sample File to Read", "Can't get sample file name"},
        {&QuillonDialog::writeSpecimenParameters, "Select Sample File to Write",
         "Can't get sample file name"},
        {&QuillonDialog::readMicroscopeParameters, "Select Microscope File to Read",
         "Can't get microscope file name"},
        {&QuillonDialog::writeMicroscopeParameters, "Select Microscope File to Write",
         "Can't get microscope file name"},
        {&QuillonDialog::readModelsParameters, "Select Physical Model File to Read",
         "Can't get physical model file name"},
        {&QuillonDialog::writeModelsParameters, "Select Physical Model File to Write",
         "Can't get physical model file name"},
        {&QuillonDialog::readSimulationParametersOptions, "Select Simulation Parameters File to Read",
         "Can't get simulation parameters file name"},
        {&QuillonDialog::writeSimulationParametersOptions, "Select Simulation Parameters File to Write",
         "Can't get simulation parameters file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        guitest::FileNameAnswers answers;  // every request cancelled
        guitest::DialogAnswerer answerer;
        EXPECT_FALSE((main->*c.command)());
        ASSERT_EQ(answers.requests().size(), 1u);
        EXPECT_EQ(answers.requests()[0].title, c.title);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
        EXPECT_EQ(answerer.boxes()[0].text, c.text);
    }
}

// The File commands share one file record: each opens in the folder of the file chosen last,
// whichever command chose it.
TEST_F(FileCommandsTest, TwoCommandsInARowOpenInTheFolderChosenLast) {
    smallRun(100);
    std::filesystem::create_directories(folder.path + "/first");
    std::filesystem::create_directories(folder.path + "/second");
    guitest::FileNameAnswers answers(
        {folder.path + "/first/film.sam", folder.path + "/second/beam.mic", folder.path + "/first/film.sam"});
    EXPECT_TRUE(main->writeSpecimenParameters());
    EXPECT_TRUE(main->writeMicroscopeParameters());
    EXPECT_TRUE(main->readSpecimenParameters());
    ASSERT_EQ(answers.requests().size(), 3u);
    const auto folderOf = [](const std::string& path) {
        char full[MAX_PATH] = "";
        GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
        return std::string(full);
    };
    const auto opened = [&](size_t i) {
        std::string directory = folderOf(answers.requests()[i].initialDirectory);
        if (!directory.empty() && directory.back() == '\\') directory.pop_back();
        return directory;
    };
    EXPECT_EQ(opened(1), folderOf(folder.path + "/first"));
    EXPECT_EQ(opened(2), folderOf(folder.path + "/second"));
}

TEST_F(FileCommandsTest, ReadAndWriteASimulationSet) {
    smallRun(100);
    SimulationParameters& p = worker->simulation.simulationParameters;
    p.numberLayersX = 64;
    p.numberLayersY = 32;
    p.numberLayersZ = 128;
    // The command writes the same six files as the engine's own writer.
    std::filesystem::create_directories(folder.path + "/engine");
    std::filesystem::create_directories(folder.path + "/gui");
    worker->simulation.writeSimulationFile(folder.path + "/engine/set.sim");
    {
        guitest::FileNameAnswers answers({folder.path + "/gui/set.sim"});
        EXPECT_TRUE(main->writeSimulationFile());
    }
    for (const char* extension : {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"}) {
        SCOPED_TRACE(extension);
        const std::string engine = readTextFile(folder.path + "/engine/set" + extension);
        EXPECT_FALSE(engine.empty());
        EXPECT_EQ(readTextFile(folder.path + "/gui/set" + extension), engine);
    }

    p.numberLayersX = p.numberLayersY = p.numberLayersZ = 8;
    guitest::FileNameAnswers answers({folder.path + "/gui/set.sim"});
    EXPECT_TRUE(main->readSimulationFile());
    EXPECT_EQ(p.numberLayersY, 32);
    EXPECT_EQ(main->getDisplayDefinitionLimit(), 32);
}

// A set saved as " set.sim" names its files after it, " set.sam" ..., and Read Simulation reads them
// back, not those of the set "set.sim" beside it. A set named "a=b.sim", whose files' names its
// simulation file could not hold as themselves, is refused by a box that says why, and nothing is
// written.
TEST_F(FileCommandsTest, WriteAndReadSimulationOfASetNamedWithABlankFirst) {
    smallRun(100);
    SimulationParameters& p = worker->simulation.simulationParameters;
    p.numberLayersY = 16;
    ASSERT_TRUE(answerFileCommand(&QuillonDialog::writeSimulationFile, folder.base("set.sim")).empty());
    p.numberLayersY = 32;
    ASSERT_TRUE(answerFileCommand(&QuillonDialog::writeSimulationFile, folder.base(" set.sim")).empty());
    const std::string sim = readTextFile(folder.base(" set.sim"));
    EXPECT_NE(sim.find("\nspecimen=./ set.sam\n"), std::string::npos) << sim;
    p.numberLayersY = 8;
    EXPECT_TRUE(answerFileCommand(&QuillonDialog::readSimulationFile, folder.base(" set.sim")).empty());
    EXPECT_EQ(p.numberLayersY, 32);
    EXPECT_EQ(worker->simulation.simulationOptions.getParametersFilename(), " set.par");

    const std::vector<std::string> before = namesIn(folder.path);
    const std::vector<guitest::MessageBoxRecord> boxes =
        answerFileCommand(&QuillonDialog::writeSimulationFile, folder.base("a=b.sim"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Write Error");
    EXPECT_EQ(boxes[0].text,
              std::string("cannot write the simulation file a=b.sim: the set's files take its name "
                          "(specimen=a=b.sam), and ") +
                  kUnwritableNameCause);
    EXPECT_EQ(namesIn(folder.path), before);
}

// A read that fails replaces nothing: the set written afterwards is the set written before, file for
// file, whatever kind of read failed and however far it got.
TEST_F(FileCommandsTest, AFailedReadLeavesEverySettingAsItWas) {
    smallRun(100);
    SolidSimulation& simulation = worker->simulation;
    const auto writeSet = [&](const std::string& name) {
        std::filesystem::create_directories(folder.path + "/" + name);
        simulation.writeSimulationFile(folder.path + "/" + name + "/set.sim");
    };
    const auto setFile = [&](const std::string& name, const char* extension) {
        return folder.path + "/" + name + "/set" + extension;
    };
    // A good set read first, so that its file names are the ones kept, then the user's own edits.
    writeSet("good");
    {
        guitest::FileNameAnswers answers({setFile("good", ".sim")});
        ASSERT_TRUE(main->readSimulationFile());
    }
    simulation.microscope.incidentEnergy_keV = 12.5;
    simulation.simulationParameters.numberElectrons = 321;
    simulation.specimen.getRegion(0).setUseUserDensity(true);
    simulation.specimen.getRegion(0).setUserDensity_g_cm3(7.5);
    writeSet("before");

    const std::string goodSpecimen = readTextFile(setFile("good", ".sam"));
    const std::string cutSpecimen =
        goodSpecimen.substr(0, goodSpecimen.find("NumberElements=1\n") + std::strlen("NumberElements=1\n"));
    ASSERT_LT(cutSpecimen.size(), goodSpecimen.size());
    // A whole file of a specimen without elements, which no run takes.
    std::string emptySpecimen = goodSpecimen;
    const size_t elements = emptySpecimen.find("NumberElements=1\n");
    emptySpecimen.replace(elements, emptySpecimen.find("UserDefinedMassDensity") - elements,
                          "NumberElements=0\n");
    struct Case {
        const char* name;
        bool (QuillonDialog::*command)();
        const char* read;  // the extension of the file read
        std::function<void(const std::string&)> spoil;
        const char* said;
    };
    const Case cases[] = {
        {"set without its microscope file", &QuillonDialog::readSimulationFile, ".sim",
         [&](const std::string& set) { std::filesystem::remove(setFile(set, ".mic")); }, "set.mic"},
        {"set that names no microscope file", &QuillonDialog::readSimulationFile, ".sim",
         [&](const std::string& set) {
             std::string names = readTextFile(setFile(set, ".sim"));
             names.erase(names.find("microscope=set.mic\n"), std::strlen("microscope=set.mic\n"));
             writeTextFile(setFile(set, ".sim"), names);
         },
         "it names no microscope file"},
        {"set with a specimen cut short", &QuillonDialog::readSimulationFile, ".sim",
         [&](const std::string& set) { writeTextFile(setFile(set, ".sam"), cutSpecimen); },
         "cannot read the specimen file set.sam"},
        {"specimen cut short", &QuillonDialog::readSpecimenParameters, ".sam",
         [&](const std::string& set) { writeTextFile(setFile(set, ".sam"), cutSpecimen); },
         "cannot read the specimen file set.sam"},
        {"set with a specimen without elements", &QuillonDialog::readSimulationFile, ".sim",
         [&](const std::string& set) { writeTextFile(setFile(set, ".sam"), emptySpecimen); },
         "set.sam: no region of the specimen has elements"},
        {"specimen without elements", &QuillonDialog::readSpecimenParameters, ".sam",
         [&](const std::string& set) { writeTextFile(setFile(set, ".sam"), emptySpecimen); },
         "set.sam: no region of the specimen has elements"},
        {"microscope", &QuillonDialog::readMicroscopeParameters, ".mic",
         [&](const std::string& set) {
             writeTextFile(setFile(set, ".mic"), "Version=1.7.1\nBeamEnergy=abc\n");
         },
         "BeamEnergy=abc"},
        {"model", &QuillonDialog::readModelsParameters, ".mdl",
         [&](const std::string& set) {
             writeTextFile(setFile(set, ".mdl"), "Version=1.7.1\nAtomCollisionModel=abc\n");
         },
         "set.mdl"},
        {"parameters", &QuillonDialog::readSimulationParametersOptions, ".par",
         [&](const std::string& set) {
             writeTextFile(setFile(set, ".par"), "Version=1.7.1\nElectronNbr=abc\n");
         },
         "set.par"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string set = "spoilt" + std::to_string(index++);
        std::filesystem::create_directories(folder.path + "/" + set);
        for (const char* extension : {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"})
            std::filesystem::copy_file(setFile("good", extension), setFile(set, extension));
        c.spoil(set);
        {
            guitest::FileNameAnswers answers({setFile(set, c.read)});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE((main->*c.command)());
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
            EXPECT_NE(answerer.boxes()[0].text.find(c.said), std::string::npos) << answerer.boxes()[0].text;
        }
        writeSet("after");
        for (const char* extension : {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"}) {
            SCOPED_TRACE(extension);
            EXPECT_EQ(readTextFile(setFile("after", extension)), readTextFile(setFile("before", extension)));
        }
        EXPECT_EQ(simulation.simulationOptions.getMicroscopeFilename(), "set.mic");
    }
}

// A read that fails has changed nothing, so it drops nothing: after a finished run and after a
// stopped one, a failed read of each kind leaves the spectrum view bound with its image window, the
// map view's scan, and Continue offered after the stopped run.
TEST_F(FileCommandsTest, AFailedReadDropsNoResults) {
    smallRun(5);
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    ASSERT_NE(spectrum, nullptr);
    ASSERT_NE(map, nullptr);
    MapParameters& grid = map->getResults().parameters;
    grid.numberPositionsX = 2;
    grid.numberPositionsY = 1;
    main->runMapSimulation();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(map->getResults().isScanComplete());

    // A set whose microscope file is gone, and files of each kind that cannot be read.
    const std::string set = folder.path + "/set";
    std::filesystem::create_directories(set);
    worker->simulation.writeSimulationFile(set + "/set.sim");
    const std::string goodSpecimen = readTextFile(set + "/set.sam");
    std::filesystem::remove(set + "/set.mic");
    writeTextFile(folder.base("cut.sam"), goodSpecimen.substr(0, goodSpecimen.find("NumberElements=1\n") +
                                                                     std::strlen("NumberElements=1\n")));
    writeTextFile(folder.base("bad.mic"), "Version=1.7.1\nBeamEnergy=abc\n");
    writeTextFile(folder.base("bad.mdl"), "Version=1.7.1\nAtomCollisionModel=abc\n");
    writeTextFile(folder.base("bad.par"), "Version=1.7.1\nElectronNbr=abc\n");
    struct Read {
        bool (QuillonDialog::*command)();
        std::string path;
    };
    const Read reads[] = {
        {&QuillonDialog::readSimulationFile, set + "/set.sim"},
        {&QuillonDialog::readSpecimenParameters, folder.base("cut.sam")},
        {&QuillonDialog::readMicroscopeParameters, folder.base("bad.mic")},
        {&QuillonDialog::readModelsParameters, folder.base("bad.mdl")},
        {&QuillonDialog::readSimulationParametersOptions, folder.base("bad.par")},
    };
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped run" : "finished run");
        worker->simulation.simulationParameters.numberElectrons = stopped ? 3000 : 50;
        ASSERT_NO_FATAL_FAILURE(endRunWithItsGraphOpen(stopped));
        for (const Read& read : reads) {
            SCOPED_TRACE(read.path);
            const std::vector<guitest::MessageBoxRecord> boxes = answerFileCommand(read.command, read.path);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Read Error");
            EXPECT_TRUE(guitest::pumpPosted());  // a refresh, had the command posted one
            EXPECT_TRUE(spectrum->isBound());
            EXPECT_NE(spectrum->getImageWindow(), nullptr);
            EXPECT_TRUE(map->getResults().isScanComplete());
            EXPECT_EQ(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)) != FALSE, stopped);
        }
    }
}

// Read Simulation refuses what the console refuses, in the console's words (a run that set-up would
// refuse, in set-up's), and keeps every setting as it was.
TEST_F(FileCommandsTest, ReadSimulationRefusesWhatTheConsoleRefuses) {
    smallRun(100);
    SolidSimulation& simulation = worker->simulation;
    const MACSOURCE processMac = getMacModel();
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
    simulation.simulationParameters.setEnergyChannelWidth_eV(5.0);
    const auto setFile = [&](const std::string& name, const std::string& extension) {
        return folder.path + "/" + name + "/set." + extension;
    };
    const auto writeSet = [&](const std::string& name) {
        std::filesystem::create_directories(folder.path + "/" + name);
        simulation.writeSimulationFile(setFile(name, "sim"));
    };
    writeSet("good");
    {
        guitest::FileNameAnswers answers({setFile("good", "sim")});
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(main->readSimulationFile());
        ASSERT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    }
    writeSet("before");
    const char* const extensions[] = {"sim", "sam", "mdl", "mic", "par", "rp"};
    int index = 0;
    for (const RefusedInput& input : refusedInputs()) {
        SCOPED_TRACE(input.name);
        const std::string set = "refused" + std::to_string(index++);
        std::filesystem::create_directories(folder.path + "/" + set);
        for (const char* extension : extensions)
            std::filesystem::copy_file(setFile("good", extension), setFile(set, extension));
        const std::string file = setFile(set, input.extension);
        if (input.key.empty()) {
            writeTextFile(file, input.value);
        } else {
            std::string text = readTextFile(file);
            const std::size_t at = text.find("\n" + input.key + "=");
            ASSERT_NE(at, std::string::npos);
            text.replace(at + 1, text.find('\n', at + 1) - at - 1, input.key + "=" + input.value);
            writeTextFile(file, text);
        }
        {
            guitest::FileNameAnswers answers({setFile(set, "sim")});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE(main->readSimulationFile());
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
            EXPECT_EQ(answerer.boxes()[0].text,
                      refusalLine(input, "set", "cannot read the simulation file set.sim: "));
        }
        writeSet("after");
        for (const char* extension : extensions) {
            SCOPED_TRACE(extension);
            EXPECT_EQ(readTextFile(setFile("after", extension)), readTextFile(setFile("before", extension)));
        }
    }
    setMacModel(processMac);
}

// Geometry below the sample file's six decimals, as the Specimen Settings take it, comes back from
// Write Sample File and Read Sample File as it was, and runs: six decimals would have written the
// film 1e-7 A thick as one without extent, which set-up refuses, and the sphere's radius as 0, which
// the reader refuses.
TEST_F(FileCommandsTest, WriteAndReadSampleFileKeepGeometryBelowTheDecimals) {
    smallRun(20);
    Specimen& specimen = worker->simulation.specimen;
    specimen.addRegions(2);
    Region& film = specimen.getRegion(1);
    film.addElement(79, 1.0);
    film.getVolume().getBox()->min = {-1e10, -1e10, 0.0};
    film.getVolume().getBox()->max = {1e10, 1e10, 1e-7};
    film.update();
    Region& grain = specimen.getRegion(2);
    grain.addElement(26, 1.0);
    grain.getVolume().setVolumeType(qelVolumeConvex::kSphere);
    grain.getVolume().getSphere()->centre = {0.0, 0.0, 250.0};
    grain.getVolume().getSphere()->radius = 1e-7;
    grain.update();
    Specimen saved(1);
    saved.copy(specimen);
    {
        guitest::FileNameAnswers answers({folder.base("film.sam")});
        guitest::DialogAnswerer answerer;
        EXPECT_TRUE(main->writeSpecimenParameters());
        EXPECT_TRUE(answerer.boxes().empty());
    }
    EXPECT_NE(
        readTextFile(folder.base("film.sam")).find("\nRegionParameters=0.000000 0.000000 250.000000 1e-07\n"),
        std::string::npos);
    specimen.clearRegions();
    {
        guitest::FileNameAnswers answers({folder.base("film.sam")});
        guitest::DialogAnswerer answerer;
        EXPECT_TRUE(main->readSpecimenParameters());
        EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    }
    EXPECT_TRUE(SpecimenParameters::haveSameSettings(specimen, saved));
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 20u);
}

// A file that cannot be read or written is named to the user; the command still counts as done, and a
// read still makes Continue unavailable.
TEST_F(FileCommandsTest, FileCommandsShowTheEnginesFailure) {
    smallRun(10);
    const std::string bad = folder.base("bad.mic");
    std::ofstream(bad) << "BeamEnergy=abc\n";
    struct Case {
        bool (QuillonDialog::*command)();
        std::string path;
        const char* caption;
        const char* named;
    };
    const Case cases[] = {
        {&QuillonDialog::readMicroscopeParameters, bad, "Read Error", "bad.mic"},
        {&QuillonDialog::readSimulationFile, folder.base("none.sim"), "Read Error", "none.sim"},
        {&QuillonDialog::writeSpecimenParameters, folder.path + "/missing/film.sam", "Write Error",
         "film.sam"},
        {&QuillonDialog::writeSimulationFile, folder.path + "/missing/set.sim", "Write Error", "set.sim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<guitest::MessageBoxRecord> boxes = answerFileCommand(c.command, c.path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_NE(boxes[0].text.find(c.named), std::string::npos) << boxes[0].text;
    }
    guitest::FileNameAnswers answers({folder.base("good.sam")});
    guitest::DialogAnswerer answerer;
    EXPECT_TRUE(main->writeSpecimenParameters());
    EXPECT_TRUE(answerer.boxes().empty());
}

// Write Sample File writes no specimen that Read Sample File and Run refuse: one in which no region
// has an element (as the program starts, or as "Clear" on every region leaves it) is refused, the cause
// named, and nothing is written: no file, or the earlier file of the name as it was.
TEST_F(FileCommandsTest, WriteSampleFileRefusesASpecimenWithoutElements) {
    Specimen& specimen = worker->simulation.specimen;
    specimen.clearRegions();
    specimen.addRegions(1);
    const std::string path = folder.base("empty.sam");
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "a new file");
        if (earlier) writeTextFile(path, "earlier file");
        const std::vector<guitest::MessageBoxRecord> boxes =
            answerFileCommand(&QuillonDialog::writeSpecimenParameters, path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Write Error");
        EXPECT_EQ(boxes[0].text.rfind("cannot write the file ", 0), 0u) << boxes[0].text;
        const std::string cause = "empty.sam: no region of the specimen has elements";
        EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - std::min(boxes[0].text.size(), cause.size())),
                  cause);
        EXPECT_EQ(std::filesystem::exists(path), earlier);
        EXPECT_EQ(earlier ? readTextFile(path) : "", earlier ? "earlier file" : "");
    }
}

// Write Simulation writes no set that Read Simulation or Run would refuse: not a specimen without
// elements (whose sample file alone the writer refused, after the other five files were written), nor
// neptunium with Chantler's absorption data taken from a physical-model file (which a single read
// takes, as it should). The box names the settings and the cause, and nothing is written: no file in
// an empty folder, and an earlier set of the name stays byte for byte.
TEST_F(FileCommandsTest, WriteSimulationWritesNoSetThatWouldNotReadBack) {
    const MACSOURCE processMac = getMacModel();
    const std::string chantler = folder.base("chantler.mdl");
    const struct {
        const char* name;
        std::function<void(SolidSimulation&)> spoil;
        const char* cause;
    } cases[] = {
        {"no region with elements",
         [](SolidSimulation& s) {
             s.specimen.clearRegions();
             s.specimen.addRegions(1);
         },
         "the specimen settings: no region of the specimen has elements"},
        {"neptunium, then Chantler's data read",
         [&](SolidSimulation& s) {
             holdNeptunium(s.specimen.getRegion(0), true);
             s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
             s.writeModelsParameters(chantler);
             s.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichParameters);
             ASSERT_EQ(s.findSetupProblem().cause, "");
             EXPECT_TRUE(answerFileCommand(&QuillonDialog::readModelsParameters, chantler).empty());
             EXPECT_EQ(s.physicalModel.getXRayMassAbsorptionCoefficientModel(), kMacSourceChantler2005);
         },
         "the specimen settings and the physical-model settings: region 0: AtomicNumber=93 is beyond the "
         "absorption data of XRayMassAbsorptionCoefficientModel=3 (elements 1 to 92)"},
    };
    const char* const extensions[] = {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smallRun(10);
        SolidSimulation& simulation = worker->simulation;
        const std::string empty = folder.path + "/empty";
        const std::string earlier = folder.path + "/earlier";
        for (const std::string& set : {empty, earlier}) {
            std::filesystem::remove_all(set);
            std::filesystem::create_directories(set);
        }
        ASSERT_TRUE(answerFileCommand(&QuillonDialog::writeSimulationFile, earlier + "/np.sim").empty());
        std::vector<std::string> before;
        for (const char* extension : extensions) before.push_back(readTextFile(earlier + "/np" + extension));
        // Settings of its own in every file that a write would replace.
        smallRun(20);
        simulation.microscope.incidentEnergy_keV = 15.0;
        simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichParameters);
        simulation.resultsParameters.setComputeXrayPhirhoz(false);

        ASSERT_NO_FATAL_FAILURE(c.spoil(simulation));
        for (const std::string& set : {empty, earlier}) {
            const std::vector<guitest::MessageBoxRecord> boxes =
                answerFileCommand(&QuillonDialog::writeSimulationFile, set + "/np.sim");
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Write Error");
            EXPECT_EQ(boxes[0].text, std::string("cannot write the simulation file np.sim: ") + c.cause);
        }
        EXPECT_TRUE(std::filesystem::is_empty(empty));
        for (size_t i = 0; i < std::size(extensions); ++i)
            EXPECT_EQ(readTextFile(earlier + "/np" + extensions[i]), before[i]) << extensions[i];
    }
    setMacModel(processMac);
}

}  // namespace
