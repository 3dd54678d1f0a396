// A file that another program holds open without sharing (as a spreadsheet or an editor holds what it
// opens) costs the user no set and no run: Write Simulation replaces an earlier set whole or not at
// all, a run whose earlier result file is held is refused before its first electron, and one held only
// once the run is under way keeps the run's file beside its name. A hold of a moment (a virus scanner
// looking at a file just written) is waited out. The holder is this test program started again, a
// Windows process of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dialogs/RunControlTestSupport.h"
#include "framework/HeldFile.h"

namespace {

const char* const kAdvice = " (close it in the program that holds it)";

// The names of the files that differ between two listings, in bytes or by standing in one only: a
// failure names them without printing the text of a large file.
std::vector<std::string> differences(const std::map<std::string, std::string>& now,
                                     const std::map<std::string, std::string>& earlier) {
    std::vector<std::string> names;
    for (const auto& [name, text] : now) {
        const auto it = earlier.find(name);
        if (it == earlier.end() || it->second != text) names.push_back(name);
    }
    for (const auto& [name, text] : earlier)
        if (now.count(name) == 0) names.push_back(name);
    return names;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class HeldFilesTest : public runcontroltest::RunControlTest {
  protected:
    // Every file of the folder with its bytes: what stands there, and nothing else (no temporary, no
    // file moved aside). Not while a file is held: it cannot be read then.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            found[entry.path().filename().string()] = readTextFile(entry.path());
        return found;
    }
    // File > Write Simulation, its dialog answered with `path`; the boxes it showed.
    std::vector<guitest::MessageBoxRecord> writeSimulationFromTheMenu(const std::string& path) {
        guitest::FileNameAnswers answers({path});
        guitest::DialogAnswerer answerer;
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_FILE_WRITE_SIMULATION, 0), 0);
        return answerer.boxes();
    }
    // Another set under the same name: another element, beam energy and electron count.
    void changeTheSet() {
        SolidSimulation& simulation = worker->simulation;
        Region& region = simulation.specimen.getRegion(0);
        region.removeElement(0);
        region.addElement(79, 1.0);
        region.update();
        simulation.microscope.incidentEnergy_keV = 15.0;
        simulation.simulationParameters.numberElectrons = 300;
    }
    // A spectrum run to its end; the boxes it showed.
    std::vector<guitest::MessageBoxRecord> run() {
        guitest::DialogAnswerer answerer;
        main->runSpectrumSimulation();
        EXPECT_TRUE(waitUntilIdle());
        return answerer.boxes();
    }
    static void expectNoBox(const std::vector<guitest::MessageBoxRecord>& boxes) {
        for (const guitest::MessageBoxRecord& box : boxes) ADD_FAILURE() << box.caption << ": " << box.text;
    }
    // A first run of the small film, whose results the run under test meets; its files. The next run
    // draws other numbers.
    std::map<std::string, std::string> earlierRun() {
        smallRun(20);
        expectNoBox(run());
        worker->simulation.simulationParameters.randomNumberSeed = 2;
        return files();
    }
};

// A file of the earlier set held open: one Write Error box names it and says what to do, and the
// earlier set stays byte for byte (none of its files replaced, though the others could be).
TEST_F(HeldFilesTest, WriteSimulationKeepsTheEarlierSetWhenOneOfItsFilesIsHeld) {
    smallRun(100);
    const std::string path = folder.base("set4.sim");
    ASSERT_TRUE(writeSimulationFromTheMenu(path).empty());
    const std::map<std::string, std::string> earlier = files();
    changeTheSet();
    std::vector<guitest::MessageBoxRecord> boxes;
    {
        guitest::HeldFile held(folder.base("set4.par"));
        ASSERT_TRUE(held.held()) << held.failure();
        boxes = writeSimulationFromTheMenu(path);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Write Error");
    const std::string& text = boxes[0].text;
    EXPECT_EQ(text.rfind("cannot write the file ", 0), 0u) << text;
    EXPECT_NE(text.find("set4.par: "), std::string::npos) << text;
    EXPECT_TRUE(endsWith(text, std::string(kAdvice) + "; every earlier file is as it was")) << text;
    EXPECT_EQ(differences(files(), earlier), std::vector<std::string>{});
}

// A read-only earlier file of the set (which Windows refuses to replace, though it lets it be moved)
// refuses Write Simulation before anything moves: one Write Error box names it and says why, without
// the advice for a held file, and the earlier set stays byte for byte with nothing beside it.
TEST_F(HeldFilesTest, WriteSimulationKeepsTheEarlierSetWhenOneOfItsFilesIsReadOnly) {
    smallRun(100);
    const std::string path = folder.base("set5.sim");
    ASSERT_TRUE(writeSimulationFromTheMenu(path).empty());
    const std::string readOnly = folder.base("set5.par");
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::map<std::string, std::string> earlier = files();
    changeTheSet();
    const std::vector<guitest::MessageBoxRecord> boxes = writeSimulationFromTheMenu(path);
    const std::map<std::string, std::string> after = files();
    // Whatever the write left read-only (also under another name) must not keep the next test's
    // fixture from emptying the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Write Error");
    const std::string& text = boxes[0].text;
    EXPECT_EQ(text.rfind("cannot write the file ", 0), 0u) << text;
    EXPECT_TRUE(endsWith(text, "set5.par: it is read-only; every earlier file is as it was")) << text;
    EXPECT_EQ(differences(after, earlier), std::vector<std::string>{});
}

// A run whose earlier result file is held open is refused at set-up, before its first electron, with
// the file and what to do; the earlier results stay byte for byte.
TEST_F(HeldFilesTest, ARunWhoseResultFileIsHeldIsRefusedBeforeItsFirstElectron) {
    const std::map<std::string, std::string> earlier = earlierRun();
    const std::string spectrum = folder.base("run_SimulatedSpectraSpecimen.csv");
    const std::uint32_t electrons = worker->simulation.getSimulatedElectronCount();
    guitest::DialogAnswerer answerer;
    {
        guitest::HeldFile held(spectrum);
        ASSERT_TRUE(held.held()) << held.failure();
        main->runSpectrumSimulation();
        ASSERT_TRUE(waitUntilIdle());
    }
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    const std::string& text = answerer.boxes()[0].text;
    EXPECT_EQ(
        text.rfind(
            "Couldn't setup simulation configuration:\ncannot replace the result file " + spectrum + ": ", 0),
        0u)
        << text;
    EXPECT_TRUE(endsWith(text, kAdvice)) << text;
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), electrons);
    EXPECT_EQ(differences(files(), earlier), std::vector<std::string>{});
}

