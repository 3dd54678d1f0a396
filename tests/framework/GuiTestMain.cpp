// Entry point of quillon_gui_tests.exe: a console program that links every object of quillon_gui but
// WinMain, with the same resources.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "Quillon/QuillonGui.h"
#include "framework/HeldFile.h"

int main(int argc, char** argv) {
    // A crash ends the test run with a status instead of a system dialog that nobody answers.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // Like quillon_gui, work in the program's own folder, where data/ is.
    useProgramFolderAsWorkingFolder();
    // Started again by a test, as another program that holds a file open.
    if (argc > 1 && std::strcmp(argv[1], guitest::kHoldFileOption) == 0) return guitest::holdFile(argc, argv);
    useProgramNamesInFileDialogs();
    useProgramNumberCheckInBitmapOptions();
    INITCOMMONCONTROLSEX controls = {
        sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
