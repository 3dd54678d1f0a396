#pragma once
// The voxels that a straight piece of path crosses, in order, with the length of the piece in each:
// an incremental grid traversal. The voxel of the first point in the grid is found once by the
// grid's floor rule; from there, per axis, the line parameter of the next face crossing is kept and
// the walk always steps across the nearest one, so each piece is the difference between two
// successive crossings. Nothing is allocated and nothing is virtual: the walk is a few numbers on
// the caller's stack, and the caller's visitor is inlined.
//
// The faces are placed exactly as stcVoxelSpace::getVoxelBounds places them, and the first voxel
// comes from stcVoxelSpace::computeIndex, so the walk's voxels agree with every other index of the
// run; a point on a lower face belongs to the voxel above it, a point on the grid's upper face
// lies outside.
#include <cmath>
#include <cstdint>
#include <limits>

#include "DoubleEpsilon.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVoxelSpace.h"

class VoxelWalk {
  public:
    // Pieces no longer than a thousand roundings of the grid's largest extent are passed over: a
    // line through an edge or a corner of a voxel meets its neighbours only for such a length.
    explicit VoxelWalk(const stcVoxelSpace& grid) : grid_(grid) {
        double extent = 0.0;
        for (int a = 0; a < 3; ++a) {
            count_[a] = grid.getCount(a);
            size_[a] = grid.getSize(a);
            const double e = count_[a] * size_[a];
            if (e > extent) extent = e;
        }
        const stcPoint lower = grid.getLowerCorner();
        lower_[0] = lower.x;
        lower_[1] = lower.y;
        lower_[2] = lower.z;
        shortest_ = extent * kDoubleEpsilon * 1000.0;
    }

    double getShortestPiece() const { return shortest_; }

    // Places the walk on the line origin + t direction, 0 <= t <= length. False when no part of it
    // longer than zero lies in the grid (then nothing is to be walked). A line that starts outside
    // the grid enters it through the grid's box, as stcBox::intersectLine finds the entry.
    bool start(const stcPoint& origin, const stcPoint& direction, double length) {
        origin_[0] = origin.x;
        origin_[1] = origin.y;
        origin_[2] = origin.z;
        direction_[0] = direction.x;
        direction_[1] = direction.y;
        direction_[2] = direction.z;
        length_ = length;
        entry_ = 0.0;
        exit_ = length;
        skipped_ = 0;
        startedOutside_ = !grid_.computeIndices(origin, index_[0], index_[1], index_[2]);
        for (int a = 0; a < 3; ++a) startIndex_[a] = index_[a];
        if (!(length > 0.0) || !(length < std::numeric_limits<double>::infinity())) return false;
        for (int a = 0; a < 3; ++a)
            if (!std::isfinite(origin_[a]) || !std::isfinite(direction_[a])) return false;
        if (startedOutside_ && !enter()) return false;
        for (int a = 0; a < 3; ++a) {
            step_[a] = direction_[a] > 0.0 ? 1 : direction_[a] < 0.0 ? -1 : 0;
            nextCrossing_[a] = crossing(a);
        }
        return true;
    }

    // visit(ix, iy, iz, t, piece) for each voxel crossed, in order: the piece runs from parameter t
    // to t + piece. The visitor returns false to stop the walk. True when the line leaves the grid
    // before its end; getIndex then gives the voxel outside that it went into and getExitDistance
    // the parameter where it left.
    template <class Visit>
    bool run(Visit&& visit) {
        double t = entry_;
        for (;;) {
            // The nearest face; on a tie (a line through an edge or a corner) X before Y before Z,
            // and the pieces between the tied crossings have length zero.
            const int axis = nextCrossing_[0] <= nextCrossing_[1]
                                 ? (nextCrossing_[0] <= nextCrossing_[2] ? 0 : 2)
                                 : (nextCrossing_[1] <= nextCrossing_[2] ? 1 : 2);
            const double crossing = nextCrossing_[axis];
            const bool endsHere = !(crossing < length_);
            const double end = endsHere ? length_ : crossing;
            const double piece = end - t;
            if (piece > shortest_) {
                if (!visit(index_[0], index_[1], index_[2], t, piece)) return false;
            } else {
                ++skipped_;
            }
            if (endsHere) return false;
            if (end > t) t = end;
            index_[axis] += step_[axis];
            if (index_[axis] < 0 || index_[axis] >= count_[axis]) {
                exit_ = crossing;
                return true;
            }
            nextCrossing_[axis] = this->crossing(axis);
        }
    }

