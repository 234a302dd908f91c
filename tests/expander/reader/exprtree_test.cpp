// The tree builder, the node codes with their folding, the negation
// push-down and the exclusive-or treatment, on hand-built token streams.
#include <cstdlib>
#include <ctime>

#include "errors.h"
#include "reader/exprtree.h"
#include "reader/nodecodes.h"
#include "pass.h"
#include "expressions/pushdown.h"
#include "treetest.h"
#include "window.h"

namespace {

struct TreeCase {
    const char* text;
    bool keep;         // the output's cell keeps an exclusive-or
    const char* built;
    const char* expanded;
};

const TreeCase treeCases[] = {
    // Precedence: AND over OR over XOR; literals folded into their operator.
    {"a & b # c", false, "OR52(AND6(a,b),c)", "OR52(AND6(a,b),c)"},
    {"a # b $ c", false, "XOR27(OR56(a,b),c)", "OR51(AND3(OR56(a,b),!c),AND2(AND9(!a,!b),c))"},
    {"a & b & c", false, "AND4(a,AND6(b,c))", "AND4(a,AND6(b,c))"},
    {"!a & (b # !c)", false, "AND5(!a,OR58(b,!c))", "AND5(!a,OR58(b,!c))"},
    // A negated group: NOT over the AND; pushed down into the dual OR.
    {"!(a & b)", false, "NOT79(AND6(a,b))", "OR59(!a,!b)"},
    {"!(a & b) & c", false, "AND2(NOT79(AND6(a,b)),c)", "AND2(OR59(!a,!b),c)"},
    {"!(!(a))", false, "NOT79(NOT80(a))", "a"},
    {"!(!a)", false, "NOT81(a)", "a"},
    {"!(a)", false, "NOT80(a)", "!a"},
    {"!(0) & a", false, "AND2(NOT82,a)", "AND16(1,a)"},
    // A NOT over false under a complemented AND: the NOT becomes a false
    // leaf, which the dual OR folds beside !a.
    {"!(a & !(0))", false, "NOT79(AND4(a,NOT82))", "OR69(!a,0)"},
    {"!(a # b # c)", false, "NOT79(OR54(a,OR56(b,c)))", "AND5(!a,AND9(!b,!c))"},
    // Exclusive-or: expanded into both products, or kept with its
    // complement moved to the left operand.
    {"a $ b", false, "XOR31(a,b)", "OR51(AND8(a,!b),AND7(!a,b))"},
    {"!(a $ b)", false, "NOT79(XOR31(a,b))", "OR51(AND6(a,b),AND9(!a,!b))"},
    {"a $ b", true, "XOR31(a,b)", "XOR31(a,b)k"},
    {"!(a $ b)", true, "NOT79(XOR31(a,b))", "XOR32(!a,b)k"},
    {"!(1 $ b)", true, "NOT79(XOR41(1,b))", "XOR39(0,b)k"},
    {"!((a & b) $ c)", true, "NOT79(XOR27(AND6(a,b),c))", "XOR27(OR59(!a,!b),c)k"},
    // Only the root can be kept: a nested exclusive-or is expanded.
    {"a & (b $ c)", true, "AND4(a,XOR31(b,c))", "AND4(a,OR51(AND8(b,!c),AND7(!b,c)))"},
    {"(a $ b) $ c", true, "XOR27(XOR31(a,b),c)", "XOR27(OR51(AND8(a,!b),AND7(!a,b)),c)k"},
};

}  // namespace

using ExprTreeTest = TreeTest;

TEST_F(ExprTreeTest, TokenStreamsBuildFoldAndExpand) {
    for (const TreeCase& c : treeCases) {
        ExprNode* root = build(c.text);
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(treeText(root), c.built) << c.text;
        dmTransform(root, c.keep);
        EXPECT_EQ(treeText(root), c.expanded) << c.text << (c.keep ? " (kept)" : "");
        nodeFreeTree(root);
        EXPECT_EQ(nodesInUse(), 0) << c.text;
    }
    EXPECT_EQ(errCount(), 0);
    EXPECT_EQ(output(), "");
}

TEST_F(ExprTreeTest, FieldMembersChainLastFirst) {
    EXPECT_EQ(treeText(build("a b c", 1)), "M(c)->M(b)->a");
    EXPECT_EQ(treeText(build("!a", 1)), "M(!a)");
    EXPECT_EQ(treeText(build("a b", 14)), "M(b)->a");
    EXPECT_EQ(errCount(), 0);
    // A constant or an operator is no member.
    EXPECT_EQ(treeText(build("a 1 c", 1)), "M(c)->a");
    EXPECT_EQ(treeText(build("a & b # c", 1)), "M(c)");
    EXPECT_EQ(output(), "[1015vb] program  error:  \n[1015vb] program  error:  \n[1016vb] program  error:  \n");
}

TEST_F(ExprTreeTest, DebugDumpPrintsCodesFieldsAndChildren) {
    ExprNode* root = build("a & b # !c");
    EXPECT_EQ(nodeDumpTree(root),
              "tree type 53  node cnt = 2\n"
              "L\n"
              "tree type 6  node cnt = 2\n"
              "a\n"
              "b\n"
              "G\n"
              "c\n"
              "G\n");
}

