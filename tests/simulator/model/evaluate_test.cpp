// The evaluation routines of the macrocell model driven through their
// phases by tables of cases, on a small device with one macrocell at pin 19
// whose register type, pin feedback and enable rule each case chooses.
#include <gtest/gtest.h>

#include <string>

#include "model_fixture.h"

namespace {

constexpr int8_t L = vL, H = vH, X = vX, Z = vZ, N = vNone;

struct Device {
    std::string name = "regs";
    std::string type = "d";   // the cell type of the macrocell on pin 19
    int pinType = 0;          // itype of the input record of pin 19
    int typcoe = 0;
    int outinv = 0;
    int pol = 7;              // 7 active high, 6 active low
};

// Pin 1 the clock, pin 2 an input, pin 11 an enable pin; pin 19 one
// macrocell with its reset, preset, synchronous preset and reset, the R and
// K cells of two-input registers, a clock-enable cell, three enables and a
// bypass cell.
std::string deviceText(const Device& d) {
    return "device: " + d.name + R"(
general:
    npins 20
    ncell 12
    typcoe )" + std::to_string(d.typcoe) + R"(
    outinv )" + std::to_string(d.outinv) + R"(
inputs:  idi  pin  itype
           0    0      0
           1    1      5
           2    2      0
           3   11      9
           4   19     )" + std::to_string(d.pinType) + R"(
cells:   cid  pin  type  pol  prim
           0    0     0    0     0
           1   19    )" + d.type + " " + std::to_string(d.pol) + R"(     1
           1   19     r    2     0
           1   19     k    2     0
           2   19    ar    2     0
           3   19    ap    2     0
           4   19    sp    2     0
           5   19    sr    2     0
           6   19    ce    2     0
           7   19    oe    2     0
           8   19    20    2     0
           9   19   byp    2     0
connections: owner pin type group role kind
           1   19    )" + d.type + R"(   19    0    0
           1    1    ck   19    1    1
           2   19    ar   19    1    0
           3   19    ap   19    1    0
           4   19    sp   19    1    0
           5   19    sr   19    1    0
           3   11    17   19    1    1
)";
}

class Evaluate : public ModelTest {
protected:
    // The design: the clock, the macrocell output q with the controls the
    // case asks for (by their extensions), and the enable pin.
    void build(const Device& d, std::initializer_list<const char*> controls = {}, bool feedback = false) {
        clear();
        ar = ap = sp = sr = partner = byp = -1;
        deviceText(::deviceText(d));
        clk = sym("clk in=1 rhs");
        oe = sym("oe in=11 rhs");
        q = sym(std::string("q cell=19:") + d.type + (feedback ? " in=19" : "") + " lhs");
        for (const char* c : controls) {
            const std::string ext = c;
            const int s = sym("q." + ext + " cell=19:" + ext + " lhs");
            if (ext == "ar") ar = s;
            if (ext == "ap") ap = s;
            if (ext == "sp") sp = s;
            if (ext == "sr") sr = s;
            if (ext == "r" || ext == "k" || ext == "ce") partner = s;
            if (ext == "byp") byp = s;
        }
        setUp();
        engSig.drive[oe] = L;   // the active-low enable pin enables
    }
    // One evaluation: the clock from prev to cur, the controls' values, the
    // register's data (its own sum) and the register before.
    void clockIn(int8_t prev, int8_t cur) {
        engSig.prev[clk] = prev;
        engSig.cur[clk] = cur;
    }
    void set(int s, int8_t v) {
        if (s >= 0) engSig.cur[s] = v;
    }

    int clk = -1, oe = -1, q = -1, ar = -1, ap = -1, sp = -1, sr = -1, partner = -1, byp = -1;
};

// The pattern of the registers: asynchronous controls without an edge at
// phases 1 to 3, an edge acting at phases 2 and 3, priorities, X inactive.
struct RegCase {
    const char* what;
    int phase;
    int8_t clkPrev, clkCur, ar, ap, sp, sr, data, before, after;
};

