#include "dialogs/qelResultPhiRoDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/resource.h"
#include "framework/ResultViewSupport.h"
#include "framework/qelPaint.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/GraphNames.h"

namespace {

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

constexpr const char* kFaceAxisNames[] = {"X", "X", "Y", "Y", "Z", "Z"};

const char* faceKind(int face) {
    return face < 4 ? "Skirted" : face == 4 ? "Transmitted" : "Backscattered";
}

}  // namespace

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
    setSimulation(record, nullptr);
}

qelResultPhiRoDlg::~qelResultPhiRoDlg() {
    if (dataFile.dataFile != nullptr) {
        std::fclose(dataFile.dataFile);
        dataFile.dataFile = nullptr;
    }
}

HBRUSH qelResultPhiRoDlg::onCtlColor(HWND control, HDC context, UINT message) {
    return onResultViewCtlColor(*this, control, context, message);
}

void qelResultPhiRoDlg::onPaint() {
    qelPaint paint(window_, true, RGB(255, 255, 255), RGB(0, 0, 0));
    paint.drawRaisedFrame(IDC_SV_ABSORPTION);
    paint.drawRaisedFrame(IDC_SV_EDS_SPECTRA);
    paint.drawRaisedFrame(IDC_SV_PHIRO_LOCK);
}

void qelResultPhiRoDlg::onInitDialog(HWND, UINT, WPARAM) {
    CheckDlgButton(window_, IDC_SV_EDS_SPECTRA, edsSpectra_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window_, IDC_SV_PHIRO_LOCK, phiRoLock_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window_, IDC_SV_ABSORPTION, absorption_ ? BST_CHECKED : BST_UNCHECKED);
    if (isBound()) setupSelector(-1);
    activate(tooltips_);
}

void qelResultPhiRoDlg::setSimulation(const stcDialogParm* record, SolidSimulation* simulation) {
    simulation_ = nullptr;
    regions_ = nullptr;
    regionCount_ = windowCount_ = 0;
    nX_ = nY_ = nZ_ = 0;
    centreX_ = centreY_ = centreZ_ = 0.0;
    windowEnergies_ = nullptr;
    if (record != nullptr) simulation = static_cast<SolidSimulation*>(record->data);
    if (simulation != nullptr && simulation->isCompleted()) {
        simulation_ = simulation;
        regions_ = simulation->specimen.getRegions();
        regionCount_ = simulation->specimen.getNumberOfRegions();
        const SimulationParameters& p = simulation->simulationParameters;
        windowCount_ = p.numberEnergyWindows;
        nX_ = p.numberLayersX;
        nY_ = p.numberLayersY;
        nZ_ = p.numberLayersZ;
        centreX_ = nX_ * 0.5;
        centreY_ = nY_ * 0.5;
        centreZ_ = 0.0;
        windowEnergies_ = &simulation->windowCentres;
        enableControls(true);
        layer_ = region_ = atom_ = 0;
    } else {
        enableControls(false);
    }
    if (isBound()) setupSelector(-1);
}

void qelResultPhiRoDlg::unbind() {
    setSimulation(nullptr, nullptr);
    if (window != nullptr) window->closeDialog(0);
}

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

stcScrollBar& qelResultPhiRoDlg::getSelector(int scrollBarId) {
    for (int i = 0; i < kSelectorCount; ++i)
        if (kSelectorIds[i] == scrollBarId) return selectors_[i];
    return selectors_[0];
}

int qelResultPhiRoDlg::getSelection(int scrollBarId) {
    return getSelector(scrollBarId).getPos();
}

bool qelResultPhiRoDlg::hasAtom() const {
    return isBound() && region_ >= 0 && region_ < regionCount_ && atom_ >= 0 &&
           atom_ < regions_[region_]->getNumberOfAtoms();
}

const Region& qelResultPhiRoDlg::currentRegion() const {
    return *regions_[std::clamp(region_, 0, std::max(0, regionCount_ - 1))];
}

int qelResultPhiRoDlg::layerCount(int whichPlane) const {
    return whichPlane == kPlaneXY ? nZ_ : whichPlane == kPlaneXZ ? nY_ : nX_;
}

double qelResultPhiRoDlg::layerPosition_nm() const {
    const int layerAxis = getPerpendicular(plane);
    const double centre = plane == kPlaneXY ? centreZ_ : plane == kPlaneXZ ? centreY_ : centreX_;
    const double size_A = simulation_->specimen.getEnergyVoxelSpace().getSize(layerAxis);
    return (layer_ - centre + 0.5) * size_A * 0.1;
}

