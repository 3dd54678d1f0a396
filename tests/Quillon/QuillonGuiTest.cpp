// Start-up and shutdown of quillon_gui, without WinMain's own process.
#include <windows.h>

#include <gtest/gtest.h>

#include "DebugLog.h"
#include "Quillon/QuillonGui.h"
#include "dialogs/QuillonWindows.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelDialog.h"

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

}  // namespace