const RegCase dCases[] = {
    {"edge loads D", 2, L, H, L, L, L, L, H, L, H},
    {"edge after the clock", 3, L, H, L, L, L, L, H, L, H},
    {"an edge seen while settling does not load", 1, L, H, L, L, L, L, H, L, L},
    {"the falling edge does not load", 2, H, L, L, L, L, L, H, L, L},
    {"no edge holds", 2, H, H, L, L, L, L, H, L, L},
    {"reset without edge", 1, L, L, H, L, L, L, H, H, L},
    {"preset without edge", 1, L, L, L, H, L, L, L, L, H},
    {"reset wins over preset", 1, L, L, H, H, L, L, H, H, L},
    {"phase 0 changes nothing", 0, L, L, H, L, L, L, H, H, H},
    {"reset at the edge", 2, L, H, H, L, L, L, H, H, L},
    {"synchronous preset at the edge", 2, L, H, L, L, H, L, L, L, H},
    {"synchronous reset at the edge", 2, L, H, L, L, L, H, H, H, L},
    {"synchronous preset wins over reset", 2, L, H, L, L, H, H, L, L, H},
    {"a synchronous control waits for the edge", 1, L, L, L, L, H, L, L, L, L},
    {"a reset at X never acts", 1, L, L, X, L, L, L, L, H, H},
    {"a preset at X never acts at the edge", 2, L, H, L, X, L, L, L, H, L},
    {"D at X gives X", 2, L, H, L, L, L, L, X, L, X},
    {"a clock from X is no edge", 2, X, H, L, L, L, L, H, L, L},
};

TEST_F(Evaluate, DRegister) {
    for (const RegCase& c : dCases) {
        SCOPED_TRACE(c.what);
        build({}, {"ar", "ap", "sp", "sr"});
        clockIn(c.clkPrev, c.clkCur);
        set(ar, c.ar), set(ap, c.ap), set(sp, c.sp), set(sr, c.sr), set(q, c.data);
        engSig.reg[q] = c.before;
        mdlEvalD(q, c.phase);
        EXPECT_EQ(engSig.reg[q], c.after);
        EXPECT_EQ(engSig.regOld[q], c.before);
        clear();
    }
}

// The asynchronous part reports the acting control's settling, else the
// register's own.
TEST_F(Evaluate, DRegisterFlags) {
    build({}, {"ar"});
    clockIn(L, L);
    engSig.unstable[ar] = 1;
    EXPECT_EQ(mdlEvalD(q, 1), 0);   // the reset is not active
    set(ar, H);
    EXPECT_EQ(mdlEvalD(q, 1), 1);
    engSig.unstable[ar] = 0;
    engSig.unstable[q] = 1;
    set(ar, L);
    EXPECT_EQ(mdlEvalD(q, 1), 1);
    clockIn(L, H);
    EXPECT_EQ(mdlEvalD(q, 2), 0);   // the synchronous part leaves the flag 0
}

// Reset and preset high together: the reset on ordinary devices, the data
// on the set-and-reset family, and the "dt" register loads the data anywhere.
TEST_F(Evaluate, ResetWithPreset) {
    struct Case {
        const char* device;
        const char* type;
        int8_t after;
    } cases[] = {{"regs", "d", L}, {"p7c331", "d", H}, {"mach110", "d", H}, {"regs", "21", H}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.type);
        Device d;
        d.name = c.device;
        d.type = c.type;
        build(d, {"ar", "ap"});
        clockIn(L, L);
        set(ar, H), set(ap, H), set(q, H);
        engSig.reg[q] = L;
        featureTable[symbols[q].lcell >= 0 ? device.cells[symbols[q].lcell].type : 0].eval(q, 1);
        EXPECT_EQ(engSig.reg[q], c.after);
        clear();
    }
}

TEST_F(Evaluate, BypassMakesTheRegisterTransparent) {
    build({}, {"byp"});
    ASSERT_EQ(engSig.bypassOf[q], 0);   // the bypass names the symbol with extension d
    clear();
    build({});
    const int b = sym("q.byp cell=19:byp lhs");
    std::snprintf(symbols[q].ext, sizeof symbols[q].ext, "d");
    setUp();
    ASSERT_EQ(engSig.bypassOf[q], b);
    clockIn(L, L);
    set(q, H);
    engSig.reg[q] = L;
    mdlEvalD(q, 1);
    EXPECT_EQ(engSig.reg[q], L);
    set(b, H);
    mdlEvalD(q, 1);
    EXPECT_EQ(engSig.reg[q], H);
}

