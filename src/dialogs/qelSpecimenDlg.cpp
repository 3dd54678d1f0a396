/*
 * Runs the Specimen Settings dialog, which holds its own Specimen state: the constructor copies it
 * from the caller's specimen and onOK copies it back. Four lists show that state. The specimen
 * list holds the region count, the topology and region 0's bounding box. The region list holds one
 * region's derived values, density, geometry kind and the rows of its volume. The composition list
 * holds that region's elements and mass fractions, and the available list holds every element.
 * current_ picks the region the middle lists show, and showRegion sets it and refills them.
 * dialogProc routes each list's notifications to its handler, and OK runs only after checkOnOK
 * passes the specimen file's and set-up's rules.
 */
#include "dialogs/qelSpecimenDlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "PhysicalConstants.h"
#include "ValueRange.h"
#include "dialogs/AbsorptionDataRefusal.h"
#include "dialogs/qelSettingsDlg.h"
#include "dialogs/resource.h"
#include "framework/Rectangles.h"
#include "framework/qelPaint.h"
#include "framework/qelToolTips.h"
#include "options/NumberText.h"
#include "results/SpecimenParameters.h"
#include "viewlogic/SpecimenComposition.h"

using namespace settings_colours;

// While 0, specimenRowTexts makes the topology row derived, so beginEdit refuses to edit it. It is
// read only when a dialog is constructed, so changing it does not affect a dialog that is already
// open.
unsigned char specimenTopologyEditing = 0;

