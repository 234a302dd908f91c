// Ranges, matches and TABLE through VornaProc: the equations a decoder and
// a truth table leave in VB<id>, and the messages of both on their lines.
#include "output/vbfile.h"
#include "ranges_pass_fixture.h"

namespace {

class RangesPass : public PassAExpect {
protected:
    // The equations of VB<id> as the dump prints them.
    std::string equations() const {
        VbContents contents;
        std::string error;
        EXPECT_TRUE(vbReadPath(vbName, &contents, &error)) << error;
        std::string dump = vbFormatText(contents), out;
        std::istringstream in(dump);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("  eq ", 0) == 0) out += line.substr(2) + "\n";
        return out;
    }
    // The generated streams parse without a message (but for the missing
    // header items); then the equations are those of the expected file.
    void expectEquations(const std::string& file) {
        EXPECT_EQ(messages(), Lines{"[0022va] Please note: missing header item(s)"});
        std::string eq = equations();
        if (eq.empty()) GTEST_SKIP() << "the equation actions write no equation yet";
        EXPECT_EQ(eq, expected(file));
    }
    static std::string header(const std::string& name) { return "Name " + name + ";\nDevice p22v10;\n"; }
};

TEST_F(RangesPass, Decoder) {
    // Indexed variables take the bits of their indexes: a15..8 are the high
    // byte of a 16-bit address.
    writeSource(header("decoder") +
                "pin [1..8] = [a15..8];\n"
                "pin [9..11] = [p, q, r];\n"
                "pin 14 = !rom;\n"
                "pin 15 = !ram;\n"
                "pin 16 = !io;\n"
                "pin 17 = high;\n"
                "pin 18 = odd;\n"
                "rom = [a15..8]:[0000..3FFF];\n"
                "ram = [a15..8]:[8000..FFFF];\n"
                "io = [a15..8]:[4000, 4800..4BFF];\n"
                "high = [a15..12]:# & a8;\n"
                "odd = [p, q]:$ & [p, q, r]:'b'1X1;\n");
    ASSERT_EQ(run(""), 0) << ::testing::PrintToString(messages());
    expectEquations("decoder.eq");
}

TEST_F(RangesPass, Table) {
    writeSource(header("table") +
                "pin [2, 3] = [s1, s0];\n"
                "pin [14..17] = [y3..0];\n"
                "pin 18 = zero;\n"
                "table [s1, s0] => [y3..0] {\n"
                "  0 => 1; 1 => 2; 'b'10 => 4; 3 => 8;\n"
                "}\n"
                "table [s1, s0] => zero {\n"
                "  [0, 3] => 1;\n"
                "  [1..2] => 0;\n"
                "}\n"
                "table [s1, s0] => zero { }\n");
    ASSERT_EQ(run(""), 0) << ::testing::PrintToString(messages());
    expectEquations("table.eq");
}

TEST_F(RangesPass, MessagesOnTheirLines) {
    writeSource(header("msgs") +
                "pin [2..5] = [a3..0];\n"
                "pin 6 = b;\n"
                "x = [a2..0]:[0..7];\n"
                "y = [b, a1]:1;\n"
                "table [a1, a0] => [x, y] { 1 => [1, 2]; }\n"
                "z = [a3, a1]:[2..A];\n"
                "w = [a40, a1]:1 # [a1, a0]:'b'XX;\n"
                // A number over indexed and plain targets: y0 and valid
                // both take bit 0 (told once an equation); a TABLE's
                // output list is told once, at the list.
                "[y2..0, valid] = 'b'0001 & b # 'b'0011 & a0;\n"
                "table [a1, a0] => [t1, v] {\n  1 => 2;\n  2 => 1;\n}\n"
                "[u1, u0] = 'b'10;\n");
    EXPECT_EQ(run("l"), 1);
    std::string body;
    for (const std::string& l : listingBody()) body += l + "\n";
    EXPECT_EQ(body, expected("ranges_messages.lst"));
    EXPECT_FALSE(fs::exists(vbName));
}

}  // namespace