TEST_F(Evaluate, TRegisterAndLatch) {
    struct Case {
        const char* what;
        const char* type;
        int phase;
        int8_t clkPrev, clkCur, data, before, after;
    } cases[] = {
        {"T high toggles", "t", 2, L, H, H, L, H},
        {"T high toggles back", "t", 2, L, H, H, H, L},
        {"T low holds", "t", 2, L, H, L, H, H},
        {"X stays X", "t", 2, L, H, H, X, X},
        {"T at X gives X", "t", 2, L, H, X, L, X},
        {"no edge, no toggle", "t", 2, H, H, H, L, L},
        {"an open latch follows at phase 1", "l", 1, L, H, H, L, H},
        {"an open latch follows at phase 3", "l", 3, H, H, L, H, L},
        {"a closed latch holds", "l", 1, H, L, H, L, L},
        {"phase 0 does not open it", "l", 0, L, H, H, L, L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d;
        d.type = c.type;
        build(d);
        clockIn(c.clkPrev, c.clkCur);
        set(q, c.data);
        engSig.reg[q] = c.before;
        if (std::string(c.type) == "t")
            mdlEvalT(q, c.phase);
        else
            mdlEvalLatch(q, c.phase);
        EXPECT_EQ(engSig.reg[q], c.after);
        clear();
    }
}

// The SR and JK tables, every input pair from each held value.
TEST_F(Evaluate, SrAndJkTables) {
    const int8_t v[] = {L, H, X};
    // Expected by S or J row, R or K column, held value L, H, X.
    const int8_t sr[3][3][3] = {{{L, H, X}, {L, L, L}, {L, X, X}},
                                {{H, H, H}, {X, X, X}, {X, X, X}},
                                {{X, H, X}, {X, X, X}, {X, X, X}}};
    const int8_t jk[3][3][3] = {{{L, H, X}, {L, L, L}, {L, X, X}},
                                {{H, H, H}, {H, L, X}, {H, X, X}},
                                {{X, H, X}, {X, L, X}, {X, X, X}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(mdlSrNext(v[i], v[j], v[k]), sr[i][j][k]) << i << j << k;
                EXPECT_EQ(mdlJkNext(v[i], v[j], v[k]), jk[i][j][k]) << i << j << k;
            }
    EXPECT_EQ(mdlSrNext(Z, L, H), H);   // a value other than L, H, X holds
    EXPECT_EQ(mdlJkNext(H, N, L), L);
}

// The registers themselves: J and K high toggle at each edge; J high and K
// unknown sets only from L; S with R read from the R cell.
TEST_F(Evaluate, SrAndJkRegisters) {
    Device jkd;
    jkd.type = "j";
    build(jkd, {"k"});
    ASSERT_EQ(slot(q, false, 1), partner);
    set(q, H), set(partner, H);
    engSig.reg[q] = L;
    for (int8_t expect : {H, L, H}) {
        clockIn(L, H);
        mdlEvalJk(q, 2);
        EXPECT_EQ(engSig.reg[q], expect);
    }
    set(partner, X);
    mdlEvalJk(q, 2);
    EXPECT_EQ(engSig.reg[q], X);   // from H with K unknown
    engSig.reg[q] = L;
    mdlEvalJk(q, 2);
    EXPECT_EQ(engSig.reg[q], H);
    clear();

    Device srd;
    srd.type = "s";
    build(srd, {"r"});
    set(q, L), set(partner, H);
    engSig.reg[q] = H;
    clockIn(L, H);
    mdlEvalSr(q, 2);
    EXPECT_EQ(engSig.reg[q], L);
    EXPECT_EQ(engSig.out[q], L);   // SR: no register-type polarity rule, active high
}

TEST_F(Evaluate, DRegisterWithClockEnable) {
    struct Case {
        int8_t enable, data, before, after;
    } cases[] = {{H, H, L, H}, {L, H, L, L}, {X, H, L, L}, {X, H, H, X}, {Z, L, H, X}};
    for (const Case& c : cases) {
        Device d;
        d.type = "22";
        build(d, {"ce"});
        ASSERT_EQ(slot(q, false, 2), partner);
        clockIn(L, H);
        set(q, c.data), set(partner, c.enable);
        engSig.reg[q] = c.before;
        mdlEvalDe(q, 2);
        EXPECT_EQ(engSig.reg[q], c.after) << int(c.enable) << " " << int(c.before);
        clear();
    }
}

// The value tables of the output buffer, each operand L, H, X.
TEST_F(Evaluate, BufferTables) {
    const int8_t v[] = {L, H, X};
    const int8_t nor[9] = {H, L, X, L, L, L, X, L, X};
    const int8_t notAnd[9] = {L, H, X, L, L, L, L, X, X};
    const int8_t buffer[9] = {Z, L, X, Z, H, X, Z, X, X};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(mdlNor(v[i / 3], v[i % 3]), nor[i]) << i;
        EXPECT_EQ(mdlNotAnd(v[i / 3], v[i % 3]), notAnd[i]) << i;
        EXPECT_EQ(mdlBuffer(v[i / 3], v[i % 3]), buffer[i]) << i;
    }
    EXPECT_EQ(mdlBuffer(Z, H), H);   // Z passes as H
    EXPECT_EQ(mdlBuffer(H, N), Z);   // an enable not evaluated counts as L
}

// An output enabled by a pin only: on a device of typcoe 4 the pin's drive
// enables directly, elsewhere it is inverted (an active-low enable).
TEST_F(Evaluate, EnablePin) {
    struct Case {
        int typcoe;
        int8_t drive, pin;
    } cases[] = {{0, L, H}, {0, H, Z}, {4, H, H}, {4, L, Z}, {0, X, X}};
    for (const Case& c : cases) {
        Device d;
        d.type = "0";
        d.typcoe = c.typcoe;
        build(d);
        ASSERT_EQ(slot(q, false, 2), oe);
        engSig.drive[oe] = c.drive;
        set(q, H);
        mdlEvalComb(q, 1);
        EXPECT_EQ(engSig.out[q], c.pin) << c.typcoe << " " << int(c.drive);
        clear();
    }
}

// A third enable combines with the first by typcoe: 2 NOR, 3 (NOT e3) AND
// the other; any other typcoe counts as enabled, with internal error 1035.
TEST_F(Evaluate, ThreeEnables) {
    struct Case {
        int typcoe;
        int8_t e3, other, pin;
    } cases[] = {{2, L, L, H}, {2, H, L, Z}, {2, X, L, X}, {3, L, H, H}, {3, H, H, Z}, {3, L, L, Z}};
    for (const Case& c : cases) {
        Device d;
        d.typcoe = c.typcoe;
        build(d);
        set(clk, c.other), set(oe, c.e3);
        EXPECT_EQ(mdlTristate(q, H, clk, -1, oe), c.pin) << c.typcoe << int(c.e3) << int(c.other);
        clear();
    }
    Device d;
    d.typcoe = 0;
    build(d);
    EXPECT_EQ(mdlTristate(q, L, clk, -1, oe), L);
    EXPECT_EQ(errCount(), 1);
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages().back().find("1035"), std::string::npos) << messages().back();
}

