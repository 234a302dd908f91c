// Rules of passes B and C that only a whole compile from source shows: the
// polarity decision of a NOT at the root and the DeMorgan flip on cells of
// programmable polarity, combinational and registered, judged by jedutil's
// decoded rows; outputs read in another equation on a device that feeds
// back only one cell type; the fitter PLA of a design with declarations on
// the device-independent target.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
        // both on registers, pins 21 and 22
        {"polreg.pld", "/rf21 := /i2 +\n/i3\nrf21.oe = vcc\n/rf22 := i2 & i3\nrf22.oe = vcc\n"},
        // DeMorgan 1 over a NOT at the root: the product under the NOT in
        // the array and the cell's polarity as without the level, so that
        // each pin reads the equation (14 and 16 active low, 15 and 17 high)
        {"polnotdm.pld", "rf14 := i2 & i3\nrf14.oe = vcc\n/rf15 := i2 & i3\nrf15.oe = vcc\n"
                         "o16 = i2 & i3\no16.oe = vcc\n/o17 = i2 & i3\no17.oe = vcc\n"},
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

// The fb16l8 and the fb22v10 are the p16l8 and the p22v10 with feedback
// allowed only from registered cells: a combinational output read in another
// equation is no input, a register is; on the base part both compile.
TEST_F(Compile, OnlyTheCellTypeTheDeviceAllowsFeedsBack) {
    libPath = VORN_TEST_LIBRARY_PATH;
    struct Case {
        const char* design;
        const char* device;
        const char* base;
        std::vector<std::string> log;  // none: it compiles
    } cases[] = {
        {"nofeed.pld", "fb16l8", "p16l8", {"[0014vb] pin/node 18 invalid input:  y"}},
        {"feedreg.pld", "fb22v10", "p22v10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        log.clear();
        EXPECT_EQ(compile(c.design, "j"), c.log.empty());
        EXPECT_EQ(log, c.log);
        std::string text = readFile(std::string(E2E_DESIGNS) + "/" + c.design);
        text.replace(text.find(std::string("Device   ") + c.device), 9 + std::strlen(c.device),
                     std::string("Device   ") + c.base);
        log.clear();
        EXPECT_TRUE(compileText(text, "j")) << testing::PrintToString(log);
    }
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