void qelResultPhiRoDlg::setupSelector(int id) {
    if (!isBound()) return;
    if (id == -1) {
        for (int button : kSelectorButtons) setupSelector(button);
        return;
    }
    int bar = 0, n = 0, page = 1, maximum = 0, position = 0;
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
            position = layer_;
            break;
        default:
            return;
    }
    // An empty selection (a region without atoms) still has a range: 0 to 0.
    maximum = std::max(maximum, 0);
    stcScrollBar& selector = getSelector(bar);
    selector.initialize(getDlgItem(bar), SB_CTL, 0, maximum, page, position, TRUE);
    updateSelectorCaption(id);
}

void qelResultPhiRoDlg::updateSelectorCaption(int id) {
    if (!isBound()) return;
    if (id == -1) {
        for (int button : kCaptionButtons) updateSelectorCaption(button);
        return;
    }
    char text[256] = "";
    const Specimen& specimen = simulation_->specimen;
    const bool energies = windowEnergies_ != nullptr && windowEnergies_->length() > 0;
    const auto windowEnergy = [&](int window) {
        return window >= 0 && window < windowEnergies_->length() ? (*windowEnergies_)[window] : 0.0;
    };
    switch (id) {
        case IDC_SV_ELECTRON_SINK:
        case IDC_SV_ENERGY_SINK: {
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
    SetDlgItemTextA(window_, id, text);
}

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

void qelResultPhiRoDlg::loadGroupSettings(int graph) {
    if (const stcGraphicSettings* group = groupSettings(graph)) {
        plotKind = group->plotKind;
        scale = group->scale;
        log = group->log;
    }
}

void qelResultPhiRoDlg::saveGroupSettings() {
    if (stcGraphicSettings* group = groupSettings(currentGraph_)) {
        group->plotKind = plotKind;
        group->scale = scale;
        group->log = log;
    }
}

void qelResultPhiRoDlg::refreshDisplayParameters() {
    sendCommandToParent(window_, ID_DISPLAY_PARAMETERS_FOLLOW_VIEW, nullptr);
}

void qelResultPhiRoDlg::selectRegion(int index) {
    region_ = index;
    if (isBound() && index >= 0 && index < regionCount_ && regions_[index]->getNumberOfAtoms() > 0) {
        atom_ = 0;
        setupSelector(IDC_SV_ATOM);
    }
    showGraph(-1);
    updateSelectorCaption(-1);
}

void qelResultPhiRoDlg::onScroll(int code, int id) {
    if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) return;
    const int position = getSelector(id).scrollWrap(code, wrapScroll_ != 0);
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
    static_cast<stcGraphicSettings&>(*this) = settings;
    saveGroupSettings();
    if (axisOrPlaneChanged) {
        const int oldCount = layerCount(oldPlane);
        const int newCount = layerCount(plane);
        if (oldCount > 0 && newCount > 0) {
            const double scaled = std::round(static_cast<double>(layer_) * newCount / oldCount);
            layer_ = std::min(static_cast<int>(scaled), newCount - 1);
        }
        setupSelector(IDC_SV_ENERGY_LAYER);
        for (int id : {IDC_SV_ENERGY_PROFILE, IDC_SV_CONTINUUM, IDC_SV_CONTINUUM_PLANE, IDC_SV_LINE,
                       IDC_SV_LINE_PLANE})
            updateSelectorCaption(id);
    } else {
        updateSelectorCaption(-1);
    }
    showGraph(-1);
}

void qelResultPhiRoDlg::showGraph(int id) {
    if (id >= 0) currentGraph_ = id;
    if (!isBound()) return;
    switch (currentGraph_) {
        case IDC_SV_ELECTRON_SINK:
            drawElectronSink();
            break;
        case IDC_SV_ENERGY_SINK:
            drawEnergySink();
            break;
        case IDC_SV_FIELD:
            drawAngularDetector();
            break;
        case IDC_SV_ENERGY_PROFILE:
            drawEnergyLossProfile();
            break;
        case IDC_SV_ENERGY_LAYER:
        case IDC_SV_ENERGY_TOTAL:
            drawEnergyLossPlane(currentGraph_ == IDC_SV_ENERGY_TOTAL);
            break;
        case IDC_SV_CONTINUUM:
        case IDC_SV_LINE:
            drawPhiRhoCurves(currentGraph_ == IDC_SV_LINE);
            break;
        case IDC_SV_CONTINUUM_PLANE:
        case IDC_SV_LINE_PLANE:
            drawPhiRhoPlane(currentGraph_ == IDC_SV_LINE_PLANE);
            break;
        case IDC_SV_REGION_SPECTRA:
            drawRegionSpectra();
            break;
        case IDC_SV_ATOM_SPECTRA:
            drawAtomSpectrum();
            break;
        case IDC_SV_SPECIMEN_SPECTRA:
            drawSpecimenSpectra();
            break;
        default:
            break;
    }
    updateSelectorCaption(currentGraph_);
}

bool qelResultPhiRoDlg::exportGraphText(bool all) {
    char path[MAX_PATH] = "";
    if (!getSaveFilename(window_, dataFile, "Select Data File to Write", "TXT Files", "txt", path)) {
        MessageBoxA(window_, "Can't get data file name", "User input Error", MB_TASKMODAL | MB_ICONWARNING);
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    if (isBound()) {
        const Specimen& specimen = simulation_->specimen;
        const double E0_keV = simulation_->microscope.incidentEnergy_keV;
        // The top of the exported spectrum's channels: the simulated EDS spectra run to the
        // detector's maximum energy, as their graph does, the others to the beam energy.
        const double spectraTop_keV =
            edsSpectra_ != 0 ? simulation_->simulationParameters.getMaximumEnergy_keV() : E0_keV;
        const XRayDetector& detector = simulation_->microscope.detector;
        const Region& region = currentRegion();
        const int layerAxis = getPerpendicular(plane);
        switch (currentGraph_) {
            case IDC_SV_LINE:
                if (hasAtom())
                    region.writeLinePhiRhoText(file, region_, atom_, axis, graphAxisName(axis), line_, all);
                break;
            case IDC_SV_CONTINUUM:
                region.writeContinuumPhiRhoText(file, *windowEnergies_, region_, axis, graphAxisName(axis),
                                                continuumWindow_, all);
                break;
            case IDC_SV_CONTINUUM_PLANE:
                region.writeContinuumMapText(file, *windowEnergies_, absorption_ != 0, region_, axis, plane,
                                             graphPlaneName(plane), planeWindow_, all);
                break;
            case IDC_SV_LINE_PLANE:
                if (hasAtom())
                    region.writeLineMapText(file, absorption_ != 0, region_, atom_, axis, plane,
                                            graphPlaneName(plane), planeLine_, all);
                break;
            case IDC_SV_REGION_SPECTRA:
                region.writeSpectraText(file, region_, spectraTop_keV, edsSpectra_ != 0);
                break;
            case IDC_SV_ATOM_SPECTRA:
                if (hasAtom()) region.getAtom(atom_).writeSpectraText(file, region_, E0_keV);
                break;
            case IDC_SV_SPECIMEN_SPECTRA:
                specimen.writeSpectraText(file, spectraTop_keV, edsSpectra_ != 0);
                break;
            case IDC_SV_ENERGY_PROFILE:
                specimen.writeEnergyLossProfileText(file, axis, graphAxisName(axis));
                break;
            case IDC_SV_ENERGY_LAYER:
            case IDC_SV_ENERGY_TOTAL:
                specimen.writeEnergyLossMapText(file, layer_, plane, graphPlaneName(plane), layerAxis,
                                                graphAxisName(layerAxis),
                                                currentGraph_ == IDC_SV_ENERGY_TOTAL);
                break;
            case IDC_SV_ELECTRON_SINK:
                specimen.writeElectronSinkText(file, getSelection(IDC_SV_ELECTRON_SINK_BAR), all);
                break;
            case IDC_SV_ENERGY_SINK:
                specimen.writeEnergySinkText(file, getSelection(IDC_SV_ENERGY_SINK_BAR), all);
                break;
            case IDC_SV_FIELD:
                specimen.writeAngularDetectorText(file, getSelection(IDC_SV_FIELD_BAR),
                                                  detector.brightFieldRange_rad, detector.darkFieldRange_rad,
                                                  detector.haadfRange_rad, all);
                break;
            default:
                break;
        }
    }
    return std::fclose(file) == 0;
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
                    sendCommandToParent(window_, id, reinterpret_cast<HWND>(lParam));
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
            unbind();
            break;
        default:
            break;
    }
    return base.result;
}

bool createResultPhiRoDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                          SolidSimulation* simulation) {
    return createDialogOf<qelResultPhiRoDlg>(instance, IDD_SPECTRUM_VIEW, parent, cell, modal,
                                             spectrumViewToolTips, tooltips, simulation) != 0;
}