namespace {

using OpenedSpecimen = OpenedSettings<Specimen, SpecimenRunLimits>;

// Bounds the region count in three places: the count row's range, the count typed in
// onSpecimenNotify, and Add Region in onCommand.
constexpr int kMaximumRegionCount = 256;
// Background of the element-name column in the composition list's custom draw (onElementsNotify).
constexpr COLORREF kLightBlue = RGB(0x7F, 0x7F, 0xFF);

using SpecimenRow = SettingsRow<Specimen>;
using RegionRow = SettingsRow<Region>;

// Converts between the angstrom the volumes keep and the nm the rows show. A stored 10 angstrom
// shows as 1 nm, and a typed 2 nm is stored as 20 angstrom.
constexpr RowUnit kNanometres{kNanometresPerAngstrom, kAngstromsPerNanometre};

// The dialog shows and reads these rows itself (a region count edits the regions, the extents follow
// region 0, a length is typed in nm): the tables give their labels, tooltips and kinds.
// clang-format off
const SpecimenRow kSpecimenRows[] = {
    SpecimenRow::integer("Number of Regions", "Number of regions in specimen", RowFormat::kSigned, closedRange(1, kMaximumRegionCount), nullptr, {}),
    // Read-only while specimenTopologyEditing is 0.
    SpecimenRow::choice("Regions Topology", "Topological arrangement of regions", nullptr, {}),
    SpecimenRow::derived("X extent min (nm)", "Specimen starting at X coordinate", RowFormat::kFifteenDigits, {}),
    SpecimenRow::derived("X extent max (nm)", "Specimen ending at X coordinate", RowFormat::kFifteenDigits, {}),
    SpecimenRow::derived("Y extent min (nm)", "Specimen starting at Y coordinate", RowFormat::kFifteenDigits, {}),
    SpecimenRow::derived("Y extent max (nm)", "Specimen ending at Y coordinate", RowFormat::kFifteenDigits, {}),
    SpecimenRow::derived("Z extent min (nm)", "Specimen starting at Z coordinate", RowFormat::kFifteenDigits, {}),
    SpecimenRow::derived("Z extent max (nm)", "Specimen ending at Z coordinate", RowFormat::kFifteenDigits, {}),
};

// Indexed by the volume kind's value: showRegionValues looks a name up by getKind(), and
// endKindEdit passes the chosen index to setVolumeType. The order must therefore follow the kinds,
// and nullptr ends the drop-down's list.
const char* const kKindNames[] = {"Sphere", "Box", "Cylinder", nullptr};

// The rows every region shows above those of its volume. The mass density is edited only while the
// region uses its own.
const RegionRow kCommonRegionRows[] = {
    RegionRow::derived("Number of Elements", "Number of element in this region", RowFormat::kSigned, {}),
    RegionRow::derived("Mean Atomic Number", "Mean atomic number of selected elements", RowFormat::kFifteenDigits, {}),
    RegionRow::derived("Mean Atomic Weight (g/mol)", "Mean atomic weight of selected elements", RowFormat::kFifteenDigits, {}),
    RegionRow::real("Mass Density (g/cm3)", "Weighted mass density of selected elements", RowFormat::kFifteenDigits, Region::kUserDensityRange_g_cm3, {}).withRules(kEngineRangeText),
    RegionRow::derived("Atomic Density (1/A3)", "Weighted atomic density of selected elements", RowFormat::kFifteenDigits, {}),
    RegionRow::choice("Geometry", "Region volume type", kKindNames, {}),
};
// clang-format on

// A row of a region's volume: its label, tooltip, unit and the field of the volume it reads and
// writes. The rows of a shape stand in the order of its extents in the specimen file, so that the
// file's rule for a volume (SpecimenParameters::findExtentProblem) names a row by its index. A table
// of a shape is reached only for a region of that shape.
using GeometryRow = RegionRow;

// A length, kept in angstrom and shown in nm, or a direction component as it is.
template <class At>
GeometryRow componentRow(const char* label, const char* tooltip, At at) {
    // The row's range admits every number. editRegionValue never uses it; it applies
    // parseFiniteDouble and the volume's own rules through findExtentProblem instead.
    return RegionRow::real(label, tooltip, RowFormat::kFifteenDigits, closedRange(-HUGE_VAL, HUGE_VAL), at);
}
template <class At>
GeometryRow lengthRow(const char* label, const char* tooltip, At at) {
    // Same row as componentRow, but its value is stored in angstrom and shown and typed in nm.
    return componentRow(label, tooltip, at).shownIn(kNanometres);
}

// clang-format off
const std::vector<GeometryRow>& sphereRows() {
    // Built on the first call and shared by every dialog afterwards. Each field lambda
    // dereferences getSphere(), so a row here may only be read or written on a region whose volume
    // is a sphere; that is why geometryRow chooses the table by the region's kind.
    static const std::vector<GeometryRow> rows = {
        lengthRow("X position (nm)", "Sphere position in X", [](auto& r) -> auto& { return r.getVolume().getSphere()->centre.x; }),
        lengthRow("Y position (nm)", "Sphere position in Y", [](auto& r) -> auto& { return r.getVolume().getSphere()->centre.y; }),
        lengthRow("Z position (nm)", "Sphere position in Z", [](auto& r) -> auto& { return r.getVolume().getSphere()->centre.z; }),
        lengthRow("Radius (nm)", "Sphere radius", [](auto& r) -> auto& { return r.getVolume().getSphere()->radius; }),
    };
    return rows;
}
// Each axis has its minimum row at 2*axis and its maximum row at 2*axis+1. describeFlatSpecimen
// relies on this pairing, and so does kAboveMaximum in describeExtentProblem, which names row
// value+1 as the bound.
const std::vector<GeometryRow>& boxRows() {
    static const std::vector<GeometryRow> rows = {
        lengthRow("X position min (nm)", "Region starting at X coordinate", [](auto& r) -> auto& { return r.getVolume().getBox()->min.x; }),
        lengthRow("X position max (nm)", "Region ending at X coordinate", [](auto& r) -> auto& { return r.getVolume().getBox()->max.x; }),
        lengthRow("Y position min (nm)", "Region starting at Y coordinate", [](auto& r) -> auto& { return r.getVolume().getBox()->min.y; }),
        lengthRow("Y position max (nm)", "Region ending at Y coordinate", [](auto& r) -> auto& { return r.getVolume().getBox()->max.y; }),
        lengthRow("Z position min (nm)", "Region starting at Z coordinate", [](auto& r) -> auto& { return r.getVolume().getBox()->min.z; }),
        lengthRow("Z position max (nm)", "Region ending at Z coordinate", [](auto& r) -> auto& { return r.getVolume().getBox()->max.z; }),
    };
    return rows;
}
// The three direction rows are unitless and consecutive, at indexes 3, 4 and 5. kZeroDirection
// depends on this, naming rows value, value+1 and value+2.
const std::vector<GeometryRow>& cylinderRows() {
    static const std::vector<GeometryRow> rows = {
        lengthRow("X position (nm)", "Cylinder position in X", [](auto& r) -> auto& { return r.getVolume().getCylinder()->origin.x; }),
        lengthRow("Y position (nm)", "Cylinder position in Y", [](auto& r) -> auto& { return r.getVolume().getCylinder()->origin.y; }),
        lengthRow("Z position (nm)", "Cylinder position in Z", [](auto& r) -> auto& { return r.getVolume().getCylinder()->origin.z; }),
        componentRow("X direction", "Cylinder direction in X", [](auto& r) -> auto& { return r.getVolume().getCylinder()->direction.x; }),
        componentRow("Y direction", "Cylinder direction in Y", [](auto& r) -> auto& { return r.getVolume().getCylinder()->direction.y; }),
        componentRow("Z direction", "Cylinder direction in Z", [](auto& r) -> auto& { return r.getVolume().getCylinder()->direction.z; }),
        lengthRow("Length (nm)", "Cylinder length", [](auto& r) -> auto& { return r.getVolume().getCylinder()->length; }),
        lengthRow("Radius (nm)", "Cylinder radius", [](auto& r) -> auto& { return r.getVolume().getCylinder()->radius; }),
    };
    return rows;
}
// clang-format on

// The volume rows of a region of the kind; none for a volume without a shape.
const std::vector<GeometryRow>& geometryRows(int kind) {
    // A static empty vector, so the reference returned for a volume without a shape stays valid
    // after the call.
    static const std::vector<GeometryRow> none;
    if (kind == qelVolumeConvex::kSphere) return sphereRows();
    if (kind == qelVolumeConvex::kBox) return boxRows();
    if (kind == qelVolumeConvex::kCylinder) return cylinderRows();
    return none;
}

// The geometry row shown at `row` of the region list; none for the common rows and past the volume's.
const GeometryRow* geometryRow(const Region& region, int row) {
    const std::vector<GeometryRow>& rows = geometryRows(region.getVolume().getKind());
    // Converts a region-list row into an index in the volume's table by subtracting the 6 common
    // rows. Row 6 is a box's "X position min (nm)". On a sphere, row 10 gives index 4, which lies
    // past its 4 rows, so the function returns nullptr.
    const int index = row - static_cast<int>(std::size(kCommonRegionRows));
    return index >= 0 && static_cast<size_t>(index) < rows.size() ? &rows[static_cast<size_t>(index)]
                                                                  : nullptr;
}

// The refusal of a region's volume in the dialog's words: the row or rows it names and what they
// must be ("Length (nm)", "must be above 0"), as a typed value is refused and, after the region,
// as OK refuses the volume.
struct GeometryRefusal {
    std::string rows;
    std::string requirement;
    // Joins the two parts with a space: {"Length (nm)", "must be above 0"} gives "Length (nm) must
    // be above 0". The default case leaves requirement empty, so problem.reason then stands alone.
    std::string text() const { return requirement.empty() ? rows : rows + " " + requirement; }
};
// problem.value is an index into the region kind's table, in the specimen file's order of extents.
// For a box, kAboveMaximum at 4 gives "Z position min (nm)" and "must not exceed Z position max
// (nm)". For a cylinder, kZeroDirection at 3 names the X, Y and Z direction rows.
GeometryRefusal describeExtentProblem(const Region& region,
                                      const SpecimenParameters::ExtentProblem& problem) {
    const std::vector<GeometryRow>& rows = geometryRows(region.getVolume().getKind());
    // No bounds test is made: problem.value, and value+1 or value+2 where they are used, must
    // index this kind's table.
    const auto label = [&rows](int value) { return std::string(rows[static_cast<size_t>(value)].label); };
    switch (problem.kind) {
        case SpecimenParameters::ExtentProblem::kNotFinite:
            return {label(problem.value), "must be a finite number"};
        case SpecimenParameters::ExtentProblem::kNotAboveZero:
            return {label(problem.value), "must be above 0"};
        case SpecimenParameters::ExtentProblem::kAboveMaximum:
            return {label(problem.value), "must not exceed " + label(problem.value + 1)};
        case SpecimenParameters::ExtentProblem::kZeroDirection:
            return {
                label(problem.value) + ", " + label(problem.value + 1) + " and " + label(problem.value + 2),
                "must not all be 0"};
        default:
            return {problem.reason, ""};
    }
}

// The rows of a region of the volume kind, the common rows first; a box's for a volume without a shape.
SettingsRowTexts regionRowTexts(int kind) {
    std::vector<RegionRow> rows(std::begin(kCommonRegionRows), std::end(kCommonRegionRows));
    // The constructor passes kBox before any region is shown. rebuildRegionList later passes the
    // region's actual kind.
    const std::vector<GeometryRow>& volume = geometryRows(kind).empty() ? boxRows() : geometryRows(kind);
    rows.insert(rows.end(), volume.begin(), volume.end());
    return settingsRowTexts(rows);
}

// nullptr ends each header list.
const char* const kElementHeaders[] = {"Element", "Mass Fraction", nullptr};
const char* const kAvailableHeaders[] = {"Z", "Element", "S", "Weight (g/mol)", "Density (g/cm3)", nullptr};

// Passed to stcDialogParm by createSpecimenDialog; the entry with id -1 ends the table.
stcToolTipEntry specimenTooltips[] = {
    {IDC_SPECIMEN_ADD_REGION, nullptr, 0, "Add a region to specimen"},
    {IDC_SPECIMEN_REMOVE_REGION, nullptr, 0, "Remove current region from specimen"},
    {IDC_SPECIMEN_ADD_ELEMENTS, nullptr, 0, "Add selected atoms to current region"},
    {IDC_SPECIMEN_REMOVE_ELEMENTS, nullptr, 0, "Remove selected atoms from current region"},
    {IDC_SPECIMEN_CLEAR, nullptr, 0, "Clear region atomic composition"},
    {IDC_SPECIMEN_COMPUTE_SELECTION, nullptr, 0, "Compute mass fractions of selected atoms"},
    {IDC_SPECIMEN_CLEAR_FRACTIONS, nullptr, 0, "Clear mass fractions of selected atoms"},
    {IDC_SPECIMEN_INVERT_SELECTION, nullptr, 0, "Invert atoms current selection"},
    {IDC_SPECIMEN_USER_DENSITY, nullptr, 0, "User enters region mass density"},
    {IDC_SPECIMEN_NEXT_REGION, nullptr, 0, "Next region"},
    {IDC_SPECIMEN_PREVIOUS_REGION, nullptr, 0, "Previous region"},
    {IDOK, nullptr, 0, "Accept settings"},
    {IDCANCEL, nullptr, 0, "Cancel settings"},
    {-1, nullptr, 0, nullptr},
};

SettingsRowTexts specimenRowTexts() {
    SettingsRowTexts texts = settingsRowTexts(kSpecimenRows);
    // A derived row is not editable, so beginEdit cancels any edit of the topology cell.
    if (!specimenTopologyEditing) texts.kinds[qelSpecimenDlg::kRowTopology] = RowKind::kDerived;
    return texts;
}

// The last entry is never written, so it stays nullptr as the end mark for the drop-down. The
// names are fetched again from Specimen on every call.
const char* const* topologyNames() {
    static const char* names[Specimen::kTopologyCount + 1] = {};
    for (int i = 0; i < Specimen::kTopologyCount; ++i) names[i] = Specimen::getTopologyName(i);
    return names;
}

// The four caption statics that onCtlColor paints white on black.
bool isCaption(HWND control) {
    const int id = GetDlgCtrlID(control);
    return id == IDC_SPECIMEN_CAPTION || id == IDC_SPECIMEN_REGION_CAPTION ||
           id == IDC_SPECIMEN_AVAILABLE_CAPTION || id == IDC_SPECIMEN_ELEMENTS_CAPTION;
}

// getSelection hands over an array that this function frees with delete[] once it has been copied
// into the vector. With a count of 0, the vector is empty.
std::vector<int> selectedRows(qelListView& list) {
    int* rows = nullptr;
    const int count = list.getSelection(&rows);
    std::vector<int> selected(rows, rows + count);
    delete[] rows;
    return selected;
}

// The mask limits the change to the selected bit, so focus and other states are left as they are.
// Win32 applies LVM_SETITEMSTATE to every item when the row is -1.
void setRowSelected(qelListView& list, int row, bool selected) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageA(list.getWindow(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

// Row -1: every row, in one message.
void deselectAll(qelListView& list) {
    setRowSelected(list, -1, false);
}

// The list's answer to the start of an edit: refused or read-only rows are not edited, and the row
// with a fixed choice gets its drop-down instead of the label editor.
INT_PTR beginEdit(SettingsList& settings, INT_PTR result, int choiceRow, int choice,
                  const char* const* names) {
    qelListView& list = settings.list();
    if (result != 0 || !settings.isEditable(list.getEditingRow())) return 1;
    if (list.getEditingRow() != choiceRow) return 0;
    list.beginComboEdit(choice, names, true);
    return 1;
}

}  // namespace

// The region list starts with the box's rows. showRegion(0), called from onInitDialog, rebuilds
// them for region 0's actual kind.
qelSpecimenDlg::qelSpecimenDlg(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record),
      specimenList_(window, IDC_SPECIMEN_LIST, specimenRowTexts()),
      regionList_(window, IDC_SPECIMEN_REGION_LIST, regionRowTexts(qelVolumeConvex::kBox)),
      elements_(window, IDC_SPECIMEN_ELEMENTS_LIST),
      available_(window, IDC_SPECIMEN_AVAILABLE_LIST),
      blueBrush_(CreateSolidBrush(kBlue)) {
    const OpenedSpecimen* opened = openedSettings<Specimen, SpecimenRunLimits>(record);
    // When no specimen is given, the dialog keeps its default state and onOK copies nothing back.
    // run_ is set only when run limits were passed, and checkOnOK skips the absorption test when
    // it is not set.
    if (opened != nullptr && opened->edited != nullptr) {
        edited_ = opened->edited;
        if (opened->run != nullptr) run_ = *opened->run;
        copy(*edited_);
    }
    // Caches region 0's bounding box so the extents are ready before the window exists.
    getRegion(0).getVolume().getBoundingBox(extentMin_, extentMax_);
    // Resets every fraction text to "0.0" before region 0's atoms are written over it at 16
    // significant digits.
    buildElementTexts();
    if (edited_ != nullptr) {
        const Region& first = getRegion(0);
        for (int i = 0; i < first.getNumberOfAtoms(); ++i)
            setFractionText(static_cast<int>(first.getAtom(i).getAtomicNumber()),
                            first.getAtom(i).getMassFraction(), 16);
    }
}

// The timer is armed by a click in the composition list. KillTimer is called only if the window
// still exists.
qelSpecimenDlg::~qelSpecimenDlg() {
    if (IsWindow(window_)) KillTimer(window_, IDC_SPECIMEN_ELEMENTS_LIST);
    DeleteObject(blueBrush_);
}

void qelSpecimenDlg::setFractionText(int atomicNumber, double fraction, int digits) {
    // Atomic numbers outside 1..kNumberOfElements are ignored. A valid Z writes its text at index
    // Z-1, truncated to the buffer.
    if (atomicNumber < 1 || atomicNumber > kNumberOfElements) return;
    std::snprintf(fractionTexts_[atomicNumber - 1], sizeof fractionTexts_[0], "%s",
                  formatSignificant(fraction, digits).c_str());
}

// Fills the per-element text buffers from which the available table and the composition list take
// their cells. Z, weight and density use 6 significant digits, and every fraction starts at "0.0".
void qelSpecimenDlg::buildElementTexts() {
    for (int z = 1; z <= kNumberOfElements; ++z) {
        std::snprintf(zTexts_[z - 1], sizeof zTexts_[0], "%d", z);
        std::snprintf(weightTexts_[z - 1], sizeof weightTexts_[0], "%s",
                      formatSignificant(getAtomicWeight_g_mol(z), 6).c_str());
        std::snprintf(densityTexts_[z - 1], sizeof densityTexts_[0], "%s",
                      formatSignificant(getMassDensity_g_cm3(z), 6).c_str());
        std::snprintf(fractionTexts_[z - 1], sizeof fractionTexts_[0], "0.0");
    }
}

void qelSpecimenDlg::onInitDialog(HWND, UINT, WPARAM) {
    specimenList_.open(true);
    showSpecimenValues();

    // The region and composition lists are filled by showRegion below.
    elements_.setEditable(1);
    elements_.setColors(kWhite, kBlue, kBlue);

    available_.setEditable(0);
    available_.setColors(kWhite, kBlue, kBlue);
    // Each column gets kNumberOfElements+1 entries. Zero-initialisation leaves the last entry
    // nullptr as the end mark.
    const char* zColumn[kNumberOfElements + 1] = {};
    const char* weights[kNumberOfElements + 1] = {};
    const char* densities[kNumberOfElements + 1] = {};
    for (int i = 0; i < kNumberOfElements; ++i) {
        zColumn[i] = zTexts_[i];
        weights[i] = weightTexts_[i];
        densities[i] = densityTexts_[i];
    }
    // The column order must follow kAvailableHeaders: Z, name, symbol, weight, density. The
    // trailing nullptr ends the list of columns.
    const char* const* columns[] = {zColumn, elementNameList, elementSymbolList, weights, densities, nullptr};
    available_.fillTable(kAvailableHeaders, columns);
    available_.selectRow(0, false);

    activate(tooltipsEnabled_);
    // Runs last, after the lists are set up and tooltips are active. It fills the region list and
    // the composition list for region 0.
    showRegion(0);
}

void qelSpecimenDlg::showSpecimenValues() {
    qelListView& list = specimenList_.list();
    const int count = getNumberOfRegions();
    list.setCellValue(kRowRegionCount, 1, kCellInt, &count);
    const char* topology = getTopologyName(getTopology());
    list.setCellText(kRowTopology, 1, topology != nullptr ? topology : "");
    // The extents are those of region 0's volume only, not the whole specimen. They are refreshed
    // from the volume on every call.
    getRegion(0).getVolume().getBoundingBox(extentMin_, extentMax_);
    const double extents[] = {extentMin_.x, extentMax_.x, extentMin_.y,
                              extentMax_.y, extentMin_.z, extentMax_.z};
    // Relies on the six extent rows being consecutive, starting at kRowExtentMinX, in the order
    // the array gives. Angstrom becomes nm, so -5000 shows as -500.
    for (int i = 0; i < 6; ++i)
        list.setCellDouble(kRowExtentMinX + i, 1, extents[i] * kNanometresPerAngstrom);
}

// Recomputes the bounding box cached in the current region's volume. The specimen list shows only
// region 0's box, so it is refreshed only while region 0 is current.
void qelSpecimenDlg::updateBoundingBox() {
    qelVolume& volume = region().getVolume();
    volume.getBoundingBox(volume.boundingBoxMin, volume.boundingBoxMax);
    if (current_ == 0) showSpecimenValues();
}

void qelSpecimenDlg::rebuildRegionList() {
    SettingsRowTexts texts = regionRowTexts(region().getVolume().getKind());
    // The user density row stays read-only unless the region uses its own density.
    if (!region().getUseUserDensity()) texts.kinds[kRowUserDensity] = RowKind::kDerived;
    regionList_.setRows(std::move(texts), true);
    showRegionValues();
}

// Rows 0 to 4 are the common rows at fixed positions. The geometry rows start at row 6, and
// geometryRow skips every row that is not one of them.
void qelSpecimenDlg::showRegionValues() {
    char caption[32];
    std::snprintf(caption, sizeof caption, "Region %d", current_ + 1);
    SetDlgItemTextA(window_, IDC_SPECIMEN_REGION_CAPTION, caption);
    Region& r = region();
    CheckDlgButton(window_, IDC_SPECIMEN_USER_DENSITY, r.getUseUserDensity() ? BST_CHECKED : BST_UNCHECKED);
    // The density row's kind is set on every call, so toggling the user density box changes
    // whether the row can be edited without rebuilding the list.
    regionList_.setKind(kRowUserDensity, r.getUseUserDensity() ? RowKind::kReal : RowKind::kDerived);
    qelListView& list = regionList_.list();
    const int atoms = r.getNumberOfAtoms();
    list.setCellValue(0, 1, kCellInt, &atoms);
    list.setCellDouble(1, 1, r.getMeanAtomicNumber());
    list.setCellDouble(2, 1, r.getMeanAtomicWeight_g_mol());
    list.setCellDouble(3, 1, r.getMassDensity_g_cm3());
    list.setCellDouble(4, 1, r.getAtomicDensity_1_A3());
    const int kind = r.getVolume().getKind();
    // A kind outside 0..2, a volume without a shape, shows an empty cell.
    list.setCellText(kRowGeometry, 1, kind >= 0 && kind <= 2 ? kKindNames[kind] : "");
    for (int row = 0; row < list.getRowCount(); ++row) {
        if (const GeometryRow* geometry = geometryRow(r, row))
            list.setCellDouble(row, 1, geometry->shownValue(r));
    }
}

void qelSpecimenDlg::showRegion(int index) {
    // An out-of-range index, such as Next on the last region, is ignored and leaves current_
    // unchanged.
    if (index < 0 || index >= getNumberOfRegions()) return;
    current_ = index;
    char caption[32];
    std::snprintf(caption, sizeof caption, "Region %d", index + 1);
    SetDlgItemTextA(window_, IDC_SPECIMEN_REGION_CAPTION, caption);
    // Next and Previous are enabled only while a region exists in that direction.
    EnableWindow(getDlgItem(IDC_SPECIMEN_NEXT_REGION), index + 1 < getNumberOfRegions());
    EnableWindow(getDlgItem(IDC_SPECIMEN_PREVIOUS_REGION), index > 0);
    rebuildRegionList();
    rebuildCompositionFromRegion();
    deselectAvailable();
    redrawAvailable();
}

// Growing the count adds regions at the end and keeps the current region in view. Shrinking
// removes regions from the end and shows the last one left: going from 5 to 2 removes indexes 4, 3
// and 2, then shows index 1. An equal count does nothing.
void qelSpecimenDlg::setRegionCount(int count) {
    const int current = getNumberOfRegions();
    if (count > current) {
        addRegions(count - current);
        showRegion(current_);
    } else if (count < current) {
        for (int index = current - 1; index >= count; --index) removeRegion(index);
        showRegion(count - 1);
    }
}

void qelSpecimenDlg::endKindEdit(int index) {
    // -1 means the drop-down closed without a choice.
    if (index < 0) return;
    qelVolume& volume = region().getVolume();
    const int before = volume.getKind();
    volume.setVolumeType(index);
    // The list is rebuilt only when the kind really changes, since its row set depends on the
    // kind. For example, a box has 6 volume rows and a cylinder has 8.
    if (volume.getKind() != before) rebuildRegionList();
    showRegionValues();
    updateBoundingBox();
}

void qelSpecimenDlg::editRegionValue(int row, const char* text) {
    qelListView& list = regionList_.list();
    Region& r = region();
    // The label names the value in the warning.
    const std::string name = list.getCellText(row, 0);
    double typed = 0.0;
    const bool number = parseFiniteDouble(text, typed);
    // The density row reads and range-tests its own cell. After a new density is set, update()
    // recomputes the derived values shown next to it.
    if (row == kRowUserDensity) {
        double density = r.getUserDensity_g_cm3();
        if (readRangedCell(list, row, name.c_str(), density, Region::kUserDensityRange_g_cm3)) {
            r.setUserDensity_g_cm3(density);
            r.update();
            showRegionValues();
        }
        return;
    }
    if (const GeometryRow* geometry = geometryRow(r, row)) {
        // The specimen file's rule for the value, which set-up asks: a box's minimum may equal its
        // maximum, a film of thickness 0. A number too large to keep in angstrom is no finite number
        // either.
        const int index = row - static_cast<int>(std::size(kCommonRegionRows));
        // The whole extent vector is checked with the typed value in place, so rules that tie
        // extents together (a box's min and max, the three direction components) see the new
        // value. A typed 2 nm goes in as 20 angstrom; text that is not a number goes in as NaN,
        // which the check reports as not finite.
        std::vector<double> extents = SpecimenParameters::extentsOf(r.getVolume());
        extents[static_cast<size_t>(index)] =
            number ? geometry->unit.toStored(typed) : std::numeric_limits<double>::quiet_NaN();
        const SpecimenParameters::ExtentProblem problem =
            SpecimenParameters::findExtentProblem(r.getVolume().getKind(), extents, index);
        if (!problem.found()) {
            // Written only once the volume's rules accept it. A refused value restores the cell
            // from the unchanged volume, then warns in the dialog's words.
            geometry->field.setNumber(r, extents[static_cast<size_t>(index)]);
        } else {
            list.setCellDouble(row, 1, geometry->shownValue(r));
            const GeometryRefusal refusal = describeExtentProblem(r, problem);
            showRequirementError(list.getWindow(), refusal.rows.c_str(), refusal.requirement.c_str());
        }
    }
    // Runs after every edit that is not a density edit, refused ones included, so the cached box
    // and region 0's extents match the volume as it now stands.
    updateBoundingBox();
}

// Composition.

void qelSpecimenDlg::rebuildCompositionFromRegion() {
    // Rewrites the current region's fraction texts from the model at 15 significant digits, then
    // refills the list. editCompositionCell uses this to discard a refused element name.
    const Region& r = region();
    for (int i = 0; i < r.getNumberOfAtoms(); ++i)
        setFractionText(static_cast<int>(r.getAtom(i).getAtomicNumber()), r.getAtom(i).getMassFraction(), 15);
    rebuildCompositionList();
}

// The name and fraction arrays receive count+2 entries: one row per element, one empty row that
// takes a new element, and nullptr as the end mark. They must therefore hold the region's atom
// count plus two.
void qelSpecimenDlg::rebuildCompositionList() {
    const Region& r = region();
    const int count = r.getNumberOfAtoms();
    for (int i = 0; i < count; ++i) {
        const int z = static_cast<int>(r.getAtom(i).getAtomicNumber());
        rowNames_[i] = getElementName(z).c_str();
        rowFractions_[i] = fractionTexts_[z - 1];
    }
    rowNames_[count] = "";
    rowFractions_[count] = "";
    rowNames_[count + 1] = nullptr;
    rowFractions_[count + 1] = nullptr;
    elements_.fill(kElementHeaders, rowNames_, rowFractions_);
}

void qelSpecimenDlg::redrawAvailable() {
    // Redraws every row of the available list, so its custom draw greys the elements the region
    // now holds.
    SendMessageA(available_.getWindow(), LVM_REDRAWITEMS, 0, kNumberOfElements - 1);
    InvalidateRect(available_.getWindow(), nullptr, FALSE);
}

void qelSpecimenDlg::deselectAvailable() {
    deselectAll(available_);
}

void qelSpecimenDlg::afterCompositionChange() {
    // Recomputes the region's mean atomic number, weight and densities from its composition before
    // showRegionValues shows them.
    region().update();
    showRegionValues();
}

void qelSpecimenDlg::setEqualFractions() {
    deselectAvailable();
    Region& r = region();
    setEqualMassFractions(r);
    for (int i = 0; i < r.getNumberOfAtoms(); ++i) showFraction(i);
    afterCompositionChange();
}

void qelSpecimenDlg::addSelectedElements() {
    const std::vector<int> rows = selectedRows(available_);
    if (rows.empty()) return;
    // Available row r is the element with Z = r+1. Each element is added with a fraction of 0, and
    // setEqualFractions then resets every fraction in the region.
    for (int row : rows) region().addElement(row + 1, 0.0);
    rebuildCompositionList();
    redrawAvailable();
    setEqualFractions();
    deselectAvailable();
}

void qelSpecimenDlg::removeSelectedElements() {
    const std::vector<int> rows = selectedRows(elements_);
    if (rows.empty()) return;
    // Removes from the last selected row to the first. For a selection in ascending order, each
    // removal then leaves the indexes still to be removed valid. A selected empty row, whose index
    // equals the atom count, is skipped.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (*row < region().getNumberOfAtoms()) region().removeElement(*row);
    rebuildCompositionList();
    redrawAvailable();
    afterCompositionChange();
}

void qelSpecimenDlg::clearComposition() {
    // The composition goes, not the volume the region was given: Region::clear would make it the
    // default box.
    region().reset(false);
    rebuildCompositionList();
    redrawAvailable();
    deselectAvailable();
    afterCompositionChange();
}

void qelSpecimenDlg::computeSelection() {
    // When nothingLeft is set, the message quotes the fraction the unselected elements already
    // hold and the region is left as it is. When no fraction changes, nothing is redisplayed.
    const RemainderShare share = shareRemainderAmongSelected(region(), selectedRows(elements_));
    if (share.nothingLeft) {
        const std::string text = "The elements not selected already hold a mass fraction of " +
                                 formatRowValue(RowFormat::kFifteenDigits, share.others) +
                                 ": nothing is left to share among the selected elements.";
        MessageBoxA(window_, text.c_str(), "Compute Selection", MB_TASKMODAL | MB_ICONWARNING);
        return;
    }
    if (share.changed.empty()) return;
    for (int i : share.changed) showFraction(i);
    afterCompositionChange();
}

void qelSpecimenDlg::showFraction(int index) {
    const Atom& atom = region().getAtom(index);
    const int z = static_cast<int>(atom.getAtomicNumber());
    // Writes 16 significant digits, into the element's text buffer as well as its cell.
    setFractionText(z, atom.getMassFraction(), 16);
    elements_.setCellText(index, 1, fractionTexts_[z - 1]);
}

void qelSpecimenDlg::invertSelection() {
    const int elements = region().getNumberOfAtoms();
    // With no element row selected, every element row is selected. Otherwise each element row is
    // flipped. The empty row is never touched.
    const bool any = !selectedRows(elements_).empty();
    for (int row = 0; row < elements; ++row) {
        const bool selected =
            (SendMessageA(elements_.getWindow(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
             LVIS_SELECTED) != 0;
        setRowSelected(elements_, row, any ? !selected : true);
    }
}

void qelSpecimenDlg::clearSelectedFractions() {
    Region& r = region();
    // Sets the fraction of each atom in the current region to 0, rewriting its text and its cell
    // row by row.
    for (int i = 0; i < r.getNumberOfAtoms(); ++i) {
        Atom& atom = r.getAtom(i);
        atom.setMassFraction(0.0);
        const int z = static_cast<int>(atom.getAtomicNumber());
        std::snprintf(fractionTexts_[z - 1], sizeof fractionTexts_[0], "0.0");
        elements_.setCellText(i, 1, fractionTexts_[z - 1]);
    }
    afterCompositionChange();
}

void qelSpecimenDlg::editCompositionCell(const char* text, int row, int column) {
    Region& r = region();
    const int elements = r.getNumberOfAtoms();
    // Column 1 holds the fraction and column 0 the element name. Row == elements is the empty row,
    // which takes only a name, since its fraction edit is cancelled in onElementsNotify.
    if (column == 1) {
        if (row < elements) {
            // A mass fraction lies in [0, 1].
            double fraction = 0.0;
            const bool number = parseFiniteDouble(text, fraction);
            Atom& atom = r.getAtom(row);
            if (number && fraction >= 0.0 && fraction <= 1.0) {
                atom.setMassFraction(fraction);
                setFractionText(static_cast<int>(atom.getAtomicNumber()), fraction, 15);
            } else {
                // The atom keeps its fraction. Refilling the list below puts back its stored text
                // over the rejected one.
                showRangeError(elements_.getWindow(),
                               getElementName(static_cast<int>(atom.getAtomicNumber())).c_str(), 0.0, 1.0);
            }
        }
        rebuildCompositionList();
        redrawAvailable();
    } else {
        // findElementIndex gives -1 for an unknown name, and otherwise Z-1.
        const int index = findElementIndex(text);
        const int z = index + 1;
        // A name already held by another row is refused. For example, typing Ni into Fe's row
        // while Ni is held is refused. Typing an element into its own row is not refused: it is
        // removed, added again, and the fractions are equalised.
        const bool heldElsewhere =
            index >= 0 && r.hasElement(z) &&
            (row >= elements || static_cast<int>(r.getAtom(row).getAtomicNumber()) != z);
        if (index < 0 || heldElsewhere) {
            // No element, or one that another row already holds: the list shows the region again.
            rebuildCompositionFromRegion();
        } else {
            if (row < elements) r.removeElement(row);
            r.addElement(z, 0.0);
            rebuildCompositionList();
            redrawAvailable();
            setEqualFractions();
        }
    }
    // Runs for every edit, refused ones included, so the derived region values always follow the
    // composition.
    afterCompositionChange();
}

// Notifications.

INT_PTR qelSpecimenDlg::onSpecimenNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = specimenList_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
            return beginEdit(specimenList_, result, kRowTopology, getTopology(), topologyNames());
        case LVN_ENDLABELEDITA:
            if (info->item.iItem == kRowTopology) {
                const int index = list.endComboEdit();
                // endComboEdit gives the chosen index, or -1. A null pszText means the edit was
                // cancelled; either way both lists are refreshed.
                if (index >= 0 && info->item.pszText != nullptr) {
                    setTopology(index);
                    applyTopology();
                }
                showSpecimenValues();
                showRegionValues();
            } else if (info->item.iItem == kRowRegionCount && info->item.pszText != nullptr) {
                // Only a text that is wholly a count: "3abc" or "1e2" leaves the regions as they are.
                double count = 0.0;
                // Accepts only a whole count from 1 to kMaximumRegionCount: "3" makes 3 regions,
                // while "0" or "300" leaves the count as it is. The cell always ends up showing
                // the actual count.
                if (readWholeNumberText(info->item.pszText, count) == WholeNumberText::kWhole && count >= 1 &&
                    count <= kMaximumRegionCount) {
                    setRegionCount(static_cast<int>(count));
                }
                const int regions = getNumberOfRegions();
                list.setCellValue(kRowRegionCount, 1, kCellInt, &regions);
            }
            return result;
        case NM_KILLFOCUS:
            // Clears the row selection when the list loses focus, so a highlighted row does not
            // linger beside the other lists.
            deselectAll(list);
            return result;
        default:
            return result;
    }
}

INT_PTR qelSpecimenDlg::onRegionNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = regionList_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
            return beginEdit(regionList_, result, kRowGeometry, region().getVolume().getKind(), kKindNames);
        case LVN_ENDLABELEDITA:
            // The drop-down's own row: a click elsewhere that closed it has moved the editing row.
            if (info->item.iItem == kRowGeometry) {
                const int index = list.endComboEdit();
                // A choice is applied only when the edit was not cancelled. The values are shown
                // again in both cases, to redraw the cell the drop-down covered.
                if (info->item.pszText != nullptr) endKindEdit(index);
                showRegionValues();
            } else if (info->item.pszText != nullptr) {
                editRegionValue(info->item.iItem, info->item.pszText);
            }
            return result;
        case NM_KILLFOCUS:
            deselectAll(list);
            return result;
        default:
            return result;
    }
}

