// The Settings commands: the dialogs they open on the simulation, and what they take from a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "NeptuniumInCopper.h"
#include "Platform.h"
#include "TestFiles.h"
#include "dialogs/RunControlTestSupport.h"

namespace {

using runcontroltest::RunControlTest;

class SettingsCommandsTest : public RunControlTest {
  protected:
    // A spectrum run started now runs its `electrons` and writes every result, without a box.
    void expectARunToItsEnd(std::uint32_t electrons) {
        guitest::DialogAnswerer answerer;
        main->runSpectrumSimulation();
        ASSERT_TRUE(waitUntilIdle());
        for (const guitest::MessageBoxRecord& box : answerer.boxes()) ADD_FAILURE() << box.text;
        EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), electrons);
        EXPECT_TRUE(worker->getWriteStatus().ok()) << worker->getWriteStatus().message();
    }
};

// Copper under a gold film 10 nm thick across the whole specimen, its region 1.
void coverCopperWithGold(Specimen& specimen) {
    specimen.clearRegions();
    specimen.getRegion(0).addElement(29, 1.0);
    specimen.getRegion(0).update();
    specimen.addRegions(1);
    Region& gold = specimen.getRegion(1);
    gold.addElement(79, 1.0);
    gold.getVolume().getBox()->min = {-1e10, -1e10, 0.0};
    gold.getVolume().getBox()->max = {1e10, 1e10, 100.0};
    gold.update();
}

TEST_F(SettingsCommandsTest, EmptySpecimenAsksForTheSettingsInTurn) {
    std::vector<std::string>* opened = new std::vector<std::string>;
    static std::vector<std::string>* log = nullptr;
    log = opened;
    openSpecimenSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        log->push_back("specimen");
        return true;
    };
    openMicroscopeSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        log->push_back("microscope");
        return false;
    };
    openModelSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        log->push_back("model");
        return true;
    };
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(*opened, (std::vector<std::string>{"specimen", "microscope"}));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    EXPECT_EQ(
        answerer.boxes()[0].text,
        "Couldn't setup simulation configuration:\nthe specimen settings: no region of the specimen has "
        "elements");
    EXPECT_FALSE(worker->everStarted);
    EXPECT_EQ(statusText(), "Idle");
    delete opened;
}

// The texts typed into a row's cell in turn: the texts of the boxes the edits showed.
std::vector<std::string> boxesOfEdits(qelListView& list, int row, std::initializer_list<const char*> texts) {
    guitest::DialogAnswerer answerer;
    for (const char* text : texts) settingstest::editCell(list, row, text);
    std::vector<std::string> shown;
    for (const guitest::MessageBoxRecord& box : answerer.boxes()) shown.push_back(box.text);
    return shown;
}

// Absorption data `mac` picked in the Model dialog, then OK: the texts of the boxes it showed.
std::vector<std::string> okWithAbsorptionData(qelModelDlg& dialog, MACSOURCE mac) {
    guitest::DialogAnswerer answerer;
    settingstest::pickChoice(dialog.getList(), qelModelDlg::kRowMac, mac);
    settingstest::pressButton(dialog.getWindow(), IDOK);
    std::vector<std::string> texts;
    for (const guitest::MessageBoxRecord& box : answerer.boxes()) texts.push_back(box.text);
    return texts;
}

// Neptunium in smallRun's copper, and the one absorption data that cover it.
void addNeptuniumWithItsAbsorptionData(SolidSimulation& simulation) {
    holdNeptunium(simulation.specimen.getRegion(0), true);
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichParameters);
}

// The settings dialog that a Settings command opens modally, found by its caption from inside its
// loop; `edit` runs on it, then OK, or the button that `edit` leaves in `*button`.
template <class Dialog>
void answerSettingsDialog(const char* caption, std::function<void(Dialog&)> edit, bool* seen,
                          const int* button = nullptr) {
    fwtest::runFromMessageLoop([caption, edit, seen, button] {
        HWND window = FindWindowA(nullptr, caption);
        auto* dialog = window != nullptr ? dynamic_cast<Dialog*>(getDialogObject(window)) : nullptr;
        if (dialog == nullptr) return;
        *seen = true;
        edit(*dialog);
        settingstest::pressButton(window, button != nullptr ? *button : IDOK);
    });
}

// Specimen Settings opened by its command on the main window `window`, `edit` on it, then OK: the
// boxes that the edits and OK showed (none: OK took it; else the dialog is cancelled).
std::vector<guitest::MessageBoxRecord> okInSpecimenSettings(
    HWND window, const std::function<void(qelSpecimenDlg&)>& edit) {
    std::vector<guitest::MessageBoxRecord> boxes;
    bool seen = false;
    int button = IDOK;
    answerSettingsDialog<qelSpecimenDlg>(
        "Specimen Settings",
        [&](qelSpecimenDlg& d) {
            guitest::DialogAnswerer answerer;
            edit(d);
            settingstest::pressButton(d.getWindow(), IDOK);
            boxes = answerer.boxes();
            if (!boxes.empty()) button = IDCANCEL;  // refused: the dialog is still open
        },
        &seen, &button);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SPECIMEN, 0), 0);
    EXPECT_TRUE(seen);
    return boxes;
}

