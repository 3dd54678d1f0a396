// The settings' cells where the system ignores the graphical program's manifest: this executable has
// none, so it runs in its locale's code page (1252, 932 or 1251, as tests/run_gui_tests.sh runs it). A
// letter that the code page cannot hold, typed or pasted into a cell, reaches the program as '?',
// which the name and number rules refuse; never as a look-alike of the code page, which a narrow
// editor made ("αβ\run" pasted became the folder "aß", fullwidth "１２" the number 12). The letters
// that the code page holds are taken as typed.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform.h"
#include "Quillon/QuillonGui.h"
#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelSimulationDlg.h"
#include "options/FileStatus.h"

namespace {

using settingstest::Entry;

// Letters of several languages: each code page holds some of them and lacks others (932 holds
// Greek and Cyrillic, none of the three holds Hebrew).
const std::wstring kLetters[] = {
    L"caf\u00e9", L"\u03b1\u03b2", L"\u0414\u0430\u043d\u043d\u044b\u0435", L"\u8868\u793a", L"\u05d0\u05d1",
};

bool heldByTheCodePage(const std::wstring& wide) {
    bool exact = false;
    platform::nameFromWide(wide, CP_ACP, &exact);
    return exact;
}

class CodePageCells : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(GetACP(), static_cast<UINT>(CP_UTF8));
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        useProgramNamesInFileDialogs();
        parameters.setBaseFilename("codepage_out/run");
    }

    using Dialog = settingstest::Modeless<qelSimulationDlg>;
    Dialog open() { return settingstest::openModeless<qelSimulationDlg>(createSimulationDlg, parameters); }

    SimulationParameters parameters;
};

// The Output File typed or pasted: a name of letters that the code page holds is taken as typed, in
// the code page's own bytes; one with a letter that it cannot hold is refused by the edit, with the
// cause that the run would give, and by OK, and the settings keep their name.
TEST_F(CodePageCells, TheOutputFileIsTakenAsTypedOrRefused) {
    int held = 0;
    int refused = 0;
    for (const std::wstring& letters : kLetters) {
        for (const Entry entry : {Entry::kTyped, Entry::kPasted}) {
            const std::wstring typed = L"codepage_out\\" + letters + L"\\run";
            const std::string name = platform::nameFromWide(typed);
            SCOPED_TRACE(platform::nameFromWide(letters, CP_UTF8) +
                         (entry == Entry::kTyped ? " typed" : " pasted"));
            parameters.setBaseFilename("codepage_out/run");
            Dialog dialog = open();
            qelListView& list = dialog->getList();
            guitest::DialogAnswerer answerer;
            settingstest::enterIntoCell(list, qelSimulationDlg::kRowOutputFile, 1, typed, entry);
            if (heldByTheCodePage(letters)) {
                ++held;
                EXPECT_TRUE(answerer.boxes().empty());
                settingstest::pressButton(dialog.window(), IDOK);
                EXPECT_FALSE(dialog.isOpen());
                EXPECT_EQ(parameters.getBaseFilename(), platform::withForwardSlashes(name));
                continue;
            }
            ++refused;
            EXPECT_EQ(answerer.boxes().size(), 1u);
            for (const guitest::MessageBoxRecord& box : answerer.boxes())
                EXPECT_EQ(box.text, "Output File " + name + ": " + kUnusableNameCause);
            EXPECT_EQ(settingstest::cellText(list, qelSimulationDlg::kRowOutputFile), "codepage_out/run");
            settingstest::pressButton(dialog.window(), IDOK);
            EXPECT_FALSE(dialog.isOpen());
            EXPECT_EQ(parameters.getBaseFilename(), "codepage_out/run");
        }
    }
    EXPECT_GE(held, 2);
    EXPECT_GE(refused, 2);
}

// A number cell given letters, typed or pasted, refuses them as no number: fullwidth digits too,
// whatever the code page makes of them, never the look-alike digits.
TEST_F(CodePageCells, ANumberCellTakesNoLettersForDigits) {
    for (const std::wstring& letters : {std::wstring(L"\uff11\uff12"), std::wstring(L"\u03b1\u03b2")}) {
        for (const Entry entry : {Entry::kTyped, Entry::kPasted}) {
            SCOPED_TRACE(platform::nameFromWide(letters, CP_UTF8) +
                         (entry == Entry::kTyped ? " typed" : " pasted"));
            Dialog dialog = open();
            qelListView& list = dialog->getList();
            guitest::DialogAnswerer answerer;
            settingstest::enterIntoCell(list, qelSimulationDlg::kRowElectrons, 1, letters, entry);
            EXPECT_EQ(answerer.boxes().size(), 1u);
            for (const guitest::MessageBoxRecord& box : answerer.boxes())
                EXPECT_EQ(box.text,
                          "Electron Number \"" + platform::nameFromWide(letters) +
                              "\" is not a number; it must be a whole number in [1, 4294967295] electrons");
            EXPECT_EQ(settingstest::cellText(list, qelSimulationDlg::kRowElectrons), "1000");
        }
    }
}

}  // namespace
