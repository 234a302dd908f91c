// The HL download and the fuse plot of a hand-built section on the arch-3
// test device fpla-test through vornc3's entry: STX and ETX around the
// program's lines, the file's name, warning 9 for a design without a name,
// nothing with slot 8 "1", and the plot with the arch-3 legend.
#include "passc_fixture.h"

namespace {

// a and b on pins 1 and 2; x on pin 12 (cell 1, the array cell 9) is a & b.
TestSection andGate(const std::string& design) {
    TestSection s;
    s.device = "fpla-test";
    s.design = design;
    s.symbols = {testSymbol("a", "", 1, 2, 1, -1, -1, tfRhsv), testSymbol("b", "", 2, 2, 2, -1, -1, tfRhsv),
                 testSymbol("x", "", 12, 2, -1, 1, 9, tfLhsv)};
    s.frames = {sumOf(4, {{{2, true}, {3, true}}})};
    return s;
}

// Row 0: a and b connected true (pairs 01), the other inputs cut (11);
// x's OR column intact, the other seven blown. Rows 1-15 all intact. A
// field ends with a blank.
std::string andGateHl() {
    std::string rows = "1133333333" "1333 \n";
    for (int r = 1; r < 16; ++r) rows += "00000000000000 \n";
    return rows;
}

std::string crlf(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(PassC, HlFileFramedAndNamedAsTheJedecFile) {
    libPath = VORN_TEST_LIBRARY;
    struct Case {
        const char* options;
        const char* design;
        const char* mode;
        const char* file;  // "" none
        Lines messages;
    } cases[] = {
        {"i", "gate", "0", "gate.hl", {}},
        {"in", "gate", "0", "design.hl", {}},
        {"i", "no_name", "0", "no_name.hl", {"[0009vc] Please note: header name undefined, using no_name.hl"}},
        {"i", "gate", "1", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.design + " " + c.mode);
        for (const char* f : {"gate.hl", "design.hl", "no_name.hl"}) fs::remove(dir / f);
        writeVc(andGate(c.design));
        EXPECT_EQ(run(c.options, c.mode), 0);
        EXPECT_EQ(messages(), c.messages);
        for (const char* f : {"gate.hl", "design.hl", "no_name.hl"})
            EXPECT_EQ(fs::exists(dir / f), std::string(f) == c.file) << f;
        if (*c.file) {
            EXPECT_EQ(readFile(dir / c.file), '\2' + crlf(andGateHl()) + "\3");
        }
    }
}

TEST_F(PassC, FusePlotOfArch3RowsWithItsLegend) {
    libPath = VORN_TEST_LIBRARY;
    writeVc(andGate("gate"));
    EXPECT_EQ(run("f"), 0);
    EXPECT_EQ(messages(), Lines{});
    const std::string doc = readFile(dir / "design.doc");
    EXPECT_NE(doc.find(crlf("Fuse Plot\n"
                            "===============================================================================\n"
                            "\n"
                            "00000 HH-------- A....... \n"
                            "00028 0000000000 AAAAAAAA \n")),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find(crlf("\n\nLEGEND    single fuse\n")), std::string::npos);
    EXPECT_NE(doc.find("Chip Diagram"), std::string::npos);
}

}  // namespace
