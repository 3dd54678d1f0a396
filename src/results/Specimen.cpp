/*
 * Holds the sample's regions and the specimen-wide tallies of a run, and writes those tallies as
 * text. Slot 0 of the pointer array is set to the embedded own region; slots 1 to count − 1 hold
 * heap regions owned here, and deleteRegion and clearRegions free only those. A run is prepared by
 * setupResultMaps, computeAbsorptionCoefficients, setupLineMatrices and setupVoxelSpaces, the last
 * giving every region, every atom and the energy grid one voxel size and origin. During transport,
 * findRegion and computeExitFace answer geometry questions from region 0's containment lists and
 * the energy grid. Afterwards the write methods print profiles, slices, detector images, face
 * sinks and spectra through printText.
 */
#include "results/Specimen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "DebugLog.h"
#include "TextFormat.h"
#include "geometry/ProfilePosition.h"
#include "geometry/SpectrumText.h"

namespace {

// How far (relative to the grid's extent on an axis) an exit point may lie outside the grid and
// still be taken back in. Exit points come out of line-plane intersections whose rounding error
// grows with the coordinates, so one rounding step of the extent is not enough margin; a
// millionth of a millionth of the extent is still far below anything physical.
constexpr double kExitTolerance = 1e-12;

// Column count of every atom's line absorption matrix built in setupLineMatrices, which has one
// row per region.
constexpr int kLineCount = 9;

const char* const kTopologyNames[Specimen::kTopologyCount] = {"No Predefined Topology",
                                                              "Grid Rectangle",
                                                              "Stack Horizontal X",
                                                              "Stack Horizontal Y",
                                                              "Stack Vertical Z",
                                                              "Random Gaussian Spheres",
                                                              "Random LogNormal-Poisson Spheres"};

// Indexed by face number: even faces are the maximum side of axis face / 2 and odd faces the
// minimum side, matching computeExitFace.
const char* const kFaceNames[Specimen::kFaceCount] = {"X Max (Skirted)",     "X Min (Skirted)",
                                                      "Y Max (Skirted)",     "Y Min (Skirted)",
                                                      "Z Max (Transmitted)", "Z Min (Backscattered)"};

// Indexed by the kind passed to writeAngularDetectorBlock: 0 to 2 are single maps, 3 the sum and 4
// the clamped difference.
const char* const kAngularDetectorNames[Specimen::kAngularDetectorCount] = {
    "Bright Field", "Dark Field", "High Angle Annular Dark Field", "BF+DF+HAADF", "DF+HAADF-BF"};

bool isAxis(int axis) {
    return axis >= 0 && axis <= 2;
}

bool isFace(int face) {
    return face >= 0 && face < Specimen::kFaceCount;
}

// The two grid axes that index a face's maps, (first, second) = (map row, map column).
void getFaceMapAxes(int face, int& first, int& second) {
    // Example: face 1 (X min) has normal 0, so rows run along Y (1) and columns along Z (2); faces
    // 4 and 5 give (X, Y).
    const int normal = face / 2;
    first = normal == 0 ? 1 : 0;
    second = normal == 2 ? 1 : 2;
}

// One line per column, each the values down the rows, each followed by a tab.
void writeMapBody(std::ostream& out, const stcMtx& map) {
    for (int j = 0; j < map.cols(); ++j) {
        for (int i = 0; i < map.rows(); ++i) printText(out, "%e\t", map.getValue(i, j));
        printText(out, "\n");
    }
}

double sumOf(const stcMtx& map) {
    // A map with no rows or columns sums to 0 without asking the matrix, so its export still
    // prints a total.
    return map.rows() > 0 && map.cols() > 0 ? map.getSum(-1, -1) : 0.0;
}

}  // namespace

Specimen::Specimen() {
    initialize();
}

Specimen::Specimen(int n) {
    initialize();
    setNumberOfRegions(n);
    // Because initialize has just set the topology to none, this call leaves the new regions as
    // created.
    applyTopology();
}

Specimen::~Specimen() {
    clearRegions();
}

