// Masked matrix products: the cost of the masks, which the kernels resolve at compile time.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/stcMtxQD.h"

namespace {

// Entry [i][j] is seed + 0.001 × (i × n + j); with n 64 and seed 1, entry [1][2] is 1.066.
stcMtxQD filled(int n, double seed) {
    stcMtxQD m(n, n, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m[i][j] = seed + 0.001 * (i * n + j);
    return m;
}

void BM_MatrixProductWithoutMasks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const stcMtxQD K = filled(n, 1.0), L = filled(n, 2.0);
    stcMtxQD result(n, n, false);
    for (auto _ : state) {
        // ClobberMemory makes the written result count as read, so the product cannot be dropped
        // as unused.
        benchmark::DoNotOptimize(result.bMultiply(K, L, nullptr, nullptr, nullptr, nullptr));
        benchmark::ClobberMemory();
    }
}

void BM_MatrixProductWithAllMasks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const stcMtxQD K = filled(n, 1.0), L = filled(n, 2.0);
    stcMtxQD result(n, n, false);
    std::vector<int> mask(n, 1);
    // Indices 0, 7, 14 and so on are set to 0, and this one mask is passed in all four mask
    // places.
    for (int i = 0; i < n; i += 7) mask[i] = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(result.bMultiply(K, L, mask.data(), mask.data(), mask.data(), mask.data()));
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_MatrixProductWithoutMasks)->Arg(64)->Arg(256);
BENCHMARK(BM_MatrixProductWithAllMasks)->Arg(64)->Arg(256);
