// The v5000 routing through vornc3's entry on hand-built VC files for the
// v5000 test device: the rows of each allocation mode, the rows running
// out, the local-only cell, the quadrant line, the partners' configuration
// words, and the table as delivered in every section. Every fuse of the
// JEDEC file is compared with the rows the outputs were given.
#include <map>

#include "routed_fixture.h"

namespace {

using Terms = std::vector<std::vector<std::pair<int, bool>>>;

// A row: its first fuse, its width and the columns it connects (0).
struct Row {
    uint32_t first;
    int width;
    std::vector<int> connected;
};

constexpr uint32_t v5kFuses = 163086;
constexpr uint32_t configFuse = 162624;  // record 8 + i: fuses F = 162624 + 9 i and F + 3

class V5000Pass : public RoutedPass {
protected:
    // Columns 2-5: the dedicated inputs on pins 1, 2, 68, 66 (device columns
    // 0, 2, 4, 6); 6-7: pins 44 and 45, on global columns 80 and 82 only.
    TestSection plain(const char* design = "demo") { return section("v5000", {1, 2, 68, 66, 44, 45}, design); }

    // The map the rows and the configuration words make: every other fuse
    // 0; the words of records 8-59 are 2 unless given.
    static std::vector<int> expectedMap(const std::vector<Row>& rows, std::map<int, int> words = {}) {
        std::vector<int> m(v5kFuses, 0);
        for (const Row& r : rows) {
            for (int i = 0; i < r.width; ++i) m[r.first + uint32_t(i)] = 1;
            for (int c : r.connected) m[r.first + uint32_t(c)] = 0;
        }
        for (int k = 8; k <= 59; ++k) {
            const int w = words.count(k) ? words[k] : 2;
            const uint32_t f = configFuse + 9 * uint32_t(k - 8);
            m[f] = w & 1;
            if (f + 3 < v5kFuses) m[f + 3] = (w >> 1) & 1;  // the last one is past the map
        }
        return m;
    }
    // The first fuse that differs, or -1.
    static long firstDifference(const std::vector<int>& got, const std::vector<int>& want) {
        if (got.size() != want.size()) return 0;
        for (size_t n = 0; n < got.size(); ++n)
            if (got[n] != want[n]) return long(n);
        return -1;
    }
    uint32_t termsAt(int pin) {
        const int cell = cellOf(d, pin, 0);
        return d.cells[size_t(d.findCellOfCid(d.cells[size_t(cell)].cid, 14))].ajnum;
    }
};

// Global terms (one literal of pin 44 or 45, device columns 80-83) and
// local ones (device columns 0-7).
const Terms globals = {{{6, true}}, {{7, true}}, {{6, false}}, {{7, false}}, {{6, true}, {7, true}}};
const Terms locals = {{{2, true}, {3, true}}, {{4, true}}, {{5, true}}, {{2, false}}, {{3, false}}};
const std::vector<int> globalCols[] = {{80}, {82}, {81}, {83}, {80, 82}};
const std::vector<int> localCols[] = {{0, 2}, {4}, {6}, {1}, {3}};

Terms termsOf(int g, int l) {
    Terms t(globals.begin(), globals.begin() + g);
    t.insert(t.end(), locals.begin(), locals.begin() + l);
    return t;
}

// The rows of an output on pin 4 (record 8: 3 local and 2 global rows from
// 95920, word 2) or on pin 5, whose cell has local rows only: its global
// rows from the term cell's first fuse A, by the mode the terms ask for.
TEST_F(V5000Pass, RowsOfEachAllocationMode) {
    struct Case {
        const char* what;
        int pin, type, g, l;
        std::vector<uint32_t> globalRows;  // A + these, in term order
        std::vector<uint32_t> localRows;
        int word;  // of the pin's record
        Lines messages;
    } cases[] = {
        {"registered, 1 global and 3 local: mode 1 from 95680", 4, 1, 1, 3, {0}, {95680, 95760, 95840}, 2, {}},
        {"registered, 2 global and 3 local: mode 3, word 0", 4, 1, 2, 3, {0, 184}, {95680, 95760, 95840}, 0, {}},
        {"combinational, 2 and 3 fit: mode 0 as delivered", 4, 0, 2, 3, {184, 368}, {95920, 96000, 96080}, 2, {}},
        {"combinational, 3 global: mode 3", 4, 0, 3, 1, {0, 184, 368}, {95680}, 0, {}},
        {"4 global: mode 4, word 2", 4, 0, 4, 1, {0, 184, 368, 552}, {95680}, 2, {}},
        {"5 global: the fifth finds no row", 4, 1, 5, 0, {0, 184, 368, 552}, {}, 2,
         {"[0006vc] excessive number of product terms:  y.d"}},
        {"local rows only: the global term is skipped", 5, 0, 1, 1, {}, {96720}, 2,
         {"[0017vc] global feedback in local product term: y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSection s = plain();
        output(s, "y", c.pin, c.type, termsOf(c.g, c.l), uint16_t(c.type));
        writeVc(s);
        fs::remove(dir / "demo.jed");
        EXPECT_EQ(run("j"), c.messages.empty() ? 0 : 1);
        EXPECT_EQ(messages(), c.messages);
        // A failed call leaves no JEDEC file.
        if (!c.messages.empty()) {
            EXPECT_FALSE(fs::exists(dir / "demo.jed"));
            continue;
        }
        const uint32_t a = termsAt(c.pin);
        std::vector<Row> rows;
        for (size_t k = 0; k < c.globalRows.size(); ++k) rows.push_back({a + c.globalRows[k], 184, globalCols[k]});
        for (size_t k = 0; k < c.localRows.size(); ++k) rows.push_back({c.localRows[k], 80, localCols[k]});
        EXPECT_EQ(firstDifference(jedFuses("demo"), expectedMap(rows, {{4 + c.pin, c.word}})), -1);
    }
}

// A term of a constant column takes a local row as any term does (pin 4
// combinational: record 8's first, 95920, word 2 as delivered) and fills
// it: all 0 when it is never true (a & !a, as pass M leaves it), all 1
// when it always is, either column in either sense; a second term that
// reads an input takes the next row.
TEST_F(V5000Pass, ConstantTermsFillTheirRow) {
    std::vector<int> every(80);
    for (int k = 0; k < 80; ++k) every[size_t(k)] = k;
    struct Case {
        const char* what;
        Terms terms;
        std::vector<Row> rows;
    } cases[] = {
        {"never true: the false column", {{{tfColFalse, true}}}, {{95920, 80, every}}},
        {"never true: the true column complemented", {{{tfColTrue, false}}}, {{95920, 80, every}}},
        {"always true: the true column", {{{tfColTrue, true}}}, {{95920, 80, {}}}},
        {"always true: the false column complemented", {{{tfColFalse, false}}}, {{95920, 80, {}}}},
        {"never true, then a term of pin 1", {{{tfColFalse, true}}, {{2, true}}},
         {{95920, 80, every}, {96000, 80, {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSection s = plain();
        output(s, "y", 4, 0, c.terms);
        writeVc(s);
        ASSERT_EQ(run("j"), 0) << testing::PrintToString(messages());
        EXPECT_EQ(messages(), Lines{});
        EXPECT_EQ(firstDifference(jedFuses("demo"), expectedMap(c.rows)), -1);
    }
}

// The line names the output and each literal that a local column brings
// from another quadrant, once per term, also for an output whose rows were
// counted first; the terms are programmed as usual and nothing is counted.
TEST_F(V5000Pass, QuadrantLineForLocalColumnsOfAnotherQuadrant) {
    // columns: 2 pin 1 (no quadrant), 3 pin 3 (not in the table), 4 pin 21
    // (quadrant 1), 5 pin 38 (quadrant 2), 6 pin 44 (quadrant 2, global)
    TestSection s = section("v5000", {1, 3, 21, 38, 44});
    output(s, "y", 4, 1, {{{5, true}}, {{4, true}, {2, true}}, {{6, true}, {5, false}}, {{3, true}}, {{2, false}}}, 1);
    writeVc(s);
    ASSERT_EQ(run("j"), 0);
    EXPECT_EQ(messages(), (Lines{"warning:  y.d  i38. in different quadrant", "warning:  y.d  i21. in different quadrant",
                                 "warning:  y.d  i38. in different quadrant"}));
    // 1 global and 4 local terms fit the 5 rows as delivered (mode 0): the
    // fourth local term takes the second global row
    const uint32_t a = termsAt(4);
    const std::vector<Row> rows = {{95920, 80, {44}}, {96000, 80, {0, 32}}, {a + 184, 184, {45, 80}},
                                   {96080, 80, {68}}, {a + 368, 184, {1}}};
    EXPECT_EQ(firstDifference(jedFuses("demo"), expectedMap(rows)), -1);
}

// Each buried macrocell writes its partner's word, record 8's here (pin 4:
// fuses 162624 and 162627, word 2 as delivered).
TEST_F(V5000Pass, PartnersWriteTheWordOfRecord8) {
    struct Case {
        const char* what;
        int node, g;
        std::vector<uint32_t> rows;  // A + these
        int word;
    } cases[] = {
        {"node 209 sets it to 1", 209, 1, {0}, 1},
        {"node 93 clears bit 1", 93, 1, {0}, 0},
        {"node 157 sets bit 0", 157, 1, {0}, 3},
        {"node 157 with 2 global terms: mode 3 gives it 0, then bit 0", 157, 2, {0, 184}, 1},
        {"node 69, one row at its cell's first fuse, has no partner", 69, 1, {0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSection s = plain();
        output(s, "n", c.node, 0, termsOf(c.g, 0));
        writeVc(s);
        ASSERT_EQ(run("j"), 0) << testing::PrintToString(messages());
        std::vector<Row> rows;
        for (size_t k = 0; k < c.rows.size(); ++k) rows.push_back({termsAt(c.node) + c.rows[k], 184, globalCols[k]});
        EXPECT_EQ(firstDifference(jedFuses("demo"), expectedMap(rows, {{8, c.word}})), -1);
    }
}

// Mode 3 of the first section leaves record 8 with 3 global and 6 local
// rows from 95680 and word 0; the second section and the next call find
// it as delivered, so mode 1 starts its local rows at 95680 again.
TEST_F(V5000Pass, EverySectionStartsFromTheDeliveredTable) {
    TestSection first = plain("first"), second = plain("second");
    output(first, "y", 4, 1, termsOf(2, 3), 1);
    output(second, "y", 4, 1, termsOf(1, 3), 1);
    writeVc({first, second});
    ASSERT_EQ(run("j"), 0) << testing::PrintToString(messages());
    const std::vector<Row> rows = {{termsAt(4), 184, {80}}, {95680, 80, {0, 2}}, {95760, 80, {4}}, {95840, 80, {6}}};
    EXPECT_EQ(firstDifference(jedFuses("second"), expectedMap(rows)), -1);
    // the fields from the fuse count to the fuse checksum (the header's
    // date and so the transmission checksum may differ)
    auto fields = [](const std::string& jed) {
        const size_t from = jed.find("*QF");
        return jed.substr(from, jed.find('\x03') - from);
    };
    const std::string jed = fields(readFile(dir / "second.jed"));
    writeVc(second);
    ASSERT_EQ(run("j"), 0);
    EXPECT_EQ(fields(readFile(dir / "second.jed")), jed);
}

// A symbol on a pin that the table does not hold takes no row: the pass
// ends with the internal error.
TEST_F(V5000Pass, OutputOnAPinNotInTheTable) {
    TestSection s = plain();
    output(s, "y", 4, 0, termsOf(1, 0));
    s.symbols.back().pin = 3;
    writeVc(s);
    EXPECT_EQ(run("j"), 1);
    EXPECT_EQ(messages(), Lines{"[1026vc] program error:  "});
}

}  // namespace
