/*
 * Runs a tilt series by repeating the map store's beam-position scan once per beam angle and
 * keeping its three maps for each angle. prepare records the map store and the settings for the
 * next series. beginScan copies those settings into scanned_, sizes one image slot per angle and
 * kind, tilts to the first angle and starts the first map scan. Each advanceScan passes the step
 * to the map store; when a map scan completes, it keeps the images, advances the current axis's
 * index, and either tilts and starts the next map scan or ends the series. lifecycle_ brackets the
 * whole series, and every ending path ends it.
 */
#include "viewlogic/TomographySeries.h"

#include <algorithm>
#include <cstdio>

#include "simulation/SolidSimulation.h"

namespace {

// A Y series turns the beam's rotation a quarter turn, so that its tilt leans along Y.
constexpr double kQuarterTurn_rad = 1.5707963267948966;

// Both tables are indexed by image kind in the order of the Image enum, so the bitmap name of a
// kind and the map kept for it stay in step.
constexpr const char* kImageNames[TomographySeries::kImages] = {"BF", "DF", "HAADF"};
constexpr MapResults::SpecimenMap kImageMaps[TomographySeries::kImages] = {
    MapResults::kBrightField, MapResults::kDarkField, MapResults::kHighAngleDarkField};

}  // namespace

// A count below 2 returns start, which avoids dividing by zero. Example: start -1.047, end 1.047,
// count 4 give a step of 0.698 and the angles -1.047, -0.349, 0.349, 1.047.
double stcTomoParm::getAngle(double start, double end, int count, int index) {
    if (count < 2) return start;
    return start + index * (end - start) / (count - 1);
}

// Any axis other than kAxisX reads the Y count.
int TomographySeries::getCount(int axis) const {
    return axis == kAxisX ? scanned_.xCount : scanned_.yCount;
}

double TomographySeries::getAngle(int axis, int index) const {
    return axis == kAxisX
               ? stcTomoParm::getAngle(scanned_.xStart_rad, scanned_.xEnd_rad, scanned_.xCount, index)
               : stcTomoParm::getAngle(scanned_.yStart_rad, scanned_.yEnd_rad, scanned_.yCount, index);
}

const stcMtxQD& TomographySeries::getImage(int axis, int kind, int index) const {
    // Any out-of-range axis, kind or index returns the member empty_, so callers always receive a
    // valid reference.
    if (axis < 0 || axis > 1 || kind < 0 || kind >= kImages) return empty_;
    const std::vector<stcMtxQD>& series = images_[axis][kind];
    return index >= 0 && index < static_cast<int>(series.size()) ? series[static_cast<size_t>(index)]
                                                                 : empty_;
}

std::string TomographySeries::getBitmapName(const std::string& base, int axis, int kind, int index) {
    char name[64];
    // Example: base "run", kind 0, axis Y and index 2 give "run_tomo_BF_Y_2.bmp".
    std::snprintf(name, sizeof name, "_tomo_%s_%s_%d.bmp", kImageNames[kind], axis == kAxisX ? "X" : "Y",
                  index);
    return base + name;
}

std::vector<int> TomographySeries::getAxes(int tiltKind) {
    if (tiltKind == stcTomoParm::kTiltX) return {kAxisX};
    if (tiltKind == stcTomoParm::kTiltY) return {kAxisY};
    // Any tilt kind other than kTiltX or kTiltY yields both axes, X first.
    return {kAxisX, kAxisY};
}

// Only the first beam angle carries the tilt. An X tilt leaves the second angle as it stands, and
// the cosines are updated after both are set, so they match the pair.
void TomographySeries::tilt(SolidSimulation& simulation, int axis, int index) const {
    AnglePair& angles = simulation.microscope.beamAngles;
    angles.first = getAngle(axis, index);
    if (axis == kAxisY) angles.second = kQuarterTurn_rad;
    updateAngleCosines(angles);
}

void TomographySeries::keepImages(const MapResults& map, int axis, int index) {
    for (int kind = 0; kind < kImages; ++kind) {
        std::vector<stcMtxQD>& series = images_[axis][kind];
        // A fresh copy: assigning into an empty matrix would keep it empty, its capacity being none.
        if (index < static_cast<int>(series.size()))
            series[static_cast<size_t>(index)] = stcMtxQD(map.getSpecimenMap(kImageMaps[kind]));
    }
}

void TomographySeries::prepare(MapResults& map, const stcTomoParm& settings) {
    // Only recorded here; a running series keeps scanned_ until the next beginScan copies next_.
    map_ = &map;
    next_ = settings;
}

