#pragma once
// The process-wide window objects of quillon_gui and the start-up flags of the views.
//
// Each pointer is the object cell of its window (see qelDialog): the framework sets it when the
// window's object is built and clears it when the window is destroyed, so a null pointer means that
// the window does not exist. The main window reaches its views, and the views each other, through
// the typed accessors below; a view asks the main window to act with a message to its parent.
class qelDialog;
class qelResultSimulDlg;
class qelResultPhiRoDlg;
class qelResultMapDlg;
class qelResultSNRDlg;
class qelResultTomoDlg;
class qelResultDisplayDlg;

extern qelDialog* quillonDialogObject;      // the main window
extern qelDialog* statusViewObject;         // view 0, "Simulation Status"
extern qelDialog* spectrumViewObject;       // view 1, "Spectrum Simulation"
extern qelDialog* mapViewObject;            // view 2, "Map Simulation"
extern qelDialog* snrViewObject;            // view 3, never shown
extern qelDialog* tomographyViewObject;     // view 4, never shown
extern qelDialog* displayParametersObject;  // the "Display Parameters" window

// The object of a cell as the class of its window, or none while that window does not exist.
template <class Window>
Window* windowObject(qelDialog* cell) {
    return dynamic_cast<Window*>(cell);
}

// One accessor per cell, typed by its window's class. They are templates only so that this header
// names the classes without including their headers: the class is complete where an accessor is
// called, since the caller includes the header of the window it uses.
template <class Window = qelResultSimulDlg>
Window* statusView() {
    return windowObject<Window>(statusViewObject);
}
template <class Window = qelResultPhiRoDlg>
Window* spectrumView() {
    return windowObject<Window>(spectrumViewObject);
}
template <class Window = qelResultMapDlg>
Window* mapView() {
    return windowObject<Window>(mapViewObject);
}
template <class Window = qelResultSNRDlg>
Window* snrView() {
    return windowObject<Window>(snrViewObject);
}
template <class Window = qelResultTomoDlg>
Window* tomographyView() {
    return windowObject<Window>(tomographyViewObject);
}
template <class Window = qelResultDisplayDlg>
Window* displayParameters() {
    return windowObject<Window>(displayParametersObject);
}

// Set by the entry point before the main window exists; each view reads its flag when it enables its
// controls.
extern unsigned char spectrumViewLevel;
extern unsigned char snrViewLevel;
extern unsigned char mapViewLevel;
extern unsigned char tomographyViewLevel;

// The values of this edition: only the map view has its level raised.
void setViewLevels();
