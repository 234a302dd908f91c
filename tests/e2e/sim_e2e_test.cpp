// Designs compiled by passes A, B, M and C (option a) and simulated by the
// kesta build through its entry: combinational outputs over every input
// combination against the equations evaluated here, counters clocked with
// C and K, preload, enables and high impedance, reset and preset, SIMOFF,
// "*" and "N", a signal listed inverted, random values, a loop that never
// settles and the traces.
#include <functional>
#include <string>
#include <vector>

#include "sim_compile_fixture.h"

namespace {

namespace fs = std::filesystem;

class SimCompile : public SimCompileTest {
protected:
    SimCompile() : SimCompileTest(KESTA3_PATH, "KestaProc", "kesta") {}

    // The header items from "name|partno|location".
    static std::string headerOf(const std::string& h) {
        const size_t p1 = h.find('|'), p2 = h.rfind('|');
        return header(h.substr(0, p1), h.substr(p1 + 1, p2 - p1 - 1), h.substr(p2 + 1));
    }
    int simulate(const std::string& si, const std::string& options = "l") { return simulateWith(si, options, "&"); }
    bool listingHas(const std::string& text) const { return so().find(text) != std::string::npos; }
};

const char* bit(bool v) { return v ? "1" : "0"; }
const char* level(bool v) { return v ? "H" : "L"; }

// Every combination of the inputs with the outputs the equations give; the
// run must end without a message.
TEST_F(SimCompile, CombinationalOutputsOverEveryInput) {
    struct Case {
        const char* design;
        const char* header;
        int inputs;
        const char* order;
        std::function<std::string(const std::vector<bool>&)> outputs;
    } cases[] = {
        // p16l8, active-low selects and enable: the ORDER names give the
        // logical values; y0, y1 and y5 decode a2..a0 while en.
        {"decoder.pld", "dec|DEC-16L8|U1", 4, "a2, a1, a0, en, %1, y0, y1, y5",
         [](const std::vector<bool>& in) {
             const int sel = in[0] * 4 + in[1] * 2 + in[2];
             const bool en = in[3];
             return std::string(level(en && sel == 0)) + level(en && sel == 1) + level(en && sel == 5);
         }},
        // p22v10, outputs of both polarities and one reading another's pin
        {"gates.pld", "gates|GAT-22V10|U5", 3, "a, b, c, %1, x, y, z",
         [](const std::vector<bool>& in) {
             const bool a = in[0], b = in[1], c = in[2];
             const bool x = (a && b) || !c;
             return std::string(level(x)) + level(a != b) + level(x && c);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        build(c.design);
        std::string si = headerOf(c.header);
        si += std::string("order: ") + c.order + ";\nvectors:\n";
        std::vector<std::string> expected;
        for (int v = 0; v < (1 << c.inputs); ++v) {
            std::vector<bool> in;
            std::string line;
            for (int i = c.inputs - 1; i >= 0; --i) {
                in.push_back((v >> i) & 1);
                line += bit((v >> i) & 1);
            }
            line += ' ';
            line += c.outputs(in);
            si += line + "\n";
            expected.push_back(line);
        }
        EXPECT_EQ(simulate(si), 0) << testing::PrintToString(simLog) << so();
        EXPECT_EQ(simLog, std::vector<std::string>{});
        EXPECT_EQ(vectorLines(), expected) << so();
    }
}

// A counter of n bits from its power-up state, one vector a clock pulse:
// the enable pattern gives each vector's en; the outputs after the pulse.
std::string counterVectors(const char* clock, int bits, int start, const std::vector<int>& enables,
                           const std::string& fixed, const std::function<std::string(int, bool)>& extra) {
    std::string si;
    int state = start;
    for (int en : enables) {
        if (en) state = (state + 1) % (1 << bits);
        si += std::string(clock) + " " + bit(en) + fixed + " ";
        for (int b = bits - 1; b >= 0; --b) si += level((state >> b) & 1);
        si += extra(state, en) + "\n";
    }
    return si;
}

// Counters count on C (low-high-low) and on K (high-low-high) alike: the
// rising edge comes at the clock or after it.
TEST_F(SimCompile, CountersClockedWithCAndK) {
    const std::vector<int> enables = {1, 1, 0, 1, 1, 1, 0, 1, 1, 1};
    for (const char* clock : {"C", "K"}) {
        SCOPED_TRACE(clock);
        // p16r8: the registers power up with Q low; the pins show /Q, which
        // the compiler turned into the positive q, so the count starts at 7.
        build("count16r8.pld");
        std::string si = header("cnt3", "CNT-16R8", "U6") + "order: clk, en, oe, %1, q2, q1, q0;\nvectors:\n";
        si += counterVectors(clock, 3, 7, enables, " 1", [](int, bool) { return ""; });
        EXPECT_EQ(simulate(si), 0) << so();
        EXPECT_EQ(simLog, std::vector<std::string>{});
        // p22v10: a 2-bit counter with its clear on an I/O pin and a
        // combinational carry of the new state.
        build("counter.pld");
        si = header("count2", "CNT-22V10", "U3") + "order: clk, en, clr, %1, q1, q0, %1, carry;\nvectors:\n";
        si += counterVectors(clock, 2, 0, enables, " 0",
                             [](int state, bool en) { return std::string(" ") + level(en && state == 3); });
        si += std::string(clock) + " 1 1 LL L\n";   // the clear
        EXPECT_EQ(simulate(si), 0) << so();
        EXPECT_EQ(simLog, std::vector<std::string>{});
    }
}

// Whole runs on one design, each .si against the vector lines and the
// messages its listing shows.
struct Listed {
    const char* what;
    const char* design;
    const char* header;   // name|partno|location
    std::string body;     // ORDER and vectors
    int result;
    std::vector<std::string> vectors;   // the vector lines, values only
    std::vector<std::string> listed;    // texts the .so must hold
    std::vector<std::string> absent = {};   // texts it must not hold
    int failed = 0;                     // vectors with messages, told on the output
    std::vector<std::string> output = {};  // the messages on the output before that
};

const char* const cnt3 = "cnt3|CNT-16R8|U6";
const char* const regs = "regs|REG-22V10|U8";
const char* const osc = "loop|OSC-16L8|U9";

const char* const selbusVectors =
    "order: data, %1, rd, cs, a0, %1, bus, %1, sel;\nvectors:\n"
    "'5' 000 'Z' L\n'5' 110 \"5\" H\n'0' 110 \"0\" H\n'A' 111 'Z' L\n'A' 010 'Z' H\n'A' 110 \"A\" H\n"
    "'3' 100 'Z' L\n'3' 110 \"3\" H\n";
const std::vector<std::string> selbusLines = {"0101 000 ZZZZ L", "0101 110 LHLH H", "0000 110 LLLL H",
                                              "1010 111 ZZZZ L", "1010 010 ZZZZ H", "1010 110 HLHL H",
                                              "0011 100 ZZZZ L", "0011 110 LLHH H"};

const Listed listedRuns[] = {
    // "P" on the clock pin: the outputs' values load the registers so that
    // the pins show them through the inverting buffer ("0" sets Q high),
    // the vector shows its test values, and the next vector holds them.
    {"preload", "count16r8.pld", cnt3, "order: clk, en, oe, %1, q2, q1, q0;\nvectors:\nP 0 1 101\nC 0 1 HLH\nC 1 1 HHL\n",
     0, {"P01 101", "C01 HLH", "C11 HHL"}, {}},
    // The enable pin off: every output floats; a Z pin takes "0", "1", "X"
    // and "Z" ("0" and "1" are still message 21 on these outputs, which are
    // no I/O pins; an "X" shows the Z found); "H" there is message 19.
    {"high impedance", "count16r8.pld", cnt3,
     "order: clk, en, oe, %1, q2, q1, q0;\nvectors:\nC 0 0 ZZZ\nC 0 0 01X\nC 0 0 HZZ\nC 0 1 HHH\n", 1,
     {"C00 ZZZ", "C00 01Z", "C00 ZZZ", "C01 HHH"}, {"[0019sa] user expected (H) for q2"}, {}, 2},
    // The shared asynchronous reset acts without a clock and wins over the
    // data; the synchronous preset acts at the clock only.
    {"reset and preset", "resetpreset.pld", regs,
     "order: clk, d, rst, pre, %1, q;\nvectors:\nC 1 0 0 H\n0 1 1 0 L\nC 1 1 0 L\n0 0 0 1 L\nC 0 0 1 H\nC 0 0 0 L\n",
     0, {"C100 H", "0110 L", "C110 L", "0001 L", "C001 H", "C000 L"}, {}},
    // SIMOFF: the vector is not evaluated, so nothing is compared; SIMON
    // takes up the count where it was.
    {"simoff", "count16r8.pld", cnt3,
     "order: clk, en, oe, %1, q2, q1, q0;\nvectors:\nC 1 1 LLL\n$simoff;\nC 1 1 HLH\n$simon;\nC 1 1 LLH\n", 0,
     {"C11 LLL", "C11 HLH", "C11 LLH"}, {}},
    // "*" shows the simulated value, "N" is shown as written; neither is compared.
    {"star and N", "count16r8.pld", cnt3, "order: clk, en, oe, %1, q2, q1, q0;\nvectors:\nC 1 1 ***\nC 1 1 N**\n", 0,
     {"C11 LLL", "C11 NLH"}, {}},
    // Listed inverted: "0" and "1" drive the other level and the results
    // show the other letter; the enable pin written inverted too.
    {"an inverted ORDER signal", "count16r8.pld", cnt3,
     "order: clk, en, !oe, %1, !q2, q1, !q0;\nvectors:\nC 1 0 HLH\nC 1 0 HLL\n", 0, {"C10 HLH", "C10 HLL"}, {}},
    // A clock value on a plain input and an output value on an input are
    // message 21 at their columns, and taken as X: the count enable X
    // makes the counter X at the clock (no count from the K's high level),
    // compared as X.
    {"values a pin does not take", "count16r8.pld", cnt3, "order: clk, en, oe, %1, q2, q1, q0;\nvectors:\nC K 1 LLL\n* 1 1 LLL\n",
     1, {"CK1 XXX", "*11 XXX"},
     {"       ^  ^^^\n[0021sa] invalid test value:  K\n[0019sa] user expected (L) for q2",
      "      ^   ^^^\n[0021sa] invalid test value:  *"}, {}, 2},
    // An expected level on an input has nothing to be compared with: message
    // 21 in an ordinary vector as in a preload, and the input's column is X,
    // so the outputs it selects are X. A driven value on an output that is
    // no I/O pin (pin 19) is message 21 alone: its column is not compared.
    {"expected levels on inputs, a driven value on an output", "decoder.pld", "dec|DEC-16L8|U1",
     "order: a2, a1, a0, en, %1, y0, y1, y5;\nvectors:\n1011 LLH\nL001 ***\n000H ***\n0001 0LL\n", 1,
     {"1011 LLH", "L001 XLL", "000H XLL", "0001 HLL"},
     {"      ^\n[0021sa] invalid test value:  L", "         ^\n[0021sa] invalid test value:  H",
      "           ^\n[0021sa] invalid test value:  0"},
     {"[0019sa]"}, 3},
    // Conditions test what the last vector simulated, whatever its line
    // expected there: N shown, H or L found; a quoted number reads the
    // levels found. DO ends when the part gives what UNTIL asks.
    {"conditions on the values simulated", "decoder.pld", "dec|DEC-16L8|U1",
     "order: a2, a1, a0, en, %1, y0, y1, y5;\nvectors:\n0011 NNN\n$if y1 = H:\n0011 LHL\n$endif;\n0011 NNN\n"
     "$if y1 # H:\n1011 HHH\n$endif;\n$if y0, y1, y5 = \"2\":\n1011 LLH\n$endif;\n$do:\n0011 NNN\n$until y1 = H;\n",
     0, {"0011 NNN", "0011 LHL", "0011 NNN", "1011 LLH", "0011 NNN"}, {}},
    // A refused value on an input is X in a condition, as the simulation
    // took it; a preload vector evaluates nothing, so its outputs are X.
    {"a refused input in a condition", "decoder.pld", "dec|DEC-16L8|U1",
     "order: a2, a1, a0, en, %1, y0, y1, y5;\nvectors:\nL011 NNN\n$if a2 = X:\n0011 LHL\n$endif;\n", 1,
     {"L011 NNN", "0011 LHL"}, {"[0021sa] invalid test value:  L"}, {}, 1},
    {"outputs after a preload in a condition", "count16r8.pld", cnt3,
     "order: clk, en, oe, %1, q2, q1, q0;\nvectors:\nP 0 1 101\n$if q2 = H:\nC 0 1 LLL\n$endif;\n"
     "$if q2, q0 = XX:\nC 0 1 HLH\n$endif;\n",
     0, {"P01 101", "C01 HLH"}, {}},
    // A quoted value wider than its field is error 13; the field takes its
    // low bits and the columns after it keep their values.
    {"a quoted value wider than its field", "decoder.pld", "dec|DEC-16L8|U1",
     "order: sel, en, %1, y0, y1, y5;\nvectors:\n'F' 1 LLL\n'5' 1 LLH\n", 1, {"1111 LLL", "1011 LLH"},
     {"[0013sa] excessive test value:  'F'"}, {}, 0,
     {"   6: 'F' 1 LLL", "        ^", "[0013sa] excessive test value:  'F'", ""}},
    // An enabled I/O pin is driven by the device: a "0" or "1" there is no
    // value driven in but an expected one that never matches (message 19,
    // "user expected (1)"), and the column shows what the device drives.
    {"driven values on an enabled I/O pin", "gates.pld", "gates|GAT-22V10|U5",
     "order: a, b, c, %1, x, y, z;\nvectors:\n111 1LH\n110 HLL\n", 1, {"111 HLH", "110 HLL"},
     {"[0019sa] user expected (1) for x"}, {}, 1},
    // OUT makes a vector of the values set, and they stay set: each OUT
    // compares the outputs with them, not with what the last vector gave.
    {"OUT tests the values set", "decoder.pld", "dec|DEC-16L8|U1",
     "order: a2, a1, a0, en, %1, y0, y1, y5;\nvectors:\n1011 LLH\n$set y5 = L;\n$out;\n$out;\n", 1,
     {"1011 LLH", "1011 LLH", "1011 LLH"}, {"[0019sa] user expected (L) for y5"}, {}, 2},
    // Stuck-at faults by the first fuse of a term's row: y0's only term held
    // high, y1's held low, in every later vector.
    {"stuck-at terms", "decoder.pld", "dec|DEC-16L8|U1",
     "stuckh 32;\nstuckl 288;\norder: a2, a1, a0, en, %1, y0, y1, y5;\nvectors:\n1011 HLH\n0011 HLL\n0000 HLL\n", 0,
     {"1011 HLH", "0011 HLL", "0000 HLL"}, {}},
    // Set between two vectors of the same inputs: the held term counts in
    // the next vector already, though no input changed.
    {"a stuck-at term set between vectors", "decoder.pld", "dec|DEC-16L8|U1",
     "order: a2, a1, a0, en, %1, y0, y1, y5;\nvectors:\n0011 ***\nstuckh 32;\nvectors:\n0011 ***\n1011 ***\n", 0,
     {"0011 LHL", "0011 HHL", "1011 HLH"}, {}},
    // A FIELD of the input named like the design's field is error 15, and
    // its members take the field's place (here the selects in the other
    // order): the vectors written for them pass.
    {"a FIELD named like a design field", "decoder.pld", "dec|DEC-16L8|U1",
     "field sel = [a0, a1, a2];\norder: sel, en, %1, y0, y1, y5;\nvectors:\n1001 LHL\n0011 LLL\n1011 LLH\n", 1,
     {"1001 LHL", "0011 LLL", "1011 LLH"}, {"[0015sa] field already defined:  sel"}, {}, 0,
     {"   2: field sel = [a0, a1, a2];", "              ^", "[0015sa] field already defined:  sel", ""}},
    // The bus's enable reads the select, an output on an I/O pin evaluated
    // after the bus: the bus follows the select in the vector where it
    // turns on and in the one where it turns off, on the p16l8 as on the
    // p22v10.
    {"an enable reading another output", "selbus.pld", "sel|SEL-16L8|U4", selbusVectors, 0, selbusLines, {}},
    {"an enable reading another output, p22v10", "selbus22.pld", "sel|SEL-22V10|U4", selbusVectors, 0, selbusLines,
     {}},
    // The output reads itself inverted: enabled it never settles, and each
    // settling of the vector queues message 20.
    {"a loop that never settles", "loop.pld", osc, "order: run, %1, osc;\nvectors:\n0 H\n1 *\n0 H\n", 1,
     {"0 H", "1 X", "0 H"}, {"[0020sa] unstable output:  osc"}, {}, 1},
};

TEST_F(SimCompile, ListedRuns) {
    for (const Listed& c : listedRuns) {
        SCOPED_TRACE(c.what);
        build(c.design);
        EXPECT_EQ(simulate(headerOf(c.header) + c.body), c.result) << so();
        EXPECT_EQ(vectorLines(), c.vectors) << so();
        for (const std::string& text : c.listed) EXPECT_TRUE(listingHas(text)) << text << "\n" << so();
        for (const std::string& text : c.absent) EXPECT_FALSE(listingHas(text)) << text << "\n" << so();
        if (c.listed.empty()) {
            EXPECT_EQ(so().find("[00"), std::string::npos) << so();
        }
        // A run whose vectors failed says so on the output, with its listing.
        std::vector<std::string> told = c.output;
        if (c.failed)
            told.push_back(std::to_string(c.failed) + " of " + std::to_string(c.vectors.size()) +
                           " vectors failed, listed in " + (dir / "design.so").string());
        EXPECT_EQ(simLog, told);
    }
}

// "R" drives a random 0 or 1 and the vector line shows the level drawn;
// the outputs, shown by "*", follow the drawn inputs. The generator starts
// afresh with each loading of the library and runs on over its runs.
TEST_F(SimCompile, RandomValuesPerLoading) {
    build("decoder.pld");
    std::string si = headerOf("dec|DEC-16L8|U1") + "order: a2, a1, a0, en, %1, y0, y1, y5;\nvectors:\n";
    for (int i = 0; i < 8; ++i) si += "RRRR ***\n";
    auto draws = [&] {
        EXPECT_EQ(simulate(si), 0) << so();
        std::vector<std::string> lines = vectorLines();
        for (const std::string& line : lines) {
            if (line.size() != 8) {
                ADD_FAILURE() << line;
                continue;
            }
            const int sel = (line[0] - '0') * 4 + (line[1] - '0') * 2 + (line[2] - '0');
            // The column shows the level drawn at the pin; en is active low.
            const bool en = line[3] == '0';
            EXPECT_EQ(line.substr(0, 4).find_first_not_of("01"), std::string::npos) << line;
            EXPECT_EQ(line.substr(5), std::string(level(en && sel == 0)) + level(en && sel == 1) + level(en && sel == 5))
                << line;
        }
        return lines;
    };
    const std::vector<std::string> first = draws();
    const std::vector<std::string> second = draws();
    EXPECT_NE(first, second);
    ASSERT_NO_FATAL_FAILURE(reloadSim());
    EXPECT_EQ(draws(), first);
}

// The traces' expected listings.
const fs::path expected = E2E_EXPECTED;

// Trace level 2 prints the banners, the vector before the clock and the
// registers; 3 adds every product term; 4 the values before the output
// buffers. The expected value of the second vector is wrong: the .so shows
// the caret under its column and message 19, the .wo its "#E 0019" line.
TEST_F(SimCompile, TracesAndAWrongExpectedValue) {
    build("count16r8.pld");
    EXPECT_EQ(simulate(headerOf(cnt3) + "order: clk, en, oe, %1, q2, q1, q0;\nvectors:\n$trace 2;\nC 1 1 LLL\n"
                                        "$trace 3;\nC 1 1 LHH\n$trace 4;\nC 1 1 LHL\n$trace 0;\n0 0 1 LHL\n"),
              1);
    expectFile(so(), expected / "sim_trace.so");
    expectFile(wo(), expected / "sim_trace.wo");
    // The message itself stands in the listings only; the output says where.
    EXPECT_EQ(simLog, std::vector<std::string>{"1 of 4 vectors failed, listed in " + (dir / "design.so").string()});
}

// At trace level 3 each product term shows, under every column it reads,
// that column's value in the literal's sense: x = a & b # !c with a unknown,
// b high and c low prints X and 1 for its first term, 1 for the second.
TEST_F(SimCompile, TermTracesShowTheColumnValues) {
    build("gates.pld");
    EXPECT_EQ(simulate(headerOf("gates|GAT-22V10|U5") + "order: a, b, c, %1, x, y, z;\nvectors:\n$trace 3;\nX10 HXL\n"),
              0);
    expectFile(so(), expected / "sim_term_trace.so");
    EXPECT_EQ(simLog, std::vector<std::string>{});
}

}  // namespace

namespace {

// A ':' in the source's name: the compile (options j, a and n) names its
// absolute and JEDEC files after cnt:v2, and the simulation of the same
// source finds the absolute file, writes its listings and its vectors into
// that JEDEC file under the same names.
TEST_F(SimCompile, AColonInTheSourceName) {
    const std::string text = readFile(std::string(E2E_DESIGNS) + "/decoder.pld");
    const std::string source = (dir / "cnt:v2.pld").string();
    writeFile(source, text);
    writeFile(dir / "VA023456", text);
    auto slots = [&](const char* title, const char* options, const char* id) {
        return std::vector<std::string>{title, dir.string() + "/", libPath, id, "&", source, options, "serial", "0"};
    };
    ASSERT_EQ(callEntry(entries[0], slots("VORNA", "", "123456")), 0);
    ASSERT_EQ(callEntry(entries[1], slots("VORNB", "", "023456")), 0);
    ASSERT_EQ(callEntry(entries[2], slots("VORNM", "", "023456")), 0);
    ASSERT_EQ(callEntry(entry, slots("VORNC", "jan", "023456")), 0) << testing::PrintToString(ListBoxLines(list));
    ASSERT_TRUE(std::filesystem::exists(dir / "cnt:v2.abs"));
    ASSERT_TRUE(std::filesystem::exists(dir / "cnt:v2.jed"));
    writeFile(dir / "cnt:v2.si", headerOf("dec|DEC-16L8|U1") + "order: a2, a1, a0, en, %1, y0, y1, y5;\nvectors:\n"
                                                             "0001 HLL\n");
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(callEntry(sim, slots("kesta", "ljn", "")), 0) << testing::PrintToString(ListBoxLines(list));
    EXPECT_NE(lfLines(readFile(dir / "cnt:v2.wo")).find("#V 0001 0001HLL"), std::string::npos);
    EXPECT_NE(readFile(dir / "cnt:v2.jed").find("QV1"), std::string::npos);
}

}  // namespace
