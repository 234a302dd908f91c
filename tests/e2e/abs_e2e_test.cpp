// The absolute file after passes A, B, M and C with option a, printed as
// tfdump prints it and compared with expected files: an OR-term chain of
// two equations, two design blocks, a FIELD, a design without equations
// and a device-independent target; and no file after the term-limit error.
#include <regex>

#include "compile_fixture.h"
#include "termframe.h"

namespace {

namespace fs = std::filesystem;

class AbsCompile : public TestDeviceCompile {
protected:
    // The device's place in the test library is masked: it moves whenever a
    // device is added there.
    std::string dump(const std::string& name) const {
        TfContents c;
        std::string error;
        EXPECT_TRUE(tfReadPath((dir / name).string(), &c, &error)) << error;
        return std::regex_replace(tfFormatText(c), std::regex("size=[0-9]+ offset=[0-9]+"), "size=* offset=*");
    }
};

TEST_F(AbsCompile, DesignsAsTheSimulatorReadsThem) {
    struct Case {
        const char* design;
        const char* expected;
        const char* what;
    } cases[] = {
        // x with 3 terms and y with 2 on the one array of a PLA: one frame
        // of 5 terms, x's first
        {"chain.pld", "abs_chain.txt", "chain"},
        // two NAME blocks: the first section ends with 0x20, the second 0x10
        {"twoblocks.pld", "abs_twoblocks.txt", "two blocks"},
        // the FIELD's frame after the term frames, 0x80 set; en is active
        // low (dpol): its literals carry the polarity programmed, not the
        // one the equations wrote
        {"decoder.pld", "abs_decoder.txt", "field"},
        // pins only: header, texts, entries and the marker
        {"idle.pld", "abs_idle.txt", "no frames"},
        // arch 9: frames numbered from 1, A taking the number of A.d
        {"virtual.pld", "abs_virtual.txt", "arch 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        fs::remove(dir / "design.abs");
        ASSERT_TRUE(compile(c.design, "a")) << testing::PrintToString(log);
        expectFile(dump("design.abs"), fs::path(E2E_EXPECTED) / c.expected);
    }
}

TEST_F(AbsCompile, OptionSWritesTheSameFile) {
    ASSERT_TRUE(compile("decoder.pld", "a"));
    const std::string a = readFile(dir / "design.abs");
    ASSERT_TRUE(compile("decoder.pld", "s"));
    EXPECT_EQ(readFile(dir / "design.abs"), a);
}

// Eight terms on an output of seven: error 6 and no file.
TEST_F(AbsCompile, TermLimitLeavesNoFile) {
    EXPECT_FALSE(compile("parity.pld", "a"));
    EXPECT_EQ(log.back(), "[0006vc] excessive number of product terms:  p: 8 terms, its cell takes 7 at most");
    EXPECT_FALSE(fs::exists(dir / "design.abs"));
}

}  // namespace
