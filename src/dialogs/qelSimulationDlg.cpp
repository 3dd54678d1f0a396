#include "dialogs/qelSimulationDlg.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "Platform.h"
#include "TextFormat.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"
#include "options/FileStatus.h"
#include "options/OptionsHelpers.h"

using namespace settings_colours;

namespace {

using OpenedParameters = OpenedSettings<SimulationParameters, SimulationRunLimits>;
using Row = SettingsRow<SimulationParameters>;

const char* const kInterpolationNames[] = {"Copy",         "Linear",       "Linear Double", "Spline",
                                           "Spline Batch", "Spline Point", nullptr};

constexpr ValueRange kWindowRange = SimulationParameters::kWindowAndLayerCountRange;
// The width's bounds follow from the beam energy: checkChannelWidth applies them.
constexpr ValueRange kAnyChannelWidth_eV = aboveRange(0.0, std::numeric_limits<double>::max());

std::string baseName(const SimulationParameters& p) {
    return p.getBaseFilename();
}
// The cell shows the stored name, which has lost its extension already: a cell that still shows it
// stands for it ("run.v1" stays "run.v1"), and only a name typed anew loses its own.
void setBaseName(SimulationParameters& p, const std::string& name) {
    if (name != p.getBaseFilename()) p.setBaseFilename(name);
}
// The channel count follows the width.
double channelWidth(const SimulationParameters& p) {
    return p.getEnergyChannelWidth_eV();
}
void setChannelWidth(SimulationParameters& p, double width_eV) {
    p.setEnergyChannelWidth_eV(width_eV);
}

// clang-format off
const Row kRows[qelSimulationDlg::kRowCount] = {
    Row::text("Output File", "Results file name", {baseName, setBaseName}),
    Row::integer("Electron Number", "Number of electrons to simulate", RowFormat::kUnsigned, SimulationParameters::kElectronCountRange, "electrons", [](auto& p) -> auto& { return p.numberElectrons; }),
    Row::integer("Photon Number in EDS", "Number of photons to simulate in EDS", RowFormat::kUnsigned, SimulationParameters::kPhotonCountRange, "photons", [](auto& p) -> auto& { return p.numberPhotons; }),
    Row::integer("Energy Windows Number", "Number of energy windows used in PhiRoZ computation", RowFormat::kSigned, kWindowRange, "windows", [](auto& p) -> auto& { return p.numberEnergyWindows; }),
    Row::integer("Layers Number in X", "Number of layers used in PhiRoX computation", RowFormat::kSigned, kWindowRange, "layers", [](auto& p) -> auto& { return p.numberLayersX; }),
    Row::integer("Layers Number in Y", "Number of layers used in PhiRoY computation", RowFormat::kSigned, kWindowRange, "layers", [](auto& p) -> auto& { return p.numberLayersY; }),
    Row::integer("Layers Number in Z", "Number of layers used in PhiRoZ computation", RowFormat::kSigned, kWindowRange, "layers", [](auto& p) -> auto& { return p.numberLayersZ; }),
    Row::real("eV per Channel (eV)", "Width in eV of channel used in spectra computation", RowFormat::kFifteenDigits, kAnyChannelWidth_eV, {channelWidth, setChannelWidth}),
    Row::choice("Spectras Interpolation", "Type of interpolation used in spectra computation", kInterpolationNames, [](auto& p) -> auto& { return p.spectraInterpolationType; }),
};
// clang-format on

}  // namespace

qelSimulationDlg::qelSimulationDlg(HWND window, const stcDialogParm* record)
    : qelSettingsDlg(window, record, IDC_SIMULATION_LIST, settingsRowTexts(kRows)) {
    const OpenedParameters* opened = openedSettings<SimulationParameters, SimulationRunLimits>(record);
    if (opened != nullptr && opened->edited != nullptr) {
        edited_ = opened->edited;
        copyParameters(*edited_);
        // The run's settings: a width is tested against the microscope's beam energy as it stands,
        // which the next run's spectrum reaches; the last run's may have been another.
        beamEnergy_keV_ = opened->run != nullptr ? opened->run->beamEnergy_keV : maximumEnergy_keV;
        if (opened->run != nullptr) resultFiles_ = opened->run->resultFiles;
    }
}

qelSimulationDlg::~qelSimulationDlg() = default;

void qelSimulationDlg::onInitDialog(HWND, UINT, WPARAM) {
    list_.open(true);
    showValues();
    activate(tooltipsEnabled_);
    SetFocus(getDlgItem(IDOK));
}

void qelSimulationDlg::showValues() {
    for (int row = 0; row < kRowCount; ++row) showRowValue(list_.list(), row, kRows[row], *this);
}

