/*
 * Keeps the scan maps of a beam raster: per element, nine emitted-line, nine generated-line and
 * shell maps, plus the specimen-wide maps, all over one positions grid. setupElements builds the
 * element rows from the specimen and beginScan sizes every map to the grid of the snapshot taken
 * into scanned_. After each simulation run, advanceScan adds that run's results at the beam's grid
 * indexes, then moves the beam on, X fastest. selectMaps turns a row and kind into a signed list
 * of maps, which getImage, getLineScan and the text writers sum. Every read checks holdsGrid, so
 * maps not sized to scanned_ are skipped.
 */
#include "viewlogic/MapResults.h"

#include <algorithm>
#include <utility>

#include "TextFormat.h"
#include "models/xray/XrayLine.h"
#include "results/Specimen.h"
#include "simulation/SolidSimulation.h"

namespace {

// Indexed by kind - 26. addRun only ever adds into shells 0 to 2, so the N and O maps stay at
// their reset zeros.
const char* const kShellNames[MapElementMaps::kShells] = {"Shell K", "Shell L", "Shell M", "Shell N",
                                                          "Shell O"};

// Rows after the element rows. The first five are indexed like specimenMaps_ and the last two are
// sums that selectMaps builds from the dark-field, high-angle and bright-field maps.
const char* const kSpecimenRowNames[MapResults::kSpecimenRows] = {"* Specimen",
                                                                  "* Backscattered",
                                                                  "* Bright Field",
                                                                  "* Dark Field",
                                                                  "* High Angle Annular Dark Field",
                                                                  "* BF + DF + HAADF",
                                                                  "* DF + HAADF - BF"};

// Image title and line-scan title stem of the specimen rows.
const char* const kSpecimenImageTitles[MapResults::kSpecimenRows] = {"Specimen Maximum Intensity Image",
                                                                     "Backscattered Ratios Image",
                                                                     "Bright Field Image",
                                                                     "Dark Field Image",
                                                                     "High Angle Dark Field Image",
                                                                     "BF + DF + HAADF",
                                                                     "DF + HAADF - BF"};
const char* const kSpecimenScanTitles[MapResults::kSpecimenRows] = {
    "Specimen Maximum Intensity", "Backscattered Ratios", "Bright Field",   "Dark Field",
    "High Angle Dark Field",      "BF + DF + HAADF",      "DF + HAADF - BF"};

// Gives the total of a spectrum, which addRun stores as the position's value in the first specimen
// map.
double sumOf(const stcVec<>& values) {
    double sum = 0.0;
    for (int i = 0; i < values.length(); ++i) sum += values[i];
    return sum;
}

// %e writes six decimals, for example 5 becomes "5.000000e+00".
std::string formatE(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%e", value);
    return text;
}

// start + (end - start) x index / (n - 1), in floating point; the start for a single position.
double gridFraction(double start, double end, int n, int index) {
    // A single position has no spacing to divide by (n - 1 would be 0), so every index sits at the
    // start.
    if (n <= 1) return start;
    return start + (end - start) * (static_cast<double>(index) / static_cast<double>(n - 1));
}

}  // namespace

// The maps of one image or line scan with their signs, and the pieces of its titles.
struct MapResults::Selection {
    // Entries in the order added. Each sign multiplies its map. Only the bright-field map of "DF +
    // HAADF - BF" gets -1.
    const stcMtxQD* maps[MapElementMaps::kLines] = {};
    double signs[MapElementMaps::kLines] = {};
    int count = 0;
    std::string imageTitle;
    std::string scanStem;    // before " Scan at ..."
    std::string scanSuffix;  // after "... nm"

    // Nothing checks count here. The largest selection, All Lines, adds nine maps.
    void add(const stcMtxQD& map, double sign = 1.0) {
        maps[count] = &map;
        signs[count] = sign;
        ++count;
    }
};

// Returns false without touching elements_ on a non-positive count or capacity. It only reserves
// room; setupElements appends the entries.
bool MapResults::allocateElements(int count, int atomCapacity) {
    if (count <= 0 || atomCapacity < 1) return false;
    elements_.clear();
    elements_.reserve(static_cast<size_t>(count));
    atomCapacity_ = atomCapacity;
    return true;
}

