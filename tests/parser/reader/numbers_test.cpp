// Number texts in every base with don't-care digits, and their text again.
#include "reader/keywords.h"
#include "reader/numbers.h"
#include "reader/symtab.h"
#include "unit_fixture.h"

using Numbers = PassAUnit;

// A don't-care digit adds 0 to the value and its whole digit width to dcmask: hex "1X" is 0x10
// with mask 0x0F, octal "7X" is 56 with mask 7. A digit beyond the base queues a message but still
// counts with its own weight, so hex "1G" is 1*16+16 = 32 and binary "12" is 1*2+2 = 4. Values
// stop at 32 bits; leading zeros do not count toward that limit.
TEST_F(Numbers, ParseInEveryBase) {
    struct Case {
        const char* text;
        int base;
        uint32_t value, dcmask;
        int queued;  // messages queued for the line
    } cases[] = {
        {"1X", tcHex, 0x10, 0x0F, 0},   {"1x0", tcBinary, 4, 2, 0},    {"7X", tcOctal, 56, 7, 0},
        {"ff", tcHex, 0xFF, 0, 0},      {"1001", tcBinary, 9, 0, 0},   {"255", tcDecimal, 255, 0, 0},
        {"1X", tcDecimal, 10, 0, 1},    {"1G", tcHex, 32, 0, 1},       {"12", tcBinary, 4, 0, 1},
        {"GG", tcHex, 16 * 16 + 16, 0, 2}, {"x_", tcHex, 17, 0xF0, 1}, {"", tcHex, 0, 0, 0},
        {"12", 99, 0, 0, 1},
        // 32 bits, don't-care digits included, and not one more.
        {"ffffffff", tcHex, 0xFFFFFFFF, 0, 0}, {"100000000", tcHex, 0, 0, 1},
        {"00000000001", tcHex, 1, 0, 0},       {"4294967295", tcDecimal, 0xFFFFFFFF, 0, 0},
        {"4294967296", tcDecimal, 0, 0, 1},    {"12345678901234567890123", tcDecimal, 0x714244cb, 0, 1},
        {"11111111111111111111111111111111", tcBinary, 0xFFFFFFFF, 0, 0},
        {"111111111111111111111111111111111", tcBinary, 0xFFFFFFFF, 0, 1},
        {"XXXXXXXX", tcHex, 0, 0xFFFFFFFF, 0}, {"1XXXXXXXX", tcHex, 0, 0xFFFFFFFF, 1},
    };
    // errQueueClear empties the queue before each case, so errQueued reports only the messages of
    // that case.
    for (const Case& c : cases) {
        errQueueClear();
        NumberPair p = numParse(c.text, c.base);
        EXPECT_EQ(p.value, c.value) << c.text << " base " << c.base;
        EXPECT_EQ(p.dcmask, c.dcmask) << c.text << " base " << c.base;
        EXPECT_EQ(errQueued(), c.queued) << c.text << " base " << c.base;
    }
    // Worked: the cases queue 12 messages in all; only the one for "1X" in decimal is a warning,
    // which leaves 11 counted.
    EXPECT_EQ(errCount(), 11) << "a warning for a decimal don't-care is not counted";
}

// Don't-care bits compare as ones: {0x10, mask 0x0F} counts as 0x1F and so equals 0x1F. The
// comparison is unsigned, so 0xFFFFFFFF is above 0.
TEST_F(Numbers, CompareWithDontCaresAsOnes) {
    EXPECT_EQ(numCompare({0x10, 0x0F}, {0x1F, 0}), 0);
    EXPECT_EQ(numCompare({2, 0}, {5, 0}), -1);
    EXPECT_EQ(numCompare({0xFFFFFFFF, 0}, {0, 0}), 1) << "unsigned";
}

