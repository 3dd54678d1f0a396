#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Platform.h"

namespace {

// Sizes below, at and above one large block: each block comes back zero-filled, aligned for any
// type and writable to its last byte, and is released without disturbing the others.
TEST(Platform, LargeBlocksAreZeroedWritableAndReleasable) {
    const std::size_t sizes[] = {1, 4096, platform::kLargeBlockBytes, platform::kLargeBlockBytes + 1,
                                 3 * platform::kLargeBlockBytes - 8};
    void* blocks[sizeof(sizes) / sizeof(sizes[0])] = {};
    for (std::size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
        SCOPED_TRACE(sizes[i]);
        unsigned char* block = static_cast<unsigned char*>(platform::allocateLargeBlock(sizes[i]));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[sizes[i] / 2], 0);
        EXPECT_EQ(block[sizes[i] - 1], 0);
        std::memset(block, int(i + 1), sizes[i]);
        blocks[i] = block;
    }
    for (std::size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
        const unsigned char* block = static_cast<const unsigned char*>(blocks[i]);
        EXPECT_EQ(block[0], i + 1);
        EXPECT_EQ(block[sizes[i] - 1], i + 1);
        platform::releaseLargeBlock(blocks[i], sizes[i]);
    }
    EXPECT_EQ(platform::allocateLargeBlock(0), nullptr);
    platform::releaseLargeBlock(nullptr, 0);
}

}  // namespace
