// The worker's time-slice messages: at most one queued, each slice told once, a failed post made good
// by the next slice. A worker thread and a main thread share one here, as in the graphical program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "viewlogic/SliceMessages.h"

namespace {

// One step of the two threads, in the order they come.
enum class Step {
    kSlice,      // the worker finishes a slice; `value` 1 when it is to post, else 0
    kPostFails,  // the post just asked for fails
    kTake,       // the main window handles a message; `value` the slices it takes
    kReset,      // a run starts
};

struct Sequence {
    const char* name;
    std::vector<std::pair<Step, std::uint32_t>> steps;
};

TEST(SliceMessages, PostsOnlyWhenNoQueuedMessageWillTakeTheSlice) {
    const Sequence sequences[] = {
        {"slices merge until the message is handled",
         {{Step::kSlice, 1},
          {Step::kSlice, 0},
          {Step::kSlice, 0},
          {Step::kTake, 3},
          {Step::kSlice, 1},
          {Step::kTake, 1}}},
        {"a message handled twice takes nothing the second time",
         {{Step::kSlice, 1}, {Step::kTake, 1}, {Step::kTake, 0}, {Step::kSlice, 1}, {Step::kTake, 1}}},
        {"a failed post is made good by the next slice, which tells of both",
         {{Step::kSlice, 1}, {Step::kPostFails, 0}, {Step::kSlice, 1}, {Step::kSlice, 0}, {Step::kTake, 3}}},
        {"posts fail while the window is gone, and the next run posts again",
         {{Step::kSlice, 1},
          {Step::kPostFails, 0},
          {Step::kSlice, 1},
          {Step::kPostFails, 0},
          {Step::kReset, 0},
          {Step::kSlice, 1},
          {Step::kTake, 1}}},
        {"a run stopped with its message unhandled: the next run starts from none",
         {{Step::kSlice, 1},
          {Step::kSlice, 0},
          {Step::kReset, 0},
          {Step::kTake, 0},
          {Step::kSlice, 1},
          {Step::kTake, 1}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        SliceMessages messages;
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const auto [step, value] = sequence.steps[i];
            switch (step) {
                case Step::kSlice:
                    EXPECT_EQ(messages.sliceFinished(), value != 0);
                    break;
                case Step::kPostFails:
                    messages.postFailed();
                    break;
                case Step::kTake:
                    EXPECT_EQ(messages.take(), value);
                    break;
                case Step::kReset:
                    messages.reset();
                    break;
            }
        }
    }
}

// A worker thread finishes slices as fast as it can and posts into a queue; the main thread takes a
// message from the queue, then the slices. However the two interleave, the queue never holds more
// than one message, and the messages tell of every slice once, the last slice before the worker's
// next message (the run's tail) is posted.
TEST(SliceMessages, TwoThreadsLoseNoSliceAndQueueAtMostOneMessage) {
    constexpr std::uint32_t kSlices = 200000;
    SliceMessages messages;
    std::mutex mutex;
    std::deque<bool> queue;  // true: the tail, posted after the last slice
    std::size_t longestQueue = 0;
    const auto post = [&](bool tail) {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(tail);
        if (!tail) longestQueue = std::max(longestQueue, queue.size());
    };
    std::thread worker([&] {
        for (std::uint32_t i = 0; i < kSlices; ++i)
            if (messages.sliceFinished()) post(false);
        post(true);
    });
    std::uint32_t taken = 0;
    std::uint32_t messagesHandled = 0;
    std::uint32_t takenBeforeTheTail = 0;
    for (bool tailSeen = false; !tailSeen;) {
        bool tail = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (queue.empty()) continue;
            tail = queue.front();
            queue.pop_front();
        }
        if (tail) {
            takenBeforeTheTail = taken;
            tailSeen = true;
        } else {
            ++messagesHandled;
            taken += messages.take();
        }
    }
    worker.join();
    EXPECT_EQ(takenBeforeTheTail, kSlices);
    EXPECT_EQ(messages.take(), 0u);
    EXPECT_EQ(longestQueue, 1u);
    EXPECT_GE(messagesHandled, 1u);
    EXPECT_LE(messagesHandled, kSlices);
}

}  // namespace
