// Output phases: applying a phase exchanges an output's on-set and off-set
// exactly; the phase assignment chooses the phases of a small PLA whose
// complemented output needs one cube instead of four, and on random PLAs its
// phase cube and cover are judged point by point against the covers as read.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "covercheck.h"
#include "loop/minimize.h"
#include "loop/phase.h"
#include "loop/plafile.h"

namespace {

std::string phaseText(CubeC phase, int outputs) {
    std::string s;
    for (int j = 0; j < outputs; ++j) s += setHasPart(phase, j) ? '1' : '0';
    return s;
}

// The function of output j in its phase: the on-set as read where the bit is
// set, the off-set as read where it is clear.
TruthTable phased(const TruthTable& on, const TruthTable& off, CubeC phase) {
    TruthTable t(on.inputs, on.outputs);
    for (uint32_t m = 0; m < (1u << on.inputs); ++m)
        for (int j = 0; j < on.outputs; ++j)
            if (setHasPart(phase, j) ? on.on(m, j) : off.on(m, j)) t.bits[m * size_t(t.words)] |= uint64_t(1) << j;
    return t;
}

TruthTable join(TruthTable a, const TruthTable& b) {
    for (size_t i = 0; i < a.bits.size(); ++i) a.bits[i] |= b.bits[i];
    return a;
}

}  // namespace

using PhaseTest = MinTest;

TEST_F(PhaseTest, ApplyingAPhaseExchangesOnAndOffSetOfEachClearOutput) {
    std::mt19937 random(4111);
    for (int round = 0; round < 12; ++round) {
        const int inputs = 2 + round % 5, outputs = 1 + round % 3;
        for (int bits = 0; bits < (1 << outputs); ++bits) {
            sweep();
            const std::string text = randomPla(random, inputs, outputs, 2 + round % 7, 6);
            SCOPED_TRACE(text + "phase " + std::to_string(bits));
            Pla* pla = readPla(text);
            const TruthTable on = coverTable(pla->F), dc = coverTable(pla->D), off = coverTable(pla->R);
            pla->phase = setNew(outputs);
            for (int j = 0; j < outputs; ++j)
                if ((bits >> j) & 1) setInsert(pla->phase, j);
            applyPhase(pla);
            EXPECT_EQ(coverTable(pla->F).bits, phased(on, off, pla->phase).bits);
            EXPECT_EQ(coverTable(pla->R).bits, phased(off, on, pla->phase).bits);
            EXPECT_EQ(coverTable(pla->D).bits, dc.bits);
        }
    }
}

TEST_F(PhaseTest, AnOutputWhoseComplementIsOneCubeIsComplemented) {
    // Output 1 is a + b + c + d (four cubes, its complement one); output 2
    // is ab (one cube, its complement two).
    Pla* pla = readPla(".i 4\n.o 2\n1--- 10\n-1-- 10\n--1- 10\n---1 10\n11-- 01\n.e\n");
    phaseAssignment(pla);
    ASSERT_NE(pla->phase, nullptr);
    EXPECT_EQ(phaseText(pla->phase, 2), "01");
    std::set<std::string> rows;
    for (int i = 0; i < pla->F->count; ++i) rows.insert(cubeText(coverCube(pla->F, i)));
    EXPECT_EQ(rows, (std::set<std::string>{"0000 10", "11-- 01"}));
    EXPECT_EQ(cubeInfo.partSize[cubeOutputVar()], 2) << "the structure of the outputs as read";
}

TEST_F(PhaseTest, ThePhasedCoverRealisesEachOutputInItsPhase) {
    std::mt19937 random(4112);
    for (int round = 0; round < 40; ++round) {
        const int inputs = 2 + round % 6, outputs = 2 + round % 2;
        sweep();
        minResetRun();
        const std::string text = randomPla(random, inputs, outputs, 2 + round % 10, 6);
        SCOPED_TRACE(text);
        Pla* pla = readPla(text);
        const TruthTable on = coverTable(pla->F), dc = coverTable(pla->D), off = coverTable(pla->R);
        phaseAssignment(pla);
        ASSERT_NE(pla->phase, nullptr);
        SCOPED_TRACE("phase " + phaseText(pla->phase, outputs));
        const TruthTable want = phased(on, off, pla->phase), got = coverTable(pla->F);
        EXPECT_TRUE(tableImplies(want, join(got, dc))) << "a point of the phased function lost";
        EXPECT_TRUE(tableImplies(got, join(want, dc))) << "a point outside the phased function";
        EXPECT_EQ(coverTable(pla->R).bits, phased(off, on, pla->phase).bits);
        EXPECT_EQ(errCount(), 0);
    }
}
