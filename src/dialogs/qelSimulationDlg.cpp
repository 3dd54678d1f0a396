#include "dialogs/qelSimulationDlg.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/resource.h"
#include "framework/qelPaint.h"

using namespace settings_colours;

namespace {

const char* const kLabels[] = {"Output File",
                               "Electron Number",
                               "Photon Number in EDS",
                               "Energy Windows Number",
                               "Layers Number in X",
                               "Layers Number in Y",
                               "Layers Number in Z",
                               "eV per Channel (eV)",
                               "Spectras Interpolation",
                               nullptr};

const SettingsRowTip kTips[] = {
    {0, "Results file name"},
    {1, "Number of electrons to simulate"},
    {2, "Number of photons to simulate in EDS"},
    {3, "Number of energy windows used in PhiRoZ computation"},
    {4, "Number of layers used in PhiRoX computation"},
    {5, "Number of layers used in PhiRoY computation"},
    {6, "Number of layers used in PhiRoZ computation"},
    {7, "Width in eV of channel used in spectra computation"},
    {8, "Type of interpolation used in spectra computation"},
    {-1, nullptr},
};

const char* const kInterpolationNames[] = {"Copy",         "Linear",       "Linear Double", "Spline",
                                           "Spline Batch", "Spline Point", nullptr};
constexpr int kInterpolationCount = 6;

constexpr unsigned long kMaximumCount = 1000000000ul;
constexpr int kMaximumLayers = 100000;
constexpr double kMaximumChannelWidth_eV = 1e12;

}  // namespace

qelSimulationDlg::qelSimulationDlg(HWND window, const stcDialogParm* record)
    : qelSettingsDlg(window, record, IDC_SIMULATION_LIST, kLabels,
                     std::vector<SettingsRowKind>(kRowCount, kEditableRow), kTips) {
    if (record != nullptr && record->data != nullptr) {
        edited_ = static_cast<SimulationParameters*>(record->data);
        copyParameters(*edited_);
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
    qelListView& list = list_.list();
    list.setCellText(kRowOutputFile, 1, getBaseFilename().c_str());
    const unsigned long electrons = numberElectrons.load();
    const unsigned long photons = numberPhotons;
    list.setCellValue(kRowElectrons, 1, kCellUnsignedLong, &electrons);
    list.setCellValue(kRowPhotons, 1, kCellUnsignedLong, &photons);
    const int counts[] = {numberEnergyWindows, numberLayersX, numberLayersY, numberLayersZ};
    for (int i = 0; i < 4; ++i) list.setCellValue(kRowWindows + i, 1, kCellInt, &counts[i]);
    list.setCellDouble(kRowChannelWidth, 1, getEnergyChannelWidth_eV());
    // A kind that no name describes (a file can hold one) is shown by its number.
    char unknown[32];
    const bool known = spectraInterpolationType >= 0 && spectraInterpolationType < kInterpolationCount;
    if (!known)
        std::snprintf(unknown, sizeof unknown, "Unknown (%d)", static_cast<int>(spectraInterpolationType));
    list.setCellText(kRowInterpolation, 1, known ? kInterpolationNames[spectraInterpolationType] : unknown);
}

bool qelSimulationDlg::checkChannelWidth() {
    qelListView& list = list_.list();
    // A width must leave a channel count that a spectrum can be sized with.
    double smallest = maximumEnergy_keV * 1000.0 / kMaximumChannels;
    if (!(smallest > 0.0)) smallest = 0.0;
    double width = 0.0;
    const bool number = parseFiniteDouble(list.getCellText(kRowChannelWidth, 1), width);
    const double channels = std::ceil(maximumEnergy_keV * 1000.0 / width);
    if (number && width > 0.0 && width >= smallest && width <= kMaximumChannelWidth_eV &&
        channels <= kMaximumChannels) {
        setEnergyChannelWidth_eV(width);
        return true;
    }
    showRangeError(list.getWindow(), kLabels[kRowChannelWidth], smallest, kMaximumChannelWidth_eV);
    list.setCellDouble(kRowChannelWidth, 1, getEnergyChannelWidth_eV());
    return false;
}

bool qelSimulationDlg::checkRow(int row) {
    qelListView& list = list_.list();
    switch (row) {
        case kRowOutputFile: {
            const char* text = list.getCellText(kRowOutputFile, 1);
            if (text[0] == '\0') return false;
            setBaseFilename(text);
            return true;
        }
        case kRowElectrons:
        case kRowPhotons: {
            unsigned long value = row == kRowElectrons ? numberElectrons.load() : numberPhotons;
            if (!readListViewUnsigned(list, row, kLabels[row], value, 1, kMaximumCount)) return false;
            if (row == kRowElectrons) {
                numberElectrons = static_cast<std::uint32_t>(value);
            } else {
                numberPhotons = static_cast<std::uint32_t>(value);
            }
            return true;
        }
        case kRowWindows:
        case kRowLayersX:
        case kRowLayersY:
        case kRowLayersZ: {
            std::int32_t* counts[] = {&numberEnergyWindows, &numberLayersX, &numberLayersY, &numberLayersZ};
            int value = *counts[row - kRowWindows];
            if (!readListViewInt(list, row, kLabels[row], value, 1, kMaximumLayers)) return false;
            *counts[row - kRowWindows] = value;
            return true;
        }
        case kRowChannelWidth:
            return checkChannelWidth();
        default:
            return true;
    }
}

bool qelSimulationDlg::checkOnOK() {
    for (int row = 0; row < kRowCount; ++row)
        if (!checkRow(row)) return false;
    return true;
}

void qelSimulationDlg::readValues() {
    qelListView& list = list_.list();
    setBaseFilename(list.getCellText(kRowOutputFile, 1));
    numberElectrons = static_cast<std::uint32_t>(list.getCellUnsigned(kRowElectrons, 1));
    numberPhotons = static_cast<std::uint32_t>(list.getCellUnsigned(kRowPhotons, 1));
    numberEnergyWindows = list.getCellInt(kRowWindows, 1);
    numberLayersX = list.getCellInt(kRowLayersX, 1);
    numberLayersY = list.getCellInt(kRowLayersY, 1);
    numberLayersZ = list.getCellInt(kRowLayersZ, 1);
    setEnergyChannelWidth_eV(list.getCellDouble(kRowChannelWidth, 1));
}

INT_PTR qelSimulationDlg::onListNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = list_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
            if (list.getEditingRow() == kRowInterpolation) {
                list.beginComboEdit(spectraInterpolationType, kInterpolationNames, true);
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
                                simulationDialogProcedure, parameters);
}

INT_PTR CALLBACK simulationDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<qelSimulationDlg>(window, message, wParam, lParam);
}