bool TomographySeries::beginScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    if (map_ == nullptr) return false;
    const stcTomoParm& settings = next_;
    scanned_ = settings;
    xIndex_ = yIndex_ = 0;
    imagesReady_ = false;
    // Begun before the first tilt, so the angles lifecycle_ holds on to are those from before the
    // series.
    lifecycle_.begin(simulation, SavedRunSettings::kBeamAngles, computeEdsSpectra);
    // kTiltY starts on Y; kTiltX and kTiltXY start on X.
    axis_ = settings.tiltKind == stcTomoParm::kTiltY ? kAxisY : kAxisX;
    for (int axis = 0; axis < 2; ++axis) {
        const int count = axis == kAxisX ? settings.xCount : settings.yCount;
        for (std::vector<stcMtxQD>& series : images_[axis]) {
            series.clear();
            // A negative count gives zero slots, so keepImages and getImage find no index to use
            // on that axis.
            series.resize(static_cast<size_t>(std::max(count, 0)));
        }
    }
    tilt(simulation, axis_, 0);
    if (!map_->beginScan(simulation, computeEdsSpectra)) {
        // Ends the lifecycle at once, so a failed start does not leave it running with the beam
        // tilted.
        lifecycle_.end(simulation, computeEdsSpectra);
        return false;
    }
    return true;
}

ScanStep TomographySeries::advanceScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    if (!lifecycle_.isRunning() || map_ == nullptr) return ScanStep::kAlreadyEnded;
    MapResults& map = *map_;
    if (lifecycle_.isEnded()) {
        // The worker is idle now: the map scan and the angles go back.
        map.advanceScan(simulation, computeEdsSpectra);
        lifecycle_.end(simulation, computeEdsSpectra);
        return ScanStep::kAlreadyEnded;
    }
    const ScanStep step = map.advanceScan(simulation, computeEdsSpectra);
    // kNextRun means the map scan is still working through positions at the same angle.
    if (step == ScanStep::kNextRun) return ScanStep::kNextRun;
    if (step == ScanStep::kComplete) {
        int& index = axis_ == kAxisX ? xIndex_ : yIndex_;
        keepImages(map, axis_, index);
        ++index;
        bool next = index < getCount(axis_);
        // For kTiltXY, the last X angle hands over to Y at yIndex_ 0. Example: xCount 4 and yCount
        // 3 give 4 X map scans, then 3 Y scans.
        if (!next && axis_ == kAxisX && scanned_.tiltKind == stcTomoParm::kTiltXY && scanned_.yCount > 0) {
            axis_ = kAxisY;
            next = true;
        }
        if (next) {
            tilt(simulation, axis_, axis_ == kAxisX ? xIndex_ : yIndex_);
            // The new angle's scan starts with a run of its own at its first position.
            if (map.beginScan(simulation, computeEdsSpectra)) return ScanStep::kNextRun;
        }
    }
    // Reached when the series is done, when the next map scan cannot begin, or when the map store
    // returned any other step.
    lifecycle_.end(simulation, computeEdsSpectra);
    imagesReady_ = true;
    return ScanStep::kComplete;
}

void TomographySeries::stopScan() {
    // Does nothing unless lifecycle_.stop() accepts the stop; the images kept so far count as
    // ready, and the next advanceScan ends the lifecycle.
    if (map_ == nullptr || !lifecycle_.stop()) return;
    imagesReady_ = true;
    map_->stopScan();
}

void TomographySeries::endScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    // Ends the map scan before the lifecycle, and marks the images kept so far as ready.
    if (!lifecycle_.isRunning() || map_ == nullptr) return;
    map_->endScan(simulation, computeEdsSpectra);
    lifecycle_.end(simulation, computeEdsSpectra);
    imagesReady_ = true;
}

bool TomographySeries::getProgress(const SolidSimulation& simulation, ScanProgress& progress) const {
    if (!lifecycle_.isRunning() || map_ == nullptr) return false;
    const MapResults::GridPosition at = map_->getScanPosition(simulation);
    // After the last image of an axis, its index equals the count; clamping keeps the text at 4/4
    // rather than 5/4 for a count of 4.
    const int xIndex = std::min(xIndex_, std::max(scanned_.xCount - 1, 0));
    const int yIndex = std::min(yIndex_, std::max(scanned_.yCount - 1, 0));
    long long angles = 0;
    // An axis with a count of 0 still counts as one angle. Example: a 10×10 grid with kTiltXY, 4 X
    // and 3 Y angles gives 700 points.
    for (int axis : getAxes(scanned_.tiltKind)) angles += std::max(getCount(axis), 1);
    progress.points = static_cast<long long>(at.nX) * at.nY * std::max(angles, 1LL);
    const int done = xIndex_ + yIndex_;
    progress.atFirst = done == 0 && at.ix == 0 && at.iy == 0;
    // done counts the angles already finished, so the last point is reached only on the final
    // angle at the grid's last position.
    progress.atLast = done + 1 >= angles && at.ix == at.nX - 1 && at.iy == at.nY - 1;
    char text[128];
    std::snprintf(text, sizeof text, " (%d/%d, %d/%d) (%d/%d, %d/%d)", at.ix + 1, at.nX, at.iy + 1, at.nY,
                  xIndex + 1, scanned_.xCount, yIndex + 1, scanned_.yCount);
    progress.electronText = text;
    return true;
}
