// Designs on the test devices of the routed families through passes A, B,
// M and C with option j: the JEDEC rows and selectors read back, and the
// fuse checksum checked against them.
#include "compile_fixture.h"
#include "jedread.h"

namespace {

namespace fs = std::filesystem;

class RoutedCompile : public Compile {
protected:
    void SetUp() override {
        Compile::SetUp();
        libPath = VORN_TEST_LIBRARY_PATH;
    }
};

// Pin 11 needs 11 rows of its 8: pin 14 (3 terms) lends its second group,
// rows 1360-1563; the selectors of pin 11 take groups 1, 2 and 3 and blow
// group 0, those of pin 14 keep group 1 only.
TEST_F(RoutedCompile, Ep312OutputBorrowsFromItsNeighbour) {
    ASSERT_TRUE(compile("wide.pld", "j")) << testing::PrintToString(log);
    const JedFuses j = jedReadFuses(readFile(dir / "wide.jed"));
    ASSERT_EQ(j.fuses.size(), 13696u);
    EXPECT_EQ(j.checksum, j.computed);
    EXPECT_EQ(j.bits(13601, 4), "0001");
    EXPECT_EQ(j.bits(13609, 4), "0111");
    // every row of pin 11's three groups holds a term of five literals (ten
    // columns: a, b, c, d, e on columns 0-9, one of each pair connected);
    // the rows after them and the rest of pin 14's block are untouched
    auto term = [&](uint32_t row) {
        const std::string r = j.bits(row, 68);
        int connected = 0;
        for (int k = 0; k < 5; ++k) connected += (r[size_t(2 * k)] == '0') + (r[size_t(2 * k + 1)] == '0');
        return connected == 5 && r.substr(10) == std::string(58, '1');
    };
    for (uint32_t row : {0u, 68u, 136u, 204u, 272u, 340u, 408u, 476u, 1360u, 1428u, 1496u})
        EXPECT_TRUE(term(row)) << row << " " << j.bits(row, 68);
    for (uint32_t row : {1088u, 1156u, 1224u}) EXPECT_TRUE(term(row)) << row;
    EXPECT_EQ(j.bits(1564, 68), std::string(68, '0'));
    EXPECT_EQ(j.bits(1292, 68), std::string(68, '0'));
}

}  // namespace