void MapResults::clearElements() {
    elements_.clear();
}

// The atom capacity is the largest atom count of any element. Groups that all have no atoms would
// give 0, and allocateElements then fails and the rows are cleared.
void MapResults::setupElements(const Specimen& specimen) {
    std::vector<ElementAtoms> groups = groupAtomsByElement(specimen);
    size_t mostAtoms = 0;
    for (const ElementAtoms& group : groups) mostAtoms = std::max(mostAtoms, group.atoms.size());
    // A specimen without atoms has no element rows: old entries would name atoms it no longer holds.
    if (groups.empty() || !allocateElements(static_cast<int>(groups.size()), static_cast<int>(mostAtoms))) {
        clearElements();
        return;
    }
    for (ElementAtoms& group : groups) {
        elements_.emplace_back();
        // Only the ElementAtoms part is filled in; the entry's maps stay as default-constructed
        // until resetMaps sizes them at beginScan.
        static_cast<ElementAtoms&>(elements_.back()) = std::move(group);
    }
}

template <typename Action>
bool MapResults::forEachMap(Action action) {
    bool ok = true;
    for (MapElementMaps& element : elements_) {
        for (stcMtxQD& map : element.emittedLineMaps) ok = action(map) && ok;
        for (stcMtxQD& map : element.generatedLineMaps) ok = action(map) && ok;
        for (stcMtxQD& map : element.shellMaps) ok = action(map) && ok;
    }
    for (stcMtxQD& map : specimenMaps_) ok = action(map) && ok;
    return ok;
}

// Sizes each map to the grid in `parameters`, which beginScan has just copied into scanned_, so
// that holdsGrid accepts the maps afterwards.
bool MapResults::resetMaps() {
    const int nX = parameters.numberPositionsX;
    const int nY = parameters.numberPositionsY;
    return forEachMap([nX, nY](stcMtxQD& map) { return map.resize(nX, nY, true, 0.0); });
}

// Unlike resetMaps, this keeps each map's current size and leaves maps that were never sized as
// they are. It never fails.
void MapResults::zeroMaps() {
    forEachMap([](stcMtxQD& map) {
        if (map.rows() > 0 && map.cols() > 0) map.resize(map.rows(), map.cols(), true, 0.0);
        return true;
    });
}

// A grid with 0 positions counts as 1, and a negative element count as 0. For a 10 x 10 grid with
// 2 elements the estimate is 100 x (kSpecimenMaps + 2 x kMapsPerElement) x sizeof(double) bytes.
double MapResults::computeMapBytes(const MapParameters& grid, int elementCount) {
    const double cells = static_cast<double>(std::max(grid.numberPositionsX, 1)) *
                         static_cast<double>(std::max(grid.numberPositionsY, 1));
    const double maps = kSpecimenMaps + static_cast<double>(kMapsPerElement) * std::max(elementCount, 0);
    return cells * maps * static_cast<double>(sizeof(double));
}

// Guards every write and read. A map left unsized by a failed resize, or sized for another grid,
// fails here, and the [ix][iy] access is skipped instead of going out of bounds.
bool MapResults::holdsGrid(const stcMtxQD& map) const {
    return map.rows() == scanned_.numberPositionsX && map.cols() == scanned_.numberPositionsY &&
           map.getRows() != nullptr;
}

