// Cost of a region's per-step work: the collision (free path, atom choice and angles), the X-ray
// bookkeeping of every atom, and the deposit of a step into the region's and atoms' voxel tallies.
#include <benchmark/benchmark.h>

#include <memory>

#include "geometry/Region.h"
#include "models/RandomNumberGenerator.h"

namespace {

// Fills the continuum windows and the atoms' tallies with small nonzero values, so the timed steps
// work on populated data. For example, window 19 gets 0.02 generated and 0.01 emitted.
std::unique_ptr<Region> threeElementRegion() {
    auto region = std::make_unique<Region>();
    region->addElement(6, 0.2);
    region->addElement(29, 0.5);
    region->addElement(79, 0.3);
    region->update();
    region->setupResultMaps(20, 64, 64, 64, 20.0);
    region->updateIncidentCrossSections(20.0);
    for (int w = 0; w < 20; ++w) {
        region->getContinuumGenerated()[w] = 1e-3 * (w + 1);
        region->getContinuumEmitted()[w] = 5e-4 * (w + 1);
    }
    for (int i = 0; i < region->getNumberOfAtoms(); ++i) {
        Atom& atom = region->getAtom(i);
        for (int g = 0; g < 3; ++g) atom.getShellIonizations()[g] = 1e-4;
        for (int l = 0; l < kNumberOfXrayLines; ++l) atom.getLineEmissions()[l] = 1e-5;
    }
    return region;
}

void BM_RegionCollision(benchmark::State& state) {
    const auto region = threeElementRegion();
    RandomNumberGenerator::getInstance().setSeed(1);
    ScatteringAngles angles;
    double energy_keV = 20.0;
    for (auto _ : state) {
        // The energy changes on every iteration, so the cross sections are refreshed before each
        // free path and atom choice.
        region->updateCrossSections(energy_keV);
        benchmark::DoNotOptimize(region->sampleFreePath(ran3()));
        region->chooseAtomAndScatter(angles, energy_keV);
        benchmark::DoNotOptimize(angles.theta);
        energy_keV = energy_keV > 1.0 ? energy_keV - 0.01 : 20.0;
    }
}
BENCHMARK(BM_RegionCollision);

void BM_AtomXrayStep(benchmark::State& state) {
    const auto region = threeElementRegion();
    XrayLineValues factors;
    for (int l = 0; l < kNumberOfXrayLines; ++l) factors.set(l, 0.9);
    for (auto _ : state) {
        for (int i = 0; i < region->getNumberOfAtoms(); ++i) {
            AtomXrayResults& r = region->getAtom(i).getXrayResults();
            // For each atom, the vacancies of the step are reset and every subshell gets its
            // primary vacancies. Then come the derived vacancies, the generated intensities, and
            // the emitted intensities with factor 0.9 for every line. Finally the vacancies are
            // accumulated.
            r.resetStepVacancies();
            for (int s : r.getSubshells()) r.setPrimaryVacancies(s, 1e-4);
            r.computeVacancies();
            r.computeGeneratedIntensities();
            r.computeEmittedIntensities(factors);
            r.accumulateVacancies();
        }
    }
}
BENCHMARK(BM_AtomXrayStep);

void BM_RegionDepositAlongStep(benchmark::State& state) {
    const auto region = threeElementRegion();
    // Every length is scaled by the voxel size along axis 2, so the step stays 3 voxels long and z
    // advances by 0.37 voxel.
    const double size = region->getVoxelSpace().getSize(2);
    // 0.48² + 0.6² + 0.64² = 0.2304 + 0.36 + 0.4096 = 1.
    const stcPoint direction{0.48, 0.6, 0.64};  // unit
    double z = 0.3 * size;
    for (auto _ : state) {
        // Deposits into windows 0 through 19, all 20 set up by setupResultMaps.
        region->depositXraysAlongStep(0, 19, {0.1 * size, 0.2 * size, z}, direction, 20.0, 3.0 * size);
        // z moves from 0.3 to 40 voxel sizes and then wraps, so each step starts at a different
        // place in the grid.
        z = z < 40.0 * size ? z + 0.37 * size : 0.3 * size;
    }
}
BENCHMARK(BM_RegionDepositAlongStep);

}  // namespace
