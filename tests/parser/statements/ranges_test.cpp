// Matches and ranges: the token streams of var:op and var:values, the range
// minimizer's terms, and the messages of both.
#include "driver.h"
#include "ranges_fixture.h"

namespace {

class Ranges : public StreamUnit {
protected:
    // The match of a variable list on a number list.
    std::string match(std::initializer_list<std::string> varList, std::initializer_list<std::string> values,
                      int base = tcHex) {
        TokenList* v = vars(varList);
        numbers(values, base);
        std::string s = textAndFree(rngValuesStream(v, numList()));
        numListEmpty();
        tokListFree(v);
        return s;
    }
    // Minimizes low..high over the positions of mask, top its highest.
    RangeContext& minimize(int top, uint32_t mask, uint32_t low, uint32_t high) {
        RangeContext& c = rngContext();
        c.top = top;
        c.mask = mask;
        c.low = {low, 0};
        c.high = {high, 0};
        rngMinimize();
        return c;
    }
    // Whether a term of the minimized range holds for the value x.
    static bool covered(uint32_t x) {
        for (int i = 0; i < rngContext().termCount; ++i)
            if (((x ^ poolArrays.terms[i].value) & poolArrays.terms[i].mask) == 0) return true;
        return false;
    }
    std::string op(std::initializer_list<std::string> varList, int code) {
        TokenList* v = vars(varList);
        TokenNode* o = tokNewKeyword(code);
        std::string s = textAndFree(rngOperatorStream(v, o));
        tokFree(o);
        tokListFree(v);
        return s;
    }
};

TEST_F(Ranges, OperatorJoinsTheVariablesInParentheses) {
    // In parentheses, so that the match keeps its meaning next to operators
    // that bind tighter: [a, b]:# & c is (a # b) & c.
    EXPECT_EQ(op({"a", "b", "c"}, tcAnd), "( a & b & c )");
    EXPECT_EQ(op({"a", ".d", "b"}, tcOr), "( a . d # b )");
    EXPECT_EQ(op({"!x", "y", ".oe"}, tcXor), "( !x $ y . oe )");
    EXPECT_EQ(op({"a"}, tcAnd), "( a )");
    EXPECT_TRUE(queued().empty());
}

TEST_F(Ranges, ValuesAndRanges) {
    struct Case {
        std::initializer_list<std::string> vars;
        std::initializer_list<std::string> values;
        int base;
        const char* expected;
    } cases[] = {
        {{"a2", "a1", "a0"}, {"5"}, tcHex, "( a2 & !a1 & a0 )"},
        {{"a2", "a1", "a0"}, {"1X1"}, tcBinary, "( a2 & a0 )"},
        // Plain values come in reverse list order.
        {{"a1", "a0"}, {"0", "3"}, tcHex, "( a1 & a0 # !a1 & !a0 )"},
        // Bit 0 is don't-care over 2..5: the walk steps by 2.
        {{"a2", "a1", "a0"}, {"2..5"}, tcHex, "( ( !a2 & a1 # a2 & !a1 ) )"},
        {{"a1", "a0"}, {"1..3"}, tcHex, "( ( a0 # a1 & !a0 ) )"},
        {{"a1", "a0"}, {"3..1"}, tcHex, "( ( a0 # a1 & !a0 ) )"},
        // A value followed by a range: one balanced group.
        {{"a1", "a0"}, {"0", "2..3"}, tcHex, "( ( a1 ) # !a1 & !a0 )"},
        // Each entry on the list's own positions, also after a range whose
        // walk made its low bits don't-care.
        {{"d3", "d2", "d1", "d0"}, {"4..7", "1"}, tcHex, "( !d3 & !d2 & !d1 & d0 # ( !d3 & d2 ) )"},
        {{"d3", "d2", "d1", "d0"}, {"8..F", "2"}, tcHex, "( !d3 & !d2 & d1 & !d0 # ( d3 ) )"},
        {{"a", "b"}, {"0..1", "1..3"}, tcHex, "( ( b # a & !b ) # ( !a ) )"},
        // A 16-bit address decoder: 8000..BFFF is a15 & !a14.
        {{"a15", "a14", "a13", "a12", "a11", "a10", "a9", "a8", "a7", "a6", "a5", "a4", "a3", "a2", "a1", "a0"},
         {"8000..BFFF"}, tcHex, "( ( a15 & !a14 ) )"},
        // Indexed variables take the bit of their index, in any order.
        {{"a0", "a1", "a2"}, {"6"}, tcHex, "( !a0 & a1 & a2 )"},
        // Indexes with a gap: bits 0 and 2 are no variable, so 5..8 on
        // a3, a1 holds a3 a1 = 00, 01 and 10 (the walk starts at 4).
        {{"a3", "a1"}, {"5..8"}, tcHex, "( ( !a3 # a3 & !a1 ) )"},
        {{"a1", ".d", "a0"}, {"2"}, tcHex, "( a1 . d & !a0 )"},
        {{"x", "y"}, {"2..3"}, tcHex, "( ( x ) )"},
        // Don't-care digits above the list are no part of the value.
        {{"a1", "a0"}, {"X2"}, tcHex, "( a1 & !a0 )"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(match(c.vars, c.values, c.base), c.expected) << c.expected;
        EXPECT_TRUE(queued().empty()) << c.expected;
    }
}

TEST_F(Ranges, MinimizationLevelZeroKeepsOneTermPerValue) {
    int kept = vaOptions.minLevel;
    vaOptions.minLevel = 0;
    EXPECT_EQ(match({"a1", "a0"}, {"1..3"}), "( ( !a1 & a0 # a1 & !a0 # a1 & a0 ) )");
    vaOptions.minLevel = kept;
}

TEST_F(Ranges, Messages) {
    struct Case {
        std::initializer_list<std::string> vars;
        std::initializer_list<std::string> values;
        int base;
        const char* expected;
        Lines messages;
    } cases[] = {
        {{"a2", "a1", "a0"}, {"0..7"}, tcHex, "( ( !a2 & !a1 & !a0 ) )",
         {"[0023va] invalid range arguments:  always true (in range)"}},
        {{"a", "b2"}, {"1"}, tcHex, "( !a & b2 )",
         {"[0019va] Please note: indexed and non-indexed vars in range or match expression"}},
        {{"a40", "a1"}, {"1"}, tcHex, "( !a1 )", {"[0020va] index too large for range or match operation"}},
        {{"a1", "a0"}, {"XX"}, tcBinary, "( ' h ' 0 )",
         {"[0042va] Please note: range or match list completely don't cared, decoded to 0"}},
        // Every combination of a3 and a1 lies in 2..A, which the walk only
        // finds out when the last two terms merge into nothing.
        {{"a3", "a1"}, {"2..A"}, tcHex, "( ( !a3 ) )",
         {"[0025va] range minimization error", "[0023va] invalid range arguments:  match"}},
        // A value or a range bound with bits above the list's highest
        // position: the match cuts them, with warning 24 (15 on four bits
        // tests 5; 4 on two positions tests 0).
        {{"q3", "q2", "q1", "q0"}, {"15"}, tcHex, "( !q3 & q2 & !q1 & q0 )",
         {"[0024va] Please note: range or match number larger than variable list"}},
        {{"x", "y"}, {"4"}, tcHex, "( !x & !y )",
         {"[0024va] Please note: range or match number larger than variable list"}},
        // A range past the list: told first, before what its walk then meets.
        {{"a1", "a0"}, {"2..5"}, tcHex, "( ( !a1 ) )",
         {"[0024va] Please note: range or match number larger than variable list", "[0025va] range minimization error",
          "[0023va] invalid range arguments:  match"}},
    };
    for (const Case& c : cases) {
        rngReset();
        EXPECT_EQ(match(c.vars, c.values, c.base), c.expected) << c.expected;
        EXPECT_EQ(queued(), c.messages) << c.expected;
    }
}

TEST_F(Ranges, MixedWarningOnceAfterAStateMachineBegins) {
    const Lines warning = {"[0019va] Please note: indexed and non-indexed vars in range or match expression"};
    match({"a", "b2"}, {"1"});
    EXPECT_EQ(queued(), warning);
    match({"a", "b2"}, {"1"});
    EXPECT_EQ(queued(), warning) << "before any state machine every match warns";
    rngNoteStateMachine();
    match({"a", "b2"}, {"1"});
    EXPECT_TRUE(queued().empty());
    rngReset();
    rngNoteStateMachine();
    match({"a", "b2"}, {"1"});
    EXPECT_EQ(queued(), warning) << "the first warning after a state machine is still given";
}

TEST_F(Ranges, LongListsDoNotFail) {
    // 33 variables without index: error 20, the highest position dropped.
    TokenList* v = tokListNew();
    for (int i = 0; i < 33; ++i) tokListAppend(tokNewText(std::string{'v', char('a' + i % 26), 'x'}.c_str(), tcIdent), v);
    numbers({"1"});
    std::string s = textAndFree(rngValuesStream(v, numList()));
    numListEmpty();
    tokListFree(v);
    EXPECT_EQ(queued(), Lines{"[0020va] index too large for range or match operation"});
    EXPECT_EQ(s.substr(s.size() - 7), "& vgx )");
}

TEST_F(Ranges, MinimizerMergesAndRemoves) {
    RangeContext& c = minimize(3, 0xF, 0x4, 0xB);
    // 4..B over four bits: 01xx and 10xx.
    ASSERT_EQ(c.termCount, 2);
    EXPECT_EQ(poolArrays.terms[0].mask, 0xCu);
    EXPECT_EQ(poolArrays.terms[0].value & 0xC, 0x4u);
    EXPECT_EQ(poolArrays.terms[1].mask, 0xCu);
    EXPECT_EQ(poolArrays.terms[1].value & 0xC, 0x8u);
    EXPECT_EQ(c.step, 4u);

    // A covered value merges into the wider term.
    EXPECT_EQ(rngTryMerge(0xF, 0x5, -1), 0);
    EXPECT_EQ(c.lastMerge, rngMergeCovered);
    // A wider one replaces the term it covers.
    EXPECT_EQ(rngTryMerge(0x8, 0x8, -1), 1);
    EXPECT_EQ(poolArrays.terms[1].mask, 0x8u);
    rngRemove(0);
    EXPECT_EQ(c.termCount, 1);
    EXPECT_EQ(poolArrays.terms[0].mask, 0x8u);
    EXPECT_EQ(poolArrays.terms[1].mask, 0u) << "the vacated slot is cleared";
    EXPECT_TRUE(queued().empty());
}

TEST_F(Ranges, WideRangesGrowTheTermArray) {
    // Level 0 keeps one term per value: 1..100 over nine bits is 256 terms.
    int kept = vaOptions.minLevel;
    vaOptions.minLevel = 0;
    RangeContext& c = minimize(8, 0x1FF, 1, 0x100);
    EXPECT_EQ(c.termCount, 256);
    EXPECT_GE(poolArrays.termCap, 256);
    EXPECT_EQ(poolArrays.terms[255].value, 0x100u);
    vaOptions.minLevel = kept;
    EXPECT_TRUE(queued().empty());
}

TEST_F(Ranges, ActionsPutTheStreamInFrontOfThePendingList) {
    TokenList* pending = vars({";"});
    int depth = wsDepth();
    pushVars({"a2", "a1", "a0"});
    numbers({"5", "6..7"});
    rngMatchValuesTo(pending);
    EXPECT_EQ(text(pending), "( ( a2 & a1 ) # a2 & !a1 & a0 ) ;");
    EXPECT_EQ(wsDepth(), depth) << "the work list is popped";
    EXPECT_FALSE(numBitContext());
    EXPECT_EQ(numBase(), tcHex);
    EXPECT_TRUE(tokListIsEmpty(numList()));

    pushVars({"x", "y"});
    numSetBitContext(true);
    rngMatchOperatorTo(pending, tokNewKeyword(tcXor));
    EXPECT_EQ(text(pending), "( x $ y ) ( ( a2 & a1 ) # a2 & !a1 & a0 ) ;");
    EXPECT_EQ(wsDepth(), depth);
    EXPECT_FALSE(numBitContext());
    tokListFree(pending);
}

TEST_F(Ranges, LongRangesAreCutIntoBlocks) {
    struct Case {
        int top;
        uint32_t mask, low, high;
    } cases[] = {
        {15, 0xFFFF, 0x0001, 0xFFFE},   // 16 bits, odd ends: no common don't-care bit
        {15, 0xFFFF, 0x0123, 0xF00F},
        {31, 0xFFFFFFFF, 0x00000001, 0xFFFFFFFE},
        {31, 0xFFFFFFFF, 0x12345679, 0x9ABCDEF1},
    };
    for (const Case& k : cases) {
        rngReset();
        EXPECT_LE(minimize(k.top, k.mask, k.low, k.high).termCount, 64) << std::hex << k.low << ".." << k.high;
        std::vector<uint32_t> probes = {0, k.low - 1, k.low, k.low + 1, k.high - 1, k.high, k.high + 1, k.mask};
        for (uint32_t x = 0; x < 0x10000 && k.top == 15; ++x) probes.push_back(x);
        for (uint32_t x : probes) {
            x &= k.mask;
            EXPECT_EQ(covered(x), x >= k.low && x <= k.high) << std::hex << x << " in " << k.low << ".." << k.high;
        }
    }
    EXPECT_TRUE(queued().empty());
}

TEST_F(Ranges, WalkedAndCutRangesAgree) {
    // Just below and above the walk limit the same range gives the same set.
    for (uint32_t high : {uint32_t(rngWalkLimit), uint32_t(rngWalkLimit + 1)}) {
        rngReset();
        minimize(13, 0x3FFF, 1, high);
        for (uint32_t x = 0; x < 0x4000; ++x) ASSERT_EQ(covered(x), x >= 1 && x <= high) << x;
    }
}

TEST_F(Ranges, EmptyNumberListIsInternal) {
    TokenList* v = vars({"a"});
    EXPECT_THROW(rngValuesStream(v, numList()), PassFatal);
    tokListFree(v);
}

}  // namespace
