// The run control's decisions that need no window: the stop point and what Continue may run to, the
// slice counts, the finish that comes twice and the pause before a batch entry. The Wine tests of the
// main window drive the same decisions through its windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "viewlogic/RunControl.h"

namespace {

constexpr std::uint32_t kMaximumCount = std::numeric_limits<std::uint32_t>::max();

TEST(RunControl, ARunEndsWithTheElectronsItSimulated) {
    struct Case {
        const char* name;
        std::uint32_t request;
        std::uint32_t simulated;
        std::uint32_t resultCount;
        std::uint32_t remembered;
    };
    const Case cases[] = {
        {"whole run", 1000, 1000, 1000, 0},
        {"stopped after 2", 1000, 2, 2, 1000},
        {"stopped before the first electron", 1000, 0, 0, 1000},
        {"stopped one short", 1000, 999, 999, 1000},
        {"Stop with the last electron in flight", 1, 1, 1, 0},
        {"largest request, stopped", kMaximumCount, 7, 7, kMaximumCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunControl::RunEnd end = RunControl::endRun(c.request, c.simulated);
        EXPECT_EQ(end.resultCount, c.resultCount);
        EXPECT_EQ(end.rememberedTotal, c.remembered);
    }
}

TEST(RunControl, ContinueTakesOnlyAFinishedRunThatIsShortOfItsRequest) {
    struct Case {
        const char* name;
        bool finished;
        std::uint32_t remembered;
        std::uint32_t simulated;
        std::uint32_t request;
        bool expected;
    };
    const Case cases[] = {
        {"stopped and finished", true, 3000, 2, 3000, true},
        {"still post-processing", false, 3000, 2, 3000, false},
        {"whole run", true, 0, 3000, 3000, false},
        {"forgotten by a read", true, 0, 2, 3000, false},
        {"request lowered to what was simulated", true, 3000, 2, 2, false},
        {"request lowered below what was simulated", true, 3000, 5, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunControl::canContinue(c.finished, c.remembered, c.simulated, c.request), c.expected);
    }
}

TEST(RunControl, ANewRequestOfAStoppedRunIsWhatContinueRunsTo) {
    EXPECT_EQ(RunControl::rememberNewRequest(4000, 6000, 2), 6000u);  // more
    EXPECT_EQ(RunControl::rememberNewRequest(4000, 100, 2), 100u);    // less, still more than simulated
    EXPECT_EQ(RunControl::rememberNewRequest(4000, 2, 2), 0u);        // what was simulated: whole
    EXPECT_EQ(RunControl::rememberNewRequest(4000, 1, 2), 0u);        // below it
    EXPECT_EQ(RunControl::rememberNewRequest(0, 6000, 2), 0u);        // no stopped run to continue
}

TEST(RunControl, SlicesCoverEveryElectron) {
    EXPECT_EQ(RunControl::countSlices(1000, 10), 100);
    EXPECT_EQ(RunControl::countSlices(1001, 10), 101);
    EXPECT_EQ(RunControl::countSlices(0, 10), 0);
    EXPECT_EQ(RunControl::countSlices(7, 0), 7);  // a slice holds at least one electron
    EXPECT_EQ(RunControl::countSlices(7, -3), 7);
    EXPECT_EQ(RunControl::countSlices(kMaximumCount, 100), 42949673);
    EXPECT_EQ(RunControl::countSlices(kMaximumCount, 1), std::numeric_limits<std::int32_t>::max());
}

TEST(RunControl, TheSliceSizeStaysWithinItsLimits) {
    RunControl control;
    EXPECT_EQ(control.getElectronsPerTimeSlice(), 10);
    for (const auto& [asked, kept] : {std::pair{1, 1}, {100, 100}, {0, 1}, {-5, 1}, {101, 100}, {37, 37}}) {
        control.setElectronsPerTimeSlice(asked);
        EXPECT_EQ(control.getElectronsPerTimeSlice(), kept) << asked;
    }
}

TEST(RunControl, OnlyTheFirstFinishOfAStartedRunEndsIt) {
    RunControl control;
    // Before any run, a finish (one left from nothing) ends nothing.
    EXPECT_FALSE(control.isFinishAwaited());
    EXPECT_FALSE(control.takeFinish(true));

    control.runStarted();
    EXPECT_TRUE(control.isFinishAwaited());
    // A message that comes before the worker has finished is not the finish.
    EXPECT_FALSE(control.takeFinish(false));
    EXPECT_TRUE(control.isFinishAwaited());
    // The refresh finds the worker finished first; the queued message after it changes nothing.
    EXPECT_TRUE(control.takeFinish(true));
    EXPECT_FALSE(control.isFinishAwaited());
    EXPECT_FALSE(control.takeFinish(true));

    // A continuation awaits its own finish.
    control.runStarted();
    EXPECT_TRUE(control.takeFinish(true));
    EXPECT_FALSE(control.takeFinish(true));
}

TEST(RunControl, ThePauseBeforeABatchEntryEndsOnce) {
    RunControl control;
    EXPECT_TRUE(control.mayBeginBatch(false));
    EXPECT_FALSE(control.mayBeginBatch(true));  // a run in progress
    // Nothing pending: the timer's message or a Stop starts no run and ends no batch.
    EXPECT_FALSE(control.endPause());

    control.pauseBegun();
    EXPECT_TRUE(control.isPausePending());
    EXPECT_FALSE(control.mayBeginBatch(false));  // the entry's settings are read for the run to come
    // Stop (or closing) ends it; the timer's message that was already queued then finds none.
    EXPECT_TRUE(control.endPause());
    EXPECT_FALSE(control.isPausePending());
    EXPECT_FALSE(control.endPause());
    EXPECT_TRUE(control.mayBeginBatch(false));
}

}  // namespace
