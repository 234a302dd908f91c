// The input-side features on small devices: the I/O registers at the pin of
// a combinational macrocell, the register feedbacks with and without a
// register of their own, and the pin and internal feedbacks.
#include <gtest/gtest.h>

#include <string>

#include "model_fixture.h"

namespace {

constexpr int8_t L = vL, H = vH, X = vX, Z = vZ;

// Pin 19: a combinational macrocell with its enable term, and an input
// register of the type given at its pin, clocked by pin 1, with the I/O
// register's own reset connection.
std::string ioDevice(const std::string& name, const std::string& ctype) {
    return "device: " + name + R"(
general:
    npins 20
    ncell 8
inputs:  idi  pin  itype  ctype
           0    0      0      0
           1    1      5      0
           4   19      7   )" + ctype + R"(
           5    2      0      0
cells:   cid  pin  type  pol  prim
           0    0     0    0     0
           1   19     0    2     1
           2   19    oe    2     0
           3   19    ar    2     0
connections: owner pin type group role kind
           1   19     0   19    0    0
           2   19    oe   19    1    0
           4   19   )" + ctype + R"(   19    0    0
           1    1    ck   19    1    1
           5    2  ioar   19    1    1
)";
}

class InputSide : public ModelTest {
protected:
    void build(const std::string& ctype, const std::string& dev = "io") {
        clear();
        deviceText(ioDevice(dev, ctype));
        clk = sym("clk in=1 rhs");
        rst = sym("rst in=2 rhs");
        out = sym("q cell=19:0 lhs");
        en = sym("q.oe cell=19:oe lhs");
        reg = sym("q." + ctype + " cell=19:0 in=19 rhs");
        setUp();
    }
    void vectorDrives(int8_t pinValue) {
        engSig.pinTests = {{19, uint16_t(pinValue == H ? tokDrive1 : tokDrive0), 1}};
    }
    int clk = -1, rst = -1, out = -1, en = -1, reg = -1;
};

TEST_F(InputSide, IoRegisterSetUp) {
    build("iod");
    EXPECT_EQ(mdlModel(reg)->owner, out);
    EXPECT_EQ(mdlModel(out)->modelKind, 3);   // the owner becomes an I/O pin
    EXPECT_EQ(slot(reg, true, 0), out);
    EXPECT_EQ(slot(reg, true, 2), en);        // the enable of the macrocell
    EXPECT_EQ(slot(reg, true, 5), rst);       // ioar from the input record
    EXPECT_EQ(slot(reg, true, 9), clk);
    EXPECT_EQ(slot(reg, true, 10), 15);
}

// The I/O D register and latch load the pin's level: the macrocell's output
// while it is enabled, the vector's drive while the pin floats.
TEST_F(InputSide, IoRegisters) {
    struct Case {
        const char* what;
        const char* ctype;
        int phase;
        int8_t clkPrev, clkCur, enable, macrocell, drive, reset, before;
        int8_t reg, column, pin;
    } cases[] = {
        {"enabled: loads the output at the edge", "iod", 2, L, H, H, H, L, L, L, H, H, H},
        {"enabled: no edge holds", "iod", 2, H, H, H, H, L, L, L, L, L, L},
        {"floating: the vector's drive at the edge", "iod", 2, L, H, L, L, H, L, L, H, H, Z},
        {"floating, no edge: the column keeps the register", "iod", 1, L, L, L, L, H, L, L, L, L, Z},
        {"the reset acts without an edge", "iod", 1, L, L, H, H, L, H, H, L, L, L},
        {"the reset at X does not act", "iod", 1, L, L, H, H, L, X, H, H, H, H},
        {"an open latch at phase 2 follows", "iol", 2, H, H, H, H, L, L, L, H, H, H},
        {"an open latch at phase 1 waits", "iol", 1, H, H, H, H, L, L, L, L, L, L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.ctype);
        engSig.prev[clk] = c.clkPrev, engSig.cur[clk] = c.clkCur;
        engSig.cur[en] = c.enable;
        engSig.out[out] = c.macrocell;
        engSig.drive[out] = c.drive;
        engSig.cur[rst] = c.reset;
        engSig.reg[reg] = c.before;
        vectorDrives(c.drive);
        if (std::string(c.ctype) == "iod")
            mdlEvalIod(reg, c.phase);
        else
            mdlEvalIol(reg, c.phase);
        EXPECT_EQ(engSig.reg[reg], c.reg);
        EXPECT_EQ(engColumnValue(reg, 1), c.column);
        EXPECT_EQ(engSig.out[reg], c.pin);
    }
}

