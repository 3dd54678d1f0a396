#pragma once
// The process-wide window objects of quillon_gui and the start-up flags of the views.
//
// Each pointer is the object cell of its window (see qelDialog): the framework sets it when the
// window's object is built and clears it when the window is destroyed, so a null pointer means that
// the window does not exist. The views reach the main window, and each other, through these.
class qelDialog;

extern qelDialog* quillonDialogObject;      // the main window
extern qelDialog* statusViewObject;         // view 0, "Simulation Status"
extern qelDialog* spectrumViewObject;       // view 1, "Spectrum Simulation"
extern qelDialog* mapViewObject;            // view 2, "Map Simulation"
extern qelDialog* snrViewObject;            // view 3, never shown
extern qelDialog* tomographyViewObject;     // view 4, never shown
extern qelDialog* displayParametersObject;  // the "Display Parameters" window

// Set by the entry point before the main window exists; each view reads its flag when it enables its
// controls.
extern unsigned char spectrumViewLevel;
extern unsigned char snrViewLevel;
extern unsigned char mapViewLevel;
extern unsigned char tomographyViewLevel;

// The values of this edition: only the map view has its level raised.
void setViewLevels();
