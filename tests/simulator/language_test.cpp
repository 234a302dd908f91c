// The simulation language through the kesta entry: every statement form
// parses without a message, and each kind of error is reported on its line
// with the recovery the language defines.
#include "sim_fixture.h"

namespace {

// n statements, each with its own name in place of the '@' of the pattern.
std::string repeated(const std::string& pattern, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const std::string name = {'n', static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
        for (char c : pattern) out += c == '@' ? name : std::string(1, c);
    }
    return out;
}

struct Silent {
    const char* what;
    std::string si;
    // 1: the input ends before any vectors, 2: it simulates none; a warning says so
    int noVectors = 0;
};

const Silent silentSources[] = {
    {"header items in any case",
     "NAME  demo;\npartno 1;\nRev 1;\nrevision  1 ;\ndate 1;\ndesigner d;\ncompany c;\n"
     "assy a;\nAssembly a;\nlocation l;\nLOC l;\ndevice p22v10;\nformat j;\n", true},
    {"signal lists", "order: a, !b, q3..q0, !x7..!x4, y1..y2, %2, \"text\", h, A1, 1A, 1A2, 007;\n", true},
    {"fields", "field f = [a, b, c1..c4];\nfld g = ![x, y];\norder: f, g;\n", true},
    {"every base", "base: hex;\nbase: octal;\nbase: decimal;\nbase: binary;\n", true},
    {"var, empty msg, exit list",
     "field f = [a, b];\norder: a, b;\nvar v = f;\nvar w1 = !f, v;\nvar w2 = !a;\nmsg;\nmsg \"m\", %4, \"n\";\n"
     "exit \"done\";\n"},
    {"groups", "msg \"a\" (\"b\", \"c\" (\"d\", %1)), \"f\";\n", true},
    {"comments", "/* lead */ order: /* in */ a;\n/* two\nlines */ vectors:\n0 /* inside */\n"},
    // (The expected levels h and L, which an input refuses, stand below.)
    {"vector values", "order: a, h;\nvectors:\n0 0\n1 1\nx x\nZ Z\nR R\n  0  0  \n"},
    {"quoted numbers", "field f = [q3..q0, x7..x4];\norder: f, a;\nvectors:\n'A5' 0\n'3' 1\n'x' 0\n'5' 0\n"},
    {"a character after the values ends the section", "order: a;\nvectors:\n0\norder: b;\nmsg;\n"},
    {"statements of '$' lines",
     "order: a, b;\nvectors:\n$for i = 1..1:\n$if i = 2:\n$set v = 01X;\n$set v = 'F';\n$set v = \"3\";\n"
     "$comp v = 2 + 3 * 4;\n$comp v = !(a + 1) / 2 # 1 $ 3 & b - 1;\n$out;\n$for j = 1..3:\n0 1\n$endf;\n"
     "$while a, b = 'A':\n$endw;\n$if a = H:\n0 1\n$else:\n1 0\n$endif;\n$if q1, q0 >= \"2\":\n$endif;\n"
     "$do:\n$until a # 1;\n$repeat 3;\n$trace 2;\n$simoff;\n$simon;\n$preload;\n$msg \"x\";\n"
     "$base: octal;\n$endif;\n$endf;\n$order: a;\n", 2},
    {"macros", "order: a, b;\nvectors:\n$macro m(x, y);\n0 1\n$for i = 1..x:\n$endf;\n$mend;\n$macro n();\n$mend;\n"
               "$call m(1, 'A');\n$call m(1 2, \"3\");\n$call n();\n"},
    {"exit ends the parse", "order: a;\nexit;\nnothing of this is read\n"},
    {"contexts stay balanced",
     repeated("field @ = [a (b, c)];\n", 25) + "order: a;\n" + repeated("var v@ = @;\nmsg \"a\" (\"b\");\n", 25) +
         "vectors:\n" + repeated("$for i = 1..1:\n$if i = 1:\n$endif;\n$endf;\n", 25), 2},
    {"a file without a last newline", "order: a;\nmsg \"x\";", true},
    {"a comment line of 1024 characters", "order: a;\n/*" + std::string(1020, 'c') + "*/\n", true},
};

class SilentSource : public SimRun, public ::testing::WithParamInterface<Silent> {};

TEST_P(SilentSource, ParsesWithoutMessages) {
    EXPECT_EQ(simulate(simHeader + GetParam().si), 0);
    const int none = GetParam().noVectors;
    EXPECT_EQ(messages(), none == 1   ? Lines{"[0017sa] Please note: missing symbol:  VECTORS"}
                          : none == 2 ? Lines{"[0017sa] Please note: missing symbol:  a vector in VECTORS"}
                                      : Lines{});
}

INSTANTIATE_TEST_SUITE_P(Forms, SilentSource, ::testing::ValuesIn(silentSources), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The line and its thirty messages are printed once, then the run ends:
// each byte shown as \x02, a caret under each.
Lines thirtyMessages() {
    Lines lines = {"   2: order: a;", std::string(15, ' ')};
    for (int i = 0; i < 30; ++i) {
        lines[0] += "\\x02";
        lines[1] += i == 0 ? "^" : "   ^";
    }
    for (int i = 0; i < 30; ++i) lines.push_back("[0030sa] invalid character:  'h'2");
    lines.push_back("");
    lines.push_back("<dir>/design.si(2): [0016sa] too many errors");
    return lines;
}

struct Failing {
    const char* what;
    std::string si;
    Lines expected;
};

// The sources follow a header line (line 1); a line's messages stand under
// it after its caret line, and an empty line ends them.
const Failing failingSources[] = {
    {"bad token in a statement, then recovery",
     "order: a;\nbase: foo;\nmsg;\nbase: x\n; order: b;\n",
     {"   3: base: foo;", "              ^", "[0009sa] invalid syntax:  foo", "", "   5: base: x", "            ^",
      "[0009sa] invalid syntax:  x", "", "[0017sa] Please note: missing symbol:  VECTORS"}},
    {"a recovery inside a list ends its statement only", "order: a1..;\nbase: x;\n",
     {"   2: order: a1..;", "                 ^", "[0009sa] invalid syntax:  ;", "", "   3: base: x;", "            ^",
      "[0009sa] invalid syntax:  x", "", "[0017sa] Please note: missing symbol:  VECTORS"}},
    {"and on a '$' line", "order: a;\nvectors:\n$if a1..; = H:\n0\n$repeat x;\n",
     {"   4: $if a1..; = H:", "              ^", "[0009sa] invalid syntax:  ;", "", "   6: $repeat x;",
      "              ^", "[0009sa] invalid syntax:  x", ""}},
    {"names in MSG and EXIT lists have no place in their lines", "msg \"m\", a, %1, \"n\";\nexit b (\"x\");\n",
     {"   2: msg \"m\", a, %1, \"n\";", "                         ^", "[0008sa] invalid output format:  a", "",
      "   3: exit b (\"x\");", "                  ^", "[0008sa] invalid output format:  b", ""}},
    {"missing symbol", "order a;\n", {"   2: order a;", "            ^", "[0017sa] missing symbol:  :", "", "[0017sa] Please note: missing symbol:  VECTORS"}},
    {"missing symbol without a text", "order: a;\nvectors:\n$trace;\n0\n",
     {"   4: $trace;", "            ^", "[0017sa] missing symbol:  something", ""}},
    {"invalid character", "order: a;\x01\n", {"   2: order: a;\\x01", "               ^",
                                                "[0030sa] invalid character:  'h'1", "", "[0017sa] Please note: missing symbol:  VECTORS"}},
    {"a bad top-level token ends the parse", "order: a;\nfoo;\nbase: x;\n",
     {"   3: foo;", "        ^", "[0009sa] invalid syntax:  foo", "", "[0017sa] Please note: missing symbol:  VECTORS"}},
    {"preload takes nothing", "order: a;\nvectors:\n$preload a;\n0\n",
     {"   4: $preload a;", "               ^", "[0009sa] invalid syntax:  a", ""}},
    {"a '$' statement ends its line",
     "order: a;\nvectors:\n$for i = 1..1:\n$while i = 2:\n$endw; 0\n$endf;\n$repeat x;\n0\n",
     {"   6: $endw; 0", "             ^", "[0009sa] invalid syntax:  0", "", "   8: $repeat x;",
      "              ^", "[0009sa] invalid syntax:  x", ""}},
    {"a lone slash in the vectors section", "order: a;\nvectors:\n0 / 1\n",
     {"<dir>/design.si(4): [0009sa] invalid syntax:  /"}},
    {"a line of more than 1024 characters", "order: a;\nmsg " + std::string(1100, 'a') + ";\n",
     {"<dir>/design.si(3): [0028sa] statement too long"}},
    {"a comment line of 1025 characters", "order: a;\n/*" + std::string(1021, 'c') + "*/\n",
     {"<dir>/design.si(3): [0028sa] statement too long"}},
    {"a header text of more than 1025 characters over two lines",
     "name " + std::string(600, 'a') + "\n" + std::string(600, 'b') + ";\n",
     {"<dir>/design.si(3): [0028sa] statement too long"}},
    {"thirty messages on one line", "order: a;" + std::string(30, '\x02') + "\nmsg;\n", thirtyMessages()},
    // Read as values, refused by the engine on a plain input (message 21,
    // which a simulated vector prints to the listings only; the output says
    // how many vectors failed). An expected level in double quotes too.
    {"clock, preload and output values on an input",
     "field f = [q3..q0];\norder: a, f;\nvectors:\nC '0'\nP '0'\nN '0'\nK '0'\n* '0'\nh '0'\nL '0'\n0 \"3\"\n",
     {"8 of 8 vectors failed, option l lists them in <dir>/design.so"}},
};

class FailingSource : public SimRun, public ::testing::WithParamInterface<Failing> {};

// Each source follows a header line that agrees with the design.
TEST_P(FailingSource, ReportsOnItsLine) {
    EXPECT_EQ(simulate(simHeader + GetParam().si), 1);
    Lines got = messages();
    for (std::string& line : got)
        if (const size_t at = line.find(dir.string()); at != std::string::npos) line.replace(at, dir.string().size(), "<dir>");
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Errors, FailingSource, ::testing::ValuesIn(failingSources), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
