#include "QuillonGui.h"

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "DebugLog.h"
#include "Platform.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SettingsList.h"
#include "dialogs/resource.h"
#include "framework/FileNameProvider.h"
#include "framework/MessageLoop.h"
#include "framework/qelBitmapDlg.h"
#include "options/ProgramVersion.h"

UINT quillonIsRunningMessage = 0;
HWND quillonMainWindow = nullptr;

namespace {
constexpr const char* kMainWindowClass = "RESULTS_BASEDLG";
}

void useProgramFolderAsWorkingFolder() {
    const std::filesystem::path folder = platform::pathFromName(platform::executablePath()).parent_path();
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error) {
        LOG_ERROR("useProgramFolderAsWorkingFolder")
            << "Cannot make the program's folder the working folder: \"" << platform::nameFromPath(folder)
            << "\" " << error.message();
        return;
    }
    LOG_INFO("useProgramFolderAsWorkingFolder")
        << "Working folder: \"" << platform::nameFromPath(std::filesystem::current_path(error)) << "\"";
}

void useProgramNamesInFileDialogs() {
    setFileNameConversions({platform::wideFromName, platform::nameFromWide});
}

void useProgramNumberCheckInBitmapOptions() {
    setBitmapNumberCheck(wholeNumberProblem);
}

void startLogger() {
    logStartUpBanner("quillon_gui", "startLogger");
}

ATOM registerMainWindowClass(HINSTANCE instance, LPSTR) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    // Never used for a window (dialog 124 names no class), so the dialog procedure's signature does.
    windowClass.lpfnWndProc = reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(quillonDialogProcedure));
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_QUILLON));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDR_MAIN_MENU);
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassExA(&windowClass);
}

int initInstance(HINSTANCE instance, LPSTR commandLine) {
    quillonIsRunningMessage = RegisterWindowMessageA("QUILLONDLGMSG_ISRUNNING");
    if (registerMainWindowClass(instance, commandLine) == 0) return -1;
    // Windows needs the common control classes registered before the first dialog uses them.
    INITCOMMONCONTROLSEX controls = {
        sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    createMainDialog(instance, nullptr, &quillonDialogObject, 0, 0, nullptr);
    if (quillonDialogObject == nullptr || quillonDialogObject->getWindow() == nullptr) return -1;
    quillonMainWindow = quillonDialogObject->getWindow();
    return 1;
}

int runMessageLoop(HINSTANCE instance) {
    MSG message = {};
    BOOL got;
    // The settings dialogs and the boxes run loops of the system's own: a key held there presses
    // nothing by its repetition either.
    const HeldKeyFilter heldKeys;
    // The wide forms: a narrow loop hands every typed letter over as a letter of the system's legacy
    // code page, with look-alikes, before any window sees it.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        routeMessage(message, quillonMainWindow);
    }
    if (got < 0) {
        LOG_ERROR("runMessageLoop") << "Error in the last message: " << 1;
        showLastError();
    }
    if (!UnregisterClassA(kMainWindowClass, instance)) {
        LOG_ERROR("runMessageLoop") << "Cannot destroy the main window, return -1";
        return -1;
    }
    return static_cast<int>(message.wParam);
}
