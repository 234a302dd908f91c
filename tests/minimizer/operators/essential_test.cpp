// ESSENTIAL: hand covers with and without don't-cares, and prime covers of
// random functions whose essential primes are found by enumerating every
// prime of the function, apart from the code under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "cubes/complement.h"
#include "covercheck.h"
#include "operators/essential.h"
#include "operators/expand.h"
#include "mintest.h"
#include "primecheck.h"

namespace {

// Returns the cube texts in cover order, so comparing the vectors also checks the order in which
// essential leaves the cubes.
std::vector<std::string> texts(const Cover* A) {
    std::vector<std::string> v;
    for (int i = 0; i < A->count; ++i) v.push_back(cubeText(coverCube(A, i)));
    return v;
}

}  // namespace

using EssentialTest = MinTest;

TEST_F(EssentialTest, HandCovers) {
    struct Case {
        const char* name;
        int inputs;
        std::vector<std::pair<std::string, std::string>> F, D;
        std::vector<std::string> essential, rest;
    };
    // In the first case, -11 covers 011, which is also in 01-, and 111, which is also in 1-1, so
    // it is alone on no point. In the don't-care case, 00 is the only point 0- holds alone, and it
    // is in D. Two equal cubes share every point, so neither is essential.
    const Case cases[] = {
        {"x'y + xz + yz: the consensus term is not essential", 3, {{"01-", "1"}, {"1-1", "1"}, {"-11", "1"}}, {},
         {"01- 1", "1-1 1"}, {"-11 1"}},
        {"every cube alone on a minterm", 2, {{"0-", "1"}, {"-1", "1"}}, {}, {"0- 1", "-1 1"}, {}},
        {"a don't-care takes the only minterm of its own", 2, {{"0-", "1"}, {"-1", "1"}}, {{"00", "1"}},
         {"-1 1"}, {"0- 1"}},
        {"an equal cube is another record", 2, {{"0-", "1"}, {"0-", "1"}}, {}, {}, {"0- 1", "0- 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sweep();
        cubeSetup(c.inputs, 1);
        Cover* F = coverOf(c.F);
        Cover* D = coverOf(c.D);
        const int dBefore = D->count;
        Cover* E = essential(F, D);
        EXPECT_EQ(texts(E), c.essential);
        EXPECT_EQ(texts(F), c.rest);
        // Essential cubes are appended to D after its old cubes, in the order of E.
        ASSERT_EQ(D->count, dBefore + E->count);
        for (int i = 0; i < E->count; ++i) EXPECT_TRUE(setpEqual(coverCube(D, dBefore + i), coverCube(E, i)));
    }
}

TEST_F(EssentialTest, NonessentialMarksAreSkipped) {
    cubeSetup(2, 1);
    Cover* F = coverOf({{"0-", "1"}, {"-1", "1"}});
    Cover* D = coverNew(1, cubeInfo.size);
    // 0- alone holds 00, so without the mark it would be essential. With the mark it stays in F.
    setFlag(coverCube(F, 0), NONESSEN);
    Cover* E = essential(F, D);
    EXPECT_EQ(texts(E), std::vector<std::string>{"-1 1"});
    EXPECT_EQ(texts(F), std::vector<std::string>{"0- 1"});
}

TEST_F(EssentialTest, EssentialPrimesOfRandomFunctions) {
    std::mt19937 random(4229);
    for (int round = 0; round < 40; ++round) {
        const int inputs = 2 + round % 4, outputs = 1 + round % 2;
        sweep();
        cubeSetup(inputs, outputs);
        Cover* F0 = randomCover(random, inputs, outputs, 2 + round % 7, 0.3);
        Cover* D = round % 3 == 2 ? randomCover(random, inputs, outputs, 1, 0.4) : coverNew(1, cubeInfo.size);
        const TruthTable on = coverTable(F0), dc = coverTable(D), care = coverTable(F0, D);
        // F is the expansion of a copy of F0 against the complement of F0 and D, so each of its
        // cubes is a prime of care.
        Cover* F = expand(coverSave(F0), complement(cubeListOf(F0, D)), false, false);
        Cover* marked = coverSave(F);  // with the marks EXPAND left
        // The marks are cleared so that essential judges every cube here. The copy in marked keeps
        // them for the last check.
        for (int i = 0; i < F->count; ++i) resetFlag(coverCube(F, i), NONESSEN);
        const std::vector<std::string> cover = texts(F), primes = allPrimes(care);
        std::vector<std::set<std::pair<uint32_t, int>>> primePoints;
        for (const std::string& p : primes) {
            auto v = rowPoints(p, inputs);
            primePoints.emplace_back(v.begin(), v.end());
        }
        SCOPED_TRACE(::testing::PrintToString(cover) + " D " + ::testing::PrintToString(texts(D)));
        // A prime of the cover is essential when some point of the on-set
        // outside D lies in no other prime.
        std::vector<std::string> expected, rest;
        for (const std::string& c : cover) {
            bool alone = false;
            for (auto [m, j] : rowPoints(c, inputs)) {
                // A point off the on-set, or in D, needs no cube, so it cannot make a cube
                // essential.
                if (!on.on(m, j) || dc.on(m, j)) continue;
                bool other = false;
                for (size_t k = 0; k < primes.size() && !other; ++k)
                    other = primes[k] != c && primePoints[k].count({m, j});
                alone = alone || !other;
            }
            (alone ? expected : rest).push_back(c);
        }
        // D2 copies D before essential appends the essential cubes to D, so the run on marked
        // starts from the same don't-cares.
        Cover* D2 = coverSave(D);
        Cover* E = essential(F, D);
        EXPECT_EQ(texts(E), expected);
        EXPECT_EQ(texts(F), rest);
        // A cube EXPAND marked NONESSEN is skipped, and is never essential.
        for (const std::string& e : texts(essential(marked, D2)))
            EXPECT_NE(std::find(expected.begin(), expected.end(), e), expected.end()) << e;
    }
}
