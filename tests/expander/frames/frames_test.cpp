// Flattening into sums of products, the term algebra and the frame builder,
// from token streams through the tree passes to the rows of a frame.
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "reader/exprtree.h"
#include "frames/frames.h"
#include "reader/nodecodes.h"
#include "pass.h"
#include "expressions/pushdown.h"
#include "expressions/sop.h"
#include "expressions/terms.h"
#include "treetest.h"

namespace {

// The rows of a frame: literals in variable order ("0" and "1" for the
// pseudo-variables, "!" for a complemented one), "/" and the row kind.
std::string rowsOf(const TermFrame& f, const std::vector<SymbolEntry>& symbols) {
    std::string out;
    size_t w = tfPtbase(f.header.nvar);
    for (size_t r = 0; r < f.header.cnt; ++r) {
        const uint16_t* dat = f.row(r) + w;
        const uint16_t* pol = dat + w;
        if (r) out += " | ";
        std::string lits;
        for (unsigned v = 0; v < f.header.nvar; ++v) {
            if (!tfTestBit(dat, v)) continue;
            if (!lits.empty()) lits += " ";
            if (v < 2) lits += char('0' + v);
            else lits += std::string(tfTestBit(pol, v) ? "" : "!") + (v < symbols.size() ? symbols[v].name : "?");
        }
        out += lits + "/" + std::to_string(dat[0]);
    }
    return out;
}

// The owner columns of every row.
std::vector<unsigned> ownersOf(const TermFrame& f) {
    std::vector<unsigned> out;
    for (size_t r = 0; r < f.header.cnt; ++r)
        for (unsigned v = 0; v < f.header.nvar; ++v)
            if (tfTestBit(f.row(r), v)) out.push_back(v);
    return out;
}

int exclusiveAnswer = 0;
int exclusiveCheck(SymbolEntry&) { return exclusiveAnswer; }

}  // namespace

class FrameTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        sopReset();
        frmReset();
        device.general.mempts = 16;
        // Cell 0: the output's cell; 1: its product-term cell; 2: one with
        // an exclusive-or; 3: a derived item's cell.
        device.cells.resize(4);
        device.cells[0].type = 0;
        device.cells[1].type = 14;
        device.cells[1].ptmax = 8;
        device.cells[2].type = 14;
        device.cells[2].ptmax = 8;
        device.cells[2].xorterms = 1;
        device.cells[3].type = 19;
        device.cells[3].ptmax = 2;
        // One input per symbol a-h, on pins 2-9, all of itype 0.
        for (int i = 2; i < 10; ++i) {
            InputRecord in;
            in.pin = uint16_t(i);
            device.inputs.push_back(in);
            symbols[i].lin = int16_t(i - 2);
            symbols[i].pin = uint16_t(i);
        }
        SymbolEntry& y = symbols[10];
        y.type = 2;
        y.pin = 19;
        y.lcell = 0;
        y.lptcell = 1;
        section.symbols = symbols.data();
        section.nsym = int(symbols.size());
        section.device = &device;
        frmSetSection(section);
        exclusiveAnswer = 0;
    }
    void TearDown() override {
        frmReset();
        TreeTest::TearDown();
    }

    // A frame of an expression at a level, through the tree passes.
    TermFrame frame(const std::string& text, int level = 0, bool keep = false, int targetType = 2) {
        ExprNode* root = build(text, targetType);
        SymbolEntry& target = symbols[targetType == 1 ? 11 : 10];
        target.flags = uint8_t((target.flags & ~tfMinl) | level);
        if (targetType != 1) dmExpand(root, keep);
        dmCompact(root);
        frmSetLevel(level);
        TermFrame f = frmBuild(target, target.ord, FrameWalker::equation, root, false);
        nodeFreeTree(root);
        nodePoolRelease();
        return f;
    }
    std::string rows(const std::string& text, int level = 0, bool keep = false) {
        return rowsOf(frame(text, level, keep), symbols);
    }

    DeviceRecord device;
    FrameSection section;
};

