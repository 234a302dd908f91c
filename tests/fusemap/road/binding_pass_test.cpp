// Pin binding and product-term limits through vornc3's entry: the messages
// each case gives on the test devices of binding.dev.
#include "passc_fixture.h"

namespace {

using Lit = std::pair<int, bool>;
using Term = std::vector<Lit>;

// Inputs a, b, c on pins 1-3 (columns 2-4); the outputs follow from column 5.
constexpr int A = 2, B = 3, C = 4;

std::vector<SymbolEntry> inputs() {
    return {testSymbol("a", "", 1, 2, 1, -1, -1, tfRhsv), testSymbol("b", "", 2, 2, 2, -1, -1, tfRhsv),
            testSymbol("c", "", 3, 2, 3, -1, -1, tfRhsv)};
}

// Ten distinct terms over a, b and c.
std::vector<Term> distinctTerms(size_t n) {
    std::vector<Term> all;
    for (int m = 0; m < 8; ++m) all.push_back({{A, (m & 1) != 0}, {B, (m & 2) != 0}, {C, (m & 4) != 0}});
    all.push_back({{A, true}});
    all.push_back({{B, false}});
    all.resize(n);
    return all;
}

TestSection withOutputs(const std::string& device, std::vector<SymbolEntry> outputs, std::vector<TestFrame> frames) {
    TestSection s;
    s.device = device;
    s.symbols = inputs();
    for (auto& o : outputs) s.symbols.push_back(o);
    s.frames = std::move(frames);
    return s;
}

// Terms 0 to split-1 form group 0 of a kept XOR.
TestFrame xorFrame(int owner, size_t first, size_t second) {
    TestFrame f = sumOf(owner, distinctTerms(first + second));
    f.terms[first - 1].control = 2;
    return f;
}

SymbolEntry out(const char* name, int pin, int lcell, int lptcell, const char* ext = "") {
    return testSymbol(name, ext, pin, 2, -1, lcell, lptcell, tfLhsv);
}

TEST_F(PassC, MessagesOfBindingAndLimits) {
    const std::vector<Term> seven = distinctTerms(7);
    const std::vector<TestFrame> chain34 = {sumOf(5, {seven.begin(), seven.begin() + 3}),
                                            sumOf(6, {seven.begin() + 3, seven.end()})};
    const std::vector<SymbolEntry> pair = {out("y17", 17, 8, 10), out("y18", 18, 9, 10)};
    SymbolEntry n = testSymbol("n", "", 13, 2, 4, -1, -1, tfRhsv);
    SymbolEntry m = testSymbol("m", "", 12, 2, 7, 15, -1, tfRhsv);
    SymbolEntry fed = testSymbol("f", "", 13, 2, 4, 8, -1, tfRhsv);
    SymbolEntry q = out("q", 15, 3, 4, "d");
    q.extcode = 1;
    // One macrocell of tcolmc: the register q, the combinational y on the
    // register's second row and y's enable on its first.
    SymbolEntry reg = out("q", 14, 1, 2, "d");
    reg.extcode = 1;
    SymbolEntry enable = out("y", 14, 5, 6, "oe");
    enable.extcode = 2;
    const std::vector<SymbolEntry> olmc = {reg, out("y", 14, 3, 4), enable};
    const auto olmcFrames = [](std::vector<Term> d, Term y, Term oe) {
        return std::vector<TestFrame>{sumOf(5, d), sumOf(6, {y}), sumOf(7, {oe})};
    };
    const Term one = {{1, true}}, never = {{0, true}};
    struct Case {
        const char* what;
        TestSection section;
        const char* modeFlag;
        Lines expected;
    } cases[] = {
        {"polarity class 3", withOutputs("tcbind", {out("w", 16, 6, 7)}, {sumOf(5, {{{A, true}}})}), "0",
         {"[1015vc] program error:  "}},
        {"pin 13 as input", withOutputs("tcbind", {n, out("y", 17, 8, 10)}, {sumOf(6, {{{5, true}}})}), "0",
         {"[0008vc] pin can not be used as input:  n"}},
        {"cell of kind 2 as input", withOutputs("tcbind", {m, out("y", 17, 8, 10)}, {sumOf(6, {{{5, true}}})}), "0",
         {"[0008vc] pin can not be used as input:  m"}},
        {"fed back through a cell", withOutputs("tcbind", {fed, out("y", 17, 8, 10)}, {sumOf(6, {{{5, true}}})}),
         "0", {}},
        {"3 and 4 terms on 6 rows", withOutputs("tcbind", pair, chain34), "0",
         {"[0006vc] excessive number of product terms:  y17: 7 terms, its cell takes 6 at most"}},
        {"the same on arch 3", withOutputs("tcbind3", pair, chain34), "0",
         {"[0006vc] excessive number of product terms:  OR Arrays"}},
        {"the same in mode 1", withOutputs("tcbind", pair, chain34), "1", {}},
        // no limit error: the expanders take the terms, the second frame
        // after the first one's rows
        {"on max5 the expanders", withOutputs("max5t", pair, chain34), "0", {}},
        {"XOR of 5 and 2", withOutputs("tcbind", {out("x", 19, 11, 12)}, {xorFrame(5, 5, 2)}), "0", {}},
        {"XOR of 5 and 5", withOutputs("tcbind", {out("x", 19, 11, 12)}, {xorFrame(5, 5, 5)}), "0",
         {"[0006vc] excessive number of product terms:  x: 5 and 5 terms, its cell's two arrays take 2 and 6 at most",
          "[0006vc] excessive number of product terms:  x: 10 terms, its cell takes 8 at most"}},
        {"cid beyond ncell", withOutputs("tcbind", {out("v", 11, 13, 14)}, {sumOf(5, {{{A, true}}})}), "0",
         {"[1014vc] program error:  "}},
        {"pin shared with a register", withOutputs("tcshare", {out("y", 14, 1, 2), q},
                                                   {sumOf(5, {{{A, true}}}), sumOf(6, {{{B, true}}})}),
         "0",
         // the limit check on y, then the fuse map on q's row, which is y's row on this device
         {"[0013vc] conflicting usage of pinnode:  y", "[0013vc] conflicting usage of pinnode:  q.d"}},
        // A constant row is checked as any other: the derived all-one
        // enable, or one that is never true, on the register's row.
        {"an all-one enable row on a register's row",
         withOutputs("tcolmc", olmc, olmcFrames({{{A, true}}}, {{B, true}}, one)), "0",
         {"[0013vc] conflicting usage of pinnode:  y.oe"}},
        {"a never-true enable row on a register's row",
         withOutputs("tcolmc", olmc, olmcFrames({{{A, true}}}, {{B, true}}, never)), "0",
         {"[0013vc] conflicting usage of pinnode:  y.oe"}},
        {"a register's term under the combinational one",
         withOutputs("tcolmc", olmc, olmcFrames({{{A, true}}, {{C, true}}}, {{B, true}}, one)), "0",
         {"[0013vc] conflicting usage of pinnode:  y", "[0013vc] conflicting usage of pinnode:  y.oe"}},
        {"rows that agree", withOutputs("tcolmc", olmc, olmcFrames({one}, {{B, true}}, one)), "0", {}},
    };
    for (Case& c : cases) {
        writeVc(c.section);
        EXPECT_EQ(run("j", c.modeFlag), c.expected.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(messages(), c.expected) << c.what;
        EXPECT_EQ(notifications(), std::vector<UINT>(c.expected.size(), 104u)) << c.what;
    }
}

}  // namespace
