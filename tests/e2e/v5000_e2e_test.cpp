// A design on the v5000 test device through passes A, B, M and C with
// option j: every fuse of its JEDEC file against the rows each output was
// given (local rows of 80 fuses, global rows of 184 from its term cell),
// the configuration pairs of records 8-59, and the quadrant line.
#include "compile_fixture.h"
#include "jedread.h"

namespace {

// A row: its first fuse, its width and the columns it connects (0).
struct Row {
    uint32_t first;
    int width;
    std::vector<int> connected;
};

// Columns: a 0, b 2, c 4, d 6 (true senses), f 16, far 44, e 68; g0 80 and
// g1 82 are on global rows only. The term cells of pins 4, 6 and 7 start
// at fuses 0, 1472 and 2208.
TEST_F(Compile, V5000OutputsTakeTheRowsOfTheirModes) {
    libPath = VORN_TEST_LIBRARY_PATH;
    ASSERT_TRUE(compile("quadrants.pld", "j")) << testing::PrintToString(log);
    // pin 21 of quadrant 1 reads pin 38 of quadrant 2 on a local column
    EXPECT_EQ(log, std::vector<std::string>{"warning:  z.  far. in different quadrant"});
    const JedFuses j = jedReadFuses(readFile(dir / "quads.jed"));
    ASSERT_EQ(j.fuses.size(), 163086u);
    EXPECT_EQ(j.checksum, j.computed);

    const Row rows[] = {
        // q, registered, 1 global and 3 local terms: mode 1, the local rows
        // from 240 before the record's first local fuse 95920
        {0, 184, {80, 82}}, {95680, 80, {0, 2}}, {95760, 80, {4, 6}}, {95840, 80, {16, 68}},
        // r, registered, 2 global and 3 local: mode 3 from 97520 - 240
        {1472, 184, {0, 80}}, {1656, 184, {2, 82}}, {97280, 80, {4, 6}}, {97360, 80, {68}}, {97440, 80, {16}},
        // y, combinational: mode 0 as delivered, globals from the second row
        {2392, 184, {0, 80}}, {2576, 184, {2, 82}}, {98320, 80, {4, 6}}, {98400, 80, {68}}, {98480, 80, {16}},
        // z, quadrant 1
        {107920, 80, {0, 44}},
    };
    std::vector<int> expected(163086, 0);
    for (const Row& r : rows) {
        for (int i = 0; i < r.width; ++i) expected[r.first + uint32_t(i)] = 1;
        for (int c : r.connected) expected[r.first + uint32_t(c)] = 0;
    }
    // the configuration pairs of records 8-59 (pins 4 to 65): word 2 as
    // delivered, 0 for r's mode 3; the last pair's second fuse is past the map
    for (uint32_t i = 0; i < 52; ++i) {
        const uint32_t f = 162624 + 9 * i;
        if (i != 2 && f + 3 < expected.size()) expected[f + 3] = 1;
    }
    for (size_t n = 0; n < expected.size(); ++n) ASSERT_EQ(j.fuses[n], expected[n]) << "fuse " << n;
}

}  // namespace

// The documentation file of the same design with the fuse plot (option f):
// the four-sided diagram of its 68 pins, 17 a side at a spacing of 2, the
// design's signals, ground and supply at their pins.
TEST_F(Compile, V5000ChipDiagramHasFourSides) {
    libPath = VORN_TEST_LIBRARY_PATH;
    ASSERT_TRUE(compile("quadrants.pld", "jf")) << testing::PrintToString(log);
    const std::string doc = readFile(dir / "design.doc");
    const size_t at = doc.rfind('\f');
    ASSERT_NE(at, std::string::npos) << doc;
    EXPECT_EQ(doc.substr(at), readFile(std::string(E2E_EXPECTED) + "/quadrants_chip.txt"));
}
