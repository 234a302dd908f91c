// The grammar table as data: its sub-grammars, calls and successors hold
// together, and every action has its routine; the token fetch turns
// keywords and operators into their codes.
#include <set>
#include <string>

#include "reader/keywords.h"
#include "reader/symtab.h"
#include "statements/actions.h"
#include "statements/engine.h"
#include "statements/grammar.h"
#include "unit_fixture.h"

namespace {

// For these node kinds psucc is an offset from the sub-grammar's head; the kinds excluded here
// carry no successor.
bool usesSuccessor(uint16_t kind) {
    return kind != nkEnd && kind != nkFail && kind != nkSyntax && kind != nkHead && kind != nkLast;
}
bool isCall(uint16_t kind) { return kind == nkCall || kind == nkCallRecover || kind == nkCallSyntax; }

}  // namespace

// Heads are the nodes whose kind is nkHead; their number must equal prsSubGrammarCount.
TEST(GrammarTable, SubGrammarsCallsAndSuccessors) {
    const GrammarNode* nodes = prsNodes();
    std::set<int> heads;
    for (int i = 0; i < prsNodeCount; ++i)
        if (nodes[i].pflags == nkHead) heads.insert(i);
    EXPECT_EQ(heads.size(), static_cast<size_t>(prsSubGrammarCount));
    for (int h : heads) {
        EXPECT_TRUE(prsIsHead(h)) << h;
        EXPECT_EQ(nodes[h].psub, h) << "a head holds its own index";
    }
    for (const SubGrammarName& s : prsSubGrammarNames) EXPECT_TRUE(heads.count(s.head)) << s.name;
    for (int i = 0; i < prsNodeCount; ++i) {
        const GrammarNode& n = nodes[i];
        // Every node kind value must be 15 or less.
        EXPECT_LE(n.pflags, 15) << i;
        if (isCall(n.pflags)) {
            EXPECT_TRUE(heads.count(n.psub)) << "node " << i << " calls a head";
            // A call node matches no token of its own, so its ptoken is tcFiller.
            EXPECT_EQ(n.ptoken, tcFiller) << i;
        }
        if (usesSuccessor(n.pflags)) {
            // The successor is found as head + psucc; for example, head 40 with psucc 3 gives node
            // 43, which must belong to the same head.
            int head = prsHeadOf(i), next = head + n.psucc;
            EXPECT_EQ(prsHeadOf(next), head) << "node " << i << " stays in its sub-grammar";
        }
        // The only action a predicate node may carry is fnCloseBrace.
        EXPECT_TRUE(n.pflags != nkPredicate || n.action == Act::fnCloseBrace) << i;
    }
    // The last node of every sub-grammar ends it; none runs into the next.
    for (int h : heads) {
        // The last node is found by walking forward until the next head or the end of the table;
        // with heads at 10 and 20, the last node of the sub-grammar at 10 is 19.
        int last = h + 1;
        while (last + 1 < prsNodeCount && !heads.count(last + 1)) ++last;
        uint16_t k = nodes[last].pflags;
        EXPECT_TRUE(k == nkEnd || k == nkFail || k == nkLast || k == nkMissing || k == nkAnyToken) << "node " << last;
    }
    EXPECT_EQ(nodes[sgVars].action, Act::wsPush);
    EXPECT_EQ(nodes[sgVarObjects].action, Act::wsPush);
}

TEST(GrammarTable, EveryActionHasARoutineAndAName) {
    std::set<std::string> names;
    // Action 0 is skipped; every other action below count must have a name that is not empty and
    // not shared with another.
    for (int a = 1; a < static_cast<int>(Act::count); ++a) {
        std::string name = actName(static_cast<Act>(a));
        EXPECT_FALSE(name.empty()) << a;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

using Fetch = PassAUnit;

TEST_F(Fetch, PendingTokensBecomeKeywordsAndOperators) {
    struct Case {
        const char* text;
        int code, expected;
    } cases[] = {
        {"PIN", tcIdent, tcPin},        {"pinX", tcIdent, tcIdent},  {"b", tcIdent, tcIdent},
        {"a12", tcIndexed, tcIndexed},  {"==", tcUnknownOp, tcCompare}, {"@", tcUnknownOp, tcUnknownOp},
        {"next", tcIdent, tcNext},      {"12", tcNumber, tcNumber},  {"Register_Select", tcIdent, tcRegisterSelect},
    };
    for (const Case& c : cases) {
        // Each token is queued on the pending list and then fetched; "PIN" and "Register_Select"
        // are recoded, "pinX" stays an identifier, "==" becomes tcCompare, and "@" is left as it
        // is.
        tokListAppend(tokNewText(c.text, c.code), prsPending());
        TokenNode* t = prsFetchToken();
        EXPECT_EQ(t->tok, c.expected) << c.text;
    }
    TokenNode* end = tokNew();
    end->tok = tcEndOfFile;
    end->value.text = "x";
    prsPutBack(end);
    // The text "x" given to the end-of-file token is not kept: its value comes back as 0.
    EXPECT_EQ(prsFetchToken()->value.word, 0u) << "the end of the file has no value";
}

TEST(Keywords, TableIsInByteOrderForTheSearch) {
    // Only words of two characters or more are searched; among them the
    // table must be sorted.
    std::string last;
    for (const KeywordEntry& k : lexKeywords) {
        std::string t = k.text;
        // One-character entries and entries not starting with a letter are left out of the search,
        // so the sort order is checked only among the others.
        if (t.size() < 2 || !std::isalpha(static_cast<unsigned char>(t[0]))) continue;
        EXPECT_LT(last, t);
        last = t;
        ASSERT_NE(lexFindKeyword(t.c_str()), nullptr) << t;
        EXPECT_EQ(lexFindKeyword(t.c_str())->code, k.code) << t;
    }
    // "Sequencejk" is still found, so the lookup ignores case.
    EXPECT_EQ(lexFindKeyword("Sequencejk")->code, tcSequenceJK);
    EXPECT_EQ(lexFindKeyword("h"), nullptr) << "a base letter alone is an identifier";
    EXPECT_EQ(lexFindKeyword("next")->code, tcNext) << "no word read from a source is \"next \"";
    EXPECT_STREQ(lexKeywordText(tcSemicolon), ";");
    EXPECT_STREQ(lexKeywordText(tcIdent), "keyword or operator");
}
