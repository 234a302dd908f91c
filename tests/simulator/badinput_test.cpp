// Simulation inputs and designs that once crashed a run, hung it or ended it
// in an internal error, through the entries of both builds: each now ends
// with its result and the message a user can act on.
#include "sim_fixture.h"

namespace {

// A design for the virtual device whose FIELD symbol takes cell 1, ahead
// of the equation of y: the cells are numbered over both.
const char* const virtualFieldFirst = R"(
header part=virtual design=demo
text demo
text 1
text 1
text 1
text d
text c
text a
text l
pseudo
symbol a type=2 flags=0x81 lin=1 lptcell=0
symbol f type=1 lcell=1
symbol y type=2 flags=0x41 lcell=2 lptcell=0
frame cell=2 fflags=0x1001
row y : a
frame cell=1 fflags=0x80 ptmax=64
row f : y kind=0
end
)";

struct Case {
    const char* what;
    int build;         // -1 both, else the index into simBuilds
    const char* abs;   // the design, or none for the default one
    std::string si;    // after the header items
    int result;
    const char* last;  // the last message, or none when there is none
};

const Case cases[] = {
    {"OUT before any column has a value", -1, nullptr, "order: a, b;\nvectors:\n$out;\n", 1,
     "[0014sa] insufficient test values"},
    {"OUT after a later ORDER adds a column", -1, nullptr, "order: a;\nvectors:\n0\n$order: a, b;\n$out;\n", 1,
     "[0014sa] insufficient test values"},
    {"a virtual design with its FIELD numbered first", 1, virtualFieldFirst, "order: a, y;\nvectors:\n0 L\n1 H\n", 0,
     nullptr},
};

TEST_F(SimRun, InputsThatOnceBrokeARun) {
    for (const Case& c : cases) {
        for (int b = 0; b < 2; ++b) {
            if (c.build >= 0 && c.build != b) continue;
            SCOPED_TRACE(std::string(c.what) + " in " + simBuilds[b].entry);
            useBuild(simBuilds[b]);
            if (c.abs) writeAbs(c.abs);
            EXPECT_EQ(simulate(simHeader + c.si, "l"), c.result);
            const Lines m = messages();
            if (c.last) {
                ASSERT_FALSE(m.empty());
                EXPECT_EQ(m.back(), c.last);
            } else {
                EXPECT_EQ(m, Lines{});
            }
        }
    }
}

}  // namespace