void MapResults::addRun(const SolidSimulation& simulation, int ix, int iy) {
    // Positions outside the scanned grid are dropped silently.
    if (ix < 0 || iy < 0 || ix >= scanned_.numberPositionsX || iy >= scanned_.numberPositionsY) return;
    const Specimen& specimen = simulation.specimen;
    double maximum = 0.0;
    // Scan type 1 uses the detected continuum and type 2 the simulated total spectrum; any other
    // type uses the total detected spectrum.
    switch (scanned_.type) {
        case 1:
            maximum = sumOf(specimen.getSpectrum(Specimen::kContinuumDetected));
            break;
        case 2:
            maximum = sumOf(specimen.getSimulatedSpectra().getTotalSpectrum());
            break;
        default:
            maximum = sumOf(specimen.getSpectrum(Specimen::kTotalDetected));
            break;
    }
    const double specimenValues[kSpecimenMaps] = {
        maximum, simulation.electronResults.backscatteringCoefficient,
        specimen.getTransmissionMap(Specimen::kBrightFieldMap).getSum(-1, -1),
        specimen.getTransmissionMap(Specimen::kDarkFieldMap).getSum(-1, -1),
        specimen.getTransmissionMap(Specimen::kHighAngleMap).getSum(-1, -1)};
    // Specimen maps are overwritten per position, while element maps below use +=, because several
    // atoms of one element add into the same cell.
    for (int k = 0; k < kSpecimenMaps; ++k)
        if (holdsGrid(specimenMaps_[k])) specimenMaps_[k][ix][iy] = specimenValues[k];

    for (MapElementMaps& element : elements_) {
        for (const MapElementMaps::AtomSlot& slot : element.atoms) {
            const Atom* atom = ElementAtoms::findAtom(specimen, slot);
            // A slot that no longer resolves, or that now names an atom of another element, adds
            // nothing.
            if (atom == nullptr || atom->getAtomData().getSymbol() != element.symbol) continue;
            const stcVec<>& emitted = atom->getXrayResults().getEmittedDetectedIntensities();
            const stcVec<>& generated = atom->getXrayResults().getGeneratedDetectedIntensities();
            for (int line = 0; line < MapElementMaps::kLines; ++line) {
                // A result vector shorter than nine lines gives 0 for the missing lines.
                const double e = line < emitted.length() ? emitted[line] : 0.0;
                const double g = line < generated.length() ? generated[line] : 0.0;
                if (holdsGrid(element.emittedLineMaps[line])) element.emittedLineMaps[line][ix][iy] += e;
                if (holdsGrid(element.generatedLineMaps[line])) element.generatedLineMaps[line][ix][iy] += g;
                const int shell = line < 4 ? 0 : (line < 8 ? 1 : 2);
                if (holdsGrid(element.shellMaps[shell])) element.shellMaps[shell][ix][iy] += g;
            }
        }
    }
}

// If resetMaps fails, the previous grid comes back, every map is cleared so that holdsGrid rejects
// it, and the lifecycle forgets its end; no run is then set up.
bool MapResults::beginScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    const MapParameters previous = scanned_;
    scanned_ = parameters;
    if (!resetMaps()) {
        scanned_ = previous;
        forEachMap([](stcMtxQD& map) {
            map.clear();
            return true;
        });
        lifecycle_.forgetEnd();
        return false;
    }
    reachedX_ = 0;
    reachedY_ = 0;
    // lifecycle_.begin is called before switchOff, so it is handed the run settings as they stood
    // before the scan changes them.
    lifecycle_.begin(simulation, SavedRunSettings::kBeamPosition, computeEdsSpectra);
    SavedRunSettings::switchOff(simulation, computeEdsSpectra, scanned_.type == 2);
    simulation.microscope.beamPosition.x = scanned_.xStart_A;
    simulation.microscope.beamPosition.y = scanned_.yStart_A;
    return true;
}

void MapResults::getBeamIndexes(const SolidSimulation& simulation, int& ix, int& iy) const {
    // Clamped so a beam a little off the grid (or a grid of 0 positions) still gives an index in
    // range. A 0-position grid clamps to 0.
    ix = std::clamp(scanned_.getIndexPositionX(simulation.microscope.beamPosition.x), 0,
                    std::max(scanned_.numberPositionsX - 1, 0));
    iy = std::clamp(scanned_.getIndexPositionY(simulation.microscope.beamPosition.y), 0,
                    std::max(scanned_.numberPositionsY - 1, 0));
}

MapResults::GridPosition MapResults::getScanPosition(const SolidSimulation& simulation) const {
    GridPosition at;
    at.nX = std::max(scanned_.numberPositionsX, 1);
    at.nY = std::max(scanned_.numberPositionsY, 1);
    // While a scan runs, the beam itself says where it is; otherwise the last position advanceScan
    // moved to is shown.
    if (lifecycle_.isRunning() && !lifecycle_.isEnded()) {
        getBeamIndexes(simulation, at.ix, at.iy);
    } else {
        at.ix = std::clamp(reachedX_, 0, at.nX - 1);
        at.iy = std::clamp(reachedY_, 0, at.nY - 1);
    }
    return at;
}

