// What the system says about this process, on the real system: freed heap
// memory goes back to it when the program asks.
#include "platform/process_stats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Many small blocks, all freed but the newest: the newest keeps the heap's
// top in use, so the allocator's own trimming after a free cannot reach the
// pages below it, and they stay the process's until it asks to give them back.
TEST(ProcessStatsTest, FreedHeapPagesGoBackWhenAsked) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the allocator keeps no freed pages to give back here";
#else
    constexpr int kBlocks = 200'000;
    constexpr int kBlockBytes = 512;
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<char*>(std::malloc(kBlockBytes));
        std::memset(block, 1, kBlockBytes);
        blocks.push_back(block);
    }
    for (int i = 0; i < kBlocks - 1; ++i) std::free(blocks[i]);
    const long freed = processPrivateMemory().dirtyKb;
    releaseFreedHeapMemory();
    const long released = processPrivateMemory().dirtyKb;
    // About 100 MB were freed; most of it must leave the process.
    EXPECT_GT(freed - released, 60 * 1024) << freed << " kB before, " << released << " kB after";
    EXPECT_EQ(blocks.back()[kBlockBytes - 1], 1) << "the block in use keeps what it holds";
    std::free(blocks.back());
#endif
}
