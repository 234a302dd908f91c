// Pin binding, the OR-term table, term merging, the limit check and the
// expander pool on pass C's modules linked directly: the structures a
// section holds after the driver's steps.
#include "road/expanders.h"
#include "road/orterms.h"
#include "road/pinbind.h"
#include "section_fixture.h"

namespace {

using Lit = std::pair<int, bool>;
using Term = std::vector<Lit>;
constexpr int A = 2, B = 3, C = 4;  // inputs on pins 1-3; outputs from column 5

// The three inputs a, b and c come first, so the outputs get symbol numbers 5, 6, 7 and on in the
// order passed. The first argument of sumOf names the symbol a frame belongs to, as the later
// tests' frame(5) and sym(5) lookups show.
TestSection withOutputs(const std::string& device, std::vector<SymbolEntry> outputs, std::vector<TestFrame> frames) {
    TestSection s;
    s.device = device;
    s.symbols = {testSymbol("a", "", 1, 2, 1, -1, -1, tfRhsv), testSymbol("b", "", 2, 2, 2, -1, -1, tfRhsv),
                 testSymbol("c", "", 3, 2, 3, -1, -1, tfRhsv)};
    for (auto& o : outputs) s.symbols.push_back(o);
    s.frames = std::move(frames);
    return s;
}

// An output symbol (tfLhsv) with no lin, given its pin, cell and lptcell. ext separates entries
// that share a name, as "d" and "t" do in the register test and "oe" does in the ep1800 test.
SymbolEntry out(const char* name, int pin, int lcell, int lptcell, const char* ext = "") {
    return testSymbol(name, ext, pin, 2, -1, lcell, lptcell, tfLhsv);
}

// Frames of an expander chain programmed on a 44-pin part from row 100,
// rows 10 apart, with the rows each term went to.
struct Chain {
    // row and counter live in the object and are passed by address, so a second program() call
    // goes on from where the first stopped, as the two-frame chain test shows.
    Chain() { general.npins = 44; }
    void program(FrameRecord& f) {
        xpProgramChain(vcSection, general, f, &row, 10, &counter, record, &rows, nullptr);
    }
    // The callback gets back as a void pointer the &rows that program() passes. It appends each
    // programmed term's row, so chain.rows lists the rows in programming order.
    static void record(void* rows, FrameRecord&, int, uint32_t row) {
        static_cast<std::vector<uint32_t>*>(rows)->push_back(row);
    }