TEST_F(SettingsCommandsTest, SettingsCommandsOpenTheDialogsOnTheSimulation) {
    SolidSimulation& simulation = worker->simulation;
    const MACSOURCE processMac = getMacModel();
    bool seen = false;
    answerSettingsDialog<qelMicroscopeDlg>(
        "Microscope Settings", [](qelMicroscopeDlg& d) { settingstest::editCell(d.getList(), 1, "15"); },
        &seen);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_MICROSCOPE, 0), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 15.0);

    seen = false;
    answerSettingsDialog<qelModelDlg>(
        "Physical Model Settings", [](qelModelDlg& d) { settingstest::pickChoice(d.getList(), 6, 2); },
        &seen);
    clickStatus(IDC_STATUS_MODEL);
    EXPECT_TRUE(seen);
    EXPECT_EQ(simulation.physicalModel.getAtomModels().getCollisionModel().getModel(), 2);
    setMacModel(processMac);

    seen = false;
    answerSettingsDialog<qelSimulationDlg>(
        "Simulation Settings", [](qelSimulationDlg& d) { settingstest::editCell(d.getList(), 1, "200"); },
        &seen);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SIMULATION, 0), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(simulation.simulationParameters.numberElectrons, 200u);
}

// The run's microscope takes only the beam energies the run takes: up to the top of its absorption
// data, and no more channels than a spectrum holds.
TEST_F(SettingsCommandsTest, MicroscopeSettingsTakeTheRunsEnergyLimits) {
    smallRun(10);
    SolidSimulation& simulation = worker->simulation;
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHenke);
    simulation.simulationParameters.energyChannelWidth_eV = 0.4;
    std::vector<std::string> boxes;
    bool seen = false;
    answerSettingsDialog<qelMicroscopeDlg>(
        "Microscope Settings",
        [&](qelMicroscopeDlg& d) {
            boxes = boxesOfEdits(d.getList(), 1, {"30.5", "30"});
            settingstest::editCell(d.getList(), 1, "26");
        },
        &seen);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_MICROSCOPE, 0), 0);
    EXPECT_TRUE(seen);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Beam Energy must be in [0.001, 30]");
    EXPECT_EQ(
        boxes[1],
        "Beam Energy gives 75000 channels of the run's 0.4 eV; the channel count must be in [1, 65536]");
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 26.0);
    // What OK took, the run takes.
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 10u);
}

// The channel width that Simulation Settings takes is the one set-up takes, with the beam energy the
// microscope has now, not the one of the last run.
TEST_F(SettingsCommandsTest, SimulationSettingsTakeTheChannelWidthsOfTheCurrentBeamEnergy) {
    smallRun(10);
    SolidSimulation& simulation = worker->simulation;
    const MACSOURCE processMac = getMacModel();
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
    // The last run was at 20 keV: its spectrum's maximum stays there.
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(simulation.simulationParameters.getMaximumEnergy_keV(), 20.0);
    const struct {
        double energy_keV;
        const char* width_eV;
    } cases[] = {{40.0, "0.5"}, {40.0, "0.61"}, {10.0, "0.5"}, {10.0, "0.15"}, {0.5, "600"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.energy_keV) + " keV, " + c.width_eV + " eV");
        simulation.microscope.incidentEnergy_keV = c.energy_keV;
        simulation.simulationParameters.energyChannelWidth_eV = 5.0;
        std::vector<std::string> boxes;
        bool seen = false;
        answerSettingsDialog<qelSimulationDlg>(
            "Simulation Settings",
            [&](qelSimulationDlg& d) {
                boxes = boxesOfEdits(d.getList(), qelSimulationDlg::kRowChannelWidth, {c.width_eV});
            },
            &seen);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SIMULATION, 0), 0);
        ASSERT_TRUE(seen);
        const bool dialogAccepted = boxes.empty();
        EXPECT_EQ(simulation.simulationParameters.energyChannelWidth_eV,
                  dialogAccepted ? std::stod(c.width_eV) : 5.0);
        // What set-up says of the same width.
        simulation.simulationParameters.energyChannelWidth_eV = std::stod(c.width_eV);
        const SolidSimulation::SetupProblem problem = simulation.findSetupProblem();
        EXPECT_EQ(dialogAccepted, problem.cause.empty()) << problem.cause;
        if (!dialogAccepted) {
            EXPECT_NE(problem.cause.find("EnergyChannelWidth"), std::string::npos) << problem.cause;
            const ValueRange widths = SimulationParameters::channelWidthRange_eV(c.energy_keV);
            EXPECT_EQ(boxes[0], "eV per Channel (eV) must be in " + widths.text());
        }
    }
    setMacModel(processMac);
}

// The run's model takes only absorption data that reach the run's beam energy: OK does not accept a
// choice that Run would refuse.
TEST_F(SettingsCommandsTest, ModelSettingsTakeOnlyAbsorptionDataThatReachTheBeamEnergy) {
    smallRun(10);
    const MACSOURCE processMac = getMacModel();
    SolidSimulation& simulation = worker->simulation;
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
    simulation.microscope.incidentEnergy_keV = 40.0;
    std::vector<std::string> boxes;
    bool seen = false;
    answerSettingsDialog<qelModelDlg>(
        "Physical Model Settings",
        [&](qelModelDlg& d) {
            boxes = okWithAbsorptionData(d, kMacSourceHenke);
            // Heinrich's 1987 parameterisation reaches every energy of a copper specimen.
            settingstest::pickChoice(d.getList(), qelModelDlg::kRowMac, kMacSourceHeinrichParameters);
        },
        &seen);
    clickStatus(IDC_STATUS_MODEL);
    EXPECT_TRUE(seen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0],
        "The beam energy of 40 keV is above 30 keV, the top of the Henke absorption table; choose other "
        "Mass Absorption Coefficients or a lower beam energy");
    EXPECT_EQ(simulation.physicalModel.getXRayMassAbsorptionCoefficientModel(), kMacSourceHeinrichParameters);
    // What OK took, the run takes.
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 10u);
    setMacModel(processMac);
}

