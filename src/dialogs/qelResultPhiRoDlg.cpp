// The spectrum view itself, the bottom of its three files (controls -> graphs -> view): its binding
// to a run, its selectors and their captions, its creation and painting. It calls into neither
// qelResultPhiRoGraphs.cpp nor qelResultPhiRoControls.cpp.
#include "dialogs/qelResultPhiRoDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialogs/QuillonWindows.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/resource.h"
#include "framework/ResultViewSupport.h"
#include "framework/qelPaint.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/GraphNames.h"

namespace {

// Tooltip texts keyed by control id, ended by the entry whose id is -1; createResultPhiRoDlg
// passes the table to createDialogOf.
stcToolTipEntry spectrumViewToolTips[] = {
    {IDC_RUN_SPECTRUM_SIMULATION, nullptr, 0, "Run Spectrum Simulation"},
    {IDC_SV_ELECTRON_SINK, nullptr, 0, "Show current electron sink graphic"},
    {IDC_SV_ELECTRON_SINK_BAR, nullptr, 0, "Scroll electron sinks"},
    {IDC_SV_ENERGY_SINK, nullptr, 0, "Show current energy sink graphic"},
    {IDC_SV_ENERGY_SINK_BAR, nullptr, 0, "Scroll energy sinks"},
    {IDC_SV_FIELD, nullptr, 0, "Show current field graphic"},
    {IDC_SV_FIELD_BAR, nullptr, 0, "Scroll fields"},
    {IDC_SV_ABSORPTION, nullptr, 0, "View with absorption"},
    {IDC_SV_EDS_SPECTRA, nullptr, 0, "View EDS spectras"},
    {IDC_SV_PHIRO_LOCK, nullptr, 0, "Lock PhiRo scrolling"},
    {IDC_SV_SPECIMEN_SPECTRA, nullptr, 0, "Show specimen spectra"},
    {IDC_SV_ENERGY_PROFILE, nullptr, 0, "Show energy loss distribution in one direction"},
    {IDC_SV_ENERGY_LAYER, nullptr, 0, "Show energy loss distribution on one plane"},
    {IDC_SV_LAYER_BAR, nullptr, 0, "Scroll energy loss distribution on planes"},
    {IDC_SV_ENERGY_TOTAL, nullptr, 0, "Show total energy loss distribution on one plane"},
    {IDC_SV_REGION_SPECTRA, nullptr, 0, "Show region spectra"},
    {IDC_SV_REGION, nullptr, 0, "Show current region current graphic"},
    {IDC_SV_REGION_BAR, nullptr, 0, "Scroll regions"},
    {IDC_SV_CONTINUUM, nullptr, 0, "Show current region continuum energy graphic"},
    {IDC_SV_CONTINUUM_TOTAL, nullptr, 0, "Show current region total continuum energy graphic"},
    {IDC_SV_CONTINUUM_BAR, nullptr, 0, "Scroll region continuum energies"},
    {IDC_SV_CONTINUUM_PLANE, nullptr, 0, "Show current region continuum energy graphic in plane XY"},
    {IDC_SV_CONTINUUM_PLANE_BAR, nullptr, 0, "Scroll region continuum energies in plane XY"},
    {IDC_SV_ATOM_SPECTRA, nullptr, 0, "Show atom spectra"},
    {IDC_SV_ATOM, nullptr, 0, "Show current atom current graphic"},
    {IDC_SV_ATOM_BAR, nullptr, 0, "Scroll region atoms"},
    {IDC_SV_LINE, nullptr, 0, "Show current atom line graphic"},
    {IDC_SV_LINE_BAR, nullptr, 0, "Scroll region atom lines"},
    {IDC_SV_LINE_TOTAL, nullptr, 0, "Show current region total characteristic energy graphic"},
    {IDC_SV_LINE_PLANE, nullptr, 0, "Show current atom line graphic in plane XY"},
    {IDC_SV_LINE_PLANE_BAR, nullptr, 0, "Scroll region atom lines in plane XY"},
    {-1, nullptr, 0, nullptr},
};

// The selectors in the order of the view's scroll-bar members.
constexpr int kSelectorIds[qelResultPhiRoDlg::kSelectorCount] = {
    IDC_SV_ELECTRON_SINK_BAR, IDC_SV_ENERGY_SINK_BAR, IDC_SV_FIELD_BAR,           IDC_SV_LAYER_BAR,
    IDC_SV_REGION_BAR,        IDC_SV_CONTINUUM_BAR,   IDC_SV_CONTINUUM_PLANE_BAR, IDC_SV_ATOM_BAR,
    IDC_SV_LINE_BAR,          IDC_SV_LINE_PLANE_BAR};

// The buttons whose selector is set up, in the order of the binding.
constexpr int kSelectorButtons[] = {
    IDC_SV_ELECTRON_SINK, IDC_SV_ENERGY_SINK,     IDC_SV_FIELD, IDC_SV_ENERGY_LAYER, IDC_SV_REGION,
    IDC_SV_CONTINUUM,     IDC_SV_CONTINUUM_PLANE, IDC_SV_ATOM,  IDC_SV_LINE,         IDC_SV_LINE_PLANE};
// The selector buttons plus IDC_SV_ENERGY_PROFILE, which has a caption but no scroll bar, so
// updateSelectorCaption(-1) refreshes eleven captions while setupSelector(-1) sets up ten ranges.
constexpr int kCaptionButtons[] = {IDC_SV_ELECTRON_SINK,  IDC_SV_ENERGY_SINK,     IDC_SV_FIELD,
                                   IDC_SV_ENERGY_PROFILE, IDC_SV_ENERGY_LAYER,    IDC_SV_REGION,
                                   IDC_SV_CONTINUUM,      IDC_SV_CONTINUUM_PLANE, IDC_SV_ATOM,
                                   IDC_SV_LINE,           IDC_SV_LINE_PLANE};

// Every control that the binding enables or greys (the run button is not among them).
constexpr int kGraphControls[] = {IDC_SV_ELECTRON_SINK,
                                  IDC_SV_ENERGY_SINK,
                                  IDC_SV_FIELD,
                                  IDC_SV_ABSORPTION,
                                  IDC_SV_EDS_SPECTRA,
                                  IDC_SV_PHIRO_LOCK,
                                  IDC_SV_SPECIMEN_SPECTRA,
                                  IDC_SV_ENERGY_PROFILE,
                                  IDC_SV_ENERGY_LAYER,
                                  IDC_SV_ENERGY_TOTAL,
                                  IDC_SV_REGION,
                                  IDC_SV_ATOM,
                                  IDC_SV_REGION_SPECTRA,
                                  IDC_SV_ATOM_SPECTRA,
                                  IDC_SV_CONTINUUM,
                                  IDC_SV_LINE,
                                  IDC_SV_CONTINUUM_PLANE,
                                  IDC_SV_LINE_PLANE,
                                  IDC_SV_REGION_BAR,
                                  IDC_SV_ATOM_BAR,
                                  IDC_SV_LINE_BAR,
                                  IDC_SV_LAYER_BAR,
                                  IDC_SV_ELECTRON_SINK_BAR,
                                  IDC_SV_ENERGY_SINK_BAR,
                                  IDC_SV_FIELD_BAR,
                                  IDC_SV_CONTINUUM_BAR,
                                  IDC_SV_CONTINUUM_PLANE_BAR,
                                  IDC_SV_LINE_PLANE_BAR};

// The phi-rho-z controls, shown only at the higher view level.
constexpr int kPhiRhoControls[] = {
    IDC_SV_PHIRO_LOCK,      IDC_SV_ABSORPTION,      IDC_SV_CONTINUUM,           IDC_SV_CONTINUUM_BAR,
    IDC_SV_CONTINUUM_TOTAL, IDC_SV_CONTINUUM_PLANE, IDC_SV_CONTINUUM_PLANE_BAR, IDC_SV_LINE,
    IDC_SV_LINE_BAR,        IDC_SV_LINE_TOTAL,      IDC_SV_LINE_PLANE_BAR,      IDC_SV_LINE_PLANE};

// Indexed by face 0 to 5, two consecutive faces per axis: faces 0 and 1 give "X", 4 and 5 give
// "Z".
constexpr const char* kFaceAxisNames[] = {"X", "X", "Y", "Y", "Z", "Z"};

// Faces 0 to 3 are "Skirted", face 4 "Transmitted", and face 5 (or any other value)
// "Backscattered".
const char* faceKind(int face) {
    return face < 4 ? "Skirted" : face == 4 ? "Transmitted" : "Backscattered";
}

}  // namespace

