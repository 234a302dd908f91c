// The simulator's entries: both builds load under their names, check their
// argument count, name their files from the source path and report a
// missing input.
#include "sim_fixture.h"
#include "testfiles.h"

namespace {

class SimEntry : public SimRun, public ::testing::WithParamInterface<SimBuild> {
protected:
    void SetUp() override { loadBuild(GetParam()); }
};

TEST_P(SimEntry, FewerThanThreeArgumentsFailSilently) {
    writeSi("msg;\n");
    EXPECT_EQ(runWith(dir.string() + "/design.pld", "", 2), 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(runWith(dir.string() + "/design.pld", "", 3), 0);
}

// The absolute file is read before the input.
TEST_P(SimEntry, MissingInputIsFatalWithItsName) {
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(messages(), Lines{"[0001sa] could not open:  " + dir.string() + "/design.si"});
    std::filesystem::remove(dir / "design.abs");
    writeSi("msg;\n");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(messages(), Lines{"[0001sa] could not open:  " + dir.string() + "/design.abs"});
}

TEST_P(SimEntry, SourceWithoutDirectoryUsesCurrentDirectory) {
    writeAbs(simDefaultAbs, "other.abs");
    EXPECT_EQ(runWith("other.pld"), 1);
    EXPECT_EQ(messages(), Lines{"[0001sa] could not open:  other.si"});
    writeSi(simHeader + std::string("order: a;\nvectors:\n"), "other.si");
    EXPECT_EQ(runWith("other.pld", "l"), 0);
    EXPECT_EQ(messages(), Lines{"[0017sa] Please note: missing symbol:  a vector in VECTORS"});
    EXPECT_TRUE(std::filesystem::exists("other.so"));
    EXPECT_TRUE(std::filesystem::exists("other.wo"));
}

// l and w both ask for the listings, which are created once; other letters
// are skipped, and the upper-case ones (no letter of the simulator's) named.
TEST_P(SimEntry, ListingLetters) {
    writeSi("msg;\nvectors:\n");
    EXPECT_EQ(run("LJA"), 0);
    EXPECT_EQ(messages(), (Lines{"Please note: option letters are lower-case; skipped:  LJA",
                                 "[0017sa] Please note: missing symbol:  a vector in VECTORS"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "design.so"));
    EXPECT_EQ(run("lwxyzn"), 0);
    EXPECT_EQ(readFile(dir / "design.wo"), "#WAVEFORM\r\n#H msg;\r\n#E 0017 a vector in VECTORS\r\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "design.so"));
    std::filesystem::remove(dir / "design.wo");
    const std::string jed = "\2design*QP20*G0*F0*C0000\n*\3" "0000";
    writeFile(dir / "design.jed", jed);
    writeSi("msg;\norder: a;\nvectors:\n0\n");
    EXPECT_EQ(run("jn"), 0);
    EXPECT_NE(readFile(dir / "design.jed").find("*QV1"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "design.wo"));
    // An input that simulates no vector, or ends before its vectors, has
    // tested nothing: the JEDEC file stays as it was.
    writeFile(dir / "design.jed", jed);
    writeSi("msg;\nvectors:\n");
    EXPECT_EQ(run("jn"), 0);
    EXPECT_EQ(readFile(dir / "design.jed"), jed);
    writeFile(dir / "design.jed", jed);
    writeSi("msg;\n");
    EXPECT_EQ(run("jn"), 0);
    EXPECT_EQ(readFile(dir / "design.jed"), jed);
}

// A loaded library is called again and again: nothing of one run leaks into the next.
TEST_P(SimEntry, EveryCallStartsFromTheReset) {
    writeSi("base: foo;\n");
    EXPECT_EQ(run(), 1);
    const Lines first = messages();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(messages(), first);
    writeSi("msg \"x\";\nvectors:\n");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(messages(), Lines{"[0017sa] Please note: missing symbol:  a vector in VECTORS"});
}

INSTANTIATE_TEST_SUITE_P(Builds, SimEntry, ::testing::ValuesIn(simBuilds),
                         [](const auto& info) { return std::string(info.param.entry); });

}  // namespace