// With Heinrich's 1987 parameterisation a specimen that holds neptunium takes beams only up to its K
// edge, which set-up refuses above: the Microscope and Model dialogs take no more, and say why.
TEST_F(SettingsCommandsTest, MicroscopeAndModelSettingsTakeOnlyWhatTheSpecimensElementsTake) {
    smallRun(10);
    SolidSimulation& simulation = worker->simulation;
    const MACSOURCE processMac = getMacModel();
    addNeptuniumWithItsAbsorptionData(simulation);
    std::vector<std::string> boxes;
    bool seen = false;
    answerSettingsDialog<qelMicroscopeDlg>(
        "Microscope Settings",
        [&](qelMicroscopeDlg& d) {
            boxes = boxesOfEdits(d.getList(), qelMicroscopeDlg::kRowEnergy, {"118.67"});
            settingstest::editCell(d.getList(), qelMicroscopeDlg::kRowEnergy, "118.66");
        },
        &seen);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_MICROSCOPE, 0), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(boxes, std::vector<std::string>{"Beam Energy must be in [0.001, 118.66]"});
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 118.66);
    EXPECT_EQ(simulation.findSetupProblem().cause, "");

    // The model's choice meets the beam energy the microscope has.
    for (const double energy_keV : {118.67, 118.66}) {
        SCOPED_TRACE(energy_keV);
        simulation.microscope.incidentEnergy_keV = energy_keV;
        simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichData);
        boxes.clear();
        seen = false;
        int button = IDOK;
        answerSettingsDialog<qelModelDlg>(
            "Physical Model Settings",
            [&](qelModelDlg& d) {
                boxes = okWithAbsorptionData(d, kMacSourceHeinrichParameters);
                // Refused: no other absorption data cover neptunium either.
                if (!boxes.empty()) button = IDCANCEL;
            },
            &seen, &button);
        clickStatus(IDC_STATUS_MODEL);
        EXPECT_TRUE(seen);
        const bool above = energy_keV > 118.66;
        EXPECT_EQ(simulation.physicalModel.getXRayMassAbsorptionCoefficientModel(),
                  above ? kMacSourceHeinrichData : kMacSourceHeinrichParameters);
        if (above) {
            EXPECT_EQ(
                boxes,
                std::vector<std::string>{
                    "The beam energy of 118.67 keV is above 118.66 keV, the K edge of Neptunium, above "
                    "which Heinrich's 1987 absorption parameterisation has no sound coefficients for it; "
                    "choose other Mass Absorption Coefficients or a lower beam energy"});
            simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichParameters);
            EXPECT_NE(simulation.findSetupProblem().cause.find("takes beams only up to 118.66 keV"),
                      std::string::npos);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(simulation.findSetupProblem().cause, "");
        }
    }
    setMacModel(processMac);
}

// An element that the absorption data lack is refused where it is chosen, by set-up's rule: Model
// Settings refuses data that do not cover an element of the run's specimen, and Specimen Settings an
// element that the run's data do not take at the microscope's beam energy. The box names the region,
// the element and the data; what OK takes, set-up takes, and what it refuses, set-up refuses.
TEST_F(SettingsCommandsTest, ModelAndSpecimenSettingsTakeOnlyElementsTheAbsorptionDataTake) {
    smallRun(10);
    SolidSimulation& simulation = worker->simulation;
    const MACSOURCE processMac = getMacModel();
    addNeptuniumWithItsAbsorptionData(simulation);
    const struct {
        MACSOURCE mac;
        const char* name;
        int lastElement;
    } others[] = {{kMacSourceHenke, "Henke", 92},
                  {kMacSourceHeinrichData, "Heinrich Data (1966)", 85},
                  {kMacSourceChantler2005, "Chantler (2005)", 92}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        std::vector<std::string> boxes;
        bool seen = false;
        answerSettingsDialog<qelModelDlg>(
            "Physical Model Settings",
            [&](qelModelDlg& d) {
                boxes = okWithAbsorptionData(d, other.mac);
                settingstest::pickChoice(d.getList(), qelModelDlg::kRowMac, kMacSourceHeinrichParameters);
            },
            &seen);
        clickStatus(IDC_STATUS_MODEL);
        EXPECT_TRUE(seen);
        const std::string last = std::to_string(other.lastElement);
        EXPECT_EQ(boxes, std::vector<std::string>{"Region 1: Neptunium is beyond the elements 1 to " + last +
                                                  " of the Mass Absorption Coefficients " + other.name +
                                                  "; choose other Mass Absorption Coefficients"});
        EXPECT_EQ(simulation.physicalModel.getXRayMassAbsorptionCoefficientModel(),
                  kMacSourceHeinrichParameters);
        EXPECT_EQ(simulation.findSetupProblem().cause, "");
        simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(other.mac);
        EXPECT_EQ(
            simulation.findSetupProblem().cause,
            "region 0: AtomicNumber=93 is beyond the absorption data of XRayMassAbsorptionCoefficientModel=" +
                std::to_string(other.mac) + " (elements 1 to " + last + ")");
        simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHeinrichParameters);
    }

    // Neptunium added to the copper of region 1 in Specimen Settings.
    holdNeptunium(simulation.specimen.getRegion(0), false);
    const char* const advice =
        "; choose another element, or other Mass Absorption Coefficients in Model Settings";
    const struct {
        MACSOURCE mac;
        double energy_keV;
        std::string box;  // empty: taken
    } cases[] = {
        {kMacSourceChantler2005, 20.0,
         std::string("Region 1: Neptunium is beyond the elements 1 to 92 of the Mass Absorption Coefficients "
                     "Chantler (2005)") +
             advice},
        {kMacSourceHeinrichParameters, 120.0,
         std::string(
             "Region 1: Neptunium takes beams only up to 118.66 keV with the Mass Absorption "
             "Coefficients Heinrich Parameters (1987), not the beam energy of 120 keV: above its K edge "
             "they have no sound coefficients for it") +
             advice},
        {kMacSourceHeinrichParameters, 20.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(c.mac);
        simulation.microscope.incidentEnergy_keV = c.energy_keV;
        ASSERT_EQ(simulation.findSetupProblem().cause, "");
        std::vector<guitest::MessageBoxRecord> boxes;
        LRESULT selected = -1;
        bool seen = false;
        answerSettingsDialog<qelSpecimenDlg>(
            "Specimen Settings",
            [&](qelSpecimenDlg& d) {
                d.getAvailableList().selectRow(92, false);
                SendMessageA(GetDlgItem(d.getWindow(), IDC_SPECIMEN_ADD_ELEMENTS), BM_CLICK, 0, 0);
                guitest::DialogAnswerer answerer;
                settingstest::pressButton(d.getWindow(), IDOK);
                boxes = answerer.boxes();
                if (boxes.empty()) return;
                // Refused: the offending element is selected, and goes.
                selected = SendMessageA(d.getElementsList().getWindow(), LVM_GETNEXTITEM,
                                        static_cast<WPARAM>(-1), LVNI_SELECTED);
                SendMessageA(GetDlgItem(d.getWindow(), IDC_SPECIMEN_REMOVE_ELEMENTS), BM_CLICK, 0, 0);
            },
            &seen);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SPECIMEN, 0), 0);
        EXPECT_TRUE(seen);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(simulation.specimen.getRegion(0).hasElement(93));
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Element Error");
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(selected, 1);
            EXPECT_FALSE(simulation.specimen.getRegion(0).hasElement(93));
            // What the dialog refused, set-up refuses.
            holdNeptunium(simulation.specimen.getRegion(0), true);
            EXPECT_NE(simulation.findSetupProblem().cause.find("region 0: AtomicNumber=93 "),
                      std::string::npos);
            holdNeptunium(simulation.specimen.getRegion(0), false);
        }
        EXPECT_EQ(simulation.findSetupProblem().cause, "");
    }
    setMacModel(processMac);
}