INT_PTR qelSpecimenDlg::onElementsNotify(const NMHDR* header) {
    // The list's own handler runs first; its result can be overridden below.
    INT_PTR result = elements_.onNotify(header);
    const int elements = region().getNumberOfAtoms();
    switch (header->code) {
        case NM_CLICK: {
            const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
            // A single click on a fraction, or anywhere on the empty row, arms a timer one
            // double-click time long. If no double-click follows, WM_TIMER in dialogProc opens
            // that row for editing. So a click edits, and a double-click removes elements.
            if (click->iItem >= 0 && (click->iSubItem == 1 || click->iItem == elements)) {
                armedElementRow_ = click->iItem;
                SetTimer(window_, IDC_SPECIMEN_ELEMENTS_LIST, GetDoubleClickTime(), nullptr);
            }
            break;
        }
        case NM_DBLCLK:
            KillTimer(window_, IDC_SPECIMEN_ELEMENTS_LIST);
            armedElementRow_ = -1;
            break;
        case LVN_ITEMACTIVATE: {
            const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
            // Activation (a double-click or Enter) on an element row removes the selected
            // elements. On the empty row it does nothing.
            if (activate->iItem >= 0 && activate->iItem < elements) removeSelectedElements();
            break;
        }
        case LVN_BEGINLABELEDITA:
            // The empty row takes an element, not a fraction.
            if (result == 0 && elements_.getEditingRow() == elements && elements_.getEditingColumn() == 1)
                result = 1;
            break;
        case LVN_ENDLABELEDITA: {
            const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
            if (info->item.pszText != nullptr)
                editCompositionCell(info->item.pszText, info->item.iItem, elements_.getEditingColumn());
            break;
        }
        case NM_CUSTOMDRAW:
            // Column 0 is white on light blue, element rows are black on white, and the empty row
            // is white on blue.
            return drawListCells(reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(header)),
                                 [&](int row, int column) -> std::pair<COLORREF, COLORREF> {
                                     if (column == 0) return {kWhite, kLightBlue};
                                     if (row < elements) return {kBlack, kWhite};
                                     return {kWhite, kBlue};
                                 });
        default:
            break;
    }
    return result;
}

