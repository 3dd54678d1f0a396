#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "RelaxedAtomic.h"

TEST(RelaxedAtomic, ReadsAndWritesLikeThePlainValue) {
    RelaxedAtomic<std::uint32_t> count;
    EXPECT_EQ(count, 0u);
    ++count;
    count += 4u;
    EXPECT_EQ(count.load(), 5u);
    RelaxedAtomic<std::uint32_t> copy = count;
    count = 9u;
    EXPECT_EQ(copy, 5u);
    copy = count;
    EXPECT_EQ(copy, 9u);

    RelaxedAtomic<double> depth = 2.0;
    depth.raiseTo(1.0);
    EXPECT_EQ(depth, 2.0);
    depth.raiseTo(3.5);
    EXPECT_EQ(depth, 3.5);
}

// One writer counts while another thread reads: the reader sees only values that were written, in
// increasing order, and the writer's total is exact.
TEST(RelaxedAtomic, SingleWriterWithAConcurrentReader) {
    RelaxedAtomic<std::uint32_t> count;
    constexpr std::uint32_t kTotal = 200000;
    std::thread writer([&] {
        for (std::uint32_t i = 0; i < kTotal; ++i) ++count;
    });
    std::uint32_t last = 0;
    bool ordered = true;
    while (last < kTotal) {
        const std::uint32_t now = count;
        ordered = ordered && now >= last;
        last = now;
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(count, kTotal);
}
