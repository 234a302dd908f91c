// The set-up of the macrocell model: which feature each signal gets, the
// polarity rule, the slots the initialisation routines fill on small devices,
// and the set-up's fatal errors.
#include <gtest/gtest.h>

#include <string>

#include "driver.h"
#include "front/messages.h"
#include "model_fixture.h"

namespace {

constexpr int8_t L = vL, H = vH, X = vX;

class Model : public ModelTest {
protected:
    // True when the set-up ends in a fatal error whose line names the code.
    bool setUpFails(const std::string& code) {
        const bool failed = fatal([this] { setUp(); });
        const Lines lines = messages();
        return failed && !lines.empty() && lines.back().find(code) != std::string::npos;
    }
};

// Pin 1 a clock; pin 19 a macrocell whose register type the text sets, with
// an input record of ctype dfb for its feedback and a plain one; pin 18 a
// macrocell without its R or K cell.
std::string featDevice(const std::string& name, const std::string& type19, const std::string& type18 = "s") {
    return "device: " + name + R"(
general:
    npins 20
    ncell 12
inputs:  idi  pin  itype  ctype
           0    0      0      0
           1    1      5      0
           2   19     11    dfb
           3   19     11      0
           4    2      0      0
cells:   cid  pin  type  pol  prim  fbcp
           0    0     0    0     0     0
           1   19   )" + type19 + R"(    2     1     0
           1   19     0    2     0     0
           2   18   )" + type18 + R"(    2     1     0
           3   19 ckmux    2     0     0
connections: owner pin type group role kind
           1   19   )" + type19 + R"(   19    0    0
           1    1    ck   19    1    1
           2   18   )" + type18 + R"(   18    0    0
           1    1    ck   18    1    1
)";
}

TEST_F(Model, FeaturesBySide) {
    deviceText(featDevice("feat", "d"));
    const int clk = sym("clk in=1 rhs");
    const int q = sym("q cell=19:d lhs");
    const int fb = sym("q.dfb in=19:0 cell=19:0 rhs");   // the first record of pin 19: ctype dfb
    const int used = sym("u in=19:0 cell=19:d rhs");      // used, never assigned
    setUp();
    // The output: cell side only; the feedback: input side only.
    EXPECT_EQ(mdlModel(q)->cellCode, 1);
    EXPECT_EQ(mdlModel(q)->modelKind, 2);
    EXPECT_FALSE(mdlModel(q)->cellState.empty());
    EXPECT_EQ(mdlModel(fb)->inCode, 34);
    EXPECT_EQ(mdlModel(fb)->owner, q);
    EXPECT_EQ(slot(fb, true, 10), 0);         // no register of its own: its output is a D register
    EXPECT_EQ(slot(fb, true, 2), -1);
    EXPECT_EQ(mdlModel(used)->modelKind, 1);  // its cell is ignored
    EXPECT_EQ(mdlModel(used)->cellCode, 0);
    EXPECT_TRUE(mdlModel(used)->cellState.empty());
    EXPECT_EQ(mdlModel(clk)->modelKind, 1);
    EXPECT_EQ(engSig.isClock[clk], 1);
}

// A D register feedback on a macrocell that is not a D register keeps its
// own register, re-bound to the macrocell's D cell and clocked like it.
TEST_F(Model, FeedbackKeepsItsOwnRegister) {
    deviceText(featDevice("feat", "0"));
    addCell(1, 19, 1, 2, 1);
    addConnection(1, 19, 1, 19, 0, 0);
    const int clk = sym("clk in=1 rhs");
    const int q = sym("q cell=19:0 lhs");
    const int fb = sym("q.dfb in=19:0 cell=19:0 rhs");
    setUp();
    EXPECT_EQ(mdlModel(q)->cellCode, 0);
    EXPECT_EQ(slot(fb, true, 1), fb);
    EXPECT_EQ(slot(fb, true, 0), q);                          // the output's data
    EXPECT_EQ(device.cells[symbols[fb].lcell].type, 1);       // re-bound to the D cell
    EXPECT_EQ(slot(fb, true, 10), clk);
    EXPECT_EQ(slot(fb, true, 12), 15);
}

