#pragma once
// Start-up and shutdown of quillon_gui, called by WinMain (Quillon/WinMain.cpp).
#include <windows.h>

// The window message "QUILLONDLGMSG_ISRUNNING" (registered at start-up, used by nothing) and the main
// window, which the message loop gives its dialog keys.
extern UINT quillonIsRunningMessage;
extern HWND quillonMainWindow;

// Makes the program's own folder the working folder, so that data/ is found next to the program and
// relative result files land there, whatever folder the program was started from.
void useProgramFolderAsWorkingFolder();

// Gives the file dialogs and the editors of cells and edits the program's conversions of names to and
// from wide text (Platform.h), so that a name the user picks or types reaches the program letter for
// letter, never as a look-alike.
void useProgramNamesInFileDialogs();

// Gives the framework's Bitmap Options the settings cells' check of a whole number and its words.
void useProgramNumberCheckInBitmapOptions();

// The start-up banner of the debug log.
void startLogger();

// Registers "RESULTS_BASEDLG"; the class atom, 0 on failure.
ATOM registerMainWindowClass(HINSTANCE instance, LPSTR commandLine);

// Registers the message and the class and creates the main window: 1, or -1 on failure.
int initInstance(HINSTANCE instance, LPSTR commandLine);

// Runs the message loop until the main window ends it, unregisters the class, and returns the exit
// code (-1 when the class cannot be unregistered).
int runMessageLoop(HINSTANCE instance);
