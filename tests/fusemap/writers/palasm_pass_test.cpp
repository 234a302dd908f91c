// The PALASM file of a hand-built section through vornc3's entry: the
// register forms whose second input the section lacks, a kept exclusive-or,
// a deleted last row, and an extension the file has no form for, whose
// warning goes to the output only.
#include <cstdlib>

#include "passc_fixture.h"

namespace {

// On tc16 (a name the PALASM table does not know): pins c, a, b; outputs
// x (an exclusive-or of two groups) and y (its last row deleted); a JK
// register q with its K only, an SR register r with its R only, and m.le.
TestSection registerSection() {
    TestSection s;
    s.symbols = {testSymbol("c", "", 1, 2, -1, -1, -1),     // 2
                 testSymbol("a", "", 2, 2, -1, -1, -1),     // 3
                 testSymbol("b", "", 3, 2, -1, -1, -1),     // 4
                 testSymbol("x", "", 14, 2, -1, -1, -1),    // 5
                 testSymbol("y", "", 15, 2, -1, -1, -1),    // 6
                 testSymbol("q", "k", 12, 5, -1, -1, -1),   // 7
                 testSymbol("r", "r", 13, 5, -1, -1, -1),   // 8
                 testSymbol("m", "le", 11, 5, -1, -1, -1)}; // 9
    TestFrame x = sumOf(5, {{{3, true}}, {{4, true}}});
    x.terms[0].control = tfRowGroupEnd;
    TestFrame y = sumOf(6, {{{3, true}, {4, false}}, {{2, true}}, {{3, true}}});
    y.terms[2].control = tfRowDeleted;
    s.frames = {x, y, sumOf(7, {{{3, true}}}), sumOf(8, {{{4, true}}, {{2, false}}}),
                sumOf(9, {{{3, true}, {4, true}}})};
    return s;
}

TEST_F(PassC, PalasmRegisterFormsAndRowKinds) {
    writeVc(registerSection());
    ASSERT_EQ(run("c"), 0) << testing::PrintToString(messages());
    const std::string got = readFile(dir / "design.pds");
    const fs::path expected = fs::path(PASSC_TEST_EXPECTED) / "registers.pds";
    if (std::getenv("VORN_WRITE_EXPECTED")) writeFile(expected, got);
    EXPECT_EQ(got, readFile(expected));
    // the warnings on the output, neither counted nor notified
    EXPECT_EQ(messages(), (Lines{"WARNING:  tc16 is not recognized as a PALASM2 device",
                                 "          Device name will be replaced by USER",
                                 "WARNING: RAR2OZI does not support this macro configuration",
                                 "         extension le is ignored in output file "}));
    EXPECT_EQ(notifications(), std::vector<UINT>{});
}

}  // namespace
