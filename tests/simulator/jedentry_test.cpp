// Option j through both entries: the JEDEC file named after the design (or
// the source with option n) gets the pin list and the vector count, which
// the virtual-device build puts before an X field that comes first.
#include <filesystem>

#include "sim_fixture.h"
#include "testfiles.h"

namespace {

class JedecEntry : public SimRun, public ::testing::WithParamInterface<SimBuild> {};

TEST_P(JedecEntry, RunWithoutVectorsCountsZero) {
    useBuild(GetParam());
    const bool virtualBuild = GetParam().entry == std::string("PirlaProc");
    const std::string before = "\2demo*QP20*X0*G0*F0*C0000\n*\3ABCD";
    const std::string pins = "*P 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\r\n*\3";
    const std::string qvFirst = "\2demo*QP20*QV0\r\n*X0*G0*F0*C0000\r\n";
    const std::string qvAtG = "\2demo*QP20*X0*QV0\r\n*G0*F0*C0000\r\n";
    for (const char* options : {"j", "jn"}) {
        SCOPED_TRACE(options);
        const std::string name = options == std::string("j") ? "demo.jed" : "design.jed";
        writeFile(dir / name, before);
        EXPECT_EQ(simulate("order: a;\nvectors:\n", options), 0);
        EXPECT_EQ(messages(), Lines{"[0026sa] Please note: missing header item(s) "});
        const std::string after = readFile(dir / name);
        ASSERT_GT(after.size(), 4u);
        EXPECT_EQ(after.substr(0, after.size() - 4), (virtualBuild ? qvFirst : qvAtG) + pins);
        EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
        std::filesystem::remove(dir / name);
    }
}

// The JEDEC file is missing: fatal 1 before the input is read, and no copy is left.
TEST_P(JedecEntry, MissingFile) {
    useBuild(GetParam());
    EXPECT_EQ(simulate("order: a;\n", "j"), 1);
    EXPECT_EQ(messages(), Lines{"[0001sa] could not open:  " + (dir / "demo.jed").string()});
    EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Builds, JedecEntry, ::testing::ValuesIn(simBuilds),
                         [](const auto& info) { return std::string(info.param.entry); });

}  // namespace
