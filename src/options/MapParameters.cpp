/*
 * Holds a grid of beam positions and converts between an index and a position on each axis. Each
 * public getter packs its axis fields into an Axis and calls the shared step, position and index
 * helpers, so X and Y use the same arithmetic and log records. initMapParameters puts start at or
 * below end and sets the count to at least 1.
 */
#include "options/MapParameters.h"

#include <cmath>
#include <limits>
#include <utility>

#include "DebugLog.h"

namespace {

// One axis of the grid, so both axes share the same arithmetic and records.
struct Axis {
    // Used only in log records.
    const char* name;  // "X" or "Y"
    double start_A;
    double end_A;
    std::int32_t count;
};

void sortRange(const char* axis, double& start_A, double& end_A) {
    if (start_A <= end_A) return;
    std::swap(start_A, end_A);
    // Logged after the swap, so the record shows the new order.
    LOG_INFO("sortRange") << "The start and end positions " << axis << " were swapped: " << start_A << "\t"
                          << end_A;
}

void atLeastOne(const char* axis, std::int32_t& count) {
    if (count > 0) return;
    count = 1;
    LOG_INFO("atLeastOne") << "The number of positions " << axis << " was set to 1: " << count;
}

double stepOf(const Axis& axis, const char* where) {
    if (axis.count < 2) {
        LOG_ERROR(where) << "The number of positions " << axis.name << " is smaller than 2: " << axis.count;
        return 0.0;
    }
    // The default grid, −15000 to 15000 Å with 16 positions, gives 30000 / 15 = 2000 Å.
    return (axis.end_A - axis.start_A) / (axis.count - 1);
}

double positionOf(const Axis& axis, std::int32_t index, const char* where) {
    // Indices outside the grid give the ends, never an extrapolated position. With one position,
    // index 0 gives start; stepOf logs an error and returns 0.
    if (index < 0) return axis.start_A;
    if (index >= axis.count) return axis.end_A;
    return axis.start_A + index * stepOf(axis, where);
}

std::int32_t indexOf(const Axis& axis, double position_A, const char* where) {
    if (axis.count < 2) {
        LOG_ERROR(where) << "The number of positions " << axis.name << " is smaller than 2: " << axis.count;
        return 0;
    }
    const double step_A = stepOf(axis, where);
    // The count check has passed, so the step is 0 only when start equals end.
    if (step_A == 0.0) {
        LOG_ERROR(where) << "The step between positions " << axis.name
                         << " is 0 (start = end = " << axis.start_A
                         << "), number of positions: " << axis.count;
        return 0;
    }
    const double t = (position_A - axis.start_A) / step_A;
    // Catches a NaN position. An infinite quotient goes on to the clamps below.
    if (std::isnan(t)) {
        LOG_ERROR(where) << "The position " << axis.name << " has no index: " << position_A;
        return 0;
    }
    // Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
    double rounded = std::trunc(t);
    // Example: t = −1.7 truncates to −1; the remainder 0.7 is at least 0.5, so the result is −2.
    if (std::fabs(t - rounded) >= 0.5) rounded += t >= 0.0 ? 1.0 : -1.0;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // Clamped while still a double, because converting an out-of-range double to int32 is
    // undefined.
    if (rounded < lowest) return std::numeric_limits<std::int32_t>::min();
    if (rounded > highest) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

MapParameters::MapParameters() {
    // Type 0, 16 × 16 positions from −15000 to 15000 Å on both axes.
    initMapParameters(0, -15000.0, 15000.0, 16, -15000.0, 15000.0, 16);
}

void MapParameters::initMapParameters(std::int32_t type_, double xStart, double xEnd, std::int32_t countX,
                                      double yStart, double yEnd, std::int32_t countY) {
    type = type_;
    scanFinished = false;
    xStart_A = xStart;
    xEnd_A = xEnd;
    sortRange("X", xStart_A, xEnd_A);
    numberPositionsX = countX;
    atLeastOne("X", numberPositionsX);
    yStart_A = yStart;
    yEnd_A = yEnd;
    sortRange("Y", yStart_A, yEnd_A);
    numberPositionsY = countY;
    atLeastOne("Y", numberPositionsY);
}

double MapParameters::getStepPositionX_A() const {
    return stepOf({"X", xStart_A, xEnd_A, numberPositionsX}, "MapParameters::getStepPositionX_A");
}

double MapParameters::getStepPositionY_A() const {
    return stepOf({"Y", yStart_A, yEnd_A, numberPositionsY}, "MapParameters::getStepPositionY_A");
}

double MapParameters::getPositionX_A(std::int32_t index) const {
    // Error records from this look-up carry the step getter's name.
    return positionOf({"X", xStart_A, xEnd_A, numberPositionsX}, index, "MapParameters::getStepPositionX_A");
}

double MapParameters::getPositionY_A(std::int32_t index) const {
    return positionOf({"Y", yStart_A, yEnd_A, numberPositionsY}, index, "MapParameters::getStepPositionY_A");
}

std::int32_t MapParameters::getIndexPositionX(double x_A) const {
    return indexOf({"X", xStart_A, xEnd_A, numberPositionsX}, x_A, "MapParameters::getIndexPositionX");
}

std::int32_t MapParameters::getIndexPositionY(double y_A) const {
    return indexOf({"Y", yStart_A, yEnd_A, numberPositionsY}, y_A, "MapParameters::getIndexPositionY");
}
