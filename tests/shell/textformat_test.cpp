// Formatted text cut as the callers' fixed buffers cut it.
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

}  // namespace