// Each selector is tied to its scroll-bar window in kSelectorIds order, so selectors_[i] always
// belongs to kSelectorIds[i]. The three group settings get their own plot kinds: bars for energy
// loss, mixed with scale on for phi-rho, log-scaled points for spectra.
qelResultPhiRoDlg::qelResultPhiRoDlg(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record), currentGraph_(IDC_SV_CONTINUUM) {
    for (int i = 0; i < kSelectorCount; ++i) {
        selectors_[i].window = getDlgItem(kSelectorIds[i]);
        selectors_[i].bar = SB_CTL;
    }
    energyLossGroup_.plotKind = kBar;
    phiRhoGroup_.plotKind = kMix;
    phiRhoGroup_.scale = 1;
    spectraGroup_.plotKind = kPoint;
    spectraGroup_.log = 1;
    // No run has finished before the main window has made its views.
    setSimulation(nullptr);
}

// The view owns no run data; it only points into the bound simulation, so nothing needs releasing.
qelResultPhiRoDlg::~qelResultPhiRoDlg() = default;

// Colouring is shared with the other result views through onResultViewCtlColor.
HBRUSH qelResultPhiRoDlg::onCtlColor(HWND control, HDC context, UINT message) {
    return onResultViewCtlColor(*this, control, context, message);
}

