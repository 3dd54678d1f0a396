// The Simulation Settings dialog on run settings of the test, driven by messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "SimulationCountEdges.h"
#include "TestFiles.h"
#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelSimulationDlg.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "options/FileStatus.h"
#include "options/OptionsHelpers.h"

using settingstest::cellText;

namespace {

class SimulationDialogTest : public ::testing::Test {
  protected:
    SimulationDialogTest() {
        parameters.setMaximumEnergy_keV(20.0);
        parameters.setEnergyChannelWidth_eV(5.0);
    }

    using Dialog = settingstest::Modeless<qelSimulationDlg>;
    Dialog open() { return settingstest::openModeless<qelSimulationDlg>(createSimulationDlg, parameters); }

    SimulationParameters parameters;
};

TEST_F(SimulationDialogTest, ShowsTheRunSettings) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(guitest::windowText(dialog.window()), "Simulation Settings");
    ASSERT_EQ(list.getRowCount(), qelSimulationDlg::kRowCount);
    EXPECT_EQ(cellText(list, 0), parameters.getBaseFilename());
    EXPECT_EQ(cellText(list, 1), "1000");
    EXPECT_EQ(cellText(list, 3), "64");
    EXPECT_EQ(cellText(list, 7), "5");
    EXPECT_EQ(cellText(list, 8), "Linear Double");
    EXPECT_STREQ(list.getCellText(7, 0), "eV per Channel (eV)");
}

TEST_F(SimulationDialogTest, RefusedNumbers) {
    const settingstest::RefusedEdit edits[] = {
        {"NoElectrons", 1, "0", "1000", "Electron Number must be in [1, 4294967295] electrons"},
        {"Letters", 1, "abc", "1000",
         "Electron Number \"abc\" is not a number; it must be a whole number in [1, 4294967295] electrons"},
        {"TooManyPhotons", 2, "4294967296", "10000",
         "Photon Number in EDS must be in [0, 4294967295] photons"},
        {"NoWindows", 3, "0", "64", "Energy Windows Number must be in [1, 100000] windows"},
        {"TooManyLayers", 6, "100001", "128", "Layers Number in Z must be in [1, 100000] layers"},
        // At 20 keV the 65536 channels that a run takes at most are 0.30517578125 eV wide, and one
        // channel 20000 eV.
        {"WidthZero", 7, "0", "5", "eV per Channel (eV) must be in [0.30517578125, 20000]"},
        {"WidthTooSmall", 7, "0.3", "5", "eV per Channel (eV) must be in [0.30517578125, 20000]"},
        {"WidthNan", 7, "nan", "5",
         "eV per Channel (eV) \"nan\" is not a number; it must be a number in [0.30517578125, 20000] eV"},
        {"WidthAboveTheSpectrum", 7, "20001", "5", "eV per Channel (eV) must be in [0.30517578125, 20000]"},
        {"WidthOf1e300", 7, "1e300", "5", "eV per Channel (eV) must be in [0.30517578125, 20000]"},
    };
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    // The warnings name the rows by their labels.
    for (const settingstest::RefusedEdit& edit : edits)
        EXPECT_EQ(settingstest::expectRefused(list, edit),
                  std::string(list.getCellText(edit.row, 0)) + " Error");
    EXPECT_EQ(dialog->numberChannels, 4000);
}

TEST_F(SimulationDialogTest, AcceptedEdits) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    settingstest::editCell(list, 0, "gui_settings_out\\sub\\run.txt");
    // Backslashes become "/" and the extension goes, on every platform.
    EXPECT_EQ(cellText(list, 0), "gui_settings_out/sub/run");
    settingstest::editCell(list, 7, "10");
    EXPECT_EQ(dialog->numberChannels, 2000);
    settingstest::editCell(list, 7, "0.30517578125");
    EXPECT_EQ(dialog->numberChannels, 65536);
    settingstest::editCell(list, 7, "20000");
    EXPECT_EQ(dialog->numberChannels, 1);
    settingstest::editCell(list, 1, "200");
    EXPECT_EQ(dialog->numberElectrons, 200u);
    settingstest::pickChoice(list, 8, 3);
    EXPECT_EQ(cellText(list, 8), "Spline");
    EXPECT_EQ(parameters.spectraInterpolationType, 2);
}

