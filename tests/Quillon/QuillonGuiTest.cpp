// Start-up and shutdown of quillon_gui, without WinMain's own process.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "DebugLog.h"
#include "Platform.h"
#include "Quillon/QuillonGui.h"
#include "dialogs/QuillonWindows.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelDialog.h"
#include "framework/stcOPENFILENAME.h"

namespace {

TEST(QuillonGui, StartsTheMainWindowAndEndsWithTheQuitCode) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    LogCapture log;
    startLogger();
    EXPECT_TRUE(log.contains("\n" + std::string(91, '*') + "\nSTART LOGGING quillon_gui\n"));
    EXPECT_TRUE(log.contains("Current version: 1.7.1"));

    ASSERT_EQ(initInstance(instance, nullptr), 1);
    ASSERT_NE(quillonDialogObject, nullptr);
    EXPECT_EQ(quillonMainWindow, quillonDialogObject->getWindow());
    EXPECT_NE(quillonIsRunningMessage, 0u);
    EXPECT_EQ(quillonIsRunningMessage, RegisterWindowMessageA("QUILLONDLGMSG_ISRUNNING"));
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    EXPECT_TRUE(GetClassInfoExA(instance, "RESULTS_BASEDLG", &windowClass));
    EXPECT_TRUE(log.contains("Creating QuillonDialog"));

    // Escape ends the window, whose quit message ends the loop; the class goes with it. Should the
    // window stay, a timer ends the loop with 99 rather than let the test hang.
    const UINT_PTR guard =
        SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
    guitest::postKey(quillonMainWindow, VK_ESCAPE);
    EXPECT_EQ(runMessageLoop(instance), 0);
    EXPECT_EQ(quillonDialogObject, nullptr);
    EXPECT_FALSE(IsWindow(quillonMainWindow));
    EXPECT_FALSE(GetClassInfoExA(instance, "RESULTS_BASEDLG", &windowClass));
    KillTimer(nullptr, guard);

    // A class that cannot be unregistered gives -1.
    PostQuitMessage(0);
    EXPECT_EQ(runMessageLoop(instance), -1);
    EXPECT_TRUE(log.contains("Cannot destroy the main window, return -1"));
}

// The program's manifest (linked into this test program with the rest of its resources) asks for the
// UTF-8 code page: the A-calls then hold every letter of every language, as a name typed into a box
// is held, and the program's text is UTF-8 as on Linux.
TEST(QuillonGui, RunsInTheUtf8CodePage) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    EXPECT_TRUE(platform::textIsUtf8());
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    // "Δεδομένα\表示表" given narrow, read back wide, and back narrow through the A-call.
    const std::string name =
        "\xce\x94\xce\xb5\xce\xb4\xce\xbf\xce\xbc\xce\xad\xce\xbd\xce\xb1\\"
        "\xe8\xa1\xa8\xe7\xa4\xba\xe8\xa1\xa8";
    SetWindowTextA(edit, name.c_str());
    wchar_t wide[64] = {};
    GetWindowTextW(edit, wide, 64);
    EXPECT_EQ(std::wstring(wide), L"\u0394\u03b5\u03b4\u03bf\u03bc\u03ad\u03bd\u03b1\\\u8868\u793a\u8868");
    EXPECT_EQ(guitest::windowText(edit), name);
    DestroyWindow(edit);
}

// The file dialogs take their names only through the program's conversions: without them no dialog
// opens (the system's narrow one would hand over look-alikes), and the user is told so.
TEST(QuillonGui, NoFileDialogOpensWithoutTheProgramsNameConversions) {
    guitest::DialogAnswerer answerer;
    stcOPENFILENAME record;
    record.initialize(nullptr, 1, "Text File (*.txt)\0*.txt\0", "Quillon Test Open", "txt",
                      stcOPENFILENAME::kDefaultFlags, "C:\\windows\\win.ini");
    setFileNameConversions({});
    const bool chosen = record.chooseOpenFile(nullptr);
    useProgramNamesInFileDialogs();
    EXPECT_FALSE(chosen);
    EXPECT_EQ(answerer.cancelledDialogs(), 0);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, getFileDialogErrorText(CDERR_INITIALIZATION));
    EXPECT_STREQ(record.lpstrFile, "win.ini");

    // With them, the system's dialog opens (and is cancelled here).
    EXPECT_FALSE(record.chooseOpenFile(nullptr));
    EXPECT_EQ(answerer.cancelledDialogs(), 1);
    EXPECT_EQ(answerer.boxes().size(), 1u);
}

}  // namespace
