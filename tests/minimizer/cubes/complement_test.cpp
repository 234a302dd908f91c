// Cofactors, the column analysis, COMPLEMENT, sharp and unravel: the special
// cases of each on small lists, and the complement of random covers judged
// minterm by minterm by the evaluator of truth.h.
#include <gtest/gtest.h>

#include <random>

#include "cubes/cofactor.h"
#include "cubes/complement.h"
#include "mintest.h"
#include "cubes/pla.h"
#include "cubes/sharp.h"
#include "truth.h"
#include "cubes/unravel.h"

namespace {

std::string rows(const Cover* A) {
    std::string s;
    for (int i = 0; A && i < A->count; ++i) s += cubePrint(coverCube(A, i)) + "\n";
    return s;
}

TruthTable tableOf(const Cover* A, int inputs, int outputs) {
    TruthTable t(inputs, outputs);
    t.addText(rows(A), "1");
    return t;
}

}  // namespace

using ComplementTest = MinTest;

TEST_F(ComplementTest, SpecialCasesOfTheComplement) {
    cubeSetup(3, 1);
    EXPECT_EQ(rows(complement(cubeListNew(0))), "--- 1\n");  // no cube: the full cube
    EXPECT_EQ(rows(complement(cubeListOf(coverOf({{"01-", "1"}})))), "1-- 1\n-0- 1\n");
    EXPECT_EQ(complement(cubeListOf(coverOf({{"01-", "1"}, {"---", "1"}})))->count, 0);  // a full row
    // The only active variable is binate: the cubes fill the space.
    EXPECT_EQ(complement(cubeListOf(coverOf({{"0--", "1"}, {"1--", "1"}})))->count, 0);
    // A ceiling below the full cube: its complement joins the result.
    Cover* R = complement(cubeListOf(coverOf({{"00-", "1"}, {"01-", "1"}})));
    EXPECT_EQ(rows(R), "1-- 1\n");
    // The merge raises each half's cubes by the other half's part of the
    // splitting variable where they fit: every cube of the result is as
    // large as the cover allows (-1-0, not -110). The same cover with its
    // third input inverted needs the lift of the other half (-1-0, not -100).
    cubeSetup(4, 1);
    EXPECT_EQ(rows(complement(cubeListOf(coverOf({{"00--", "1"}, {"-00-", "1"}, {"0-11", "1"}})))),
              "-10- 1\n-1-0 1\n1-1- 1\n");
    EXPECT_EQ(rows(complement(cubeListOf(coverOf({{"00--", "1"}, {"-01-", "1"}, {"0-01", "1"}})))),
              "-1-0 1\n1-0- 1\n-11- 1\n");
}

TEST_F(ComplementTest, ComplementsOfRandomCoversAreExact) {
    std::mt19937 random(1234);
    const char in[] = "01--";
    for (int round = 0; round < 40; ++round) {
        const int inputs = 3 + round % 5, outputs = 1 + round % 3;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* F = coverNew(4, cubeInfo.size);
        Cover* D = coverNew(4, cubeInfo.size);
        const int cubes = 1 + int(random() % 12);
        for (int c = 0; c < cubes; ++c) {
            std::string i, o;
            for (int k = 0; k < inputs; ++k) i += in[random() % 4];
            for (int k = 0; k < outputs; ++k) o += random() % 2 ? '1' : '0';
            if (o.find('1') == std::string::npos) o[0] = '1';
            if (c % 4 == 3) D = coverAddCube(D, cubeOf(i, o));
            else F = coverAddCube(F, cubeOf(i, o));
        }
        SCOPED_TRACE(rows(F) + "D\n" + rows(D));
        Cover* R = complement(cubeListOf(F, D));
        TruthTable fd = tableOf(F, inputs, outputs), r = tableOf(R, inputs, outputs);
        fd.addText(rows(D), "1");
        for (uint32_t m = 0; m < (1u << inputs); ++m)
            for (int j = 0; j < outputs; ++j) ASSERT_NE(fd.on(m, j), r.on(m, j)) << m << " " << j;
    }
}

