// TAUTOLOGY and the covered test: random covers with one to three output
// parts judged by brute force, and the decisions the method takes before any
// split (full row, independent components).
#include <gtest/gtest.h>

#include "cubes/cofactor.h"
#include "cubes/complement.h"
#include "covercheck.h"
#include "cubes/tautology.h"

using TautologyTest = MinTest;

TEST_F(TautologyTest, AgreesWithBruteForceOnRandomCovers) {
    std::mt19937 random(29);
    int yes = 0, no = 0;
    for (int round = 0; round < 300; ++round) {
        const int inputs = 2 + round % 11, outputs = 1 + round % 3;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* A = randomCover(random, inputs, outputs, 2 + int(random() % 14), 0.6);
        if (round % 3 == 0) {
            // A cover and its complement fill the space; losing a cube mostly
            // breaks that.
            A = coverAppend(A, complement(cubeListOf(A)));
            if (round % 2) coverRemoveCube(A, int(random() % unsigned(A->count)));
        }
        SCOPED_TRACE(coverText(A));
        const bool expected = tableFull(coverTable(A));
        ASSERT_EQ(tautology(cubeListOf(A)), expected);
        (expected ? yes : no) += 1;
    }
    EXPECT_GT(yes, 30);
    EXPECT_GT(no, 30);
}

TEST_F(TautologyTest, CubeIsCoveredAgreesWithBruteForce) {
    std::mt19937 random(30);
    for (int round = 0; round < 200; ++round) {
        const int inputs = 3 + round % 8, outputs = 1 + round % 3;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* A = randomCover(random, inputs, outputs, 3 + int(random() % 12), 0.5);
        // An equal copy of a cube covers it; the cube itself does not count.
        if (round % 5 == 0) A = coverAddCube(A, setSave(coverCube(A, 0)));
        CubeList* T = cubeListOf(A);
        for (int i = 0; i < A->count; ++i) {
            Cover* others = coverNew(A->count, cubeInfo.size);
            for (int j = 0; j < A->count; ++j)
                if (j != i) others = coverAddCube(others, coverCube(A, j));
            Cover* one = coverAddCube(coverNew(1, cubeInfo.size), coverCube(A, i));
            SCOPED_TRACE(coverText(A) + "cube " + std::to_string(i));
            ASSERT_EQ(cubeIsCovered(T, coverCube(A, i)), tableImplies(coverTable(one), coverTable(others)));
        }
    }
}

TEST_F(TautologyTest, DecisionsBeforeAnySplit) {
    cubeSetup(4, 2);
    // A full row decides at once; so does a ceiling below the full cube.
    EXPECT_TRUE(tautology(cubeListOf(coverOf({{"01--", "11"}, {"----", "11"}}))));
    EXPECT_FALSE(tautology(cubeListOf(coverOf({{"0---", "11"}, {"1---", "10"}}))));
    // Unate in every active variable: no tautology however many cubes.
    EXPECT_FALSE(tautology(cubeListOf(coverOf({{"0---", "11"}, {"-0--", "11"}, {"--0-", "11"}}))));
    // One active variable, both halves present.
    EXPECT_TRUE(tautology(cubeListOf(coverOf({{"0---", "11"}, {"1---", "11"}}))));
    // Outputs count as a variable: each output needs its own cover.
    EXPECT_TRUE(tautology(cubeListOf(coverOf({{"----", "10"}, {"0---", "01"}, {"1---", "01"}}))));
    EXPECT_FALSE(tautology(cubeListOf(coverOf({{"----", "10"}, {"0---", "01"}, {"10--", "01"}}))));
    EXPECT_FALSE(tautology(cubeListNew(0)));
}

TEST_F(TautologyTest, IndependentComponentsAreTriedApart) {
    cubeSetup(4, 1);
    struct Case {
        std::initializer_list<std::pair<std::string, std::string>> cubes;
        int expected;
    };
    const Case cases[] = {
        // {00, 11} on the first pair is no tautology; the second pair's is.
        {{{"00--", "1"}, {"11--", "1"}, {"--0-", "1"}, {"--1-", "1"}}, 1},
        {{{"00--", "1"}, {"11--", "1"}, {"--00", "1"}, {"--11", "1"}}, 0},
        // Every cube shares a variable with the chain from the largest: open.
        {{{"00--", "1"}, {"1-0-", "1"}, {"--11", "1"}, {"-1-0", "1"}}, -1},
    };
    for (const Case& c : cases) {
        Cover* A = coverOf(c.cubes);
        SCOPED_TRACE(coverText(A));
        EXPECT_EQ(componentTautology(cubeListOf(A)), c.expected);
        EXPECT_EQ(tautology(cubeListOf(A)), c.expected == 1 || (c.expected < 0 && tableFull(coverTable(A))));
    }
}
