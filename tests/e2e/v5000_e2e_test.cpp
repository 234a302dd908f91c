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

// quadrants.pld's columns: a 0, b 2, c 4, d 6 (true senses), f 16, far
// 44, e 68; g0 80 and g1 82 are on global rows only. The term cells of
// pins 4, 6 and 7 start at fuses 0, 1472 and 2208, node 69's at 5152.
// Constant terms fill the row they take: never true (a & !a) all 0, always
// true all 1.
TEST_F(Compile, V5000OutputsTakeTheRowsOfTheirModes) {
    libPath = VORN_TEST_LIBRARY_PATH;
    std::vector<int> every(184);
    for (int k = 0; k < 184; ++k) every[size_t(k)] = k;
    const std::string constants =
        "Name v5cst; Partno V5K-CST; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn;\n"
        "Assembly Test board; Location U7;\nDevice v5000;\n"
        "PIN [1, 2] = [a, b];\nPIN 4 = y; PIN 6 = n;\nPINNODE 69 = u;\n"
        "y = a & !a;\nn = a # !a;\nu = a & !a;\n";
    struct Case {
        const char* what;
        std::string source;
        const char* jed;
        std::vector<std::string> log;
        std::vector<Row> rows;
        uint32_t word0;  // i of the record 8 + i whose word is 0 (a mode 3), or none
    } cases[] = {
        {"quadrants.pld", readFile(std::string(E2E_DESIGNS) + "/quadrants.pld"), "quads.jed",
         // pin 21 of quadrant 1 reads pin 38 of quadrant 2 on a local column
         {"warning:  z.  far. in different quadrant"},
         {
             // q, registered, 1 global and 3 local terms: mode 1, the local rows
             // from 240 before the record's first local fuse 95920
             {0, 184, {80, 82}}, {95680, 80, {0, 2}}, {95760, 80, {4, 6}}, {95840, 80, {16, 68}},
             // r, registered, 2 global and 3 local: mode 3 from 97520 - 240
             {1472, 184, {0, 80}}, {1656, 184, {2, 82}}, {97280, 80, {4, 6}}, {97360, 80, {68}}, {97440, 80, {16}},
             // y, combinational: mode 0 as delivered, globals from the second row
             {2392, 184, {0, 80}}, {2576, 184, {2, 82}}, {98320, 80, {4, 6}}, {98400, 80, {68}}, {98480, 80, {16}},
             // z, quadrant 1
             {107920, 80, {0, 44}},
         },
         2},
        {"constant terms", constants, "v5cst.jed", {},
         {
             {95920, 80, every},  // y = a & !a: the first local row as delivered
             {97520, 80, {}},     // n = a # !a
             {5152, 184, every},  // u = a & !a: node 69's one global row
         },
         ~0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        ASSERT_TRUE(compileText(c.source, "j")) << testing::PrintToString(log);
        EXPECT_EQ(log, c.log);
        const JedFuses j = jedReadFuses(readFile(dir / c.jed));
        ASSERT_EQ(j.fuses.size(), 163086u);
        EXPECT_EQ(j.checksum, j.computed);
        std::vector<int> expected(163086, 0);
        for (const Row& r : c.rows) {
            for (int i = 0; i < r.width; ++i) expected[r.first + uint32_t(i)] = 1;
            for (int col : r.connected) expected[r.first + uint32_t(col)] = 0;
        }
        // the configuration pairs of records 8-59 (pins 4 to 65): word 2 as
        // delivered, 0 for a mode 3; the last pair's second fuse is past the map
        for (uint32_t i = 0; i < 52; ++i) {
            const uint32_t f = 162624 + 9 * i;
            if (i != c.word0 && f + 3 < expected.size()) expected[f + 3] = 1;
        }
        for (size_t n = 0; n < expected.size(); ++n) ASSERT_EQ(j.fuses[n], expected[n]) << "fuse " << n;
    }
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