// A result file taken by another program while the run computes refuses its replacement at the end:
// the earlier file stays, this run's is kept beside it, every other file is this run's, and the box
// says so.
TEST_F(HeldFilesTest, AResultFileHeldDuringTheRunIsKeptBesideItsName) {
    const std::map<std::string, std::string> earlier = earlierRun();
    const std::string spectrum = folder.base("run_SimulatedSpectraSpecimen.csv");
    worker->simulation.simulationParameters.numberElectrons = 2000;
    main->setElectronsPerTimeSlice(1);
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    ASSERT_TRUE(guitest::pumpUntil([&] { return worker->simulation.getSimulatedElectronCount() > 1; }));
    {
        guitest::HeldFile held(spectrum);
        ASSERT_TRUE(held.held()) << held.failure();
        ASSERT_TRUE(waitUntilIdle());
    }
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Write Error");
    const std::string kept = folder.base("run_SimulatedSpectraSpecimen.new.csv");
    const std::string& text = answerer.boxes()[0].text;
    EXPECT_EQ(
        text.rfind("The simulation ran, but its results were not all written: cannot write the result file " +
                       spectrum + ": ",
                   0),
        0u)
        << text;
    EXPECT_TRUE(endsWith(text, std::string(kAdvice) + "; the new file is kept as " + kept +
                                   ", every other result file is new"))
        << text;
    // The file held is as it was, the run's own is kept beside it, and the others are this run's.
    const std::vector<std::string> changed = differences(files(), earlier);
    const auto isChanged = [&changed](const char* name) {
        return std::find(changed.begin(), changed.end(), name) != changed.end();
    };
    EXPECT_FALSE(isChanged("run_SimulatedSpectraSpecimen.csv"));
    for (const char* name :
         {"run_SimulatedSpectraSpecimen.new.csv", "run_ElectronResults.dat",
          "run_SimulatedSpectraRegion_0.csv", "run_SpectraAtomEmittedDetectedLines_Region0.csv"})
        EXPECT_TRUE(isChanged(name)) << name;
    for (const std::string& name : changed)
        if (name != "run_SimulatedSpectraSpecimen.new.csv") EXPECT_EQ(earlier.count(name), 1u) << name;
}

// A hold of a moment (released 200 ms after it was taken) is waited out: Write Simulation replaces
// the set, and the run starts and writes its results, without a box.
TEST_F(HeldFilesTest, AMomentaryHoldIsWaitedOut) {
    smallRun(20);
    const std::string path = folder.base("set4.sim");
    ASSERT_TRUE(writeSimulationFromTheMenu(path).empty());
    expectNoBox(run());
    const std::map<std::string, std::string> earlier = files();
    changeTheSet();
    worker->simulation.simulationParameters.numberElectrons = 30;
    {
        guitest::HeldFile held(folder.base("set4.par"), 200);
        ASSERT_TRUE(held.held()) << held.failure();
        expectNoBox(writeSimulationFromTheMenu(path));
    }
    {
        guitest::HeldFile held(folder.base("run_SimulatedSpectraSpecimen.csv"), 200);
        ASSERT_TRUE(held.held()) << held.failure();
        expectNoBox(run());
    }
    // The new set and the new run's results stand, and nothing else.
    const std::vector<std::string> changed = differences(files(), earlier);
    for (const char* name : {"set4.sam", "set4.mic", "set4.par", "run_SimulatedSpectraSpecimen.csv"})
        EXPECT_NE(std::find(changed.begin(), changed.end(), name), changed.end()) << name;
    for (const std::string& name : changed) EXPECT_EQ(earlier.count(name), 1u) << name;
}

}  // namespace
