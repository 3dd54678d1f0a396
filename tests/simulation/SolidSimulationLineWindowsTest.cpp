// The line windows on a run: built at set-up only when the SNR flag asks for them, fed by every piece
// of path while the flag is set, and without any effect on the transport.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TestFiles.h"
#include "simulation/BulkSimulation.h"

namespace {

// Bulk copper with a copper sphere below the beam spot: two regions of one element. Its files go to
// `folder`.
std::unique_ptr<SolidSimulation> makeCopperWithCopperSphere(const TestFolder& folder) {
    RunSettings s;
    s.electrons = 20;
    s.voxels = 16;
    s.baseFilename = (folder / "Cu").string();
    auto simulation = makeSimulation(s);
    Specimen& specimen = simulation->specimen;
    specimen.addRegions(1);
    Region& sphere = specimen.getRegion(1);
    sphere.getVolume().setVolumeType(qelVolumeConvex::kSphere);
    *sphere.getVolume().getSphere() = stcSphere({0.0, 0.0, 2500.0}, 2000.0);
    sphere.addElement(29, 1.0);
    sphere.update();
    return simulation;
}

double sumOf(const stcVec<>& v) {
    double s = 0.0;
    for (const double x : v) s += x;
    return s;
}

struct Totals {
    double generated = 0.0, emitted = 0.0;
};

Totals totalsOf(const LineWindows& windows) {
    Totals t;
    for (int i = 0; i < windows.getElementWindowCount(); ++i)
        for (int line = 0; line < kNumberOfXrayLines; ++line) {
            t.generated += sumOf(windows.getElementWindow(i).generatedTotal[line]);
            t.emitted += sumOf(windows.getElementWindow(i).emittedTotal[line]);
        }
    return t;
}

}  // namespace

TEST(SolidSimulationLineWindows, SetUpWithTheFlagBuildsOneRecordPerElement) {
    TestFolder folder;
    auto simulation = makeCopperWithCopperSphere(folder);
    ASSERT_TRUE(simulation->setupSimulation());
    EXPECT_EQ(simulation->lineWindows.getElementCount(), 0);
    EXPECT_TRUE(simulation->lineWindowsStale);

    simulation->snrEnabled = true;
    ASSERT_TRUE(simulation->setupSimulation());
    EXPECT_FALSE(simulation->lineWindowsStale);
    const LineWindows& windows = simulation->lineWindows;
    ASSERT_EQ(windows.getElementCount(), 1);
    const LineWindows::ElementAtoms& copper = windows.getElementAtoms(0);
    ASSERT_EQ(copper.getCount(), 2);
    for (std::int32_t r = 0; r < 2; ++r) {
        EXPECT_EQ(copper.regionIndices[r], r);
        EXPECT_EQ(copper.atoms[r], &simulation->specimen.getRegion(r).getAtom(0));
    }
    EXPECT_EQ(windows.getAbsorptionTableCount(), 2);
    EXPECT_EQ(windows.getAbsorptionTable(1).length(), 1);
    // Cu K alpha 1 at 8.048 keV lies inside its window.
    const LineWindows::ElementWindow& record = windows.getElementWindow(0);
    EXPECT_LT(record.start_keV[kLineKa1], 8.048);
    EXPECT_GT(record.end_keV[kLineKa1], 8.048);
}

// The counting draws no random number: with the flag on, the run is the same draw for draw, and the
// windows fill; with it off after the windows were built, they stay empty.
TEST(SolidSimulationLineWindows, CountsOnlyWhileTheFlagIsSetAndLeavesTheRunAlone) {
    TestFolder folder;
    auto plain = makeCopperWithCopperSphere(folder);
    ASSERT_TRUE(runAll(*plain));

    auto counted = makeCopperWithCopperSphere(folder);
    counted->snrEnabled = true;
    ASSERT_TRUE(runAll(*counted));
    EXPECT_EQ(counted->electronResults.collisionCount, plain->electronResults.collisionCount);
    EXPECT_EQ(counted->electronResults.backscatteredCount, plain->electronResults.backscatteredCount);
    EXPECT_EQ(counted->specimen.getAbsorbedEnergy_keV(), plain->specimen.getAbsorbedEnergy_keV());

    const LineWindows::ElementWindow& record = counted->lineWindows.getElementWindow(0);
    for (const int line : {kLineKa1, kLineLa}) {
        SCOPED_TRACE(line);
        const stcVec<>& generated = record.generatedTotal[line];
        const stcVec<>& emitted = record.emittedTotal[line];
        EXPECT_GT(sumOf(generated), 0.0);
        EXPECT_GT(sumOf(emitted), 0.0);
        // The photons leave through copper: each bin loses part of what was generated in it.
        for (int k = 0; k < generated.length(); ++k) EXPECT_LE(emitted[k], generated[k]) << "bin " << k;
        EXPECT_LT(sumOf(emitted), sumOf(generated));
    }

    // A set-up that finds the windows current keeps them and their totals across runs.
    const Totals first = totalsOf(counted->lineWindows);
    counted->snrEnabled = false;
    ASSERT_TRUE(runAll(*counted));
    const Totals kept = totalsOf(counted->lineWindows);
    EXPECT_EQ(kept.generated, first.generated);
    EXPECT_EQ(kept.emitted, first.emitted);

    auto off = makeCopperWithCopperSphere(folder);
    off->snrEnabled = true;
    ASSERT_TRUE(off->setupSimulation());
    off->snrEnabled = false;
    while (!off->simulateElectron()) {
    }
    ASSERT_EQ(off->lineWindows.getElementCount(), 1);
    const Totals none = totalsOf(off->lineWindows);
    EXPECT_EQ(none.generated, 0.0);
    EXPECT_EQ(none.emitted, 0.0);
    EXPECT_EQ(off->electronResults.collisionCount, plain->electronResults.collisionCount);
}