bool qelSimulationDlg::checkChannelWidth() {
    qelListView& list = list_.list();
    const std::string typed = list.getCellText(kRowChannelWidth, 1);
    // A cell that still shows the width stands for it at full precision, and is tested as such.
    const bool shown = typed == kRows[kRowChannelWidth].cellText(*this);
    double width = getEnergyChannelWidth_eV();
    const bool number = shown || parseFiniteDouble(typed.c_str(), width);
    if (number && width > 0.0 && SimulationParameters::isChannelWidthAcceptable(beamEnergy_keV_, width)) {
        if (!shown) setEnergyChannelWidth_eV(width);
        return true;
    }
    const ValueRange widths = SimulationParameters::channelWidthRange_eV(beamEnergy_keV_);
    const auto& channelWidth = kRows[kRowChannelWidth];
    showRequirementError(
        list.getWindow(), channelWidth.warningName(),
        (number ? widths.requirement()
                : realNumberRequirement(typed.c_str(), widths.text(), channelWidth.unitName()))
            .c_str());
    list.setCellDouble(kRowChannelWidth, 1, getEnergyChannelWidth_eV());
    return false;
}

// The result files are named by the base name and their suffixes: a name that ends in none ("out/"),
// one that holds letters the program cannot use (a '?' that stands for a letter the code page cannot
// hold), one through a folder that Windows would make under another name ("fin \run"), one that
// Write Simulation could not write as itself ("run=2") and one that makes a result name longer than the
// system takes are refused here, by the rules of set-up and the result folder and in their words, not
// when the run starts.
bool qelSimulationDlg::checkOutputFile() {
    qelListView& list = list_.list();
    const std::string typed = list.getCellText(kRowOutputFile, 1);
    const SimulationParameters before = *this;
    if (!readRowValue(list, kRowOutputFile, kRows[kRowOutputFile], *this)) return false;
    std::string refusal;
    if (!SimulationParameters::endsInFileName(getBaseFilename())) {
        refusal =
            std::string(SimulationParameters::kFileNameRequirement) + ", not " + escapeControlBytes(typed);
    } else if (platform::holdsUnusableLetters(getBaseFilename())) {
        refusal = escapeControlBytes(typed) + ": " + kUnusableNameCause;
    } else if (platform::leadsThroughUnmakeableFolder(getBaseFilename())) {
        refusal = escapeControlBytes(typed) + ": " + kUnmakeableFolderCause;
    } else if (!SimulationParameters::isWritableAsText(getBaseFilename())) {
        refusal = escapeControlBytes(typed) + ": " + kUnwritableNameCause;
    } else {
        const std::string tooLong =
            findResultNameProblem(getBaseFilename(), runResultFileNames(getBaseFilename(), resultFiles_));
        if (tooLong.empty()) return true;
        refusal = "is too long: " + tooLong;
    }
    static_cast<SimulationParameters&>(*this) = before;
    const auto& outputFile = kRows[kRowOutputFile];
    list.setCellText(kRowOutputFile, 1, outputFile.cellText(*this).c_str());
    showRequirementError(list.getWindow(), outputFile.warningName(), refusal.c_str());
    return false;
}

bool qelSimulationDlg::checkRow(int row) {
    if (row < 0 || row >= kRowCount || kRows[row].kind == RowKind::kChoice) return true;
    if (row == kRowChannelWidth) return checkChannelWidth();
    if (row == kRowOutputFile) return checkOutputFile();
    return readRowValue(list_.list(), row, kRows[row], *this);
}

bool qelSimulationDlg::checkOnOK() {
    for (int row = 0; row < kRowCount; ++row)
        if (!checkRow(row)) return false;
    return true;
}

void qelSimulationDlg::readValues() {
    readBackRowValues(list_.list(), kRows, *this);
}

INT_PTR qelSimulationDlg::onListNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = list_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
            if (list.getEditingRow() == kRowInterpolation) {
                list.beginComboEdit(spectraInterpolationType, kRows[kRowInterpolation].choices, true);
                result = 1;
            }
            break;
        case LVN_ENDLABELEDITA:
            // The drop-down's own row: a click elsewhere that closed it has moved the editing row.
            if (info->item.iItem == kRowInterpolation) {
                const int index = list.endComboEdit();
                if (index >= 0 && info->item.pszText != nullptr) spectraInterpolationType = index;
                showValues();
            } else if (info->item.pszText != nullptr && checkRow(info->item.iItem)) {
                showValues();
            }
            break;
        default:
            break;
    }
    return result;
}

void qelSimulationDlg::onOK() {
    readValues();
    if (edited_ != nullptr) edited_->copyParameters(*this);
}

bool createSimulationDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         SimulationParameters* parameters) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_SIMULATION_SETTINGS,
                                simulationDialogProcedure, OpenedParameters{parameters, nullptr});
}

bool createSimulationDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         SimulationParameters* parameters, const SimulationRunLimits& run) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_SIMULATION_SETTINGS,
                                simulationDialogProcedure, OpenedParameters{parameters, &run});
}

INT_PTR CALLBACK simulationDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<qelSimulationDlg>(window, message, wParam, lParam);
}
