// Whole runs through the kesta entry with the listings on: the .so and .wo
// of a test with fields, strings, spacings and inverted signals in ORDER,
// REPEAT, MSG and EXIT, compared with expected files, and the messages of
// the header, ORDER and vector statements on their lines.
#include <filesystem>

#include "sim_fixture.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

// A design on the p16r8 (its clock on pin 1) with a field of the compiled
// design and pins whose names are longer and shorter than their columns;
// x and y are I/O pins, which take '*'.
const std::string listingAbs = simAbsHead("p16r8") + R"(
symbol clock pin=1 type=2 flags=0x80 lin=1
symbol a pin=2 type=2 flags=0x80 lin=2
symbol b pin=3 type=2 flags=0x90 lin=3
symbol q3 pin=12 type=2 flags=0x40 lin=12
symbol q2 pin=13 type=2 flags=0x40 lin=13
symbol q1 pin=14 type=2 flags=0x40 lin=14
symbol q0 pin=15 type=2 flags=0x40 lin=15
symbol x pin=16 type=2 flags=0xc0 lin=16
symbol y pin=17 type=2 flags=0xc0 lin=17
symbol cnt type=1
frame fflags=0x80
row cnt : q3 q2 q1 q0
end
)";

std::string dataFile(const std::string& name) { return readFile(fs::path(SIM_DATA_DIR) / name); }

// The listing after its head (program, input and creation date).
std::string afterHead(const std::string& so) {
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = so.find('\n', at) + 1;
    return at == std::string::npos ? "" : so.substr(at);
}

TEST_F(SimRun, ListingsOfAWholeRun) {
    writeAbs(listingAbs);
    writeSi(std::string(simHeader) +
            "field longpair = [x, y];\n"
            "field xyz = [x, y];\n"
            "order: clock, %2, !a, b, \" \", cnt, %1, xyz, %6, longpair, \" end\";\n"
            "vectors:\n"
            "C 0 1 '5' 01 10\n"
            "$repeat 3;\n"
            "C 1 1 \"A\" 11 \"**\"\n"
            "$msg \"step\", %2, \"two\";\n"
            "0 0 0 HHLL 00 00\n"
            "$exit \"done\";\n"
            "1 1 1 1111 11 11\n");
    EXPECT_EQ(run("l"), 0);
    EXPECT_EQ(messages(), Lines{});
    EXPECT_EQ(afterHead(lfLines(readFile(dir / "design.so"))), dataFile("run.so"));
    EXPECT_EQ(lfLines(readFile(dir / "design.wo")), dataFile("run.wo"));
}

}  // namespace

