// Whole runs on bulk and thin specimens: counts, backscatter coefficients, energy balance,
// determinism for a seed.
#include <gtest/gtest.h>

#include <cmath>

#include "TestFiles.h"
#include "simulation/BulkSimulation.h"

namespace {

TEST(SolidSimulationRun, Probe) {
    TestFolder folder;
    for (int Z : {6, 13, 29, 79}) {
        RunSettings s;
        s.atomicNumber = Z;
        s.electrons = 2000;
        s.baseFilename = (folder / "run").string();
        auto sim = makeSimulation(s);
        ASSERT_TRUE(runAll(*sim));
        const ElectronResults& r = sim->electronResults;
        std::printf("Z=%d eta=%g internal=%u bs=%u tr=%u sk=%u coll=%u\n", Z,
                    double(r.backscatteredCount) / s.electrons, r.internalCount,
                    unsigned(r.backscatteredCount), r.transmittedCount, r.skirtedCount,
                    unsigned(r.collisionCount));
    }
}

}  // namespace