TEST_F(SimulationDialogTest, OkStoresTheSettings) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    settingstest::pickChoice(list, 8, 3);
    settingstest::editCell(list, 1, "200");
    settingstest::editCell(list, 7, "10");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(parameters.spectraInterpolationType, 3);
    EXPECT_EQ(parameters.numberElectrons, 200u);
    EXPECT_EQ(parameters.numberChannels, 2000);
    EXPECT_EQ(parameters.energyChannelWidth_eV, 10.0);
}

// The counts that a simulation-parameter file may hold and set-up runs, no more and no fewer
// (SolidSimulationSetup.ElectronAndPhotonCountsTakeTheReadersRange).
TEST_F(SimulationDialogTest, CountsTakeTheReadersRange) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    for (const CountEdge& edge : kCountEdges) {
        SCOPED_TRACE(std::string(edge.key) + "=" + edge.text);
        const bool electrons = std::string(edge.key) == "ElectronNbr";
        const int row = electrons ? 1 : 2;
        const std::string before = cellText(list, row);
        guitest::DialogAnswerer answerer;
        settingstest::editCell(list, row, edge.text);
        EXPECT_EQ(answerer.boxes().empty(), edge.accepted);
        EXPECT_EQ(cellText(list, row), edge.accepted ? edge.text : before);
        if (edge.accepted) {
            const std::uint32_t held = electrons ? dialog->numberElectrons.load() : dialog->numberPhotons;
            EXPECT_EQ(std::to_string(held), edge.text);
        }
    }
}

// A set that the reader and set-up take is taken by OK with nothing edited, its counts unchanged.
TEST_F(SimulationDialogTest, OkKeepsTheLargestElectronCountAndNoPhotons) {
    parameters.numberElectrons = 4294967295u;
    parameters.numberPhotons = 0u;
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(cellText(list, 1), "4294967295");
    EXPECT_EQ(cellText(list, 2), "0");
    guitest::DialogAnswerer answerer;
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(parameters.numberElectrons, 4294967295u);
    EXPECT_EQ(parameters.numberPhotons, 0u);
}

// OK with nothing edited gives back the settings it was opened on, to the last bit: a channel width
// that the 15 digits of its cell do not give back stays as it was.
TEST_F(SimulationDialogTest, AnUnchangedOkGivesBackTheSettingsAsTheyWere) {
    parameters.setEnergyChannelWidth_eV(1.0 / 3.0);
    const SimulationParameters before = parameters;
    Dialog dialog = open();
    EXPECT_EQ(cellText(dialog->getList(), qelSimulationDlg::kRowChannelWidth), "0.333333333333333");
    guitest::DialogAnswerer answerer;
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_TRUE(parameters.hasSameSettings(before));
    EXPECT_EQ(parameters.getEnergyChannelWidth_eV(), 1.0 / 3.0);
}

// The Output File row shows the stored base name, which lost its extension when it was stored: a cell
// that still shows it keeps it whole through OK, and a name typed anew loses its own extension once,
// at the edit and not again at OK.
TEST_F(SimulationDialogTest, TheBaseNameLosesOneExtensionOnly) {
    const struct {
        const char* typed;  // none: the cell as shown
        const char* stored;
    } cases[] = {
        {nullptr, "gui_settings_out/run.v1"},
        {"gui_settings_out/run.v2.out", "gui_settings_out/run.v2"},
        {"gui_settings_out/run.v3.", "gui_settings_out/run.v3"},
        {"gui_settings_out/run_1.5keV", "gui_settings_out/run_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        parameters.setBaseFilename("gui_settings_out/run.v1.out");
        const SimulationParameters before = parameters;
        Dialog dialog = open();
        qelListView& list = dialog->getList();
        EXPECT_EQ(cellText(list, qelSimulationDlg::kRowOutputFile), "gui_settings_out/run.v1");
        if (c.typed != nullptr) {
            settingstest::editCell(list, qelSimulationDlg::kRowOutputFile, c.typed);
            EXPECT_EQ(cellText(list, qelSimulationDlg::kRowOutputFile), c.stored);
        }
        settingstest::pressButton(dialog.window(), IDOK);
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_EQ(parameters.getBaseFilename(), c.stored);
        EXPECT_EQ(parameters.optionsFilename, std::string(c.stored) + "_Options.txt");
        EXPECT_EQ(parameters.hasSameSettings(before), c.typed == nullptr);
    }
}

// `typed` in the Output File cell is refused by the edit and by OK (which tests the cell as it stands,
// without an edit's own test before it) with the box "Output File <requirement>", and the cell and
// the settings keep the name "gui_settings_out/run" they had.
void expectOutputFileRefused(settingstest::Modeless<qelSimulationDlg>& dialog,
                             const SimulationParameters& parameters, const char* typed,
                             const std::string& requirement) {
    SCOPED_TRACE(typed);
    qelListView& list = dialog->getList();
    const std::string box = "Output File " + requirement;
    EXPECT_EQ(settingstest::expectRefused(list, {typed, qelSimulationDlg::kRowOutputFile, typed,
                                                 "gui_settings_out/run", box.c_str()}),
              "Output File Error");
    EXPECT_EQ(dialog->getBaseFilename(), "gui_settings_out/run");
    list.setCellText(qelSimulationDlg::kRowOutputFile, 1, typed);
    {
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text, box);
    }
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_EQ(parameters.getBaseFilename(), "gui_settings_out/run");
    EXPECT_EQ(cellText(list, qelSimulationDlg::kRowOutputFile), "gui_settings_out/run");
}

