// Option j through both entries: the JEDEC file named after the design (or
// the source with option n) gets the pin list and the vector count, which
// the virtual-device build puts before an X field that comes first.
#include <filesystem>

#include "sim_fixture.h"
#include "testfiles.h"

namespace {

class JedecEntry : public SimRun, public ::testing::WithParamInterface<SimBuild> {};

TEST_P(JedecEntry, QvFieldAndARunWithoutVectors) {
    useBuild(GetParam());
    const bool virtualBuild = GetParam().entry == std::string("PirlaProc");
    const std::string before = "\2demo*QP20*X0*G0*F0*C0000\n*\3" "0000";
    const std::string pins = "*P 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\r\n*V0001 ";
    const std::string qvFirst = "\2demo*QP20*QV1\r\n*X0*G0*F0*C0000\r\n";
    const std::string qvAtG = "\2demo*QP20*X0*QV1\r\n*G0*F0*C0000\r\n";
    for (const char* options : {"j", "jn"}) {
        SCOPED_TRACE(options);
        const std::string name = options == std::string("j") ? "demo.jed" : "design.jed";
        writeFile(dir / name, before);
        EXPECT_EQ(simulate("order: a;\nvectors:\n0\n", options), 0);
        EXPECT_EQ(messages(), Lines{"[0026sa] Please note: missing header item(s) "});
        const std::string after = readFile(dir / name);
        EXPECT_EQ(after.substr(0, (qvFirst + pins).size()), (virtualBuild ? qvFirst : qvAtG) + pins);
        EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
        // A run that simulates no vector leaves the file as it is.
        EXPECT_EQ(simulate("order: a;\nvectors:\n", options), 0);
        EXPECT_EQ(messages(), (Lines{"[0026sa] Please note: missing header item(s) ",
                                     "[0017sa] Please note: missing symbol:  a vector in VECTORS"}));
        EXPECT_EQ(readFile(dir / name), after);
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

// An absolute file of an older compiler says nothing of its fuse map: no
// vector goes into the JEDEC file, which stays as it was, and the run says
// why after its listing is complete.
TEST_P(JedecEntry, OlderAbsoluteFileNamesNoFuseMap) {
    useBuild(GetParam());
    std::string abs = simDefaultAbs;
    abs.erase(abs.find(" mapkind=2"), 10);
    writeAbs(abs);
    const std::string jed = "\2demo*QP20*G0*F0*C0000\n*\3" "0000";
    writeFile(dir / "demo.jed", jed);
    EXPECT_EQ(simulate(std::string(simHeader) + "order: a;\nvectors:\n0\n", "lj"), 1);
    const std::string message = "[0004sa] test vectors not written to:  " + (dir / "demo.jed").string() +
                                " (the absolute file names no fuse map)";
    EXPECT_EQ(messages(), Lines{message});
    EXPECT_EQ(readFile(dir / "demo.jed"), jed);
    EXPECT_NE(readFile(dir / "design.so").find("0001: 0"), std::string::npos);
    EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Builds, JedecEntry, ::testing::ValuesIn(simBuilds),
                         [](const auto& info) { return std::string(info.param.entry); });

}  // namespace
