// IRREDUNDANT judged by brute force on random covers with don't-cares: what
// stays covers F outside D, and no cube that stays is covered by the others
// and D. Also the choice between equal cubes and the rows of the table.
#include <gtest/gtest.h>

#include "cubes/cofactor.h"
#include "covercheck.h"
#include "operators/irredundant.h"

namespace {

// F without cube i.
Cover* without(const Cover* F, int i) {
    Cover* R = coverNew(F->count, cubeInfo.size);
    for (int j = 0; j < F->count; ++j)
        if (j != i) R = coverAddCube(R, coverCube(F, j));
    return R;
}

bool sameCubes(CubeC a, CubeC b) {
    for (int w = 1; w <= setLoop(cubeInfo.fullSet); ++w)
        if (a[w] != b[w]) return false;
    return true;
}

}  // namespace

using IrredundantTest = MinTest;

TEST_F(IrredundantTest, RandomCoversStayCoveredAndBecomeIrredundant) {
    std::mt19937 random(31);
    int removed = 0;
    for (int round = 0; round < 250; ++round) {
        const int inputs = 3 + round % 10, outputs = 1 + round % 3;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* F = randomCover(random, inputs, outputs, 4 + int(random() % 20), 0.55);
        Cover* D = randomCover(random, inputs, outputs, int(random() % 4), 0.5);
        Cover* before = coverSave(F);
        SCOPED_TRACE(coverText(F) + "D\n" + coverText(D));
        const TruthTable wanted = coverTable(F);
        Cover* G = irredundant(F, D);
        ASSERT_TRUE(tableImplies(wanted, coverTable(G, D)));
        for (int i = 0; i < G->count; ++i) {
            bool fromF = false;
            for (int j = 0; j < before->count && !fromF; ++j) fromF = sameCubes(coverCube(G, i), coverCube(before, j));
            ASSERT_TRUE(fromF) << "cube " << i << " is not one of F's";
            Cover* one = coverAddCube(coverNew(1, cubeInfo.size), coverCube(G, i));
            ASSERT_FALSE(tableImplies(coverTable(one), coverTable(without(G, i), D))) << "cube " << i << " redundant";
        }
        removed += before->count - G->count;
    }
    EXPECT_GT(removed, 100);
}

TEST_F(IrredundantTest, EqualCubesKeepTheOneTheCoverPicks) {
    cubeSetup(3, 1);
    // Two copies of one cube: both partly redundant, the table has the single
    // row {0, 1}, and the minimum cover takes the lower column, the first.
    Cover* F = coverOf({{"01-", "1"}, {"1--", "1"}, {"01-", "1"}});
    putKey(coverCube(F, 2), 7);  // keys do not decide; they are rewritten
    Cover* G = irredundant(F, coverNew(1, cubeInfo.size));
    EXPECT_EQ(coverText(G), "01- 1\n1-- 1\n");
    // A cube covered by two others that are each needed goes; the cubes
    // covered by D alone go too.
    Cover* H = irredundant(coverOf({{"0-0", "1"}, {"00-", "1"}, {"0-1", "1"}, {"11-", "1"}}),
                           coverOf({{"11-", "1"}}));
    EXPECT_EQ(coverText(H), "0-0 1\n0-1 1\n");
}

TEST_F(IrredundantTest, RowsOfOnePartlyRedundantCube) {
    // A cyclic cover: each of the four cubes covers half of its region with
    // each neighbour; every one is partly redundant and two stay.
    cubeSetup(2, 1);
    Cover* F = coverOf({{"0-", "1"}, {"-1", "1"}, {"1-", "1"}, {"-0", "1"}});
    Cover* G = irredundant(F, coverNew(1, cubeInfo.size));
    EXPECT_EQ(G->count, 2);
    EXPECT_TRUE(tableFull(coverTable(G)));
}