// Raised frames mark the absorption, EDS-spectra and phi-rho-lock toggles; nothing else is painted
// here.
void qelResultPhiRoDlg::onPaint() {
    qelPaint paint(window_, true, RGB(255, 255, 255), RGB(0, 0, 0));
    paint.drawRaisedFrame(IDC_SV_ABSORPTION);
    paint.drawRaisedFrame(IDC_SV_EDS_SPECTRA);
    paint.drawRaisedFrame(IDC_SV_PHIRO_LOCK);
}

// The check boxes are set from the flags rather than the reverse, so the defaults (absorption on,
// EDS off, lock on) show on first open. Selector ranges are only built when bound, because
// setupSelector reads counts from the run.
void qelResultPhiRoDlg::onInitDialog(HWND, UINT, WPARAM) {
    CheckDlgButton(window_, IDC_SV_EDS_SPECTRA, edsSpectra_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window_, IDC_SV_PHIRO_LOCK, phiRoLock_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window_, IDC_SV_ABSORPTION, absorption_ ? BST_CHECKED : BST_UNCHECKED);
    if (isBound()) setupSelector(-1);
    activate(tooltips_);
}

// Every run-derived field is cleared first, so binding to null leaves nothing pointing into a
// previous run. Only a non-null binding resets layer, region and atom to 0; the continuum window
// and line indices keep their values.
void qelResultPhiRoDlg::setSimulation(SolidSimulation* simulation) {
    simulation_ = nullptr;
    regions_ = nullptr;
    regionCount_ = windowCount_ = 0;
    nX_ = nY_ = nZ_ = 0;
    centreX_ = centreY_ = centreZ_ = 0.0;
    windowEnergies_ = nullptr;
    if (simulation != nullptr) {
        simulation_ = simulation;
        regions_ = simulation->specimen.getRegions();
        regionCount_ = simulation->specimen.getNumberOfRegions();
        const SimulationParameters& p = simulation->simulationParameters;
        windowCount_ = p.numberEnergyWindows;
        nX_ = p.numberLayersX;
        nY_ = p.numberLayersY;
        nZ_ = p.numberLayersZ;
        // Lateral centres sit at half the layer count and depth starts at 0, matching
        // profileRange: nX_ = 50 gives centreX_ = 25, so layer 0 lies left of the beam.
        centreX_ = nX_ * 0.5;
        centreY_ = nY_ * 0.5;
        centreZ_ = 0.0;
        windowEnergies_ = &simulation->windowCentres;
        enableControls(true);
        layer_ = region_ = atom_ = 0;
    } else {
        enableControls(false);
    }
    // Rebuilds every selector range for the new counts; while unbound setupSelector returns at
    // once.
    if (isBound()) setupSelector(-1);
}

// Clearing the binding first greys the controls before the dialog held in `window` is closed.
void qelResultPhiRoDlg::unbind() {
    setSimulation(nullptr);
    if (window != nullptr) window->closeDialog(0);
}

// The two total buttons are greyed after the loop whatever `enable` is. Below level 1 the phi-rho
// controls are greyed and hidden even when enabling; nothing here shows them again.
void qelResultPhiRoDlg::enableControls(bool enable) {
    for (int id : kGraphControls) EnableWindow(getDlgItem(id), enable);
    EnableWindow(getDlgItem(IDC_SV_CONTINUUM_TOTAL), FALSE);
    EnableWindow(getDlgItem(IDC_SV_LINE_TOTAL), FALSE);
    if (spectrumViewLevel == 1) return;
    for (int id : kPhiRhoControls) {
        EnableWindow(getDlgItem(id), FALSE);
        ShowWindow(getDlgItem(id), SW_HIDE);
    }
}

