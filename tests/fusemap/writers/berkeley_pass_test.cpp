// The Berkeley PLA file of hand-built sections through vornc3's entry: the
// column rules (every pin an input once a row is written, the constants as
// inputs 0 and 1, four names to a comment line), group rows, deleted rows
// and frames that are not written; berkeley-abc reads the file.
#include "abccheck.h"
#include "passc_fixture.h"

namespace {

// The "Created" line holds the time of the call: masked.
std::string masked(std::string text) {
    const size_t p = text.find("# Created         ");
    if (p != std::string::npos) text.replace(p + 18, text.find('\r', p) - p - 18, "@TIME@");
    return text;
}

// On tc16: pins a (in no term), b (dpol), c, d, e, outputs y (cell 1, whose
// pol is 1) and z.d (no cell); a node n used only by a deleted row, a group
// g and a symbol of type 11 whose frame is not written.
TestSection columnsSection() {
    TestSection s;
    s.symbols = {testSymbol("a", "", 2, 2, -1, -1, -1),           // 2
                 testSymbol("b", "", 3, 2, -1, -1, -1, tfDpol),   // 3
                 testSymbol("c", "", 4, 2, -1, -1, -1),           // 4
                 testSymbol("d", "", 5, 2, -1, -1, -1),           // 5
                 testSymbol("e", "", 6, 2, -1, -1, -1),           // 6
                 testSymbol("y", "", 14, 2, -1, 1, -1),           // 7
                 testSymbol("z", "d", 15, 2, -1, -1, -1),         // 8
                 testSymbol("n", "", 20, 9, -1, -1, -1),          // 9
                 testSymbol("g", "", 0, 14, -1, -1, -1),          // 10
                 testSymbol("t", "", 0, 11, -1, -1, -1)};         // 11
    TestFrame y = sumOf(7, {{{3, true}, {4, true}}, {{5, false}, {tfColTrue, true}}, {{9, true}}});
    y.terms[1].control = tfRowNext;
    y.terms[2].control = tfRowDeleted;
    s.frames = {y, sumOf(8, {{{tfColFalse, true}}, {{4, true}, {7, false}}}), sumOf(10, {{{5, true}, {6, true}}}),
                sumOf(11, {{{2, true}}})};
    return s;
}

TEST_F(PassC, BerkeleyPlaColumnsAndRows) {
    writeVc(columnsSection());
    ASSERT_EQ(run("b"), 0) << testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{});
    const std::string pla = (dir / "design.pla").string();
    EXPECT_EQ(masked(readFile(pla)), readFile(fs::path(PASSC_TEST_DATA) / "../expected/berkeley.pla"));
    if (!abcPresent()) GTEST_SKIP() << "berkeley-abc not found";
    // y = !b & c # !d (the constant 1 as the column "1"), z.d = "0" # c & !y
    writeFile(dir / "hand.pla",
              ".i 9\n.o 2\n.p 4\n---11---- 10\n-1---0--- 10\n1-------- 01\n----1--0- 01\n.end\n");
    const std::string verdict = abcCompare(pla, (dir / "hand.pla").string());
    EXPECT_NE(verdict.find("Networks are equivalent"), std::string::npos) << verdict;
}

TEST_F(PassC, BerkeleyPlaWithoutLiveRows) {
    TestSection s = columnsSection();
    s.frames = {sumOf(7, {{{3, true}}})};
    s.frames[0].terms[0].control = tfRowDeleted;
    writeVc(s);
    ASSERT_EQ(run("zq"), 0) << testing::PrintToString(messages());
    const std::string text = readFile(dir / "design.pla");
    EXPECT_NE(text.find("#\r\n\r\n\r\n.i 0\r\n.o 0\r\n.p 0\r\n.end\r\n"), std::string::npos) << text;
}

}  // namespace
