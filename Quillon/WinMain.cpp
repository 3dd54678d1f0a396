// quillon_gui's entry point; the main window and its message loop come with the dialog framework.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}
