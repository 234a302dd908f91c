// Pass A's pools, string space, token-list operations and work stack.
#include <cstdlib>
#include <vector>

#include "reader/keywords.h"
#include "reader/symtab.h"
#include "unit_fixture.h"

namespace {

// Records each block size the pool asks for, so the tests can check the sequence of requests.
std::vector<size_t> requests;
size_t grantUpTo = 0;  // the largest count the heap grants; 0: none
// Heap hook for poolSetAllocator: it grants a zeroed block only when the count is at most
// grantUpTo, and returns null otherwise.
void* limitedHeap(size_t count, size_t size) {
    requests.push_back(count);
    return count <= grantUpTo ? std::calloc(count, size) : nullptr;
}

TokenNode* ident(const char* text, uint8_t code = tcIdent) { return tokNewText(text, code); }

// Builds a list of identifiers; a leading '^' makes the rest of the name an extension marker node
// instead.
TokenList* listOf(std::initializer_list<const char*> names) {
    TokenList* l = tokListNew();
    for (const char* n : names) {
        if (n[0] == '^')
            tokListAppend(ident(n + 1, tcExtMarker), l);
        else
            tokListAppend(ident(n), l);
    }
    return l;
}

// The list as text: names, "!" for negation, "^" for extension markers.
std::string show(const TokenList* l) {
    std::string s;
    if (!l) return "(none)";
    for (const TokenNode* t = l->first; t; t = t->next) {
        if (!s.empty()) s += ' ';
        if (t->flags & tokPol) s += '!';
        if (t->tok == tcExtMarker) s += '^';
        s += tokText(t);
    }
    return s;
}

}  // namespace

using Pools = PassAUnit;

// Each refusal halves the request by integer division: 1000, 500, 250, 125, 62, 31. With a grant
// of 30 even 31 fails, and the pool then asks for a single entry. Symbols start at 55 and, with a
// grant of 10, stop at 6.
TEST_F(Pools, BlocksHalveUntilTheHeapGrantsOne) {
    struct Case {
        size_t grant;
        std::vector<size_t> tokenLadder;
    } cases[] = {
        {1000, {1000}},
        {300, {1000, 500, 250}},
        {40, {1000, 500, 250, 125, 62, 31}},
        {30, {1000, 500, 250, 125, 62, 31, 1}},
    };
    for (const Case& c : cases) {
        poolReset();
        poolSetAllocator(limitedHeap);
        grantUpTo = c.grant;
        requests.clear();
        poolGrowTokens();
        EXPECT_EQ(requests, c.tokenLadder) << c.grant;
        // The block's entries are handed out one after the other.
        TokenNode* a = tokNew();
        TokenNode* b = tokNew();
        // Adjacent entries can only be checked when the block holds more than one entry.
        if (c.tokenLadder.back() > 1) {
            EXPECT_EQ(b, a + 1);
        }
    }
    poolReset();
    grantUpTo = 10;
    requests.clear();
    poolGrowSymbols();
    EXPECT_EQ(requests, (std::vector<size_t>{55, 27, 13, 6}));
}

// When nothing is granted, each grow function prints the out-of-memory line with its area label to
// stdout and throws PassFatal; the token and head pools share the "parsing" label.
TEST_F(Pools, NoMemoryAtAllIsFatalWithTheAreaLabel) {
    struct Case {
        void (*grow)();
        const char* line;
    } cases[] = {
        {poolGrowTokens, "[0015va] out of memory:  parsing"},
        {poolGrowHeads, "[0015va] out of memory:  parsing"},
        {poolGrowSymbols, "[0015va] out of memory:  symbol table"},
    };
    // The mode is switched to 1 only for these captures and set back to 0 afterwards, so the
    // remaining tests run with mode 0.
    wpSetMode(1);
    for (const Case& c : cases) {
        errReset();
        poolReset();
        poolSetAllocator(limitedHeap);
        grantUpTo = 0;
        testing::internal::CaptureStdout();
        EXPECT_THROW(c.grow(), PassFatal);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.line) + "\n");
    }
    wpSetMode(0);
}

// A freed node goes back to the pool and is the next one handed out, with tok, flags and value
// zeroed. Freeing a null node and releasing a null list are both accepted without a throw.
TEST_F(Pools, FreedNodesAreTakenAgainAndComeBackCleared) {
    TokenNode* t = tokNew();
    t->tok = 81;
    t->flags = tokPol;
    tokFree(t);
    TokenNode* again = tokNew();
    EXPECT_EQ(again, t);
    EXPECT_EQ(again->tok, 0);
    EXPECT_EQ(again->flags, 0);
    EXPECT_EQ(again->value.word, 0u);
    tokFree(nullptr);
    tokListRelease(nullptr);
}

