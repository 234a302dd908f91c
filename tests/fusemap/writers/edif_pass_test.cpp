// The EDIF netlist of hand-built sections through vornc3's entry (option
// t), on tc16 whose two outputs sit on inverting cells: the codes of plain
// and active-low inputs, outputs read back by each other, lone constant
// terms, a deleted row, and the gate and net numbers that go on from one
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
    return std::regex_replace(out, std::regex(R"(\(timeStamp [^)]*\))"), "(timeStamp <date>)");
}

TEST_F(PassC, EdifPinCodesConstantTermsAndNets) {
    // b is active low without a cell: M34; a plain: M0. y and z (code 101
    // on their inverting cells) are read back, so 106: input-only pins, z
    // read complemented (PORTLIN), y read only as it is (PORTIN). The lone
    // 0 adds nothing to y's sum, the lone 1 makes z's VCC, the deleted row
    // is left out.
    writeVc(feedbackSection());
    ASSERT_EQ(run("t"), 0) << testing::PrintToString(messages());
    const fs::path expected = fs::path(PASSC_TEST_EXPECTED) / "edif_tc16.edf";
    const std::string got = masked(readFile(dir / "design.edf"));
    if (std::getenv("VORN_WRITE_EXPECTED")) writeFile(expected, got);
    EXPECT_EQ(got, readFile(expected));
}

TEST_F(PassC, EdifNumbersRunOnAcrossTheSectionsOfACall) {
    // One section alone: its gates and nets numbered from 1.
    writeVc(feedbackSection());
    ASSERT_EQ(run("t"), 0) << testing::PrintToString(messages());
    const std::string one = readFile(dir / "design.edf");
    const std::regex gate(R"(\(instance &[A-Z]+_GATE([0-9]+)\r\n)"), net(R"(\(net &N([0-9]+)\r\n)");
    auto numbers = [](const std::string& text, const std::regex& re) {
        std::vector<int> out;
        for (std::sregex_iterator i(text.begin(), text.end(), re), e; i != e; ++i) out.push_back(std::stoi((*i)[1]));
        return out;
    };
    const std::vector<int> gates = numbers(one, gate), nets = numbers(one, net);
    ASSERT_FALSE(gates.empty());
    ASSERT_FALSE(nets.empty());
    EXPECT_EQ(gates.front(), 1);
    EXPECT_EQ(nets.front(), 1);
    // Two sections in one call: the file holds the second section's
    // netlist, numbered on from where the first ended.
    writeVc(std::vector<TestSection>{feedbackSection(), feedbackSection()});
    ASSERT_EQ(run("t"), 0) << testing::PrintToString(messages());
    const std::string two = readFile(dir / "design.edf");
    std::vector<int> moved = gates, movedNets = nets;
    for (int& g : moved) g += gates.back();
    for (int& n : movedNets) n += nets.back();
    EXPECT_EQ(numbers(two, gate), moved) << two;
    EXPECT_EQ(numbers(two, net), movedNets) << two;
    // A new call starts again at 1.
    writeVc(feedbackSection());
    ASSERT_EQ(run("t"), 0);
    EXPECT_EQ(masked(readFile(dir / "design.edf")), masked(one));
}

}  // namespace