TEST_F(FrameTest, ProductsFlattenInTheirRowOrder) {
    struct {
        const char* text;
        int level;
        const char* rows;
    } cases[] = {
        {"a & (b # c)", 0, "a b/1 | a c/0"},
        {"(a # b) & (c # d)", 0, "a c/1 | b c/1 | a d/1 | b d/0"},
        {"a & (!a # b)", 0, "a b/0"},
        {"a & (a # b)", 0, "a/0"},
        {"a & (b # 1)", 0, "a/0"},
        {"(b # 1) & a", 0, "a/0"},
        {"a & (b # 0)", 0, "a b/0"},
        {"(a # b) & c # d", 0, "a c/1 | b c/1 | d/0"},
        {"!a & (b # c & d)", 0, "!a c d/1 | !a b/0"},
        {"(a # b) & (a # b)", 0, "a/1 | b/0"},
        {"a & b & (c # d)", 0, "a b d/1 | a b c/0"},
        {"!(a # b) & (c # d)", 0, "!a !b c/1 | !a !b d/0"},
        {"!(!a & !b) & c", 0, "a c/1 | b c/0"},
        {"a $ b", 0, "a !b/1 | !a b/0"},
        {"(a # b) & 0", 0, "0/0"},
        // Levels 0 and 1: terms absorbed, covered and merged as they end.
        {"a # a", 0, "a/1 | a/0"},
        {"a # a", 1, "a/0"},
        {"a & b # a & !b", 1, "a/0"},
        {"a # a & b", 1, "a/0"},
        {"b & a # a", 1, "a/0"},
        {"a & b # c # a & !b", 1, "a/1 | c/0"},
        {"a & b & c # a & b & !c # a & !b", 1, "a/0"},
        // Constants.
        {"1", 0, "1/0"},
        {"0", 0, "0/0"},
        {"a # 1", 0, "1/0"},
        {"a # !a", 1, "1/0"},
        {"a & !a", 0, "0/0"},
        {"a # 0", 0, "a/1 | 0/0"},
        {"a & 1 # b", 0, "a/1 | b/0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rows(c.text, c.level), c.rows) << c.text << " at level " << c.level;
        EXPECT_EQ(nodesInUse(), 0);
    }
    EXPECT_EQ(errCount(), 0);
    EXPECT_EQ(output(), "");
}

TEST_F(FrameTest, HeaderOwnersAndGrowthBeyondTheDeviceTerms) {
    TermFrame f = frame("a & b # c", 2);
    EXPECT_EQ(f.header.nvar, 12);
    EXPECT_EQ(f.header.cnt, 2);
    EXPECT_EQ(f.header.ptmax, 8);
    EXPECT_EQ(f.header.xorflag, 0);
    EXPECT_EQ(f.header.fflags, 2);
    EXPECT_EQ(ownersOf(f), (std::vector<unsigned>{10, 10}));
    EXPECT_EQ(frmTermCount(), 2);

    // Twenty terms on a device of sixteen: every one is kept.
    std::string text = "a & b";
    for (int i = 1; i < 20; ++i) text += std::string(" # ") + char('a' + i % 8) + " & " + char('a' + (i + 3) % 8);
    f = frame(text);
    EXPECT_EQ(f.header.cnt, 20);
    EXPECT_EQ(f.header.ptmax, 8);

    // Without a product-term cell the term limit is the device's, and the
    // level stays 0: pass M has nothing to minimize for a cell it cannot
    // program. In the device-independent mode the fitter takes the terms.
    symbols[10].lptcell = -1;
    f = frame("a", 2);
    EXPECT_EQ(f.header.ptmax, 16);
    EXPECT_EQ(f.header.fflags, 0);
    section.mode1 = true;
    frmSetSection(section);
    EXPECT_EQ(frame("a", 2).header.fflags, 2);
    section.mode1 = false;
    frmSetSection(section);
    TermFrame choice = frmBuild(symbols[10], 10, FrameWalker::equation, build("a"), true);
    EXPECT_EQ(choice.header.fflags, tfPolChoice);
}

TEST_F(FrameTest, KeptExclusiveOrEndsItsFirstGroup) {
    symbols[10].lptcell = 2;
    ExprNode* root = build("a $ b");
    ASSERT_TRUE(dmKeepXor(symbols[10], device, false, false));
    dmExpand(root, true);
    TermFrame f = frmBuild(symbols[10], 10, FrameWalker::equation, root, false);
    EXPECT_EQ(rowsOf(f, symbols), "a/2 | b/0");
    EXPECT_EQ(f.header.xorflag, 1);
    // With merging, the groups are kept apart.
    EXPECT_EQ(rows("(a # a & b) $ (a # c)", 1, true), "a/2 | a/1 | c/0");
    EXPECT_EQ(rows("a $ !(b & c)", 1, true), "a/2 | !b/1 | !c/0");
}

TEST_F(FrameTest, FieldMembersMakeOneRowEach) {
    TermFrame f = frame("a b !c", 0, false, 1);
    EXPECT_EQ(rowsOf(f, symbols), "a/0 | b/0 | !c/0");
    EXPECT_EQ(ownersOf(f), (std::vector<unsigned>{11, 11, 11}));
    EXPECT_EQ(errCount(), 0);
}

// Once per signal and frame, however many terms use it.
TEST_F(FrameTest, InputsTheDeviceCannotFeedAreReportedOncePerSignal) {
    struct {
        int itype;
        int cellType;
        bool mode1;
        const char* text;
        int errors;
    } cases[] = {
        {0, 0, false, "a & b", 0},
        {2, 43, false, "a & b", 0},
        {2, 0, false, "a & b", 1},
        {9, 62, false, "b & a", 0},  // a positive literal on the right
        {9, 62, false, "a & b", 1},  // ... on the left
        {9, 63, false, "b & !a", 1},
        {3, 63, false, "a", 0},      // a leaf
        {5, 43, false, "a & b # a", 1},
        {20, 67, false, "a # b", 0},
        {5, 44, false, "a", 0},
        {30, 0, false, "a", 1},
        {30, 0, true, "a", 0},
    };
    for (const auto& c : cases) {
        device.inputs[0].itype = uint8_t(c.itype);
        device.cells[0].type = uint8_t(c.cellType);
        section.mode1 = c.mode1;
        frmSetSection(section);
        errReset();
        errProgressStart();
        frame(c.text);
        EXPECT_EQ(errCount(), c.errors) << c.itype << " on " << c.cellType << ": " << c.text;
        std::string expected;
        for (int i = 0; i < c.errors; ++i) expected += "[0014vb] pin/node 2 invalid input:  a\n";
        EXPECT_EQ(output(), expected) << c.itype << " on " << c.cellType << ": " << c.text;
    }
    device.inputs[0].itype = 0;
    section.mode1 = false;

    // No input record, and an output pin that is not fed back.
    symbols[2].lin = -1;
    std::vector<uint16_t> noFeedback(3, 0);
    noFeedback[1] = 1u << 3;  // pin 3, the pin of b
    section.noFeedback = noFeedback;
    frmSetSection(section);
    frame("a & b # !b");
    EXPECT_EQ(output(), "[0014vb] pin/node 2 invalid input:  a\n[0014vb] pin/node 3 invalid input:  b\n");
}

TEST_F(FrameTest, OutputErrorsStillWriteTheFrame) {
    // No cell for an output: error 10, the rules of its cell are skipped.
    symbols[10].lcell = -1;
    device.inputs[0].itype = 5;
    TermFrame f = frame("a # b");
    EXPECT_EQ(rowsOf(f, symbols), "a/1 | b/0");
    EXPECT_EQ(output(), "[0010vb] pin/node 19 invalid output:  y\n");

    // The exclusive-use check empties the frame: the header alone.
    symbols[10].lcell = 0;
    device.inputs[0].itype = 0;
    section.exclusive = exclusiveCheck;
    frmSetSection(section);
    exclusiveAnswer = 1;
    f = frame("a # b");
    EXPECT_EQ(f.header.cnt, 0);
    EXPECT_TRUE(f.body.empty());

    // A node the walk does not know.
    exclusiveAnswer = 0;
    ExprNode* bad = nodeNew();
    bad->code = 78;
    f = frmBuild(symbols[10], 10, FrameWalker::equation, bad, false);
    EXPECT_EQ(output(), "[1010vb] program  error:  \n");
    EXPECT_EQ(errCount(), 2);

    device.general.mempts = 9;
    EXPECT_THROW(frame("a"), PassFatal);
    EXPECT_EQ(output(), "[1027vb] program  error:  \n");
}

TEST_F(FrameTest, DerivedItemsWritePseudoLiteralRows) {
    SymbolEntry item = symbols[10];
    item.type = 8;
    item.lcell = 3;
    item.lptcell = 1;
    item.flags = tfLhsv;
    std::vector<uint16_t> shared(3, 0);
    shared[1] = 1u << 3;
    section.itemCount = 1;
    section.sharedCell = shared;
    frmSetSection(section);
    device.cells[1].ptmax = 20;  // more rows than the device's sixteen
    struct {
        int kind;
        uint8_t flags;
        const char* rows;
    } cases[] = {
        {1, tfLhsv, "0/0"},  // every row false: one stays
        {1, 0, "1/0"},
        {2, tfLhsv, "1/0"},
        {2, 0, "0/0"},
        {9, 0, "1/0"},
    };
    for (const auto& c : cases) {
        device.cells[3].dkind = uint8_t(c.kind);
        item.flags = c.flags;
        TermFrame f = frmBuild(item, 12, FrameWalker::derived, nullptr, false);
        EXPECT_EQ(rowsOf(f, symbols), c.rows) << c.kind;
        EXPECT_EQ(ownersOf(f), std::vector<unsigned>{12}) << c.kind;
        EXPECT_EQ(frmTermCount(), 20);
        EXPECT_EQ(f.header.nvar, 13);
    }
    device.cells[3].dkind = 5;
    TermFrame f = frmBuild(item, 12, FrameWalker::derived, nullptr, false);
    EXPECT_EQ(errCount(), 20);
    item.lcell = -1;
    f = frmBuild(item, 12, FrameWalker::derived, nullptr, false);
    EXPECT_EQ(f.header.cnt, 0);
    std::string out = output();
    EXPECT_EQ(out.substr(out.size() - 27), "[1008vb] program  error:  \n");
}

TEST_F(FrameTest, TermCompareResults) {
    // Terms over variables 2-4 (a-c) and 17 (in the second word).
    struct Term {
        uint16_t dat[3];
        uint16_t pol[3];
    };
    auto t = [](std::initializer_list<int> lits) {
        Term x{{0, 0, 0}, {0, 0, 0}};
        for (int l : lits) {
            int v = l < 0 ? -l : l;
            tfSetBit(x.dat, unsigned(v));
            if (l > 0) tfSetBit(x.pol, unsigned(v));
        }
        return x;
    };
    struct {
        Term a, b;
        int result, direction, variable;
    } cases[] = {
        {t({2, 3}), t({2, 3}), 1, 0, -1},
        {t({2, 3}), t({2, -3}), 3, 0, 3},
        {t({2, 17}), t({2, -17}), 3, 0, 17},
        {t({2}), t({2, 3}), 2, 1, -1},
        {t({2, 3}), t({2}), 2, 0, -1},
        {t({2, 3}), t({-2, -3}), 0, 0, -1},
        {t({2, -3}), t({4}), 0, 0, -1},
        {t({-2}), t({2, 3}), 0, 0, -1},
        {t({2}), t({2, 17}), 2, 1, -1},
    };
    for (const auto& c : cases) {
        TermMatch m = termCompare(c.a.dat, c.a.pol, c.b.dat, c.b.pol, 3);
        EXPECT_EQ(m.result, c.result);
        if (c.result == 2) {
            EXPECT_EQ(m.direction, c.direction);
        }
        if (c.result == 3) {
            EXPECT_EQ(m.variable, c.variable);
        }
    }
}

TEST_F(FrameTest, CollapseMeetsADeletedRow) {
    BuildFrame f;
    f.header.nvar = 12;
    frmAlloc(f, 10);
    f.header.cnt = 2;
    f.dat(0)[0] = tfRowDeleted | tfRowNext;
    tfSetBit(f.dat(0), 2);
    tfSetBit(f.dat(1), 3);
    tfSetBit(f.dat(1), tfColTrue);
    frmCollapse(f);
    EXPECT_EQ(output(), "[1024vb] program  error:  \n");
    EXPECT_FALSE(tfTestBit(f.dat(1), tfColTrue));  // b & 1 = b
    EXPECT_EQ(f.header.cnt, 2);
    frmFree(f);
}
