// Designs on the test devices of the routed families through passes A, B,
// M and C with option j: the JEDEC rows and selectors read back, and the
// fuse checksum checked against them.
#include "compile_fixture.h"
#include "jedread.h"

namespace {

namespace fs = std::filesystem;

class RoutedCompile : public TestDeviceCompile {};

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

// On the xl78c800 the outputs' rows connect columns. In shared.pld y and z
// connect the buried row of node 27 (column 44) that holds a & b & c once,
// k and !d their own columns; node 25 keeps its row and builds a & !b in
// node 26's (column 42), and w reads it back on column 40. Constant terms
// fill their rows: never true (a & !a) all 0, always true all 1; node 25,
// never true, keeps its row of 0s, and the term y and z share goes to
// node 26's row.
TEST_F(RoutedCompile, Xl78c800OutputsShareABuriedRow) {
    auto connects = [](std::vector<int> columns) {
        std::string r(56, '1');
        for (int c : columns) r[size_t(c)] = '0';
        return r;
    };
    const std::string never(56, '0'), always(56, '1');
    const std::string constants =
        "Name cst; Partno XL-CST; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn;\n"
        "Assembly Test board; Location U11;\nDevice xl78c800;\n"
        "PIN [1..4] = [a, b, c, d];\nPIN 15 = y; PIN 16 = z; PIN 17 = n; PIN 18 = e;\nPINNODE 25 = u;\n"
        "u = a & !a;\ny = a & b & c;\nz = a & b & c # !d;\nn = a & !a;\ne = a # !a;\n";
    struct Case {
        const char* what;
        std::string source;
        const char* jed;
        std::vector<std::pair<uint32_t, std::string>> rows;  // first fuse and the row
    } cases[] = {
        {"shared.pld", readFile(std::string(E2E_DESIGNS) + "/shared.pld"), "shared.jed",
         {
             {0, connects({20, 44})},               // y
             {56, connects({7, 44})},               // z
             {112, connects({6, 40})},              // w
             {448, connects({42})},                 // t
             {504, "1001" + std::string(52, '1')},  // a & !b
             {560, "101010" + std::string(50, '1')},  // a & b & c
             {616, never},                          // node 28: free
         }},
        {"constant terms", constants, "cst.jed",
         {
             {0, connects({42})},                     // y
             {56, connects({7, 42})},                 // z
             {112, never},                            // n = a & !a
             {168, always},                           // e = a # !a
             {448, never},                            // u = a & !a
             {504, "101010" + std::string(50, '1')},  // a & b & c
             {560, never},                            // node 27: free
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        ASSERT_TRUE(compileText(c.source, "j")) << testing::PrintToString(log);
        EXPECT_EQ(log, std::vector<std::string>{});
        const JedFuses j = jedReadFuses(readFile(dir / c.jed));
        ASSERT_EQ(j.fuses.size(), 904u);
        EXPECT_EQ(j.checksum, j.computed);
        for (const auto& [first, bits] : c.rows) EXPECT_EQ(j.bits(first, 56), bits) << first;
    }
}

}  // namespace
