// Cost of the X-ray calls of the transport: the ionisation cross section per subshell and step,
// the bremsstrahlung cross section per atom and energy window, and the mass absorption look-ups.
// Run from the repository folder (the data files are read from data/).
#include <benchmark/benchmark.h>

#include <cmath>

#include "models/xray/MacHeinrich.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XRayCSBremsstrahlungModel.h"
#include "models/xray/XRayCSCharacteristicModel.h"

namespace {

void BM_IonizationCrossSection(benchmark::State& state) {
    XRayCSCharacteristicModel model(static_cast<int>(state.range(0)));
    double energy_keV = 20.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.computeCrossSection(energy_keV, 29, 0));
        benchmark::DoNotOptimize(model.computeCrossSection(energy_keV, 79, 3));
        benchmark::DoNotOptimize(model.computeCrossSection(energy_keV, 79, 8));
        energy_keV = energy_keV > 1.0 ? energy_keV - 0.01 : 20.0;
    }
}
BENCHMARK(BM_IonizationCrossSection)->Arg(0)->Arg(1);

void BM_BremsstrahlungWindow(benchmark::State& state) {
    XRayCSBremsstrahlungModel model;
    model.setModel(static_cast<int>(state.range(0)));
    const double energy_keV = 20.0;
    const double t = energy_keV / 510.99891;
    const double p0 = std::sqrt(t * (t + 2.0));
    const double theta = 1.0;
    double k = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.computeCrossSection(energy_keV, k, 29.0, p0, t + 1.0, p0 / (t + 1.0),
                                                           std::sin(theta), std::cos(theta)));
        k = k < 19.0 ? k + 0.3 : 0.1;
    }
}
BENCHMARK(BM_BremsstrahlungWindow)->DenseRange(0, 2);

void BM_MassAbsorptionCoefficient(benchmark::State& state) {
    const MACSOURCE saved = getMacModel();
    setMacModel(static_cast<MACSOURCE>(state.range(0)));
    Mac_cm2_g(1.0, 29.0);  // the tables are read on first use, outside the timing
    double energy_keV = 0.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Mac_cm2_g(energy_keV, 29.0));
        energy_keV = energy_keV < 19.0 ? energy_keV + 0.37 : 0.5;
    }
    setMacModel(saved);
}
BENCHMARK(BM_MassAbsorptionCoefficient)->DenseRange(0, 3);

}  // namespace
