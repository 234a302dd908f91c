// A design on the max5 test device compiled by passes A, B, M and C with
// option j: its output of four terms on a macrocell of three takes an
// expander row from the pool, and the POF file's array holds that row.
#include <algorithm>

#include "compile_fixture.h"
#include "pofread.h"

namespace {

TEST_F(Compile, Max5OutputOfFourTermsUsesAnExpanderRowInThePof) {
    libPath = VORN_TEST_LIBRARY_FILE;
    ASSERT_TRUE(compile("max5wide.pld", "j")) << testing::PrintToString(log);
    EXPECT_EQ(log, std::vector<std::string>{});
    const std::string text = readFile(dir / "design.pof");
    PofFile pof;
    ASSERT_TRUE(readPof(std::vector<uint8_t>(text.begin(), text.end()), pof));
    ASSERT_EQ(pof.packets.size(), 12u);
    const std::vector<uint8_t>& array = pof.packets[4].data;  // columns 0-127
    // Row r of the macrocell in group q, bit b: byte (4r + q) x 128 + x.
    // y on pin 29 is macrocell 0 (group 0, bit 64): its rows 0-2 hold three
    // terms. The fourth goes to the pool's first row, row 7 of macrocell 1
    // (group 2, bit 4); row 8 stays free. A programmed row is cut (1) but
    // at the true columns of its two inputs.
    auto bit = [&](int r, int q, int x, uint8_t b) { return (array.at(12 + size_t((4 * r + q) * 128 + x)) & b) != 0; };
    auto row = [&](int r, int q, uint8_t b) {
        std::string s;
        for (int x = 0; x < 16; ++x) s += bit(r, q, x, b) ? '1' : '0';
        return s;
    };
    // columns: a 0/1, b 2/3, c 4/5, d 6/7, e 8/9, f 10/11, g 12/13, h 14/15
    std::vector<std::string> terms = {row(0, 0, 64), row(1, 0, 64), row(2, 0, 64), row(7, 2, 4)};
    std::sort(terms.begin(), terms.end());
    EXPECT_EQ(terms, (std::vector<std::string>{"0101111111111111", "1111010111111111", "1111111101011111",
                                               "1111111111110101"}));
    EXPECT_EQ(row(8, 2, 4), "0000000000000000");
    EXPECT_EQ(row(3, 0, 64), "0000000000000000");
    // the CRC of every byte before its packet
    EXPECT_EQ(le(pof.packets[11].data, 0, 2), crcX25(reinterpret_cast<const uint8_t*>(text.data()), pof.packets[11].at));
}

}  // namespace