void Specimen::initialize() {
    regionCount_ = 1;
    absorbedEnergy_keV_ = 0.0;
    setDetectedTotals(0, 0.0, 0.0);
    std::fill(std::begin(regions_), std::end(regions_), nullptr);
    // Slot 0 points at the member, not at heap memory; deletion loops start at slot 1, so the
    // destructor's clearRegions never deletes it.
    regions_[0] = &ownRegion_;
    ownRegion_.getVolume().setDefaultVolume(qelVolumeConvex::kBox);
    topology_ = kTopologyNone;
    generator_ = &RandomNumberGenerator::getInstance();
}

const char* Specimen::getTopologyName(int topology) {
    return topology >= 0 && topology < kTopologyCount ? kTopologyNames[topology] : nullptr;
}

const char* Specimen::getFaceName(int face) {
    return isFace(face) ? kFaceNames[face] : nullptr;
}

const char* Specimen::getAngularDetectorName(int kind) {
    return kind >= 0 && kind < kAngularDetectorCount ? kAngularDetectorNames[kind] : nullptr;
}

int Specimen::getSinkPlane(int face) {
    static const int kPlanes[kFaceCount] = {2, 2, 1, 1, 0, 0};
    return isFace(face) ? kPlanes[face] : -1;
}

double Specimen::getSinkPosition(int face) const {
    // The grid coordinate is in angstrom; the factor 0.1 gives nm.
    return isFace(face) ? energyVoxels_.getFaceCoordinate(face) * 0.1 : 0.0;
}

void Specimen::setDetectedTotals(std::int32_t lineCount, double detectedTotal, double energyWeightedTotal) {
    lineCount_ = lineCount;
    detectedTotal_ = detectedTotal;
    energyWeightedDetectedTotal_ = energyWeightedTotal;
}

// ---- region list

void Specimen::deleteRegion(int index) {
    delete regions_[index];
    regions_[index] = nullptr;
    // The containment lists of the last region tree may point to the deleted volume; until the tree
    // is built again, region 0 answers for the whole specimen.
    ownRegion_.getVolume().descendants.clear();
}

bool Specimen::setNumberOfRegions(int n) {
    // The check comes before clearing, so a bad n leaves the current regions untouched. A valid n
    // replaces every region past 0 even when it equals the current count; for example, n = 3 gives
    // slots 1 and 2 fresh empty regions.
    if (n < 1 || n > kMaximumRegions) return false;
    clearRegions();
    for (int i = 1; i < n; ++i) regions_[i] = new Region();
    regionCount_ = n;
    return true;
}

void Specimen::resetRegions(int n) {
    if (setNumberOfRegions(n)) applyTopology();
}

void Specimen::addRegions(int n) {
    // Written as n > maximum − count so that no sum can overflow; for example, with 250 regions n
    // = 6 is accepted and n = 7 refused.
    if (n < 1 || n > kMaximumRegions - regionCount_) return;
    for (int i = regionCount_; i < regionCount_ + n; ++i) regions_[i] = new Region();
    regionCount_ += n;
    applyTopology();
}

void Specimen::removeRegion(int index) {
    if (regionCount_ <= 1 || index < 1 || index >= regionCount_) return;
    deleteRegion(index);
    // Shifts the later pointers down one slot. For example, with count 5 and index 2, slots 3 and
    // 4 move to 2 and 3, slot 4 is nulled and the count becomes 4, so regions after the removed
    // one change index.
    std::copy(regions_ + index + 1, regions_ + regionCount_, regions_ + index);
    regions_[regionCount_ - 1] = nullptr;
    --regionCount_;
    applyTopology();
}

void Specimen::clearRegions() {
    for (int i = 1; i < regionCount_; ++i) deleteRegion(i);
    // Region 0 loses its elements but keeps the specimen box.
    if (regionCount_ > 0) ownRegion_.reset(false);
    regionCount_ = 1;
}