bool MapResults::getProgress(const SolidSimulation& simulation, ScanProgress& progress) const {
    const GridPosition at = getScanPosition(simulation);
    progress.points = static_cast<long long>(at.nX) * at.nY;
    progress.atFirst = at.ix == 0 && at.iy == 0;
    progress.atLast = at.ix == at.nX - 1 && at.iy == at.nY - 1;
    char text[96];
    // Shown 1-based, for example "   (3/10, 1/4)" at index 2 of 10 in X and index 0 of 4 in Y.
    std::snprintf(text, sizeof text, "   (%d/%d, %d/%d)", at.ix + 1, at.nX, at.iy + 1, at.nY);
    progress.electronText = text;
    return true;
}

ScanStep MapResults::advanceScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    // Returns kAlreadyEnded without adding anything once the lifecycle no longer takes runs.
    if (!lifecycle_.takesRun(simulation, computeEdsSpectra)) return ScanStep::kAlreadyEnded;
    int ix = 0;
    int iy = 0;
    getBeamIndexes(simulation, ix, iy);
    addRun(simulation, ix, iy);
    // The comparison uses >=, so an index clamped to the last position also ends the scan. On a 3
    // x 2 grid the run at (2, 1) completes it.
    if (ix >= scanned_.numberPositionsX - 1 && iy >= scanned_.numberPositionsY - 1) {
        lifecycle_.end(simulation, computeEdsSpectra);
        return ScanStep::kComplete;
    }
    // X moves fastest: on a 3 x 2 grid, (2, 0) is followed by (0, 1).
    int nextX = ix + 1;
    int nextY = iy;
    if (nextX >= scanned_.numberPositionsX) {
        nextX = 0;
        ++nextY;
    }
    simulation.microscope.beamPosition.x = scanned_.getPositionX_A(nextX);
    simulation.microscope.beamPosition.y = scanned_.getPositionY_A(nextY);
    reachedX_ = nextX;
    reachedY_ = nextY;
    return ScanStep::kNextRun;
}

// Hands the stop to the lifecycle only, with no simulation, so it leaves the beam and settings
// alone.
void MapResults::stopScan() {
    lifecycle_.stop();
}

// Unlike stopScan, this passes the simulation and flags to the lifecycle's end.
void MapResults::endScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    lifecycle_.end(simulation, computeEdsSpectra);
}

// Element rows come first and specimen rows after them; for specimen rows, kind is ignored.
bool MapResults::selectMaps(int row, int kind, Selection& selection) const {
    const int elementCount = getElementCount();
    if (row < 0 || row >= elementCount + kSpecimenRows) return false;
    if (row >= elementCount) {
        const int k = row - elementCount;
        // Specimen rows 5 and 6 both add dark field and high-angle maps. The bright-field map is
        // added with +1 for row 5 and -1 for row 6.
        if (k < 5) {
            selection.add(specimenMaps_[k]);
        } else {
            selection.add(specimenMaps_[kDarkField]);
            selection.add(specimenMaps_[kHighAngleDarkField]);
            selection.add(specimenMaps_[kBrightField], k == 5 ? 1.0 : -1.0);
        }
        selection.imageTitle = kSpecimenImageTitles[k];
        selection.scanStem = kSpecimenScanTitles[k];
        return true;
    }
    if (kind < 0 || kind >= kImageKinds) return false;
    const MapElementMaps& element = elements_[row];
    const std::string stem = element.name + " Intensity ";
    auto lineName = [](int line) { return std::string(xrayLineLabels[line]); };
    if (kind < 26) {
        const bool generated = kind >= 13;
        const stcMtxQD* maps = generated ? element.generatedLineMaps : element.emittedLineMaps;
        const int k = generated ? kind - 13 : kind;
        std::string what;
        if (k < 9) {
            selection.add(maps[k]);
            what = lineName(k);
        } else if (k == 9 || k == 10) {
            const int first = k == 9 ? 0 : 2;
            selection.add(maps[first]);
            selection.add(maps[first + 1]);
            what = lineName(first) + "+" + lineName(first + 1);
        } else if (k == 11) {
            for (int line = 4; line < 8; ++line) selection.add(maps[line]);
            what = "Line L Sum";
        } else {
            for (int line = 0; line < 9; ++line) selection.add(maps[line]);
            what = "All Lines";
        }
        selection.scanStem = stem + what;
        selection.scanSuffix = generated ? " Gen" : " Emi";
    } else if (kind < 31) {
        selection.add(element.shellMaps[kind - 26]);
        selection.scanStem = stem + kShellNames[kind - 26];
    } else {
        for (const stcMtxQD& map : element.shellMaps) selection.add(map);
        selection.scanStem = stem + "All Shells";
    }
    // Specimen rows set imageTitle above and return early, so this joining applies to element rows
    // only.
    selection.imageTitle = selection.scanStem + selection.scanSuffix;
    return true;
}

