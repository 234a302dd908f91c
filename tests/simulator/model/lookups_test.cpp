// The device lookups of the model set-up on a small device: the symbols of
// one pin, the connection searches with their peers and pairs, and the
// readers of control product terms.
#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

// Pin 14: a register with a second cell of its cid and an enable cell whose
// peers lie on pin 15 first and then on pin 14; a clock product-term cell.
// Pin 15: a register whose clock peer stands for no signal and is paired
// with the clock pin after it. Pin 16: two groups, one clock each.
const char* const lookDevice = R"(
device: look
general:
    npins 24
    ncell 12
inputs:  idi  pin  itype
           0    0      0
           1    1      5   # clock
           2    2      0
           3    3      2   # tied low
           4    4      3   # tied high
           5   14     11   # feedback of pin 14
cells:   cid  pin  type  pol  prim
           0    0     0    0     0
           1   14     d    7     1
           1   14     0    7     0   # the same macrocell, not its state
           2   14    oe    2     0
           2   15    oe    2     0
           3   14 ckmux    2     0
           4   15     d    7     1
           5   16     d    7     1
           7   14    ar    2     0
connections: owner pin type group role kind
           1   14     d   14    0    0
           2   15    oe   14    1    0   # an enable on another pin first
           2   14    oe   14    1    0   # then one on the register's pin
           1    1    ck   14    1    1
           1    1    39   14    1    1   # the clock complemented
           7    2    ar   14    1    1
           9    3    40   14    1    1   # a reset tied low
           9    4    41   14    1    1   # a reset tied high
           4   15     d   15    0    0
           7    3    ck   15    1    0   # no such macrocell in a design
           0    1     0   99    0    1   #   its pair: the clock pin
           5   16     d   16    0    0
           1    1    ck   16    1    1
           5   16     d   17    0    0
           6    2    ck   17    1    1
)";

class Lookups : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        deviceText(lookDevice);
        clk = sym("clk in=1 rhs");
        a = sym("a in=2 rhs");
        low = sym("low in=3 rhs");
        high = sym("high in=4 rhs");
        idle = sym("idle cell=14:d");          // not assigned: never an owner
        q = sym("q cell=14:d lhs");
        q2 = sym("q2 cell=14:d lhs");
        side = sym("side cell=14:0 lhs");       // same cid, no prim
        fb = sym("q cell=14:0 in=14 rhs");
        e15 = sym("e cell=15:oe lhs");
        e14 = sym("e cell=14:oe lhs");
        ck = sym("q.ckmux cell=14:ckmux lhs");
        r15 = sym("r cell=15:d lhs");
        r16 = sym("s cell=16:d lhs");
    }
    int clk, a, low, high, idle, q, q2, side, fb, e15, e14, ck, r15, r16;
};

TEST_F(Lookups, SamePinSearches) {
    setUp();
    EXPECT_EQ(archFindOwner(fb), q);                       // the first assigned state cell of its cid
    EXPECT_EQ(archFindOwner(a), -1);                       // no cell to search from
    EXPECT_EQ(archFindCellOfType(fb, 42), ck);
    EXPECT_EQ(archFindCellOfType(fb, 2), e14);
    EXPECT_EQ(archFindCellOfTypeFromInput(fb, 2), e14);
    EXPECT_EQ(archFindCellOfTypeFromInput(q, 2), -1);      // q has no input record
    EXPECT_EQ(archFindInputOfType(q, 0), fb);
    // Another cid than the signal's own, unless the architecture is 3.
    EXPECT_EQ(archFindOtherCellOfType(q, 0), -1);
    EXPECT_EQ(archFindOtherCellOfType(q, 2), e14);
    device.general.arch = 3;
    EXPECT_EQ(archFindOtherCellOfType(q, 0), side);
}

TEST_F(Lookups, ConnectionSearches) {
    setUp();
    EXPECT_EQ(archFindConnected(q, 15), clk);   // a pin peer found by its number
    EXPECT_EQ(archFindConnected(q, 2), e14);    // the peer on the register's own pin wins
    EXPECT_EQ(archFindConnected(q, 7), a);
    EXPECT_EQ(archFindConnected(q, 6), -1);     // no such connection
    EXPECT_EQ(archFindConnected(a, 15), -1);    // an input without connections
    EXPECT_EQ(archFindConnected(r15, 15), clk); // the clock's pair after a peer of no signal
    EXPECT_EQ(archFindConnected(r16, 15), clk);
    EXPECT_EQ(archFindSecondConnected(r16, 15), a);
    EXPECT_EQ(archFindSecondConnected(r15, 15), -1);
    EXPECT_EQ(archFindConnectedAtPin(q, 15, 1), clk);
    EXPECT_EQ(archFindConnectedAtPin(q, 15, 2), -1);
    EXPECT_EQ(archFindConnectedFromInput(q, 15), -1);   // q has no input record
    // Without the enable on its own pin, the one on pin 15 is taken.
    device.connections.erase(device.connections.begin() + 2);
    EXPECT_EQ(archFindConnected(q, 2), e15);
}

TEST_F(Lookups, ControlProductTerms) {
    const int w = 3;   // the cid of the clock product term
    struct Case {
        std::vector<int> literals;
        int signal, clockKind, resetKind;
    };
    setUp();
    const Case cases[] = {
        {{}, -1, 0, 0},                  // a term without literals reads no control
        {{clk}, clk, 15, 7},
        {{-clk}, clk, 39, 7},            // complemented: the falling clock, type 39
        {{a, clk}, clk, 15, 7},          // the lowest column is the first literal
        {{low}, low, 15, 40},
        {{-high}, high, 39, 41},
    };
    for (const Case& c : cases) {
        controlTerm(w, c.literals);
        const ArchControl clock = archPtClock(q, ck);
        const ArchControl reset = archPtReset(q, ck);
        EXPECT_EQ(clock.kind, c.clockKind) << c.literals.size();
        EXPECT_EQ(reset.kind, c.resetKind) << c.literals.size();
        if (c.signal == clk) {
            EXPECT_EQ(clock.signal, clk);
        }
        if (c.resetKind >= 40) {
            EXPECT_EQ(reset.signal, c.signal);
        }
        if (c.literals.empty()) {
            EXPECT_EQ(clock.signal, -1);
            EXPECT_EQ(reset.signal, -1);
        }
    }
    EXPECT_EQ(archPtClock(q, a).signal, -1);   // a signal without cell names no frame
}

// Indices into the device's tables that do not fit count as none.
TEST_F(Lookups, IndicesOutOfRangeCountAsNone) {
    const int wild = sym("wild lcell=900 lin=-5 lhs pin=14");
    setUp();
    EXPECT_EQ(archCell(wild), nullptr);
    EXPECT_EQ(archInput(wild), nullptr);
    EXPECT_EQ(archFindOwner(wild), -1);
    EXPECT_EQ(archFindConnected(wild, 15), -1);
    EXPECT_EQ(mdlModel(wild)->hasFeature, 0);
    EXPECT_EQ(archSymbol(-1), nullptr);
    EXPECT_EQ(archSymbol(int(symbols.size())), nullptr);
}

}  // namespace
