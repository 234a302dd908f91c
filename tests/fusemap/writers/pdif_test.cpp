// The pin names of the schematic symbol: short names upper-cased, longer
// ones cut to eight characters or fewer until they differ from the names
// already taken, a trailing number kept whole as its value.
#include <gtest/gtest.h>

#include "writers/pdif.h"

namespace {

TEST(PdifNames, ShortenedUntilNoOtherPinHasTheName) {
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        const char* expected;
    } cases[] = {
        {"count", {}, "COUNT"},
        {"Counter8", {"COUNTER8"}, "COUNTER8"},             // short names are never cut
        {"COUNTER12", {}, "COUNTE12"},                      // trailing digits kept after w - 2
        {"COUNTER12", {"COUNTE12"}, "COUNT12"},
        {"COUNTER12A", {}, "COUNTER1"},                     // no trailing digits: w characters
        {"COUNTER12A", {"COUNTER1"}, "COUNTER"},
        {"counter007", {}, "COUNTE7"},                      // the number's value
        {"bus_line00", {}, "BUS_LI0"},
        {"SIGNAL123456", {}, "SIGNAL123456"},               // too long for 10, kept whole
        {"ABCDEFGHIJ", {"ABCDEFGH", "ABCDEFG", "ABCDEF", "ABCDE", "ABCD", "ABC"}, "ABC"},  // w stops at 3
    };
    for (const Case& c : cases) EXPECT_EQ(pdifShortName(c.name, c.taken), c.expected) << c.name;
}

}  // namespace