INT_PTR qelSpecimenDlg::onAvailableNotify(const NMHDR* header) {
    INT_PTR result = available_.onNotify(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
            // The available list is never edited. Activating it adds the selected elements to the
            // current region.
            return 1;
        case LVN_ITEMACTIVATE:
            addSelectedElements();
            break;
        case NM_CUSTOMDRAW:
            // The region's elements stand out in grey.
            return drawListCells(reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(header)),
                                 [&](int row, int) -> std::pair<COLORREF, COLORREF> {
                                     if (region().hasElement(row + 1)) return {kBlack, kMidGrey};
                                     return {kWhite, kBlue};
                                 });
        default:
            break;
    }
    return result;
}

void qelSpecimenDlg::onCommand(int id) {
    switch (id) {
        case IDC_SPECIMEN_NEXT_REGION:
            showRegion(current_ + 1);
            break;
        case IDC_SPECIMEN_PREVIOUS_REGION:
            showRegion(current_ - 1);
            break;
        case IDC_SPECIMEN_ADD_REGION:
        case IDC_SPECIMEN_REMOVE_REGION: {
            // Add is ignored at kMaximumRegionCount, and Remove is ignored when only one region is
            // left. Removing the last region moves to the new last one: removing index 2 of 3
            // shows index 1.
            if (id == IDC_SPECIMEN_ADD_REGION && getNumberOfRegions() < kMaximumRegionCount) {
                addRegions(1);
            } else if (id == IDC_SPECIMEN_REMOVE_REGION && getNumberOfRegions() >= 2) {
                removeRegion(current_);
                current_ = std::min(current_, getNumberOfRegions() - 1);
            }
            showRegion(current_);
            const int regions = getNumberOfRegions();
            // Keeps the specimen list's count in step with the regions after Add or Remove.
            specimenList_->setCellValue(kRowRegionCount, 1, kCellInt, &regions);
            break;
        }
        case IDC_SPECIMEN_USER_DENSITY:
            region().setUseUserDensity(IsDlgButtonChecked(window_, IDC_SPECIMEN_USER_DENSITY) == BST_CHECKED);
            showRegionValues();
            // The row's kind has just changed, so only that row is redrawn in its new colours.
            SendMessageA(regionList_->getWindow(), LVM_REDRAWITEMS, kRowUserDensity, kRowUserDensity);
            break;
        case IDC_SPECIMEN_ADD_ELEMENTS:
            addSelectedElements();
            break;
        case IDC_SPECIMEN_REMOVE_ELEMENTS:
            removeSelectedElements();
            break;
        case IDC_SPECIMEN_CLEAR:
            clearComposition();
            break;
        case IDC_SPECIMEN_COMPUTE_SELECTION:
            computeSelection();
            break;
        case IDC_SPECIMEN_INVERT_SELECTION:
            invertSelection();
            break;
        case IDC_SPECIMEN_CLEAR_FRACTIONS:
            clearSelectedFractions();
            break;
        default:
            break;
    }
}

