// The overhead of one position of a beam-position scan on the default 16 x 16 grid with 10 electrons
// per position: the run's set-up, its electrons, the post-processing the worker does after the last
// electron, and the map update. The map update alone is timed separately. Argument 1 also computes the
// simulated detector spectra at every position, which a scan of the full or background spectra skips.
#include <benchmark/benchmark.h>

#include <memory>

#include "simulation/SolidSimulation.h"
#include "viewlogic/MapResults.h"

namespace {

std::unique_ptr<SolidSimulation> makeCopperRun() {
    auto simulation = std::make_unique<SolidSimulation>();
    Region& region = simulation->specimen.getRegion(0);
    region.addElement(29, 1.0);
    region.update();
    simulation->microscope.incidentEnergy_keV = 20.0;
    simulation->simulationParameters.numberElectrons = 10;
    simulation->simulationParameters.randomNumberSeed = 1;
    return simulation;
}

// A 16 x 16 scan of bulk copper; a new scan starts whenever the last one is complete.
struct CopperScan {
    std::unique_ptr<SolidSimulation> simulation = makeCopperRun();
    MapResults results;
    unsigned char eds = 1;
    bool scanning = false;
    CopperScan() { results.setupElements(simulation->specimen); }
};

void BM_MapScanPosition(benchmark::State& state) {
    CopperScan scan;
    auto& simulation = scan.simulation;
    MapResults& results = scan.results;
    unsigned char& eds = scan.eds;
    bool& scanning = scan.scanning;
    for (auto _ : state) {
        if (!scanning) {
            state.PauseTiming();
            scanning = results.beginScan(*simulation, eds);
            state.ResumeTiming();
        }
        if (!simulation->setupSimulation()) {
            state.SkipWithError("set-up refused");
            break;
        }
        while (!simulation->simulateElectron()) {
        }
        simulation->normalizeResults();
        simulation->computeXrayResults(eds != 0 || state.range(0) != 0);
        simulation->computeVoxelRanges();
        scanning = results.advanceScan(*simulation, eds) == ScanStep::kNextRun;
    }
    state.counters["positions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapScanPosition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(256);

void BM_MapUpdate(benchmark::State& state) {
    CopperScan scan;
    for (auto _ : state) {
        if (!scan.scanning) scan.scanning = scan.results.beginScan(*scan.simulation, scan.eds);
        scan.scanning = scan.results.advanceScan(*scan.simulation, scan.eds) == ScanStep::kNextRun;
    }
}
BENCHMARK(BM_MapUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
