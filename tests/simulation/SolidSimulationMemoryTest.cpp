// The memory estimate that set-up checks against the available memory is an upper bound: a run,
// from set-up to the last spectrum, never grows the process by more. It is also not so loose that
// runs which fit are refused: at most 4 times the growth. Measured on Linux with the peak resident
// size, which the kernel resets on request, after the heap has handed back what earlier tests freed;
// the sanitizers' own bookkeeping would swamp the figures, so the measure is skipped under them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "TestFiles.h"
#include "simulation/BulkSimulation.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_TEST_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_TEST_UNDER_SANITIZER 1
#endif
#endif

namespace {

// A field of /proc/self/status in bytes, or -1 where there is none.
double statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::string(field).size()) * 1024.0;
    }
    return -1.0;
}

// Makes the peak resident size start again from the present one.
bool resetPeakResidentSize() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

struct MemoryCase {
    const char* name;
    RunSettings settings;
    double channelWidth_eV;
    int layers = 0;                  // films of alternate gold and copper from the surface down, on the bulk
    double measuredGrowth_MB = 0.0;  // of a case run outside the per-commit tests, in a process of its own
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.name;
}

// Layers of 2 nm, thinner than a voxel, so that the regions share most voxels.
void stackLayers(Specimen& specimen, int layers) {
    if (layers == 0) return;
    ASSERT_TRUE(specimen.setNumberOfRegions(layers + 1));
    const double thickness_A = 20.0;
    for (int i = 0; i <= layers; ++i) {
        Region& region = specimen.getRegion(i);
        region.addElement(i == 0 ? 14 : i % 2 == 1 ? 79 : 29, 1.0);
        region.update();
        stcBox* box = region.getVolume().getBox();
        box->min = {-1e10, -1e10, i == 0 ? 0.0 : (i - 1) * thickness_A};
        box->max = {1e10, 1e10, i == 0 ? 2e10 : i * thickness_A};
    }
}

std::unique_ptr<SolidSimulation> makeCase(const MemoryCase& c, const TestFolder& folder) {
    RunSettings s = c.settings;
    s.baseFilename = (folder / "memory").string();
    auto simulation = makeSimulation(s);
    simulation->simulationParameters.energyChannelWidth_eV = c.channelWidth_eV;
    stackLayers(simulation->specimen, c.layers);
    return simulation;
}

class RunMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(RunMemory, StaysWithinTheEstimate) {
#ifdef QUILLON_TEST_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers' shadow memory is not the run's";
#endif
    TestFolder folder;
    auto simulation = makeCase(GetParam(), folder);
    const double estimate = simulation->estimateRunMemory();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    const double before = statusBytes("VmRSS:");
    if (before < 0.0 || !resetPeakResidentSize()) GTEST_SKIP() << "no peak resident size to measure";

    ASSERT_TRUE(runAll(*simulation));
    simulation->normalizeResults();
    simulation->computeVoxelRanges();
    simulation->computeXrayResults();
    const double grown = statusBytes("VmHWM:") - before;
    EXPECT_GE(estimate, grown);
    EXPECT_LE(estimate, 4.0 * grown);
    std::cout << GetParam().name << ": grew " << std::lround(grown / 1048576.0) << " MB, estimate "
              << std::lround(estimate / 1048576.0) << " MB, " << estimate / grown << " times\n";
}

RunSettings settings(int Z, double E_keV, std::uint32_t electrons, std::int32_t voxels, std::int32_t windows,
                     double film_A = 0.0) {
    RunSettings s;
    s.atomicNumber = Z;
    s.energy_keV = E_keV;
    s.electrons = electrons;
    s.voxels = voxels;
    s.windows = windows;
    s.filmThickness_A = film_A;
    return s;
}

// The first electrons of a light element (each finds new voxels), many electrons on a small grid
// (the grid fills), a film, many windows per voxel, the most channels, the most regions (255 films
// on silicon, each a tally of its own) and a fine grid (the many electrons it needs fill little
// of it).
const MemoryCase kMemoryCases[] = {
    {"FirstElectronsInCarbon", settings(6, 30.0, 100, 128, 64), 5.0},
    {"CopperFillingItsGrid", settings(29, 20.0, 3000, 48, 64), 5.0},
    {"GoldFilm", settings(79, 30.0, 500, 96, 64, 2000.0), 5.0},
    {"ManyWindows", settings(29, 20.0, 300, 32, 4000), 5.0},
    {"MostChannels", settings(29, 30.0, 50, 32, 64), 30000.0 / 65536.0},
    {"GoldCopperMultilayerOnSilicon", settings(14, 15.0, 1000, 128, 64), 5.0, 255},
    {"CopperOnAFineGrid", settings(29, 20.0, 3000, 512, 64), 5.0},
};
INSTANTIATE_TEST_SUITE_P(Runs, RunMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stacks of 2 nm films on silicon at 15 keV, as many regions as a specimen may have and fewer, where
// the electrons' count along the grid's axes far exceeds what the regions can hold. The runs that
// take minutes are measured outside the per-commit tests (--gtest_also_run_disabled_tests
// --gtest_filter='DISABLED_LongRuns/*', one process each); their growth is recorded here, against
// which the estimate, cheap to compute, is checked on every commit. The 256-region stack of 1000
// electrons is GoldCopperMultilayerOnSilicon above.
const MemoryCase kStackCases[] = {
    {"Regions17Electrons1000", settings(14, 15.0, 1000, 128, 64), 5.0, 16},
    {"Regions17Electrons10000", settings(14, 15.0, 10000, 128, 64), 5.0, 16},
    {"Regions65Electrons1000", settings(14, 15.0, 1000, 128, 64), 5.0, 64},
    {"Regions65Electrons10000", settings(14, 15.0, 10000, 128, 64), 5.0, 64},
};
INSTANTIATE_TEST_SUITE_P(Stacks, RunMemory, ::testing::ValuesIn(kStackCases),
                         [](const auto& info) { return std::string(info.param.name); });

const MemoryCase kLongCases[] = {
    {"Regions256Electrons10000", settings(14, 15.0, 10000, 128, 64), 5.0, 255, 260.7},
    {"Regions17Electrons100000", settings(14, 15.0, 100000, 128, 64), 5.0, 16, 271.3},
    {"Regions65Electrons100000", settings(14, 15.0, 100000, 128, 64), 5.0, 64, 336.0},
    {"Regions256Electrons100000", settings(14, 15.0, 100000, 128, 64), 5.0, 255, 285.1},
};
INSTANTIATE_TEST_SUITE_P(DISABLED_LongRuns, RunMemory, ::testing::ValuesIn(kLongCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LongRunEstimate : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(LongRunEstimate, BoundsTheMeasuredGrowthWithin4Times) {
    TestFolder folder;
    auto simulation = makeCase(GetParam(), folder);
    const double estimate_MB = simulation->estimateRunMemory() / 1048576.0;
    EXPECT_GE(estimate_MB, GetParam().measuredGrowth_MB);
    EXPECT_LE(estimate_MB, 4.0 * GetParam().measuredGrowth_MB);
}

INSTANTIATE_TEST_SUITE_P(Recorded, LongRunEstimate, ::testing::ValuesIn(kLongCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
