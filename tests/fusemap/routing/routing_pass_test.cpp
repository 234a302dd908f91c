// The family routing through vornc3's entry on hand-built VC files for the
// test devices of the routed families: ep312 term lending and group
// selection, the v2500b steering fuses, the tables as delivered in every
// section and call, the connection bits, and PROM-decoded outputs. The
// fuses are read back from the JEDEC file, whose fuse checksum is checked.
#include "routed_fixture.h"

namespace {

class RoutingPass : public RoutedPass {};

// Distinct terms over four inputs (columns 2-5): the minterm m.
std::vector<std::vector<std::pair<int, bool>>> minterms(int count, int first = 0) {
    std::vector<std::vector<std::pair<int, bool>>> t;
    for (int m = first; m < first + count; ++m)
        t.push_back({{2, (m & 1) != 0}, {3, (m & 2) != 0}, {4, (m & 4) != 0}, {5, (m & 8) != 0}});
    return t;
}

// The row of the minterm m on a 68-column ep312 row: the inputs on pins 1,
// 3, 4, 5 are columns 0-7, a true literal connects (0) its even column.
std::string ep312Row(int m) {
    std::string r(68, '1');
    for (int k = 0; k < 4; ++k) r[size_t(2 * k + ((m >> k) & 1 ? 0 : 1))] = '0';
    return r;
}

TEST_F(RoutingPass, Ep312OutputBorrowsItsNeighboursGroups) {
    struct Case {
        const char* what;
        int pin14Terms;
        std::vector<uint32_t> pin11Rows;  // the rows of its 11 terms, in order
        const char* pin11Selectors;       // 13601-13604
        std::vector<uint32_t> pin14Rows;
        const char* pin14Selectors;       // 13609-13612
    } cases[] = {
        // pin 14 (neighbour A) keeps 4 of its 8 terms: its group 2 (row 1360)
        // becomes pin 11's group 3
        {"from neighbour A", 3, {0, 68, 136, 204, 272, 340, 408, 476, 1360, 1428, 1496}, "0001",
         {1088, 1156, 1224}, "0111"},
        // pin 14 needs 5: neighbour B (pin 18) lends its group 1 (row 5440)
        // as pin 11's group 0
        {"from neighbour B", 5, {5440, 5508, 5576, 5644, 0, 68, 136, 204, 272, 340, 408}, "0100",
         {1088, 1156, 1224, 1292, 1360}, "0101"},
    };
    for (const Case& c : cases) {
        TestSection s = section("ep312-test", {1, 3, 4, 5});
        output(s, "y11", 11, 0, minterms(11));
        output(s, "y14", 14, 0, minterms(c.pin14Terms, 11));
        writeVc(s);
        ASSERT_EQ(run("j"), 0) << c.what << testing::PrintToString(messages());
        EXPECT_EQ(messages(), Lines{}) << c.what;
        const std::vector<int> f = jedFuses("demo");
        for (size_t t = 0; t < c.pin11Rows.size(); ++t)
            EXPECT_EQ(bits(f, c.pin11Rows[t], 68), ep312Row(int(t))) << c.what << " pin 11 term " << t;
        for (size_t t = 0; t < c.pin14Rows.size(); ++t)
            EXPECT_EQ(bits(f, c.pin14Rows[t], 68), ep312Row(int(11 + t))) << c.what << " pin 14 term " << t;
        EXPECT_EQ(bits(f, 13601, 4), c.pin11Selectors) << c.what;
        EXPECT_EQ(bits(f, 13609, 4), c.pin14Selectors) << c.what;
    }
}

// 9 terms on pin 11 while pin 14 needs 5: pin 18 lends while its own
// terms fit in the 4 it keeps; needing 5 itself, it cannot, and the 8 rows
// of pin 11 are the limit.
TEST_F(RoutingPass, Ep312OverItsSharedCapacityIsTheTermLimit) {
    for (int pin18Terms : {4, 5}) {
        TestSection s = section("ep312-test", {1, 3, 4, 5});
        output(s, "y11", 11, 0, minterms(9));
        output(s, "y14", 14, 0, minterms(5, 9));
        output(s, "y18", 18, 0, minterms(pin18Terms));
        writeVc(s);
        fs::remove(dir / "demo.jed");
        if (pin18Terms == 4) {
            EXPECT_EQ(run("j"), 0) << testing::PrintToString(messages());
            continue;
        }
        EXPECT_EQ(run("j"), 1);
        EXPECT_EQ(messages(), Lines{"[0006vc] excessive number of product terms:  y11: 9 terms, its cell takes 8 at most"});
        EXPECT_FALSE(fs::exists(dir / "demo.jed"));
    }
}

// One call, two sections: the lcc package's loans and renumbering do not
// reach the next section, which finds pin 11 with its groups as delivered.
TEST_F(RoutingPass, EverySectionStartsFromTheDeliveredTable) {
    TestSection lcc = section("ep312lcc", {2, 4, 5, 6}, "lcc");
    output(lcc, "y13", 13, 0, minterms(11));  // entry 0 of the lcc table
    output(lcc, "y17", 17, 0, minterms(3, 11));
    TestSection dip = section("ep312-test", {1, 3, 4, 5}, "dip");
    output(dip, "y11", 11, 0, minterms(3));
    writeVc({lcc, dip});
    ASSERT_EQ(run("j"), 0) << testing::PrintToString(messages());
    const std::vector<int> first = jedFuses("lcc"), second = jedFuses("dip");
    EXPECT_EQ(bits(first, 13601, 4), "0001");
    EXPECT_EQ(bits(first, 1360, 68), ep312Row(8));  // y17's group 2, lent
    EXPECT_EQ(bits(second, 13601, 4), "0101");  // groups 1 and 2 of its own, 0 and 3 empty
    EXPECT_EQ(bits(second, 0, 68), ep312Row(0));
}

TEST_F(RoutingPass, V2500bSteeringFuses) {
    struct Case {
        const char* what;
        int terms;
        uint16_t extcode;  // of the output on pin 4
        bool partner;      // an output on node 41
        const char* bcf;   // fuses 71645 (B), 71646 (C), 71742 (F)
    } cases[] = {
        {"6 terms with a partner", 6, 0, true, "011"},
        {"3 terms with a partner", 3, 0, true, "010"},
        {"9 terms with a partner", 9, 0, true, "110"},
        {"6 terms alone", 6, 0, false, "010"},
        {"registered with a partner", 2, 1, true, "100"},
    };
    for (const Case& c : cases) {
        TestSection s = section("v2500b", {1, 2, 3, 17});
        output(s, "y", 4, c.extcode ? 1 : 0, minterms(c.terms), c.extcode);
        if (c.partner) output(s, "n", 41, 0, {{{2, true}}});
        writeVc(s);
        ASSERT_EQ(run("j"), 0) << c.what << testing::PrintToString(messages());
        const std::vector<int> f = jedFuses("demo");
        EXPECT_EQ(bits(f, 71645, 2) + bits(f, 71742, 1), c.bcf) << c.what;
        EXPECT_EQ(bits(f, 71642, 1), "1") << c.what;  // pin 5: nothing registered there
    }
}

// The second call of the loaded library finds the v2500b's own pins after
// a call for the lcc package.
TEST_F(RoutingPass, V2500bAfterItsLccPackageInTheNextCall) {
    for (auto [dev, pin, node] : {std::tuple{"v2500blcc", 5, 45}, {"v2500b", 4, 41}}) {
        TestSection s = section(dev, dev == std::string("v2500b") ? std::vector<int>{1, 2, 3, 17} : std::vector<int>{2, 3, 4, 11});
        output(s, "y", pin, 0, minterms(6));
        output(s, "n", node, 0, {{{2, true}}});
        writeVc(s);
        ASSERT_EQ(run("j"), 0) << dev << testing::PrintToString(messages());
        EXPECT_EQ(bits(jedFuses("demo"), 71742, 1), "1") << dev;
    }
}

// Word bit k of address a is fuse 21 a + k.
TEST_F(RoutingPass, PromDecodedOutputsSetTheWordsTheirTermsSelect) {
    TestSection s = section("promdec-test", {1, 2, 3, 4, 5, 6, 7});
    output(s, "odd", 10, 0, {{{2, true}}});                  // address bit 0 set
    output(s, "all", 11, 0, {{{tfColTrue, true}}});          // every address
    output(s, "lowodd", 12, 0, {{{2, true}, {8, false}}});   // bit 0 set, bit 6 clear
    output(s, "none", 13, 0, {{{tfColFalse, true}}});        // never true
    output(s, "pair", 14, 0, {{{3, true}, {4, true}}, {{7, true}}});  // bits 1 and 2, or bit 5
    writeVc(s);
    ASSERT_EQ(run("j"), 0) << testing::PrintToString(messages());
    const std::vector<int> f = jedFuses("demo");
    ASSERT_EQ(f.size(), 2688u);
    for (int a = 0; a < 128; ++a) {
        EXPECT_EQ(f[size_t(21 * a)], a & 1) << a;
        EXPECT_EQ(f[size_t(21 * a + 1)], 1) << a;
        EXPECT_EQ(f[size_t(21 * a + 2)], (a & 1) && !(a & 64)) << a;
        EXPECT_EQ(f[size_t(21 * a + 3)], 0) << a;
        EXPECT_EQ(f[size_t(21 * a + 4)], (a & 6) == 6 || (a & 32)) << a;
        EXPECT_EQ(f[size_t(21 * a + 5)], 0) << a;
    }
}

// The bits take the value of the record joining the cell to its first
// literal's source; the f7024's nodes 69-72 add fuse 13776 or 13780.
TEST_F(RoutingPass, ConnectionBitsFollowTheFirstLiteral) {
    struct Case {
        const char* what;
        int pin;
        int type;
        std::vector<std::pair<int, bool>> literals;  // columns: 2 pin 13, 3 pin 14
        uint32_t cbfuse;
        const char* bits;
    } cases[] = {
        {"node below 71 from pin 13", 69, '*', {{2, true}}, 13000, "100"},
        {"node above 71 from pin 13", 71, '*', {{2, true}}, 13020, "110"},
        {"node from pin 14", 70, '*', {{3, true}}, 13010, "001"},
        {"'+' from pin 14 complemented", 20, '+', {{3, false}}, 13040, "101"},
        {"the first column decides", 20, '+', {{3, false}, {2, true}}, 13040, "010"},
        {"',' from pin 14 complemented", 23, ',', {{3, false}}, 13070, "011"},
        {"';' joins nothing", 21, ';', {{2, true}}, 13050, "000"},
        {"enable joined to itself", 22, 2, {{2, true}}, 13060, "111"},
    };
    for (const Case& c : cases) {
        TestSection s = section("f7024", {13, 14});
        output(s, "o", c.pin, c.type, {c.literals});
        writeVc(s);
        ASSERT_EQ(run("j"), 0) << c.what << testing::PrintToString(messages());
        const std::vector<int> f = jedFuses("demo");
        EXPECT_EQ(bits(f, c.cbfuse, 3), c.bits) << c.what;
        const bool fromPin13 = c.literals[0].first == 2 && c.type == '*';
        EXPECT_EQ(bits(f, 13776, 1), fromPin13 && c.pin < 71 ? "1" : "0") << c.what;
        EXPECT_EQ(bits(f, 13780, 1), fromPin13 && c.pin >= 71 ? "1" : "0") << c.what;
    }
}

}  // namespace
