// Berkeley PLA files of designs on the bundled parts, compiled by passes A,
// B, M and C with option b, judged by berkeley-abc: each must be the same
// function as a PLA written by hand from the design's equations over the
// same columns.
#include <string>

#include "abccheck.h"
#include "compile_fixture.h"

namespace {

TEST_F(Compile, BerkeleyPlaIsTheDesignsFunction) {
    if (!abcPresent()) GTEST_SKIP() << "berkeley-abc not found";
    for (const char* design : {"decoder", "shifter", "counter"}) {
        SCOPED_TRACE(design);
        log.clear();
        ASSERT_TRUE(compile(std::string(design) + ".pld", "b")) << testing::PrintToString(log);
        const std::string pla = (dir / "design.pla").string();
        const std::string expected = std::string(E2E_EXPECTED) + "/" + design + ".pla";
        const std::string verdict = abcCompare(pla, expected);
        EXPECT_NE(verdict.find("Networks are equivalent"), std::string::npos) << verdict << readFile(pla);
    }
}

}  // namespace
