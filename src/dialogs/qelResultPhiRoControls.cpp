// The spectrum view's controls, the top of its three files (controls -> graphs -> view): what each
// button, scroll bar and image-window request does, and the display settings that follow each
// group of graphs. It calls down into qelResultPhiRoGraphs.cpp and qelResultPhiRoDlg.cpp; neither
// calls up into it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dialogs/QuillonMessages.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/resource.h"
#include "geometry/Region.h"

// Sorts the graph buttons into three groups that each keep their own plot settings; every other
// graph is kNoGroup, so showing it neither loads nor saves any.
qelResultPhiRoDlg::Group qelResultPhiRoDlg::groupOf(int graph) {
    switch (graph) {
        case IDC_SV_LINE:
        case IDC_SV_CONTINUUM:
        case IDC_SV_CONTINUUM_PLANE:
        case IDC_SV_LINE_PLANE:
        case IDC_SV_CONTINUUM_TOTAL:
        case IDC_SV_LINE_TOTAL:
            return kPhiRhoGroup;
        case IDC_SV_REGION_SPECTRA:
        case IDC_SV_ATOM_SPECTRA:
        case IDC_SV_SPECIMEN_SPECTRA:
            return kSpectraGroup;
        case IDC_SV_ENERGY_PROFILE:
        case IDC_SV_ENERGY_LAYER:
        case IDC_SV_ENERGY_TOTAL:
            return kEnergyLossGroup;
        default:
            return kNoGroup;
    }
}

// Null for kNoGroup, which loadGroupSettings and saveGroupSettings both treat as nothing to do.
stcGraphicSettings* qelResultPhiRoDlg::groupSettings(int graph) {
    switch (groupOf(graph)) {
        case kPhiRhoGroup:
            return &phiRhoGroup_;
        case kSpectraGroup:
            return &spectraGroup_;
        case kEnergyLossGroup:
            return &energyLossGroup_;
        default:
            return nullptr;
    }
}

// Only plotKind, scale and log are kept per group; the other settings stay shared by every graph.
void qelResultPhiRoDlg::loadGroupSettings(int graph) {
    if (const stcGraphicSettings* group = groupSettings(graph)) {
        plotKind = group->plotKind;
        scale = group->scale;
        log = group->log;
    }
}

// Writes into the group of currentGraph_, the graph shown now.
void qelResultPhiRoDlg::saveGroupSettings() {
    if (stcGraphicSettings* group = groupSettings(currentGraph_)) {
        group->plotKind = plotKind;
        group->scale = scale;
        group->log = log;
    }
}

void qelResultPhiRoDlg::refreshDisplayParameters() {
    // The parent has the Display Parameters window take up the view's settings again.
    sendCommandToParent(window_, ID_DISPLAY_PARAMETERS_FOLLOW_VIEW);
}

void qelResultPhiRoDlg::selectRegion(int index) {
    region_ = index;
    // atom_ is reset, and its selector set up again, only when bound and the index names a region
    // that has atoms; otherwise atom_ keeps its value.
    if (isBound() && index >= 0 && index < regionCount_ && regions_[index]->getNumberOfAtoms() > 0) {
        atom_ = 0;
        setupSelector(IDC_SV_ATOM);
    }
    showGraph(-1);
    updateSelectorCaption(-1);
}

