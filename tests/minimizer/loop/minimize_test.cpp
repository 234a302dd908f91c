// The minimization levels over PLAs read through the Berkeley seam: random
// covers with don't-cares keep their function at every level (brute force),
// the edge cases of each level, the verification and the consistency report.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "covercheck.h"
#include "primecheck.h"
#include "loop/minimize.h"
#include "loop/minloop.h"
#include "loop/plafile.h"
#include "loop/verify.h"


class LevelTest : public MinTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelTest, RandomCoversKeepTheirFunction) {
    const int level = GetParam();
    std::mt19937 random(40 + level);
    for (int round = 0; round < 60; ++round) {
        const int inputs = 3 + round % 9, outputs = 1 + round % 3;
        sweep();
        const std::string text = randomPla(random, inputs, outputs, 3 + int(random() % 14));
        SCOPED_TRACE(text);
        Pla* pla = readPla(text);
        Cover* Fold = coverSave(pla->F);
        minimize(pla, level);
        ASSERT_TRUE(tableImplies(coverTable(Fold), coverTable(pla->F, pla->D)));
        ASSERT_TRUE(tableImplies(coverTable(pla->F), coverTable(Fold, pla->D)));
        if (level == 3) {
            ASSERT_LE(pla->F->count, Fold->count);
        }
        ASSERT_EQ(errCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTest, ::testing::Values(2, 3, 4));

using MinimizeTest = MinTest;

// A benchmark file read into a fresh run (blocks swept, run state reset);
// null, with the reader's message as a test failure, when it is not read.
Pla* readFresh(const std::string& path) {
    sweep();
    minResetRun();
    std::string error;
    Pla* pla = plaReadPath(path, true, &error);
    EXPECT_NE(pla, nullptr) << error;
    return pla;
}

TEST_F(MinimizeTest, EdgeCasesOfTheLevels) {
    // Always true: one cube, every input free.
    Pla* pla = readPla(".i 2\n.o 1\n0- 1\n1- 1\n.e\n");
    minimize(pla, 2);
    EXPECT_EQ(coverText(pla->F), "-- 1\n");
    // One term: nothing to raise.
    sweep();
    pla = readPla(".i 3\n.o 1\n01- 1\n.e\n");
    minimize(pla, 3);
    EXPECT_EQ(coverText(pla->F), "01- 1\n");
    // Level 3 raises what F and D allow and drops what becomes covered.
    sweep();
    pla = readPla(".i 3\n.o 1\n011 1\n010 1\n00- -\n.e\n");
    minimize(pla, 3);
    EXPECT_EQ(coverText(pla->F), "0-- 1\n");
    // An empty on-set stays empty at every level; 0 and 1 change nothing.
    for (int level : {0, 1, 2, 3, 4}) {
        sweep();
        pla = readPla(".i 2\n.o 1\n01 -\n.e\n");
        minimize(pla, level);
        EXPECT_EQ(pla->F->count, 0) << level;
    }
    sweep();
    pla = readPla(".i 2\n.o 1\n01 1\n.e\n");
    std::string out = fatalOutput([&] { minimize(pla, 5); });
    EXPECT_NE(out.find("[1021vm] program error:  unknown minimization level\n"), std::string::npos) << out;
}

TEST_F(MinimizeTest, CostCountsLiteralsAndPrimes) {
    cubeSetup(3, 2);
    Cover* F = coverOf({{"01-", "11"}, {"---", "10"}, {"1-0", "01"}});
    setFlag(coverCube(F, 1), PRIME);
    const CoverCost c = coverCost(F);
    EXPECT_EQ(c.cubes, 3);
    EXPECT_EQ(c.inLits, 4);
    EXPECT_EQ(c.outLits, 4);
    EXPECT_EQ(c.primes, 1);
    // Equal costs: cubes and both literal counts; the primes do not count.
    struct Case {
        CoverCost other;
        bool equal;
    } cases[] = {
        {{3, 4, 4, 0}, true}, {{2, 4, 4, 1}, false}, {{3, 5, 4, 1}, false}, {{3, 4, 3, 1}, false},
        {{3, 3, 5, 1}, false},  // the same literal sum
    };
    for (const Case& k : cases) EXPECT_EQ(costEqual(c, k.other), k.equal) << k.other.cubes << k.other.inLits;
}

TEST_F(MinimizeTest, VerificationAndConsistency) {
    Pla* pla = readPla(".i 3\n.o 1\n01- 1\n1-1 1\n000 -\n.e\n");
    // Inside F and D both ways: no report.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(verify(coverOf({{"01-", "1"}, {"1-1", "1"}, {"000", "1"}}), pla->F, pla->D));
    // A cube outside (1032), a cube missing (1033), each reported once.
    EXPECT_TRUE(verify(coverOf({{"01-", "1"}, {"11-", "1"}, {"10-", "1"}}), pla->F, pla->D));
    EXPECT_TRUE(verify(coverOf({{"011", "1"}}), pla->F, pla->D));
    checkConsistency(pla);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "[1032vm] program error:  \n[1033vm] program error:  \n"
              "[1024vm] program error:  \n[1026vm] program error:  \n[1028vm] program error:  \n"
              "[1030vm] program error:  \n");
    // Covers that meet and leave a gap: the other code of each pair.
    pla->D = coverOf({{"01-", "1"}});
    pla->R = coverOf({{"1--", "1"}});
    ::testing::internal::CaptureStdout();
    checkConsistency(pla);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[1025vm] program error:  \n[1027vm] program error:  \n[1028vm] program error:  \n"
              "[1031vm] program error:  \n");
    errReset();
}