// A name that ends in no file name of its own would put the result files into a folder under their
// suffixes alone; set-up refuses it, and so do the edit and OK, by its rule and in its words: the cell
// and the settings keep the name they had.
TEST_F(SimulationDialogTest, AnOutputFileThatNamesNoFileIsRefused) {
    parameters.setBaseFilename("gui_settings_out/run");
    Dialog dialog = open();
    for (const char* typed : {"out/", "out\\", "/", "out/..", "out/.", ".", "out/.sim"})
        expectOutputFileRefused(dialog, parameters, typed,
                                std::string("must end in a file name (as results/run), not ") + typed);
    settingstest::editCell(dialog->getList(), qelSimulationDlg::kRowOutputFile, "out/run");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(parameters.getBaseFilename(), "out/run");
}

// A letter that the code page cannot hold reaches the program as '?' (a cell of a system that ignores
// the UTF-8 code page gives "??????" for a Cyrillic folder), and no file name holds '?': such a name is
// refused by the edit and by OK, in the words of the run that would refuse it, and the cell and the
// settings keep the name they had. The letters themselves, typed where the code page holds them,
// are taken as typed.
TEST_F(SimulationDialogTest, AnOutputFileWithLettersTheProgramCannotUseIsRefused) {
    parameters.setBaseFilename("gui_settings_out/run");
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    for (const char* typed : {"\?\?\?\?\?\?\\run", "out/\?\?-Fe/run", "out/run?"})
        expectOutputFileRefused(dialog, parameters, typed, std::string(typed) + ": " + kUnusableNameCause);

    // "Δεδομένα\\α-Fe\\run" in UTF-8, the program's code page: the folders named as typed.
    const std::string letters =
        "gui_settings_out/\xce\x94\xce\xb5\xce\xb4\xce\xbf\xce\xbc\xce\xad\xce\xbd\xce\xb1";
    const std::string alphaFe = "\xce\xb1-Fe";
    settingstest::editCell(list, qelSimulationDlg::kRowOutputFile,
                           (letters + "\\" + alphaFe + "\\run").c_str());
    EXPECT_EQ(cellText(list, qelSimulationDlg::kRowOutputFile), letters + "/" + alphaFe + "/run");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(parameters.getBaseFilename(), letters + "/" + alphaFe + "/run");
}

// A folder that Windows would make under another name than the one it then looks in ("fin " made as
// "fin") is refused by the edit and by OK, in the words of the run that would refuse it, not when the
// run fails to take its lock there. One closing dot Windows drops everywhere alike ("point." is
// "point"), and a space at the end of the file's own name stays in every result name: both are taken
// as typed.
TEST_F(SimulationDialogTest, AnOutputFileThroughAFolderWindowsMakesUnderAnotherNameIsRefused) {
    parameters.setBaseFilename("gui_settings_out/run");
    {
        Dialog dialog = open();
        for (const char* typed : {"fin \\r6", "gui_settings_out/fin. /run", "gui_settings_out\\fin .\\run",
                                  "gui_settings_out/point../run", "gui_settings_out/fin /deeper/run"})
            expectOutputFileRefused(dialog, parameters, typed,
                                    std::string(typed) + ": " + kUnmakeableFolderCause);
    }

    const struct {
        const char* typed;
        const char* stored;
    } taken[] = {{"point.\\r7", "point./r7"},
                 {"gui_settings_out\\fin\\r6 ", "gui_settings_out/fin/r6 "},
                 {"./gui_settings_out/../run", "./gui_settings_out/../run"}};
    for (const auto& c : taken) {
        SCOPED_TRACE(c.typed);
        parameters.setBaseFilename("gui_settings_out/run");
        Dialog again = open();
        guitest::DialogAnswerer answerer;
        settingstest::editCell(again->getList(), qelSimulationDlg::kRowOutputFile, c.typed);
        settingstest::pressButton(again.window(), IDOK);
        EXPECT_FALSE(again.isOpen());
        EXPECT_EQ(parameters.getBaseFilename(), c.stored);
        for (const guitest::MessageBoxRecord& box : answerer.boxes()) ADD_FAILURE() << box.text;
    }
}