// A stored set that switches a gold film off with a thickness of 0 reads, opens in Specimen Settings,
// whose OK takes its box of minimum equal to maximum, and runs to its end. With the copper beneath it
// of thickness 0 too, the specimen has no extent along Z: Read Simulation refuses it, naming the
// specimen file, in set-up's words.
TEST_F(SettingsCommandsTest, AStoredFilmOfThicknessZeroReadsOpensInSpecimenSettingsAndRuns) {
    const std::string wide = "-10000000000.000000 10000000000.000000 ";
    const std::string copperBox = wide + wide + "0.000000 500.000000\n";
    const std::string goldBox = wide + wide + "0.000000 100.000000\n";
    const std::string flatBox = wide + wide + "0.000000 0.000000\n";
    const struct {
        const char* name;
        bool copperFlat;
        std::string readBox;  // empty: Read Simulation takes the set
    } cases[] = {
        {"gold of thickness 0 on copper", false, ""},
        {"gold and copper of thickness 0", true,
         "cannot read the specimen file film.sam: region 0: its volume has no extent along Z "
         "(RegionParameters), nor has that of any other region with elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smallRun(5);
        Specimen& specimen = worker->simulation.specimen;
        coverCopperWithGold(specimen);
        const std::string sim = folder.base("film.sim");
        ASSERT_TRUE(worker->simulation.writeSimulationFile(sim).ok());
        std::string sam = readTextFile(folder.base("film.sam"));
        for (const std::string* box : {&goldBox, c.copperFlat ? &copperBox : nullptr}) {
            if (box == nullptr) continue;
            const std::size_t at = sam.find("RegionParameters=" + *box);
            ASSERT_NE(at, std::string::npos) << sam;
            sam.replace(at + std::strlen("RegionParameters="), box->size(), flatBox);
        }
        writeTextFile(folder.base("film.sam"), sam);
        specimen.clearRegions();
        {
            guitest::FileNameAnswers answers({sim});
            guitest::DialogAnswerer answerer;
            ASSERT_TRUE(main->readSimulationFile());
            if (!c.readBox.empty()) {
                ASSERT_EQ(answerer.boxes().size(), 1u);
                EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
                EXPECT_EQ(answerer.boxes()[0].text, c.readBox);
                continue;
            }
            ASSERT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
        }
        ASSERT_EQ(specimen.getNumberOfRegions(), 2);
        EXPECT_EQ(specimen.getRegion(1).getVolume().getBox()->min.z, 0.0);
        EXPECT_EQ(specimen.getRegion(1).getVolume().getBox()->max.z, 0.0);

        const std::vector<guitest::MessageBoxRecord> boxes =
            okInSpecimenSettings(window, [](qelSpecimenDlg&) {});
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        EXPECT_EQ(specimen.getRegion(1).getVolume().getBox()->max.z, 0.0);

        ASSERT_NO_FATAL_FAILURE(expectARunToItsEnd(5));
        EXPECT_TRUE(std::filesystem::exists(folder.base("run_ElectronResults.dat")));
    }
}

// A film switched off by typing its Z max equal to its Z min, or its Z min equal to its Z max, in
// Specimen Settings is taken at the edit and at OK, and runs to its end, as the same film read from a
// stored set does: the dialog refuses only what set-up refuses.
TEST_F(SettingsCommandsTest, AFilmOfThicknessZeroTypedInSpecimenSettingsIsTakenAndRuns) {
    const struct {
        const char* name;
        int row;
        const char* typed;
        double flatAt_A;
    } cases[] = {{"Z max typed as Z min", 11, "0", 0.0}, {"Z min typed as Z max", 10, "10", 100.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smallRun(5);
        Specimen& specimen = worker->simulation.specimen;
        coverCopperWithGold(specimen);
        const std::vector<guitest::MessageBoxRecord> boxes =
            okInSpecimenSettings(window, [&](qelSpecimenDlg& d) {
                d.showRegion(1);
                EXPECT_STREQ(d.getRegionList().getCellText(c.row, 0),
                             c.row == 10 ? "Z position min (nm)" : "Z position max (nm)");
                settingstest::editCell(d.getRegionList(), c.row, c.typed);
            });
        for (const guitest::MessageBoxRecord& box : boxes) ADD_FAILURE() << box.text;
        ASSERT_EQ(specimen.getNumberOfRegions(), 2);
        EXPECT_EQ(specimen.getRegion(1).getVolume().getBox()->min.z, c.flatAt_A);
        EXPECT_EQ(specimen.getRegion(1).getVolume().getBox()->max.z, c.flatAt_A);

        ASSERT_NO_FATAL_FAILURE(expectARunToItsEnd(5));
        EXPECT_TRUE(std::filesystem::exists(folder.base("run_ElectronResults.dat")));
    }
}

// Simulation Settings take a base name by the result names of the run's own regions: a Greek name
// whose longest result name just fits with one region ("..._Region0.csv") is a byte over with eleven
// ("..._Region10.csv"). What OK refuses, a run with that name refuses in the same words, naming the
// settings it comes from, and leaves nothing behind; what OK takes runs and writes its longest result
// name.
TEST_F(SettingsCommandsTest, SimulationSettingsTakeOnlyABaseNameWhoseResultNamesFit) {
    const std::string alpha = "\xce\xb1";
    const std::string fitting = repeatedText(alpha, 103) + "n";  // 207 bytes
    const std::string ofOne = "_SpectraAtomPerElectronLines_1_srkeV_Region0.csv";
    const std::string ofEleven = "_SpectraAtomPerElectronLines_1_srkeV_Region10.csv";
    const struct {
        const char* name;
        int regions;
        std::string stem;
        std::string tooLong;  // after "is too long: "; empty: taken
    } cases[] = {
        {"one region, at the limit", 1, fitting, ""},
        {"eleven regions, a byte over", 11, fitting,
         "the result file name " + fitting + ofEleven +
             " would be 256 bytes long, 1 more than the 255 the file system takes"},
        {"109 Greek letters", 1, repeatedText(alpha, 109),
         "the result file name " + repeatedText(alpha, 109) + ofOne +
             " would be 266 bytes long, 11 more than the 255 the file system takes"},
        {"a folder a byte over", 1, repeatedText(alpha, 128) + "/run",
         "the folder name " + repeatedText(alpha, 128) +
             " would be 256 bytes long, 1 more than the 255 the file system takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smallRun(5);
        SolidSimulation& simulation = worker->simulation;
        // Empty boxes inside the copper, away from the beam: regions of result names alone.
        simulation.specimen.clearRegions();
        simulation.specimen.getRegion(0).addElement(29, 1.0);
        simulation.specimen.getRegion(0).update();
        simulation.specimen.addRegions(c.regions - 1);
        for (int r = 1; r < c.regions; ++r) {
            stcBox* box = simulation.specimen.getRegion(r).getVolume().getBox();
            box->min = {5000.0 * r, 5000.0, 0.0};
            box->max = {5000.0 * r + 1000.0, 6000.0, 1000.0};
        }
        SimulationParameters& p = simulation.simulationParameters;
        const std::string before = p.getBaseFilename();
        const std::string base = folder.base(c.stem);
        std::vector<std::string> boxes;
        bool seen = false;
        answerSettingsDialog<qelSimulationDlg>(
            "Simulation Settings",
            [&](qelSimulationDlg& d) {
                boxes = boxesOfEdits(d.getList(), qelSimulationDlg::kRowOutputFile, {base.c_str()});
            },
            &seen);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SIMULATION, 0), 0);
        ASSERT_TRUE(seen);
        if (c.tooLong.empty()) {
            for (const std::string& box : boxes) ADD_FAILURE() << box;
            EXPECT_EQ(p.getBaseFilename(), base);
            ASSERT_NO_FATAL_FAILURE(expectARunToItsEnd(5));
            EXPECT_TRUE(std::filesystem::exists(platform::pathFromName(base + ofOne)));
            continue;
        }
        EXPECT_EQ(boxes, std::vector<std::string>{"Output File is too long: " + c.tooLong});
        EXPECT_EQ(p.getBaseFilename(), before);

        p.setBaseFilename(base);
        const auto entries = [&] {
            const std::filesystem::directory_iterator all(folder.path);
            return std::distance(begin(all), end(all));
        };
        const auto entriesBefore = entries();
        guitest::DialogAnswerer answerer;
        main->runSpectrumSimulation();
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
        EXPECT_EQ(
            answerer.boxes()[0].text,
            "Couldn't setup simulation configuration:\nthe simulation-parameter settings: BaseFileName is "
            "too long: " +
                c.tooLong);
        EXPECT_EQ(entries(), entriesBefore);
    }
}

// A base name loses the extension of the name the user gave, once, in every step of the program: a
// set whose parameter file names run.v1.out is read as run.v1, an unchanged Simulation OK keeps it,
// the run writes run.v1_*, Write Simulation writes it so that Read Simulation gives it back, and a
// name typed anew in Simulation Settings loses its own extension only.
TEST_F(SettingsCommandsTest, ABaseNameKeepsItsDotsFromReadToRunToWrite) {
    smallRun(5);
    SimulationParameters& p = worker->simulation.simulationParameters;
    const std::string base = folder.base("run.v1");
    worker->simulation.writeSimulationFile(folder.path + "/set.sim");
    std::string par = readTextFile(folder.path + "/set.par");
    const std::string written = "\nBaseFileName=" + folder.base("run") + "\n";
    ASSERT_NE(par.find(written), std::string::npos) << par;
    par.replace(par.find(written), written.size(), "\nBaseFileName=" + base + ".out\n");
    writeTextFile(folder.path + "/set.par", par);
    const auto readSet = [&](const std::string& name) {
        guitest::FileNameAnswers answers({folder.path + "/" + name});
        ASSERT_TRUE(main->readSimulationFile());
    };
    ASSERT_NO_FATAL_FAILURE(readSet("set.sim"));
    EXPECT_EQ(p.getBaseFilename(), base);

    const auto simulationSettings = [&](const char* typed) {
        bool seen = false;
        answerSettingsDialog<qelSimulationDlg>(
            "Simulation Settings",
            [&](qelSimulationDlg& d) {
                if (typed != nullptr)
                    settingstest::editCell(d.getList(), qelSimulationDlg::kRowOutputFile, typed);
            },
            &seen);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SIMULATION, 0), 0);
        EXPECT_TRUE(seen);
    };
    const SimulationParameters before = p;
    simulationSettings(nullptr);
    EXPECT_EQ(p.getBaseFilename(), base);
    EXPECT_TRUE(before.hasSameSettings(p));

    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(std::filesystem::exists(base + "_ElectronResults.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder.base("run") + "_ElectronResults.dat"));

    {
        guitest::FileNameAnswers answers({folder.path + "/again.sim"});
        ASSERT_TRUE(main->writeSimulationFile());
    }
    EXPECT_NE(readTextFile(folder.path + "/again.par").find("\nBaseFileName=" + base + ".\n"),
              std::string::npos);
    p.setBaseFilename(folder.base("other"));
    ASSERT_NO_FATAL_FAILURE(readSet("again.sim"));
    EXPECT_EQ(p.getBaseFilename(), base);

    const std::string typed = folder.base("run.v2") + ".out";
    simulationSettings(typed.c_str());
    EXPECT_EQ(p.getBaseFilename(), folder.base("run.v2"));
}

// A base name typed with blanks before it, which the parameter file's reader trims off a value, keeps
// them in every step of the program: Simulation Settings takes it as typed (its backslash as "/"), the
// run writes under it, Write Simulation writes it behind a "./" of its own, and Read Simulation gives
// it back. No folder of the trimmed name is ever made, nor read into being.
TEST_F(SettingsCommandsTest, ABaseNameLedByBlanksKeepsThemFromTypingToRunToWriteToRead) {
    // The folders that the names make in the working folder go, however the test ends.
    struct Made {
        ~Made() {
            for (const char* folder : {" gui_lead", "  gui_lead", "gui_lead"})
                std::filesystem::remove_all(folder);
        }
    } const made;
    smallRun(5);
    SimulationParameters& p = worker->simulation.simulationParameters;
    const struct {
        const char* typed;
        const char* stored;
        const char* written;
    } cases[] = {
        {" gui_lead\\r3", " gui_lead/r3", "./ gui_lead/r3"},
        {"  gui_lead\\r3 ", "  gui_lead/r3 ", "./  gui_lead/r3 ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        bool seen = false;
        answerSettingsDialog<qelSimulationDlg>(
            "Simulation Settings",
            [&](qelSimulationDlg& d) {
                settingstest::editCell(d.getList(), qelSimulationDlg::kRowOutputFile, c.typed);
            },
            &seen);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SIMULATION, 0), 0);
        EXPECT_TRUE(seen);
        EXPECT_EQ(p.getBaseFilename(), c.stored);

        main->runSpectrumSimulation();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_TRUE(std::filesystem::exists(std::string(c.stored) + "_ElectronResults.dat"));
        {
            guitest::FileNameAnswers answers({folder.path + "/blanks.sim"});
            ASSERT_TRUE(main->writeSimulationFile());
        }
        const std::string par = readTextFile(folder.path + "/blanks.par");
        EXPECT_NE(par.find("\nBaseFileName=" + std::string(c.written) + "\n"), std::string::npos) << par;
        p.setBaseFilename(folder.base("other"));
        {
            guitest::FileNameAnswers answers({folder.path + "/blanks.sim"});
            ASSERT_TRUE(main->readSimulationFile());
        }
        EXPECT_EQ(p.getBaseFilename(), c.stored);
    }
    EXPECT_FALSE(std::filesystem::exists("gui_lead"));
}

