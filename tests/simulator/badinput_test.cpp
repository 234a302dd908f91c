// Simulation inputs and designs that once crashed a run, hung it or ended it
// in an internal error, through the entries of both builds: each now ends
// with its result and the message a user can act on.
#include "sim_fixture.h"

namespace {

// A design for the virtual device whose FIELD symbol takes cell 1, ahead
// of the equation of y: the cells are numbered over both.
const char* const virtualFieldFirst = R"(
header part=virtual design=demo
text demo
text 1
text 1
text 1
text d
text c
text a
text l
pseudo
symbol a type=2 flags=0x81 lin=1 lptcell=0
symbol f type=1 lcell=1
symbol y type=2 flags=0x41 lcell=2 lptcell=0
frame cell=2 fflags=0x1001
row y : a
frame cell=1 fflags=0x80 ptmax=64
row f : y kind=0
end
)";

// Macros that call the one below twice: the last call runs 2^levels bodies.
std::string macroTree(int levels) {
    std::string si = "order: a, b;\nvectors:\n$macro m0();\n$mend;\n";
    for (int i = 1; i <= levels; ++i)
        si += "$macro m" + std::to_string(i) + "();\n$call m" + std::to_string(i - 1) + "();\n$call m" +
              std::to_string(i - 1) + "();\n$mend;\n";
    return si + "$call m" + std::to_string(levels) + "();\n";
}

// Variables that each join the one before twice over.
std::string variableChain(int length) {
    std::string si = "order: a, b;\nvar v0 = a, b;\n";
    for (int i = 1; i <= length; ++i)
        si += "var v" + std::to_string(i) + " = v" + std::to_string(i - 1) + ", v" + std::to_string(i - 1) + ";\n";
    return si + "vectors:\n00\n";
}

// Many macros, each defined once; the last and the first are called.
std::string manyMacros(int count) {
    std::string si = "order: a, b;\nvectors:\n";
    for (int i = 0; i < count; ++i) si += "$macro m" + std::to_string(i) + "();\n00\n$mend;\n";
    return si + "$call m" + std::to_string(count - 1) + "();\n$call m0();\n";
}

// The same with an unnamed column among the field's members.
const std::string virtualUnnamedMember =
    std::string(virtualFieldFirst).replace(std::string(virtualFieldFirst).find("row f : y kind=0"), 16,
                                           "row f : y kind=1\nrow f : #0 kind=0");

struct Case {
    const char* what;
    int build;         // -1 both, else the index into simBuilds
    const char* abs;   // the design, or none for the default one
    std::string si;    // after the header items
    int result;
    const char* last;  // the last message, or none when there is none
};

