// The xl78c800's term placement through vornc3's entry on hand-built VC
// files for its test device: columns connected in the outputs' rows, terms
// built in the rows of buried cells and shared between outputs, the buried
// cells' own rows taken first, the single-term row of a pol 6 cell, and
// error 6 when no buried row is left.
#include "routed_fixture.h"

namespace {

class XlPass : public RoutedPass {
protected:
    // Inputs a, b, c, d on pins 1-4 (columns 2-5) and k on pin 11 (column 6).
    TestSection xlSection() { return section("xl78c800", {1, 2, 3, 4, 11}); }
    static constexpr int ca = 2, cb = 3, cc = 4, cd = 5, ck = 6;

    // The 56 fuses of cell id `cid`'s row: from 56 x (cid - 1).
    static std::string row(const std::vector<int>& f, int cid) { return bits(f, uint32_t(56 * (cid - 1)), 56); }
    // An output row connecting the columns given (0), every other fuse 1.
    static std::string connects(std::vector<int> columns) {
        std::string r(56, '1');
        for (int col : columns) r[size_t(col)] = '0';
        return r;
    }
    // A buried row holding a term: each literal (input pin p, true?) keeps
    // one column of its pair and connects (0) the other.
    static std::string term(std::vector<std::pair<int, bool>> literals) {
        std::string r(56, '1');
        for (auto [pin, positive] : literals) r[size_t(2 * (pin - 1) + (positive ? 1 : 0))] = '0';
        return r;
    }
    static std::string unused() { return std::string(56, '0'); }
};

TEST_F(XlPass, OneLiteralTermsConnectTheSignalsOwnColumn) {
    TestSection s = xlSection();
    output(s, "y", 15, 0, {{{ck, true}}, {{cd, false}}});
    writeVc(s);
    ASSERT_EQ(run("j"), 0) << testing::PrintToString(messages());
    const std::vector<int> f = jedFuses("demo");
    EXPECT_EQ(row(f, 1), connects({20, 7}));  // pin 11 true, pin 4 complemented
    for (int cid = 9; cid <= 16; ++cid) EXPECT_EQ(row(f, cid), unused()) << cid;
}

// Node 25 has an equation of its own: its row is taken before y and z look
// for one, its two-literal term goes to node 26's row (column 42). The
// three-literal term of y and z is written once, in node 27's row, and both
// connect its column 44.
TEST_F(XlPass, IdenticalTermsShareOneBuriedRowAfterTheBuriedCellsOwn) {
    TestSection s = xlSection();
    output(s, "y", 15, 0, {{{ca, true}, {cb, true}, {cc, true}}, {{ck, true}}});
    output(s, "z", 16, 0, {{{ca, true}, {cb, true}, {cc, true}}, {{cd, false}}});
    const int t = output(s, "t", 25, 0, {{{ca, true}, {cb, false}}});
    s.symbols[size_t(t - 2)].lin = int16_t(inputOf(d, 25));
    output(s, "w", 17, 0, {{{t, true}}, {{cd, true}}});
    writeVc(s);
    ASSERT_EQ(run("j"), 0) << testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{});
    const std::vector<int> f = jedFuses("demo");
    EXPECT_EQ(row(f, 9), connects({42}));
    EXPECT_EQ(row(f, 10), term({{1, true}, {2, false}}));
    EXPECT_EQ(row(f, 11), term({{1, true}, {2, true}, {3, true}}));
    EXPECT_EQ(row(f, 12), unused());
    EXPECT_EQ(row(f, 1), connects({44, 20}));
    EXPECT_EQ(row(f, 2), connects({44, 7}));
    EXPECT_EQ(row(f, 3), connects({40, 6}));  // t read back, d true
}

