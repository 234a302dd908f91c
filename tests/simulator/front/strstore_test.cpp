// The string store, its marks and cuts, and the text routines.
#include <gtest/gtest.h>

#include "front/strstore.h"
#include "front/tables.h"
#include "sim_unit.h"

namespace {

using StringStore = SimUnit;

TEST_F(StringStore, InternSharesEqualTexts) {
    const char* a = strIntern("q3");
    EXPECT_EQ(strIntern("q3"), a);
    EXPECT_NE(strIntern("Q3"), a);
    EXPECT_EQ(strIntern(""), nullptr);
    EXPECT_EQ(strIntern(nullptr), nullptr);
    EXPECT_EQ(strStoredCount(), 2);
}

// A cut forgets the texts stored after its mark, so they are stored anew;
// the old copies stay valid for the tokens that point to them.
TEST_F(StringStore, CutsStoreLaterTextsAnew) {
    const char* before = strIntern("before");
    strMarkOrder();
    const char* after = strIntern("after");
    strMarkCall();
    const char* call = strIntern("call");
    strCutToCallMark();
    EXPECT_EQ(strIntern("after"), after);
    const char* call2 = strIntern("call");
    EXPECT_NE(call2, call);
    EXPECT_STREQ(call, "call");
    strCutToOrderMark();
    EXPECT_EQ(strIntern("before"), before);
    EXPECT_NE(strIntern("after"), after);
    EXPECT_STREQ(after, "after");
    EXPECT_EQ(strStoredCount(), 2);
    // A call mark taken before the ORDER mark cuts below it: both stay usable.
    strMarkCall();
    strIntern("x");
    strCutToOrderMark();
    strCutToCallMark();
    EXPECT_EQ(strStoredCount(), 1);
}

TEST_F(StringStore, TextRoutines) {
    EXPECT_EQ(strStripIndex("q12"), "q");
    EXPECT_EQ(strStripIndex("12"), "");
    EXPECT_EQ(strIndexedName("a", 7), "a7");
    EXPECT_EQ(strIndexedName(std::string(40, 'n').c_str(), 5), std::string(32, 'n'));
    EXPECT_EQ(strFill(3, '='), "===");
    struct { const char* text; int base; uint32_t value; } values[] = {
        {"ff", tcHex, 255}, {"17", tcOctal, 15}, {"99", tcDecimal, 99}, {"101", tcBinary, 5}, {"", tcHex, 0},
        {"FFFFFFFF", tcHex, 0xffffffffu},
    };
    for (const auto& v : values) EXPECT_EQ(strToValue(v.text, v.base), v.value) << v.text;
    EXPECT_EQ(messages(), Lines{});
    EXPECT_EQ(strToValue("129", tcOctal), 8u * 8 + 2 * 8 + 0);
    EXPECT_EQ(strToValue("1", tcIf), 0u);
    flushLine();
    EXPECT_EQ(messages(), (Lines{"      ^", "[0002sa] invalid number:  129", "[1016sa] program error:  list processing", ""}));
}

}  // namespace
