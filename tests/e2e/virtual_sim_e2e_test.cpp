// Designs compiled for the virtual device by passes A, B, M and C (option a)
// and simulated by the virtual-device build through its entry: registers
// clocked by their ck equation, by _CLOCK or by nothing, a clock enable, a
// falling-edge clock, reset and preset together, a JK register, a pin read
// back, random values, test values an input cannot take, the register-type
// warning, the internal errors of the model's routines, the device check,
// and runs through the launcher; and designs compiled onto a test target
// that is not fitted outside (registers, enables, pin feedback, polarity).
#include <cstdio>
#include <string>
#include <vector>

#include "sim_compile_fixture.h"

namespace {

namespace fs = std::filesystem;

struct SimRun {
    const char* what;
    const char* listing;   // tests/e2e/expected/virtual/<listing>.so and .wo
    const char* design;    // tests/e2e/designs/virtual/<design>.pld
    const char* partno;
    const char* body;      // what follows the header items
    int result;
    std::vector<std::string> messages;   // the list box (queued messages go to the listing;
                                         // "<so>" stands for the listing's path)
};

class VirtualSim : public SimCompileTest {
protected:
    VirtualSim() : SimCompileTest(PIRLA3_PATH, "PirlaProc", "pirla") {}

    // Compiles tests/e2e/designs/virtual/<design>.pld.
    void build(const std::string& design) { SimCompileTest::build("virtual/" + design + ".pld"); }
    int simulate(const std::string& si, const std::string& device = "&") { return simulateWith(si, "l", device); }
    static std::string expected(const std::string& name) {
        return lfLines(readFile(fs::path(E2E_EXPECTED) / "virtual" / name));
    }
    // Each run's .so (after its head) and .wo against its expected files.
    void expectRuns(const std::vector<SimRun>& runs) {
        for (const SimRun& r : runs) {
            SCOPED_TRACE(r.what);
            build(r.design);
            EXPECT_EQ(simulate(header(r.design, r.partno) + r.body), r.result) << so();
            std::vector<std::string> messages = r.messages;
            for (std::string& m : messages)
                if (const size_t at = m.find("<so>"); at != std::string::npos)
                    m.replace(at, 4, (dir / "design.so").string());
            EXPECT_EQ(simLog, messages) << so();
            const std::string name = r.listing;
            EXPECT_EQ(so(), expected(name + ".so"));
            EXPECT_EQ(wo(), expected(name + ".wo"));
        }
    }
};

// Each run's .so (after its head) and .wo against its expected files.
TEST_F(VirtualSim, ListingsOfVirtualDesigns) {
    const std::vector<SimRun> runs = {
        {"q.d with q.ck: the register loads at each rising edge of clk", "dreg", "dreg", "V1",
         "order: clk, a, b, %1, q, y;\nvectors:\n0 0 0 X X\nC 1 1 H H\nC 0 1 L H\n0 1 1 L H\nC 1 0 L L\n", 0, {}},
        {"q.d alone: _CLOCK clocks it", "clockonly", "clockonly", "V2",
         "order: _CLOCK, a, %1, q;\nvectors:\n0 0 X\nC 1 H\nC 0 L\n0 1 L\n", 0, {}},
        {"q.d without any clock: it never loads", "noclock", "noclock", "V3",
         "order: clk, a, %1, q;\nvectors:\n0 0 X\nC 1 X\nC 0 X\n1 1 X\n", 0, {}},
        {"q.d with q.ce: loads only while enabled", "enabled", "enabled", "V4",
         "order: clk, en, a, %1, q;\nvectors:\nC 1 0 L\nC 0 1 L\nC 1 1 H\nC 0 0 H\nC 1 0 L\n", 0, {}},
        {"q.ck = !clk: the falling edge loads, the rising one does not", "falling", "falling", "V5",
         "order: clk, a, %1, q;\nvectors:\n0 0 X\n1 1 X\n0 1 H\n1 0 H\n0 0 L\nC 1 H\n1 0 H\nK 0 L\n", 0, {}},
        {"reset and preset: each alone, then both give X, a clock ends it", "resetpreset", "resetpreset", "V6",
         "order: clk, r, p, a, %1, q;\nvectors:\nC 0 0 1 H\n0 1 0 1 L\n0 0 1 0 H\n0 1 1 0 X\nC 0 0 0 L\n", 0, {}},
        {"JK: reset, set, hold, toggle twice, reset", "jk", "jk", "V7",
         "order: clk, j, k, %1, q;\nvectors:\nC 0 1 L\nC 1 0 H\nC 0 0 H\nC 1 1 L\nC 1 1 H\nC 0 1 L\n", 0, {}},
        {"y.io reads the pin: the output while enabled, X when it floats", "pinread", "pinread", "V8",
         "order: a, b, e, %1, y, z;\nvectors:\n1 1 1 H H\n0 1 1 L L\n1 0 1 H L\n1 1 0 Z X\n", 0, {}},
        // The first draws of the generator after loading are even: "R" is
        // shown, and compared, as the "0" it drew; STUCKH changes nothing
        // here and needs no fault id that exists.
        {"R shows its drawn value; stuck-at faults have no effect", "random", "gates", "V9",
         "stuckh 12345;\nstuckl 0;\norder: a, b, %1, y, w;\nvectors:\nR 1 L H\n1 R * L\n11 H L\n", 0, {}},
        {"test values an input cannot take: message 21 names the signal", "testvalues", "gates", "V9",
         "order: a, b, %1, y, w;\nvectors:\n* 1 L H\n1 N H L\n", 1, {"2 of 2 vectors failed, listed in <so>"}},
        {"C and K on a plain input drive its column", "clocktokens", "gates", "V9",
         "order: a, b, %1, y, w;\nvectors:\nC 1 L H\nK 1 H L\n", 0, {}},
        {"a T register preloaded low, toggled while t is high", "toggle", "toggle", "V11",
         "order: clk, t, %1, q;\nvectors:\nP 0 0\nC 1 H\nC 0 H\nC 1 L\n", 0, {}},
        {"an output read by another equation", "readback", "readback", "V12",
         "order: a, b, %1, y, z;\nvectors:\n00 L L\n10 H H\n01 H L\n11 H L\n", 0, {}},
        {"a ck equation for y, which has no register extension: warning 34", "ckonly", "ckonly", "V10",
         "order: clk, a, %1, y;\nvectors:\n0 1 H\nC 0 L\n", 0,
         {"[0034sa] Please note: possible undefined register type: y"}},
    };
    expectRuns(runs);
}

// A target of the device-independent kind that is not fitted outside (fpga
// 0): the polarities come from the symbols' flags alone, the feedback of an
// output from its pin's input record, a level driven onto an input reaches
// its value only on a clock pin, and registers clock because the device has
// flip-flops; they power up low.
TEST_F(VirtualSim, ListingsOnATargetNotFittedOutside) {
    libPath = VORN_TEST_LIBRARY_FILE;
    expectRuns({
        {"registers clocked by clk from their power-up low; r and the T register t on active-low pins, listed "
         "both ways and read by y and x as their own values", "a9reg", "a9reg", "F1",
         "order: clk, a, b, %1, q, r, !r, y, %1, t, !t, x;\nvectors:\n0 0 0 L L H L L H L\nC 1 1 H H L H H L H\n"
         "C 0 1 L L H L H L H\n0 1 1 L L H L H L H\nC 1 0 L H L L L H L\n", 0, {}},
        {"outputs disabled by e: the I/O pin's reader sees the pin (X, or what the vector drives), the other "
         "pin's reader the output's value; n on an active-low pin", "a9pins", "a9pins", "F2",
         "order: a, b, e, %1, z, y, %1, v, x, %1, n, !n;\nvectors:\n1 1 1 H H H H H L\n0 1 1 L L L L L H\n"
         "1 1 0 Z X Z H H L\n1 1 0 1 H Z H H L\n1 1 0 0 L Z H H L\n0 1 0 1 H Z L L H\n", 0, {}},
        {"_CLOCK on the clock pin: its levels clock q, as its pulses do", "a9clock", "a9clock", "F3",
         "order: _CLOCK, a, %1, q;\nvectors:\n0 1 L\n1 1 H\n0 0 H\n1 0 L\nC 1 H\n1 0 L\n", 0, {}},
        {"_CLOCK on an ordinary pin: only its pulses clock q", "a9plain", "a9plain", "F4",
         "order: _CLOCK, a, %1, q;\nvectors:\n0 1 L\n1 1 L\n0 0 L\nC 1 H\n1 0 H\n", 0, {}},
    });
}

// An SR register without R, a JK register without K: the compile refuses
// them (error 18), so the absolute file is made from the design with both
// inputs, the second input's symbol then turned into an enable (ext "oe",
// code 2; the symbol's name at +0, its ext at +32, the low byte of its code
// at +58, 0 for an extension the device's table does not list, as r). The model's set-up stops with the internal error of the routine,
// named by its text, before the input is read (so the run leaves no
// listing).
TEST_F(VirtualSim, InternalErrorsNameTheRoutine) {
    const struct {
        const char* design;
        const char* partno;
        const char* second;   // the input left out, and its extension code
        char code;
        const char* message;
    } cases[] = {{"srnor", "V13", "r", 0, "[1038sa] program error:  sr-type output initialization"},
                 {"jknok", "V14", "k", 11, "[1039sa] program error:  jk-type output initialization"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design);
        const std::string source = readFile(std::string(E2E_DESIGNS) + "/virtual/" + c.design + ".pld");
        fs::remove(dir / "design.abs");
        EXPECT_FALSE(compileText(source, "a"));
        EXPECT_EQ(log.back(), std::string("[0018vb] missing flip-flop expression for:  q.") + (c.second[0] == 'r' ? "s" : "j"));
        EXPECT_FALSE(fs::exists(dir / "design.abs"));
        log.clear();
        const std::string input = c.second[0] == 'r' ? "s" : "j";
        ASSERT_TRUE(compileText(source + "q." + c.second + " = " + input + ";\n", "a")) << testing::PrintToString(log);
        std::string abs = readFile(dir / "design.abs");
        size_t at = 0;
        for (; at + 59 < abs.size(); ++at)
            if (abs.compare(at, 2, std::string("q\0", 2)) == 0 && abs.compare(at + 32, 2, std::string(c.second) + '\0') == 0 &&
                abs[at + 58] == c.code)
                break;
        ASSERT_LT(at + 59, abs.size()) << "no symbol q." << c.second;
        abs.replace(at + 32, 2, "oe");
        abs[at + 58] = 2;
        writeFile(dir / "design.abs", abs);
        EXPECT_EQ(simulate(header(c.design, c.partno) + "order: clk, %1, q;\nvectors:\nC H\n"), 1);
        EXPECT_EQ(simLog, std::vector<std::string>{c.message});
        EXPECT_FALSE(fs::exists(dir / "design.so"));
    }
}

// Only "&" or the absolute file's own device name is accepted, before the
// input is read; a device that lists it as a variant is refused as well.
TEST_F(VirtualSim, DeviceNameIsTheFilesOwn) {
    build("gates");
    const std::string si = header("gates", "V9") + "order: a, b, %1, y, w;\nvectors:\n11 H L\n";
    EXPECT_EQ(simulate(si, "virtual"), 0);
    EXPECT_EQ(simLog, std::vector<std::string>{});
    for (const char* other : {"p22v10", "VIRTUAL", "nosuchdevice"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(simulate(si, other), 1);
        EXPECT_EQ(simLog, std::vector<std::string>{"[0010sa] expecting device:  virtual"});
    }
}

std::pair<std::string, int> vornexe(const fs::path& dir, const std::string& args) {
    const std::string command = "cd '" + dir.string() + "' && '" VORNEXE "' " + args + " </dev/null 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = p ? pclose(p) : -1;
    return {out, status};
}

// The launcher with P5 "VIRTUAL" runs the virtual build, which takes the
// device of the absolute file.
TEST_F(VirtualSim, LauncherRunsTheVirtualBuild) {
    build("dreg");
    const std::string tools = TOOLS_DIR;
    const std::string tail = "'" + tools + "/' '" + (dir / "design.pld").string() + "' l VIRTUAL '" + libPath + "'";
    writeFile(dir / "design.si", header("dreg", "V1") + "order: clk, a, b, %1, q, y;\nvectors:\nC 1 1 H H\n");
    auto run = vornexe(dir, "RUNSIMULATE " + tail);
    EXPECT_NE(run.first.find("Success."), std::string::npos) << run.first;
    writeFile(dir / "design.si", header("dreg", "V1") + "order: clk, a, b, %1, q, y;\nvectors:\nC 1 1 L H\n");
    run = vornexe(dir, "RUNSIMULATE " + tail);
    EXPECT_NE(run.first.find("Unexpected termination!"), std::string::npos) << run.first;
    EXPECT_NE(lfLines(readFile(dir / "design.so")).find("user expected (L) for q"), std::string::npos);
}

}  // namespace