TEST_F(InputSide, IoTRegister) {
    struct Case {
        int8_t enable, macrocell, drive, before, after;
    } cases[] = {{H, H, L, L, H}, {H, H, L, H, L}, {H, L, H, H, H}, {L, H, L, H, H}, {L, L, H, L, H}, {H, X, L, L, X}};
    for (const Case& c : cases) {
        build("iot");
        engSig.prev[clk] = L, engSig.cur[clk] = H;
        engSig.cur[en] = c.enable;
        engSig.cur[out] = c.macrocell;   // T: the macrocell's sum (active high)
        engSig.drive[out] = c.drive;
        engSig.reg[reg] = c.before;
        mdlEvalIot(reg, 2);
        EXPECT_EQ(engSig.reg[reg], c.after) << int(c.enable) << int(c.macrocell) << int(c.before);
        EXPECT_EQ(engSig.out[reg], c.after);
        EXPECT_EQ(engColumnValue(reg, 1), c.after);
    }
}

// Pin 19: a D register; its feedback of ctype dfb reads the register's own
// state block, complemented on the v750 (an X reading as L there).
std::string dfbDevice(const std::string& name) {
    return "device: " + name + R"(
general:
    npins 20
    ncell 4
inputs:  idi  pin  itype  ctype
           0    0      0      0
           1    1      5      0
           2   19     11    dfb
cells:   cid  pin  type  pol  prim
           0    0     0    0     0
           1   19     d    2     1
           1   19     0    2     0
connections: owner pin type group role kind
           1   19     d   19    0    0
           1    1    ck   19    1    1
)";
}

TEST_F(InputSide, DRegisterFeedback) {
    struct Case {
        const char* device;
        int8_t reg, column;
    } cases[] = {{"plain", H, H}, {"plain", L, L}, {"v750", H, L}, {"v750", L, H}, {"v750", X, L}};
    for (const Case& c : cases) {
        clear();
        deviceText(dfbDevice(c.device));
        sym("clk in=1 rhs");
        const int q = sym("q cell=19:d lhs");
        const int fb = sym("q.dfb in=19 cell=19:0 rhs");
        setUp();
        engSig.reg[q] = c.reg;
        mdlEvalDfb(fb, 1);
        EXPECT_EQ(engSig.inReg[q], c.column) << c.device << int(c.reg);
        EXPECT_EQ(engColumnValue(fb, 1), c.column);
        EXPECT_EQ(engSig.out[fb], L);
    }
}

// The pin feedback of a combinational output reads the pin, or the vector's
// drive while the pin floats; the internal feedback copies its output's sum.
TEST_F(InputSide, PinAndInternalFeedback) {
    struct Case {
        int8_t enable, sum, drive, column;
    } cases[] = {{H, H, L, H}, {H, L, H, L}, {L, H, L, L}, {L, H, H, H}, {X, H, L, X}};
    for (const Case& c : cases) {
        build("io");
        engSig.cur[en] = c.enable;
        engSig.cur[out] = c.sum;
        vectorDrives(c.drive);
        mdlEvalIo(reg, 1);
        EXPECT_EQ(engColumnValue(reg, 1), c.column) << int(c.enable) << int(c.sum) << int(c.drive);
    }
    build("int");
    engSig.cur[out] = H;
    engSig.unstable[reg] = 1;
    EXPECT_EQ(mdlEvalInt(reg, 1), 1);
    EXPECT_EQ(engColumnValue(reg, 1), H);
    EXPECT_EQ(engSig.out[out], H);
}

}  // namespace
