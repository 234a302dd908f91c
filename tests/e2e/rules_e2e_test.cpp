// Rules of passes B and C that only a whole compile from source shows: the
// polarity decision of a NOT at the root and the DeMorgan flip on a cell of
// programmable polarity, judged by jedutil's decoded rows; an output that
// its device cannot feed back, read in another equation; the fitter PLA of
// a design with declarations on the device-independent target.
#include <filesystem>
#include <string>

#include "compile_fixture.h"
#include "jedutil.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

TEST_F(Compile, PolarityOfACellThatInvertsAsJedutilDecodesIt) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    struct Case {
        const char* design;
        const char* equations;
    } cases[] = {
        // the NOT goes to the cell: one row a & b, the output inverted
        {"polnot.pld", "/o23 = i2 & i3\no23.oe = vcc\n"},
        // DeMorgan 1: the complement /a + /b in the array, inverted again
        {"polflip.pld", "/o23 = /i2 +\n/i3\no23.oe = vcc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        log.clear();
        ASSERT_TRUE(compile(c.design, "j")) << testing::PrintToString(log);
        const std::string jed = (dir / (fs::path(c.design).stem().string() + ".jed")).string();
        const JedutilView v = jedutilView(jed, "PAL22V10");
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.err, "");
        EXPECT_EQ(jedutilEquations(v.out), c.equations) << v.out;
    }
}

TEST_F(Compile, AnOutputTheDeviceCannotFeedBackIsNoInput) {
    // The fb16l8 is the p16l8 with feedback allowed only from registered
    // cells: the same design compiles for the p16l8.
    libPath = VORN_TEST_LIBRARY_PATH;
    EXPECT_FALSE(compile("nofeed.pld", "j"));
    EXPECT_EQ(log, (std::vector<std::string>{"[0014vb] pin/node 18 invalid input:  y"}));
    std::string text = readFile(std::string(E2E_DESIGNS) + "/nofeed.pld");
    text.replace(text.find("fb16l8"), 6, "p16l8");
    log.clear();
    EXPECT_TRUE(compileText(text, "j")) << testing::PrintToString(log);
}

TEST_F(Compile, FitterPlaOfADesignWithDeclarations) {
    fs::copy_file(DECLARE_DEF, dir / "declare.def");
    ASSERT_TRUE(compile("fitdecl.pld", "b")) << testing::PrintToString(log);
    // After the head's creation date.
    std::string pla = lfLines(readFile(dir / "design.pla"));
    const size_t created = pla.find("# Created");
    ASSERT_NE(created, std::string::npos) << pla;
    pla.erase(created, pla.find('\n', created) + 1 - created);
    const fs::path expected = fs::path(E2E_EXPECTED) / "fitdecl.pla";
    if (std::getenv("VORN_WRITE_EXPECTED")) writeFile(expected, pla);
    EXPECT_EQ(pla, readFile(expected));
}

}  // namespace
