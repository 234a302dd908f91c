// Formatted text cut as the callers' fixed buffers cut it, and file bytes
// as a message quotes them.
#include <gtest/gtest.h>

#include <string>

#include "textformat.h"

namespace {

TEST(TextFormat, CutToOneLessThanTheLimit) {
    const std::string word(20, 'w');
    const struct {
        size_t limit;
        std::string expected;
    } cases[] = {
        {64, "[" + word + "] 42"},  // room to spare
        {25, "[" + word + "] 4"},   // exactly limit - 1 characters
        {8, "[wwwwww"},
        {1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(txtFormat(c.limit, "[%s] %d", word.c_str(), 42), c.expected) << c.limit;
}

// Every byte stands in the text: a printing ASCII character as it is, any
// other byte and the backslash (which starts an escape) as \xHH.
TEST(TextFormat, FileBytesQuotedWhole) {
    const struct {
        std::string bytes, quoted;
    } cases[] = {
        {"gate_1 (x), y*z ~", "gate_1 (x), y*z ~"},
        {std::string("g\0ate", 5), "g\\x00ate"},
        {std::string("\0\0", 2), "\\x00\\x00"},
        {"a\tb\r\n", "a\\x09b\\x0d\\x0a"},
        {"\x1b\x7f", "\\x1b\\x7f"},
        {"M\xC3\xBCller", "M\\xc3\\xbcller"},
        {"a\\x00", "a\\x5cx00"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(txtPrintable(c.bytes), c.quoted) << c.quoted;
}

}  // namespace