void Specimen::applyTopology() {
    switch (topology_) {
        case kTopologyGridRectangle:
            layoutGridRectangle();
            break;
        case kTopologyStackX:
            layoutStackX();
            break;
        case kTopologyStackY:
            layoutStackY();
            break;
        case kTopologyStackZ:
            layoutStackZ();
            break;
        case kTopologyRandomGaussianSpheres:
            layoutRandomGaussianSpheres();
            break;
        case kTopologyRandomLogNormalPoissonSpheres:
            layoutRandomLogNormalPoissonSpheres();
            break;
        default:
            break;
    }
}

void Specimen::copy(const Specimen& other) {
    // A source with no regions is refused before clearRegions runs, so this specimen stays as it
    // was.
    if (this == &other || other.regionCount_ < 1) return;
    clearRegions();
    ownRegion_.copyFrom(other.ownRegion_);
    // Region 0 is copied into the member in place; the other slots get new regions
    // copy-constructed from the source's.
    for (int i = 1; i < other.regionCount_; ++i) regions_[i] = new Region(*other.regions_[i]);
    regionCount_ = other.regionCount_;
    absorbedEnergy_keV_ = other.absorbedEnergy_keV_;
    topology_ = other.topology_;
    qelVolume& volume = ownRegion_.getVolume();
    volume.copy(other.ownRegion_.getVolume());
    // The bounding sphere is recomputed from the copied volume's centre and radius rather than
    // taken from the source.
    volume.boundingSphere.centre = volume.getCenter();
    volume.boundingSphere.radius = volume.getBoundingRadius();
}

int Specimen::countRegionElements() const {
    int count = 0;
    for (int i = 0; i < regionCount_; ++i) count += regions_[i]->getNumberOfAtoms();
    return count;
}

std::vector<std::vector<double>> Specimen::getAtomicNumbersByRegion() const {
    // One inner list per region, region 0 included; a region without atoms gives an empty list, so
    // indices match region numbers.
    std::vector<std::vector<double>> regions(static_cast<std::size_t>(regionCount_));
    for (int i = 0; i < regionCount_; ++i) {
        const Region& region = *regions_[i];
        for (int a = 0; a < region.getNumberOfAtoms(); ++a)
            regions[static_cast<std::size_t>(i)].push_back(region.getAtom(a).getAtomicNumber());
    }
    return regions;
}

// ---- geometry queries

int Specimen::findRegion(const stcPoint& point) const {
    const qelVolume& volume = ownRegion_.getVolume();
    return volume.findRegion(point, volume.descendants);
}

int Specimen::computeExitFace(const stcPoint& position, const stcPoint& direction, int& i, int& j) const {
    const stcVoxelSpace& grid = energyVoxels_;
    const double p[3] = {position.x, position.y, position.z};
    const double d[3] = {direction.x, direction.y, direction.z};

    // A point a rounding error outside the grid (typically an exit point on the specimen surface,
    // z = 0) counts as inside; one farther out cannot be placed.
    double extent[3];
    for (int a = 0; a < 3; ++a) {
        // The extent is filled for every axis, even when the index is in range, because the tie
        // tolerance below needs all three.
        extent[a] = grid.getCount(a) * grid.getSize(a);
        const std::int32_t index = grid.computeIndex(a, p[a]);
        if (index >= 0 && index < grid.getCount(a)) continue;
        const double step = extent[a] * kExitTolerance;
        // The nudge follows the sign of the bad index: below 0 the coordinate moves up, and past
        // the last cell it moves down.
        const std::int32_t moved = grid.computeIndex(a, index < 0 ? p[a] + step : p[a] - step);
        if (moved < 0 || moved >= grid.getCount(a)) return -1;
    }

    // The face that the ray reaches first: the smallest distance over the faces the direction points
    // out of. For a point on a face (or a rounding error beyond it) that face's distance is 0 or a
    // little below, and it is still the face the electron leaves through, so distances behind the
    // point are not discarded. Distances within the tolerance of each other count as an edge, where
    // the lower face number wins.
    const double tie = kExitTolerance * std::max({extent[0], extent[1], extent[2]});
    double best = std::numeric_limits<double>::infinity();
    int face = -1;
    for (int f = 0; f < kFaceCount; ++f) {
        const int a = f / 2;
        // Even faces count only for a positive direction component on their axis, odd faces only
        // for a negative one; a zero component makes neither face of that axis a candidate.
        const bool outward = f % 2 == 0 ? d[a] > 0.0 : d[a] < 0.0;
        if (!outward) continue;
        const double t = (grid.getFaceCoordinate(f) - p[a]) / d[a];
        // A face must beat the best distance by more than the tie, so an earlier, lower-numbered
        // face keeps its place. For example, with direction (1, 0, 1) from the centre of a
        // cube-shaped grid, faces 0 and 4 are equally far away and face 0 is returned.
        if (t < best - tie) {
            best = t;
            face = f;
        }
    }
    // No face is found when the direction is zero; the finiteness test rejects a distance that
    // overflowed.
    if (face < 0 || !std::isfinite(best)) return -1;

    // The cell of the hit point on the face. The hit point lies on the grid's boundary by
    // construction; an index one past an edge can only come from rounding and is clamped.
    int first = 0, second = 0;
    getFaceMapAxes(face, first, second);
    std::int32_t index[2];
    const int axes[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        const int a = axes[k];
        // A negative distance (a point just past the face) is treated as 0, so the cell is taken
        // at the position itself rather than behind it.
        const double c = p[a] + std::max(best, 0.0) * d[a];
        if (!std::isfinite(c)) return -1;
        index[k] = std::min(std::max(grid.computeIndex(a, c), 0), grid.getCount(a) - 1);
    }
    i = index[0];
    j = index[1];
    return face;
}

