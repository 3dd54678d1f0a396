// The tilt series of the tomography view over the map store: the order of its runs, the images kept
// per angle, the beam angles during and after it, and a stop. Built natively and in the Windows tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "results/Specimen.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/MapResults.h"
#include "viewlogic/TomographySeries.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

struct RecordedRun {
    double tilt;
    double rotation;
    double x;
};

// A 2 x 1 grid; every "run" leaves a bright-field sum of 100 (run number) + 1 and records the beam.
struct SeriesFixture {
    SolidSimulation run;
    MapResults map;
    TomographySeries series;
    unsigned char eds = 1;
    std::vector<RecordedRun> runs;

    SeriesFixture() {
        map.parameters.xStart_A = -100.0;
        map.parameters.xEnd_A = 100.0;
        map.parameters.numberPositionsX = 2;
        map.parameters.yStart_A = 0.0;
        map.parameters.yEnd_A = 0.0;
        map.parameters.numberPositionsY = 1;
        map.setupElements(run.specimen);
        run.microscope.beamAngles = makeAnglePair(0.25, 0.5);
    }

    void finishRun() {
        runs.push_back({run.microscope.beamAngles.first, run.microscope.beamAngles.second,
                        run.microscope.beamPosition.x});
        stcMtxQD& brightField = run.specimen.getTransmissionMap(Specimen::kBrightFieldMap);
        brightField.create(1, 1, false);
        brightField[0][0] = 100.0 * static_cast<double>(runs.size()) + 1.0;
    }

    bool begin(const stcTomoParm& settings) {
        series.prepare(map, settings);
        return series.beginScan(run, eds);
    }

    // Runs until the series reports something other than another run.
    ScanStep runAll(int limit = 100) {
        ScanStep step = ScanStep::kNextRun;
        while (step == ScanStep::kNextRun && limit-- > 0) {
            finishRun();
            step = series.advanceScan(run, eds);
        }
        return step;
    }
};

TEST(TomographySeries, AnglesOfAnAxis) {
    EXPECT_DOUBLE_EQ(stcTomoParm::getAngle(-1.0, 1.0, 3, 1), 0.0);
    EXPECT_DOUBLE_EQ(stcTomoParm::getAngle(-1.0, 1.0, 3, 2), 1.0);
    EXPECT_DOUBLE_EQ(stcTomoParm::getAngle(-1.0, 1.0, 1, 5), -1.0);
    EXPECT_EQ(TomographySeries::getBitmapName("out/film", TomographySeries::kAxisY,
                                              TomographySeries::kHighAngleDarkField, 3),
              "out/film_tomo_HAADF_Y_3.bmp");
    EXPECT_EQ(TomographySeries::getAxes(stcTomoParm::kTiltXY), (std::vector<int>{0, 1}));
}