// To the user an OK that changed nothing is a Cancel: the stopped run can still be continued and its
// results looked at. An OK that changed something forgets the stopped run, as before.
TEST_F(SettingsCommandsTest, AfterAStopOnlyAChangedOkMakesContinueUnavailable) {
    struct Case {
        const char* caption;
        int command;
        std::function<void(qelDialog&)> change;
    };
    const Case cases[] = {
        {"Microscope Settings", ID_SETTINGS_MICROSCOPE,
         [](qelDialog& d) { settingstest::editCell(dynamic_cast<qelMicroscopeDlg&>(d).getList(), 1, "15"); }},
        {"Physical Model Settings", ID_SETTINGS_MODEL,
         [](qelDialog& d) { settingstest::pickChoice(dynamic_cast<qelModelDlg&>(d).getList(), 6, 2); }},
        {"Specimen Settings", ID_SETTINGS_SPECIMEN,
         [](qelDialog& d) {
             auto& specimen = dynamic_cast<qelSpecimenDlg&>(d);
             specimen.getAvailableList().selectRow(25, false);
             SendMessageA(GetDlgItem(d.getWindow(), IDC_SPECIMEN_ADD_ELEMENTS), BM_CLICK, 0, 0);
         }},
    };
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    ASSERT_NE(spectrum, nullptr);
    const MACSOURCE processMac = getMacModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        smallRun(1000);
        runAndStopAt(2);
        ASSERT_TRUE(guitest::pumpUntil([&] { return spectrum->isBound(); }));
        const auto confirm = [&](const std::function<void(qelDialog&)>& edit) {
            bool seen = false;
            settingstest::confirmModal(c.caption, &seen, edit);
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
            refreshNow();
            EXPECT_TRUE(seen);
        };

        status->updateStatistics();
        const std::string voxels = cell(qelResultSimulDlg::kRowTotalVoxels);
        confirm(nullptr);
        EXPECT_EQ(worker->rememberedElectronTotal, 1000u);
        // The run's tallies are those it stopped with.
        status->updateStatistics();
        EXPECT_EQ(cell(qelResultSimulDlg::kRowTotalVoxels), voxels);
        EXPECT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
        EXPECT_TRUE(spectrum->isBound());
        // The stopped run is whole: Continue runs it to its end on what it was set up with.
        clickStatus(IDC_STATUS_CONTINUE);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 1000u);

        // Confirmed at once after the Stop, mostly before the refresh has handed the run over.
        runAndStopAt(2);
        confirm(c.change);
        EXPECT_EQ(worker->rememberedElectronTotal, 0u);
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
        EXPECT_FALSE(spectrum->isBound());
    }
    setMacModel(processMac);
}