// Linear search over the ten bar ids; an id that is not a selector bar falls back to
// selectors_[0], the electron sink bar.
stcScrollBar& qelResultPhiRoDlg::getSelector(int scrollBarId) {
    for (int i = 0; i < kSelectorCount; ++i)
        if (kSelectorIds[i] == scrollBarId) return selectors_[i];
    return selectors_[0];
}

int qelResultPhiRoDlg::getSelection(int scrollBarId) {
    return getSelector(scrollBarId).getPos();
}

// Checks both the region index and the atom index against the run, so callers can call
// getAtom(atom_) only after this returns true.
bool qelResultPhiRoDlg::hasAtom() const {
    return isBound() && region_ >= 0 && region_ < regionCount_ && atom_ >= 0 &&
           atom_ < regions_[region_]->getNumberOfAtoms();
}

// region_ is clamped into the valid range: with 5 regions, region_ = 7 reads regions_[4] and -1
// reads regions_[0].
const Region& qelResultPhiRoDlg::currentRegion() const {
    return *regions_[std::clamp(region_, 0, std::max(0, regionCount_ - 1))];
}

// Returns the number of layers along the axis perpendicular to the plane: XY uses nZ_, XZ uses
// nY_, anything else nX_.
int qelResultPhiRoDlg::layerCount(int whichPlane) const {
    return whichPlane == kPlaneXY ? nZ_ : whichPlane == kPlaneXZ ? nY_ : nX_;
}

// Gives the centre of layer_ relative to the plane's centre, with the voxel size times 0.1 taken
// as nm. For the XY plane, layer 3 with 20-unit voxels gives (3 - 0 + 0.5) * 20 * 0.1 = 7 nm. For
// YZ with nX_ = 50, layer 0 with 10-unit voxels gives (0 - 25 + 0.5) * 10 * 0.1 = -24.5 nm. It
// needs a bound run.
double qelResultPhiRoDlg::layerPosition_nm() const {
    const int layerAxis = getPerpendicular(plane);
    const double centre = plane == kPlaneXY ? centreZ_ : plane == kPlaneXZ ? centreY_ : centreX_;
    const double size_A = simulation_->specimen.getEnergyVoxelSpace().getSize(layerAxis);
    return (layer_ - centre + 0.5) * size_A * 0.1;
}

// The id is the button, not the bar. With -1 it recurses over every selector button; any other id
// with no selector returns before touching a bar.
void qelResultPhiRoDlg::setupSelector(int id) {
    if (!isBound()) return;
    if (id == -1) {
        for (int button : kSelectorButtons) setupSelector(button);
        return;
    }
    // Fixed-range selectors keep page 1 and position 0, so resetting them puts the bar back at its
    // first entry.
    int bar = 0, n = 0, page = 1, maximum = 0, position = 0;
    // The page is one sixteenth of the count, at least 1, and the maximum is n + page - 2, so
    // maximum - page + 1 (the last position a Win32 bar with that page reaches) is n - 1. For 40
    // regions: page 2, maximum 40, last position 39. For 5: page 1, maximum 4. For 0: maximum -1,
    // later raised to 0.
    const auto paged = [&](int count) {
        n = count;
        page = std::max(1, n / 16);
        maximum = n + page - 2;
    };
    switch (id) {
        case IDC_SV_REGION:
            bar = IDC_SV_REGION_BAR;
            paged(regionCount_);
            break;
        case IDC_SV_ATOM:
            bar = IDC_SV_ATOM_BAR;
            paged(currentRegion().getNumberOfAtoms());
            break;
        case IDC_SV_CONTINUUM:
        case IDC_SV_CONTINUUM_PLANE:
            bar = id == IDC_SV_CONTINUUM ? IDC_SV_CONTINUUM_BAR : IDC_SV_CONTINUUM_PLANE_BAR;
            paged(windowCount_);
            break;
        case IDC_SV_LINE:
        case IDC_SV_LINE_PLANE:
            bar = id == IDC_SV_LINE ? IDC_SV_LINE_BAR : IDC_SV_LINE_PLANE_BAR;
            maximum = kNumberOfXrayLines - 1;
            break;
        case IDC_SV_ELECTRON_SINK:
        case IDC_SV_ENERGY_SINK:
            bar = id == IDC_SV_ELECTRON_SINK ? IDC_SV_ELECTRON_SINK_BAR : IDC_SV_ENERGY_SINK_BAR;
            maximum = Specimen::kFaceCount - 1;
            break;
        case IDC_SV_FIELD:
            bar = IDC_SV_FIELD_BAR;
            maximum = Specimen::kAngularDetectorCount - 1;
            break;
        case IDC_SV_ENERGY_LAYER:
            bar = IDC_SV_LAYER_BAR;
            paged(layerCount(plane));
            // Only the layer bar keeps its position across a reset; it is restored to layer_.
            position = layer_;
            break;
        default:
            return;
    }
    // An empty selection (a region without atoms) still has a range: 0 to 0.
    maximum = std::max(maximum, 0);
    stcScrollBar& selector = getSelector(bar);
    selector.initialize(getDlgItem(bar), SB_CTL, 0, maximum, page, position, TRUE);
    // The caption depends on the new position, so it is refreshed after the range.
    updateSelectorCaption(id);
}

