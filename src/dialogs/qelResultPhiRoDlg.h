#pragma once
// The spectrum view (dialog 133): graphs of one finished spectrum run (exit-face sinks, detector
// images, deposited energy, phi-rho-z profiles and maps, the spectra of a region, an atom and the
// specimen) drawn into the view's result image window, with their text exports. It also starts a
// spectrum run. It only points into the run it is bound to, so any change of the run's settings
// unbinds it until the next finished run.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <ostream>

#include "dialogs/qelBitmapDlgX.h"
#include "dialogs/stcGraphicSettings.h"
#include "framework/qelDialogTT.h"
#include "framework/stcScrollBar.h"
#include "geometry/stcMtx.h"
#include "geometry/stcVec.h"

class Region;
class SolidSimulation;

class qelResultPhiRoDlg : public qelDialogTT, public stcGraphicSettings, public qelBitmapDlgXKit {
  public:
    static constexpr int kSelectorCount = 10;

    using qelDialog::getWindow;  // the view's own window; the kit's image window is getImageWindow

    qelResultPhiRoDlg(HWND window, const stcDialogParm* record);
    ~qelResultPhiRoDlg() override;

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Binds the view to `finishedRun`, a simulation whose run has finished, stopped short or not (the
    // worker knows, not the simulation: a stopped run holds fewer electrons than its request); none
    // leaves it unbound with its graph controls greyed.
    void setSimulation(SolidSimulation* finishedRun);
    // Drops the binding: the run's settings or specimen changed.
    void unbind();
    bool isBound() const { return simulation_ != nullptr; }

    void applyDisplayParameters(const stcGraphicSettings& settings, bool axisOrPlaneChanged);
    // id >= 0 makes it the current graph; draws the current graph and updates its caption.
    void showGraph(int id);
    // The shown graph's data (with `all`, every graph of its family) as text in a file the user
    // names; false when no file was written.
    bool exportGraphText(bool all);

    void setupSelector(int id);
    void updateSelectorCaption(int id);
    void selectRegion(int index);
    void enableControls(bool enable);
    void onScroll(int code, int id);
    void onAbsorption();
    void onEdsSpectra();
    void onPhiRoLock();

    // The graph builders; each draws nothing while the view is unbound.
    void drawAngularDetector();
    void drawBrightField();
    void drawDarkField();
    void drawHighAngleDarkField();
    void drawBfDfHaadf();
    void drawDfHaadfMinusBf();
    void drawElectronSink();
    void drawEnergySink();
    void drawEnergyLossProfile();
    void drawEnergyLossPlane(bool total);
    void drawPhiRhoCurves(bool line);
    void drawPhiRhoPlane(bool line);
    void drawAtomSpectrum();
    void drawRegionSpectra();
    void drawSpecimenSpectra();
    void drawImage(stcMtx& matrix, double low, double high);

    qelBitmapDlgX* getImageWindow() const { return qelBitmapDlgXKit::getWindow(); }
    int getCurrentGraph() const { return currentGraph_; }
    int getRegion() const { return region_; }
    int getAtom() const { return atom_; }
    int getLayer() const { return layer_; }
    int getSelection(int scrollBarId);
    stcScrollBar& getSelector(int scrollBarId);
    // The title of the graph drawn last.
    const char* getGraphTitle() const { return title_; }

  private:
    enum Group { kNoGroup, kEnergyLossGroup, kPhiRhoGroup, kSpectraGroup };
    static Group groupOf(int graph);
    stcGraphicSettings* groupSettings(int graph);
    void loadGroupSettings(int graph);
    void saveGroupSettings();
    void refreshDisplayParameters();
    int layerCount(int plane) const;
    double layerPosition_nm() const;
    bool hasAtom() const;
    void writeGraphText(std::ostream& out, bool all);
    const Region& currentRegion() const;
    void show(const char* title, int notify, float extentX, float extentY);
    void drawPlaneExtent(int plane, float& width, float& height) const;
    // Detector 0 (bright field), 1 (dark field) or 2 (high-angle dark field) with its angular range.
    void drawOneDetector(int map, const char* name);
    void drawSinkOrDetector(stcMtx& matrix, int plane, const char* title);
    void drawCurvePair(const char* title, stcVec<double>& first, stcVec<double>* second, double xMaximum,
                       bool barsForMix);

    int currentGraph_;
    SolidSimulation* simulation_ = nullptr;
    Region* const* regions_ = nullptr;
    std::int32_t regionCount_ = 0;
    std::int32_t windowCount_ = 0;
    std::int32_t nX_ = 0, nY_ = 0, nZ_ = 0;
    double centreX_ = 0.0, centreY_ = 0.0, centreZ_ = 0.0;
    const stcVec<>* windowEnergies_ = nullptr;
    std::int32_t layer_ = 0;
    std::int32_t region_ = 0;
    std::int32_t continuumWindow_ = 0;
    std::int32_t planeWindow_ = 0;
    std::int32_t atom_ = 0;
    std::int32_t line_ = 0;
    std::int32_t planeLine_ = 0;
    stcGraphicSettings energyLossGroup_;
    stcGraphicSettings phiRhoGroup_;
    stcGraphicSettings spectraGroup_;
    stcVec<double> emittedProfile_;
    stcVec<double> generatedProfile_;
    unsigned char absorption_ = 1;
    unsigned char edsSpectra_ = 0;
    unsigned char phiRoLock_ = 1;
    unsigned char wrapScroll_ = 1;
    stcScrollBar selectors_[kSelectorCount];
    int tooltips_ = 1;
    char title_[512] = "";
};

bool createResultPhiRoDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                          SolidSimulation* simulation);