namespace {

// A specimen none of whose regions with elements has a volume, in the dialog's words: by its first
// such region and the axis along which that is flat, a box by its rows, "Region 1: Z position min (nm)
// must be below Z position max (nm)". A typed value that makes a box flat is taken: a flat region
// beside one with a volume runs.
std::string describeFlatSpecimen(const Region& region, const SpecimenParameters::FlatSpecimen& flat) {
    // For a box the message names the min and max rows of the flat axis: axis 2 uses rows 4 and 5.
    // Any other volume names the axis only. A flat region that is not alone also gets the
    // alternative of a region with a volume.
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    std::string text = "Region " + std::to_string(flat.region + 1) + ": ";
    if (region.getVolume().getKind() != qelVolumeConvex::kBox) {
        text += std::string("the volume has no extent along ") + kAxes[flat.axis];
    } else {
        const std::vector<GeometryRow>& rows = boxRows();
        text += std::string(rows[static_cast<size_t>(2 * flat.axis)].label) + " must be below " +
                rows[static_cast<size_t>(2 * flat.axis + 1)].label;
    }
    if (!flat.alone)
        text += ", or another region with elements must have a volume with extent along X, Y and Z";
    return text;
}

}  // namespace

// Checks each region in turn: composition, then volume, then user density. After that it checks
// the specimen as a whole: that it has elements, that it is not flat, and, with run limits only,
// the absorption data. The first failure shows a message, moves to the region at fault and returns
// false.
bool qelSpecimenDlg::checkOnOK() {
    for (int i = 0; i < getNumberOfRegions(); ++i) {
        const Region& r = getRegion(i);
        // The specimen file's own rule: what OK takes, Write Sample File saves and a read gives back.
        const SpecimenParameters::CompositionProblem composition =
            SpecimenParameters::findCompositionProblem(r);
        if (composition.found()) {
            // A sum that is refused reads "Region 2: the mass fractions " followed by the refusal.
            // A single atom's fraction is named by its element, and that atom is then selected in
            // the composition list.
            std::string text = "Region " + std::to_string(i + 1) + ": the mass fraction";
            text +=
                composition.sumRefused
                    ? "s "
                    : " of " +
                          getElementName(static_cast<int>(r.getAtom(composition.atom).getAtomicNumber())) +
                          " ";
            text += composition.refusal();
            MessageBoxA(window_, text.c_str(), "Mass Fraction Error", MB_TASKMODAL | MB_ICONWARNING);
            showRegion(i);
            if (!composition.sumRefused) setRowSelected(elements_, composition.atom, true);
            return false;
        }
        // The reader's rule for the volume: a new cylinder keeps its length of -1 and a new sphere its
        // radius of 0 until one is typed, and neither could be saved.
        const SpecimenParameters::ExtentProblem extents =
            SpecimenParameters::findExtentProblem(r.getVolume());
        if (extents.found()) {
            const std::string text =
                "Region " + std::to_string(i + 1) + ": " + describeExtentProblem(r, extents).text();
            MessageBoxA(window_, text.c_str(), "Geometry Error", MB_TASKMODAL | MB_ICONWARNING);
            showRegion(i);
            return false;
        }
        // A region that uses its own density needs one the run takes: one left unset is 0.
        if (!r.getUseUserDensity() || Region::kUserDensityRange_g_cm3.contains(r.getUserDensity_g_cm3()))
            continue;
        const std::string text = "Region " + std::to_string(i + 1) + ": the user density " +
                                 Region::kUserDensityRange_g_cm3.requirement() + " g/cm3, not " +
                                 shortestNumberText(r.getUserDensity_g_cm3());
        MessageBoxA(window_, text.c_str(), "User Density Error", MB_TASKMODAL | MB_ICONWARNING);
        showRegion(i);
        return false;
    }
    // The rule of set-up and of the specimen file: a specimen without elements neither runs nor saves.
    if (!SpecimenParameters::hasElements(*this)) {
        std::string text = SpecimenParameters::kNoElementsProblem;
        // Capitalises the first letter of the shared problem text so it can open the message.
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        text += ": add at least one element to a region.";
        MessageBoxA(window_, text.c_str(), "Specimen Error", MB_TASKMODAL | MB_ICONWARNING);
        return false;
    }
    // Set-up's rule: regions with elements that all lie in one plane leave the run's grid no extent. A
    // flat region beside others is taken, as a film of thickness 0 in a stored set.
    if (const auto flat = SpecimenParameters::findFlatAxis(*this)) {
        MessageBoxA(window_, describeFlatSpecimen(getRegion(flat->region), *flat).c_str(), "Geometry Error",
                    MB_TASKMODAL | MB_ICONWARNING);
        showRegion(flat->region);
        return false;
    }
    // Set-up's rule for the run's specimen: an element the absorption data lack would absorb nothing.
    if (!run_) return true;
    const MacElementProblem element =
        findElementBeyondMacData(run_->mac, run_->beamEnergy_keV, getAtomicNumbersByRegion());
    if (!element.found()) return true;
    const std::string text =
        describeAbsorptionDataRefusal(element, run_->mac, run_->beamEnergy_keV) +
        "; choose another element, or other Mass Absorption Coefficients in Model Settings";
    MessageBoxA(window_, text.c_str(), "Element Error", MB_TASKMODAL | MB_ICONWARNING);
    // Shows the region that holds the element and selects that element's row.
    showRegion(element.region);
    setRowSelected(elements_, element.atom, true);
    return false;
}