TEST_F(Model, FeedbackWithoutItsOutput) {
    deviceText(featDevice("feat", "d"));
    sym("clk in=1 rhs");
    sym("q cell=19:d");   // not assigned
    sym("q.dfb in=19:0 cell=19:0 rhs");
    EXPECT_TRUE(setUpFails("[0032sa]"));
    EXPECT_NE(messages().back().find("feedback usage of undefined output: q"), std::string::npos);
}

TEST_F(Model, FatalErrorsOfTheSetUp) {
    struct Case {
        const char* what;
        std::string text;
        const char* symbol;  // the symbol line sym() reads
        const char* code;
    } cases[] = {
        {"a feature code past the table", featDevice("feat", "70"), "q cell=19:70 lhs", "1026"},
        {"an SR register without its R cell", featDevice("feat", "d", "s"), "p cell=18:s lhs", "1038"},
        {"a JK register without its K cell", featDevice("feat", "d", "j"), "p cell=18:j lhs", "1039"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        deviceText(c.text);
        sym(c.symbol);
        EXPECT_TRUE(setUpFails(c.code)) << (messages().empty() ? "" : messages().back());
    }
}

// A routine called for a code it does not serve: 1029 on the input side
// and for the combinatorial output, 1030 for the other cell-side routines.
TEST_F(Model, RoutinesCheckTheirCodes) {
    deviceText(featDevice("feat", "d"));
    sym("clk in=1 rhs");
    const int q = sym("q cell=19:d lhs");
    setUp();
    struct Case {
        int code;
        const char* text;
    } cases[] = {{0, "[1029sa]"}, {23, "[1029sa] program error:  di"}, {34, "dfb"}, {27, "[1030sa] program error:  t"},
                 {10, "jk"}, {8, "sr"}, {22, "de"}, {28, "L"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(fatal([&] { featureTable[c.code].init(q); })) << c.code;
        ASSERT_FALSE(messages().empty());
        EXPECT_NE(messages().back().find(c.text), std::string::npos) << messages().back();
    }
    EXPECT_TRUE(fatal([&] { mdlEvalT(q, 2); }));
    EXPECT_NE(messages().back().find("[1031sa] program error:  tf"), std::string::npos) << messages().back();
    EXPECT_TRUE(fatal([&] { mdlEvalIo(q, 1); }));
    EXPECT_NE(messages().back().find("[1032sa]"), std::string::npos) << messages().back();
}

// In the virtual-device build each routine names itself in its internal
// errors by a descriptive text; codes that share a routine share its text.
TEST_F(Model, VirtualBuildRoutinesNameThemselves) {
    deviceText(featDevice("feat", "d"));
    const int clk = sym("clk in=1 rhs");   // no feature on either side
    const int q = sym("q cell=19:d lhs");  // a D register, served only by the D routines
    setUp();
    simSelectBuild(true);
    struct Case {
        int code;
        int initError, evalError;
        const char* init;
        const char* eval;
    } cases[] = {
        {0, 1029, 1032, "combinatorial output initialization", "combinatorial output evaluation"},
        {13, 1029, 1032, "combinatorial output initialization", "combinatorial output evaluation"},
        {48, 1029, 1032, "combinatorial output initialization", "combinatorial output evaluation"},
        {1, 1030, 1031, "d-type output initialization", "d-type output evaluation"},
        {21, 1030, 1031, "d-type output initialization", "d-type set-reset output evaluation"},
        {22, 1030, 1031, "d-type clock-enable output initialization", "d-type clock-enable output evaluation"},
        {27, 1030, 1031, "t-type output initialization", "t-type output evaluation"},
        {28, 1030, 1031, "latch output initialization", "latch output evaluation"},
        {8, 1030, 1031, "sr-type output initialization", "sr-type output evaluation"},
        {10, 1030, 1031, "jk-type output initialization", "jk-type output evaluation"},
        {12, 1030, 1031, "flip-flop mode output initialization", "flip-flop mode output evaluation"},
        {23, 1029, 1031, "d-type input initialization", "d-type input evaluation"},
        {24, 1029, 1031, "latched input initialization", "latched input evaluation"},
        {34, 1029, 1031, "d-type feedback initialization", "d-type feedback evaluation"},
        {35, 1029, 1031, "latch feedback initialization", "latch feedback evaluation"},
        {36, 1029, 1031, "t-type feedback initialization", "t-type feedback evaluation"},
        {37, 1029, 1032, "io feedback initialization", "io feedback evaluation"},
        {38, 1029, 1032, "internal feedback initialization", "internal feedback evaluation"},
        {51, 1029, 1031, "iod feedback initialization", "iod feedback evaluation"},
        {52, 1029, 1031, "iol feedback initialization", "iol feedback evaluation"},
        {53, 1029, 1031, "iot feedback initialization", "iot feedback evaluation"},
    };
    const auto line = [](int error, const char* text) {
        return "[" + std::to_string(error) + "sa] program error:  " + text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const int s = c.code == 1 || c.code == 21 ? clk : q;
        EXPECT_TRUE(fatal([&] { featureTable[c.code].init(s); }));
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back(), line(c.initError, c.init));
        EXPECT_TRUE(fatal([&] { featureTable[c.code].eval(s, 2); }));
        EXPECT_EQ(messages().back(), line(c.evalError, c.eval));
    }
    simSelectBuild(false);
}

// Polarity by the cell's pol class and fbcp, or in the device-independent
// mode by the symbol's polarity flags.
TEST_F(Model, PolarityRule) {
    struct Case {
        int pol, fbcp;
        bool independent;
        const char* flags;
        const char* type;
        int outPol, fbPol;
    } cases[] = {
        {0, 0, false, "", "d", 0, 1}, {1, 1, false, "", "d", 0, 0}, {2, 0, false, "", "d", 1, 1},
        {3, 0, false, "", "d", 1, 1}, {4, 0, false, "", "d", 1, 1}, {5, 0, false, "", "d", 0, 1},
        {6, 1, false, "", "d", 0, 0}, {7, 0, false, "", "d", 1, 1}, {8, 0, false, "", "d", 1, 1},
        {12, 0, false, "", "d", 1, 1},
        {6, 1, true, "lpol dpol", "d", 1, 1}, {6, 1, true, "", "d", 1, 1},
        {6, 1, true, "lpol", "d", 0, 1}, {7, 0, true, "dpol", "t", 0, 0},
    };
    for (const Case& c : cases) {
        clear();
        deviceText(featDevice("feat", c.type));
        device.cells[1].pol = uint8_t(c.pol);
        device.cells[1].fbcp = uint8_t(c.fbcp);
        const int q = sym(std::string("q cell=19:") + c.type + " lhs " + c.flags);
        setUp(c.independent);
        EXPECT_EQ(mdlModel(q)->outPol, c.outPol) << c.pol << " " << c.flags;
        EXPECT_EQ(mdlModel(q)->fbPol, c.fbPol) << c.pol << " " << c.flags;
    }
}

// The D register's clock: from a clock product term, except on the p7c330;
// on the dual-clock family the term is its only clock.
TEST_F(Model, DRegisterClocks) {
    struct Case {
        const char* device;
        bool term;
        int clkKind;
        bool second;   // clk2 names a signal
    } cases[] = {{"feat", true, 39, false}, {"p7c330", true, 15, false}, {"p1016a", true, 39, false},
                 {"p1016a", false, 15, true}, {"feat", false, 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        clear();
        deviceText(featDevice(c.device, "d"));
        addConnection(1, 19, 1, 20, 0, 0);   // a second group with a second clock: pin 2
        addConnection(4, 2, 15, 20, 1, 1);
        const int clk = sym("clk in=1 rhs");
        const int two = sym("two in=2 rhs");
        const int q = sym("q cell=19:d lhs");
        if (c.term) {
            const int pt = sym("q.ckmux cell=19:ckmux lhs");
            (void)pt;
            controlTerm(3, {-clk});
        }
        addConnection(1, 1, 39, 19, 1, 1);
        setUp();
        EXPECT_EQ(slot(q, false, 10), clk);
        EXPECT_EQ(slot(q, false, 12), c.clkKind);
        EXPECT_EQ(slot(q, false, 11), c.second ? two : -1);
        EXPECT_EQ(engSig.isClock[clk], 1);
        // Both clocks of the dual-clock register: an edge on one while the
        // other is low.
        if (c.second) {
            engSig.drive.assign(engSig.count, L);
            engSig.cur[q] = H;
            engSig.prev[clk] = L, engSig.cur[clk] = H;
            engSig.prev[two] = L, engSig.cur[two] = L;
            engSig.reg[q] = L;
            mdlEvalD(q, 2);
            EXPECT_EQ(engSig.reg[q], H);
        } else if (c.term) {
            // The term's register clocks on the falling edge of its pin.
            engSig.cur[q] = H;
            engSig.prev[clk] = H, engSig.cur[clk] = L;
            engSig.reg[q] = L;
            mdlEvalD(q, 2);
            EXPECT_EQ(engSig.reg[q], c.clkKind == 39 ? H : L);
        }
    }
}

// The SR register takes its enable pin unless the device pairs set and
// reset (cells of type 5 or 7 and an input of itype 14); then a missing
// preset is searched as type 18.
TEST_F(Model, SrRegisterEnablePinOrSecondPreset) {
    for (bool pair : {false, true}) {
        clear();
        deviceText(featDevice("feat", "d", "s"));
        addCell(2, 18, 9, 2, 0);
        addCell(5, 18, 7, 2, 0);
        addInput(5, 11, pair ? 14 : 9, 0);
        addConnection(5, 11, 17, 18, 1, 1);
        addConnection(5, 11, 18, 18, 1, 1);
        const int p = sym("p cell=18:s lhs");
        const int r = sym("p.r cell=18:r lhs");
        sym("p.ar cell=18:ar lhs");
        const int en = sym("en in=11 rhs");
        setUp();
        EXPECT_EQ(mdl.hasSetResetPair, pair);
        EXPECT_EQ(slot(p, false, 1), r);
        EXPECT_EQ(slot(p, false, 4), pair ? -1 : en);
        EXPECT_EQ(slot(p, false, 7), pair ? en : -1);
    }
}

// A counter of three bits on the f507: each bit toggles when every lower
// bit was not L at the previous shift, so it counts up; a clear input clears.
TEST_F(Model, CounterBits) {
    const std::string text = R"(
device: f507
general:
    npins 44
    ncell 4
inputs:  idi  pin  itype  ctype
           0    0      0      0
           1    1      5      0
           2   33      0     46
           3   34      0     46
           4   35      0     46
           5   39      0      0
           6   32      0     46
connections: owner pin type group role kind
           2   33    46   33    0    0
           1    1    ck   33    1    1
           3   34    46   34    0    0
           1    1    ck   34    1    1
           4   35    46   35    0    0
           1    1    ck   35    1    1
)";
    deviceText(text);
    const int clk = sym("clk in=1 rhs");
    const int b0 = sym("b0 in=33 lhs"), b1 = sym("b1 in=34 lhs"), b2 = sym("b2 in=35 lhs");
    const int clr = sym("clr in=39 rhs");
    setUp();
    EXPECT_EQ(mdl.counter[0], b0);
    EXPECT_EQ(mdl.counter[2], b2);
    EXPECT_EQ(slot(b1, true, 1), clr);
    EXPECT_EQ(slot(b1, true, 8), 1);
    const int bits[] = {b0, b1, b2};
    for (int s : bits) engSig.reg[s] = L;
    int count = 0;
    for (int step = 1; step <= 9; ++step) {
        for (int s : bits) engSig.regPrev[s] = engSig.reg[s];
        engSig.prev[clk] = L, engSig.cur[clk] = H;
        engSig.cur[clr] = step == 9 ? H : L;
        for (int s : bits) mdlEvalCounter(s, 0);
        count = step == 9 ? 0 : (count + 1) % 8;
        int value = 0;
        for (int i = 0; i < 3; ++i) value |= (engSig.reg[bits[i]] == H) << i;
        EXPECT_EQ(value, count) << step;
        EXPECT_EQ(engColumnValue(b0, 1), engSig.reg[b0]);
    }
    engSig.regPrev[b0] = X;
    engSig.regPrev[b1] = H;
    engSig.cur[clr] = L;
    EXPECT_TRUE(fatal([&] { mdlEvalCounter(b0, 0); }));
    EXPECT_NE(messages().back().find("cnt_q"), std::string::npos);

    clear();
    deviceText(text);
    sym("bad in=32 lhs");   // pin 32 is no counter bit
    EXPECT_TRUE(setUpFails("pn"));
    clear();
    deviceText(text);
    device.general.npins = 44;
    sym("b0 in=33 lhs");
    name = "f508";
    EXPECT_TRUE(setUpFails("f507"));
    mdlReset();
    EXPECT_EQ(mdl.counter[0], -1);   // the per-call reset clears the bits
}

}  // namespace