// ---- run set-up

void Specimen::setupResultMaps(std::int32_t windows, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                               double E0_keV) {
    for (int r = 0; r < regionCount_; ++r) regions_[r]->setupResultMaps(windows, nx, ny, nz, E0_keV);
    const std::int32_t counts[3] = {nx, ny, nz};
    // Each face's maps are sized by its two map axes: faces 0 and 1 get ny x nz, faces 2 and 3 get
    // nx x nz, and faces 4 and 5 get nx x ny. writeSinkBlock and computeExitFace use the same axis
    // order.
    for (int f = 0; f < kFaceCount; ++f) {
        int first = 0, second = 0;
        getFaceMapAxes(f, first, second);
        energySinkMaps_[f].create(counts[first], counts[second], false);
        electronSinkMaps_[f].create(counts[first], counts[second], false);
    }
    // All four transmission maps use the X by Y cells of face 4.
    for (stcMtxQD& map : transmissionMaps_) map.create(nx, ny, false);
}

void Specimen::computeAbsorptionCoefficients(const stcVec<>& windowEnergies_keV) {
    for (int r = 0; r < regionCount_; ++r)
        regions_[r]->computeWindowAbsorptionCoefficients(windowEnergies_keV);
}

void Specimen::setupLineMatrices() {
    for (int r = 0; r < regionCount_; ++r) {
        Region& region = *regions_[r];
        for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
            Atom& atom = region.getAtom(a);
            // Recreated on every set-up with one row per region; row k is then filled by region k
            // from this atom's lines.
            atom.getLineAbsorptionMatrix().create(regionCount_, kLineCount, false);
            for (int k = 0; k < regionCount_; ++k) regions_[k]->addLineAbsorption(k, atom);
        }
    }
}

