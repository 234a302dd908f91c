// EXPAND and its ordering: the column-count sort, the steps of one cube's
// expansion on small fixtures, and expansions of random covers judged by the
// evaluator of truth.h: every result cube prime against the off-set, the
// on-set kept, nothing outside F and D.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "benchfiles.h"
#include "cubes/complement.h"
#include "covercheck.h"
#include "operators/expand.h"
#include "mintest.h"
#include "cubes/pla.h"
#include "loop/plafile.h"
#include "primecheck.h"
#include "testfiles.h"

namespace {

std::string rows(const Cover* A) {
    std::string s;
    for (int i = 0; A && i < A->count; ++i) s += cubePrint(coverCube(A, i)) + "\n";
    return s;
}

// The judgement of one expansion: every cube of E lies inside F and D and
// gets out of them by raising any one part it lacks (an input part only, with
// outputsFixed); every on-set point of F is in E or D.
void checkExpansion(const Cover* F, const Cover* D, const Cover* E, bool outputsFixed) {
    const TruthTable care = coverTable(F, D), on = coverTable(F), got = coverTable(E, D);
    const int parts = care.inputs + (outputsFixed ? 0 : care.outputs);
    for (int i = 0; i < E->count; ++i) {
        const std::string row = cubePrint(coverCube(E, i));
        SCOPED_TRACE(row);
        ASSERT_TRUE(rowInside(care, row));
        for (int k = 0; k < parts; ++k) {
            const std::string raised = rowRaised(row, care.inputs, k);
            EXPECT_TRUE(raised == row || !rowInside(care, raised)) << "part " << k << " can be raised";
        }
    }
    EXPECT_TRUE(tableImplies(on, got));
}

}  // namespace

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

TEST_F(ExpandTest, ExpansionsOfRandomCoversArePrimeAndKeepTheFunction) {
    std::mt19937 random(2903);
    for (int round = 0; round < 60; ++round) {
        const bool wide = round % 10 == 9;
        const int inputs = wide ? 16 : 3 + round % 6, outputs = 1 + round % 3;
        const bool nonsparse = round % 4 == 1;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* F = randomCover(random, inputs, outputs, wide ? 10 : 2 + round % 11, wide ? 0.3 : 0.5);
        Cover* D = round % 3 ? coverNew(1, cubeInfo.size) : randomCover(random, inputs, outputs, 2, 0.6);
        SCOPED_TRACE(rows(F) + "D\n" + rows(D));
        Cover* R = complement(cubeListOf(F, D));
        Cover* E = expand(coverSave(F), R, false, nonsparse);
        checkExpansion(F, D, E, nonsparse);
        for (int i = 0; i < E->count; ++i) EXPECT_TRUE(testFlag(coverCube(E, i), PRIME));
        if (nonsparse) {
            // Each cube keeps the outputs of a cube of F that it holds.
            for (int i = 0; i < E->count; ++i) {
                const std::string e = cubeText(coverCube(E, i));
                bool found = false;
                for (int j = 0; j < F->count && !found; ++j)
                    found = setpImplies(coverCube(F, j), coverCube(E, i)) &&
                            cubeText(coverCube(F, j)).substr(size_t(inputs)) == e.substr(size_t(inputs));
                EXPECT_TRUE(found) << e;
            }
        }
    }
}

// Inputs that every cube leaves open change no choice of EXPAND: the same
// covers with 30 such inputs appended, or put in front of the others (the
// binary parts then in three words, the cubes' own parts in the last two),
// expand to the same cubes, with those inputs still open.
TEST_F(ExpandTest, OpenInputsAddedChangeNoExpansion) {
    std::mt19937 random(3307);
    const std::string open(30, '-');
    enum Where { none, after, before };
    for (int round = 0; round < 30; ++round) {
        const int inputs = 3 + round % 6, outputs = 1 + round % 4;
        const bool nonsparse = round % 4 == 1;
        std::vector<std::pair<std::string, std::string>> f, d;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* F0 = randomCover(random, inputs, outputs, 2 + round % 11, 0.5);
        Cover* D0 = round % 3 ? coverNew(1, cubeInfo.size) : randomCover(random, inputs, outputs, 2, 0.6);
        for (int i = 0; i < F0->count; ++i) {
            const std::string t = cubeText(coverCube(F0, i));
            f.emplace_back(t.substr(0, size_t(inputs)), t.substr(size_t(inputs) + 1));
        }
        for (int i = 0; i < D0->count; ++i) {
            const std::string t = cubeText(coverCube(D0, i));
            d.emplace_back(t.substr(0, size_t(inputs)), t.substr(size_t(inputs) + 1));
        }
        std::string texts[3];
        for (const Where where : {none, after, before}) {
            sweep();
            cubeSetup(inputs + (where == none ? 0 : 30), outputs);
            auto padded = [&](const std::string& i) { return where == none ? i : where == after ? i + open : open + i; };
            Cover* F = coverNew(1, cubeInfo.size);
            Cover* D = coverNew(1, cubeInfo.size);
            for (auto& [i, o] : f) F = coverAddCube(F, cubeOf(padded(i), o));
            for (auto& [i, o] : d) D = coverAddCube(D, cubeOf(padded(i), o));
            Cover* R = complement(cubeListOf(F, D));
            Cover* E = expand(F, R, false, nonsparse);
            const size_t at = where == before ? 0 : size_t(inputs);
            for (int i = 0; i < E->count; ++i) {
                std::string t = cubeText(coverCube(E, i));
                if (where != none) {
                    EXPECT_EQ(t.substr(at, 30), open);
                    t.erase(at, 30);
                }
                texts[where] += t + "\n";
            }
        }
        EXPECT_EQ(texts[after], texts[none]) << "round " << round << ", appended";
        EXPECT_EQ(texts[before], texts[none]) << "round " << round << ", in front";
    }
}

