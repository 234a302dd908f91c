// The documentation file of hand-built sections through vornc3's entry
// (option x): the expanded terms with the wrap before column 79, constant
// terms, a field's members on one line, and the statistics lines that only
// devices of arch 3 and 5 get.
#include <regex>

#include "passc_fixture.h"

namespace {

// The text between two banner titles of the .doc file, CR LF read as LF.
std::string docPart(const std::string& doc, const std::string& from, const std::string& to) {
    std::string text = std::regex_replace(doc, std::regex("\r\n"), "\n");
    const size_t a = text.find(from), b = text.find(to);
    if (a == std::string::npos || b == std::string::npos || b < a) return "<missing>";
    return text.substr(a, b - a);
}

TEST_F(PassC, DocExpandedTermsWrapShowConstantsAndListFieldMembers) {
    TestSection s;
    // y on pin 14 (cells 1, 2), active low; three long intermediates, a
    // field of two inputs and its frame; z.oe on pin 15 always on.
    SymbolEntry y = testSymbol("y", "", 14, 2, 4, 1, 2, tfLhsv | tfLpol);
    s.symbols = {testSymbol("a", "", 2, 2, 2, -1, -1, tfRhsv),                                   // 2
                 testSymbol("b", "", 3, 2, 3, -1, -1, tfRhsv),                                   // 3
                 y,                                                                               // 4
                 testSymbol("intermediate_signal_alpha", "", 0, 3, -1, -1, -1, tfRhsv),            // 5
                 testSymbol("intermediate_signal_bravo", "", 0, 3, -1, -1, -1, tfRhsv),            // 6
                 testSymbol("intermediate_signal_charlie", "", 0, 3, -1, -1, -1, tfRhsv),          // 7
                 testSymbol("sel", "", 0, 1, -1, -1, -1, 0),                                      // 8
                 testSymbol("z", "oe", 15, 5, -1, 3, 4, tfLhsv)};                                 // 9
    s.frames = {sumOf(4, {{{5, true}, {6, false}, {7, true}}, {{2, true}, {3, false}}}),
                TestFrame{0, {TestTerm{{8}, {{2, true}}, 0}, TestTerm{{8}, {{3, false}}, 0}}},
                sumOf(9, {{{tfColTrue, true}}})};
    writeVc(s);
    run("x");
    EXPECT_EQ(docPart(readFile(dir / "design.doc"), "Expanded Product Terms", "Symbol Table"),
              "Expanded Product Terms\n"
              "===============================================================================\n"
              "\n"
              "!y =>\n"
              "    intermediate_signal_alpha & !intermediate_signal_bravo & \n"
              "      intermediate_signal_charlie\n"
              "  # a & !b\n"
              "\n"
              "sel =>\n"
              "    a , !b\n"
              "\n"
              "z.oe  =>\n"
              "    1 \n"
              "\n"
              "\f\n"
              "===============================================================================\n"
              "                                 ");
}

TEST_F(PassC, DocPolarityColumnOnlyForPlainAndRegisterOutputs) {
    TestSection s;
    s.symbols = {testSymbol("a", "", 2, 2, 2, -1, -1, tfRhsv | tfDpol), testSymbol("b", "oe", 3, 5, -1, -1, -1, tfDpol),
                 testSymbol("c", "d", 3, 5, -1, -1, -1, tfDpol)};
    writeVc(s);
    run("x");
    const std::string table = docPart(readFile(dir / "design.doc"), "Symbol Table", "LEGEND");
    EXPECT_NE(table.find("\n !  a   "), std::string::npos) << table;
    EXPECT_NE(table.find("\n    b                   oe  "), std::string::npos) << table;
    EXPECT_NE(table.find("\n !  c                   d   "), std::string::npos) << table;
}

TEST_F(PassC, DocStatisticsOnlyOnArch3And5) {
    for (const char* device : {"tc16", "tcbind3"}) {
        SCOPED_TRACE(device);
        TestSection s;
        s.device = device;
        s.symbols = {testSymbol("a", "", 2, 2, 2, -1, -1, tfRhsv)};
        writeVc(s);
        run("x");
        const std::string doc = readFile(dir / "design.doc");
        const bool arch3 = std::string(device) == "tcbind3";
        EXPECT_EQ(doc.find("\r\nTotal product terms merged: 0\r\n\r\nTotal product terms used by OR Arrays: 0\r\n\r\n") !=
                      std::string::npos,
                  arch3);
        EXPECT_EQ(doc.find("Total product terms") != std::string::npos, arch3);
    }
}

}  // namespace