void MapResults::getImage(int row, int kind, stcMtxQD& out, std::string* title) const {
    const int nX = std::max(scanned_.numberPositionsX, 1);
    const int nY = std::max(scanned_.numberPositionsY, 1);
    // The output is sized to the grid even for an unknown selection, so callers always get a nX x
    // nY picture, with 0 positions counted as 1.
    out.resize(nX, nY, true, 0.0);
    Selection selection;
    const bool known = selectMaps(row, kind, selection);
    if (title != nullptr) *title = known ? selection.imageTitle : std::string();
    // This also covers a failed resize: the sums below index out[i][j] up to nX x nY.
    if (!known || out.rows() != nX || out.cols() != nY) return;
    for (int m = 0; m < selection.count; ++m) {
        const stcMtxQD& map = *selection.maps[m];
        if (!holdsGrid(map)) continue;
        for (int i = 0; i < nX; ++i)
            for (int j = 0; j < nY; ++j) out[i][j] += selection.signs[m] * map[i][j];
    }
}

void MapResults::sumLineScan(const stcMtxQD* const* first, const stcMtxQD* const* last, int direction, int ix,
                             int iy, stcVec<>& out) const {
    // Only adds into out, up to out's length. Along X it reads column iy across all rows,
    // otherwise row ix. A fixed index outside the map skips that map.
    for (; first != last; ++first) {
        const stcMtxQD& map = **first;
        if (!holdsGrid(map)) continue;
        if (direction == kScanInX) {
            if (iy < 0 || iy >= map.cols()) continue;
            for (int i = 0; i < map.rows() && i < out.length(); ++i) out[i] += map[i][iy];
        } else {
            if (ix < 0 || ix >= map.rows()) continue;
            for (int j = 0; j < map.cols() && j < out.length(); ++j) out[j] += map[ix][j];
        }
    }
}

// Returns a position in Å along the given axis, spaced evenly from start to end.
double MapResults::getGridPosition_A(int direction, int index) const {
    if (direction == kScanInX)
        return gridFraction(scanned_.xStart_A, scanned_.xEnd_A, scanned_.numberPositionsX, index);
    return gridFraction(scanned_.yStart_A, scanned_.yEnd_A, scanned_.numberPositionsY, index);
}

void MapResults::getLineScan(int row, int kind, int direction, int ix, int iy, stcVec<>& out,
                             std::string* title) const {
    const bool inX = direction == kScanInX;
    // One value per position along the scan direction, with at least 1.
    out.create(std::max(inX ? scanned_.numberPositionsX : scanned_.numberPositionsY, 1));
    Selection selection;
    const bool known = selectMaps(row, kind, selection);
    if (title != nullptr) {
        title->clear();
        if (known) {
            // The fixed coordinate: Y for a scan along X, X for a scan along Y.
            const double fixed_nm = getGridPosition_A(inX ? kScanInY : kScanInX, inX ? iy : ix) * 0.1;
            *title = selection.scanStem + " Scan at " + (inX ? "Y = " : "X = ") + formatE(fixed_nm) + " nm" +
                     selection.scanSuffix;
        }
    }
    if (!known) return;
    for (int m = 0; m < selection.count; ++m) {
        if (selection.signs[m] > 0.0) {
            sumLineScan(&selection.maps[m], &selection.maps[m] + 1, direction, ix, iy, out);
        } else {
            // sumLineScan can only add, so a negatively signed map is summed into its own vector
            // and then subtracted.
            stcVec<> negative(out.length());
            sumLineScan(&selection.maps[m], &selection.maps[m] + 1, direction, ix, iy, negative);
            for (int i = 0; i < out.length() && i < negative.length(); ++i) out[i] -= negative[i];
        }
    }
}

