// quillon_gui: the main window and its message loop. The command line is ignored.
#include <windows.h>

#include "DebugLog.h"
#include "QuillonGui.h"
#include "dialogs/QuillonWindows.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    startLogger();
    useProgramFolderAsWorkingFolder();
    useProgramNamesInFileDialogs();
    useProgramNumberCheckInBitmapOptions();
    setViewLevels();
    const int started = initInstance(instance, commandLine);
    if (started != 1) {
        LOG_ERROR("WinMain") << "Cannot create or display the main window: " << started;
        return started;
    }
    return runMessageLoop(instance);
}