// An OK that changes the settings withdraws the stopped run whenever it comes: before the main window
// has handled the worker's finish, or after it but before the refresh that hands a finished run to the
// spectrum view.
TEST_F(SettingsCommandsTest, AChangedOkWithdrawsTheStoppedRunWhateverItsOrderWithTheFinish) {
    struct Change {
        const char* name;
        bool (QuillonDialog::*command)();
        SettingsDialogOpener* opener;
        SettingsDialogOpener change;
    };
    const Change changes[] = {
        {"Specimen OK", &QuillonDialog::getUserSpecimen, &openSpecimenSettings,
         [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation& s) {
             Region& region = s.specimen.getRegion(0);
             region.setUserDensity_g_cm3(region.getUserDensity_g_cm3() + 1.0);
             return true;
         }},
        {"Microscope OK", &QuillonDialog::getUserMicroscope, &openMicroscopeSettings,
         [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation& s) {
             s.microscope.detector.noise_eV += 1.0;
             return true;
         }},
        {"Model OK", &QuillonDialog::getUserModel, &openModelSettings,
         [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation& s) {
             ModelChoice& collision = s.physicalModel.getAtomModels().getCollisionModel().getModelChoice();
             collision.setModel(collision.getModel() == 2 ? 1 : 2);
             return true;
         }},
        // Another voxel grid: the run's tallies are of none the settings describe.
        {"Simulation OK with more layers", &QuillonDialog::getUserSimulation, &openSimulationSettings,
         [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation& s) {
             s.simulationParameters.numberLayersX += 1;
             return true;
         }},
    };
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    ASSERT_NE(spectrum, nullptr);
    for (const bool finishHandledFirst : {false, true}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (finishHandledFirst ? ", the finish handled first" : ""));
            smallRun(3000);
            main->setElectronsPerTimeSlice(1);
            {
                workertest::WorkerHold hold(*worker, 1);
                main->runSpectrumSimulation();
                ASSERT_TRUE(hold.waitUntilHeld());
                clickStatus(IDC_STATUS_STOP);
            }
            // The worker's messages up to its finish are handled, the finish too when it comes first,
            // but no refresh after it.
            MSG message;
            for (int waited_ms = 0;
                 !PeekMessageA(&message, window, kSimulationFinished, kSimulationFinished, PM_NOREMOVE);
                 waited_ms += 5) {
                ASSERT_LT(waited_ms, guitest::kHangMs) << "no finish";
                Sleep(5);
            }
            ASSERT_NE(worker->rememberedElectronTotal, 0u) << "the run ended before Stop";
            // A timed refresh asked for meanwhile comes first: it finds the finish still in the queue.
            while (PeekMessageA(&message, window, kRefreshRequest, kRefreshRequest, PM_REMOVE))
                DispatchMessageA(&message);
            const UINT last = finishHandledFirst ? kSimulationFinished : kSimulationFinished - 1;
            while (PeekMessageA(&message, window, kSimulationStarted, last, PM_REMOVE))
                DispatchMessageA(&message);
            *c.opener = c.change;
            EXPECT_TRUE((main->*c.command)());
            ASSERT_TRUE(waitUntilIdle());
            refreshNow();
            EXPECT_FALSE(spectrum->isBound());
            EXPECT_EQ(worker->rememberedElectronTotal, 0u);
            EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
        }
    }
}