void qelSpecimenDlg::onOK() {
    // The direction rules keep every cylinder direction some length; the specimen takes it unit, as
    // a read specimen file gives it, so that a reopened dialog and a saved file show what runs.
    for (int i = 0; i < getNumberOfRegions(); ++i) {
        // Gives each cylinder direction a length of 1, so (0, 0, 2) becomes (0, 0, 1). The rules
        // on directions keep them from being all 0 first.
        if (stcCylinder* cylinder = getRegion(i).getVolume().getCylinder())
            SpecimenParameters::normaliseCylinderDirection(cylinder->direction);
    }
    if (edited_ != nullptr) edited_->copy(*this);
}

HBRUSH qelSpecimenDlg::onCtlColor(HWND control, HDC context, UINT message) {
    HBRUSH brush = qelDialogTT::onCtlColor(control, context, message);
    // The four captions are drawn white on black. Other controls take the specimen list's colour
    // if it gives one, and the base dialog's brush otherwise.
    if (message == WM_CTLCOLORSTATIC && isCaption(control)) {
        SetTextColor(context, kWhite);
        SetBkColor(context, kBlack);
        return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    }
    if (HBRUSH own = specimenList_.onCtlColor(control, context, message)) return own;
    return brush;
}

void qelSpecimenDlg::onPaint() {
    // Draws a raised frame around the client area, a sunken frame around the group from the
    // specimen caption to Cancel, and a raised frame around each caption, list and the density
    // box.
    qelPaint paint(window_, true, kWhite, kBlack);
    paint.drawRaisedRectFrame(getWindowOrClientRect(window_, static_cast<int>(RectKind::Client)));
    paint.drawSunkenGroupFrame(IDC_SPECIMEN_CAPTION, IDCANCEL);
    for (int id : {IDC_SPECIMEN_CAPTION, IDC_SPECIMEN_LIST, IDC_SPECIMEN_REGION_CAPTION,
                   IDC_SPECIMEN_REGION_LIST, IDC_SPECIMEN_USER_DENSITY, IDC_SPECIMEN_AVAILABLE_CAPTION,
                   IDC_SPECIMEN_AVAILABLE_LIST, IDC_SPECIMEN_ELEMENTS_CAPTION, IDC_SPECIMEN_ELEMENTS_LIST})
        paint.drawRaisedFrame(id);
}