namespace {

struct Reported {
    const char* what;
    std::string si;  // after a header that agrees with the design, unless noHeader
    int result;
    Lines expected;
    bool noHeader = false;
};

const Reported reportedSources[] = {
    {"a digit outside the base (the field listing shifts the line numbers)", "field f = [q3..q0];\norder: f;\nvectors:\n'G'\n", 1,
     {"   7: 'G'", "        ^", "[0002sa] invalid number:  G", ""}},
    {"a line too long for its spacings", "order: a, %1100, b;\n", 1,
     {"   2: order: a, %1100, b;", "                        ^", "[0008sa] invalid output format:  line too long", "",
      "[0017sa] Please note: missing symbol:  VECTORS"}},
    {"an unknown signal", "order: a, nosuch;\n", 1, {"design.si(2): [0011sa] unknown symbol:  nosuch"}},
    {"more signals than the design has", "order: a" + [] {
         std::string names;
         for (int i = 1; i < 27; ++i) names += ", a";
         return names;
     }() + ";\n",
     1, {"design.si(2): [0012sa] too many symbols"}},
    {"a range longer than the symbol table", "field f = [s0..s99];\n", 1, {"design.si(2): [0012sa] too many symbols"}},
    {"excessive test values", "order: a;\nvectors:\n0 1 1\n", 1,
     {"   4: 0 1 1", "        ^ ^", "[0013sa] excessive test value:  1", "[0013sa] excessive test value:  1", ""}},
    // A fatal message names the line on the output: here the vector's.
    {"insufficient test values", "order: a, b;\nvectors:\n0\n", 1, {"design.si(4): [0014sa] insufficient test values"}},
    {"a field defined twice", "field f = [a];\nfield f = [b];\n", 1,
     {"   3: field f = [b];", "            ^", "[0015sa] field already defined:  f", "", "[0017sa] Please note: missing symbol:  VECTORS"}},
    {"a field among its own members", "field f = [g];\nfield g = [a, f];\norder: f;\n", 1,
     {"design.si(4): [0009sa] invalid syntax:  f"}},
    {"an unknown fault id", "stuckl 123;\nstuckh x;\n", 1,
     {"   2: stuckl 123;", "               ^", "[0022sa] bad fault id:  123", "", "   3: stuckh x;", "             ^",
      "[0017sa] missing symbol:  something", "[0009sa] invalid syntax:  x", "", "[0017sa] Please note: missing symbol:  VECTORS"}},
    {"a header text that differs", "name other;\nname  d e m o ;\npartno 1;\n", 0,
     {"   1: name other;", "                ^", "[0025sa] Please note: inconsistent header information", "", "[0017sa] Please note: missing symbol:  VECTORS"},
     true},
    {"header items missing", "name demo;\norder: a;\norder: b;\n", 0,
     {"[0026sa] Please note: missing header item(s) ", "[0017sa] Please note: missing symbol:  VECTORS"}, true},
    {"a trace level above 4", "order: a;\nvectors:\n$trace 4;\n$trace 5;\n", 1,
     {"   5: $trace 5;", "             ^", "[0029sa] invalid trace level:  5", "", "[0017sa] Please note: missing symbol:  a vector in VECTORS"}},
    {"an order without signals", "order: ;\nvectors:\n\n", 0, {"[0017sa] Please note: missing symbol:  a vector in VECTORS"}},
    // CR LF is one line end: the comment begins on line 7.
    {"CR LF line ends and a comment never closed", [] {
         std::string si = std::string(simHeader) + "order: a;\nvectors:\n0\n1\n\n/* open\nstill open\n";
         for (size_t at = 0; (at = si.find('\n', at)) != std::string::npos; at += 2) si.insert(at, 1, '\r');
         return si;
     }(),
     1, {"design.si(7): [0009sa] invalid syntax:  end of file inside a comment"}, true},
};

class ReportedSource : public SimRun, public ::testing::WithParamInterface<Reported> {};

TEST_P(ReportedSource, OnItsLine) {
    const Reported& c = GetParam();
    EXPECT_EQ(simulate((c.noHeader ? "" : simHeader) + c.si, "l"), c.result);
    EXPECT_EQ(localMessages(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Statements, ReportedSource, ::testing::ValuesIn(reportedSources), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// A vector whose messages come again and again (a loop over a refused
// value) has them listed the first 100 times, in the .so and the .wo; the
// run counts the rest and says how many at its end, or before its fatal
// message. Every such vector still fails the run.
TEST_F(SimRun, MessagesRepeatedInALoopAreListedAHundredTimes) {
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::string loop = std::string(simHeader) + "order: a;\nvectors:\n0\n$for i = 1..150:\nH\n$endf;\n0\n";
    for (const bool fatal : {false, true}) {
        SCOPED_TRACE(fatal ? "ended by a fatal error" : "to its end");
        writeSi(loop + (fatal ? "$endf;\n" : ""));
        EXPECT_EQ(run("l"), 1);
        const std::string so = lfLines(readFile(dir / "design.so")), wo = lfLines(readFile(dir / "design.wo"));
        EXPECT_EQ(count(so, "[0021sa] invalid test value:  H"), 100u);
        EXPECT_EQ(count(wo, "#E 0021 H"), 100u);
        const std::string told = "The messages of vector 0002 came 50 times more, not listed after the first 100.\n";
        EXPECT_EQ(count(so, told), 1u);
        if (fatal) {
            EXPECT_NE(so.find(told + "[0009sa] invalid syntax:  misplaced ENDF"), std::string::npos) << so;
        } else {
            EXPECT_TRUE(so.ends_with("0152: 0\n" + told)) << so;
            EXPECT_EQ(messages().back(), "150 of 152 vectors failed, listed in " + (dir / "design.so").string());
        }
    }
}

// REPEAT n simulates the next complete line n times, no time for 0 and
// once for 1; later lines once.
TEST_F(SimRun, RepeatCounts) {
    writeSi(std::string(simHeader) + "order: a;\nvectors:\n$repeat 0;\n0\n$repeat 1;\n1\n$repeat 2;\n0\n1\n");
    EXPECT_EQ(run("l"), 0);
    EXPECT_EQ(lfLines(readFile(dir / "design.wo")).substr(lfLines(readFile(dir / "design.wo")).find("#V")),
              "#V 0001 1\n#V 0002 0\n#V 0003 0\n#V 0004 1\n");
    // A count beyond every bound is reported on its line; the vector after
    // it is simulated once and the run fails.
    writeSi(std::string(simHeader) + "order: a;\nvectors:\n$repeat 99999999999999999999;\n0\n");
    EXPECT_EQ(run("l"), 1);
    EXPECT_EQ(messages(), (Lines{"   4: $repeat 99999999999999999999;", std::string(33, ' ') + "^",
                                 "[0002sa] invalid number:  99999999999999999999", ""}));
    const std::string wo = lfLines(readFile(dir / "design.wo"));
    EXPECT_EQ(wo.substr(wo.find("#V")), "#V 0001 0\n");
}

// The vector lines of the .so, one a vector.
std::string vectorLines(const std::string& so) {
    std::string out;
    for (size_t at = 0; at < so.size();) {
        const size_t end = so.find('\n', at);
        const std::string line = so.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (line.size() > 6 && line.compare(4, 2, ": ") == 0 && line[0] == '0') out += line;
        at = end == std::string::npos ? so.size() : end + 1;
    }
    return out;
}

// A syntax error inside the list of a statement whose list is its last part
// ends the list there: the elements read before the error stand and the
// statement ends, so the vectors after an ORDER are simulated on its
// columns and EXIT still ends the parse.
TEST_F(SimRun, AStatementStandsAfterAnErrorInItsList) {
    struct Case {
        const char* what;
        std::string si;
        Lines expected;
        const char* vectors;  // the .so's vector lines
    };
    const Case cases[] = {
        {"ORDER", "order: a, q3..x, b;\nvectors:\n00\n11\n",
         {"   2: order: a, q3..x, b;", "                    ^", "[0009sa] invalid syntax:  x", ""},
         "0001: 00\n0002: 11\n"},
        {"ORDER whose list ends at the error", "order: b, a1..;\nvectors:\n10\n",
         {"   2: order: b, a1..;", "                    ^", "[0009sa] invalid syntax:  ;", ""}, "0001: 10\n"},
        {"ORDER on a '$' line", "order: a;\nvectors:\n0\n$order: b, q3..%;\n11\n",
         {"   5: $order: b, q3..%;", "                     ^", "[0009sa] invalid syntax:  %", ""},
         "0001: 0\n0002: 11\n"},
        {"EXIT", "order: a;\nexit \"bye\", %x;\nvectors:\n0\n",
         {"   3: exit \"bye\", %x;", "                   ^", "[0009sa] invalid syntax:  x", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(simulate(simHeader + c.si, "l"), 1);
        EXPECT_EQ(messages(), c.expected);
        EXPECT_EQ(vectorLines(afterHead(lfLines(readFile(dir / "design.so")))), c.vectors);
    }
}

// A fatal message is the last line of both listings: the .wo's "#E" line
// tells a program reading it why the run stopped.
TEST_F(SimRun, AFatalMessageEndsBothListings) {
    struct Case {
        std::string si, so, wo;
    };
    const Case cases[] = {
        {"order: a, b;\nvectors:\n00\n0\n", "0001: 00\n[0014sa] insufficient test values\n",
         "#V 0001 00\n#E 0014 \n"},
        {"order: a, nosuch;\n", "   2: order: a, nosuch;\n[0011sa] unknown symbol:  nosuch\n",
         "#H order: a, nosuch;\n#E 0011 nosuch\n"},
        {"order: a;\nvectors:\n0\n/* open", "0001: 0\n[0009sa] invalid syntax:  end of file inside a comment\n",
         "#V 0001 0\n#E 0009 end of file inside a comment\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.si);
        EXPECT_EQ(simulate(simHeader + c.si, "l"), 1);
        const std::string so = lfLines(readFile(dir / "design.so"));
        const std::string wo = lfLines(readFile(dir / "design.wo"));
        EXPECT_TRUE(so.ends_with(c.so)) << so;
        EXPECT_TRUE(wo.ends_with(c.wo)) << wo;
    }
}

// Every line of the input is listed, an empty last line too; the end of
// the file after the last newline adds none. An input that ends before its
// vectors says so in both listings; a last line without its newline is a
// line all the same: its vector is simulated, its statement done.
TEST_F(SimRun, TheLastLinesOfTheInput) {
    const std::string head = std::string("   1: ") + simHeader;
    const std::string early = "[0017sa] Please note: missing symbol:  VECTORS\n";
    const std::string earlyWo = "#E 0017 VECTORS\n";
    const std::string vectors = "\f\n==========\n      a   \n==========\n";
    struct Case {
        std::string si, so, wo;
    };
    const Case cases[] = {
        {"order: a;\n\n", "   2: order: a;\n   3: \n" + early, "#H order: a;\n#H \n" + earlyWo},
        {"order: a;\n", "   2: order: a;\n" + early, "#H order: a;\n" + earlyWo},
        {"order: a;", "   2: order: a;\n" + early, "#H order: a;\n" + earlyWo},
        {"order: a;\n\n\n", "   2: order: a;\n   3: \n   4: \n" + early, "#H order: a;\n#H \n#H \n" + earlyWo},
        {"order: a;\nvectors:\n0\n1", "   2: order: a;\n" + vectors + "0001: 0\n0002: 1\n",
         "#H order: a;\n#V 0001 0\n#V 0002 1\n"},
        {"order: a;\nvectors:\n0\n$msg \"end\";", "   2: order: a;\n" + vectors + "0001: 0\nend\n",
         "#H order: a;\n#V 0001 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.si);
        EXPECT_EQ(simulate(simHeader + c.si, "l"), 0);
        EXPECT_EQ(afterHead(lfLines(readFile(dir / "design.so"))), head + c.so);
        EXPECT_EQ(lfLines(readFile(dir / "design.wo")), std::string("#WAVEFORM\n#H ") + simHeader + c.wo);
    }
}

// 300 NULs widen the line by 900 columns: the caret under the byte after
// them would stand past the 1024 columns of the caret line and is lost; the
// line itself is listed whole.
TEST_F(SimRun, ACaretPastTheCaretLineIsLost) {
    std::string listed = "   2: order: a; /*";
    for (int i = 0; i < 300; ++i) listed += "\\x00";
    listed += "*/\\x01\n";
    EXPECT_EQ(simulate(simHeader + ("order: a; /*" + std::string(300, '\0') + "*/\x01\n"), "l"), 1);
    EXPECT_EQ(afterHead(lfLines(readFile(dir / "design.so"))),
              std::string("   1: ") + simHeader + listed + "      \n[0030sa] invalid character:  'h'1\n\n" +
                  "[0017sa] Please note: missing symbol:  VECTORS\n");
}

}  // namespace