void MapResults::getLineScanPositions(stcVec<>& out, int direction) const {
    const bool inX = direction == kScanInX;
    const int n = std::max(inX ? scanned_.numberPositionsX : scanned_.numberPositionsY, 1);
    // The scan's start and end in nm, the Å values times 0.1.
    const double start_nm = (inX ? scanned_.xStart_A : scanned_.yStart_A) * 0.1;
    const double end_nm = (inX ? scanned_.xEnd_A : scanned_.yEnd_A) * 0.1;
    out.create(n);
    for (int i = 0; i < out.length(); ++i) out[i] = gridFraction(start_nm, end_nm, n, i);
}

bool MapResults::writeImageText(std::ostream& out, int row, int kind) const {
    stcMtxQD image;
    std::string title;
    getImage(row, kind, image, &title);
    // The header gives the title and the grid's rows and columns. Each following text line is one
    // Y index with the X values across, tab-separated.
    printText(out, "%s (%d, %d)\n\n", title.c_str(), image.rows(), image.cols());
    for (int j = 0; j < image.cols(); ++j) {
        for (int i = 0; i < image.rows(); ++i) printText(out, "%e\t", image[i][j]);
        out << "\n";
    }
    out << "\n\n";
    // The result reports the stream's state after all writes, not whether the selection was known;
    // an unknown one writes an empty title and zeros.
    return out.good();
}

bool MapResults::writeLineScanText(std::ostream& out, int ix, int iy, int row, int kind,
                                   int direction) const {
    stcVec<> values;
    stcVec<> positions;
    std::string title;
    getLineScan(row, kind, direction, ix, iy, values, &title);
    getLineScanPositions(positions, direction);
    // The count printed is the values' length. The loop stops at the shorter of values and
    // positions, which getLineScan and getLineScanPositions size alike.
    printText(out, "%s - %d points\n\n", title.c_str(), values.length());
    printText(out, "%s\t%s\n", "X (nm)", "Y");
    for (int i = 0; i < values.length() && i < positions.length(); ++i)
        printText(out, "%e\t%e\n", positions[i], values[i]);
    out << "\n\n";
    return out.good();
}

std::string MapResults::getRowName(int row) const {
    const int elementCount = getElementCount();
    // Row order matches selectMaps: elements first, then the seven specimen rows. Anything outside
    // gives an empty name.
    if (row >= 0 && row < elementCount) return elements_[row].name;
    if (row >= elementCount && row < elementCount + kSpecimenRows)
        return kSpecimenRowNames[row - elementCount];
    return std::string();
}

std::string MapResults::getKindName(int kind) {
    static const char* const kSums[4] = {"Lines Ka Sum", "Lines Kb Sum", "Lines L Sum", "Lines Total"};
    if (kind < 0 || kind >= kImageKinds) return std::string();
    // Kinds follow the same numbering as selectMaps. Single lines end in lower-case " emi" or "
    // gen", while the sums 9-12 take kSums and an upper-case suffix.
    if (kind < 26) {
        const bool generated = kind >= 13;
        const int k = generated ? kind - 13 : kind;
        if (k < 9) {
            // "Line La " and "Line Lg " end in a space of their own: one space before the suffix.
            std::string name = xrayLineLabels[k];
            while (!name.empty() && name.back() == ' ') name.pop_back();
            return name + (generated ? " gen" : " emi");
        }
        return std::string(kSums[k - 9]) + (generated ? " Gen" : " Emi");
    }
    // Every valid kind from 31 up to kImageKinds is named "Shells Total".
    if (kind < 31) return kShellNames[kind - 26];
    return "Shells Total";
}