// The grid covers the largest electron range among the regions that scatter electrons, but no more
// than those regions' volumes reach from the axes.
template <class RangeOf>
Specimen::GridExtent Specimen::findGridExtent(RangeOf rangeOf_A, stcPoint& extent) const {
    double range[3] = {0.0, 0.0, 0.0};
    double reach[3] = {0.0, 0.0, 0.0};
    int regionsWithElements = 0;
    for (int r = 0; r < regionCount_; ++r) {
        const Region& region = *regions_[r];
        // A region without atoms widens neither the range nor the reach, and does not count toward
        // regionsWithElements.
        if (region.getNumberOfAtoms() < 1) continue;
        ++regionsWithElements;
        stcPoint lower, upper;
        region.getVolume().getBoundingBox(lower, upper);
        const double low[3] = {lower.x, lower.y, lower.z};
        const double high[3] = {upper.x, upper.y, upper.z};
        for (int a = 0; a < 3; ++a) {
            range[a] = std::max(range[a], rangeOf_A(region, a));
            // Reach is the largest distance of any bounding-box coordinate from the axis. For
            // example, a box from −2000 to 3000 Å in X gives a reach of 3000, so an electron range
            // of 5000 Å is cut to an X extent of 3000 Å.
            reach[a] = std::max({reach[a], std::fabs(low[a]), std::fabs(high[a])});
        }
    }
    // The extent is written even on failure, so setupVoxelSpaces can log the values it refused.
    extent =
        stcPoint{std::min(range[0], reach[0]), std::min(range[1], reach[1]), std::min(range[2], reach[2])};
    // The no-atoms case is reported before the extent test, because with no atoms every extent is
    // 0.
    if (regionsWithElements == 0) return GridExtent::kNoRegion;
    if (!(extent.x > 0.0 && extent.y > 0.0 && extent.z > 0.0) ||
        !(std::isfinite(extent.x) && std::isfinite(extent.y) && std::isfinite(extent.z)))
        return GridExtent::kNone;
    return GridExtent::kFound;
}

bool Specimen::computeGridExtent_A(double E0_keV, stcPoint& extent) const {
    return findGridExtent(
               [E0_keV](const Region& region, int) {
                   return region.getModels().getAtomModels().getElectronRangeModel().computeGridRange_A(
                       E0_keV);
               },
               extent) == GridExtent::kFound;
}

bool Specimen::setupVoxelSpaces(std::int32_t nx, std::int32_t ny, std::int32_t nz, const stcPoint& origin) {
    // The counts are checked first and all assignments come after the last check, so a false
    // return leaves every voxel space as it was.
    if (nx <= 0 || ny <= 0 || nz <= 0) {
        LOG_ERROR("Specimen::setupVoxelSpaces")
            << "Voxel counts must be positive: " << nx << ", " << ny << ", " << nz;
        return false;
    }
    stcPoint extent;
    const GridExtent found =
        findGridExtent([](const Region& region, int axis) { return region.getExtents_A()[axis]; }, extent);
    if (found == GridExtent::kNoRegion) {
        LOG_ERROR("Specimen::setupVoxelSpaces") << "No region has elements: the voxel grid cannot be sized";
        return false;
    }
    if (found == GridExtent::kNone) {
        LOG_ERROR("Specimen::setupVoxelSpaces")
            << "The voxel grid has no extent: " << extent.x << ", " << extent.y << ", " << extent.z;
        return false;
    }
    const stcPoint voxelSize = stcVoxelSpace::computeVoxelSize(extent, nx, ny, nz);
    const stcPoint steps = stcVoxelSpace::computeVoxelSteps(extent, nx, ny, nz);

    // Every region and every atom gets the voxel size and origin that the energy grid gets below,
    // so all tallies share one cell layout.
    for (int r = 0; r < regionCount_; ++r) {
        Region& region = *regions_[r];
        region.setExtents_A(extent);
        region.setVoxelSteps_A(steps);
        region.getVoxelSpace().setVoxelSize(voxelSize);
        region.getVoxelSpace().setOrigin(origin);
        for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
            qelVoxelSpace1DPtr& voxels = region.getAtom(a).getVoxelSpace();
            voxels.setVoxelSize(voxelSize);
            voxels.setOrigin(origin);
        }
    }
    energyVoxels_.setup(nx, ny, nz, voxelSize);
    energyVoxels_.setOrigin(origin);
    return true;
}

// ---- text exports