TEST(TomographySeries, EveryAngleScansEveryPositionWithRunsOfItsOwn) {
    SeriesFixture f;
    stcTomoParm settings;
    settings.xStart_rad = -0.5;
    settings.xEnd_rad = 0.5;
    settings.xCount = 2;
    ASSERT_TRUE(f.begin(settings));
    EXPECT_EQ(f.runAll(), ScanStep::kComplete);

    // Two angles x two positions: four runs, each angle starting at its first position.
    ASSERT_EQ(f.runs.size(), 4u);
    const std::pair<double, double> expected[] = {{-0.5, -100.0}, {-0.5, 100.0}, {0.5, -100.0}, {0.5, 100.0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(f.runs[i].tilt, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(f.runs[i].x, expected[i].second) << i;
        EXPECT_DOUBLE_EQ(f.runs[i].rotation, 0.5) << i;
    }
    // Each angle's bright-field image holds its own two runs.
    const stcMtxQD& first = f.series.getImage(TomographySeries::kAxisX, TomographySeries::kBrightField, 0);
    const stcMtxQD& second = f.series.getImage(TomographySeries::kAxisX, TomographySeries::kBrightField, 1);
    ASSERT_EQ(first.rows(), 2);
    ASSERT_EQ(first.cols(), 1);
    EXPECT_EQ(first[0][0], 101.0);
    EXPECT_EQ(first[1][0], 201.0);
    EXPECT_EQ(second[0][0], 301.0);
    EXPECT_EQ(second[1][0], 401.0);
    EXPECT_EQ(f.series.getImage(TomographySeries::kAxisY, TomographySeries::kBrightField, 0).rows(), 0);

    // Everything given back.
    EXPECT_TRUE(f.series.isImagesReady());
    EXPECT_FALSE(f.series.isRunning());
    EXPECT_EQ(f.run.microscope.beamAngles.first, 0.25);
    EXPECT_EQ(f.run.microscope.beamAngles.second, 0.5);
    EXPECT_DOUBLE_EQ(f.run.microscope.beamAngles.cosFirst, std::cos(0.25));
    EXPECT_TRUE(f.run.writeResultsEnabled);
    EXPECT_EQ(f.eds, 1);
}

TEST(TomographySeries, BothAxesTurnTheBeamForY) {
    SeriesFixture f;
    stcTomoParm settings;
    settings.tiltKind = stcTomoParm::kTiltXY;
    settings.xCount = 1;
    settings.yStart_rad = 0.1;
    settings.yEnd_rad = 0.3;
    settings.yCount = 3;
    ASSERT_TRUE(f.begin(settings));
    EXPECT_EQ(f.runAll(), ScanStep::kComplete);
    ASSERT_EQ(f.runs.size(), 8u);
    EXPECT_DOUBLE_EQ(f.runs[1].rotation, 0.5);
    const double yTilts[] = {0.1, 0.2, 0.3};
    for (int a = 0; a < 3; ++a) {
        for (int p = 0; p < 2; ++p) {
            const RecordedRun& run = f.runs[static_cast<size_t>(2 + 2 * a + p)];
            EXPECT_NEAR(run.tilt, yTilts[a], 1e-15);
            EXPECT_EQ(run.rotation, kQuarterTurn);
        }
    }
    EXPECT_EQ(f.series.getIndex(TomographySeries::kAxisX), 1);
    EXPECT_EQ(f.series.getIndex(TomographySeries::kAxisY), 3);
    EXPECT_EQ(f.series.getImage(TomographySeries::kAxisY, TomographySeries::kBrightField, 2)[1][0], 801.0);
    EXPECT_EQ(f.run.microscope.beamAngles.second, 0.5);
}

TEST(TomographySeries, StopKeepsTheRunInFlightOutAndGivesTheAnglesBackAfterIt) {
    SeriesFixture f;
    stcTomoParm settings;
    settings.xCount = 3;
    ASSERT_TRUE(f.begin(settings));
    f.finishRun();
    ASSERT_EQ(f.series.advanceScan(f.run, f.eds), ScanStep::kNextRun);
    f.series.stopScan();
    // The worker still runs its run: the beam stays tilted until it ends.
    EXPECT_DOUBLE_EQ(f.run.microscope.beamAngles.first, settings.xStart_rad);
    f.finishRun();
    EXPECT_EQ(f.series.advanceScan(f.run, f.eds), ScanStep::kAlreadyEnded);
    EXPECT_EQ(f.run.microscope.beamAngles.first, 0.25);
    EXPECT_TRUE(f.run.writeResultsEnabled);
    EXPECT_EQ(f.series.getIndex(TomographySeries::kAxisX), 0);
    EXPECT_EQ(f.series.advanceScan(f.run, f.eds), ScanStep::kAlreadyEnded);
}

// The status view's progress: the map position, then the tilt index, each with its count (the Y
// tilt keeps its own count); none once the series has given the angles back.
TEST(TomographySeries, ProgressNamesThePositionAndTheAngle) {
    SeriesFixture f;
    stcTomoParm settings;
    settings.xCount = 2;
    ScanProgress progress;
    EXPECT_FALSE(f.series.getProgress(f.run, progress));
    ASSERT_TRUE(f.begin(settings));
    std::vector<std::string> texts;
    std::vector<bool> firsts;
    std::vector<bool> lasts;
    ScanStep step = ScanStep::kNextRun;
    while (step == ScanStep::kNextRun && texts.size() < 10) {
        EXPECT_TRUE(f.series.getProgress(f.run, progress));
        EXPECT_EQ(progress.points, 4);
        texts.push_back(progress.electronText);
        firsts.push_back(progress.atFirst);
        lasts.push_back(progress.atLast);
        f.finishRun();
        step = f.series.advanceScan(f.run, f.eds);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{" (1/2, 1/1) (1/2, 1/4)", " (2/2, 1/1) (1/2, 1/4)",
                                               " (1/2, 1/1) (2/2, 1/4)", " (2/2, 1/1) (2/2, 1/4)"}));
    EXPECT_EQ(firsts, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(lasts, (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(f.series.getProgress(f.run, progress));
}

}  // namespace