INT_PTR qelSpecimenDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // OK is tested before the base procedure can close the dialog, and returning 0 keeps it open.
    // An OK that comes from a cell editor is passed on without the test.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !isFromCellEditor(lParam) && !checkOnOK())
        return 0;
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) return base.result;
    switch (message) {
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Ignores notifications that reach this procedure for another dialog object.
            if (header == nullptr || getDialogObject(window) != this) break;
            if (specimenList_.isMine(header)) {
                // Each settings list handles the notification both before and after the dialog's
                // own handler, and the result travels through all three.
                INT_PTR result = onSpecimenNotify(header, specimenList_->onNotify(header));
                return setDialogNotifyResult(window, header, specimenList_.onNotify(header, result));
            }
            if (regionList_.isMine(header)) {
                INT_PTR result = onRegionNotify(header, regionList_->onNotify(header));
                return setDialogNotifyResult(window, header, regionList_.onNotify(header, result));
            }
            if (header->idFrom == IDC_SPECIMEN_ELEMENTS_LIST)
                return setDialogNotifyResult(window, header, onElementsNotify(header));
            if (header->idFrom == IDC_SPECIMEN_AVAILABLE_LIST)
                return setDialogNotifyResult(window, header, onAvailableNotify(header));
            break;
        }
        case WM_TIMER:
            // This id is the composition list's delayed edit. The armed row is cleared before use
            // and is opened only if it still exists.
            if (wParam == IDC_SPECIMEN_ELEMENTS_LIST) {
                KillTimer(window_, IDC_SPECIMEN_ELEMENTS_LIST);
                const int row = armedElementRow_;
                armedElementRow_ = -1;
                if (row >= 0 && row < elements_.getRowCount()) {
                    SetFocus(elements_.getWindow());
                    elements_.editCell(row);
                }
            } else {
                // Any other timer belongs to the settings lists' own editing.
                specimenList_.onTimer(wParam);
                regionList_.onTimer(wParam);
            }
            break;
        case WM_COMMAND:
            onCommand(LOWORD(wParam));
            break;
        case WM_SHOWWINDOW:
            onShowWindow(wParam, lParam);
            break;
        default:
            break;
    }
    return base.result;
}

