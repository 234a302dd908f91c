// The front end of both builds through their entries where the virtual
// build differs: a later ORDER clears the values the columns showed, and
// STUCKH and STUCKL are read without effect; and the virtual build's output
// enables tied by the input records of a target not fitted outside.
#include <sstream>

#include "sim_fixture.h"
#include "testfiles.h"

namespace {

// The vector lines of the listing.
Lines vectorLines(const std::string& so) {
    Lines lines;
    std::istringstream in(so);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 6 && line[4] == ':' && line.find_first_not_of("0123456789") == 4) lines.push_back(line);
    }
    return lines;
}

class VirtualFront : public SimRun, public ::testing::WithParamInterface<SimBuild> {
protected:
    bool virtualBuild() const { return GetParam().entry == std::string("PirlaProc"); }
};

// A condition after a second ORDER reads the value a column showed before
// it: kesta keeps it, the virtual build has cleared it.
TEST_P(VirtualFront, LaterOrderClearsTheValues) {
    useBuild(GetParam());
    EXPECT_EQ(simulate(std::string(simHeader) +
                           "order: a, b;\nvectors:\n10\n"
                           "order: a, b;\nvectors:\n$if a = 1:\n01\n$else:\n00\n$endif;\n",
                       "l"),
              0);
    EXPECT_EQ(messages(), Lines{});
    EXPECT_EQ(vectorLines(readFile(dir / "design.so")), (Lines{"0001: 10", virtualBuild() ? "0002: 00" : "0002: 01"}));
}

// A fault id that no term has: kesta reports it, the virtual build reads
// the statements and does nothing.
TEST_P(VirtualFront, StuckAtFaults) {
    useBuild(GetParam());
    EXPECT_EQ(simulate(std::string(simHeader) + "stuckl 123;\nstuckh 45;\norder: a;\nvectors:\n0\n"),
              virtualBuild() ? 0 : 1);
    const Lines kesta = {"   2: stuckl 123;", "               ^", "[0022sa] bad fault id:  123", "",
                         "   3: stuckh 45;",  "              ^",  "[0022sa] bad fault id:  45",  ""};
    EXPECT_EQ(messages(), virtualBuild() ? Lines{} : kesta);
}

// On a target not fitted outside (fpga 0) an output enable bound to an input
// of ground kind never enables, one of supply kind always does, whatever
// their equations give; an enable bound to no record follows its equation.
TEST_F(SimRun, VirtualBuildTiedEnables) {
    useBuild(simBuilds[1]);
    writeAbs(simAbsHead("arch9-test") + R"(
symbol a pin=2 type=2 flags=0x80 lin=2
symbol e pin=3 type=2 flags=0x80 lin=3
symbol u pin=16 type=2 flags=0x40 lin=15 lcell=1
symbol u.oe pin=16 type=5 flags=0x40 lin=23 lcell=2
symbol v pin=20 type=2 flags=0x40 lin=19 lcell=3
symbol v.oe pin=20 type=5 flags=0x40 lcell=4
symbol w pin=17 type=2 flags=0x40 lin=16 lcell=5
symbol w.oe pin=17 type=5 flags=0x40 lin=24 lcell=6
frame cell=1
row u : a
frame cell=2
row u.oe : e
frame cell=3
row v : a
frame cell=4
row v.oe : e
frame cell=5
row w : a
frame cell=6
row w.oe : e
end
)");
    EXPECT_EQ(simulate(std::string(simHeader) + "order: a, e, %1, u, v, w;\nvectors:\n11 ZHH\n01 ZLL\n10 ZZH\n00 ZZL\n",
                       "l"),
              0);
    EXPECT_EQ(messages(), Lines{});
    EXPECT_EQ(vectorLines(readFile(dir / "design.so")),
              (Lines{"0001: 11 ZHH", "0002: 01 ZLL", "0003: 10 ZZH", "0004: 00 ZZL"}));
}

INSTANTIATE_TEST_SUITE_P(Builds, VirtualFront, ::testing::ValuesIn(simBuilds),
                         [](const auto& info) { return std::string(info.param.entry); });

}  // namespace