    GeneralRecord general;
    uint32_t row = 100;
    int counter = 0;
    std::vector<uint32_t> rows;
};

// Each m in [first, first + n) gives one three-literal term: bit 0 of m sets A's sense, bit 1 B's
// and bit 2 C's. For example, m = 5 gives A true, B false, C true. Different m give different
// terms, so no two of them can merge.
std::vector<Term> minterms(int first, int n) {
    std::vector<Term> t;
    for (int m = first; m < first + n; ++m) t.push_back({{A, (m & 1) != 0}, {B, (m & 2) != 0}, {C, (m & 4) != 0}});
    return t;
}

// The entry of the first symbol with this name and extension.
int find(const char* name, const char* ext = "") {
    // This is a linear scan over the section's entries. The -1 it returns when nothing matches is
    // why the callers assert the index is non-negative before using it.
    for (int i = 0; i < vcSection.nsym; ++i)
        if (std::string(vcSection.entries[size_t(i)].name) == name && std::string(vcSection.entries[size_t(i)].ext) == ext)
            return i;
    return -1;
}

TEST_F(SectionTest, PolarityVariantOfProgrammablePolarityCells) {
    // With demorg 0, a frame carrying tfPolChoice ends on the pol-7 cell and one without on the
    // pol-6 cell, whatever lcell it started on; demorg 1 swaps the two. Pin 15 has no pol-7 cell,
    // so a case that needs one, like the demorg 2 case, leaves lcell -1 and the pin unmapped.
    struct Case {
        int demorg;
        bool choice;
        int lcell;     // pin 14: cell 1 is pol 6, cell 2 pol 7; pin 15: cell 4 pol 6 only
        int expected;  // new lcell
    } cases[] = {
        {0, true, 1, 2},  {0, false, 1, 1}, {0, false, 2, 1}, {0, true, 2, 2},
        {1, true, 1, 1},  {1, false, 1, 2}, {1, true, 2, 2},  {1, false, 2, 1},
        {0, true, 4, -1}, {0, false, 4, 4}, {2, false, 4, -1},
    };
    for (const Case& c : cases) {
        // The case's lcell picks the pin: cell 4 belongs to pin 15 with lptcell 5, and cells 1 and
        // 2 to pin 14 with lptcell 3.
        const int pin = c.lcell == 4 ? 15 : 14;
        SymbolEntry y = out("y", pin, c.lcell, c.lcell == 4 ? 5 : 3);
        y.demorg = uint8_t(c.demorg);
        start(withOutputs("tcbind", {y}, {sumOf(5, {{{A, true}}}, c.choice ? tfPolChoice : 0)}));
        ASSERT_TRUE(section());
        EXPECT_EQ(sym(5).lcell, c.expected) << c.demorg << c.choice << c.lcell;
        EXPECT_EQ(vcSection.pinMap[size_t(pin)], c.expected >= 0 ? 5 : -1) << c.demorg << c.choice << c.lcell;
        EXPECT_EQ(errCount(), 0);
        // Each case starts a new section, so the files of the previous one are closed before the
        // next start.
        fileCloseAllForTests();
    }
}

TEST_F(SectionTest, InputOfAnOutputPinTakesOverItsCell) {
    SymbolEntry fb = testSymbol("y", "", 14, 2, 5, -1, -1, tfRhsv);  // the pin read back
    // y's single term reads symbol 6, the read-back input. The choice flag moves y to cell 2, and
    // the test expects the input bound to the same pin to follow it there.
    start(withOutputs("tcbind", {out("y", 14, 1, 3), fb}, {sumOf(5, {{{6, true}}}, tfPolChoice)}));
    ASSERT_TRUE(section());
    EXPECT_EQ(sym(5).lcell, 2);
    EXPECT_EQ(sym(6).lcell, 2);
}

TEST_F(SectionTest, DemorganTwinKeepsTheFewerTermsUnderThePlainName) {
    for (bool twinSmaller : {true, false}) {
        SymbolEntry twin = out("y$demorg", 17, 8, 10);
        twin.demorg = 2;
        // The two cases swap which frame has 3 terms and which has 5. In both, the plain name must
        // end with the 3-term frame, so the result does not depend on which symbol held it.
        const int twinTerms = twinSmaller ? 3 : 5, plainTerms = twinSmaller ? 5 : 3;
        start(withOutputs("tcbind", {out("y", 17, 8, 10), twin},
                          {sumOf(5, minterms(0, plainTerms)), sumOf(6, minterms(0, twinTerms))}));
        ASSERT_TRUE(section());
        const int plain = find("y"), copy = find("y$demorg");
        ASSERT_GE(plain, 0);
        ASSERT_GE(copy, 0);
        ASSERT_NE(frame(plain), nullptr);
        EXPECT_EQ(frame(plain)->count(), 3) << twinSmaller;
        EXPECT_EQ(sym(plain).demorg, 0);
        EXPECT_EQ(sym(copy).demorg, 2);
        // The low nibble of type and the cleared lptcell mark the twin as no longer an output with
        // a product-term cell.
        EXPECT_EQ(sym(copy).type & 0x0F, 3);
        EXPECT_EQ(sym(copy).lptcell, -1);
        EXPECT_EQ(frame(copy), nullptr);  // every name with '$' ends unbound
        // Only the plain output is in the OR-term table.
        EXPECT_EQ(vcSection.orTable[4].symbol, plain);
        EXPECT_EQ(vcSection.orTable[4].count, 3u);
        fileCloseAllForTests();
    }
}

TEST_F(SectionTest, RegisterPairKeepsTheFewerTermsAndTOnATie) {
    struct Case {
        int dTerms, tTerms;
        const char* kept;
    } cases[] = {{2, 2, "t"}, {1, 2, "d"}, {3, 2, "t"}};
    for (const Case& c : cases) {
        SymbolEntry d = out("q", 14, 16, 18, "d"), t = out("q", 14, 17, 18, "t");
        // Only d starts with ff 5. The checks expect the dropped half to end with ff 5 and the
        // kept half with 0 in every case, including the ones where t is kept.
        d.ff = 5;
        start(withOutputs("tcbind", {d, t}, {sumOf(5, minterms(0, c.dTerms)), sumOf(6, minterms(4, c.tTerms))}));
        ASSERT_TRUE(section());
        // The lost half is whichever of d and t the case did not keep, chosen from the first
        // letter of kept.
        const int kept = find("q", c.kept), lost = find("q", c.kept[0] == 't' ? "d" : "t");
        ASSERT_NE(frame(kept), nullptr) << c.dTerms << c.tTerms;
        EXPECT_EQ(frame(lost), nullptr);
        EXPECT_EQ(sym(kept).demorg, 0);
        EXPECT_EQ(sym(kept).ff, 0);
        EXPECT_EQ(sym(lost).demorg, 2);
        EXPECT_EQ(sym(lost).ff, 5);
        EXPECT_EQ(sym(lost).type & 0x0F, 3);
        // The OR-term entry of lptcell 18 counts only the kept half's terms.
        EXPECT_EQ(vcSection.orTable[7].count, uint32_t(c.kept[0] == 't' ? c.tTerms : c.dTerms));
        fileCloseAllForTests();
    }
}

// The frames are passed out of order (7, 5, 6). y17 and y18 share lptcell 10, so they share entry
// 4 with 3 + 4 = 7 terms, linked 5 then 7 by symbol number. v alone fills entry 1 with its one
// term.
TEST_F(SectionTest, ChainOfOneCidInSymbolOrder) {
    start(withOutputs("tcbind", {out("y17", 17, 8, 10), out("v", 14, 1, 3), out("y18", 18, 9, 10)},
                      {sumOf(7, minterms(3, 4)), sumOf(5, minterms(0, 3)), sumOf(6, minterms(0, 1))}));
    ASSERT_TRUE(section());
    const OrTermEntry& e = vcSection.orTable[4];
    EXPECT_EQ(e.count, 7u);
    EXPECT_EQ(e.symbol, 5);
    ASSERT_EQ(e.first, frame(5));
    EXPECT_EQ(e.first->next, frame(7));
    EXPECT_EQ(frame(7)->next, nullptr);
    EXPECT_EQ(frame(5)->owner, 5);
    EXPECT_EQ(frame(7)->owner, 7);
    EXPECT_EQ(frame(5)->header.cell, 4);
    EXPECT_EQ(frame(7)->header.cell, 4);
    EXPECT_EQ(vcSection.orTable[1].symbol, 6);
    EXPECT_EQ(vcSection.orTable[1].count, 1u);
    EXPECT_TRUE(vcSection.limitExceeded);  // 7 terms on 6 rows
}

// A & !B in both frames of a chain: one term serves both owners.
TEST_F(SectionTest, IdenticalTermsOfAChainMerge) {
    const Term shared = {{A, true}, {B, false}};
    struct Case {
        const char* device;
        const char* options;
        bool merged;
    } cases[] = {{"tcbind", "", true}, {"tcbind", "r", false}, {"tcbind1", "", false}, {"tcbind9", "", false}};
    for (const Case& c : cases) {
        start(withOutputs(c.device, {out("y17", 17, 8, 10), out("y18", 18, 9, 10)},
                          {sumOf(5, {{{C, true}}, shared}), sumOf(6, {shared, {{C, false}}, {{A, false}}})}),
              c.options);
        ASSERT_TRUE(section());
        const OrTermEntry& e = vcSection.orTable[4];
        FrameRecord& f1 = *frame(5);
        FrameRecord& f2 = *frame(6);
        // Merged: 2 + 3 terms, less the one shared, gives 4 in the chain.
        EXPECT_EQ(e.count, c.merged ? 4u : 5u) << c.device << c.options;
        EXPECT_EQ(f2.count(), c.merged ? 2 : 3) << c.device;
        // The kept copy of the shared term is f1's term 1. Merging adds owner bit 6 beside f1's
        // own bit 5 in its var vector.
        EXPECT_EQ(f1.term(1).test(TermVector::var, 6), c.merged) << c.device;
        EXPECT_TRUE(f1.term(1).test(TermVector::var, 5));
        if (c.merged) {
            // F2's last term took the shared term's place; the frame ends there.
            EXPECT_TRUE(f2.term(0).test(TermVector::dat, A));
            EXPECT_FALSE(f2.term(0).test(TermVector::pol, A));
            EXPECT_EQ(f2.kind(0), 1);
            EXPECT_EQ(f2.kind(1), 0);
            EXPECT_EQ(vcSection.mergedTerms, 1);
            EXPECT_EQ(vcSection.lastChainCount, 4u);
        }
        fileCloseAllForTests();
    }
}

TEST_F(SectionTest, XorGroupsChangeArraysWhenTheyFitTheOtherWay) {
    TestFrame f = sumOf(5, minterms(0, 7));
    // The first array holds 2 terms. The 5-term group does not fit there, but the 2-term group
    // does, so the groups are expected to trade places.
    f.terms[4].control = 2;  // groups of 5 and 2; the first array holds 2
    start(withOutputs("tcbind", {out("x", 19, 11, 12)}, {f}));
    ASSERT_TRUE(section());
    EXPECT_FALSE(vcSection.limitExceeded);
    const FrameRecord& g = *frame(5);
    ASSERT_EQ(g.count(), 7);
    std::vector<uint16_t> controls;
    for (int t = 0; t < 7; ++t) controls.push_back(g.kind(size_t(t)));
    // After the move, kind 2 sits at index 1, ending the leading two-term group. The last term
    // carries kind 0.
    EXPECT_EQ(controls, (std::vector<uint16_t>{1, 2, 1, 1, 1, 1, 0}));
    // ptFirstGroupEnd reports the index of that first group's end marker.
    EXPECT_EQ(ptFirstGroupEnd(g), 1);
    // Minterms 5 and 6 lead, then 0 to 4.
    const int order[] = {5, 6, 0, 1, 2, 3, 4};
    for (int t = 0; t < 7; ++t) EXPECT_EQ(g.term(size_t(t)).test(TermVector::pol, A), (order[t] & 1) != 0) << t;
    for (int t = 0; t < 7; ++t) EXPECT_EQ(g.term(size_t(t)).test(TermVector::pol, C), (order[t] & 4) != 0) << t;
}

TEST_F(SectionTest, XorGroupsThatFitNeitherWayExceedTheLimit) {
    TestFrame f = sumOf(5, minterms(0, 8));
    // A 5-term and a 3-term group fit the arrays in neither order. The pass reports one error,
    // sets the limit flag and leaves the kinds where they were.
    f.terms[4].control = 2;  // 5 and 3
    start(withOutputs("tcbind", {out("x", 19, 11, 12)}, {f}));
    ASSERT_TRUE(section());
    EXPECT_TRUE(vcSection.limitExceeded);
    EXPECT_EQ(errCount(), 1);
    EXPECT_EQ(frame(5)->kind(4), 2);  // not moved
}

TEST_F(SectionTest, ModeOneGivesNoLimitError) {
    // These are the same seven terms on one cell that set limitExceeded in the chain test, but the
    // third argument "1" to start turns the check off.
    start(withOutputs("tcbind", {out("y17", 17, 8, 10)}, {sumOf(5, minterms(0, 7))}), "", "1");
    ASSERT_TRUE(section());
    EXPECT_FALSE(vcSection.limitExceeded);
    EXPECT_EQ(errCount(), 0);
}

TEST_F(SectionTest, Max5RequestsExpandersInsteadOfTheLimitError) {
    // On max5t the seven terms become an expander request recorded for pin 17, with no error and
    // no limit flag.
    start(withOutputs("max5t", {out("y17", 17, 8, 10)}, {sumOf(5, minterms(0, 7))}));
    ASSERT_TRUE(section());
    EXPECT_FALSE(vcSection.limitExceeded);
    EXPECT_EQ(errCount(), 0);
    EXPECT_EQ(vcSection.maxExpanders, 32);
    EXPECT_EQ(xpLastRequested(), 7u);
    EXPECT_EQ(xpEntry(xpIndex(17)).requested, 7u);
}

TEST_F(SectionTest, Ep1800FeedbackFromAnotherQuadrant) {
    struct Case {
        int inputPin, lin;
        int errors;
    } cases[] = {{23, 1, 1}, {14, 2, 0}, {3, 3, 0}, {24, 4, 0}};  // pin 24: column 31 > 23
    for (const Case& c : cases) {
        TestSection s;
        s.device = "ep1800";
        s.symbols = {testSymbol("i", "", c.inputPin, 2, c.lin, -1, -1, tfRhsv), out("y", 2, 1, 2, "oe")};
        s.frames = {sumOf(3, {{{2, true}}, {{1, true}}})};
        start(s);
        ASSERT_TRUE(section());
        // pinCheckLocalFeedback returns its error count for one OR-term entry. The whole-section
        // check reruns the test over the entries and throws PassFatal once the section holds such
        // feedback.
        EXPECT_EQ(pinCheckLocalFeedback(vcLibrary, vcSection, vcSection.orTable[1]), c.errors) << c.inputPin;
        EXPECT_EQ(errCount(), c.errors);
        if (c.errors) {
            EXPECT_EQ(messages().back(), "[0015vc] invalid local feedback from i to y.oe");
            EXPECT_THROW(pinCheckAllLocalFeedback(vcLibrary, vcSection), PassFatal);
        } else {
            EXPECT_NO_THROW(pinCheckAllLocalFeedback(vcLibrary, vcSection));
        }
        fileCloseAllForTests();
    }
}

TEST(QuadrantTable, LettersOfPins) {
    const std::pair<int, char> pins[] = {{14, 'i'}, {56, 'i'}, {2, 'a'}, {13, 'a'}, {72, 'a'}, {23, 'b'},
                                         {76, 'b'}, {36, 'c'}, {80, 'c'}, {57, 'd'}, {84, 'd'}, {18, 'i'},
                                         {35, 'i'}, {1, 'i'}, {85, 'i'}};
    // pin 18 has quadrant -1 yet letter 'i', so a pin with no quadrant still maps to the letter
    // 'i'.
    for (auto [pin, letter] : pins) EXPECT_EQ(pinQuadrantLetter(pinQuadrant(pin)), letter) << pin;
    EXPECT_EQ(pinQuadrant(18), -1);
    EXPECT_EQ(pinQuadrant(84), 79);
}

TEST_F(SectionTest, ExpanderPoolAsDeliveredOnEveryCall) {
    start(withOutputs("max5t", {}, {}));
    ASSERT_TRUE(section());
    GeneralRecord g;
    g.npins = 44;
    // The vector is static so that the lambda below can reach it without a capture.
    static std::vector<std::pair<uint32_t, int>> blown;
    blown.clear();
    auto blow = [](uint32_t first, int count) { blown.push_back({first, count}); };
    // The first three takes return fixed rows from the pool in order.
    EXPECT_EQ(xpTake(vcSection, g, 20, blow), 2448u);
    EXPECT_EQ(xpTake(vcSection, g, 20, blow), 2592u);
    EXPECT_EQ(xpTake(vcSection, g, 20, blow), 3888u);
    int taken = 3;
    while (xpTake(vcSection, g, 20, blow) != 0) ++taken;
    EXPECT_EQ(taken, 64);
    EXPECT_EQ(vcSection.maxExpanders, 32 - 64);
    EXPECT_TRUE(blown.empty());  // every pool pin is a pin of the package
    // The next call starts from the pool as delivered.
    passReset();
    EXPECT_EQ(xpTake(vcSection, g, 20, blow), 2448u);
    EXPECT_EQ(xpEntry(20).groupFuse, 20116u);
    // On a package of 20 pins the entries of pins 23 and above are nodes:
    // taking a node's first row sets a row width of fuses from its group fuse.
    g.npins = 20;
    // The loop takes for pin 24 until the first take that blows fuses, or until the pool runs out.
    while (blown.empty() && xpTake(vcSection, g, 24, blow) != 0) {
    }
    ASSERT_EQ(blown.size(), 1u);
    EXPECT_EQ(blown[0], (std::pair<uint32_t, int>{30096u, 24}));
}

TEST_F(SectionTest, ExpanderReleaseAndUnknownPins) {
    start(withOutputs("max5t", {}, {}));
    ASSERT_TRUE(section());
    xpRelease(vcSection, 3);
    xpRelease(vcSection, 3);  // once only
    // Two release calls for pin 3 leave maxExpanders at 30.
    EXPECT_EQ(vcSection.maxExpanders, 30);
    EXPECT_EQ(xpEntry(0).firstRow, 0u);
    EXPECT_EQ(xpEntry(0).secondRow, 0u);
    // Pin 7 has no pool entry: xpIndex reports the corrupt pin number and throws PassFatal.
    EXPECT_THROW(xpIndex(7), PassFatal);
    EXPECT_EQ(messages().back(), "[1027vc] program error:  corrupt pin number");
}

// A chain of 5 terms: rows r, r + w, r + 2w, then expander rows.
TEST_F(SectionTest, ExpanderChainProgramsLaterTermsOnExpanderRows) {
    start(withOutputs("max5t", {out("y17", 17, 8, 10)}, {sumOf(5, minterms(0, 5))}));
    ASSERT_TRUE(section());
    Chain chain;
    chain.program(*frame(5));
    // The first three terms go on the chain's own rows, 100 plus 10 per term. The next two go on
    // the first two rows the pool gives, the same values as the first takes in the pool test,
    // which costs two expanders (32 to 30).
    EXPECT_EQ(chain.rows, (std::vector<uint32_t>{100, 110, 120, 2448, 2592}));
    EXPECT_EQ(chain.counter, 5);
    EXPECT_EQ(vcSection.maxExpanders, 30);
    // More terms requested than the pool can give: fatal 16.
    xpRequest(17, 40);
    EXPECT_THROW(chain.program(*frame(5)), PassFatal);
    EXPECT_EQ(messages().back(), "[0016vc] exceeded number of expander product terms");
}

}  // namespace

namespace {

// Two frames of one chain, 3 and 4 terms: the second goes on after the
// first one's last row, the rows counted over the chain.
TEST_F(SectionTest, ExpanderChainOfTwoFramesGoesOnAfterTheFirst) {
    const std::vector<Term> seven = minterms(0, 7);
    start(withOutputs("max5t", {out("y17", 17, 8, 10), out("y18", 18, 9, 10)},
                      {sumOf(5, {seven.begin(), seven.begin() + 3}), sumOf(6, {seven.begin() + 3, seven.end()})}));
    ASSERT_TRUE(section());
    ASSERT_EQ(frame(5)->next, frame(6));
    Chain chain;
    chain.program(*frame(5));
    chain.program(*frame(6));
    // The counter carries over from the first frame, so the second frame's four terms all land on
    // expander rows and continue the pool order after 2592.
    EXPECT_EQ(chain.rows, (std::vector<uint32_t>{100, 110, 120, 2448, 2592, 3888, 4032}));
    EXPECT_EQ(chain.counter, 7);
}

}  // namespace