// Pin 22's pol 6 cell with one term holds it in its own row and takes its
// pol 2 partner's configuration bit; with two terms it connects columns as
// every output does and keeps its own bit.
TEST_F(XlPass, SingleTermOfAPol6CellInItsOwnRow) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<int, bool>>> terms;
        std::string row22, row9;
        const char* fuse900;
    } cases[] = {
        {"one term", {{{ca, true}, {cb, false}}}, term({{1, true}, {2, false}}), unused(), "0"},
        {"two terms", {{{ca, true}, {cb, false}}, {{ck, true}}}, connects({40, 20}), term({{1, true}, {2, false}}),
         "1"},
    };
    for (const Case& cs : cases) {
        TestSection s = xlSection();
        output(s, "y", 22, 0, cs.terms);
        s.symbols.back().lcell = int16_t(cellOf(d, 22, 0, 6));
        writeVc(s);
        ASSERT_EQ(run("j"), 0) << cs.what << testing::PrintToString(messages());
        const std::vector<int> f = jedFuses("demo");
        EXPECT_EQ(row(f, 8), cs.row22) << cs.what;
        EXPECT_EQ(row(f, 9), cs.row9) << cs.what;
        EXPECT_EQ(bits(f, 900, 1), cs.fuse900) << cs.what;
    }
}

// A term of a constant column programs the row it would connect from: all
// 0 when it is never true (a & !a, as pass M leaves it), all 1 when it
// always is, either column in either sense; the pol 6 cell's single term
// in its own row alike. A buried node whose term is never true keeps its
// row of 0s, which reads as a free one: a term y and z share goes to the
// next buried row (node 26's, column 42), not into node 25's.
TEST_F(XlPass, ConstantTermsProgramTheirRow) {
    using Terms = std::vector<std::vector<std::pair<int, bool>>>;
    const std::string always(56, '1');
    struct Case {
        const char* what;
        int pin;
        Terms terms;
        std::vector<std::pair<int, std::string>> rows;  // cell id and its row
    } cases[] = {
        {"never true: the false column", 15, {{{tfColFalse, true}}}, {{1, unused()}}},
        {"never true: the true column complemented", 15, {{{tfColTrue, false}}}, {{1, unused()}}},
        {"always true: the true column", 15, {{{tfColTrue, true}}}, {{1, always}}},
        {"always true: the false column complemented", 15, {{{tfColFalse, false}}}, {{1, always}}},
        {"the pol 6 cell's single term never true", 22, {{{tfColFalse, true}}}, {{8, unused()}}},
        {"the pol 6 cell's single term always true", 22, {{{tfColTrue, true}}}, {{8, always}}},
        {"a buried node never true beside a shared term", 25, {{{tfColFalse, true}}},
         {{9, unused()}, {10, term({{1, true}, {2, true}, {3, true}})}, {11, unused()}, {1, connects({42})},
          {2, connects({42})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSection s = xlSection();
        output(s, "n", c.pin, 0, c.terms);
        if (c.pin == 22) s.symbols.back().lcell = int16_t(cellOf(d, 22, 0, 6));
        if (c.pin == 25) {
            output(s, "y", 15, 0, {{{ca, true}, {cb, true}, {cc, true}}});
            output(s, "z", 16, 0, {{{ca, true}, {cb, true}, {cc, true}}});
        }
        writeVc(s);
        ASSERT_EQ(run("j"), 0) << testing::PrintToString(messages());
        EXPECT_EQ(messages(), Lines{});
        const std::vector<int> f = jedFuses("demo");
        for (const auto& [cid, bits] : c.rows) EXPECT_EQ(row(f, cid), bits) << cid;
    }
}

// Nine different terms of two literals for eight buried rows: the ninth
// has none and its output gets error 6; the failed call leaves no JEDEC file.
TEST_F(XlPass, NoBuriedRowLeftIsTooManyTerms) {
    TestSection s = xlSection();
    const std::vector<std::vector<std::pair<int, bool>>> pairs = {
        {{ca, true}, {cb, true}},   {{ca, true}, {cb, false}}, {{ca, false}, {cb, true}},
        {{ca, false}, {cb, false}}, {{cc, true}, {cd, true}},  {{cc, true}, {cd, false}},
        {{cc, false}, {cd, true}},  {{cc, false}, {cd, false}}, {{ca, true}, {ck, true}}};
    output(s, "y", 15, 0, {pairs.begin(), pairs.begin() + 5});
    output(s, "z", 16, 0, {pairs.begin() + 5, pairs.end()});
    writeVc(s);
    EXPECT_EQ(run("j"), 1);
    EXPECT_EQ(messages(), Lines{"[0006vc] excessive number of product terms:  z"});
    EXPECT_FALSE(fs::exists(dir / "demo.jed"));
}

}  // namespace
