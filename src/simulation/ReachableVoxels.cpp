#include "simulation/ReachableVoxels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include "geometry/Region.h"
#include "results/Specimen.h"

namespace {

// Fine enough to tell a stack of films from its substrate, coarse enough for a search of a few
// milliseconds whatever the grid.
constexpr std::int32_t kCellsPerAxis = 32;
// The deepest of 3000 electrons reached 0.69 to 1.01 of the range in bulk H, C, Al, Si, Cu and Au
// from 5 to 200 keV; paths on the cells (26 directions) are up to 8 % longer than straight ones.
constexpr double kReachInRanges = 1.1;

struct RegionShape {
    stcPoint lower, upper;
    double boxVolume;
    double rate_1_A;  // share of an electron's energy spent per angstrom: 0 where nothing scatters
};

// The material at a point is that of the innermost region holding it: a region lies inside its
// parent, so its bounding box is the smaller one (the later region on a tie). -1 outside them all.
int findInnermostRegion(const Specimen& specimen, const std::vector<RegionShape>& shapes, const stcPoint& p) {
    int found = -1;
    for (int r = 0; r < static_cast<int>(shapes.size()); ++r) {
        const RegionShape& s = shapes[r];
        if (p.x < s.lower.x || p.x > s.upper.x || p.y < s.lower.y || p.y > s.upper.y || p.z < s.lower.z ||
            p.z > s.upper.z)
            continue;
        if (found >= 0 && s.boxVolume > shapes[found].boxVolume) continue;
        if (specimen.getRegion(r).getVolume().containsPoint(p)) found = r;
    }
    return found;
}

// Voxel boundaries of the cells along one axis: cell k holds voxels [b[k], b[k + 1]).
std::vector<std::int32_t> cellBoundaries(std::int32_t voxels) {
    const std::int32_t cells = std::min(voxels, kCellsPerAxis);
    std::vector<std::int32_t> b(cells + 1);
    for (std::int32_t k = 0; k <= cells; ++k)
        b[k] = static_cast<std::int32_t>(std::int64_t(k) * voxels / cells);
    return b;
}

}  // namespace

