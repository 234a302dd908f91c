// What the programmed 22V10 does, simulated by the kesta build on designs
// compiled from source: the reset and preset rows that every register
// shares, written through one register only, and a preload of registers
// of both output polarities, whose pins show the levels written (also in
// the JEDEC file's vector fields).
#include <string>
#include <vector>

#include "sim_compile_fixture.h"

namespace {

class SimRows : public SimCompileTest {
protected:
    SimRows() : SimCompileTest(KESTA3_PATH, "KestaProc", "kesta") {}

    // Runs si; the run must end without a message, with these vector lines.
    void expectRun(const std::string& si, const std::vector<std::string>& lines, const std::string& options = "l") {
        EXPECT_EQ(simulateWith(si, options, "&"), 0) << so();
        EXPECT_EQ(simLog, std::vector<std::string>{});
        EXPECT_EQ(so().find("[00"), std::string::npos) << so();
        EXPECT_EQ(vectorLines(), lines) << so();
    }
};

// presets.pld writes the shared rows through q0 alone: the reset clears q1
// as well, without a clock, and the preset sets both at the clock.
TEST_F(SimRows, SharedRowsReachEveryRegister) {
    build("presets.pld");
    expectRun(header("presets", "PRS-22V10", "U11") +
                  "order: clk, d0, d1, rst, ld, %1, q0, q1, nz;\nvectors:\n"
                  "C 0 0 0 0 L L L\n"
                  "C 1 1 0 0 H L H\n"
                  "C 1 1 0 0 H H H\n"
                  "0 1 1 1 0 L L L\n"   // reset
                  "C 0 0 0 1 H H H\n"   // preset
                  "C 0 1 0 0 L H H\n"
                  "C 0 1 0 0 L L L\n"
                  "C 1 1 1 1 L L L\n",  // the reset holds both at the clock, whatever the data
              {"C0000 LLL", "C1100 HLH", "C1100 HHH", "01110 LLL", "C0001 HHH", "C0100 LHH", "C0100 LLL", "C1111 LLL"});
}

// Registers of both polarities on the p22v10 (pass C makes qh active high
// and ql active low) take the pin levels of a preload vector, and the JEDEC
// file's vector after it carries them.
TEST_F(SimRows, PreloadShowsTheLevelWritten) {
    ASSERT_TRUE(compileText("Name pre; Partno PRE-22V10; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn;\n"
                            "Assembly Test board; Location U2;\nDevice p22v10;\n"
                            "pin 1 = clk; pin 2 = d; pin 14 = qh; pin 15 = !ql;\n"
                            "qh.d = d; ql.d = d;\n",
                            "ja"))
        << testing::PrintToString(log);
    const std::string si = header("pre", "PRE-22V10", "U2") + "order: clk, d, %1, qh, !ql;\nvectors:\n"
                           "P 0 1 0\n0 0 H L\nP 0 0 1\n0 0 L H\nC 1 H L\n";
    expectRun(si, {"P0 10", "00 HL", "P0 01", "00 LH", "C1 HL"}, "lj");
    const std::string jed = readFile(dir / "pre.jed");
    // pins 1 to 24: clk and d, X for the pins not listed, N for the power
    // pins 12 and 24, and 14 and 15 at the levels preloaded
    EXPECT_NE(jed.find("V0002 00XXXXXXXXXNXHLXXXXXXXXN\r\n*"), std::string::npos) << jed;
    EXPECT_NE(jed.find("V0004 00XXXXXXXXXNXLHXXXXXXXXN\r\n*"), std::string::npos) << jed;
    // Listed in its declared sense, the active-low ql preloaded with 0 has
    // its pin low: it reads H. A preload value is a pin level.
    expectRun(header("pre", "PRE-22V10", "U2") + "order: clk, d, %1, qh, ql;\nvectors:\nP 0 1 0\n0 0 * *\n",
              {"P0 10", "00 HH"});
}

}  // namespace