namespace {

bool createSpecimenDialog(HINSTANCE instance, HWND parent, qelDialog** cell, int modal,
                          OpenedSpecimen opened) {
    stcDialogParm record(cell, modal, specimenTooltips, 0);
    // opened lives on this frame. The constructor reads it during createDialog and copies the run
    // limits into run_, so they need not outlive the call.
    record.data = &opened;
    // A result of 1 is taken as true; any other result gives false.
    return createDialog(instance, IDD_SPECIMEN_SETTINGS, parent, specimenDialogProcedure, modal, &record) ==
           1;
}

}  // namespace

bool createSpecimenDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int,
                       Specimen* specimen) {
    // The tooltip argument is not used. Without run limits, OK skips the absorption data test.
    return createSpecimenDialog(instance, parent, cell, modal, OpenedSpecimen{specimen, nullptr});
}

bool createSpecimenDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int, Specimen* specimen,
                       const SpecimenRunLimits& run) {
    // With run limits, OK also tests every element against the run's absorption data at its beam
    // energy.
    return createSpecimenDialog(instance, parent, cell, modal, OpenedSpecimen{specimen, &run});
}

INT_PTR CALLBACK specimenDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Routes every message to the qelSpecimenDlg object through qelDialogProcedure.
    return qelDialogProcedure<qelSpecimenDlg>(window, message, wParam, lParam);
}
