/*
 * Tests the grid of map positions. The default grid runs from -15000 to 15000 Å and is converted
 * between index and position, clamped one way and rounded the other. Initialisation must swap
 * reversed ranges and raise counts below 1. Grids with fewer than two positions, or a zero step,
 * must log records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DebugLog.h"
#include "options/MapParameters.h"

TEST(MapParameters, DefaultGrid) {
    const MapParameters map;
    EXPECT_EQ(map.type, 0);
    EXPECT_FALSE(map.scanFinished);
    // 30000 Å over 15 steps between 16 positions gives 2000 Å.
    EXPECT_EQ(map.getStepPositionX_A(), 2000.0);
    EXPECT_EQ(map.getStepPositionY_A(), 2000.0);

    struct PositionCase {
        int index;
        double expected_A;
    } const positions[] = {{-1, -15000.0}, {0, -15000.0}, {1, -13000.0}, {8, 1000.0},
                           {15, 15000.0},  {16, 15000.0}, {100, 15000.0}};
    // Indices below 0 clamp to the first position and those past 15 clamp to the last; index 8
    // gives -15000 + 8·2000 = 1000.
    for (const PositionCase& c : positions) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(map.getPositionX_A(c.index), c.expected_A);
        EXPECT_EQ(map.getPositionY_A(c.index), c.expected_A);
    }

    // The index is (position − start)/step, rounded half away from zero, not clamped to the grid,
    // and saturated at the int32 limits. -16999 gives -0.9995, which rounds to -1.
    struct IndexCase {
        double position_A;
        int expected;
    } const indices[] = {
        {2000.0, 9},     // t = 8.5 rounds away from zero
        {1000.0, 8},     //
        {-15000.0, 0},   //
        {17000.0, 16},   // outside the grid, not clamped
        {-20000.0, -3},  // t = -2.5 rounds away from zero
        {-16999.0, -1},  //
        {1e300, std::numeric_limits<std::int32_t>::max()},
        {-1e300, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
    };
    // The capture shows that none of these positions, not even infinity, writes a record.
    LogCapture log;
    for (const IndexCase& c : indices) {
        SCOPED_TRACE(c.position_A);
        EXPECT_EQ(map.getIndexPositionX(c.position_A), c.expected);
        EXPECT_EQ(map.getIndexPositionY(c.position_A), c.expected);
    }
    EXPECT_EQ(log.text(), "");
}

TEST(MapParameters, InitialisationCorrectsReversedRangesAndCounts) {
    MapParameters map;
    map.scanFinished = true;
    LogCapture log;
    // X is given as 100 to -100 and is swapped. 0 positions X and -4 positions Y are each raised
    // to 1, and scanFinished is reset.
    map.initMapParameters(2, 100.0, -100.0, 0, 5.0, 5.0, -4);
    EXPECT_EQ(map.type, 2);
    EXPECT_FALSE(map.scanFinished);
    EXPECT_EQ(map.xStart_A, -100.0);
    EXPECT_EQ(map.xEnd_A, 100.0);
    EXPECT_EQ(map.numberPositionsX, 1);
    EXPECT_EQ(map.yStart_A, 5.0);
    EXPECT_EQ(map.yEnd_A, 5.0);
    EXPECT_EQ(map.numberPositionsY, 1);
    EXPECT_TRUE(log.contains("The start and end positions X were swapped: -100\t100\n")) << log.text();
    EXPECT_FALSE(log.contains("positions Y were swapped")) << log.text();
    EXPECT_TRUE(log.contains("The number of positions X was set to 1: 1\n")) << log.text();
    EXPECT_TRUE(log.contains("The number of positions Y was set to 1: 1\n")) << log.text();
    // The corrections carry no [s_5] tag, which the error records counted in the next test do
    // carry.
    EXPECT_FALSE(log.contains("[s_5]")) << log.text();

    LogCapture swapY;
    map.initMapParameters(0, 0.0, 1.0, 2, 3.5, -1.25, 2);
    // Y from 3.5 to -1.25 is swapped and logged with the smaller value first.
    EXPECT_TRUE(swapY.contains("The start and end positions Y were swapped: -1.25\t3.5\n")) << swapY.text();
}

TEST(MapParameters, FewerThanTwoPositionsLogEveryRequest) {
    MapParameters map;
    // One position on each axis leaves no step to form. Each request below returns 0, or the start
    // for a position, and logs an error.
    map.initMapParameters(0, -100.0, 100.0, 0, 10.0, 20.0, 1);
    struct Case {
        const char* name;
        double result;
        double expected;
        const char* record;
    };
    LogCapture log;
    // The array is filled after the capture starts, so each call's record lands in it.
    const Case cases[] = {
        {"step X", map.getStepPositionX_A(), 0.0, "The number of positions X is smaller than 2: 1\n"},
        {"step Y", map.getStepPositionY_A(), 0.0, "The number of positions Y is smaller than 2: 1\n"},
        {"index X", static_cast<double>(map.getIndexPositionX(50.0)), 0.0,
         "The number of positions X is smaller than 2: 1\n"},
        {"index Y", static_cast<double>(map.getIndexPositionY(15.0)), 0.0,
         "The number of positions Y is smaller than 2: 1\n"},
        {"position Y 0", map.getPositionY_A(0), 10.0, "The number of positions Y is smaller than 2: 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
        EXPECT_TRUE(log.contains(c.record)) << log.text();
    }
    // Five requests, five error records.
    size_t errors = 0;
    // The search restarts one character past each match, so every tag is counted once.
    for (size_t at = log.text().find("[s_5]"); at != std::string::npos; at = log.text().find("[s_5]", at + 1))
        ++errors;
    EXPECT_EQ(errors, 5u);
}

TEST(MapParameters, ZeroStepOrUnknownPositionGivesIndexZero) {
    MapParameters map;
    // X from 50 to 50 over 8 positions has a step of 0; Y from -100 to 100 over 3 positions has a
    // step of 100.
    map.initMapParameters(0, 50.0, 50.0, 8, -100.0, 100.0, 3);
    LogCapture log;
    EXPECT_EQ(map.getStepPositionX_A(), 0.0);
    EXPECT_EQ(map.getIndexPositionX(50.0), 0);
    EXPECT_EQ(map.getIndexPositionX(1e9), 0);
    EXPECT_TRUE(log.contains("The step between positions X is 0")) << log.text();
    // NaN has no index, so it gives 0 with a record. 100 on Y gives (100 + 100)/100 = 2.
    EXPECT_EQ(map.getIndexPositionY(std::nan("")), 0);
    EXPECT_TRUE(log.contains("The position Y has no index: nan")) << log.text();
    EXPECT_EQ(map.getIndexPositionY(100.0), 2);
}
