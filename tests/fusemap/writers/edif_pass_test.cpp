// The EDIF netlist of hand-built sections through vornc3's entry (option
// t), on tc16 whose two outputs sit on inverting cells: the codes of plain
// and active-low inputs, outputs read back by each other, lone constant
// terms, a deleted row, and the running numbers that go on from one
// section to the next.
#include <cstdlib>
#include <regex>

#include "passc_fixture.h"

namespace {

// y = a & !b & !z, a lone 0, a deleted row; z = y & !a, a lone 1.
TestSection feedbackSection() {
    TestSection s;
    s.symbols = {testSymbol("a", "", 1, 2, 1, -1, -1, tfRhsv),                    // 2
                 testSymbol("b", "", 2, 2, 2, -1, -1, tfRhsv | tfDpol),           // 3
                 testSymbol("y", "", 14, 2, 4, 1, 2, tfLhsv | tfRhsv),            // 4
                 testSymbol("z", "", 15, 2, 5, 3, 4, tfLhsv | tfRhsv)};           // 5
    TestFrame y = sumOf(4, {{{2, true}, {3, false}, {5, false}}, {{tfColFalse, true}}, {{2, true}}});
    y.terms[1].control = 1;
    y.terms[2].control = 4;  // deleted
    s.frames = {y, sumOf(5, {{{4, true}, {2, false}}, {{tfColTrue, true}}})};
    return s;
}

std::string masked(const std::string& text) {
    std::string out = std::regex_replace(text, std::regex("\r\n"), "\n");
    return std::regex_replace(out, std::regex(R"(\(TimeStamp [^)]*\))"), "(TimeStamp <date>)");
}

TEST_F(PassC, EdifPinCodesConstantTermsAndNets) {
    // b is active low without a cell: M34; a plain: M0. y and z (code 101
    // on their inverting cells) are read back, so 106: input-only pins, z
    // read complemented with a net (PORTLIN), y read only as it is without
    // (PORTIN). The lone constants take no AND gate and no number, the
    // deleted row no net.
    writeVc(feedbackSection());
    ASSERT_EQ(run("t"), 0) << testing::PrintToString(messages());
    const fs::path expected = fs::path(PASSC_TEST_EXPECTED) / "edif_tc16.edf";
    const std::string got = masked(readFile(dir / "design.edf"));
    if (std::getenv("VORN_WRITE_EXPECTED")) writeFile(expected, got);
    EXPECT_EQ(got, readFile(expected));
}

TEST_F(PassC, EdifNumbersRunOnAcrossTheSectionsOfACall) {
    // The first section takes gates 1 to 7 and nets 1 to 4; the file holds
    // the second section's netlist, numbered on from there.
    writeVc(std::vector<TestSection>{feedbackSection(), feedbackSection()});
    ASSERT_EQ(run("t"), 0) << testing::PrintToString(messages());
    const std::string edf = readFile(dir / "design.edf");
    for (const char* text : {"(Instance &OR_GATE8\r\n", "(Instance &AND_GATE11\r\n", "(Instance &OR_GATE12\r\n",
                             "(Instance &AND_GATE14\r\n", "(Net &N5\r\n", "(Net &N8\r\n"})
        EXPECT_NE(edf.find(text), std::string::npos) << text << edf;
    EXPECT_EQ(edf.find("(Instance &OR_GATE1\r\n"), std::string::npos) << edf;
    // A new call starts again at 1.
    writeVc(feedbackSection());
    ASSERT_EQ(run("t"), 0);
    EXPECT_NE(readFile(dir / "design.edf").find("(Instance &OR_GATE1\r\n"), std::string::npos);
}

}  // namespace
