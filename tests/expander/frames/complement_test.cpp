// The frame complement, called directly on frames of hand-set rows.
#include <initializer_list>
#include <string>
#include <vector>

#include "frames/complement.h"
#include "errors.h"
#include "frames/frames.h"
#include "pass.h"
#include "expressions/terms.h"
#include "treetest.h"

namespace {

// A frame of the rows given as lists of literals (variable, negative for a
// complemented one), owned by column 10, of 12 variables.
void setRows(BuildFrame& f, std::initializer_list<std::initializer_list<int>> rows) {
    f.header.nvar = 12;
    frmAlloc(f, 10);
    int r = 0;
    for (const auto& row : rows) {
        tfSetBit(f.var(r), 10);
        for (int l : row) {
            int v = l < 0 ? -l : l;
            tfSetBit(f.dat(r), unsigned(v));
            if (l > 0) tfSetBit(f.pol(r), unsigned(v));
        }
        f.dat(r)[0] = tfRowNext;
        ++r;
    }
    f.header.cnt = uint16_t(r);
    if (r) f.dat(r - 1)[0] = tfRowLast;
}

std::string text(const BuildFrame& f) {
    std::string out;
    for (int r = 0; r < f.header.cnt; ++r) {
        if (r) out += " | ";
        std::string lits;
        for (unsigned v = 0; v < f.header.nvar; ++v) {
            if (!tfTestBit(f.dat(r), v)) continue;
            if (!lits.empty()) lits += " ";
            lits += std::string(tfTestBit(f.pol(r), v) ? "" : "!") + char('a' + v - 2);
        }
        out += lits + "/" + std::to_string(f.dat(r)[0]);
        if (!tfTestBit(f.var(r), 10)) out += "(no owner)";
    }
    return out;
}

}  // namespace

class ComplementTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        frmReset();
        device.general.mempts = 10;
    }
    void TearDown() override {
        frmFree(frame);
        frmReset();
        TreeTest::TearDown();
    }
    DeviceRecord device;
    BuildFrame frame;
};

TEST_F(ComplementTest, EveryCombinationOfOneLiteralPerRow) {
    struct {
        std::initializer_list<std::initializer_list<int>> rows;
        int level;
        const char* complement;
    } cases[] = {
        {{{2, 3}}, 0, "!a/1 | !b/0"},
        {{{2}, {-2}}, 0, ""},
        {{{2, 3}, {4}}, 0, "!a !c/1 | !b !c/0"},
        {{{2, -3}, {3, 4}}, 0, "!a !b/1 | !a !c/1 | b !c/0"},
        // With merging: a & b # a & !b is a, whose complement is !a.
        {{{2, 3}, {2, -3}}, 1, "!a/0"},
    };
    for (const auto& c : cases) {
        setRows(frame, c.rows);
        frmSetLevel(c.level);
        cmpFrame(device, frame);
        EXPECT_EQ(text(frame), c.complement);
        frmFree(frame);
    }
    EXPECT_EQ(errCount(), 0);
}

TEST_F(ComplementTest, GrowsForManyCombinations) {
    // Eight rows of two literals: 256 combinations, of which the sixteen
    // that take a and !b (or !a and b) from each pair of rows stand.
    setRows(frame, {{2, 3}, {4, 5}, {6, 7}, {8, 9}, {-2, -3}, {-4, -5}, {-6, -7}, {-8, -9}});
    frmSetLevel(0);
    cmpFrame(device, frame);
    EXPECT_EQ(frame.header.cnt, 16);
    EXPECT_GE(frame.capacity, 16);
}

TEST_F(ComplementTest, RowsWithoutOwnerOrLiteralAreFatal) {
    setRows(frame, {{2}});
    frame.var(0)[1] = 0;
    EXPECT_THROW(cmpFrame(device, frame), PassFatal);
    EXPECT_EQ(output(), "[1031vb] program  error:  \n");
    frmFree(frame);
    errReset();
    errProgressStart();
    setRows(frame, {{2}, {}});
    EXPECT_THROW(cmpFrame(device, frame), PassFatal);
    EXPECT_EQ(output(), "[1032vb] program  error:  \n");
}