    // True when the line's origin lies outside the grid; getStartIndex gives its indices then.
    bool startedOutside() const { return startedOutside_; }
    std::int32_t getStartIndex(int axis) const { return startIndex_[axis]; }
    // Where the line enters the grid: 0 when it starts inside.
    double getEntryDistance() const { return entry_; }
    double getExitDistance() const { return exit_; }
    std::int32_t getIndex(int axis) const { return index_[axis]; }
    // Pieces passed over for being too short, zero-length crossings at edges and corners included.
    std::int32_t getSkippedPieces() const { return skipped_; }

  private:
    // The parameter where the line crosses the far face of the current voxel along an axis
    // (infinite when the line runs parallel to it).
    double crossing(int a) const {
        if (step_[a] == 0) return std::numeric_limits<double>::infinity();
        const double low = index_[a] * size_[a] + lower_[a];
        const double face = step_[a] > 0 ? low + size_[a] : low;
        return (face - origin_[a]) / direction_[a];
    }

    // From an origin outside the grid: the entry into the grid's box (the interval of parameters
    // between each pair of parallel faces, intersected over the three axes) and the voxel there.
    bool enter() {
        const stcPoint& low = grid_.getMinimumCorner();
        const stcPoint& high = grid_.getMaximumCorner();
        const double lows[3] = {low.x, low.y, low.z}, highs[3] = {high.x, high.y, high.z};
        double tIn = -std::numeric_limits<double>::infinity();
        double tOut = std::numeric_limits<double>::infinity();
        int inAxis = -1;
        for (int a = 0; a < 3; ++a) {
            const double o = origin_[a], d = direction_[a];
            if (!(lows[a] <= highs[a])) return false;
            if (d == 0.0) {
                if (o < lows[a] || o > highs[a]) return false;
                continue;
            }
            const double tLow = (lows[a] - o) / d, tHigh = (highs[a] - o) / d;
            const double in = d > 0.0 ? tLow : tHigh, out = d > 0.0 ? tHigh : tLow;
            if (in > tIn) {
                tIn = in;
                inAxis = a;
            }
            if (out < tOut) tOut = out;
        }
        // Missing the box, or touching it along an edge or at a corner only.
        if (!(tIn < tOut)) return false;
        if (tIn > 0.0) {
            entry_ = tIn;
        } else {
            // The origin lies in the box but outside the grid by the floor rule: on an upper face,
            // or on a lower face by a rounding.
            inAxis = -1;
        }
        if (!(entry_ < length_) || !(entry_ < tOut)) return false;
        // The entry lies on the box up to rounding: across the face it enters by, and within the
        // grid's index range on every axis the line moves along. An axis it does not move along
        // keeps the origin's index, which the floor rule may put outside (a line in an upper face).
        for (int a = 0; a < 3; ++a) {
            const double d = direction_[a];
            if (a == inAxis) {
                index_[a] = d > 0.0 ? 0 : count_[a] - 1;
            } else if (d != 0.0) {
                const std::int32_t i = grid_.computeIndex(a, origin_[a] + entry_ * d);
                index_[a] = i < 0 ? 0 : i >= count_[a] ? count_[a] - 1 : i;
            } else if (index_[a] < 0 || index_[a] >= count_[a]) {
                return false;
            }
        }
        return true;
    }

    const stcVoxelSpace& grid_;
    std::int32_t count_[3];
    double size_[3];
    double lower_[3];
    double shortest_;

    double origin_[3] = {0.0, 0.0, 0.0};
    double direction_[3] = {0.0, 0.0, 0.0};
    double length_ = 0.0;
    double entry_ = 0.0;
    double exit_ = 0.0;
    bool startedOutside_ = false;
    std::int32_t startIndex_[3] = {0, 0, 0};
    std::int32_t index_[3] = {0, 0, 0};
    std::int32_t step_[3] = {0, 0, 0};
    double nextCrossing_[3] = {0.0, 0.0, 0.0};
    std::int32_t skipped_ = 0;
};