// Worked: 1995 bytes leave 5 in the chunk, so a 10-byte request opens a new chunk and strSpaceUsed
// restarts at 10; 1990 more bring it to exactly 2000, which still fits.
TEST_F(Pools, StringSpaceStartsANewChunkWhenTheRequestDoesNotFit) {
    poolInit();
    char* first = static_cast<char*>(strSpaceAlloc(1995));
    EXPECT_EQ(strSpaceUsed(), 1995);
    char* next = static_cast<char*>(strSpaceAlloc(10));
    EXPECT_EQ(strSpaceUsed(), 10) << "the request is served from the start of a new chunk";
    // The new pointer lies outside the first chunk's 2000 bytes.
    EXPECT_TRUE(next < first || next >= first + 2000);
    strSpaceAlloc(1990);
    EXPECT_EQ(strSpaceUsed(), 2000) << "a chunk may be filled exactly";
}

TEST_F(Pools, ListOperations) {
    TokenList* l = listOf({"a", "b", "c"});
    EXPECT_EQ(l->count, 3);
    // popLast clears the link of the new last node, and prepend puts the popped node back at the
    // front.
    TokenNode* last = tokListPopLast(l);
    EXPECT_STREQ(tokText(last), "c");
    EXPECT_EQ(show(l), "a b");
    EXPECT_EQ(l->last->next, nullptr);
    tokListPrepend(last, l);
    EXPECT_EQ(show(l), "c a b");
    EXPECT_STREQ(tokText(tokListPopFirst(l)), "c");
    EXPECT_EQ(l->count, 2);

    TokenList* other = listOf({"x", "y"});
    // Worked: l's 2 nodes and other's 2 give 4 on l, and other's count becomes 4 as well.
    tokListJoin(l, other);
    EXPECT_EQ(show(l), "a b x y");
    EXPECT_EQ(l->count, 4);
    EXPECT_EQ(other->first, l->first) << "the source head describes the joined chain";
    EXPECT_EQ(other->count, 4);

    TokenList* empty = tokListNew();
    TokenList* src = listOf({"p"});
    // Joining into an empty head takes over the source's nodes as they are.
    tokListJoin(empty, src);
    EXPECT_EQ(show(empty), "p");
    EXPECT_EQ(tokListIsEmpty(empty), 0);
    // tokListIsEmpty answers 0 for a null list, so only a real empty head gives 1.
    EXPECT_EQ(tokListIsEmpty(nullptr), 0);
    EXPECT_EQ(tokListIsEmpty(tokListNew()), 1);

    // The copy's negation flags are set without touching l; padding to 6 adds two tcComma nodes in
    // front of the four copied ones.
    TokenList* copy = tokListCopy(l);
    tokListSetNegation(copy, true);
    EXPECT_EQ(show(copy), "!a !b !x !y");
    EXPECT_EQ(show(l), "a b x y") << "a copy has nodes of its own";
    tokListPadFront(copy, 6, tcComma);
    EXPECT_EQ(copy->count, 6);
    EXPECT_EQ(copy->first->tok, tcComma);
    // Every tcComma becomes tcSemicolon, so the first node is the first match.
    tokListReplaceCode(tcComma, tcSemicolon, copy);
    EXPECT_EQ(tokListFindCode(copy, tcSemicolon), copy->first);
    tokListFree(copy);
    tokListClear(nullptr);
}

// A count that disagrees with the length of the chain is detected while clearing, and the clear
// throws.
TEST_F(Pools, ClearingAListWithAWrongCountIsAnInternalError) {
    TokenList* l = listOf({"a", "b"});
    l->count = 3;
    EXPECT_THROW(tokListClear(l), PassFatal);
}

