// The control of the level-4 loop: the loop written out from the method's
// description, with a count of its steps, agrees with espressoLoop on random
// covers; covers where each decision of the loop (the cost comparison
// against the cover as read, the last gasp, the sparse step) changes the
// result pin that decision.
#include <gtest/gtest.h>

#include <random>

#include "covercheck.h"
#include "operators/essential.h"
#include "operators/expand.h"
#include "operators/irredundant.h"
#include "loop/minimize.h"
#include "loop/minloop.h"
#include "operators/reduce.h"
#include "cubes/unravel.h"

namespace {

// What the loop did, and the decisions it took.
struct LoopTrace {
    int reduces = 0, expands = 0, gasps = 0, sparseExpands = 0;
    bool firstBetter = false;   // the cover as read beat the first expand and irredundant
    bool sparseBetter = false;  // ... the loop's result with the essential cubes back
};

// The cover as read is better: fewer cubes, or as many and another literal
// count. Costs are measured as read, after the first expand and irredundant
// and after the essential cubes are back; once the current cost is set to
// the reference, the comparison stays false. So each of the two phases
// takes one decision.
bool refBetter(const CoverCost& cur, const CoverCost& ref) {
    return ref.cubes < cur.cubes || (ref.cubes == cur.cubes && ref.inLits + ref.outLits != cur.inLits + cur.outLits);
}

struct Switches {
    bool compare = true, gasp = true, sparse = true;  // each off: the decision broken on purpose
};

Cover* loopByHand(Cover* F, const Cover* D, Cover* R, LoopTrace* t, Switches s = {}) {
    Cover* Dw = coverSave(D);
    const CoverCost read = coverCost(F);
    F = coverRemoveContained(unravel(F, cubeOutputVar()));
    F = expand(F, R, false, false);
    F = irredundant(F, Dw);
    Cover* E = essential(F, Dw);
    t->firstBetter = s.compare && refBetter(coverCost(F), read);
    // One REDUCE; with the decision an EXPAND and IRREDUNDANT, and a second
    // REDUCE when they left fewer cubes; then one last gasp.
    const int n = F->count;
    F = reduce(F, Dw);
    ++t->reduces;
    if (t->firstBetter) {
        F = irredundant(expand(F, R, false, false), Dw);
        ++t->expands;
        if (F->count < n) {
            F = reduce(F, Dw);
            ++t->reduces;
        }
    }
    if (s.gasp) {
        F = irredGasp(F, Dw, coverRemoveDuplicates(expand(reduceGasp(F, Dw), R, true, false)));
        ++t->gasps;
    }
    F = coverAppend(F, E);
    t->sparseBetter = s.compare && refBetter(coverCost(F), read);
    if (s.sparse) {
        F = mvReduce(F, D);
        if (t->sparseBetter) {
            F = expand(F, R, false, true);
            ++t->sparseExpands;
        }
    }
    coverFree(Dw);
    return F;
}

class LoopControl : public MinTest {
protected:
    // espressoLoop and the loop by hand (with the switches) on the cover.
    std::pair<std::string, std::string> both(const std::string& text, LoopTrace* t, Switches s = {}) {
        sweep();
        minResetRun();
        Pla* pla = readPla(text);
        const std::string byLoop = coverText(espressoLoop(coverSave(pla->F), pla->D, pla->R));
        sweep();
        minResetRun();
        pla = readPla(text);
        const std::string byHand = coverText(loopByHand(coverSave(pla->F), pla->D, pla->R, t, s));
        return {byLoop, byHand};
    }
};

// The cost after the loop is not above the cost as read (fewer cubes, or as
// many and no more literals).
bool notLarger(const CoverCost& got, const CoverCost& read) {
    return got.cubes < read.cubes || (got.cubes == read.cubes && got.inLits + got.outLits <= read.inLits + read.outLits);
}

TEST_F(LoopControl, TheLoopTakesTheStepsOfTheMethod) {
    std::mt19937 random(4110);
    int compared = 0;
    for (int round = 0; round < 80; ++round) {
        const int inputs = 3 + round % 4, outputs = 1 + round % 2;
        const std::string text = randomPla(random, inputs, outputs, 3 + int(random() % 8));
        SCOPED_TRACE(text);
        sweep();
        minResetRun();
        Pla* pla = readPla(text);
        const CoverCost read = coverCost(pla->F);
        if (!notLarger(coverCost(espressoLoop(coverSave(pla->F), pla->D, pla->R)), read)) continue;
        LoopTrace t;
        auto [byLoop, byHand] = both(text, &t);
        EXPECT_EQ(byLoop, byHand);
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

// The method's own example: the first expand and irredundant leave fewer
// cubes than the cover as read, so the comparison fails at once: one
// REDUCE, one last gasp, the essential cubes back, one sparse REDUCE, and
// the loop stops.
TEST_F(LoopControl, FewerCubesThanReadStopAfterOneReduceAndOneLastGasp) {
    const std::string text = ".i 4\n.o 2\n-010 10\n-0-- 11\n---1 01\n00-- 01\n0-0- -0\n1-00 10\n---- 10\n.e\n";
    LoopTrace t;
    auto [byLoop, byHand] = both(text, &t);
    EXPECT_EQ(byLoop, "---1 01\n-0-- 01\n---- 10\n");
    EXPECT_EQ(byHand, byLoop);
    EXPECT_FALSE(t.firstBetter);
    EXPECT_FALSE(t.sparseBetter);
    EXPECT_EQ(t.reduces, 1);
    EXPECT_EQ(t.expands, 0);
    EXPECT_EQ(t.gasps, 1);
    EXPECT_EQ(t.sparseExpands, 0);
}

// Covers whose result each decision of the loop changes: taken as the loop
// takes it, and broken on purpose.
TEST_F(LoopControl, EachDecisionShowsInTheResult) {
    struct Case {
        const char* what;
        const char* pla;
        const char* result;
        Switches broken;
    } cases[] = {
        // as many cubes as read and fewer literals: the cover as read is
        // "better" (another literal count), so the sparse step expands
        {"the cost comparison", ".i 5\n.o 1\n0--1- 1\n---0- 1\n100-1 1\n1-111 1\n.e\n",
         "--1-1 1\n-0--1 1\n---0- 1\n0---- 1\n", {false, true, true}},
        // REDUCE, EXPAND and IRREDUNDANT stop at five cubes (10-0 1-1- 0--1
        // 0-0- 01--); the last gasp reduces each against the unreduced
        // others, 10-0 to 1000 and 0-0- to 0000, which expand into -000
        // together; with it both are redundant and four cubes remain
        {"the last gasp", ".i 4\n.o 1\n10-0 1\n1-1- 1\n00-1 1\n0-0- 1\n-11- 1\n.e\n",
         "01-- 1\n0--1 1\n1-1- 1\n-000 1\n", {true, false, true}},
        // the sparse REDUCE lowers the output parts the other cubes cover
        {"the sparse step", ".i 4\n.o 2\n-010 10\n-0-- 11\n---1 01\n00-- 01\n0-0- -0\n1-00 10\n---- 10\n.e\n",
         "---1 01\n-0-- 01\n---- 10\n", {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopTrace t;
        auto [byLoop, byHand] = both(c.pla, &t);
        EXPECT_EQ(byLoop, c.result);
        EXPECT_EQ(byHand, c.result);
        LoopTrace u;
        EXPECT_NE(both(c.pla, &u, c.broken).second, c.result);
    }
}

}  // namespace
