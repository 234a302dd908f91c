// REDUCE, sccc and the multiple-valued reduce: sccc against the supercube of
// the complement taken by brute force, REDUCE keeping the function with D on
// random covers, the alternating order, and output parts taken off.
#include <gtest/gtest.h>

#include "cubes/cofactor.h"
#include "covercheck.h"
#include "operators/expand.h"
#include "operators/reduce.h"

namespace {

// The smallest cube holding every point that the table leaves off, as text.
std::string supercubeOfOffPoints(const TruthTable& t) {
    std::vector<int> zero(size_t(t.inputs)), one(size_t(t.inputs)), out(size_t(t.outputs));
    for (uint32_t m = 0; m < (1u << t.inputs); ++m)
        for (int j = 0; j < t.outputs; ++j) {
            if (t.on(m, j)) continue;
            out[size_t(j)] = 1;
            for (int k = 0; k < t.inputs; ++k) ((m >> (t.inputs - 1 - k)) & 1 ? one : zero)[size_t(k)] = 1;
        }
    std::string s;
    for (int k = 0; k < t.inputs; ++k) s += zero[size_t(k)] && one[size_t(k)] ? '-' : zero[size_t(k)] ? '0' : one[size_t(k)] ? '1' : '?';
    s += ' ';
    for (int j = 0; j < t.outputs; ++j) s += out[size_t(j)] ? '1' : '0';
    return s;
}

bool insideSomeCube(CubeC c, const Cover* A) {
    for (int i = 0; i < A->count; ++i)
        if (setpImplies(c, coverCube(A, i))) return true;
    return false;
}

}  // namespace

using ReduceTest = MinTest;

TEST_F(ReduceTest, ScccIsTheSupercubeOfTheComplement) {
    std::mt19937 random(32);
    for (int round = 0; round < 300; ++round) {
        const int inputs = 2 + round % 9, outputs = 1 + round % 3;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* A = randomCover(random, inputs, outputs, 1 + int(random() % 10), 0.6);
        SCOPED_TRACE(coverText(A));
        const std::string expected = supercubeOfOffPoints(coverTable(A));
        Cube c = sccc(cubeListOf(A));
        // No point left off: the empty cube.
        ASSERT_EQ(setpEmpty(c) ? expected.find_first_not_of("? 0") == std::string::npos : cubeText(c) == expected, true)
            << cubeText(c) << " against " << expected;
    }
    // One cube active in a single variable: that variable's missing parts.
    sweep();
    cubeSetup(3, 3);
    EXPECT_EQ(cubeText(sccc(cubeListOf(coverOf({{"---", "101"}})))), "--- 010");
    EXPECT_EQ(cubeText(sccc(cubeListOf(coverOf({{"-1-", "111"}})))), "-0- 111");
}

TEST_F(ReduceTest, RandomCoversKeepTheirFunctionWithD) {
    std::mt19937 random(33);
    int shrunk = 0;
    for (int round = 0; round < 200; ++round) {
        const int inputs = 3 + round % 10, outputs = 1 + round % 3;
        sweep();
        reduceReset();
        cubeSetup(inputs, outputs);
        Cover* F = randomCover(random, inputs, outputs, 3 + int(random() % 16), 0.55);
        Cover* D = randomCover(random, inputs, outputs, int(random() % 4), 0.5);
        Cover* before = coverSave(F);
        SCOPED_TRACE(coverText(F) + "D\n" + coverText(D));
        const TruthTable wanted = coverTable(F);
        for (int turn = 0; turn < 3; ++turn) {
            Cover* G = reduce(coverSave(F), D);
            ASSERT_TRUE(tableImplies(wanted, coverTable(G, D))) << "turn " << turn;
            for (int i = 0; i < G->count; ++i) {
                ASSERT_TRUE(insideSomeCube(coverCube(G, i), before));
                ASSERT_FALSE(testFlag(coverCube(G, i), PRIME));
                bool kept = false;
                for (int j = 0; j < before->count && !kept; ++j) kept = setpEqual(coverCube(G, i), coverCube(before, j));
                shrunk += !kept;
            }
            // No cube of the result is covered by the others and D: those
            // reduce to nothing and leave.
            for (int i = 0; i < G->count; ++i) {
                Cover* others = coverNew(G->count, cubeInfo.size);
                for (int j = 0; j < G->count; ++j)
                    if (j != i) others = coverAddCube(others, coverCube(G, j));
                Cover* one = coverAddCube(coverNew(1, cubeInfo.size), coverCube(G, i));
                ASSERT_FALSE(tableImplies(coverTable(one), coverTable(others, D)));
            }
            F = G;
        }
    }
    EXPECT_GT(shrunk, 0);
}

