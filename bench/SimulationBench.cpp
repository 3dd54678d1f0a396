// Transport speed: electrons per second on one core for bulk Cu at 20 keV with the default run
// settings (64 energy windows, 128^3 voxels), the Kirkpatrick-Wiedman continuum and the Bote
// ionisation cross sections. Each iteration sets the run up, untimed (reading the data tables, once
// per process, and sizing the tallies, once per run), then simulates 1000 electrons. The whole
// program, set-up and result files included, is timed by bench/console_bench.sh.
#include <benchmark/benchmark.h>

#include <memory>

#include "simulation/SolidSimulation.h"

namespace {

void BM_BulkCopper20keV(benchmark::State& state) {
    constexpr std::uint32_t kElectrons = 1000;
    auto simulation = std::make_unique<SolidSimulation>();
    Region& region = simulation->specimen.getRegion(0);
    region.addElement(29, 1.0);
    region.update();
    simulation->microscope.incidentEnergy_keV = 20.0;
    simulation->simulationParameters.numberElectrons = kElectrons;
    simulation->simulationParameters.randomNumberSeed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = simulation->setupSimulation();
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("set-up refused");
            break;
        }
        while (!simulation->simulateElectron()) {
        }
        benchmark::DoNotOptimize(simulation->electronResults.collisionCount.load());
    }
    state.counters["electrons/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kElectrons, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BulkCopper20keV)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