// An OK in Simulation Settings that changes nothing is a Cancel too, after a Stop and after a finished
// run: Continue stays offered after the Stop, the spectrum view bound and its graph window open. A
// changed electron count does what it did: Continue, after the Stop, runs to the new count, and the
// spectrum view lets go of the run.
TEST_F(SettingsCommandsTest, AnUnchangedSimulationOkKeepsTheRunInView) {
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    ASSERT_NE(spectrum, nullptr);
    const auto confirm = [&](const std::function<void(qelDialog&)>& edit) {
        bool seen = false;
        settingstest::confirmModal("Simulation Settings", &seen, edit);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SIMULATION, 0), 0);
        refreshNow();
        EXPECT_TRUE(seen);
    };
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "after a Stop" : "after a finished run");
        smallRun(stopped ? 1000 : 20);
        ASSERT_NO_FATAL_FAILURE(endRunWithItsGraphOpen(stopped));
        const std::uint32_t simulated = worker->simulation.getSimulatedElectronCount();

        const SimulationParameters before = worker->simulation.simulationParameters;
        confirm(nullptr);
        EXPECT_TRUE(before.hasSameSettings(worker->simulation.simulationParameters));
        EXPECT_EQ(worker->rememberedElectronTotal, stopped ? 1000u : 0u);
        EXPECT_EQ(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)) != FALSE, stopped);
        EXPECT_TRUE(spectrum->isBound());
        EXPECT_NE(spectrum->getImageWindow(), nullptr);

        confirm([](qelDialog& d) {
            settingstest::editCell(dynamic_cast<qelSimulationDlg&>(d).getList(), 1, "1200");
        });
        EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons, 1200u);
        EXPECT_EQ(worker->rememberedElectronTotal, stopped ? 1200u : 0u);
        EXPECT_EQ(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)) != FALSE, stopped);
        EXPECT_FALSE(spectrum->isBound());
        EXPECT_EQ(spectrum->getImageWindow(), nullptr);
        EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), simulated);
        if (stopped) {
            clickStatus(IDC_STATUS_CONTINUE);
            ASSERT_TRUE(waitUntilIdle());
            EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 1200u);
        }
    }
}

