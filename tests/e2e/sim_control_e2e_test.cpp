// Designs compiled from source onto the test devices ctl-test and ctl3-test
// and simulated by the kesta build: a preload control pin and its "K" and
// "C" values, the pin-drive controls (asserted low and high) in ordinary
// and preload vectors and beside an input register, a pin read through its
// "io" partner, registers that clock each other past the bound of the clock
// iterations, and the double pass over the cells of a device with
// programmable AND and OR arrays.
// Each run's listing (and waveform file where it has messages) is compared
// with its expected file.
#include <regex>
#include <string>
#include <vector>

#include "sim_compile_fixture.h"

namespace {

namespace fs = std::filesystem;

class SimControl : public SimCompileTest {
protected:
    SimControl() : SimCompileTest(KESTA3_PATH, "KestaProc", "kesta") { libPath = VORN_TEST_LIBRARY_PATH; }

    // The header items of a design as its source gives them ("Name x;" ...).
    static std::string headerOf(const std::string& design) {
        const std::string text = readFile(std::string(E2E_DESIGNS) + "/" + design);
        auto item = [&](const std::string& key) {
            const size_t at = text.find(key);
            if (at == std::string::npos) return std::string();
            const size_t from = text.find_first_not_of(' ', at + key.size());
            return text.substr(from, text.find(';', from) - from);
        };
        return header(item("Name"), item("Partno"), item("Location"));
    }
};

// The runs' expected listings.
const fs::path expected = fs::path(E2E_EXPECTED) / "simctl";

// A run: its expected files <name>.so and, when it has messages (result
// 1) or the file is there, <name>.wo; the simulation input after the
// header items.
struct ControlRun {
    const char* name;
    const char* design;
    std::string si;
    int result;
    std::vector<std::string> output = {};  // on the output, before the count of failed vectors
};

// A text with NUL bytes in it, taken whole.
template <size_t N>
std::string whole(const char (&text)[N]) {
    return std::string(text, N - 1);
}

const char* const pinsOrder = "order: clk, pl, rst, drv, a, b, en, %1, q0, q1, r, %1, x, w;\nvectors:\n";

const char* const chainVectors = "order: i, j, %1, a, b, c, d;\nvectors:\n$trace 1;\n00 LLLL\n11 HHHH\n01 LLLL\n";

const ControlRun runs[] = {
    // "0" and "K" on the preload control pin, written as declared, and "P"
    // on the clock make preload vectors: "0" and "1" load the registers
    // (plpol 1: "0" loads low), the vector shows its test values, and the
    // next vectors hold them. "C" as declared is message 21 and no preload;
    // "H" on an output in a preload vector is message 21.
    {"preload_pin", "ctlpins.pld",
     std::string(pinsOrder) +
         "C 1 1 0 1 1 1 HLH HH\n"
         "0 0 1 0 0 0 1 010 XX\n"   // pl low
         "0 1 1 0 0 0 1 LHL LL\n"
         "C 1 1 0 1 1 1 HLH HH\n"
         "0 K 1 0 0 0 1 101 XX\n"   // K on pl
         "0 1 1 0 0 0 1 HLH LH\n"
         "0 C 1 0 0 0 1 HLH LH\n"   // C on pl: message 21
         "P 1 1 0 0 0 1 011 XX\n"   // P on clk
         "0 1 1 0 0 0 1 LHH LH\n"
         "0 0 1 0 0 0 1 100 HX\n",  // H on x: message 21
     1},
    // The preload pin listed inverted: "C" and "1" assert it (the listing
    // shows the "C" as "K"); "K" is taken as "C" in an ordinary vector.
    {"preload_inverted", "ctlpins.pld",
     "order: clk, !pl, rst, drv, a, b, en, %1, q0, q1, r, %1, x, w;\nvectors:\n"
     "C 0 1 0 1 1 1 HLH HH\n"
     "0 C 1 0 0 0 1 010 XX\n"   // C on !pl
     "0 0 1 0 0 0 1 LHL LL\n"
     "0 K 1 0 0 0 1 LHL LL\n"   // K on !pl: ordinary
     "0 1 1 0 0 0 1 101 XX\n"   // 1 on !pl
     "0 0 1 0 0 0 1 HLH LH\n",
     0},
    // rst (asserted low, its level inverted into the pin) resets q0 and q1
    // at once and holds them through a clock; drv (asserted high, its level
    // as driven) resets r likewise. In a preload vector an asserted
    // pin-drive control (rst low or drv high) makes "X" and "1" on an input
    // reach its column as well; "0" only loads. A "Z" on the input then
    // leaves its column as it was, and x = a shows it.
    {"drive_controls", "ctlpins.pld",
     std::string(pinsOrder) +
         "C 1 1 0 1 1 1 HLH HH\n"
         "C 1 1 0 1 1 1 HHH HH\n"
         "0 1 0 0 0 1 1 LLH LH\n"   // rst low: q0, q1 reset
         "C 1 0 0 1 1 1 LLH HH\n"
         "C 1 1 0 1 1 1 HHH HH\n"
         "0 1 1 1 0 1 1 HHL LL\n"   // drv high: r reset
         "C 1 1 1 1 1 1 HLL HL\n"
         "0 0 1 0 X 0 1 000 XX\n"   // preload, no control: a keeps H
         "0 1 1 0 Z 0 1 LLL HL\n"
         "0 0 1 1 X 0 1 000 XX\n"   // preload, drv high: a becomes X
         "0 1 1 0 Z 0 1 LLL XL\n"
         "0 1 1 0 0 0 1 LLL LL\n"
         "0 0 0 0 1 0 1 000 XX\n"   // preload, rst low: a becomes H
         "0 1 1 0 Z 0 1 LLL HL\n"
         "0 1 1 0 1 0 1 LLL HL\n"
         "0 0 0 0 0 0 1 000 XX\n"   // preload, rst low: "0" leaves a H
         "0 1 1 0 Z 0 1 LLL HL\n",
     0},
    // "X" on the input register of pin 11 (y = i.dq) only clears the value
    // it loads at the next clock; with a pin-drive control asserted it also
    // makes the register's column X at once, as the trace before the clock
    // shows, until the input register writes it again at the clock.
    {"drive_input_register", "ctldq.pld",
     "order: clk, rst, drv, i, %1, y;\nvectors:\nC 1 0 1 H\n$trace 2;\n0 1 0 X H\n0 0 0 X H\n0 1 1 X H\n$trace 0;\n"
     "C 1 0 X X\n",
     0},
    // r's pin is also read through r.io (w = r.io): with its enable off the
    // vector's "0", "1" and "X" on r reach the io column, not the column of
    // Q, which q1 loads at the clock. "K" on r is message 21 (and, compared
    // with the floating pin, message 19).
    {"io_partner", "ctlpins.pld",
     std::string(pinsOrder) +
         "C 1 1 0 1 1 1 HLH HH\n"
         "0 1 1 0 0 0 0 HL0 LL\n"
         "C 1 1 0 0 0 0 LH0 LL\n"   // q1 loads Q of r, not its pin
         "0 1 1 0 0 0 1 LHL LL\n"
         "0 1 1 0 0 0 0 LH1 LH\n"
         "0 1 1 0 0 0 0 LHX LX\n"
         "0 1 1 0 0 0 0 LHK LX\n",
     1},
    // The vector's "0" on r goes to the io column at once: the terms of the
    // first settling, traced at level 3, already read it (w's term low),
    // before the io feedback is evaluated from the pin.
    {"io_partner_trace", "ctlpins.pld",
     std::string(pinsOrder) + "C 1 1 0 1 1 1 HLH HH\n$trace 3;\n0 1 1 0 0 0 0 HL0 LL\n", 0},
    // Once run is high c1 and c2 rise in turn without end: the clock
    // iterations stop at their bound and message 20 names the clock still
    // rising, at and after the clock, under its test value; with the clocks
    // outside the ORDER list the message stands without a caret.
    {"clock_bound", "ctlring.pld", "order: run, %1, t0, t1, %1, c1, c2;\nvectors:\n0 LL LL\n1 ** **\n0 ** **\n", 1},
    {"clock_hidden", "ctlring.pld", "order: run, %1, t0, t1;\nvectors:\n0 LL\n1 **\n", 1},
    // The chain d <- c <- b <- a on the one array of ctl3-test: at trace
    // level 1 a trace line follows every settling iteration that ended
    // unsettled. Two passes over the cells an iteration (arch 3) settle a
    // change in two iterations; the same array taken as arch 0 needs four.
    {"double_pass", "ctlchain.pld", chainVectors, 0},
    {"single_pass", "ctlchain1.pld", chainVectors, 0},
    // Each line of the input is listed whole: a NUL or a control byte is
    // shown as \xNN (a tab and a backslash as they stand), and a caret
    // after it moves with the bytes it stands under.
    {"nul_vector", "ctlchain.pld", whole("order: i, j, %1, a, b, c, d;\nvectors:\n00 LLLL\n0\0" "0 L\0\0LLL\n"), 1,
     {"   5: 0\\x000 L\\x00\\x00LLL", "       ^      ^   ^", "[0030sa] invalid character:  'h'0",
      "[0030sa] invalid character:  'h'0", "[0030sa] invalid character:  'h'0", ""}},
    {"control_vector", "ctlchain.pld", "order: i, j, %1, a, b, c, d;\nvectors:\n00 LL\x1bLL\n0\x7f" "0\tLLLL\n", 1,
     {"   4: 00 LL\\x1bLL", "           ^", "[0030sa] invalid character:  'h'1b", "", "   5: 0\\x7f0\tLLLL",
      "       ^", "[0030sa] invalid character:  'h'7f", ""}},
    {"nul_comment", "ctlchain.pld",
     whole("/* a\0b\tc\x01" "d\\e */ order: i, j, %1, a, b, c, d;\nvectors: 00 LLLL\n/* \0 */ 11 ?LLL\n"), 1,
     {"   4: /* \\x00 */ 11 ?LLL", "                    ^", "[0009sa] invalid syntax:  ?", ""}},
    // UTF-8 text stands as written, every byte of a character (the second
    // byte of "\xC3\x80" is 0x80).
    {"utf8_comment", "ctlchain.pld",
     "/* \xC3\x80 la ligne */ order: i, j, %1, a, b, c, d;\nvectors: 00 LLLL\n11 ?LLL /* \xC3\x80 */\n", 1,
     {"   4: 11 ?LLL /* \xC3\x80 */", "         ^", "[0009sa] invalid syntax:  ?", ""}},
    // So is a string of ORDER or MSG in every line that shows it; a vector's
    // carets stand under its columns.
    {"control_string", "ctlchain.pld",
     whole("order: i, j, \"\x01|\0|\", %1, a, b, c, d;\nvectors:\n00 LLLH\n$msg \"m\x1b\", %1, \"\\\";\n"), 1},
    // The header item differs from the design's, a note under its end.
    {"nul_header", "ctlchain.pld", whole("designer V\0rn\x02; order: i, j, %1, a, b, c, d;\nvectors:\n00 LLLL\n"), 0,
     {"   2: designer V\\x00rn\\x02; order: i, j, %1, a, b, c, d;", "                          ^",
      "[0025sa] Please note: inconsistent header information", ""}},
};

TEST_F(SimControl, Runs) {
    for (const ControlRun& c : runs) {
        SCOPED_TRACE(c.name);
        build(c.design);
        EXPECT_EQ(simulateWith(headerOf(c.design) + c.si, "l", "&"), c.result) << so();
        expectFile(so(), expected / (std::string(c.name) + ".so"));
        const fs::path woFile = expected / (std::string(c.name) + ".wo");
        if (c.result != 0 || fs::exists(woFile)) expectFile(wo(), woFile);
        // The output shows the lines of the input that have messages, with
        // them; a run whose vectors failed says how many, and where.
        std::vector<std::string> told = simLog;
        if (!told.empty() && told.back().find(" vectors failed, ") != std::string::npos) {
            EXPECT_EQ(c.result, 1);
            EXPECT_TRUE(std::regex_match(told.back(), std::regex(R"(\d+ of \d+ vectors failed, listed in .*)")))
                << told.back();
            EXPECT_TRUE(told.back().ends_with(" listed in " + (dir / "design.so").string())) << told.back();
            told.pop_back();
        }
        EXPECT_EQ(told, c.output);
    }
}

}  // namespace
