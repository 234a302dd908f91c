// MemNodes: slots are taken lowest first and reused after a free or the
// sweep, both tables grow at the 257th and 513th slot, only registry blocks
// are freed, and every allocation ticks the progress first.
#include <cstdlib>
#include <ctime>
#include <vector>

#include "mintest.h"

// A heap that cannot serve a request answers null here, as a real one does,
// instead of stopping the test.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

std::time_t now = 0;
std::time_t testClock() { return now; }

class MemNodes : public MinTest {
protected:
    void TearDown() override {
        MinTest::TearDown();
        errSetClock(nullptr);
    }
};

TEST_F(MemNodes, TablesGrowAtThe257thAnd513thSlot) {
    EXPECT_EQ(memCapacity(), 256);
    std::vector<void*> blocks;
    const struct {
        int allocations;  // in all, without frees
        int capacity;
    } steps[] = {{255, 256}, {256, 256}, {257, 513}, {512, 513}, {513, 769}, {600, 769}};
    for (const auto& s : steps) {
        while (int(blocks.size()) < s.allocations) blocks.push_back(memAlloc(8));
        EXPECT_EQ(memNodeCount(), s.allocations);
        EXPECT_EQ(memCapacity(), s.capacity) << s.allocations;
    }
    EXPECT_EQ(memBlocksHeld(), 600);
    // The sweep returns every block; the slots stay and are taken from 0 again.
    memFreeAll();
    EXPECT_EQ(memBlocksHeld(), 0);
    EXPECT_EQ(memNodeCount(), 600);
    EXPECT_EQ(memCapacity(), 769);
    memAlloc(16);
    memAlloc(16);
    EXPECT_EQ(memNodeCount(), 600) << "the sweep's slots are reused, none is added";
    EXPECT_EQ(memBlocksHeld(), 2);
}

TEST_F(MemNodes, FreedSlotsAreReusedLowestFirst) {
    void* a = memAlloc(4);
    void* b = memAlloc(4);
    void* c = memAlloc(4);
    memFree(b);
    memFree(a);
    EXPECT_EQ(memBlocksHeld(), 1);
    memAlloc(4);  // slot 0
    memAlloc(4);  // slot 1
    EXPECT_EQ(memNodeCount(), 3);
    memAlloc(4);  // a new slot
    EXPECT_EQ(memNodeCount(), 4);
    memFree(c);
    memFree(c);   // a second free of the same block finds nothing
    memFree(nullptr);
    EXPECT_EQ(memBlocksHeld(), 3);
}

TEST_F(MemNodes, OnlyRegistryBlocksAreFreed) {
    void* foreign = std::malloc(32);
    memAlloc(8);
    memFree(foreign);
    EXPECT_EQ(memBlocksHeld(), 1);
    memFreeAll();
    // Still ours to use and to free: the registry left it alone.
    static_cast<char*>(foreign)[31] = 1;
    std::free(foreign);
}

TEST_F(MemNodes, BlocksAreZeroFilledAndArraysGiveTheirCount) {
    int capacity = 0;
    auto* words = static_cast<uint32_t*>(memAllocArray(10, 4, &capacity, "cover"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(capacity, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(words[i], 0u);
    capacity = -1;
    EXPECT_EQ(memAllocArray(0, 4, &capacity, "cover"), nullptr);
    EXPECT_EQ(capacity, 0);
}

TEST_F(MemNodes, EveryAllocationTicksFirstSizeZeroIncluded) {
    now = 1000;
    errSetClock(testClock);
    errProgressStart();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(memAlloc(0), nullptr);   // 0 seconds: no mark
    now = 1005;
    EXPECT_EQ(memAlloc(-3), nullptr);  // 5 seconds: still none
    now = 1006;
    EXPECT_EQ(memAlloc(0), nullptr);   // more than 5: a mark, and none
    EXPECT_NE(memAlloc(8), nullptr);   // the tick moved on: no second mark
    now = 1012;
    memAlloc(8);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "._");
    EXPECT_EQ(memBlocksHeld(), 2);
    EXPECT_EQ(memNodeCount(), 2) << "a size of 0 or less takes no slot";
}

TEST_F(MemNodes, AHeapWithoutRoomIsFatalWithTheArea) {
    const std::string out = fatalOutput([] { memAlloc(long(1) << 60, "multiple output min"); });
    EXPECT_EQ(out, "[0004vm] out of memory:  multiple output min\n");
    EXPECT_EQ(memBlocksHeld(), 0);
    errProgressStart();
    memAlloc(8);
    EXPECT_EQ(memNodeCount(), 1) << "the slot of the failed block is free again";
}

}  // namespace
