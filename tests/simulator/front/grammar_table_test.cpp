// The grammar table is consistent: every node stands at the position it was
// written for, calls name heads, successors stay inside their sub-grammar,
// and the action table names each action after itself.
#include <gtest/gtest.h>

#include <string>

#include "front/actions.h"
#include "front/grammar.h"

namespace {

TEST(SimGrammarTable, NodesStandWhereTheyWereWritten) {
    const GrammarNode* nodes = prsNodes();
    int heads = 0;
    for (int i = 0; i < prsNodeCount; ++i) {
        const int head = prsHeadOf(i);
        ASSERT_GE(head, 0);
        EXPECT_EQ(prsRowPosition(i), i - head) << "node " << i;
        const GrammarNode& n = nodes[i];
        if (n.kind == nkHead) {
            ++heads;
            EXPECT_EQ(n.sub, i);
            continue;
        }
        if (n.kind == nkCall || n.kind == nkMustCall) {
            EXPECT_EQ(nodes[n.sub].kind, nkHead) << "node " << i;
        }
        const bool ends = n.kind == nkEnd || n.kind == nkAccept || n.kind == nkFail || n.kind == nkReject;
        if (!ends) {
            const int next = head + n.succ;
            EXPECT_GT(n.succ, 0) << "node " << i;
            EXPECT_LT(next, prsNodeCount) << "node " << i;
            EXPECT_EQ(prsHeadOf(next), head) << "node " << i;
        }
        // An alternative that fails goes to the next node, which must be its own.
        if (n.kind == nkAlt || n.kind == nkCall) {
            EXPECT_EQ(prsHeadOf(i + 1), head) << "node " << i;
        }
    }
    EXPECT_EQ(heads, prsSubGrammarCount);
}

TEST(SimGrammarTable, ActionsAreNamedAfterThemselves) {
    EXPECT_STREQ(actName(Act::HeaderStart), "actHeaderStart");
    EXPECT_STREQ(actName(Act::ListToPending), "actListToPending");
    EXPECT_STREQ(actName(Act::CallEnd), "actCallEnd");
    EXPECT_STREQ(actName(Act::count), "?");
}

}  // namespace