TEST_F(ReduceTest, OrderAlternatesBetweenDistanceAndWeight) {
    cubeSetup(4, 1);
    // Pairwise disjoint cubes reduce to themselves, so the result shows the
    // order of the turn: by distance to the largest cube "1---", the cubes
    // at distance 1 come before "0011" (distance 2), whatever their weight.
    auto make = [] { return coverOf({{"0011", "1"}, {"1---", "1"}, {"01--", "1"}, {"0000", "1"}, {"0010", "1"}}); };
    const std::string byDistance = coverText(sortReduce(make()));
    const std::string byWeight = coverText(miniSort(make(), orderDescending));
    ASSERT_NE(byDistance, byWeight);
    reduceReset();
    Cover* D = coverNew(1, cubeInfo.size);
    EXPECT_EQ(coverText(reduce(make(), D)), byDistance);
    EXPECT_EQ(coverText(reduce(make(), D)), byWeight);
    EXPECT_EQ(coverText(reduce(make(), D)), byDistance);
    EXPECT_EQ(sortReduce(coverNew(1, cubeInfo.size))->count, 0);
}

TEST_F(ReduceTest, ACubeShrinksToWhatOnlyItCovers) {
    reduceReset();
    cubeSetup(3, 1);
    // "0--" (the larger, first) keeps only "00-", the part "01-" leaves it;
    // "01-" meets no other cube of F or D and stays.
    Cover* G = reduce(coverOf({{"0--", "1"}, {"01-", "1"}}), coverOf({{"1--", "1"}}));
    EXPECT_EQ(coverText(G), "00- 1\n01- 1\n");
    // A cube covered by D reduces to nothing and leaves; the later cube
    // sees the earlier one reduced already.
    EXPECT_EQ(coverText(reduce(coverOf({{"00-", "1"}, {"1--", "1"}}), coverOf({{"0--", "1"}}))), "1-- 1\n");
    EXPECT_EQ(coverText(reduce(coverOf({{"0--", "1"}, {"00-", "1"}}), coverNew(1, cubeInfo.size))), "01- 1\n00- 1\n");
}

TEST_F(ReduceTest, MultipleValuedReduceTakesOffOutputParts) {
    struct Case {
        std::initializer_list<std::pair<std::string, std::string>> F;
        std::string expected;
    };
    const Case cases[] = {
        // Output 0 is covered by the larger cube: the smaller keeps output 1.
        {{{"0-", "11"}, {"--", "10"}}, "0- 01\n-- 10\n"},
        // Two equal cubes on output 0: the second loses it and its last part.
        {{{"0-", "11"}, {"0-", "10"}}, "0- 11\n"},
        // Nothing to take off.
        {{{"0-", "10"}, {"1-", "01"}}, "0- 10\n1- 01\n"},
    };
    for (const Case& c : cases) {
        sweep();
        cubeSetup(2, 2);
        Cover* F = coverOf(c.F);
        EXPECT_EQ(coverText(mvReduce(F, coverNew(1, cubeInfo.size))), c.expected);
    }
    std::mt19937 random(34);
    for (int round = 0; round < 150; ++round) {
        const int inputs = 3 + round % 8, outputs = 2 + round % 3;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* F = randomCover(random, inputs, outputs, 3 + int(random() % 14), 0.55);
        Cover* D = randomCover(random, inputs, outputs, int(random() % 3), 0.5);
        Cover* before = coverSave(F);
        SCOPED_TRACE(coverText(F) + "D\n" + coverText(D));
        Cover* G = mvReduce(F, D);
        ASSERT_TRUE(tableImplies(coverTable(before), coverTable(G, D)));
        for (int i = 0; i < G->count; ++i) ASSERT_TRUE(insideSomeCube(coverCube(G, i), before));
    }
}