// Covers of many cubes, so that the merges of the halves lift whole covers
// into each other (many cubes on each side), over one to three data words.
TEST_F(ComplementTest, ComplementsOfLargerCoversAreExact) {
    std::mt19937 random(5081);
    struct Shape { int inputs, outputs, cubes; };
    const Shape shapes[] = {{10, 2, 60}, {12, 5, 120}, {9, 40, 90}, {17, 3, 150}};
    for (const Shape& k : shapes) {
        sweep();
        cubeSetup(k.inputs, k.outputs);
        Cover* F = coverNew(k.cubes, cubeInfo.size);
        std::uniform_real_distribution<double> u(0, 1);
        for (int c = 0; c < k.cubes; ++c) {
            std::string i, o;
            for (int n = 0; n < k.inputs; ++n) i += u(random) < 0.55 ? '-' : random() % 2 ? '1' : '0';
            for (int n = 0; n < k.outputs; ++n) o += random() % 3 ? '0' : '1';
            if (o.find('1') == std::string::npos) o[random() % size_t(k.outputs)] = '1';
            F = coverAddCube(F, cubeOf(i, o));
        }
        SCOPED_TRACE(std::to_string(k.inputs) + " inputs, " + std::to_string(k.outputs) + " outputs");
        Cover* R = complement(cubeListOf(F));
        TruthTable f = tableOf(F, k.inputs, k.outputs), r = tableOf(R, k.inputs, k.outputs);
        for (uint32_t m = 0; m < (1u << k.inputs); ++m)
            for (int j = 0; j < k.outputs; ++j) ASSERT_NE(f.on(m, j), r.on(m, j)) << m << " " << j;
    }
}

TEST_F(ComplementTest, CofactorsAndColumnAnalysis) {
    cubeSetup(3, 1);
    Cover* A = coverOf({{"0--", "1"}, {"0--", "1"}, {"1-1", "1"}});
    CubeList* T = cubeListOf(A);
    // The cube itself is skipped, an equal one is not; a disjoint one is dropped.
    CubeList* C = cofactor(T, coverCube(A, 0));
    ASSERT_EQ(cubeListCount(C), 1);
    EXPECT_EQ(C->cubes[0], coverCube(A, 1));
    EXPECT_EQ(cubePrint(C->cof), "1?? 0");
    // scofactor on the output's parts of a cube full elsewhere.
    Cube c = cubeOf("---", "1");
    EXPECT_EQ(cubeListCount(scofactor(T, c, 3)), 3);

    struct Case { std::vector<std::pair<std::string, std::string>> cubes; int best, active, unate; };
    const Case cases[] = {
        {{{"0--", "1"}, {"-1-", "1"}}, 0, 2, 2},              // a full tie: the earlier variable
        {{{"0--", "1"}, {"0-1", "1"}, {"-1-", "1"}}, 0, 3, 3},  // more zeros wins
        {{{"0-0", "1"}, {"1-0", "1"}, {"--1", "1"}}, 2, 2, 0},  // two binate: more zeros wins
        {{{"---", "1"}}, 0, 0, 0},                             // nothing active: variable 0
        {{{"-0-", "1"}, {"--1", "1"}}, 1, 2, 2},              // variable 0 inactive: the next tie
        {{{"-0-", "1"}, {"--1", "1"}, {"--1", "1"}}, 2, 2, 2},  // more zeros wins after an inactive one
    };
    for (const Case& k : cases) {
        Cover* B = coverNew(3, cubeInfo.size);
        for (auto& [i, o] : k.cubes) B = coverAddCube(B, cubeOf(i, o));
        columnAnalysis(cubeListOf(B));
        EXPECT_EQ(cubeInfo.bestVar, k.best);
        EXPECT_EQ(cubeInfo.varsActive, k.active);
        EXPECT_EQ(cubeInfo.varsUnate, k.unate);
    }
}

