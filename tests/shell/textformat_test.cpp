// Formatted text cut as the callers' fixed buffers cut it, file bytes as a
// message quotes them and a line of input as a listing echoes it.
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

// A listed line keeps printing text, tabs and backslashes byte for byte and
// shows any other byte as txtPrintable does; a column of the line moves
// right by three for each byte before it that is shown so (a column under a
// shown byte lands on its backslash, one past the end moves with the line).
TEST(TextFormat, InputLinesListedWhole) {
    const struct {
        std::string line, listed;
        size_t column, listedColumn;
    } cases[] = {
        {"0 1\tLH \\x00 ~", "0 1\tLH \\x00 ~", 5, 5},
        {std::string("1\0 L\0\0H", 7), "1\\x00 L\\x00\\x00H", 6, 15},
        {std::string("1\0 L\0\0H", 7), "1\\x00 L\\x00\\x00H", 5, 11},
        {std::string("1\0 L\0\0H", 7), "1\\x00 L\\x00\\x00H", 1, 1},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f", 5, 11},
        {"M\xC3\xBCller", "M\xC3\xBCller", 3, 3},
        {"M\xC3\xBC\x01", "M\xC3\xBC\\x01", 4, 7},
        {"", "", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(txtListed(c.line), c.listed) << c.listed;
        EXPECT_EQ(txtListedColumn(c.line, c.column), c.listedColumn) << c.listed << " " << c.column;
    }
}

}  // namespace
