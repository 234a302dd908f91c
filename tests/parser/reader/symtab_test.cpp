// Symbol tables: name order, hashing, indexes, insertion with extensions,
// interned texts, DeMorgan levels against the device and the export.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "errors.h"
#include "pass.h"
#include "reader/keywords.h"
#include "vb_support.h"

namespace {

// Tests the symbol table routines directly: the name comparison, the hash, index, base-name and
// truncation helpers, interning, insertion and lookup with extensions, blocks and their devices,
// range name lists, the sorted export and DeMorgan levels. The tests from InternedTextsAreOneCopy
// on use the VbTest fixture, which supplies block, device, declare, assign and messages. Each of
// those tests starts from a freshly set-up table, so entry counts and ordinals count from that
// state. sign folds a comparison result to -1, 0 or 1, so only its direction is checked, not its
// size.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(SymtabOrder, NamesWithIndexes) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"a1", "a01", -1},   // same index: the shorter name first
        {"a01", "a10", -1},  // by index, not by characters
        {"a2", "a10", -1},
        {"b", "a2", 1},      // one without index: byte-wise
        {"a", "a1", -1},
        {"ab1", "ab", 1},
        {"x9", "x10", -1},
        {"a1", "a1$demorg", -1},
        {"a", "a$demorg", -1},
        {"9", "10", -1},     // a name of digits is its own index
        {"q", "q", 0},
        {"A", "a", -1},      // case matters
    };
    // Each case runs in both argument orders, so the second check also proves antisymmetry: for
    // {"b", "a2", 1} the reversed call must give -1.
    for (const Case& c : cases) {
        EXPECT_EQ(sign(symCompareNames(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(symCompareNames(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

// Names with and without index mixed: the comparison must stay a total
// order (a2 < a10 by index, a10 < a1x and a1x < a2 byte-wise would loop).
TEST(SymtabOrder, TotalOverMixedNames) {
    // Twenty names of every kind (indexed, unindexed, all digits, with suffix, with a high byte)
    // are crossed in pairs and triples, which makes 8000 transitivity checks.
    const std::vector<std::string> names = {"a2", "a10", "a1x", "a", "a$demorg", "a1$demorg", "ab", "a01", "a001",
                                            "10", "9", "b", "a_1", "x9y", "a0", "a9z", "a10b", "ab2", "a$", "\xe9"};
    for (const auto& x : names)
        for (const auto& y : names) {
            ASSERT_EQ(sign(symCompareNames(x.c_str(), y.c_str())), -sign(symCompareNames(y.c_str(), x.c_str())))
                << x << " " << y;
            // A result of zero must mean identical text: a01 and a001 share index 1 yet must still
            // compare unequal, so no two distinct names collapse during sorting.
            ASSERT_EQ(symCompareNames(x.c_str(), y.c_str()) == 0, x == y) << x << " " << y;
            for (const auto& z : names) {
                if (symCompareNames(x.c_str(), y.c_str()) < 0 && symCompareNames(y.c_str(), z.c_str()) < 0) {
                    ASSERT_LT(symCompareNames(x.c_str(), z.c_str()), 0) << x << " < " << y << " < " << z;
                }
            }
        }
}

TEST(SymtabOrder, ExtensionsAfterTheName) {
    // The nodes are zero-initialised, so a and b have no extension set; only name and ext are
    // given values.
    SymbolNode a{}, ad{}, aoe{}, at{}, b{};
    a.name = ad.name = aoe.name = at.name = "a";
    b.name = "b";
    ad.ext = "d";
    aoe.ext = "oe";
    at.ext = "t";
    std::vector<const SymbolNode*> v = {&b, &aoe, &at, &ad, &a};
    std::sort(v.begin(), v.end(), [](auto x, auto y) { return symCompareEntries(x, y) < 0; });
    // The entry without an extension comes first, then d, t, oe. That is not byte-wise order of
    // the extension texts, so extensions rank by something other than their spelling, and b
    // follows every extension of a.
    std::vector<const SymbolNode*> expected = {&a, &ad, &at, &aoe, &b};
    EXPECT_EQ(v, expected);
}

TEST(SymtabNames, HashIndexAndBase) {
    EXPECT_EQ(symHash("a"), 0);
    EXPECT_EQ(symHash("b"), 1);
    EXPECT_EQ(symHash("\xff"), 96);  // bytes are signed: the sum -1 leaves 96
    // Two bytes of -128 sum to -256; reduced into 0..96 that is 35, which equals 97 minus (256 mod
    // 97 = 62).
    EXPECT_EQ(symHash("\x80\x80"), (97 - 256 % 97) % 97);
    EXPECT_EQ(symIndexOf("a12"), 12);
    EXPECT_EQ(symIndexOf("a"), -1);
    EXPECT_EQ(symIndexOf("123"), 123);
    // The index is read before the $demorg suffix, and a name without trailing digits before it
    // has none (-1).
    EXPECT_EQ(symIndexOf("a1$demorg"), 1);
    EXPECT_EQ(symIndexOf("a$demorg"), -1);
    // An index too large for int saturates at 0x7FFFFFFF rather than wrapping.
    EXPECT_EQ(symIndexOf("a99999999999999999999999"), 0x7FFFFFFF);
    EXPECT_EQ(symBaseName("a12$demorg"), "a");
    EXPECT_EQ(symBaseName("count7"), "count");
    EXPECT_EQ(symBaseName("b"), "b");
    char text[] = "abcdef";
    // The call returns the length before cutting, 6, and keeps 3 characters for a limit of 4, so
    // the limit counts the terminating byte.
    EXPECT_EQ(symTruncate(text, 4), 6);
    EXPECT_STREQ(text, "abc");
    char lower[] = "OE";
    // Source and destination are the same buffer, so lower-casing in place must work.
    strLowerCopy(lower, lower);
    EXPECT_STREQ(lower, "oe");
}

using Symtab = VbTest;

TEST_F(Symtab, InternedTextsAreOneCopy) {
    const char* a = strIntern("signal");
    std::string again = "signal";
    // A different buffer with the same text yields the same pointer; equality of interned texts is
    // pointer equality.
    EXPECT_EQ(strIntern(again.c_str()), a);
    EXPECT_EQ(strIntern(""), nullptr);
    EXPECT_EQ(strIntern(nullptr), nullptr);
    // 254 characters is the longest text accepted; one more throws PassFatal after queueing
    // message 0039.
    std::string longest(254, 'x');
    EXPECT_NE(strIntern(longest.c_str()), nullptr);
    std::string tooLong(255, 'x');
    EXPECT_THROW(strIntern(tooLong.c_str()), PassFatal);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "[0039va] line exceeds maximum length");
}

TEST_F(Symtab, InsertFindsOrCreates) {
    SymbolNode* x = symInsert("x", nullptr, false, block);
    EXPECT_EQ(x->type, symIntermediate);
    EXPECT_STREQ(symExt(x), "");
    // Declaring again without quiet reports one error but returns the existing entry; the quiet
    // call on the next line adds no error.
    EXPECT_EQ(symInsert("x", "", false, block), x);  // declared twice: error 14, same entry
    EXPECT_EQ(errCount(), 1);
    EXPECT_EQ(errQueued(), 1);
    EXPECT_EQ(symInsert("x", nullptr, true, block), x);  // quiet
    EXPECT_EQ(errCount(), 1);
    EXPECT_EQ(block->count, 1);
    EXPECT_EQ(symLookup("x", nullptr, block), x);
    EXPECT_EQ(symLookup("X", nullptr, block), nullptr);  // names keep their case
    // A typed lookup also matches the type, so the intermediate x is not found as a pin.
    EXPECT_EQ(symLookupTyped("x", nullptr, symPin, block), nullptr);
    EXPECT_EQ(symLookupTyped("x", nullptr, symIntermediate, block), x);
}

TEST_F(Symtab, ExtensionsInheritFromTheFirstEntry) {
    SymbolNode* p = declare("p", 14);
    p->flags |= symDpol;
    // The extension text is lower-cased on insert, so lookups with "d" or "D" both find it, unlike
    // names, whose case is kept.
    SymbolNode* pd = symInsert("p", "D", true, block);
    EXPECT_STREQ(symExt(pd), "d");  // lower-cased
    EXPECT_EQ(symLookup("p", "d", block), pd);
    EXPECT_EQ(symLookup("p", "D", block), pd);
    // The new extension takes its pin number and the symDpol flag from the root p, and its type
    // becomes the pin-extension kind.
    EXPECT_EQ(pd->type, symPinExt);
    EXPECT_EQ(pd->pin, 14);
    EXPECT_TRUE(pd->flags & symDpol);
    // Extensions of an extension entry of a pin are pin extensions too.
    EXPECT_EQ(symInsert("p", "oe", true, block)->type, symPinExt);
    declare("n", 30, symNode);
    EXPECT_EQ(symInsert("n", "ar", true, block)->type, symNodeExt);
    // The first entry of a name is its root, whatever it is.
    SymbolNode* qd = symInsert("q", "d", true, block);
    SymbolNode* q = symInsert("q", nullptr, true, block);
    EXPECT_EQ(q->type, symIntermediate);
    EXPECT_EQ(qd->type, symIntermediate);
    // p, p.d, p.oe, n, n.ar, q.d and q make seven, and the block's count and the overall count
    // agree.
    EXPECT_EQ(block->count, 7);
    EXPECT_EQ(symSymbolCount(), 7);
    // Bucket and tree order: the extension tree in order under its root.
    std::vector<std::string> p_order;
    // Entries come out by bucket, and within a name the extension tree is walked in order, giving
    // "", d, oe.
    for (SymbolNode* s : symEntries(block))
        if (std::string(s->name) == "p") p_order.push_back(symExt(s));
    EXPECT_EQ(p_order, (std::vector<std::string>{"", "d", "oe"}));
}

TEST_F(Symtab, BlocksAndTheirDevices) {
    EXPECT_EQ(block->index, 0);
    // The fixture's block has index 0; newBlock appends at index 1 and becomes the current block.
    SymbolTable* second = newBlock("second");
    EXPECT_EQ(second->index, 1);
    EXPECT_EQ(symCurrentBlock(), second);
    EXPECT_EQ(symFirstBlock()->next, second);
    EXPECT_EQ(symBlockCount(), 2);
    EXPECT_EQ(symFindBlock(strIntern("second")), second);
    EXPECT_EQ(symFindBlock(strIntern("third")), nullptr);
    EXPECT_EQ(symFindBlockByDevice("p22v10"), symFirstBlock());
    EXPECT_EQ(symFindBlockByDevice("g16v8"), nullptr);
    // With the first block's device cleared, the search finds the second block, which evidently
    // has the same device, so blocks are searched in list order and the first match wins.
    symFirstBlock()->device = nullptr;
    EXPECT_EQ(symFindBlockByDevice("p22v10"), second);
}

TEST_F(Symtab, RangeNamesCountUpAndDown) {
    // Each token text is followed by a space, or by "? " when the token is not tcIndexed.
    auto names = [](TokenList* l) {
        std::string s;
        for (TokenNode* t = l->first; t; t = t->next) s += std::string(t->value.text) + (t->tok == tcIndexed ? " " : "? ");
        return s;
    };
    // The first bound is excluded and the last included: 0 to 3 gives 1, 2, 3, and 3 to 0 gives 2,
    // 1, 0.
    EXPECT_EQ(names(varRangeNames("a", 0, 3, tcIndexed, 0)), "a1 a2 a3 ");
    EXPECT_EQ(names(varRangeNames("a", 3, 0, tcIndexed, 0)), "a2 a1 a0 ");
    EXPECT_EQ(varRangeNames("a", 2, 2, tcIndexed, 0)->count, 0);
    // From 9 to 10 only 10 is made; 31 n's plus "10" is 33 characters, cut to 32, which leaves the
    // 1, and the flag tokPol is carried onto the token.
    TokenList* cut = varRangeNames(std::string(31, 'n').c_str(), 9, 10, tcIndexed, tokPol);
    EXPECT_EQ(std::string(cut->first->value.text), std::string(31, 'n') + "1");  // 32 characters
    EXPECT_EQ(cut->first->flags, tokPol);
}

TEST_F(Symtab, ExportSortsAndNumbers) {
    declare("b", 3);
    declare("a10", 4);
    declare("a2", 5);
    assign("a2.d", "b");
    SymExport array;
    // Ordinals follow sorted position starting at 2, so a2, declared last, gets 2 and b gets 5.
    symExport(block, &array);
    std::vector<std::string> order;
    for (const SymbolNode& e : array.entries) order.push_back(std::string(e.name) + "." + symExt(&e) + "=" + std::to_string(e.ord));
    EXPECT_EQ(order, (std::vector<std::string>{"a2.=2", "a2.d=3", "a10.=4", "b.=5"}));
    // The table entries know their ordinals, and the array knows its origins.
    EXPECT_EQ(symLookup("b", nullptr, block)->ord, 5);
    // find returns the array position, 1 for a2.d, which differs from its ordinal 3.
    EXPECT_EQ(array.find(symLookup("a2", "d", block)), 1);
}

// DeMorgan levels: by the polarity of the entry's cell, the mode flag and
// the default level (option k).
TEST_F(Symtab, DemorganLevelsAgainstTheDevice) {
    struct Case {
        const char* what;
        int pol;          // of the cell at (pin, code of the extension); -1 none
        const char* ext;  // of the entry
        int given;        // demorg from a DEMORGAN statement
        int defaultLevel;
        bool modeFlag;
        int expectedLevel;
        bool warning48;
    };
    const Case cases[] = {
        {"programmable, level 2", 3, "", 0x82, 0, false, 2, false},
        {"programmable, option k", 6, "d", 0, 2, false, 2, false},
        {"programmable, levels or-ed", 7, "", 0x80, 1, false, 1, false},
        // 1 and 2 would make 3, no level: the statement's stands.
        {"programmable, statement 1 over default 2", 7, "", 0x81, 2, false, 1, false},
        {"programmable, statement 2 over default 1", 7, "", 0x82, 1, false, 2, false},
        {"programmable, not a register input", 3, "oe", 0x82, 2, false, 0, false},
        {"fixed, level given", 1, "", 0x82, 0, false, 0, true},
        {"fixed, option k", 2, "t1", 0, 1, false, 0, true},
        {"fixed, level 0 given", 1, "", 0x80, 0, false, 0, false},
        {"fixed, not a register input", 1, "oe", 0x82, 2, false, 0, false},
        {"fixed, mode flag 1", 1, "d", 0x80, 2, true, 2, false},
        {"no cell", -1, "", 0x82, 2, false, 0, false},
    };
    // For "levels or-ed" the statement gives 0x80, with level bits 0, and option k gives 1, so the
    // level is 1. For 0x81 with default 2 the OR would be 3, which is no level, so the statement's
    // 1 stands.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case resets the fixture so the table, the device cells and the messages start
        // empty.
        TearDown();
        SetUp();
        if (c.modeFlag) {
            static char one[] = "1";
            passSetArg(argModeFlag, one);
        }
        // t1 gets extension code 9, so the "fixed, option k" case reads the cell at (19, 9).
        device.extCodes["t1"] = 9;
        if (c.pol >= 0) device.cells[{19, device.extCodes[c.ext]}] = c.pol;
        declare("y", 19);
        SymbolNode* s = assign(std::string("y") + (*c.ext ? "." : "") + c.ext, "a");
        s->demorg = static_cast<uint8_t>(c.given);
        int twins = symApplyDemorgan(block, c.defaultLevel);
        EXPECT_EQ(s->demorg & symDemorgLevel, c.expectedLevel);
        // Exactly one twin is made when the resulting level is 2, and none otherwise.
        EXPECT_EQ(twins, c.expectedLevel == 2 ? 1 : 0);
        const bool warned = !messages().empty() &&
                            messages().back() == "[0048va] Please note: fixed polarity device, reset DeMorgan level to 0: y";
        EXPECT_EQ(warned, c.warning48);
    }
}

TEST_F(Symtab, TwinsFollowTheirNames) {
    // Polarity 3 at pin 19, code 0 counts as programmable here, so level 2 makes a twin.
    device.cells[{19, 0}] = 3;
    declare("y", 19);
    declare("ya", 20);
    assign("y", "a")->demorg = 0x82;
    EXPECT_EQ(symApplyDemorgan(block, 0), 1);
    SymExport array;
    symExport(block, &array);
    std::vector<std::string> order;
    for (const SymbolNode& e : array.entries) order.push_back(std::string(e.name) + " " + std::to_string(e.demorg));
    // The twin sorts right after y and before ya; y keeps only 0x80 (128) while y$demorg carries
    // 0x82 (130).
    EXPECT_EQ(order, (std::vector<std::string>{"a 0", "y 128", "y$demorg 130", "ya 0"}));
    // Only the entry itself stands for the table entry, never its twin.
    EXPECT_EQ(array.find(symLookup("y", nullptr, block)), 1);
    // The twin shares y's expression rather than having one of its own.
    EXPECT_EQ(array.entries[2].expr, array.entries[1].expr);
}

}  // namespace