TEST_F(ExprTreeTest, MismatchedGroupsAreReportedAndTheTreeStillBuilt) {
    struct {
        const char* text;
        const char* tree;
        const char* message;
    } cases[] = {
        {"a ) & b", "AND6(a,b)", "[0004vb] missing or mismatched parentheses:  node evaluation\n"},
        {"(a & b", "AND6(a,b)", "[0004vb] missing or mismatched parentheses:  stack evaluation\n"},
        {"((a # b) & c", "AND2(OR56(a,b),c)", "[0004vb] missing or mismatched parentheses:  stack evaluation\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(treeText(build(c.text)), c.tree) << c.text;
        EXPECT_EQ(output(), c.message) << c.text;
    }
    EXPECT_EQ(errCount(), 3);
    // The depth does not leak into the next equation.
    EXPECT_EQ(treeText(build("a # b & c")), "OR54(a,AND6(b,c))");
}

TEST_F(ExprTreeTest, LeftoverOperandsAndOperatorsAreInternalErrors) {
    EXPECT_EQ(treeText(build("a b")), "b");
    EXPECT_EQ(output(), "[1015vb] program  error:  \n");
    build("a # b", 1);  // a field expects no operators
    EXPECT_EQ(output(), "[1016vb] program  error:  \n");
    build("a &");       // an operator without its left operand
    EXPECT_EQ(output(), "[1014vb] program  error:  \n");
    EXPECT_EQ(errCount(), 3);
    // Every equation starts from empty stacks.
    EXPECT_EQ(treeText(build("a & b")), "AND6(a,b)");
    EXPECT_EQ(output(), "");
}

TEST_F(ExprTreeTest, LineRecordsAndUnknownTokens) {
    std::vector<TokenRecord> tokens = {{vbTokLine, 0, 12}, {vbTokVariable, 0, 2}, {vbTokLine, 0, 13},
                                       {vbTokPend, 0, 0}};
    EXPECT_EQ(treeText(feed(tokens)), "a");
    EXPECT_EQ(exprFirstLine(), 12);
    EXPECT_EQ(exprLineCount(), 2);

    for (TokenRecord bad : {TokenRecord{50, 0, 0}, TokenRecord{vbTokVariable, 0, 99}}) {
        exprStart(&symbols[10]);
        EXPECT_THROW(exprToken(bad), PassFatal);
        EXPECT_EQ(output(), "[1018vb] program  error:  \n");
        errReset();
        errProgressStart();
    }
}

TEST_F(ExprTreeTest, StacksGrowFor250OperandsAndTheTreeIsWhole) {
    std::string text;
    for (int i = 0; i < 249; ++i) text += "(a & ";
    text += "b";
    for (int i = 0; i < 249; ++i) text += ")";
    ExprNode* root = build(text);
    EXPECT_EQ(stkValCapacity(), 400);
    EXPECT_EQ(stkOpCapacity(), 400);
    int depth = 0;
    const ExprNode* n = root;
    for (; n && n->code == 4; n = asNode(n->right)) ++depth;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(treeText(n), "AND6(a,b)");
    EXPECT_EQ(depth, 248);
    EXPECT_EQ(nodesInUse(), 249);
    EXPECT_EQ(errCount(), 0);
}

TEST_F(ExprTreeTest, UnknownNodeCodeInThePushDownIsCounted) {
    ExprNode* root = build("a & (b # c)");
    ExprNode* bad = nodeNew();
    bad->code = 78;
    asNode(root->right)->code = 51;  // the OR now holds two children
    asNode(root->right)->left = asField(bad);
    asNode(root->right)->right = asField(bad);
    dmPushNegation(root);
    EXPECT_EQ(output(), "[1021vb] program  error:  \n[1021vb] program  error:  \n");
    EXPECT_EQ(errCount(), 2);
}

TEST_F(ExprTreeTest, CompactionRefoldsLeafChildren) {
    // a & (b & c) whose inner AND became the leaf !b, and an OR whose two
    // children are leaves.
    ExprNode* root = build("a & (b & c)");
    ExprNode* inner = asNode(root->right);
    inner->code = ncLiteral;
    inner->nflags = nfNegated;
    inner->right = asField(&symbols[3]);
    dmCompact(root);
    EXPECT_EQ(treeText(root), "AND8(a,!b)");
    ExprNode* both = dmMakeAnd(ncOr, nodeNew(), nodeNew());
    asNode(both->left)->code = ncConst;
    asNode(both->right)->code = ncConst;
    asNode(both->right)->right = 1;
    EXPECT_EQ(treeText(both), "OR51(0,1)");
    dmCompact(both);
    EXPECT_EQ(treeText(both), "OR62(0,1)");
    EXPECT_EQ(ncOffset(both->code), 11);
}

TEST_F(ExprTreeTest, CodeTablesAgreeWithTheChildLists) {
    const int leftChild[] = {1, 2, 3, 22, 23, 26, 27, 28, 47, 48, 51, 52, 53, 72, 73};
    const int rightChild[] = {1, 4, 5, 24, 25, 26, 29, 30, 49, 50, 51, 54, 55, 74, 75, 79};
    for (int code = 0; code < 90; ++code) {
        bool l = std::find(std::begin(leftChild), std::end(leftChild), code) != std::end(leftChild);
        bool r = std::find(std::begin(rightChild), std::end(rightChild), code) != std::end(rightChild);
        EXPECT_EQ(ncHasLeftChild(code), l) << code;
        EXPECT_EQ(ncHasRightChild(code), r) << code;
    }
    // The DeMorgan duals of the offsets, in the other family.
    const int duals[][2] = {{1, 51}, {2, 53}, {6, 59}, {7, 58}, {10, 63}, {11, 62}, {14, 67},
                            {15, 66}, {18, 71}, {19, 70}, {22, 73}, {24, 75}};
    for (const auto& d : duals) {
        int code = d[0];
        EXPECT_EQ(ncCode(ncOr, ncDualKind(ncRightKind(code)), ncDualKind(ncLeftKind(code))), d[1]) << code;
        EXPECT_EQ(ncCode(ncAnd, ncDualKind(ncRightKind(d[1])), ncDualKind(ncLeftKind(d[1]))), code) << code;
    }
}

namespace {

int allocCalls = 0;
int failFrom = 0;       // calls from this one on fail (0: none)
size_t largestBlock = 1000;
void* testAlloc(size_t count, size_t size) {
    ++allocCalls;
    if (failFrom && allocCalls >= failFrom) return nullptr;
    if (count > largestBlock) return nullptr;
    return std::calloc(count, size);
}

std::time_t now = 0;
std::time_t stubClock() { return now; }

}  // namespace

TEST_F(ExprTreeTest, PoolBlocksHalveAndEveryFailureNamesItsArea) {
    allocCalls = 0;
    failFrom = 0;
    largestBlock = 130;
    poolSetAllocator(testAlloc);
    for (int i = 0; i < 126; ++i) nodeNew();
    EXPECT_EQ(nodeBlockCount(), 2);  // blocks of 125 nodes

    struct {
        int failCall;  // relative to the allocations of a new pool
        bool cells;
        const char* message;
    } cases[] = {
        {1, false, "[0017vb] out of memory:  DeMorgan's expansion mem\n"},
        {2, false, "[0017vb] out of memory:  Memory table\n"},
        {1, true, "[0017vb] out of memory:  DeMorgan's expansion and\n"},
    };
    for (const auto& c : cases) {
        poolReset();
        allocCalls = 0;
        failFrom = c.failCall;
        largestBlock = 1000;
        // Every block size is tried before the first failure is fatal.
        EXPECT_THROW(c.cells ? (void)cellNew() : (void)nodeNew(), PassFatal);
        EXPECT_EQ(output(), c.message);
        errReset();
        errProgressStart();
    }
    failFrom = 0;
    poolReset();
    EXPECT_THROW(nodePoolRelease(), PassFatal);
    EXPECT_EQ(output(), "[0017vb] out of memory:  Can't release a null block\n");
}

TEST_F(ExprTreeTest, ReleaseRebuildsTheChainNewestBlockFirst) {
    largestBlock = 1;
    failFrom = 0;
    poolSetAllocator(testAlloc);
    ExprNode* n1 = nodeNew();
    ExprNode* n2 = nodeNew();
    ExprNode* n3 = nodeNew();
    n2->code = 6;
    EXPECT_EQ(nodesInUse(), 3);
    nodePoolRelease();
    EXPECT_EQ(nodesInUse(), 0);
    EXPECT_EQ(nodeNew(), n3);
    EXPECT_EQ(nodeNew(), n2);
    EXPECT_EQ(n2->code, 0);
    EXPECT_EQ(nodeNew(), n1);
    EXPECT_EQ(nodeBlockCount(), 3);
    ListCell* c = cellNew();
    cellDelete(c);
    EXPECT_EQ(cellNew(), c);
}

TEST_F(ExprTreeTest, AllocationsTickTheProgressOnAStubClock) {
    HWND status = CreateRecorder();
    errSetStatusWindow(status);
    now = 100;
    errSetClock(stubClock);
    errProgressStart();
    nodeNew();
    now = 105;  // five seconds: no tick yet
    cellNew();
    now = 106;
    nodeNew();
    now = 112;
    build("a & b");
    errReport(4, "x");  // ends the line of marks
    EXPECT_EQ(output(), "._\n[0004vb] missing or mismatched parentheses:  x\n");
    auto msgs = RecordedMessages(status);
    ASSERT_EQ(msgs.size(), 5u);
    msgs.pop_back();  // the error's 104
    for (const MSG& m : msgs) {
        EXPECT_EQ(m.message, 106u);
        EXPECT_EQ(m.wParam, 1u);
        EXPECT_EQ(m.lParam, 0);
    }
    errSetStatusWindow(nullptr);
    DestroyWindow(status);
}