TEST_F(ExpandTest, HandCovers) {
    struct Case {
        const char* name;
        int inputs, outputs;
        std::vector<std::pair<std::string, std::string>> F, R;
        bool gaspMode, nonsparse;
        const char* result;
    };
    const Case cases[] = {
        // 111 (the smallest key) grows to 11-; 000 grows to 00- and covers 001.
        {"covered cubes leave F", 3, 1, {{"000", "1"}, {"001", "1"}, {"111", "1"}}, {{"01-", "1"}, {"10-", "1"}},
         false, false, "11- 1\n00- 1\n"},
        // In gasp mode every cube is expanded, and only 000, which covered 001, stays.
        {"gasp mode keeps the expansions that covered others", 3, 1,
         {{"000", "1"}, {"001", "1"}, {"111", "1"}}, {{"01-", "1"}, {"10-", "1"}}, true, false, "00- 1\n"},
        {"gasp mode with nothing to cover keeps nothing", 2, 1, {{"00", "1"}, {"11", "1"}},
         {{"01", "1"}, {"10", "1"}}, true, false, ""},
        // Both outputs are free to take: without nonsparse the cube takes the
        // second output, with it only its input literals go.
        {"outputs raised", 2, 2, {{"00", "10"}}, {{"1-", "11"}}, false, false, "0- 11\n"},
        {"nonsparse raises no output", 2, 2, {{"00", "10"}}, {{"1-", "11"}}, false, true, "0- 10\n"},
        {"an empty on-set", 2, 1, {}, {{"1-", "1"}}, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sweep();
        cubeSetup(c.inputs, c.outputs);
        Cover* F = coverOf(c.F);
        Cover* R = coverOf(c.R);
        EXPECT_EQ(rows(expand(F, R, c.gaspMode, c.nonsparse)), c.result);
    }
}

TEST_F(ExpandTest, ACubeMeetingTheOffSetIsFatal) {
    cubeSetup(2, 1);
    Cover* F = coverOf({{"0-", "1"}});
    Cover* R = coverOf({{"00", "1"}});
    EXPECT_NE(fatalOutput([&] { expand(F, R, false, false); }).find("[1010vm]"), std::string::npos);
}

TEST_F(ExpandTest, SelectFeasibleScoresThenSizesThenOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> F, R;  // F after the cube 000 being expanded
        const char* chosen;
    };
    const Case cases[] = {
        {"a full tie: the earlier", {"110", "011"}, {}, "110 1"},
        {"equal scores: fewer parts", {"11-", "011"}, {}, "011 1"},
        {"the most candidates inside", {"110", "11-", "1--"}, {}, "1-- 1"},
        {"000 with 110 would meet 100", {"110", "011"}, {"100"}, "011 1"},
        {"nothing feasible", {"110"}, {"100"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sweep();
        cubeSetup(3, 1);
        Cover* F = coverOf({{"000", "1"}});
        for (auto& i : c.F) F = coverAddCube(F, cubeOf(i, "1"));
        Cover* R = coverNew(2, cubeInfo.size);
        for (auto& i : c.R) R = coverAddCube(R, cubeOf(i, "1"));
        expander.onSet = F;
        expander.offSet = R;
        Cube p = coverCube(F, 0);
        expandSetup(p);
        CubeC chosen = selectFeasible(p);
        EXPECT_EQ(chosen ? cubeText(chosen) : "", c.chosen);
    }
}

TEST_F(ExpandTest, CoveringLowerFallsBackAboveAThousandRows) {
    // p = 00 with output 0 against off-set cubes 11 with outputs 1 to 40:
    // each gives a row of x0=1, x1=1 and its 40 outputs, 40 unravelled rows.
    // 25 of them make 1000 rows and the covering lowers x0=1 alone; 26 make
    // 1001, and p gains the first free part (no on-set cube is left).
    for (int cubes : {25, 26}) {
        SCOPED_TRACE(cubes);
        sweep();
        cubeSetup(2, 41);
        const std::string one(1, '1'), rest(40, '1');
        Cover* F = coverOf({{"00", one + std::string(40, '0')}});
        Cover* R = coverNew(cubes, cubeInfo.size);
        for (int i = 0; i < cubes; ++i) R = coverAddCube(R, cubeOf("11", "0" + rest));
        expander = ExpandState{};
        expander.onSet = F;
        expander.offSet = R;
        Cube p = coverCube(F, 0);
        expandSetup(p);
        coveringLower(p);
        if (cubes == 25) {
            EXPECT_EQ(cubeText(p), "0- " + std::string(41, '1'));
            EXPECT_TRUE(setpEmpty(cubeInfo.temp[7]));
        } else {
            EXPECT_EQ(cubeText(p), "-0 1" + std::string(40, '0'));
        }
    }
}

TEST_F(ExpandTest, GaspModeStopsWhenNothingIsCoveredOrFeasible) {
    // 000 against 11-: nothing to lower or raise at once, no cube to grow
    // into. In gasp mode the expansion stops there; otherwise the covering
    // lowers x0=1 and raises the rest.
    for (bool gasp : {true, false}) {
        SCOPED_TRACE(gasp);
        sweep();
        cubeSetup(3, 1);
        Cover* F = coverOf({{"000", "1"}});
        Cover* R = coverOf({{"11-", "1"}});
        expander = ExpandState{};
        expander.gaspMode = gasp;
        expander.onSet = F;
        expander.offSet = R;
        Cube p = coverCube(F, 0);
        expandCube(p);
        EXPECT_EQ(cubeText(p), gasp ? "000 1" : "0-- 1");
        EXPECT_FALSE(testFlag(p, RELESSEN));
    }
}

// One test per bench file of at most 16 inputs: F and D as read, R derived,
// F expanded and judged against the file's own rows.
class BenchExpandTest : public MinTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BenchExpandTest, EveryCubeIsPrimeAndTheFunctionKept) {
    if (GetParam().empty()) GTEST_SKIP() << "no PLA files in " << VORN_BENCH_PLA_DIR;
    std::string error;
    Pla* pla = plaReadText(readFile(GetParam()), true, &error);
    ASSERT_NE(pla, nullptr) << error;
    Cover* E = expand(coverSave(pla->F), pla->R, false, false);
    EXPECT_LE(E->count, pla->F->count);
    checkExpansion(pla->F, pla->D, E, false);
}

INSTANTIATE_TEST_SUITE_P(Bench, BenchExpandTest, ::testing::ValuesIn(smallBenchFiles()), benchTestName);

TEST_F(ExpandTest, AllPrimesOfCubesAreEveryPrimeContainingThem) {
    std::mt19937 random(4106);
    // The printed row c lies inside the printed row p: '-' holds any input,
    // an output '1' of p any output of c.
    auto within = [](const std::string& c, const std::string& p) {
        const size_t blank = c.find(' ');
        for (size_t k = 0; k < c.size(); ++k)
            if (p[k] != c[k] && !(k < blank && p[k] == '-') && !(k > blank && p[k] == '1')) return false;
        return true;
    };
    for (int round = 0; round < 24; ++round) {
        const int inputs = round % 8 == 7 ? 8 : 2 + round % 5, outputs = 1 + round % 2;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* F = randomCover(random, inputs, outputs, 1 + round % 5, 0.3);
        Cover* D = round % 3 == 2 ? randomCover(random, inputs, outputs, 1, 0.5) : coverNew(1, cubeInfo.size);
        const std::vector<std::string> primes = allPrimes(coverTable(F, D));
        Cover* R = complement(cubeListOf(F, D));
        for (int i = 0; i < F->count; ++i) {
            const std::string c = cubeText(coverCube(F, i));
            SCOPED_TRACE(c);
            std::set<std::string> expected, got;
            for (const std::string& p : primes)
                if (within(c, p)) expected.insert(p);
            Cover* one = coverAddCube(coverNew(1, cubeInfo.size), coverCube(F, i));
            Cover* all = allPrimesOfCubes(one, R);
            for (int k = 0; k < all->count; ++k) got.insert(cubeText(coverCube(all, k)));
            EXPECT_EQ(got, expected);
            EXPECT_EQ(size_t(all->count), got.size()) << "a prime twice";
        }
    }
}

TEST_F(ExpandTest, LargestFirstExpansionsCoverTheOnSetWithPrimes) {
    std::mt19937 random(4110);
    for (int round = 0; round < 30; ++round) {
        const int inputs = 3 + round % 5, outputs = 1 + round % 2;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* F = randomCover(random, inputs, outputs, 2 + round % 8, 0.4);
        Cover* D = round % 3 == 1 ? randomCover(random, inputs, outputs, 1, 0.5) : coverNew(1, cubeInfo.size);
        SCOPED_TRACE(rows(F) + "D\n" + rows(D));
        Cover* R = complement(cubeListOf(F, D));
        {
            SCOPED_TRACE("largest first");
            checkExpansion(F, D, expandLargestFirst(coverSave(F), R), false);
        }
        {
            SCOPED_TRACE("reduced largest first");
            checkExpansion(F, D, expandReducedLargestFirst(coverSave(F), D, R), false);
        }
    }
}