// numBestBase picks the base whose digits the don't-care mask fills exactly, and 16 when there are
// no don't-cares: mask 0xF0 is one hex digit, mask 0x07 is one octal digit, and mask 2 lines up
// only with binary. Binary text is padded to 32 digits, except zero, which is "0".
TEST_F(Numbers, BestBaseAndFormat) {
    struct Case {
        NumberPair pair;
        int base;
        const char* text;
    } cases[] = {
        {{0x1F3, 0}, 16, "1f3"},
        {{0x1F3, 0xF0}, 16, "1x3"},
        {{0x38, 0x07}, 8, "7x"},
        {{4, 2}, 2, "000000000000000000000000000001x0"},
        {{0, 0}, 16, "0"},
        {{0x80000000, 0x0F000000}, 16, "8x000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numBestBase(c.pair), c.base) << c.text;
        EXPECT_EQ(numFormat(c.pair, c.base), c.text);
    }
    EXPECT_EQ(numFormat({0, 0}, 2), "0") << "zero is the single digit 0 in binary";
    EXPECT_EQ(numFormat({5, 0}, 2), "00000000000000000000000000000101");
    EXPECT_EQ(numFormat({0, 1}, 2), std::string(31, '0') + "x");
    EXPECT_EQ(numHexText(0xABC), "abc");
}

namespace {

// Collects the values of the number list's nodes in list order.
std::vector<uint32_t> listValues() {
    std::vector<uint32_t> v;
    for (TokenNode* t = numList()->first; t; t = t->next) v.push_back(t->value.num->value);
    return v;
}

// item adds a number and rangeEnd closes a range from the previous item; both pass the text as a
// name token, which is read in the current base.
void item(const char* text) { numListItem(tokNewText(text, tcNameTok)); }
void rangeEnd(const char* text) { numListRange(tokNewText(text, tcNameTok)); }

}  // namespace

// Worked: decimal 2 and 5, then a range end of 2, expand downward from 5 and add 4, 3 and 2; hex 2
// up to 5 adds 3, 4 and 5. A start with don't-cares counts as its all-ones value, so "1X" runs
// from 0x1F down to 0x13: the item plus twelve more.
TEST_F(Numbers, RangesInANumberList) {
    numSetBase(tcDecimal);
    item("2");
    item("5");
    rangeEnd("2");
    EXPECT_EQ(listValues(), (std::vector<uint32_t>{2, 5, 4, 3, 2}));
    for (TokenNode* t = numList()->first; t; t = t->next) {
        EXPECT_EQ(t->tok, tcNumber);
        EXPECT_TRUE(t->flags & tokNum);
    }
    // numListEmpty starts a fresh list; the base set before it stays in force, so the later cases
    // still read hex.
    numListEmpty();
    numSetBase(tcHex);
    item("2");
    rangeEnd("5");
    EXPECT_EQ(listValues(), (std::vector<uint32_t>{2, 3, 4, 5}));
    numListEmpty();
    item("1X");
    rangeEnd("13");
    EXPECT_EQ(listValues().back(), 0x13u);
    EXPECT_EQ(listValues().size(), 13u) << "1X..13 runs downwards from 1F";
}

// In a bit context the range is not expanded: the list keeps three nodes, the plain item marked
// tcBitNumber and the range's two ends marked tcRangeStart and tcRangeEnd.
TEST_F(Numbers, RangesInABitContextAreMarked) {
    numSetBitContext(true);
    item("7");
    item("2");
    rangeEnd("5");
    ASSERT_EQ(numList()->count, 3);
    TokenNode* t = numList()->first;
    EXPECT_EQ(t->tok, tcBitNumber);
    EXPECT_EQ(t->next->tok, tcRangeStart);
    EXPECT_EQ(t->next->next->tok, tcRangeEnd);
    EXPECT_EQ(t->next->next->value.num->value, 5u);
}

// A range end on an empty list has no start to count from, and it throws PassFatal.
TEST_F(Numbers, RangeEndWithoutAStartIsAnInternalError) {
    EXPECT_THROW(rangeEnd("3"), PassFatal);
}

// Each letter sets the base for the numbers that follow; "q" is accepted as octal but queues one
// message.
TEST_F(Numbers, BasePrefixLetters) {
    struct Case {
        const char* letter;
        int base;
        int queued;
    } cases[] = {{"b", tcBinary, 0}, {"D", tcDecimal, 0}, {"h", tcHex, 0}, {"O", tcOctal, 0}, {"q", tcOctal, 1}};
    for (const Case& c : cases) {
        errQueueClear();
        numBasePrefix(tokNewText(c.letter, tcIdent));
        EXPECT_EQ(numBase(), c.base) << c.letter;
        EXPECT_EQ(errQueued(), c.queued) << c.letter;
    }
}
