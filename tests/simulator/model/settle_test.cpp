// The product terms of written absolute files on the p16l8, simulated
// through the kesta entry: constant terms, unknown literals, the exclusive
// OR of two term groups, and a third group end (internal error 1023).
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "testfiles.h"

namespace {

// Inputs a, b, c on pins 2 to 4 and the output y on pin 19 (the cell of
// cid 1, the pin showing the complement of the sum, always enabled); the
// frame's rows follow.
std::string termsAbs(const std::string& rows) {
    return simAbsHead("p16l8") + R"(
symbol a pin=2 type=2 flags=0x80 lin=2
symbol b pin=3 type=2 flags=0x80 lin=3
symbol c pin=4 type=2 flags=0x80 lin=4
symbol y pin=19 type=2 flags=0x40 lcell=1
frame cell=1
)" + rows + "end\n";
}

// Each vector is "a b c" and the sum at y (listed inverted, so the letter
// is the sum's value).
struct TermCase {
    const char* what;
    const char* rows;
    std::vector<std::string> vectors;
};

const TermCase termCases[] = {
    {"column 1 true is high whatever the other literals", "row y : #1 !a\n", {"000 H", "100 H"}},
    {"column 0 complemented is high", "row y : !#0 a\n", {"000 H", "100 H"}},
    {"column 0 true is low", "row y : #0 !a\n", {"000 L", "100 L"}},
    {"column 1 complemented is low", "row y : !#1\n", {"000 L"}},
    {"an unknown literal makes the term X, a false one L", "row y : a b\n", {"X10 X", "X00 L", "110 H", "X1X X"}},
    {"a second term high wins over an unknown one", "row y : a b\nrow y : c\n", {"X11 H", "X10 X", "X00 L"}},
    {"the exclusive OR of two groups", "row y : a b kind=2\nrow y : c\n",
     {"000 L", "001 H", "110 H", "111 L", "101 H", "010 L"}},
    {"X in the first group gives X", "row y : a kind=2\nrow y : c\n", {"X00 X", "X01 X", "000 L", "100 H", "101 L"}},
    {"an unknown second group under a low first gives X", "row y : a kind=2\nrow y : c\n", {"00X X", "10X X"}},
};

TEST_F(SimRun, ProductTermsOfAFrame) {
    for (const TermCase& c : termCases) {
        SCOPED_TRACE(c.what);
        writeAbs(termsAbs(c.rows));
        std::string si = std::string(simHeader) + "order: a, b, c, %1, !y;\nvectors:\n";
        for (const std::string& v : c.vectors) si += v + "\n";
        EXPECT_EQ(simulate(si, "l"), 0) << readFile(dir / "design.so");
        std::vector<std::string> shown;
        const std::string wo = readFile(dir / "design.wo");
        for (size_t at = wo.find("#V "); at != std::string::npos; at = wo.find("#V ", at + 1))
            shown.push_back(wo.substr(at + 8, 3) + " " + wo.substr(at + 11, 1));
        EXPECT_EQ(shown, c.vectors) << wo;
    }
}

// Three group ends among an output's terms: internal error 1023, fatal.
TEST_F(SimRun, ThirdTermGroupIsFatal) {
    writeAbs(termsAbs("row y : a kind=2\nrow y : b kind=2\nrow y : c\n"));
    EXPECT_EQ(simulate(std::string(simHeader) + "order: a, b, c, !y;\nvectors:\n000 L\n"), 1);
    EXPECT_EQ(localMessages(), (Lines{"design.si(4): [1023sa] program error:  "}));
}

}  // namespace