void qelResultPhiRoDlg::onScroll(int code, int id) {
    if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) return;
    // The bar's new position, wrapping past its ends when wrapScroll_ is set.
    const int position = getSelector(id).scrollWrap(code, wrapScroll_ != 0);
    // Moves the bar's own index and, when locked, its twin's index and bar to the same value:
    // continuum bar to 3 with the lock on sets planeWindow_ to 3 too. The group is loaded before
    // the refresh, so the parameters window shows the settings of the graph about to be drawn.
    const auto phiRhoStep = [&](int graph, int twinBar, int twinButton, std::int32_t& own,
                                std::int32_t& twin) {
        own = position;
        if (phiRoLock_) {
            twin = position;
            getSelector(twinBar).setPos(position, TRUE);
        }
        loadGroupSettings(graph);
        refreshDisplayParameters();
        showGraph(graph);
        if (phiRoLock_) updateSelectorCaption(twinButton);
    };
    switch (id) {
        case IDC_SV_REGION_BAR:
            selectRegion(position);
            break;
        case IDC_SV_ATOM_BAR:
            atom_ = position;
            showGraph(-1);
            updateSelectorCaption(-1);
            break;
        case IDC_SV_LAYER_BAR:
            layer_ = position;
            loadGroupSettings(IDC_SV_ENERGY_LAYER);
            refreshDisplayParameters();
            showGraph(IDC_SV_ENERGY_LAYER);
            break;
        case IDC_SV_ELECTRON_SINK_BAR:
        case IDC_SV_ENERGY_SINK_BAR:
        case IDC_SV_FIELD_BAR:
            refreshDisplayParameters();
            // Each of these bars redraws its own graph, which belongs to no group, so no settings
            // are loaded.
            showGraph(id == IDC_SV_ELECTRON_SINK_BAR ? IDC_SV_ELECTRON_SINK
                      : id == IDC_SV_ENERGY_SINK_BAR ? IDC_SV_ENERGY_SINK
                                                     : IDC_SV_FIELD);
            break;
        case IDC_SV_CONTINUUM_BAR:
            phiRhoStep(IDC_SV_CONTINUUM, IDC_SV_CONTINUUM_PLANE_BAR, IDC_SV_CONTINUUM_PLANE, continuumWindow_,
                       planeWindow_);
            break;
        case IDC_SV_CONTINUUM_PLANE_BAR:
            phiRhoStep(IDC_SV_CONTINUUM_PLANE, IDC_SV_CONTINUUM_BAR, IDC_SV_CONTINUUM, planeWindow_,
                       continuumWindow_);
            break;
        case IDC_SV_LINE_BAR:
            phiRhoStep(IDC_SV_LINE, IDC_SV_LINE_PLANE_BAR, IDC_SV_LINE_PLANE, line_, planeLine_);
            break;
        case IDC_SV_LINE_PLANE_BAR:
            phiRhoStep(IDC_SV_LINE_PLANE, IDC_SV_LINE_BAR, IDC_SV_LINE, planeLine_, line_);
            break;
        default:
            break;
    }
}

void qelResultPhiRoDlg::onAbsorption() {
    // The flag is read back from the box, so it always matches what the box shows.
    absorption_ = IsDlgButtonChecked(window_, IDC_SV_ABSORPTION) == BST_CHECKED;
    showGraph(-1);
    updateSelectorCaption(-1);
}

void qelResultPhiRoDlg::onEdsSpectra() {
    edsSpectra_ = IsDlgButtonChecked(window_, IDC_SV_EDS_SPECTRA) == BST_CHECKED;
    showGraph(-1);
}

void qelResultPhiRoDlg::onPhiRoLock() {
    phiRoLock_ = IsDlgButtonChecked(window_, IDC_SV_PHIRO_LOCK) == BST_CHECKED;
    // Turning the lock off changes nothing; turning it on copies the current graph's index to its
    // twin, and a total graph copies like its non-plane graph.
    if (!phiRoLock_) return;
    switch (currentGraph_) {
        case IDC_SV_LINE:
        case IDC_SV_LINE_TOTAL:
            planeLine_ = line_;
            getSelector(IDC_SV_LINE_PLANE_BAR).setPos(planeLine_, TRUE);
            updateSelectorCaption(IDC_SV_LINE_PLANE);
            break;
        case IDC_SV_CONTINUUM:
        case IDC_SV_CONTINUUM_TOTAL:
            planeWindow_ = continuumWindow_;
            getSelector(IDC_SV_CONTINUUM_PLANE_BAR).setPos(planeWindow_, TRUE);
            updateSelectorCaption(IDC_SV_CONTINUUM_PLANE);
            break;
        case IDC_SV_CONTINUUM_PLANE:
            continuumWindow_ = planeWindow_;
            getSelector(IDC_SV_CONTINUUM_BAR).setPos(continuumWindow_, TRUE);
            updateSelectorCaption(IDC_SV_CONTINUUM);
            break;
        case IDC_SV_LINE_PLANE:
            line_ = planeLine_;
            getSelector(IDC_SV_LINE_BAR).setPos(line_, TRUE);
            updateSelectorCaption(IDC_SV_LINE);
            break;
        default:
            break;
    }
}