void Specimen::writeEnergyLossProfileText(std::ostream& out, int axis, const char* axisLabel) const {
    if (!isAxis(axis)) return;
    stcVec<> profile;
    energyVoxels_.projectOnAxis(axis, profile);
    double sum = 0.0;
    for (int k = 0; k < profile.length(); ++k) sum += profile[k];
    const std::int32_t n = profile.length();
    printText(out, "Total energy loss distribution in %s [%4.2f KeV] {%d Voxels} - %d points\n\n", axisLabel,
              sum, energyVoxels_.getNumberOfVoxels(), n);
    const double size = energyVoxels_.getSize(axis);
    for (std::int32_t k = 0; k < n; ++k)
        printText(out, "%e\t%e\n", computeProfilePosition_nm(axis, size, n, k), profile[k]);
}

void Specimen::writeEnergyLossMapText(std::ostream& out, std::int32_t layer, int plane,
                                      const char* planeLabel, int /*layerAxis*/, const char* layerAxisLabel,
                                      bool allLayers) const {
    if (!isAxis(plane)) return;
    stcMtxQD map;
    std::int32_t count = 0;
    energyVoxels_.projectOnPlane(plane, layer, allLayers, map, count);
    if (allLayers) {
        printText(out, "Total energy loss distribution in %s [%4.2f KeV] {%d Voxels}\n\n", planeLabel,
                  sumOf(map), count);
    } else {
        // The axis across the plane: Z for XY, Y for XZ, X for YZ. The layer's centre, measured from
        // the grid's origin (X and Y are centred on it, Z starts at it).
        const int across = 2 - plane;
        const double half = across == 2 ? 0.0 : energyVoxels_.getCount(across) / 2.0;
        // For example, across X with 100 cells of 20 Å, layer 49 gives (49 − 50 + 0.5) × 20 × 0.1
        // = −1 nm; across Z, layer 3 gives (3 + 0.5) × 2 = 7 nm.
        const double position_nm = (layer - half + 0.5) * energyVoxels_.getSize(across) * 0.1;
        printText(out, "Energy loss distribution in %s at %s[%4.2f nm] [%4.2f KeV] {%d Voxels}\n\n",
                  planeLabel, layerAxisLabel, position_nm, sumOf(map), count);
    }
    writeMapBody(out, map);
}

void Specimen::writeAngularDetectorText(std::ostream& out, int kind, const double brightFieldRange[2],
                                        const double darkFieldRange[2], const double highAngleRange[2],
                                        bool all) const {
    if (!all) {
        writeAngularDetectorBlock(out, kind, brightFieldRange, darkFieldRange, highAngleRange);
        return;
    }
    // When all is set, kind is ignored and the five kinds are written in order, each followed by
    // two newlines.
    for (int k = 0; k < kAngularDetectorCount; ++k) {
        writeAngularDetectorBlock(out, k, brightFieldRange, darkFieldRange, highAngleRange);
        printText(out, "\n\n");
    }
}

