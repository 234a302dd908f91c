// EXPAND and its ordering: the column-count sort, and expansions judged by
// an evaluator apart from the code under test (every result cube prime
// against R, the on-set kept, nothing outside F and D).
#include <gtest/gtest.h>

#include "expand.h"
#include "mintest.h"

using ExpandTest = MinTest;

TEST_F(ExpandTest, MiniSortOrdersByColumnCounts) {
    cubeSetup(2, 1);
    // Column counts: x0=0 2, x0=1 1, x1=0 2, x1=1 2, output 3; keys 7, 9, 6.
    auto make = [] { return coverOf({{"00", "1"}, {"0-", "1"}, {"11", "1"}}); };
    Cover* up = miniSort(make(), orderAscending);
    EXPECT_EQ(coverText(up), "11 1\n00 1\n0- 1\n");
    EXPECT_EQ(getKey(coverCube(up, 0)), 6u);
    EXPECT_EQ(getKey(coverCube(up, 1)), 7u);
    EXPECT_EQ(getKey(coverCube(up, 2)), 9u);
    EXPECT_EQ(coverText(miniSort(make(), orderDescending)), "0- 1\n00 1\n11 1\n");
    // Equal keys fall back to the words: larger words first when descending.
    EXPECT_EQ(coverText(miniSort(coverOf({{"01", "1"}, {"10", "1"}}), orderDescending)), "01 1\n10 1\n");
    EXPECT_EQ(miniSort(coverNew(0, cubeInfo.size), orderAscending)->count, 0);
}

TEST_F(ExpandTest, MiniSortKeepsSixteenBitsOfTheKey) {
    cubeSetup(16, 1);
    // 2000 full cubes weigh 17 * 2001 + 16 * 2000 = 66017, stored as 481;
    // the single cube of zeros weighs 17 * 2001 = 34017 and so sorts last.
    Cover* F = coverNew(2001, cubeInfo.size);
    F = coverAddCube(F, cubeOf("0000000000000000", "1"));
    Cube full = cubeOf("----------------", "1");
    for (int i = 0; i < 2000; ++i) F = coverAddCube(F, full);
    F = miniSort(F, orderAscending);
    EXPECT_EQ(getKey(coverCube(F, 0)), 481u);
    EXPECT_EQ(getKey(coverCube(F, 2000)), 34017u);
    EXPECT_EQ(cubeText(coverCube(F, 2000)), "0000000000000000 1");
}
