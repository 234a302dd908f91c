// Plain vector lines read straight from the input give what the grammar
// gives them: each input runs with the fast reader and with the grammar
// alone, and the two runs must agree in their listings, the messages in the
// list box and their outcome.
#include "abswriter.h"
#include "driver.h"
#include "front/plainlines.h"
#include "pass.h"
#include "sim_unit.h"
#include "testfiles.h"

namespace {

// A register q0 with its asynchronous reset and enable, an output y with
// its enable, on the p22v10.
const std::string design = absHead("p22v10") + R"(
symbol a pin=2 type=2 flags=0x81 lin=2
symbol b pin=3 type=2 flags=0x81 lin=3
symbol clk pin=1 type=2 flags=0x01 lin=1
symbol clr pin=5 type=2 flags=0x81 lin=5
symbol en pin=4 type=2 flags=0x81 lin=4
symbol oe pin=6 type=2 flags=0x91 lin=6
symbol q0 pin=14 type=2 flags=0x81 lin=15 lcell=85 lptcell=86
symbol q0.d pin=14 type=5 flags=0x41 lcell=85 lptcell=86 extcode=1
symbol q0.ar pin=14 type=5 flags=0x41 lcell=89 lptcell=91 extcode=7
symbol q0.oe pin=14 type=5 flags=0x41 lcell=87 lptcell=88 extcode=2
symbol y pin=18 type=2 flags=0x41 lin=22 lcell=47 lptcell=50
symbol y.oe pin=18 type=8 flags=0x40 lcell=51 lptcell=52 extcode=2
frame cell=11 fflags=0x1001 ptmax=16
row y : a !b
row y : clr !q0
frame cell=12 ptmax=1
row y.oe : #1
frame cell=19 fflags=0x1001 ptmax=8
row q0.d : !clr en q0
row q0.d : !clr !en !q0
frame cell=20 fflags=0x0001 ptmax=1
row q0.oe : !oe
frame cell=21 fflags=0x0001 ptmax=1
row q0.ar : a b clr
end
)";

struct Outcome {
    bool fatal = false;
    std::string so, wo;
    Lines messages;
};

class PlainLines : public SimDesignUnit {
protected:
    PlainLines() : SimDesignUnit(design) {}
    void TearDown() override {
        plnUse(true);
        SimDesignUnit::TearDown();
    }

    Outcome run(const std::string& si, bool fast) {
        passReset();
        errReset();
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        plnUse(fast);
        writeFile("design.si", si);
        Outcome o;
        o.fatal = fatal([&] { passMain(9, driverArgs(dir.file("design.pld"), "l")); });
        // After the listing's head, which names the time it was made.
        const std::string so = readFile("design.so");
        o.so = so.substr(std::min(so.size(), so.find("\n\n")));
        o.wo = readFile("design.wo");
        o.messages = messages();
        return o;
    }
};

TEST_F(PlainLines, GiveWhatTheGrammarGives) {
    const std::string order = "order: clk, a, b, en, clr, oe, %2, q0, y;\n";
    const std::string lines = "C 0 0 1 1 0  L L\nC 0 0 1 0 0  H L\nc 0 0 1 0 0  l h\n";
    const char* const sections[] = {
        // Values, blanks and line ends of every kind; too many and too few.
        "vectors:\nC 0 0 1 1 0  L L\n0\t0 0 1 0 0  H  H  \r\n000100 LL\rC 0 0 1 0 0 * *\n",
        "vectors:\nC 0 0 1 1 0  L L 1 1\nC 0 0 1 0\n",
        "vectors:\nC 0 0 1 1 0  L L\nC 0 0 1 0 0  L L",
        // Test values an input or an output cannot take, preloads. (Random
        // values draw from a generator that goes on from run to run.)
        "vectors:\nH L 0 1 1 0  0 1\nK Z X N P 0  C H\nP 0 0 1 0 0  1 X\n",
        // Quoted numbers, which set several columns; those the reader leaves
        // to the grammar: blanks or comments inside, a keyword, stars,
        // mixed or missing quotes, digits beyond the base.
        "vectors:\n'2' 0 1 1 0  L L\n\"A\" 1 0 0 0  L L\n'x' 1 0 0 0 * *\n\"1_\" 0 0 0  L L\n",
        "vectors:\n' 2 ' 0 1 1 0  L L\n\"/**/3\" 0 0  L L\n'do' 1 0 0 0 L L\n\"**\" 0 0 0 0 * *\n",
        "vectors:\n'2\" 0 1 1 0  L L\nC 0 0 1 0 0 'G' L\n'' 0 0 1 0 0 L L\n'3\n",
        "vectors:\n$base binary;\nC 0 0 1 '101' L\n$base decimal;\n'12' 1 0 L L\n",
        // Comments, '$' lines, characters that are no values, the end of the
        // section and a line too long.
        "vectors:\nC 0 0 1 1 0 /* x */ L L\nC 0 0 1 0 0  L L /*\n*/\n$msg \"m\";\nC 0 0 1 0 0  H L\n",
        "vectors:\nC 0 0 1 1 0  L L ?\nC 0\x01 0 1 0 0  L L\nmsg \"after\";\n",
        "vectors:\nC 0 0 1 1 0  L L\n$vectors:\nC 0 0 1 0 0  L L\n",
        // Loops and macros, which move the input back; conditions that skip
        // lines; a repeat count and traces.
        "vectors:\n$macro m(v);\nC 0 0 v 0 0  L L\n$mend;\n$for i = 1..3:\n$call m(1);\nC 0 0 1 0 0  * *\n$endf;\n"
        "$while q0 = L:\nC 0 0 1 0 0  * *\n$endw;\n$do:\nC 0 0 1 0 0  * *\n$until q0 = L;\n",
        "vectors:\n$if a = 0:\nC 1 0 1 0 0  L L\n$else:\nC 0 0 1 0 0  L L\n$endif;\n$repeat 3;\nC 0 0 1 0 0  * *\n",
        "vectors:\n$trace 2;\nC 0 0 1 1 0  L L\n$trace 3;\nC 0 0 1 0 0  H L\n$trace 4;\nC 0 0 1 0 0  L L\n$trace 1;\n"
        "C 0 0 1 0 0  L L\n",
    };
    std::vector<std::string> inputs;
    for (const char* section : sections) inputs.push_back(order + section);
    inputs.push_back(order + "vectors:\n" + std::string(1030, ' ') + "C\n");
    inputs.push_back("vectors:\n" + lines);   // no ORDER: every value is one too many
    inputs.push_back(order + "vectors:\n" + lines + order + "vectors:\n" + lines);
    for (const std::string& si : inputs) {
        SCOPED_TRACE(si);
        const Outcome fast = run(si, true);
        const Outcome grammar = run(si, false);
        EXPECT_EQ(fast.fatal, grammar.fatal);
        EXPECT_EQ(fast.so, grammar.so);
        EXPECT_EQ(fast.wo, grammar.wo);
        EXPECT_EQ(fast.messages, grammar.messages);
    }
}

}  // namespace
