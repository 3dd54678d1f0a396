// Cost of the per-step electron model calls: energy loss over a step, total elastic cross section
// and polar-angle sampling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "models/AtomModels.h"
#include "models/RandomNumberGenerator.h"
#include "models/RegionEnergyLossModel.h"

namespace {

// Builds the stopping data of the three atoms. Each atom's potential and k come from a freshly
// initialized AtomModels, and its weight is the mass fraction times Z/A, e.g. Cu: 0.5 × 29 /
// 63.546 ≈ 0.228.
std::vector<StoppingAtom> threeElementRegion() {
    // C, Cu, Au with Joy & Luo J and k; weights for mass fractions 0.2, 0.5, 0.3.
    std::vector<StoppingAtom> atoms;
    const double Z[] = {6, 29, 79}, A[] = {12.011, 63.546, 196.967}, w[] = {0.2, 0.5, 0.3};
    for (int i = 0; i < 3; ++i) {
        AtomModels models;
        models.initialize(Z[i], A[i], 1.0);
        atoms.push_back({models.getMeanIonizationPotentialModel().getMeanIonizationPotential_keV(),
                         models.getEnergyLossModel().getJoyLuoK(), w[i] * Z[i] / A[i]});
    }
    return atoms;
}

void BM_RegionEnergyLoss(benchmark::State& state) {
    const std::vector<StoppingAtom> atoms = threeElementRegion();
    RegionEnergyLossModel model;
    model.getModelChoice().setModel(static_cast<int>(state.range(0)));
    model.setMassDensity(10.0);
    double energy_keV = 20.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.computeEnergyLoss_keV(12.5, energy_keV, 0.27, atoms));
        // The energy falls by 0.01 keV per iteration from 20 keV and wraps back to 20 once it
        // reaches 1 keV. Each model is therefore timed over the whole range, about 1900 energies
        // per cycle, not at a single energy.
        energy_keV = energy_keV > 1.0 ? energy_keV - 0.01 : 20.0;
    }
}
// Runs once per model choice 0 to 4; each choice reaches setModel as state.range(0).
BENCHMARK(BM_RegionEnergyLoss)->DenseRange(0, 4);

void BM_TotalCrossSection(benchmark::State& state) {
    AtomCrossSectionModel model;
    model.getModelChoice().setModel(static_cast<int>(state.range(0)));
    model.setAtomicNumber(29);
    double energy_keV = 20.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.computeTotalCrossSection_A2(energy_keV));
        energy_keV = energy_keV > 1.0 ? energy_keV - 0.01 : 20.0;
    }
}
BENCHMARK(BM_TotalCrossSection)->DenseRange(0, 1);

void BM_PolarAngle(benchmark::State& state) {
    // The polar angle is sampled, so the generator is reseeded at the start of each run to make
    // the draws repeat from run to run.
    RandomNumberGenerator::getInstance().setSeed(1);
    AtomCollisionModel model;
    model.getModelChoice().setModel(static_cast<int>(state.range(0)));
    // The atomic number and energy stay fixed, so only the model choice differs between runs.
    for (auto _ : state) benchmark::DoNotOptimize(model.computePolarAngle_rad(29, 15.0));
}
BENCHMARK(BM_PolarAngle)->DenseRange(0, 2);

}  // namespace
