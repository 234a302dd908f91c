// A design on each test device of the routed families (ep324-test and the
// lcc packages of the ep312 and ep324, the v2500b and its lcc package, the
// f7024's connection-bit cells, the PROM-decoded promdec-test) through
// passes A, B, M and C with option j: the rows of its terms, the selector,
// steering and connection-bit fuses or decoded words read back from the
// JEDEC file, and its fuse checksum checked against them.
#include <algorithm>

#include "compile_fixture.h"
#include "jedread.h"

namespace {

// Rows that hold a set of terms in an order the minimizer chooses.
struct TermRows {
    std::vector<uint32_t> rows;
    std::vector<std::string> terms;
};
// Fuses that must read as given.
struct Fixed {
    uint32_t first;
    std::string bits;
};

class FamilyCompile : public TestDeviceCompile {
protected:
    // The JEDEC file of the design: its fuses, whose checksum must match.
    JedFuses jed(const std::string& design, const std::string& name, size_t nfuses) {
        log.clear();
        EXPECT_TRUE(compile(design, "j")) << testing::PrintToString(log);
        EXPECT_EQ(log, std::vector<std::string>{}) << design;
        const JedFuses j = jedReadFuses(readFile(dir / (name + ".jed")));
        EXPECT_EQ(j.fuses.size(), nfuses) << design;
        EXPECT_EQ(j.checksum, j.computed) << design;
        return j;
    }
};

// A row of width fuses holding a term: literal (column pair k, true?)
// connects (0) column 2k when true, 2k + 1 when complemented.
std::string row(int width, std::vector<std::pair<int, bool>> literals) {
    std::string r(size_t(width), '1');
    for (auto [pair, positive] : literals) r[size_t(2 * pair + (positive ? 0 : 1))] = '0';
    return r;
}
// The minterm `code` of five inputs on column pairs 0-4, bit 0 the first.
std::string code5(int width, int code) {
    std::vector<std::pair<int, bool>> l;
    for (int k = 0; k < 5; ++k) l.push_back({k, ((code >> k) & 1) != 0});
    return row(width, l);
}
std::vector<std::string> codes5(int width, std::vector<int> codes) {
    std::vector<std::string> out;
    for (int c : codes) out.push_back(code5(width, c));
    return out;
}
// The minterm of four inputs on the column pairs given.
std::string code4(int width, int code, std::vector<int> pairs) {
    std::vector<std::pair<int, bool>> l;
    for (int k = 0; k < 4; ++k) l.push_back({pairs[size_t(k)], ((code >> k) & 1) != 0});
    return row(width, l);
}

TEST_F(FamilyCompile, EachRoutedTestDeviceFromSourceToJedec) {
    const std::vector<int> v4 = {0, 1, 2, 15};       // v2500b: pins 1, 2, 3, 17
    const std::vector<int> v4lcc = {0, 1, 2, 9};     // v2500blcc: pins 2, 3, 4, 11
    struct Case {
        const char* design;
        const char* jed;
        size_t nfuses;
        int width;
        std::vector<TermRows> terms;
        std::vector<Fixed> fixed;  // rows of 0 are rows no term took
    } cases[] = {
        // pin 6 takes pin 7's first group as its group 0 (selector 47300),
        // then its own two; pin 5 needs 5 and lends nothing; pin 7 keeps
        // its second group
        {"lend324.pld", "lend324", 47472, 120,
         {{{5760, 5880, 6000, 6120, 3840, 3960, 4080, 4200, 4320}, codes5(120, {1, 2, 4, 7, 8, 11, 13, 14, 16})},
          {{1920, 2040, 2160, 2280, 2400}, codes5(120, {19, 21, 22, 25, 26})},
          {{6240, 6360}, codes5(120, {28, 31})}},
         {{47289, "0101"}, {47297, "0100"}, {47305, "1101"},
          {4440, std::string(120, '0')}, {2520, std::string(120, '0')}, {6480, std::string(120, '0')}}},
        // the lcc table's entry 0 (pin 13) borrows entry 1's (pin 17) second group
        {"lcc312.pld", "lcc312", 13696, 68,
         {{{0, 68, 136, 204, 272, 340, 408, 476, 1360, 1428, 1496},
           codes5(68, {1, 2, 4, 7, 8, 11, 13, 14, 16, 19, 21})},
          {{1088, 1156, 1224}, codes5(68, {22, 25, 26})}},
         {{13601, "0001"}, {13609, "0111"}, {1564, std::string(68, '0')}, {1292, std::string(68, '0')}}},
        // lcc pin 5 is entry 0, lcc pin 13 entry 6: each uses its first group
        {"lcc324.pld", "lcc324", 47472, 120,
         {{{0, 120, 240}, {row(120, {{0, true}, {1, true}}), row(120, {{2, true}, {3, false}}), row(120, {{4, true}})}},
          {{11520}, {row(120, {{0, true}, {4, false}})}}},
         {{47281, "0101"}, {47329, "0101"}, {360, std::string(120, '0')}}},
        // six terms and a partner in use: fuse F of entry 0 (71742); nothing
        // registered on pin 4 sets its fuse C (71646), the register on pin 5
        // leaves entry 1's (71642) alone
        {"steer.pld", "steer", 71748, 80,
         {{{0, 80, 160, 240, 320, 400},
           {code4(80, 1, v4), code4(80, 2, v4), code4(80, 4, v4), code4(80, 7, v4), code4(80, 8, v4),
            code4(80, 11, v4)}},
          {{30720}, {row(80, {{0, true}, {1, true}})}},
          {{1280, 1360}, {row(80, {{0, true}}), row(80, {{2, true}})}}},
         {{71645, "01"}, {71742, "1"}, {71642, "0"}, {71638, "1"}}},
        {"steerlcc.pld", "steerlcc", 71748, 80,
         {{{0, 80, 160, 240, 320, 400},
           {code4(80, 1, v4lcc), code4(80, 2, v4lcc), code4(80, 4, v4lcc), code4(80, 7, v4lcc),
            code4(80, 8, v4lcc), code4(80, 11, v4lcc)}},
          {{30720}, {row(80, {{0, true}, {1, false}})}}},
         {{71645, "01"}, {71742, "1"}}},
        // f7024: cells of 8 rows of 22 from 176 x cell; column pairs 0-3 are
        // pins 13, 14, 15 and node 69's feedback. Each cell's three
        // connection bits (from 13000 + 10 x cell) hold its record's value.
        {"connect.pld", "connect", 13784, 22,
         {{{0}, {row(22, {{0, true}})}},
          {{176}, {row(22, {{1, false}})}},
          {{352}, {row(22, {{0, true}, {1, true}})}},
          {{528}, {row(22, {{1, true}})}},
          {{704}, {row(22, {{2, true}})}},
          {{880, 902}, {row(22, {{0, true}}), row(22, {{3, true}})}},
          {{1056}, {row(22, {{0, true}})}},
          {{1232}, {row(22, {{1, false}})}}},
         {{13000, "100"}, {13010, "011"}, {13020, "110"}, {13030, "001"}, {13040, "110"}, {13050, "000"},
          {13060, "111"}, {13070, "011"}, {13776, "1000"}, {13780, "1000"},
          {22, std::string(22, '0')}, {924, std::string(22, '0')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        const JedFuses j = jed(c.design, c.jed, c.nfuses);
        for (const TermRows& t : c.terms) {
            std::vector<std::string> found;
            for (uint32_t r : t.rows) found.push_back(j.bits(r, uint32_t(c.width)));
            std::vector<std::string> want = t.terms;
            std::sort(found.begin(), found.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(found, want) << "rows from " << t.rows.front();
        }
        for (const Fixed& f : c.fixed) EXPECT_EQ(j.bits(f.first, uint32_t(f.bits.size())), f.bits) << f.first;
    }
}

// Word bit k of address a is fuse 21 a + k: the decoded selects, and the
// constant one at every address.
TEST_F(FamilyCompile, PromDecodedSelectsFromSourceToJedec) {
    const JedFuses j = jed("promdec.pld", "promdec", 2688);
    for (int a = 0; a < 128; ++a) {
        const std::string want = std::string(1, char('0' + (a & 1))) + char('0' + (a >= 64)) + char('0' + (a < 16)) +
                                 "1" + std::string(17, '0');
        EXPECT_EQ(j.bits(uint32_t(21 * a), 21), want) << a;
    }
}

}  // namespace