const Case cases[] = {
    {"OUT before any column has a value", -1, nullptr, "order: a, b;\nvectors:\n$out;\n", 1,
     "design.si(4): [0014sa] insufficient test values"},
    {"OUT after a later ORDER adds a column", -1, nullptr, "order: a;\nvectors:\n0\n$order: a, b;\n$out;\n", 1,
     "design.si(6): [0014sa] insufficient test values"},
    {"macro calls doubling at each of 20 levels", 0, nullptr, macroTree(20), 1,
     "design.si(7): [0009sa] invalid syntax:  endless loop"},
    {"macro calls doubling at each of 4 levels", -1, nullptr, macroTree(4), 0, nullptr},
    {"variables doubling 20 times", -1, nullptr, variableChain(20), 1,
     "design.si(18): [0018sa] out of memory:  allocating variable list"},
    {"variables doubling 10 times", -1, nullptr, variableChain(10), 0, nullptr},
    // a field's variable whose members are not columns of the ORDER
    {"SET on a field outside ORDER", -1, nullptr, "field f = [q3, q2];\norder: a;\nvectors:\n$set f = 01;\n", 1,
     "design.si(5): [0011sa] unknown symbol:  q3"},
    {"COMP onto a field outside ORDER", -1, nullptr, "field f = [q3, q2];\norder: a;\nvectors:\n$comp f = 1;\n", 1,
     "design.si(5): [0011sa] unknown symbol:  q3"},
    {"COMP reading a field outside ORDER", -1, nullptr, "field f = [q3, q2];\norder: a;\nvectors:\n$comp a = f;\n", 1,
     "design.si(5): [0011sa] unknown symbol:  q3"},
    {"20,000 macros", 0, nullptr, manyMacros(20000), 0, nullptr},
    // wider than 32 bits: its values go on past the columns, each extra one error 13
    {"a quoted value of 33 bits", -1, nullptr, "order: a, b, q3, q2, q1, q0, x7, x6;\nvectors:\n'100000000'\n", 1,
     "[0013sa] excessive test value:  0"},
    {"a quoted value of 36 bits after four columns", -1, nullptr,
     "order: a, b, q3, q2, q1, q0, x7, x6;\nvectors:\n1 0 1 1 \"FFFFFFFFF\"\n", 1,
     "design.si(4): [0016sa] too many errors"},

    // The input ends early: a last line without its newline is still a line
    // (its vector simulated, here too short), the end of the file inside a
    // comment is fatal (on the comment's first line), and an input that ends before its vectors tested
    // nothing and says so. A fatal message names the file's line, which the
    // listing's numbers (counting through loops) do not give.
    {"a short last vector line without its newline", -1, nullptr, "order: a, b;\nvectors:\n0 0\n1", 1,
     "design.si(5): [0014sa] insufficient test values"},
    {"a short vector line after a loop", -1, nullptr, "order: a, b;\nvectors:\n$for i = 1..2:\n0 0\n$endf;\n1\n", 1,
     "design.si(7): [0014sa] insufficient test values"},
    {"the end of the file inside a comment among the vectors", -1, nullptr,
     "order: a, b;\nvectors:\n0 0\n/* not closed\n0 1\n", 1,
     "design.si(5): [0009sa] invalid syntax:  end of file inside a comment"},
    {"the end of the file inside a comment before ORDER", -1, nullptr, "/* not closed", 1,
     "design.si(2): [0009sa] invalid syntax:  end of file inside a comment"},
    {"an input that ends before its vectors", -1, nullptr, "order: a, b;\n", 0,
     "[0017sa] Please note: missing symbol:  VECTORS"},
    // A FIELD of the input cannot take a name of the design's signals.
    {"a FIELD named like a pin", -1, nullptr, "field a = [q1, q0];\norder: a, b;\nvectors:\n0 0\n", 1,
     "[0015sa] field already defined:  a"},

    {"a virtual design with its FIELD numbered first", 1, virtualFieldFirst, "order: a, y;\nvectors:\n0 L\n1 H\n", 0,
     nullptr},
    {"a virtual design field with an unnamed member", 1, virtualUnnamedMember.c_str(), "order: a, f;\nvectors:\n0 L 0\n",
     0, nullptr},
};

TEST_F(SimRun, InputsThatOnceBrokeARun) {
    for (const Case& c : cases) {
        for (int b = 0; b < 2; ++b) {
            if (c.build >= 0 && c.build != b) continue;
            SCOPED_TRACE(std::string(c.what) + " in " + simBuilds[b].entry);
            useBuild(simBuilds[b]);
            if (c.abs) writeAbs(c.abs);
            EXPECT_EQ(simulate(simHeader + c.si), c.result);
            Lines m = localMessages();
            while (!m.empty() && m.back().empty()) m.pop_back();  // the blank line after a line's messages
            // the warning of an input that simulated no vector, which these need not have
            if (!c.last && !m.empty() && m.back() == "[0017sa] Please note: missing symbol:  a vector in VECTORS")
                m.pop_back();
            if (c.last) {
                ASSERT_FALSE(m.empty());
                EXPECT_EQ(m.back(), c.last);
            } else {
                EXPECT_EQ(m, Lines{});
            }
        }
    }
}

}  // namespace