void Specimen::writeAngularDetectorBlock(std::ostream& out, int kind, const double bf[2], const double df[2],
                                         const double haadf[2]) const {
    const stcMtxQD& bright = transmissionMaps_[kBrightFieldMap];
    const stcMtxQD& dark = transmissionMaps_[kDarkFieldMap];
    const stcMtxQD& high = transmissionMaps_[kHighAngleMap];
    switch (kind) {
        case 0:
            printText(out, "Bright Field [%4.2e rad, %4.2e rad] {%d electrons}\n\n", bf[0], bf[1],
                      static_cast<int>(sumOf(bright)));
            writeMapBody(out, bright);
            return;
        case 1:
            printText(out, "Dark Field [%4.2e rad, %4.2e rad] {%d electrons}\n\n", df[0], df[1],
                      static_cast<int>(sumOf(dark)));
            writeMapBody(out, dark);
            return;
        case 2:
            printText(out, "High Angle Annular Dark Field [%4.2e rad, %4.2e rad] {%d electrons}\n\n",
                      haadf[0], haadf[1], static_cast<int>(sumOf(high)));
            writeMapBody(out, high);
            return;
        case 3:
        case 4:
            break;
        // Kinds outside 0 to 4 write nothing.
        default:
            return;
    }
    // The combined images, element by element; the difference image has no negative counts.
    const bool sum = kind == 3;
    // Copying the dark-field map only gives combined the right size; every element is overwritten
    // below.
    stcMtxQD combined(dark);
    if (sum) {
        printText(out,
                  "BF+DF+HAADF [%4.2e rad, %4.2e rad]+[%4.2e rad, %4.2e rad]+[%4.2e rad, %4.2e rad] {%d "
                  "electrons}\n\n",
                  bf[0], bf[1], df[0], df[1], haadf[0], haadf[1],
                  static_cast<int>(sumOf(bright) + sumOf(dark) + sumOf(high)));
    } else {
        printText(out,
                  "DF+HAADF-BF [%4.2e rad, %4.2e rad]+[%4.2e rad, %4.2e rad]-[%4.2e rad, %4.2e rad] {%d "
                  "electrons}\n\n",
                  df[0], df[1], haadf[0], haadf[1], bf[0], bf[1],
                  static_cast<int>(sumOf(dark) + sumOf(high) - sumOf(bright)));
    }
    for (int i = 0; i < combined.rows(); ++i) {
        for (int j = 0; j < combined.cols(); ++j) {
            double v = dark.getValue(i, j) + high.getValue(i, j);
            // For example, with dark 3, high 1 and bright 6, the sum image gets 10 and the
            // difference image gets max(4 − 6, 0) = 0.
            v = sum ? v + bright.getValue(i, j) : std::max(v - bright.getValue(i, j), 0.0);
            combined[i][j] = v;
        }
    }
    writeMapBody(out, combined);
}

void Specimen::writeElectronSinkText(std::ostream& out, int face, bool all) const {
    writeSinkText(out, face, all, false);
}

void Specimen::writeEnergySinkText(std::ostream& out, int face, bool all) const {
    writeSinkText(out, face, all, true);
}

void Specimen::writeSinkText(std::ostream& out, int face, bool all, bool energy) const {
    if (!all) {
        writeSinkBlock(out, face, energy);
        return;
    }
    for (int f = 0; f < kFaceCount; ++f) {
        writeSinkBlock(out, f, energy);
        printText(out, "\n\n");
    }
}

void Specimen::writeSinkBlock(std::ostream& out, int face, bool energy) const {
    if (!isFace(face)) return;
    int first = 0, second = 0;
    getFaceMapAxes(face, first, second);
    const auto extent_nm = [this](int a) {
        // The side length of the face in nm: cell count times cell size in Å, times 0.1.
        const float length =
            static_cast<float>(energyVoxels_.getCount(a)) * static_cast<float>(energyVoxels_.getSize(a));
        return length * 0.1;
    };
    const stcMtxQD& map = energy ? energySinkMaps_[face] : electronSinkMaps_[face];
    // Energy totals are printed in keV with decimals; electron totals are truncated to int.
    if (energy)
        printText(out, "Energy Sink %s (%4.2fnm x %4.2fnm) {%f KeV}\n\n", kFaceNames[face], extent_nm(first),
                  extent_nm(second), sumOf(map));
    else
        printText(out, "Electron Sink %s (%4.2fnm x %4.2fnm) {%d electrons}\n\n", kFaceNames[face],
                  extent_nm(first), extent_nm(second), static_cast<int>(sumOf(map)));
    writeMapBody(out, map);
}

void Specimen::writeSpectraText(std::ostream& out, double E0_keV, bool eds) const {
    printText(out, "Specimen %s\n\n", eds ? " EDS Spectra" : "Spectra");
    // A copy, so the EDS replacement below never changes the stored spectrum.
    stcVec<> spectrum(spectra_[kTotalDetected]);
    const stcVec<>& simulated = simulatedSpectra_.getTotalSpectrum();
    // The simulated spectrum is used only when it is non-empty and its length matches the detected
    // one; otherwise the detected total is written even when eds is set.
    if (eds && spectrum.length() > 0 && simulated.length() == spectrum.length())
        for (int k = 0; k < spectrum.length(); ++k) spectrum[k] = simulated[k];
    writeSpectrumChannels(out, spectrum, E0_keV);
}
