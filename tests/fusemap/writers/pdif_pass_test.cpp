// The schematic symbol of a hand-built section through vornc3's entry
// (option p): a pin counts under every kind its cell and its input give it,
// so the height follows the counts while each pin is drawn once, on the
// side of its last kind; an assigned output stays an output whatever input
// its pin also has.
#include "passc_fixture.h"

namespace {

TEST_F(PassC, PdifCountsEveryKindAPinIsGiven) {
    TestSection s;
    s.device = "tcsym";
    // r and s: outputs by their cells and again by their inputs (counted
    // twice each); t: an output by its cell on a pin that is a plain input
    // too, still an output.
    s.symbols = {testSymbol("clk", "", 2, 2, 1, -1, -1, tfRhsv),  testSymbol("r", "", 5, 2, 2, 1, -1, tfLhsv),
                 testSymbol("s", "", 6, 2, 3, 2, -1, tfLhsv), testSymbol("t", "", 7, 2, 4, 3, -1, tfLhsv)};
    writeVc(s);
    ASSERT_EQ(run("p"), 0) << testing::PrintToString(messages());
    const std::string pdf = readFile(dir / "design.pdf");
    // Five right-side counts against the clock and the empty place below
    // it: the height is (5 + 1) x 20, the right side holds r, s and t.
    for (const char* line : {"   {R 130 120 250 0}\r\n", "   {Rdl 190 130}\r\n",
                             "   {P CLK {Pt \"INPUT\"}{Lq 0}{Ploc 100 20}}\r\n",
                             "   {P R {Pt \"OUTPUT\"}{Lq 0}{Ploc 280 20}}\r\n",
                             "   {P S {Pt \"OUTPUT\"}{Lq 0}{Ploc 280 40}}\r\n",
                             "   {P T {Pt \"OUTPUT\"}{Lq 0}{Ploc 280 60}}\r\n", "   {Sd A 2 5 6 7}\r\n",
                             "    {Org 100 0}\r\n"})
        EXPECT_NE(pdf.find(line), std::string::npos) << line << pdf;
}

}  // namespace