// A feedback column at high impedance: an I/O pin of itype 7 or 16 takes
// the vector's drive (the column is left alone) or else H for a D-type
// output and X for a combinatorial one; an output pin of itype 11 writes
// only when the vector tests Z.
TEST_F(Evaluate, FeedbackAtHighImpedance) {
    struct Case {
        const char* what;
        int pinType;
        const char* type;
        int8_t drive;
        bool zMark;
        int8_t column;   // N: not written
    } cases[] = {
        {"driven pin", 7, "0", H, false, N},
        {"undriven combinatorial", 7, "0", X, false, X},
        {"undriven D type", 16, "d", X, false, H},
        {"output pin without Z test", 11, "0", X, false, N},
        {"output pin tested Z", 11, "0", X, true, X},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d;
        d.type = c.type;
        d.pinType = c.pinType;
        build(d, {}, true);
        engSig.fbColumn[q] = int16_t(q);
        engSig.drive[oe] = H;   // disabled
        engSig.drive[q] = c.drive;
        engSig.zMark[q] = c.zMark;
        set(q, H);
        engSig.reg[q] = L;
        const int8_t pin = std::string(c.type) == "d" ? (mdlEvalD(q, 1), engSig.out[q]) : (mdlEvalComb(q, 1), engSig.out[q]);
        EXPECT_EQ(pin, Z);
        const bool written = engHasColumn(engSig.colValid, q);
        EXPECT_EQ(written, c.column != N);
        if (written) {
            EXPECT_EQ(engColumnValue(q, 1), c.column);
        }
        clear();
    }
}

// Polarity: an active-low output shows the complement, and its feedback
// reads the register as fbcp says.
TEST_F(Evaluate, OutputPolarity) {
    Device d;
    d.pol = 6;
    build(d);
    EXPECT_EQ(mdlModel(q)->outPol, 0);
    engSig.fbColumn[q] = int16_t(q);
    engSig.drive[oe] = L;
    set(q, H);
    clockIn(L, H);
    mdlEvalD(q, 2);
    EXPECT_EQ(engSig.reg[q], H);
    EXPECT_EQ(engSig.out[q], L);
    EXPECT_EQ(engSig.bufVal[q], H);
    EXPECT_EQ(engColumnValue(q, 1), L);   // fbPol 1: the column reads what the buffer drives before the pin
}

TEST_F(Evaluate, ColumnServices) {
    build({});
    engSetColumn(H, 5);
    EXPECT_EQ(engColumnValue(5, 1), H);
    EXPECT_EQ(engColumnValue(5, 0), L);
    engSetColumnX(5);
    EXPECT_EQ(engColumnValue(5, 1), X);
    EXPECT_EQ(engColumnValue(6, 1), X);   // never written
    engSetColumn(L, 100000);              // outside the sets: nothing
    EXPECT_TRUE(fatal([] { engSetColumn(Z, 5); }));
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages().back().find("1028"), std::string::npos);
}

}  // namespace