VoxelIndexBox findReachableVoxels(const Specimen& specimen, const stcVoxelSpace& grid, double E0_keV,
                                  double spotRadius_A) {
    VoxelIndexBox whole;
    for (int a = 0; a < 3; ++a) whole.upper[a] = grid.getCount(a);
    if (whole.count() <= 0.0) return whole;

    std::vector<RegionShape> shapes(specimen.getNumberOfRegions());
    for (int r = 0; r < specimen.getNumberOfRegions(); ++r) {
        const Region& region = specimen.getRegion(r);
        RegionShape& s = shapes[r];
        if (!region.getVolume().getBoundingBox(s.lower, s.upper)) s.lower = s.upper = stcPoint{};
        s.boxVolume = (s.upper.x - s.lower.x) * (s.upper.y - s.lower.y) * (s.upper.z - s.lower.z);
        const double range_A =
            region.getNumberOfAtoms() > 0
                ? region.getModels().getAtomModels().getElectronRangeModel().computeGridRange_A(E0_keV)
                : 0.0;
        s.rate_1_A = range_A > 0.0 && std::isfinite(range_A) ? 1.0 / range_A : 0.0;
    }

    const std::vector<std::int32_t> bounds[3] = {
        cellBoundaries(grid.getCount(0)), cellBoundaries(grid.getCount(1)), cellBoundaries(grid.getCount(2))};
    const std::int32_t cells[3] = {static_cast<std::int32_t>(bounds[0].size()) - 1,
                                   static_cast<std::int32_t>(bounds[1].size()) - 1,
                                   static_cast<std::int32_t>(bounds[2].size()) - 1};
    const stcPoint lower = grid.getLowerCorner();
    const double corner[3] = {lower.x, lower.y, lower.z};
    const auto coordinate = [&](int axis, double voxelIndex) {
        return corner[axis] + voxelIndex * grid.getSize(axis);
    };
    const auto centre = [&](int axis, std::int32_t k) {
        return coordinate(axis, 0.5 * (bounds[axis][k] + bounds[axis][k + 1]));
    };
    const auto indexOf = [&](std::int32_t i, std::int32_t j, std::int32_t k) {
        return (std::size_t(k) * cells[1] + j) * cells[0] + i;
    };

    const std::size_t count = std::size_t(cells[0]) * cells[1] * cells[2];
    std::vector<double> rate(count);
    for (std::int32_t k = 0; k < cells[2]; ++k)
        for (std::int32_t j = 0; j < cells[1]; ++j)
            for (std::int32_t i = 0; i < cells[0]; ++i) {
                const int r =
                    findInnermostRegion(specimen, shapes, {centre(0, i), centre(1, j), centre(2, k)});
                rate[indexOf(i, j, k)] = r >= 0 ? shapes[r].rate_1_A : 0.0;
            }

    // The electrons enter in the top layer of cells, wherever the spot meets it.
    using Entry = std::pair<double, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    std::vector<double> spent(count, std::numeric_limits<double>::infinity());
    const stcPoint origin = grid.getOrigin();
    for (std::int32_t j = 0; j < cells[1]; ++j)
        for (std::int32_t i = 0; i < cells[0]; ++i) {
            const double x0 = coordinate(0, bounds[0][i]), x1 = coordinate(0, bounds[0][i + 1]);
            const double y0 = coordinate(1, bounds[1][j]), y1 = coordinate(1, bounds[1][j + 1]);
            const double dx = std::max({x0 - origin.x, origin.x - x1, 0.0});
            const double dy = std::max({y0 - origin.y, origin.y - y1, 0.0});
            if (std::sqrt(dx * dx + dy * dy) > spotRadius_A) continue;
            spent[indexOf(i, j, 0)] = 0.0;
            queue.push({0.0, indexOf(i, j, 0)});
        }

    while (!queue.empty()) {
        const auto [cost, at] = queue.top();
        queue.pop();
        if (cost > spent[at] || cost > kReachInRanges) continue;
        const std::int32_t i = static_cast<std::int32_t>(at % cells[0]);
        const std::int32_t j = static_cast<std::int32_t>(at / cells[0] % cells[1]);
        const std::int32_t k = static_cast<std::int32_t>(at / (std::size_t(cells[0]) * cells[1]));
        for (int dk = -1; dk <= 1; ++dk)
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    const std::int32_t ni = i + di, nj = j + dj, nk = k + dk;
                    if ((di | dj | dk) == 0 || ni < 0 || nj < 0 || nk < 0 || ni >= cells[0] ||
                        nj >= cells[1] || nk >= cells[2])
                        continue;
                    const std::size_t next = indexOf(ni, nj, nk);
                    const double ex = centre(0, ni) - centre(0, i), ey = centre(1, nj) - centre(1, j),
                                 ez = centre(2, nk) - centre(2, k);
                    // Between two materials the path may run along the side of the one that costs less.
                    const double step =
                        std::sqrt(ex * ex + ey * ey + ez * ez) * std::min(rate[at], rate[next]);
                    if (cost + step < spent[next]) {
                        spent[next] = cost + step;
                        queue.push({spent[next], next});
                    }
                }
    }

    VoxelIndexBox box;
    bool any = false;
    for (std::int32_t k = 0; k < cells[2]; ++k)
        for (std::int32_t j = 0; j < cells[1]; ++j)
            for (std::int32_t i = 0; i < cells[0]; ++i) {
                if (!(spent[indexOf(i, j, k)] <= kReachInRanges)) continue;
                const std::int32_t first[3] = {bounds[0][i], bounds[1][j], bounds[2][k]};
                const std::int32_t last[3] = {bounds[0][i + 1], bounds[1][j + 1], bounds[2][k + 1]};
                for (int a = 0; a < 3; ++a) {
                    box.lower[a] = any ? std::min(box.lower[a], first[a]) : first[a];
                    box.upper[a] = any ? std::max(box.upper[a], last[a]) : last[a];
                }
                any = true;
            }
    return any ? box : whole;
}
