/*
 * Defines the shared window pointers, all starting null, and the views' level flags, which start
 * at zero.
 */
#include "dialogs/QuillonWindows.h"

qelDialog* quillonDialogObject = nullptr;
qelDialog* statusViewObject = nullptr;
qelDialog* spectrumViewObject = nullptr;
qelDialog* mapViewObject = nullptr;
qelDialog* snrViewObject = nullptr;
qelDialog* tomographyViewObject = nullptr;
qelDialog* displayParametersObject = nullptr;

unsigned char spectrumViewLevel = 0;
unsigned char snrViewLevel = 0;
unsigned char mapViewLevel = 0;
unsigned char tomographyViewLevel = 0;

// Resets every level to zero except the map view's, which becomes 1.
void setViewLevels() {
    spectrumViewLevel = 0;
    snrViewLevel = 0;
    mapViewLevel = 1;
    tomographyViewLevel = 0;
}