TEST_F(ComplementTest, SplitsOfAVariable) {
    cubeSetup(1, 3);
    // A variable of three free parts: one part left, two right.
    CubeList* T = cubeListOf(coverOf({{"-", "100"}, {"-", "010"}, {"-", "001"}}));
    columnAnalysis(T);
    ASSERT_EQ(cubeInfo.bestVar, 1);
    Cube cl = cubeNew(), cr = cubeNew();
    EXPECT_EQ(binateSplit(T, cl, cr), 1);
    EXPECT_EQ(cubePrint(cl), "- 100");
    EXPECT_EQ(cubePrint(cr), "- 011");
    // Unate: one part j of the variable with the most zeros.
    cubeSetup(3, 1);
    T = cubeListOf(coverOf({{"0--", "1"}, {"01-", "1"}}));
    columnAnalysis(T);
    EXPECT_EQ(unateSplit(T, cl = cubeNew(), cr = cubeNew()), 0);
    EXPECT_EQ(cubePrint(cl), "0-- 1");
    EXPECT_EQ(cubePrint(cr), "1-- 1");
}

TEST_F(ComplementTest, SharpAndIntersection) {
    cubeSetup(3, 1);
    EXPECT_EQ(rows(sharp(cubeOf("0--", "1"), cubeOf("1--", "1"))), "0-- 1\n");  // disjoint: the first cube
    EXPECT_EQ(rows(sharp(cubeOf("---", "1"), cubeOf("01-", "1"))), "1-- 1\n-0- 1\n");
    Cover* none = coverNew(0, cubeInfo.size);
    EXPECT_EQ(rows(cubeSharpCover(cubeOf("-1-", "1"), none)), "-1- 1\n");
    EXPECT_EQ(rows(coverIntersect(coverOf({{"0--", "1"}, {"-1-", "1"}}), coverOf({{"--1", "1"}, {"1--", "1"}}))),
              "11- 1\n0-1 1\n-11 1\n");

    // The full cube sharp a cover is that cover's complement, made of primes.
    cubeSetup(5, 2);
    Cover* B = coverOf({{"01---", "10"}, {"1-1-0", "11"}, {"--01-", "01"}, {"0---1", "01"}});
    Cover* S = cubeSharpCover(cubeInfo.fullSet, B);
    TruthTable b = tableOf(B, 5, 2), s = tableOf(S, 5, 2);
    for (uint32_t m = 0; m < 32; ++m)
        for (int j = 0; j < 2; ++j) ASSERT_NE(b.on(m, j), s.on(m, j)) << m << " " << j;
    for (int i = 0; i < S->count; ++i)
        for (int k = 0; k < S->count; ++k)
            if (i != k) {
                EXPECT_FALSE(setpImplies(coverCube(S, i), coverCube(S, k))) << rows(S);
            }
}

TEST_F(ComplementTest, UnravelSplitsPartsInOrder) {
    cubeSetup(2, 3);
    EXPECT_EQ(rows(unravel(coverOf({{"-0", "111"}}), 2)), "-0 100\n-0 010\n-0 001\n");
    // From variable 0: the first variable varies slowest; single parts stay.
    EXPECT_EQ(rows(unravel(coverOf({{"-0", "011"}, {"10", "100"}}), 0)),
              "00 010\n00 001\n10 010\n10 001\n10 100\n");
}

TEST_F(ComplementTest, InternalErrorsOfDirectCalls) {
    cubeSetup(24, 1);
    std::string out = fatalOutput([] { unravel(coverOf({{"------------------------", "1"}}), 0); });
    EXPECT_NE(out.find("[1008vm] program error:  \n"), std::string::npos) << out;
    sweep();
    cubeSetup(3, 1);
    out = fatalOutput([] { largestCube(cubeListNew(0)); });
    EXPECT_NE(out.find("[1005vm] program error:  \n"), std::string::npos) << out;
    sweep();
    cubeSetup(3, 1);
    out = fatalOutput([] {
        CubeList* T = cubeListOf(coverOf({{"---", "1"}}));
        columnAnalysis(T);
        unateSplit(T, cubeNew(), cubeNew());
    });
    EXPECT_NE(out.find("[1004vm] program error:  \n"), std::string::npos) << out;
    sweep();
    cubeSetup(3, 1);
    Pla* pla = plaNew(3);
    out = fatalOutput([&] { plaDeriveCovers(pla); });
    EXPECT_NE(out.find("[1007vm] program error:  \n"), std::string::npos) << out;
}