void qelResultPhiRoDlg::applyDisplayParameters(const stcGraphicSettings& settings, bool axisOrPlaneChanged) {
    const int oldPlane = plane;
    // The whole settings record is replaced, then stored into the group of the current graph.
    static_cast<stcGraphicSettings&>(*this) = settings;
    saveGroupSettings();
    if (axisOrPlaneChanged) {
        const int oldCount = layerCount(oldPlane);
        const int newCount = layerCount(plane);
        // The layer keeps its relative depth: layer 10 of 20, when the new plane has 50 layers,
        // becomes round(25) = 25, capped at 49; when either count is 0, layer_ stays.
        if (oldCount > 0 && newCount > 0) {
            const double scaled = std::round(static_cast<double>(layer_) * newCount / oldCount);
            layer_ = std::min(static_cast<int>(scaled), newCount - 1);
        }
        // Axis or plane changes alter the layer count, so the layer selector and the affected
        // captions are rebuilt.
        setupSelector(IDC_SV_ENERGY_LAYER);
        for (int id : {IDC_SV_ENERGY_PROFILE, IDC_SV_CONTINUUM, IDC_SV_CONTINUUM_PLANE, IDC_SV_LINE,
                       IDC_SV_LINE_PLANE})
            updateSelectorCaption(id);
    } else {
        updateSelectorCaption(-1);
    }
    showGraph(-1);
}

INT_PTR qelResultPhiRoDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Enter does nothing, and the view lives as long as the main window: Cancel is dropped too.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) return 0;
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) return base.result;
    switch (message) {
        case WM_COMMAND: {
            if (HIWORD(wParam) != BN_CLICKED) break;
            const int id = LOWORD(wParam);
            switch (id) {
                case IDC_RUN_SPECTRUM_SIMULATION:
                    sendCommandToParent(window_, id);
                    break;
                case IDC_SV_ATOM:
                    atom_ = getSelection(IDC_SV_ATOM_BAR);
                    showGraph(-1);
                    updateSelectorCaption(-1);
                    break;
                case IDC_SV_REGION:
                    selectRegion(getSelection(IDC_SV_REGION_BAR));
                    break;
                case IDC_SV_ABSORPTION:
                    onAbsorption();
                    break;
                case IDC_SV_EDS_SPECTRA:
                    onEdsSpectra();
                    break;
                case IDC_SV_PHIRO_LOCK:
                    onPhiRoLock();
                    break;
                case IDC_SV_CONTINUUM:
                case IDC_SV_LINE:
                case IDC_SV_CONTINUUM_PLANE:
                case IDC_SV_LINE_PLANE:
                case IDC_SV_ENERGY_LAYER:
                case IDC_SV_ENERGY_PROFILE:
                case IDC_SV_ENERGY_TOTAL:
                case IDC_SV_REGION_SPECTRA:
                case IDC_SV_ATOM_SPECTRA:
                case IDC_SV_SPECIMEN_SPECTRA:
                case IDC_SV_ELECTRON_SINK:
                case IDC_SV_ENERGY_SINK:
                case IDC_SV_FIELD:
                    // A graph button first reads its bar's position into the index that button
                    // shows.
                    if (id == IDC_SV_CONTINUUM) continuumWindow_ = getSelection(IDC_SV_CONTINUUM_BAR);
                    if (id == IDC_SV_LINE) line_ = getSelection(IDC_SV_LINE_BAR);
                    if (id == IDC_SV_CONTINUUM_PLANE) planeWindow_ = getSelection(IDC_SV_CONTINUUM_PLANE_BAR);
                    if (id == IDC_SV_LINE_PLANE) planeLine_ = getSelection(IDC_SV_LINE_PLANE_BAR);
                    if (id == IDC_SV_ENERGY_LAYER) layer_ = getSelection(IDC_SV_LAYER_BAR);
                    loadGroupSettings(id);
                    refreshDisplayParameters();
                    showGraph(id);
                    break;
                default:
                    break;
            }
            break;
        }
        case WM_SHOWWINDOW:
            // Hiding the view closes an open image window.
            if (wParam == FALSE && window != nullptr && this->window != nullptr) this->window->closeDialog(0);
            break;
        case WM_HSCROLL:
            onScroll(LOWORD(wParam), GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
            break;
        case kImageWindowMoved:
            if (acceptRedrawRequest(window_)) showGraph(-1);
            break;
        case kImageWindowSaveData:
            exportGraphText(false);
            break;
        case kImageWindowSaveAllData:
            exportGraphText(true);
            break;
        case kViewRefresh:
            // A refresh only unbinds the view from its results.
            unbind();
            break;
        default:
            break;
    }
    return base.result;
}