// A base name that makes a result name longer than the file system takes, 255 bytes (two to a Greek
// letter), is refused by the edit and by OK, naming the name and by how much, in set-up's words for
// the run; the name that just fits is taken. Without a run's regions the names of one region are
// asked, the fewest a run has: its longest is "..._Region0.csv", 48 bytes. A folder of the base name
// is measured alike, and on Windows the whole path of that name too, against MAX_PATH.
TEST_F(SimulationDialogTest, AnOutputFileThatMakesAResultNameTooLongIsRefused) {
    const std::string alpha = "\xce\xb1";
    const std::string longest = "_SpectraAtomPerElectronLines_1_srkeV_Region0.csv";
    const auto resultTooLong = [&](const std::string& stem, int bytes) {
        return "is too long: the result file name " + stem + longest + " would be " + std::to_string(bytes) +
               " bytes long, " + std::to_string(bytes - 255) + " more than the 255 the file system takes";
    };
    const struct {
        const char* name;
        std::string typed;
        std::string requirement;  // empty: taken
    } cases[] = {
        {"Greek at the limit", "gui_settings_out/" + repeatedText(alpha, 103) + "n", ""},
        {"Greek one letter over", "gui_settings_out/" + repeatedText(alpha, 104),
         resultTooLong(repeatedText(alpha, 104), 256)},
        {"Greek 109 letters", "gui_settings_out/" + repeatedText(alpha, 109),
         resultTooLong(repeatedText(alpha, 109), 266)},
        {"ASCII one over", "gui_settings_out/" + std::string(208, 'n'),
         resultTooLong(std::string(208, 'n'), 256)},
        {"a Greek folder at the limit", repeatedText(alpha, 127) + "n/run", ""},
        {"a Greek folder one over", repeatedText(alpha, 128) + "/run",
         "is too long: the folder name " + repeatedText(alpha, 128) +
             " would be 256 bytes long, 1 more than the 255 the file system takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parameters.setBaseFilename("gui_settings_out/run");
        Dialog dialog = open();
        if (!c.requirement.empty()) {
            expectOutputFileRefused(dialog, parameters, c.typed.c_str(), c.requirement);
            continue;
        }
        guitest::DialogAnswerer answerer;
        settingstest::editCell(dialog->getList(), qelSimulationDlg::kRowOutputFile, c.typed.c_str());
        settingstest::pressButton(dialog.window(), IDOK);
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_EQ(parameters.getBaseFilename(), c.typed);
        for (const guitest::MessageBoxRecord& box : answerer.boxes()) ADD_FAILURE() << box.text;
    }

    // Folders of 150 and 100 letters: each name fits, the path from the working folder does not.
    const std::string deep = "gui_settings_out/" + std::string(150, 'a') + "/" + std::string(100, 'b');
    // The working folder's name is ASCII, as is this one: a wide letter per byte. The narrow call
    // takes no path beyond MAX_PATH.
    const std::string name = deep + longest;
    wchar_t wide[1024] = {};
    const DWORD length =
        GetFullPathNameW(std::wstring(name.begin(), name.end()).c_str(), 1024, wide, nullptr);
    ASSERT_GT(length, 259u);
    ASSERT_LT(length, 1024u);
    std::string full;
    for (DWORD i = 0; i < length; ++i) full += static_cast<char>(wide[i]);
    parameters.setBaseFilename("gui_settings_out/run");
    Dialog dialog = open();
    expectOutputFileRefused(dialog, parameters, deep.c_str(),
                            "is too long: the path of the result file " + full + " would be " +
                                std::to_string(length) + " characters long, " + std::to_string(length - 259) +
                                " more than the 259 the system takes");
}

// A name that no parameter file holds as itself ("=" ends a value: "run=2" would be read back as
// "run") is refused by the edit and by OK, saying why, rather than written by Write Simulation as
// another; the cell and the settings keep the name they had.
TEST_F(SimulationDialogTest, AnOutputFileThatNoParameterFileHoldsIsRefused) {
    parameters.setBaseFilename("gui_settings_out/run");
    Dialog dialog = open();
    for (const char* typed : {"gui_settings_out/run=2", "gui_settings_out\\a=b\\run", "="})
        expectOutputFileRefused(dialog, parameters, typed, std::string(typed) + ": " + kUnwritableNameCause);
}

// The Output File typed with the keyboard's characters, or pasted, in the letters of any language, is
// the base name that OK hands over, letter for letter. A lone half of a surrogate pair, which no code
// page holds, comes as '?' and is refused as any letter that the program cannot use.
TEST_F(SimulationDialogTest, TheOutputFileTypedOrPastedIsTheNameTaken) {
    using settingstest::Entry;
    const struct {
        const char* name;
        std::wstring text;
        Entry entry;
        std::string stored;
    } cases[] = {
        {"AccentTyped", L"gui_settings_out\\caf\u00e9\\run", Entry::kTyped,
         "gui_settings_out/caf\xc3\xa9/run"},
        {"GreekTyped", L"gui_settings_out\\\u03b1\u03b2\\run", Entry::kTyped,
         "gui_settings_out/\xce\xb1\xce\xb2/run"},
        {"JapaneseTyped", L"gui_settings_out\\\u8868\u793a\\run", Entry::kTyped,
         "gui_settings_out/\xe8\xa1\xa8\xe7\xa4\xba/run"},
        {"RussianTyped", L"gui_settings_out\\\u0414\u0430\u043d\u043d\u044b\u0435\\ru2", Entry::kTyped,
         "gui_settings_out/\xd0\x94\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5/ru2"},
        {"GreekPasted", L"gui_settings_out\\\u03b1\u03b2\\nm", Entry::kPasted,
         "gui_settings_out/\xce\xb1\xce\xb2/nm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parameters.setBaseFilename("gui_settings_out/run");
        Dialog dialog = open();
        qelListView& list = dialog->getList();
        guitest::DialogAnswerer answerer;
        settingstest::enterIntoCell(list, qelSimulationDlg::kRowOutputFile, 1, c.text, c.entry);
        EXPECT_EQ(cellText(list, qelSimulationDlg::kRowOutputFile), c.stored);
        settingstest::pressButton(dialog.window(), IDOK);
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_EQ(parameters.getBaseFilename(), c.stored);
        for (const guitest::MessageBoxRecord& box : answerer.boxes()) ADD_FAILURE() << box.text;
    }

    parameters.setBaseFilename("gui_settings_out/run");
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    {
        guitest::DialogAnswerer answerer;
        settingstest::enterIntoCell(list, qelSimulationDlg::kRowOutputFile, 1,
                                    L"gui_settings_out\\a\xd800z\\run");
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text,
                  std::string("Output File gui_settings_out\\a?z\\run: ") + kUnusableNameCause);
    }
    EXPECT_EQ(cellText(list, qelSimulationDlg::kRowOutputFile), "gui_settings_out/run");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(parameters.getBaseFilename(), "gui_settings_out/run");
}

TEST_F(SimulationDialogTest, OkIsRefusedWhileARowFails) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    // A refused value is restored: OK passes.
    {
        guitest::DialogAnswerer answerer;
        settingstest::editCell(list, 3, "0");
    }
    settingstest::editCell(list, 0, "");
    EXPECT_EQ(cellText(list, 0), "");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_TRUE(dialog.isOpen());
    settingstest::editCell(list, 0, "kept");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(parameters.getBaseFilename(), "kept");
    EXPECT_EQ(parameters.numberEnergyWindows, 64);
}

TEST_F(SimulationDialogTest, AnInterpolationWithoutANameIsShownByItsNumber) {
    parameters.spectraInterpolationType = 9;
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(cellText(list, 8), "Unknown (9)");
    settingstest::pickChoice(list, 8, 0);
    EXPECT_EQ(cellText(list, 8), "Copy");
}

}  // namespace