// Answers every settings dialog that opens, in whatever loop runs, until destroyed: the caption of
// each is recorded and `edit` runs on it before OK.
class SettingsAnswerer {
  public:
    // `cancelled`: the caption of a dialog answered with Cancel instead.
    explicit SettingsAnswerer(std::function<void(const std::string&, qelDialog&)> edit,
                              std::string cancelled = std::string())
        : edit_(std::move(edit)), cancelled_(std::move(cancelled)) {
        active = this;
        timer_ = SetTimer(nullptr, 0, 50, tick);
    }
    ~SettingsAnswerer() {
        KillTimer(nullptr, timer_);
        active = nullptr;
    }
    std::vector<std::string> opened;

  private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        SettingsAnswerer* self = active;
        if (self == nullptr || self->busy_) return;
        for (const char* caption :
             {"Specimen Settings", "Microscope Settings", "Physical Model Settings", "Simulation Settings"}) {
            HWND window = FindWindowA(nullptr, caption);
            qelDialog* dialog = window != nullptr ? getDialogObject(window) : nullptr;
            if (dialog == nullptr || !IsWindowVisible(window)) continue;
            self->busy_ = true;
            self->opened.push_back(caption);
            self->edit_(caption, *dialog);
            settingstest::pressButton(window, self->cancelled_ == caption ? IDCANCEL : IDOK);
            self->busy_ = false;
            return;
        }
    }
    static SettingsAnswerer* active;
    std::function<void(const std::string&, qelDialog&)> edit_;
    std::string cancelled_;
    UINT_PTR timer_ = 0;
    bool busy_ = false;
};
SettingsAnswerer* SettingsAnswerer::active = nullptr;

TEST_F(SettingsCommandsTest, AnEmptySpecimenAsksForEachSettingsDialogThenRuns) {
    const std::string base = folder.base("asked");
    SettingsAnswerer answerer([&](const std::string& caption, qelDialog& dialog) {
        if (caption == "Specimen Settings") {
            auto& specimen = dynamic_cast<qelSpecimenDlg&>(dialog);
            specimen.getAvailableList().selectRow(28, false);
            SendMessageA(GetDlgItem(dialog.getWindow(), IDC_SPECIMEN_ADD_ELEMENTS), BM_CLICK, 0, 0);
        } else if (caption == "Simulation Settings") {
            auto& simulation = dynamic_cast<qelSimulationDlg&>(dialog);
            settingstest::editCell(simulation.getList(), 0, base.c_str());
            settingstest::editCell(simulation.getList(), 1, "20");
        }
    });
    main->runSpectrumSimulation();
    ASSERT_TRUE(guitest::pumpUntil([&] { return worker->everStarted; }));
    EXPECT_EQ(answerer.opened, (std::vector<std::string>{"Specimen Settings", "Microscope Settings",
                                                         "Physical Model Settings", "Simulation Settings"}));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 20u);
    EXPECT_TRUE(worker->simulation.specimen.getRegion(0).hasElement(29));
    EXPECT_TRUE(std::filesystem::exists(base + "_ElectronResults.dat"));
}

// When Run finds no element in the specimen it asks for the settings; a Cancel says why nothing runs
// as every Setup Error does: in set-up's words, naming the specimen file, while the specimen still has
// no element, else the settings that were not confirmed. Nothing runs.
TEST_F(SettingsCommandsTest, ACancelledRequestForTheSettingsSaysWhy) {
    const struct {
        const char* name;
        const char* specimenFile;
        const char* cancelled;
        const char* cause;
    } cases[] = {
        {"specimen of no file", "", "Specimen Settings",
         "the specimen settings: no region of the specimen has elements"},
        {"specimen of a file", "film.sam", "Specimen Settings",
         "film.sam: no region of the specimen has elements"},
        {"microscope", "film.sam", "Microscope Settings", "the Microscope Settings were not confirmed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        worker->simulation.specimen.clearRegions();
        worker->simulation.simulationOptions.setSpecimenFilename(c.specimenFile);
        guitest::DialogAnswerer boxes;
        {
            SettingsAnswerer answerer(
                [](const std::string& caption, qelDialog& dialog) {
                    if (caption != "Specimen Settings") return;
                    auto& specimen = dynamic_cast<qelSpecimenDlg&>(dialog);
                    specimen.getAvailableList().selectRow(28, false);
                    SendMessageA(GetDlgItem(dialog.getWindow(), IDC_SPECIMEN_ADD_ELEMENTS), BM_CLICK, 0, 0);
                },
                c.cancelled);
            main->runSpectrumSimulation();
            ASSERT_TRUE(guitest::pumpUntil([&] { return !boxes.boxes().empty(); }));
            EXPECT_EQ(answerer.opened.back(), c.cancelled);
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Setup Error");
        EXPECT_EQ(boxes.boxes()[0].text, std::string("Couldn't setup simulation configuration:\n") + c.cause);
        EXPECT_FALSE(worker->everStarted);
        EXPECT_EQ(statusText(), "Idle");
    }
}

}  // namespace
