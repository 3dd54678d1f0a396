#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "results/TrajectoryPointBuffer.h"

namespace {

stcPoint pointNumber(int i) {
    return {static_cast<double>(i), -0.5 * i, 2.0 * i};
}

// Records one trajectory of `n` points (start, n - 2 collisions, end); false when it was skipped.
bool recordTrajectory(TrajectoryPointBuffer& buffer, int n, int first = 0) {
    if (!buffer.startTrajectory(pointNumber(first))) return false;
    for (int i = 1; i < n - 1; ++i) buffer.addPoint(pointNumber(first + i));
    buffer.finishTrajectory(pointNumber(first + n - 1));
    return true;
}

void expectPoints(const TrajectoryPointBuffer& buffer, int n, int first = 0) {
    ASSERT_EQ(buffer.getPointCount(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(buffer.getPoints()[i], pointNumber(first + i)) << i;
}

}  // namespace

TEST(TrajectoryPointBuffer, StartsDisabledWithRoomForTenThousandPoints) {
    TrajectoryPointBuffer buffer;
    EXPECT_FALSE(buffer.isEnabled());
    EXPECT_FALSE(buffer.isTrajectoryReady());
    EXPECT_FALSE(buffer.isHeldForDisplay());
    EXPECT_EQ(buffer.getCapacityHint(), 10000);
    EXPECT_EQ(buffer.getCapacity(), 10000);
    EXPECT_EQ(buffer.getPointCount(), 0);
    // Nothing is recorded while disabled.
    EXPECT_FALSE(buffer.startTrajectory(pointNumber(0)));
    EXPECT_EQ(buffer.getPointCount(), 0);
}

TEST(TrajectoryPointBuffer, HandsEachTrajectoryToTheDisplayOnce) {
    TrajectoryPointBuffer buffer;
    buffer.setEnabled(true);
    EXPECT_FALSE(buffer.takeForDisplay());
    ASSERT_TRUE(recordTrajectory(buffer, 1000));
    EXPECT_TRUE(buffer.isTrajectoryReady());
    EXPECT_TRUE(buffer.isHeldForDisplay());
    EXPECT_EQ(buffer.getCapacityHint(), 1100);

    // While the display holds it, whole trajectories go unrecorded.
    ASSERT_TRUE(buffer.takeForDisplay());
    EXPECT_FALSE(recordTrajectory(buffer, 50, 7));
    expectPoints(buffer, 1000);
    buffer.releaseForDisplay();
    EXPECT_FALSE(buffer.takeForDisplay());  // already taken

    // The next one after the release is recorded from its start.
    ASSERT_TRUE(buffer.startTrajectory(pointNumber(3)));
    EXPECT_FALSE(buffer.isTrajectoryReady());
    EXPECT_FALSE(buffer.takeForDisplay());
    buffer.addPoint(pointNumber(4));
    buffer.finishTrajectory(pointNumber(5));
    ASSERT_TRUE(buffer.takeForDisplay());
    expectPoints(buffer, 3, 3);
    EXPECT_EQ(buffer.getCapacityHint(), 3);
}

TEST(TrajectoryPointBuffer, GrowthKeepsEveryPoint) {
    struct Case {
        const char* name;
        int before;  // a previous trajectory's length, which sets the capacity hint
        int points;
    };
    const Case cases[] = {
        {"LongFirstTrajectory", 0, 25001},
        // A short trajectory lowers the hint far below the capacity in hand; the growth must still
        // make room.
        {"AfterShortTrajectory", 3, 10001},
        {"AfterOnePointHint", 1, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrajectoryPointBuffer buffer;
        buffer.setEnabled(true);
        if (c.before > 0) {
            ASSERT_TRUE(buffer.startTrajectory(pointNumber(0)));
            for (int i = 1; i < c.before; ++i) buffer.addPoint(pointNumber(i));
            buffer.finishTrajectory(pointNumber(c.before));
            buffer.releaseForDisplay();
        }
        ASSERT_TRUE(recordTrajectory(buffer, c.points));
        expectPoints(buffer, c.points);
        EXPECT_GE(buffer.getCapacity(), c.points);
        EXPECT_EQ(buffer.getCapacityHint(), static_cast<int>(c.points * 1.1));
    }
}

TEST(TrajectoryPointBuffer, GrowDoublesTheHintAndKeepsTheContents) {
    TrajectoryPointBuffer buffer;
    buffer.setEnabled(true);
    ASSERT_TRUE(buffer.startTrajectory(pointNumber(0)));
    buffer.addPoint(pointNumber(1));
    ASSERT_TRUE(buffer.grow());
    EXPECT_EQ(buffer.getCapacityHint(), 20000);
    EXPECT_EQ(buffer.getCapacity(), 20000);
    expectPoints(buffer, 2);
}

// The display thread copies every trajectory it is handed while the simulation keeps recording;
// each copy must be one whole trajectory. Run under the thread sanitizer this also checks the
// hand-over for races.
TEST(TrajectoryPointBuffer, DisplayThreadSeesOnlyWholeTrajectories) {
    TrajectoryPointBuffer buffer;
    buffer.setEnabled(true);
    std::atomic<bool> done{false};
    std::vector<int> bad;
    int taken = 0;
    std::thread display([&] {
        std::vector<stcPoint> copy;
        while (!done.load(std::memory_order_acquire) || buffer.takeForDisplay()) {
            if (!buffer.takeForDisplay()) continue;
            const stcVec<stcPoint>& points = buffer.getPoints();
            copy.assign(points.begin(), points.end());
            buffer.releaseForDisplay();
            ++taken;
            // Trajectory k has k + 2 points starting at point k.
            const int k = static_cast<int>(copy.front().x);
            if (static_cast<int>(copy.size()) != k + 2) bad.push_back(k);
            for (std::size_t i = 0; i < copy.size(); ++i)
                if (copy[i] != pointNumber(k + static_cast<int>(i))) bad.push_back(k);
        }
    });
    int recorded = 0;
    for (int k = 0; k < 3000; ++k) recorded += recordTrajectory(buffer, k + 2, k) ? 1 : 0;
    done.store(true, std::memory_order_release);
    display.join();
    EXPECT_TRUE(bad.empty()) << bad.size() << " torn copies, first " << (bad.empty() ? -1 : bad.front());
    EXPECT_GT(recorded, 0);
    EXPECT_LE(taken, recorded);
}
