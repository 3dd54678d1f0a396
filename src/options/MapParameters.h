#pragma once
// The grid of beam positions of a map or line scan: start, end and number of positions on X and Y
// (positions in angstrom), the step between positions and the conversion between a position and its
// index.
#include <cstdint>

struct MapParameters {
    MapParameters();

    // Stores the grid; a start above its end is swapped with it and a count of 0 or below becomes 1,
    // each with an information record. Clears the scan-finished flag.
    void initMapParameters(std::int32_t type, double xStart_A, double xEnd_A, std::int32_t numberPositionsX,
                           double yStart_A, double yEnd_A, std::int32_t numberPositionsY);

    // (end - start) / (count - 1); with fewer than 2 positions 0 and an error record.
    double getStepPositionX_A() const;
    double getStepPositionY_A() const;

    // The start for an index below 0, the end for an index at or above the count, else
    // start + index x step.
    double getPositionX_A(std::int32_t index) const;
    double getPositionY_A(std::int32_t index) const;

    // (position - start) / step rounded half away from zero; not limited to the grid. With fewer than
    // 2 positions, a zero step or a position that gives no number: 0 and an error record. An index
    // beyond the 32-bit range is clamped to it.
    std::int32_t getIndexPositionX(double x_A) const;
    std::int32_t getIndexPositionY(double y_A) const;

    std::int32_t type;  // what the map shows; kept for the map view
    double xStart_A;
    double xEnd_A;
    std::int32_t numberPositionsX;
    double yStart_A;
    double yEnd_A;
    std::int32_t numberPositionsY;
    bool scanFinished;  // set by the map view once the last position of a scan is simulated
};
