// Token lists and list contexts.
#include <gtest/gtest.h>

#include <vector>

#include "front/strstore.h"
#include "front/tables.h"
#include "front/tokens.h"
#include "sim_unit.h"

namespace {

using TokenLists = SimUnit;

// The codes of a list, first to last, as text: one letter per code.
std::string codes(const SimList* list) {
    std::string s;
    for (const SimToken* t = list->first; t; t = t->next) s += t->text ? t->text : "?";
    return s;
}

// Builds a list of one tcIdent token per character of texts; each token's text is interned, so
// equal letters share one stored text.
SimList* listOf(const char* texts) {
    SimList* l = tokListNew();
    for (const char* p = texts; *p; ++p) {
        // A one-character, zero-terminated buffer, so each letter is interned on its own.
        char one[2] = {*p, 0};
        tokListAppend(tokMake(tcIdent, strIntern(one)), l);
    }
    return l;
}

// After a join, the source list's first and last point at the destination's chain; joining an
// empty source leaves the destination as it is, and an empty destination takes the source's
// tokens.
TEST_F(TokenLists, JoinAppendsAndTheSourceDescribesTheResult) {
    SimList* dst = listOf("ab");
    SimList* src = listOf("cd");
    tokListJoin(dst, src);
    EXPECT_EQ(codes(dst), "abcd");
    EXPECT_EQ(dst->count, 4);
    EXPECT_EQ(src->first, dst->first);
    EXPECT_EQ(src->last, dst->last);
    EXPECT_EQ(dst->last->next, nullptr);

    SimList* empty = tokListNew();
    tokListJoin(dst, empty);
    EXPECT_EQ(codes(dst), "abcd");
    EXPECT_EQ(empty->first, dst->first);
    EXPECT_EQ(empty->count, 4);

    SimList* fresh = tokListNew();
    SimList* more = listOf("xy");
    tokListJoin(fresh, more);
    EXPECT_EQ(codes(fresh), "xy");
}

TEST_F(TokenLists, PopPrependCopyClear) {
    SimList* l = listOf("abc");
    SimToken* a = tokListPopFirst(l);
    EXPECT_STREQ(a->text, "a");
    EXPECT_EQ(l->count, 2);
    tokListPrepend(a, l);
    EXPECT_EQ(codes(l), "abc");
    // The copy has new nodes that point at the same interned texts, so clearing it frees exactly
    // its three nodes.
    SimList* copy = tokListCopy(l);
    EXPECT_EQ(codes(copy), "abc");
    EXPECT_EQ(copy->first->text, l->first->text);
    EXPECT_NE(copy->first, l->first);
    const int live = tokLiveNodes();
    tokListClear(copy);
    EXPECT_EQ(tokLiveNodes(), live - 3);
    EXPECT_EQ(tokListIsEmpty(copy), 1);
    EXPECT_EQ(tokListIsEmpty(l), 0);
    // A null list reports 0 here, not 1, and the null arguments below leave the count at 3.
    EXPECT_EQ(tokListIsEmpty(nullptr), 0);
    EXPECT_EQ(tokListPopFirst(copy), nullptr);
    tokListAppend(nullptr, l);
    tokListPrepend(tokNew(), nullptr);  // ignored; the node is freed by the reset
    EXPECT_EQ(l->count, 3);
}

// A number of any width: its bits from the highest 1 on (a high byte of 0
// adds nothing), then zeros in front up to the width.
TEST_F(TokenLists, BitsAndPadding) {
    // The value bytes are read lowest first: {5, 0} drops the zero high byte, gives 101 and pads
    // to 000101; {0, 0, 0, 0, 1} puts its 1 at bit 32, a 1 and 32 zeros; a width below the bit
    // count, as with 0xA5 and 2, keeps all bits.
    struct { std::vector<uint8_t> value; int width; const char* expected; } cases[] = {
        {{}, 0, ""}, {{0}, 4, "0000"}, {{5}, 0, "101"}, {{5, 0}, 6, "000101"}, {{0xA5}, 8, "10100101"},
        {{0xA5}, 2, "10100101"}, {{0, 0, 0, 0, 1}, 0, "100000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        SimList* l = tokListNew();
        tokListPrependBits(l, c.value, tv0, tv1);
        tokListPadFront(l, c.width, tv0);
        EXPECT_EQ(codes(l), c.expected) << c.expected << " " << c.width;
    }
}

TEST_F(TokenLists, Ranges) {
    // The from end is left out and the to end kept in either direction: 7..4 gives a6, a5, a4;
    // equal ends give nothing.
    struct { int from, to; const char* expected; } cases[] = {
        {7, 4, "a6,a5,a4,"}, {4, 7, "a5,a6,a7,"}, {4, 4, ""}, {0, 1, "a1,"},
    };
    for (const auto& c : cases) {
        SimList* l = tokListRange("a", c.from, c.to, tcIndexed, tokPositive);
        std::string names;
        for (const SimToken* t = l->first; t; t = t->next) {
            names += std::string(t->text) + ",";
            EXPECT_EQ(t->code, tcIndexed);
            EXPECT_EQ(t->flags, tokPositive);
        }
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(TokenLists, ContextStack) {
    EXPECT_EQ(ctxLevel(), 0);
    // The level starts at 0, so ctxDepth - 1 pushes fill the stack; one more push fails with 1015,
    // and one pop below 0 fails with 1014.
    for (int i = 1; i < ctxDepth; ++i) {
        ctxPush();
        EXPECT_EQ(tokListIsEmpty(ctxCurrent()), 1);
        tokListAppend(tokNew(), ctxCurrent());
    }
    EXPECT_EQ(ctxLevel(), ctxDepth - 1);
    EXPECT_TRUE(fatal([] { ctxPush(); }));
    EXPECT_EQ(messages().back(), "[1015sa] program error:  list processing");
    for (int i = 1; i < ctxDepth; ++i) ctxPop();
    EXPECT_TRUE(fatal([] { ctxPop(); }));
    EXPECT_EQ(messages().back(), "[1014sa] program error:  list processing");
}

TEST_F(TokenLists, TheResetFreesEveryLiveNode) {
    // Six nodes and one list stay live with no owner, plus the loose node below, making 7.
    listOf("abcdef");
    tokNew();
    EXPECT_EQ(tokLiveNodes(), 7);
    EXPECT_EQ(tokLiveLists(), 1);
    passReset();
    EXPECT_EQ(tokLiveNodes(), 0);
    EXPECT_EQ(tokLiveLists(), 0);
}

}  // namespace