TEST_F(Pools, Separators) {
    TokenNode* comma = tokNewKeyword(tcComma);
    TokenList* l = listOf({"a", "b", "c"});
    // Interleave puts the separator between items only, so 3 items become 5 nodes and the last
    // item still ends the chain.
    tokListInterleave(comma, l);
    EXPECT_EQ(show(l), "a , b , c");
    EXPECT_EQ(l->count, 5);
    EXPECT_EQ(l->last->next, nullptr);

    TokenNode* ext = ident("d", tcExtMarker);
    TokenList* items = listOf({"a", "b", "^oe", "c"});
    // The marker goes after each item that is not already followed by a marker, the last item
    // included.
    tokListInsertAfterItems(ext, tcExtMarker, items);
    EXPECT_EQ(show(items), "a ^d b ^oe c ^d") << "items that have an extension keep it";

    TokenList* pairs = listOf({"a", "b", "^d", "c"});
    // The separator goes between items, after any marker that follows one, so "^d" stays with "b".
    // tokListNthItem counts from 0 and skips markers: index 3 of "a , b ^d , c" is the second
    // comma, and a one-item list has no index 1.
    tokListInsertBetween(comma, -1, tcExtMarker, true, pairs);
    EXPECT_EQ(show(pairs), "a , b ^d , c");
    EXPECT_STREQ(tokText(tokListNthItem(pairs, 3)), ",") << "extension markers are not counted";
    EXPECT_STREQ(tokText(tokListNthItem(listOf({"a", "^d", "c"}), 1)), "c");
    EXPECT_EQ(tokListNthItem(listOf({"a"}), 1), nullptr);
}

// The first name takes the highest of the count bits: with 2 names, value 1 is 01, so a is negated
// and b kept, and the marker stays in place. In three bits, 5 gives a !b c, dcmask 2 drops b, and
// an all-don't-care value selects nothing. A count of 4 for a 3-name list throws.
TEST_F(Pools, ProductTermsFromAVariableList) {
    TokenList* abc = listOf({"a", "b", "c"});
    EXPECT_EQ(show(tokListSelectByMask(abc, 3, 7, NumberPair{5, 0}, tcExtMarker)), "a !b c");
    EXPECT_EQ(show(tokListSelectByMask(abc, 3, 7, NumberPair{5, 2}, tcExtMarker)), "a c");
    EXPECT_EQ(tokListSelectByMask(abc, 3, 7, NumberPair{0, 7}, tcExtMarker), nullptr) << "nothing selected";
    EXPECT_EQ(show(tokListSelectByMask(listOf({"a", "^d", "b"}), 2, 3, NumberPair{1, 0}, tcExtMarker)), "!a ^d b");
    EXPECT_THROW(tokListSelectByMask(abc, 4, 7, NumberPair{5, 0}, tcExtMarker), PassFatal);
}

// Here each name's trailing index picks its bit: with 5 = 101, q0 and q2 stay plain and q1, whose
// bit is clear, is negated; the list keeps its order and its markers.
TEST_F(Pools, ProductTermsByIndex) {
    TokenList* l = listOf({"q0", "q2", "^t", "q1"});
    EXPECT_EQ(show(tokListSelectByIndex(l, 7, NumberPair{5, 0}, tcExtMarker)), "q0 q2 ^t !q1");
    EXPECT_THROW(tokListSelectByIndex(listOf({"q0", "x"}), 3, NumberPair{0, 0}, tcExtMarker), PassFatal)
        << "a name without index";
}

// Exactly 28 heads fit, and the 29th push throws. With nothing open wsBelow is null; otherwise it
// gives the list just under the top one.
TEST_F(Pools, WorkStackHoldsTwentyEightOpenLists) {
    EXPECT_EQ(wsBelow(), nullptr);
    for (int i = 0; i < 28; ++i) wsPush();
    EXPECT_EQ(wsDepth(), 28);
    EXPECT_THROW(wsPush(), PassFatal);
    errReset();
    wsReset();
    EXPECT_EQ(wsDepth(), 0);
    wsPush();
    tokListAppend(ident("a"), wsTop());
    wsPush();
    EXPECT_TRUE(tokListIsEmpty(wsTop())) << "a pushed head starts empty";
    EXPECT_EQ(show(wsBelow()), "a");
    wsPop();
    wsPop();
    // Popping with no head open throws.
    EXPECT_THROW(wsPop(), PassFatal);
}

// Target arrays start at 50 and grow by 50, keeping the old entries and zeroing the new ones; the
// transition and term arrays start with no capacity, so two grows give 100 and one gives 50.
TEST_F(Pools, WorkArraysGrowByFiftyKeepingTheirContents) {
    EXPECT_EQ(poolArrays.targetCap, 50);
    poolArrays.assigned[49] = 1;
    tgtArraysGrow();
    EXPECT_EQ(poolArrays.targetCap, 100);
    EXPECT_EQ(poolArrays.assigned[49], 1);
    EXPECT_EQ(poolArrays.assigned[99], 0);
    seqTransGrow();
    seqTransGrow();
    EXPECT_EQ(poolArrays.transCap, 100);
    EXPECT_EQ(poolArrays.trans[99].nextKind, 0);
    rngTermsGrow();
    EXPECT_EQ(poolArrays.termCap, 50);
}