TEST_F(MinimizeTest, ACorruptedResultEndsThePassWith1009) {
    for (int level : {3, 4}) {
        sweep();
        Pla* pla = readPla(".i 3\n.o 1\n01- 1\n1-1 1\n.e\n");
        minTestCorrupt = [](Pla* p) { p->F = coverAddCube(p->F, cubeOf("000", "1")); };
        const std::string out = fatalOutput([&] { minimize(pla, level); });
        minTestCorrupt = nullptr;
        const std::string consistency = level == 4 ? "[1024vm] program error:  \n[1026vm] program error:  \n"
                                                     "[1028vm] program error:  \n[1030vm] program error:  \n"
                                                   : "";
        EXPECT_EQ(out, "[1032vm] program error:  \n" + consistency + "[1009vm] program error:  verification\n")
            << level;
    }
}

TEST_F(MinimizeTest, BothLoopsKeepTheFunctionOfSmallBenchFiles) {
    for (const char* name : {"dc1", "dekoder", "inc", "m1", "newcpla2", "dk27", "alu2", "max46"}) {
        const std::string path = std::string(VORN_BENCH_PLA_DIR) + "/examples/" + name;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
        for (bool measured : {false, true}) {
            SCOPED_TRACE(std::string(name) + (measured ? " loop" : " part"));
            Pla* pla = readFresh(path);
            ASSERT_NE(pla, nullptr);
            Cover* Fold = coverSave(pla->F);
            pla->F = measured ? espressoLoopMeasured(pla->F, pla->D, pla->R) : espressoLoop(pla->F, pla->D, pla->R);
            ASSERT_TRUE(tableImplies(coverTable(Fold), coverTable(pla->F, pla->D)));
            ASSERT_TRUE(tableImplies(coverTable(pla->F), coverTable(Fold, pla->D)));
        }
    }
}

// pope.rom (a benchmark cover, 64 cubes): the loop pass M runs ends with 65
// cubes, so the cover as read stands there (through espressoLoop and level
// 4); the measured loop gets below it and keeps its own.
TEST_F(MinimizeTest, NoLevelMakesACoverDearerThanTheOneRead) {
    const std::string path = std::string(VORN_BENCH_PLA_DIR) + "/examples/pope.rom";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    for (int how : {0, 1, 2}) {
        SCOPED_TRACE(how);
        Pla* pla = readFresh(path);
        ASSERT_NE(pla, nullptr);
        Cover* Fold = coverSave(pla->F);
        const CoverCost in = coverCost(Fold);
        if (how == 2) minimize(pla, 4);
        else pla->F = how ? espressoLoopMeasured(pla->F, pla->D, pla->R) : espressoLoop(pla->F, pla->D, pla->R);
        const CoverCost out = coverCost(pla->F);
        EXPECT_LE(out.cubes, in.cubes);
        if (out.cubes == in.cubes) {
            EXPECT_LE(out.inLits + out.outLits, in.inLits + in.outLits);
        }
        ASSERT_TRUE(tableImplies(coverTable(Fold), coverTable(pla->F, pla->D)));
        ASSERT_TRUE(tableImplies(coverTable(pla->F), coverTable(Fold, pla->D)));
        EXPECT_EQ(errCount(), 0);
    }
}

TEST_F(MinimizeTest, TheSuperGaspKeepsTheFunctionAndAddsOnlyPrimes) {
    std::mt19937 random(4109);
    for (int round = 0; round < 40; ++round) {
        const int inputs = 3 + round % 6, outputs = 1 + round % 3;
        sweep();
        minResetRun();
        const std::string text = randomPla(random, inputs, outputs, 4 + int(random() % 12));
        SCOPED_TRACE(text);
        Pla* pla = readPla(text);
        Cover* Fold = coverSave(pla->F);
        const TruthTable care = coverTable(Fold, pla->D);
        // The loop with the step switched on.
        loopSettings.superGasp = true;
        Cover* F = espressoLoop(coverSave(pla->F), pla->D, pla->R);
        minLoopReset();
        ASSERT_TRUE(tableImplies(coverTable(Fold), coverTable(F, pla->D)));
        ASSERT_TRUE(tableImplies(coverTable(F), care));
        // The step alone on the cover as read: what it brings in is prime.
        std::set<std::string> before;
        for (int i = 0; i < Fold->count; ++i) before.insert(cubeText(coverCube(Fold, i)));
        Cover* S = superGasp(coverSave(Fold), pla->D, pla->R);
        ASSERT_TRUE(tableImplies(coverTable(Fold), coverTable(S, pla->D)));
        for (int i = 0; i < S->count; ++i) {
            const std::string row = cubeText(coverCube(S, i));
            if (!before.count(row)) {
                EXPECT_TRUE(rowPrime(care, row)) << row;
            }
        }
        ASSERT_EQ(errCount(), 0);
    }
    // Every run starts with the switch off.
    loopSettings.superGasp = true;
    sweep();
    Pla* pla = readPla(".i 2\n.o 1\n01 1\n.e\n");
    minimize(pla, 4);
    EXPECT_FALSE(loopSettings.superGasp);
}