// Each button's caption shows its current selection. With -1 it walks kCaptionButtons; ids without
// a caption return and leave the text unchanged.
void qelResultPhiRoDlg::updateSelectorCaption(int id) {
    if (!isBound()) return;
    if (id == -1) {
        for (int button : kCaptionButtons) updateSelectorCaption(button);
        return;
    }
    char text[256] = "";
    const Specimen& specimen = simulation_->specimen;
    // Without window energies the two continuum captions are not written at all, so they keep
    // their previous text.
    const bool energies = windowEnergies_ != nullptr && windowEnergies_->length() > 0;
    // An out-of-range window index reads as 0.0 keV instead of indexing past the vector.
    const auto windowEnergy = [&](int window) {
        return window >= 0 && window < windowEnergies_->length() ? (*windowEnergies_)[window] : 0.0;
    };
    switch (id) {
        case IDC_SV_ELECTRON_SINK:
        case IDC_SV_ENERGY_SINK: {
            // The bar position is clamped to a face before indexing kFaceAxisNames, so a stale
            // position still picks a valid name.
            const int face = std::clamp(
                getSelection(id == IDC_SV_ELECTRON_SINK ? IDC_SV_ELECTRON_SINK_BAR : IDC_SV_ENERGY_SINK_BAR),
                0, Specimen::kFaceCount - 1);
            std::snprintf(text, sizeof text,
                          id == IDC_SV_ELECTRON_SINK ? "Electron Sink %s=%4.2f nm (%s)"
                                                     : "Energy Sink %s=%4.2f nm (%s)",
                          kFaceAxisNames[face], specimen.getSinkPosition(face), faceKind(face));
            break;
        }
        case IDC_SV_FIELD:
            std::snprintf(text, sizeof text, "%s",
                          Specimen::getAngularDetectorName(getSelection(IDC_SV_FIELD_BAR)));
            break;
        case IDC_SV_ENERGY_PROFILE:
            std::snprintf(text, sizeof text, "dE / %s", graphAxisName(axis));
            break;
        case IDC_SV_ENERGY_LAYER:
            std::snprintf(text, sizeof text, "dE / %s[%4.2f nm]", graphPlaneName(plane), layerPosition_nm());
            break;
        case IDC_SV_REGION:
            std::snprintf(text, sizeof text, "Region %d", region_);
            break;
        case IDC_SV_ATOM:
            // "Void" stands in when the region has no atom at atom_, for example a region with no
            // atoms.
            std::snprintf(
                text, sizeof text, "%s",
                hasAtom() ? currentRegion().getAtom(atom_).getAtomData().getName().c_str() : "Void");
            break;
        case IDC_SV_CONTINUUM:
            if (!energies) return;
            std::snprintf(text, sizeof text, "%s[%4.2f Kev]", graphAxisName(axis),
                          windowEnergy(continuumWindow_));
            break;
        case IDC_SV_CONTINUUM_PLANE:
            if (!energies) return;
            std::snprintf(text, sizeof text, "%s[%4.2f Kev]", graphPlaneName(plane),
                          windowEnergy(planeWindow_));
            break;
        // The same index is captioned as an X-ray line with absorption on and as a shell without
        // it.
        case IDC_SV_LINE:
            std::snprintf(text, sizeof text, "%s[%s]", graphAxisName(axis),
                          absorption_ ? graphLineName(line_) : graphShellName(line_));
            break;
        case IDC_SV_LINE_PLANE:
            std::snprintf(text, sizeof text, "%s[%s]", graphPlaneName(plane),
                          absorption_ ? graphLineName(planeLine_) : graphShellName(planeLine_));
            break;
        default:
            return;
    }
    // The text replaces the button's own caption.
    SetDlgItemTextA(window_, id, text);
}

// Returns true when createDialogOf returns non-zero; the tooltip table and the run are passed
// along with the dialog template id.
bool createResultPhiRoDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                          SolidSimulation* simulation) {
    return createDialogOf<qelResultPhiRoDlg>(instance, IDD_SPECTRUM_VIEW, parent, cell, modal,
                                             spectrumViewToolTips, tooltips, simulation) != 0;
}
