// The spectra of a run against their channel count: bulk Cu at 30 keV, 20 electrons, 64 energy
// windows, channels of 30 keV / n. Each iteration computes the line, continuum and broadened
// spectra of the finished run (computeSpectra); the time per channel should not grow with n.
#include <benchmark/benchmark.h>

#include <memory>

#include "simulation/SolidSimulation.h"

namespace {

void BM_SpectraOfChannels(benchmark::State& state) {
    const auto channels = static_cast<double>(state.range(0));
    auto simulation = std::make_unique<SolidSimulation>();
    Region& region = simulation->specimen.getRegion(0);
    region.addElement(29, 1.0);
    region.update();
    simulation->microscope.incidentEnergy_keV = 30.0;
    SimulationParameters& p = simulation->simulationParameters;
    p.numberElectrons = 20;
    p.numberLayersX = p.numberLayersY = p.numberLayersZ = 32;
    p.randomNumberSeed = 1;
    p.energyChannelWidth_eV = 30000.0 / channels;
    simulation->writeResultsEnabled = false;
    if (!simulation->setupSimulation()) {
        state.SkipWithError("set-up refused");
        return;
    }
    while (!simulation->simulateElectron()) {
    }
    simulation->normalizeResults();
    simulation->computeThinFilmXrayIntensities();
    for (auto _ : state) {
        simulation->computeSpectra();
        benchmark::DoNotOptimize(
            simulation->specimen.getRegion(0).getSpectrum(Region::kBroadenedTotal).data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["ns/channel"] =
        benchmark::Counter(channels * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpectraOfChannels)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
