// The g16v8 and g20v8 compiled from source: the mode each design takes and
// the listing line that tells why, the rules of one output cell for one use
// and of the clock and /OE pins of registered mode, the maps of each mode
// as jedutil decodes them, and every configuration fuse of each mode against
// the part's fuse tables.
#include <algorithm>
#include <map>
#include <set>
#include <regex>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "jedread.h"
#include "jedutil.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

// The two header lines of a design block.
std::string block(const std::string& name, const std::string& device) {
    return "Name " + name + "; Partno gv8; Revision 01; Date 1/1/1; Designer A; Company B; Assembly C;\n"
           "Location D; Device " + device + ";\n";
}

std::string design(const std::string& device, const std::string& body) { return block("gv8", device) + body; }

// The messages of the passes (numbered lines only).
std::vector<std::string> numbered(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& m : log)
        if (m.rfind("[0", 0) == 0) out.push_back(m);
    return out;
}

// The lines pass B adds to the listing about the device and its registers.
std::vector<std::string> deviceLines(const std::string& listing) {
    std::vector<std::string> out;
    const std::regex line(R"((^|\n)((Device|Register) [^\r\n]*))");
    for (std::sregex_iterator i(listing.begin(), listing.end(), line), e; i != e; ++i) out.push_back((*i)[2].str());
    return out;
}

// SYN and AC0 of a JEDEC file as the mode they set, from its L fields.
std::string modeOfMap(const std::string& jed) {
    std::smatch qf;
    if (!std::regex_search(jed, qf, std::regex(R"(\*QF(\d+))"))) return "no QF";
    const size_t n = std::stoul(qf[1].str());
    std::vector<char> fuses(n, '0');
    const std::regex field(R"(\*L(\d+)\s+([01\s]+))");
    for (std::sregex_iterator i(jed.begin(), jed.end(), field), e; i != e; ++i) {
        size_t at = std::stoul((*i)[1].str());
        for (char c : (*i)[2].str())
            if ((c == '0' || c == '1') && at < n) fuses[at++] = c;
    }
    const std::string bits = {fuses[n - 2], fuses[n - 1]};
    return bits == "10" ? "simple" : bits == "11" ? "complex" : bits == "01" ? "registered" : "SYN AC0 " + bits;
}

// The configuration fuses of the GAL16V8 and GAL20V8 as the part's fuse
// tables place them, whatever our device files say: XOR(n) and AC1(n) of
// the OLMC on pin `top - n`, the 64 signature fuses, one PTD fuse a row,
// SYN and AC0.
struct GalV8Part {
    int top;           // the pin of OLMC 0; OLMC n drives top - n
    int centre[2];     // the OLMCs that simple mode cannot make inputs
    int xorFuse, signatureFuse, ac1Fuse, ptdFuse, synFuse, ac0Fuse;
    uint32_t fuses;
};
const GalV8Part gal16v8 = {19, {15, 16}, 2048, 2056, 2120, 2128, 2192, 2193, 2194};
const GalV8Part gal20v8 = {22, {18, 19}, 2560, 2568, 2632, 2640, 2704, 2705, 2706};

// How a design uses an OLMC: not at all (free, or its pin only read),
// combinational (with an enable or without), or a register; active high
// or low.
enum class Use { none, comb, combOe, reg };
struct Olmc {
    Use use = Use::none;
    bool high = true;
};

// Every configuration fuse the part's tables give for a design in a mode
// (SYN, AC0 as "10" simple, "11" complex, "01" registered), named, with
// its value. XOR is the polarity of a written OLMC (1 active high), 0 on
// one the design leaves unwritten. AC1 is 0 for a simple-mode output and
// a register, 1 for an output with an enable term (complex mode,
// registered mode's combinational I/O); an unwritten OLMC is an input
// (AC1 1, its rows false), but in simple mode the centre pins have no
// column and stay outputs (AC1 0). Every row is in use (PTD 1). The
// signature holds the first 8 characters of Partno, the first fuse of
// each the character's highest bit, 0 after the last.
struct ConfigFuse {
    int fuse;
    std::string name;
    int value;
};
std::vector<ConfigFuse> galV8Configuration(const GalV8Part& part, const std::string& mode,
                                           const std::map<int, Olmc>& olmcs, const std::string& partno) {
    std::vector<ConfigFuse> want;
    for (int n = 0; n < 8; ++n) {
        const int pin = part.top - n;
        const auto found = olmcs.find(pin);
        const Olmc o = found == olmcs.end() ? Olmc{} : found->second;
        const bool centre = pin == part.centre[0] || pin == part.centre[1];
        int ac1 = 1;
        if (o.use == Use::reg) ac1 = 0;
        if (mode == "simple") ac1 = o.use == Use::none && !centre ? 1 : 0;
        const std::string at = " pin " + std::to_string(pin);
        want.push_back({part.xorFuse + n, "XOR" + at, o.use == Use::none ? 0 : int(o.high)});
        want.push_back({part.ac1Fuse + n, "AC1" + at, ac1});
    }
    for (int k = 0; k < 64; ++k) {
        const size_t c = size_t(k / 8);
        const int bits = c < partno.size() ? static_cast<unsigned char>(partno[c]) : 0;
        want.push_back({part.signatureFuse + k, "signature bit " + std::to_string(k), (bits >> (7 - k % 8)) & 1});
        want.push_back({part.ptdFuse + k, "PTD row " + std::to_string(k), 1});
    }
    want.push_back({part.synFuse, "SYN", mode == "registered" ? 0 : 1});
    want.push_back({part.ac0Fuse, "AC0", mode == "simple" ? 0 : 1});
    return want;
}

// What moves a design from one mode to another, and what no mode can take:
// the mode the listing tells (and why), or the messages that refuse the
// design.
TEST_F(Compile, GalV8ModeAndRulesOfEachDesign) {
    const std::string twoInputs = "PIN 2 = a;\nPIN 3 = b;\n";
    const std::string regHead = "PIN 1 = clk;\nPIN 2 = a;\nPIN 3 = e;\nPIN 11 = !oe;\nPIN 14 = q;\n";
    // x on the pin given, read back by y on the pin beside it.
    auto readBack = [&](int x, int y) {
        return twoInputs + "PIN " + std::to_string(x) + " = x;\nPIN " + std::to_string(y) + " = y;\nx = a & b;\ny = x # a;\n";
    };
    const std::string in14 = "[0014vb] pin/node ";
    auto noColumn = [](const char* mode, int pin, const char* part) {
        return std::string(" (") + mode + " mode has no column for pin " + std::to_string(pin) + "; " + part +
               " chooses a mode that reads it)";
    };
    auto driven = [](const char* name, int pin, const char* part) {
        return std::string("[0038vb] Please note: pin declared and not written, which the part drives:  ") + name +
               " (simple mode has no input on pin " + std::to_string(pin) + "; " + part +
               " chooses a mode that leaves it one)";
    };
    auto notComplex = [](const char* name, int pin) {
        return std::string("the input ") + name + " (pin " + std::to_string(pin) + "), which complex mode cannot read";
    };
    auto noMode = [](int pin, const std::string& needs, const char* kept, int keptPin) {
        return "[0037vb] pin/node " + std::to_string(pin) + " needs that no mode of the part meets at once:  " + needs +
               "; the input " + kept + " (pin " + std::to_string(keptPin) +
               "), which registered mode keeps for its clock or /OE";
    };
    struct Case {
        const char* what;
        const char* device;
        std::string body;
        std::vector<std::string> listing;   // the device and register lines of the listing
        std::vector<std::string> messages;  // numbered messages
        std::vector<int> lines = {};        // with option q, the lines of pass B's messages (none: not checked)
    } cases[] = {
        // Simple mode unless something asks for more.
        {"in13: an outer OLMC pin read", "g16v8", "PIN 2 = a;\nPIN 13 = b;\nPIN 19 = y;\ny = a & b;\n",
         {"Device g16v8 as g16v8s, simple mode: no register, output enable or read-back"}, {}},
        {"pins 1 and 11 read", "g16v8", "PIN 1 = a;\nPIN 11 = b;\nPIN 12 = y;\ny = a & b;\n",
         {"Device g16v8 as g16v8s, simple mode: no register, output enable or read-back"}, {}},
        // A centre pin only read: complex mode, the one that has its column.
        {"in15", "g16v8", "PIN 2 = a;\nPIN 15 = b;\nPIN 19 = y;\ny = a & b;\n",
         {"Device g16v8 as g16v8ma, complex mode: the input b (pin 15), which simple mode cannot read"}, {}},
        {"in18 of the 20V8", "g20v8", "PIN 2 = a;\nPIN 18 = b;\nPIN 22 = y;\ny = a & b;\n",
         {"Device g20v8 as g20v8ma, complex mode: the input b (pin 18), which simple mode cannot read"}, {}},
        {"an enable", "g16v8", twoInputs + "PIN 4 = en;\nPIN 17 = y;\ny = a & b;\ny.oe = en;\n",
         {"Device g16v8 as g16v8ma, complex mode: the output enable y.oe (pin 17)"}, {}},
        // An enable alone on a centre pin: the enable, not the pin's input.
        {"an enable alone on pin 15", "g16v8", "PIN 2 = a;\nPIN 15 = d;\nd.oe = a;\n",
         {"Device g16v8 as g16v8ma, complex mode: the output enable d.oe (pin 15)"},
         {"[0036vb] Please note: output enabled without an expression, the pin drives the level of an empty sum:  "
          "d (pin 15)"}},
        // An output read back: complex mode where it has the column ...
        {"fb15", "g16v8", readBack(15, 18), {"Device g16v8 as g16v8ma, complex mode: the output x (pin 15) read back"}, {}},
        {"fb17", "g16v8", readBack(17, 18), {"Device g16v8 as g16v8ma, complex mode: the output x (pin 17) read back"}, {}},
        // ... registered mode, whose combinational I/O reads every OLMC back,
        // for the pins complex mode does not read ...
        {"fb19", "g16v8", readBack(19, 18),
         {"Device g16v8 as g16v8ms, registered mode: the output x (pin 19) read back, which complex mode cannot"}, {}},
        {"fb12", "g16v8", readBack(12, 13),
         {"Device g16v8 as g16v8ms, registered mode: the output x (pin 12) read back, which complex mode cannot"}, {}},
        {"fb15 of the 20V8", "g20v8", readBack(15, 16),
         {"Device g20v8 as g20v8ms, registered mode: the output x (pin 15) read back, which complex mode cannot"}, {}},
        {"fb22 of the 20V8", "g20v8", readBack(22, 21),
         {"Device g20v8 as g20v8ms, registered mode: the output x (pin 22) read back, which complex mode cannot"}, {}},
        // ... and refused where that mode's clock or /OE pin is read.
        {"fb19 reading pin 11", "g16v8", "PIN 2 = a;\nPIN 11 = b;\nPIN 19 = x;\nPIN 18 = y;\nx = a & b;\ny = x # b;\n", {},
         {"[0033vb] pin/node 11 clock or /OE pin of the registers in registered mode, which no equation reads:  b",
          "[0034vb] pin/node 19 output read back only in registered mode, whose clock or /OE pin the design reads:  x"}},
        // Complex mode given: pins 12 and 19 (15 and 22) have no column; the
        // message names the mode, what it lacks and the part's device.
        {"fb19 in complex mode", "g16v8ma", readBack(19, 18), {}, {in14 + "19 invalid input:  x" + noColumn("complex", 19, "g16v8")}},
        {"fb12 in complex mode", "g16v8ma", readBack(12, 13), {}, {in14 + "12 invalid input:  x" + noColumn("complex", 12, "g16v8")}},
        {"fb15 in complex mode of the 20V8", "g20v8ma", readBack(15, 16), {},
         {in14 + "15 invalid input:  x" + noColumn("complex", 15, "g20v8")}},
        {"fb22 in complex mode of the 20V8", "g20v8ma", readBack(22, 21), {},
         {in14 + "22 invalid input:  x" + noColumn("complex", 22, "g20v8")}},
        {"fb17 in simple mode", "g16v8s", readBack(17, 18), {},
         {in14 + "17 invalid input:  x (simple mode reads no output back; g16v8 chooses a mode that does)"}},
        {"fb14 in simple mode", "g16v8s", readBack(14, 13), {},
         {in14 + "14 invalid input:  x (simple mode reads no output back; g16v8 chooses a mode that does)"}},
        {"in18 in simple mode of the 20V8", "g20v8s", "PIN 2 = a;\nPIN 18 = c;\nPIN 17 = y;\ny = a & c;\n", {},
         {in14 + "18 invalid input:  c" + noColumn("simple", 18, "g20v8")}},
        {"a register in complex mode of the 20V8", "g20v8ma", "PIN 1 = clk;\nPIN 2 = a;\nPIN 16 = q;\nq.d = a;\n", {},
         {"[0011vb] unknown extension:  q.d (complex mode has no .d; g20v8 chooses a mode that has it)",
          "[0012vb] pin/node 16 invalid usage:  q.d (complex mode has no .d; g20v8 chooses a mode that has it)"}},
        {"an enable in simple mode", "g16v8s", twoInputs + "PIN 16 = y;\ny = a;\ny.oe = b;\n", {},
         {"[0011vb] unknown extension:  y.oe (simple mode has no .oe; g16v8 chooses a mode that has it)",
          "[0012vb] pin/node 16 invalid usage:  y.oe (simple mode has no .oe; g16v8 chooses a mode that has it)"}},
        // The reason by rule, not by name: within a mode's class, the first
        // name (a register or read-back on 19; a read before an enable).
        {"a read-back on 19 named before a register", "g16v8",
         "PIN 1 = clk;\nPIN 2 = a;\nPIN 11 = !oe;\nPIN 19 = b;\nPIN 18 = y;\nPIN 14 = q;\nq.d = a;\nb = a;\ny = b # a;\n",
         {"Device g16v8 as g16v8ms, registered mode: the output b (pin 19) read back, which complex mode cannot",
          "Register q.d (pin 14), active high: power-up H, no reset, no preset"}, {}},
        {"in15 named before an enable", "g16v8", twoInputs + "PIN 15 = z;\nPIN 17 = c;\nc = a & z;\nc.oe = b;\n",
         {"Device g16v8 as g16v8ma, complex mode: the input z (pin 15), which simple mode cannot read"}, {}},
        {"a read before a pin left unwritten", "g16v8", twoInputs + "PIN 15 = c;\nPIN 16 = z;\nPIN 17 = y;\ny = a & z;\n",
         {"Device g16v8 as g16v8ma, complex mode: the input z (pin 16), which simple mode cannot read"}, {}},
        // A pin declared and not written is an input to the user: complex
        // mode, where simple mode would drive it ...
        {"d15: pin 15 declared, not written", "g16v8", twoInputs + "PIN 15 = d;\nPIN 14 = x;\nx = a & b;\n",
         {"Device g16v8 as g16v8ma, complex mode: the input d (pin 15), which simple mode drives"}, {}},
        {"d16", "g16v8", twoInputs + "PIN 16 = d;\nPIN 14 = x;\nx = a & b;\n",
         {"Device g16v8 as g16v8ma, complex mode: the input d (pin 16), which simple mode drives"}, {}},
        {"d18 and d19 of the 20V8", "g20v8", twoInputs + "PIN 18 = d;\nPIN 19 = e;\nPIN 17 = x;\nx = a & b;\n",
         {"Device g20v8 as g20v8ma, complex mode: the input d (pin 18), which simple mode drives"}, {}},
        {"d15 beside a register", "g16v8", regHead + "PIN 15 = d;\nq.d = a;\n",
         {"Device g16v8 as g16v8ms, registered mode: the register q.d (pin 14)",
          "Register q.d (pin 14), active high: power-up H, no reset, no preset"}, {}},
        // ... the outer pins, which simple mode leaves inputs, keep it there ...
        {"d13 and d19", "g16v8", twoInputs + "PIN 13 = d;\nPIN 19 = e;\nPIN 14 = x;\nx = a & b;\n",
         {"Device g16v8 as g16v8s, simple mode: no register, output enable or read-back"}, {}},
        // ... as do simple mode given for an outer pin, and complex mode
        // given, whose cell the enable leaves off.
        {"d13 in simple mode", "g16v8s", twoInputs + "PIN 13 = d;\nPIN 14 = x;\nx = a & b;\n", {}, {}},
        {"d19 in complex mode", "g16v8ma", twoInputs + "PIN 19 = d;\nPIN 14 = x;\nx = a & b;\n", {}, {}},
        // ... and simple mode given drives it, as told.
        {"d15 in simple mode", "g16v8s", twoInputs + "PIN 15 = d;\nPIN 16 = f;\nPIN 14 = x;\nx = a & b;\n", {},
         {driven("d", 15, "g16v8"), driven("f", 16, "g16v8")}, {5, 6}},
        {"d19 in simple mode of the 20V8", "g20v8s", twoInputs + "PIN 19 = d;\nPIN 17 = x;\nx = a & b;\n", {},
         {driven("d", 19, "g20v8")}},
        // Only registered mode reads pin 12 (15, 22) beside what simple mode
        // lacks; with its clock or /OE pin read, no mode holds the design.
        {"in12 and in15", "g16v8", "PIN 2 = a;\nPIN 12 = x;\nPIN 15 = d;\nPIN 14 = y;\ny = a & x & d;\n",
         {"Device g16v8 as g16v8ms, registered mode: " + notComplex("x", 12) +
          ", and the input d (pin 15), which simple mode cannot read"}, {}},
        {"in19 and an enable", "g16v8", twoInputs + "PIN 19 = x;\nPIN 14 = y;\ny = a & x;\ny.oe = b;\n",
         {"Device g16v8 as g16v8ms, registered mode: " + notComplex("x", 19) + ", and the output enable y.oe (pin 14)"}, {}},
        {"in12 and a read-back", "g16v8", twoInputs + "PIN 12 = x;\nPIN 14 = y;\nPIN 13 = z;\ny = a & b;\nz = y & x;\n",
         {"Device g16v8 as g16v8ms, registered mode: " + notComplex("x", 12) + ", and the output y (pin 14) read back"}, {}},
        {"in22 and in18 of the 20V8", "g20v8", "PIN 2 = a;\nPIN 22 = x;\nPIN 18 = d;\nPIN 17 = y;\ny = a & x & d;\n",
         {"Device g20v8 as g20v8ms, registered mode: " + notComplex("x", 22) +
          ", and the input d (pin 18), which simple mode cannot read"}, {}},
        {"in15 and an enable of the 20V8", "g20v8", twoInputs + "PIN 15 = x;\nPIN 17 = y;\ny = a & x;\ny.oe = b;\n",
         {"Device g20v8 as g20v8ms, registered mode: " + notComplex("x", 15) + ", and the output enable y.oe (pin 17)"}, {}},
        {"in12 alone", "g16v8", "PIN 2 = a;\nPIN 12 = x;\nPIN 1 = c;\nPIN 14 = y;\ny = a & x & c;\n",
         {"Device g16v8 as g16v8s, simple mode: no register, output enable or read-back"}, {}},
        {"in12 and in15, pin 1 read", "g16v8", "PIN 1 = c;\nPIN 2 = a;\nPIN 12 = x;\nPIN 15 = d;\nPIN 14 = y;\ny = a & x & d & c;\n",
         {}, {noMode(12, notComplex("x", 12) + ", and the input d (pin 15), which simple mode cannot read", "c", 1)}, {8}},
        {"in12 and d15, pin 11 read", "g16v8", "PIN 11 = c;\nPIN 2 = a;\nPIN 12 = x;\nPIN 15 = d;\nPIN 14 = y;\ny = a & x & c;\n",
         {}, {noMode(12, notComplex("x", 12) + ", and the input d (pin 15), which simple mode drives", "c", 11)}},
        {"in22 and an enable, pin 13 read, of the 20V8", "g20v8",
         "PIN 13 = c;\nPIN 2 = a;\nPIN 22 = x;\nPIN 17 = y;\ny = a & x;\ny.oe = c;\n", {},
         {noMode(22, notComplex("x", 22) + ", and the output enable y.oe (pin 17)", "c", 13)}},
        // One OLMC, one use.
        {"both", "g16v8", regHead + "q.d = a;\nq = !a;\n", {},
         {"[0031vb] pin/node 14 a register and a combinational output on one pin, whose cell is one or the other:  q"},
         {9}},
        {"regoe", "g16v8", regHead + "q.d = a;\nq.oe = e;\n", {},
         {"[0032vb] pin/node 14 output enable written for a register, which the device's /OE pin enables:  q.oe"}},
        {"regoe2", "g16v8", regHead + "q.d = a;\nq.oe = a;\n", {},
         {"[0032vb] pin/node 14 output enable written for a register, which the device's /OE pin enables:  q.oe"}},
        {"regoe in registered mode given", "g20v8ms",
         "PIN 1 = clk;\nPIN 2 = a;\nPIN 3 = e;\nPIN 13 = !oe;\nPIN 17 = q;\nq.d = a;\nq.oe = e;\n", {},
         {"[0032vb] pin/node 17 output enable written for a register, which the device's /OE pin enables:  q.oe"}},
        // Registers: the pin shows /Q, high after power-up whatever its polarity.
        {"cntlo", "g16v8",
         "PIN 1 = clk;\nPIN 2 = en;\nPIN 11 = !oe;\nPIN 14 = !q0;\nPIN 15 = q1;\nq0.d = q0 $ en;\nq1.d = q1 $ (en & q0);\n",
         {"Device g16v8 as g16v8ms, registered mode: the register q0.d (pin 14)",
          "Register q0.d (pin 14), active low: power-up H, no reset, no preset",
          "Register q1.d (pin 15), active high: power-up H, no reset, no preset"},
         {}},
        // Pins 1 and 11 (13) of registered mode: read, an error; named for
        // another role, a note.
        {"reg11", "g16v8", "PIN 1 = clk;\nPIN 2 = a;\nPIN 11 = b;\nPIN 14 = q;\nq.d = a & b;\n", {},
         {"[0033vb] pin/node 11 clock or /OE pin of the registers in registered mode, which no equation reads:  b"}},
        {"pin 1 read", "g16v8", "PIN 1 = clk;\nPIN 2 = a;\nPIN 11 = !oe;\nPIN 14 = q;\nq.d = a & clk;\n", {},
         {"[0033vb] pin/node 1 clock or /OE pin of the registers in registered mode, which no equation reads:  clk"}},
        {"reg13 of the 20V8", "g20v8", "PIN 1 = clk;\nPIN 2 = a;\nPIN 13 = b;\nPIN 17 = q;\nq.d = a & b;\n", {},
         {"[0033vb] pin/node 13 clock or /OE pin of the registers in registered mode, which no equation reads:  b"}},
        {"OE without !", "g16v8", "PIN 1 = clk;\nPIN 2 = a;\nPIN 11 = OE;\nPIN 14 = q;\nq.d = a;\n",
         {"Device g16v8 as g16v8ms, registered mode: the register q.d (pin 14)",
          "Register q.d (pin 14), active high: power-up H, no reset, no preset"},
         {"[0035vb] Please note: pin keeps its role in registered mode, whatever the design calls it:  OE (pin 11: the "
          "registers' /OE, low enables)"}},
        {"!clk", "g16v8", "PIN 1 = !clk;\nPIN 2 = a;\nPIN 11 = !oe;\nPIN 14 = q;\nq.d = a;\n",
         {"Device g16v8 as g16v8ms, registered mode: the register q.d (pin 14)",
          "Register q.d (pin 14), active high: power-up H, no reset, no preset"},
         {"[0035vb] Please note: pin keeps its role in registered mode, whatever the design calls it:  clk (pin 1: the "
          "clock, rising edge)"}},
        {"OLMC pins read as inputs in registered mode", "g16v8",
         "PIN 1 = clk;\nPIN 11 = !oe;\nPIN 19 = a;\nPIN 12 = b;\nPIN 14 = q;\nPIN 15 = y;\nq.d = a & b;\ny = a # b;\n",
         {"Device g16v8 as g16v8ms, registered mode: the register q.d (pin 14)",
          "Register q.d (pin 14), active high: power-up H, no reset, no preset"},
         {}},
        // Eight terms fit simple mode's cell; with an enable the design is
        // in complex mode, whose cells take seven.
        {"t8", "g16v8",
         "PIN [2..9] = [a0..7];\nPIN 19 = y;\nPIN 18 = z;\n"
         "y = a0&!a1 # a1&!a2 # a2&!a3 # a3&!a4 # a4&!a5 # a5&!a6 # a6&!a7 # a7&!a0;\nz = a0;\n",
         {"Device g16v8 as g16v8s, simple mode: no register, output enable or read-back"}, {}},
        {"t8oe", "g16v8",
         "PIN [2..9] = [a0..7];\nPIN 19 = y;\nPIN 18 = z;\n"
         "y = a0&!a1 # a1&!a2 # a2&!a3 # a3&!a4 # a4&!a5 # a5&!a6 # a6&!a7 # a7&!a0;\nz = a0;\nz.oe = a1;\n",
         {"Device g16v8 as g16v8ma, complex mode: the output enable z.oe (pin 18)"},
         {"[0006vc] excessive number of product terms:  y: 8 terms, its cell takes 7 at most"}},
        // The count of terms after minimization and the rows of the cell in
        // the mode taken: 8 in simple mode and for a register, 7 for a
        // combinational output of registered mode.
        {"t9 in simple mode", "g16v8",
         "PIN [2..9] = [a0..7];\nPIN 19 = y;\n"
         "y = a0&!a1 # a1&!a2 # a2&!a3 # a3&!a4 # a4&!a5 # a5&!a6 # a6&!a7 # a7&!a0 # a0&a2&a4;\n",
         {"Device g16v8 as g16v8s, simple mode: no register, output enable or read-back"},
         {"[0006vc] excessive number of product terms:  y: 9 terms, its cell takes 8 at most"}},
        {"t9 on a register", "g20v8",
         "PIN 1 = clk;\nPIN [2..9] = [a0..7];\nPIN 13 = !oe;\nPIN 19 = y;\n"
         "y.d = a0&!a1 # a1&!a2 # a2&!a3 # a3&!a4 # a4&!a5 # a5&!a6 # a6&!a7 # a7&!a0 # a0&a2&a4;\n",
         {"Device g20v8 as g20v8ms, registered mode: the register y.d (pin 19)",
          "Register y.d (pin 19), active high: power-up H, no reset, no preset"},
         {"[0006vc] excessive number of product terms:  y.d: 9 terms, its cell takes 8 at most"}},
        {"t8 beside a register", "g16v8",
         "PIN 1 = clk;\nPIN [2..9] = [a0..7];\nPIN 11 = !oe;\nPIN 19 = y;\nPIN 18 = q;\n"
         "y = a0&!a1 # a1&!a2 # a2&!a3 # a3&!a4 # a4&!a5 # a5&!a6 # a6&!a7 # a7&!a0;\nq.d = a0;\n",
         {"Device g16v8 as g16v8ms, registered mode: the register q.d (pin 18)",
          "Register q.d (pin 18), active high: power-up H, no reset, no preset"},
         {"[0006vc] excessive number of product terms:  y: 8 terms, its cell takes 7 at most"}},
        // Pass B's messages name the line of the equation in the q form:
        // error 31 the one written second, 33 and 34 the first equation that
        // reads the pin, 36 the enable's, 35 the pin's declaration (the body
        // starts on line 3).
        {"both, the register second", "g16v8", regHead + "q = !a;\nq.d = a;\n", {},
         {"[0031vb] pin/node 14 a register and a combinational output on one pin, whose cell is one or the other:  q.d"},
         {9}},
        // The first reader in the source, wherever its target's name sorts.
        {"in12 and in15, pin 1 read first", "g16v8",
         "PIN 1 = c;\nPIN 2 = a;\nPIN 12 = x;\nPIN 15 = d;\nPIN 14 = y;\nPIN 13 = z;\nz = c;\ny = a & x & d;\n", {},
         {noMode(12, notComplex("x", 12) + ", and the input d (pin 15), which simple mode cannot read", "c", 1)}, {10}},
        {"pin 1 read by two equations", "g16v8",
         "PIN 1 = clk;\nPIN 2 = a;\nPIN 3 = b;\nPIN 14 = zq;\nPIN 15 = aout;\nPIN 16 = zout;\nzq.d = a & b;\n"
         "zout = clk & b;\naout = clk & a;\n",
         {}, {"[0033vb] pin/node 1 clock or /OE pin of the registers in registered mode, which no equation reads:  clk"},
         {10}},
        {"regoe, its line", "g16v8", regHead + "q.d = a;\n\nq.oe = e;\n", {},
         {"[0032vb] pin/node 14 output enable written for a register, which the device's /OE pin enables:  q.oe"}, {10}},
        {"pin 11 read, then read back", "g16v8",
         "PIN 2 = a;\nPIN 11 = b;\nPIN 19 = x;\nPIN 18 = y;\nPIN 17 = z;\nz = a;\nx = a & b;\ny = x # b;\n", {},
         {"[0033vb] pin/node 11 clock or /OE pin of the registers in registered mode, which no equation reads:  b",
          "[0034vb] pin/node 19 output read back only in registered mode, whose clock or /OE pin the design reads:  x"},
         {9, 10}},
        {"an enable without an equation", "g16v8", "PIN 2 = a;\nPIN 3 = b;\nPIN 17 = y;\nPIN 18 = z;\nz = b;\ny.oe = a;\n",
         {"Device g16v8 as g16v8ma, complex mode: the output enable y.oe (pin 17)"},
         {"[0036vb] Please note: output enabled without an expression, the pin drives the level of an empty sum:  "
          "y (pin 17)"},
         {8}},
        {"!clk, its declaration", "g16v8", "PIN 2 = a;\nPIN 11 = !oe;\nPIN 14 = q;\nq.d = a;\nPIN 1 = !clk;\n",
         {"Device g16v8 as g16v8ms, registered mode: the register q.d (pin 14)",
          "Register q.d (pin 14), active high: power-up H, no reset, no preset"},
         {"[0035vb] Please note: pin keeps its role in registered mode, whatever the design calls it:  clk (pin 1: the "
          "clock, rising edge)"},
         {7}},
        // A declaration past line 65,535: the line is not known, (0).
        {"!clk declared past line 65,535", "g16v8",
         "PIN 2 = a;\nPIN 11 = !oe;\nPIN 14 = q;\nq.d = a;\n" + std::string(65535, '\n') + "PIN 1 = !clk;\n",
         {"Device g16v8 as g16v8ms, registered mode: the register q.d (pin 14)",
          "Register q.d (pin 14), active high: power-up H, no reset, no preset"},
         {"[0035vb] Please note: pin keeps its role in registered mode, whatever the design calls it:  clk (pin 1: the "
          "clock, rising edge)"},
         {0}},
        // Blocks one after another: each takes its mode from its own needs
        // (the first's input on pin 12 and pin 1 read would leave the
        // second's enable no mode) and names its own lines.
        {"three blocks", "g16v8",
         "PIN 1 = c;\nPIN 2 = a;\nPIN 12 = x;\nPIN 14 = y;\ny = a & x & c;\n" + block("gv8b", "g16v8") +
             "PIN 2 = a;\nPIN 3 = b;\nPIN 4 = en;\nPIN 17 = z;\nz = a & b;\nz.oe = en;\n" + block("gv8c", "g16v8s") +
             "PIN 2 = a;\nPIN 3 = b;\nPIN 14 = x;\nx = a & b;\nPIN 15 = d;\n",
         {"Device g16v8 as g16v8s, simple mode: no register, output enable or read-back",
          "Device g16v8 as g16v8ma, complex mode: the output enable z.oe (pin 17)"},
         {driven("d", 15, "g16v8")}, {22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        fs::remove(dir / "design.lst");
        const bool compiled = compileText(design(c.device, c.body), "j", "l");
        bool errors = false;
        for (const std::string& m : c.messages) errors = errors || m.find("Please note") == std::string::npos;
        EXPECT_EQ(compiled, !errors) << testing::PrintToString(log);
        EXPECT_EQ(numbered(log), c.messages);
        EXPECT_EQ(deviceLines(readFile(dir / "design.lst")), c.listing);
        if (compiled) {
            // The map is of the mode the listing names.
            const std::string jed = readFile(dir / "gv8.jed");
            std::string mode = c.device[5] == '\0' ? "" : c.device[5] == 's' ? "simple" : c.device[6] == 'a' ? "complex" : "registered";
            for (const char* m : {"simple", "complex", "registered"})
                if (!c.listing.empty() && c.listing[0].find(std::string(m) + " mode") != std::string::npos) mode = m;
            EXPECT_EQ(modeOfMap(jed), mode);
        }
        if (c.lines.empty()) continue;
        log.clear();
        compileText(design(c.device, c.body), "j", "lq");
        std::vector<int> lines;
        const std::regex qForm(R"(design\.lst\((\d+)\) : (Error|Warning) \[\d{4}vb\])");
        for (const std::string& m : log)
            if (std::smatch at; std::regex_search(m, at, qForm)) lines.push_back(std::stoi(at[1].str()));
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(log);
    }
}

// Designs of each mode of both parts: the map jedutil decodes to the design,
// in the mode the design needs.
TEST_F(Compile, GalV8MapsAsJedutilDecodesThem) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    const std::string decoder16 = "PIN 2 = a0;\nPIN 3 = a1;\nPIN 4 = g;\nPIN 19 = !y0;\nPIN 18 = !y1;\nPIN 13 = !y2;\n"
                                  "PIN 12 = !y3;\nPIN 17 = any;\n";
    const std::string decoder20 = "PIN 2 = a0;\nPIN 3 = a1;\nPIN 14 = g;\nPIN 22 = !y0;\nPIN 21 = !y1;\nPIN 16 = !y2;\n"
                                  "PIN 15 = !y3;\nPIN 20 = any;\n";
    const std::string decode = "y0 = g & !a1 & !a0;\ny1 = g & !a1 & a0;\ny2 = g & a1 & !a0;\ny3 = g & a1 & a0;\nany = g;\n";
    const std::string counter = "q0.d = !clr & (q0 $ en);\nq1.d = !clr & (q1 $ (en & q0));\n"
                                "q2.d = !clr & (q2 $ (en & q0 & q1));\ncarry = en & q0 & q1 & q2;\nzero = !q0 & !q1 & !q2;\n";
    const std::string bus = "PIN 2 = a;\nPIN 3 = b;\nPIN 4 = en;\n";
    struct Case {
        const char* what;
        const char* device;
        const char* part;
        std::string body;
        const char* mode;
        const char* equations;
        std::vector<int> inputs;  // pins declared and not written, which the decode must list as inputs
    } cases[] = {
        {"decoder", "g16v8", "GAL16V8", decoder16 + decode, "simple",
         "/o12 = i2 & i3 & i4\no12.oe = vcc\n/o13 = /i2 & i3 & i4\no13.oe = vcc\no17 = i4\no17.oe = vcc\n"
         "/o18 = i2 & /i3 & i4\no18.oe = vcc\n/o19 = /i2 & /i3 & i4\no19.oe = vcc\n", {}},
        {"decoder in registered mode", "g16v8ms", "GAL16V8", decoder16 + decode, "registered",
         "/o12 = i2 & i3 & i4\no12.oe = vcc\n/o13 = /i2 & i3 & i4\no13.oe = vcc\no17 = i4\no17.oe = vcc\n"
         "/o18 = i2 & /i3 & i4\no18.oe = vcc\n/o19 = /i2 & /i3 & i4\no19.oe = vcc\n", {}},
        {"decoder of the 20V8", "g20v8", "GAL20V8", decoder20 + decode, "simple",
         "/o15 = i2 & i3 & i14\no15.oe = vcc\n/o16 = /i2 & i3 & i14\no16.oe = vcc\no20 = i14\no20.oe = vcc\n"
         "/o21 = i2 & /i3 & i14\no21.oe = vcc\n/o22 = /i2 & /i3 & i14\no22.oe = vcc\n", {}},
        {"bus driver", "g16v8", "GAL16V8", bus + "PIN 17 = y;\nPIN 18 = !z;\ny = a & b;\ny.oe = en;\nz = a # b;\n", "complex",
         "o17 = i2 & i3\no17.oe = i4\n/o18 = i2 +\ni3\no18.oe = vcc\n", {}},
        {"bus driver of the 20V8", "g20v8", "GAL20V8", bus + "PIN 20 = y;\nPIN 21 = !z;\ny = a & b;\ny.oe = en;\nz = a # b;\n",
         "complex", "o20 = i2 & i3\no20.oe = i4\n/o21 = i2 +\ni3\no21.oe = vcc\n", {}},
        {"in15", "g16v8", "GAL16V8", "PIN 2 = a;\nPIN 15 = b;\nPIN 19 = y;\ny = a & b;\n", "complex",
         "o19 = i2 & i15\no19.oe = vcc\n", {15}},
        {"fb17", "g16v8", "GAL16V8", "PIN 2 = a;\nPIN 3 = b;\nPIN 17 = x;\nPIN 18 = y;\nx = a & b;\ny = x # a;\n", "complex",
         "o17 = i2 & i3\no17.oe = vcc\no18 = o17 +\ni2\no18.oe = vcc\n", {}},
        {"fb19", "g16v8", "GAL16V8", "PIN 2 = a;\nPIN 3 = b;\nPIN 19 = x;\nPIN 18 = y;\nx = a & b;\ny = x # a;\n",
         "registered", "o18 = o19 +\ni2\no18.oe = vcc\no19 = i2 & i3\no19.oe = vcc\n", {}},
        {"counter", "g16v8", "GAL16V8",
         "PIN 1 = clk;\nPIN 2 = en;\nPIN 3 = clr;\nPIN 11 = !oe;\nPIN [14..16] = [q0..2];\nPIN 17 = carry;\n"
         "PIN 18 = !zero;\n" + counter,
         "registered",
         "rf14 := i2 & /i3 & /rf14 +\n/i2 & /i3 & rf14\nrf14.oe = OE\n"
         "rf15 := i2 & /i3 & rf14 & /rf15 +\n/i3 & /rf14 & rf15 +\n/i2 & /i3 & rf15\nrf15.oe = OE\n"
         "rf16 := i2 & /i3 & rf14 & rf15 & /rf16 +\n/i2 & /i3 & rf16 +\n/i3 & /rf15 & rf16 +\n/i3 & /rf14 & rf16\n"
         "rf16.oe = OE\no17 = i2 & rf14 & rf15 & rf16\no17.oe = vcc\n/o18 = /rf14 & /rf15 & /rf16\no18.oe = vcc\n", {}},
        {"counter of the 20V8", "g20v8", "GAL20V8",
         "PIN 1 = clk;\nPIN 2 = en;\nPIN 3 = clr;\nPIN 13 = !oe;\nPIN [17..19] = [q0..2];\nPIN 20 = carry;\n"
         "PIN 21 = !zero;\n" + counter,
         "registered",
         "rf17 := i2 & /i3 & /rf17 +\n/i2 & /i3 & rf17\nrf17.oe = OE\n"
         "rf18 := i2 & /i3 & rf17 & /rf18 +\n/i3 & /rf17 & rf18 +\n/i2 & /i3 & rf18\nrf18.oe = OE\n"
         "rf19 := i2 & /i3 & rf17 & rf18 & /rf19 +\n/i2 & /i3 & rf19 +\n/i3 & /rf18 & rf19 +\n/i3 & /rf17 & rf19\n"
         "rf19.oe = OE\no20 = i2 & rf17 & rf18 & rf19\no20.oe = vcc\n/o21 = /rf17 & /rf18 & /rf19\no21.oe = vcc\n", {}},
        {"active-low registers", "g16v8", "GAL16V8",
         "PIN 1 = clk;\nPIN 2 = en;\nPIN 11 = !oe;\nPIN 14 = !q0;\nPIN 15 = q1;\nq0.d = q0 $ en;\nq1.d = q1 $ (en & q0);\n",
         "registered",
         "/rf14 := /i2 & /rf14 +\ni2 & rf14\nrf14.oe = OE\nrf15 := /i2 & rf15 +\nrf14 & rf15 +\ni2 & /rf14 & /rf15\n"
         "rf15.oe = OE\n", {}},
        // Pins declared and not written are inputs, in the mode that keeps them so.
        {"d13, d15 and d16", "g16v8", "GAL16V8", bus + "PIN 13 = g;\nPIN 15 = d;\nPIN 16 = f;\nPIN 14 = x;\nx = a & b;\n",
         "complex", "o14 = i2 & i3\no14.oe = vcc\n", {13, 15, 16}},
        {"d16, d18 and d19 of the 20V8", "g20v8", "GAL20V8",
         bus + "PIN 16 = g;\nPIN 18 = d;\nPIN 19 = f;\nPIN 17 = x;\nx = a & b;\n", "complex", "o17 = i2 & i3\no17.oe = vcc\n",
         {16, 18, 19}},
        // Registered mode reads pin 12 (22) beside pin 15 (18) or an enable.
        {"in12 and in15", "g16v8", "GAL16V8", "PIN 2 = a;\nPIN 12 = x;\nPIN 15 = d;\nPIN 14 = y;\ny = a & x & d;\n",
         "registered", "o14 = i2 & i12 & i15\no14.oe = vcc\n", {12, 15}},
        {"in22 and an enable of the 20V8", "g20v8", "GAL20V8",
         "PIN 2 = a;\nPIN 3 = e;\nPIN 22 = x;\nPIN 17 = y;\ny = a & x;\ny.oe = e;\n", "registered",
         "o17 = i2 & i22\no17.oe = i3\n", {22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        ASSERT_TRUE(compileText(design(c.device, c.body), "j")) << testing::PrintToString(log);
        const std::string jed = (dir / "gv8.jed").string();
        EXPECT_EQ(modeOfMap(readFile(jed)), c.mode);
        const JedutilView v = jedutilView(jed, c.part);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.err, "");
        EXPECT_EQ(jedutilEquations(v.out), c.equations) << v.out;
        const std::set<int> listed = jedutilInputs(v.out);
        for (int pin : c.inputs) EXPECT_TRUE(listed.count(pin)) << "pin " << pin << " not an input:\n" << v.out;
    }
}

// Every configuration fuse of each mode device, fuse by fuse, against the
// part's tables (galV8Configuration), on two designs of each mode that
// between them write and leave free each OLMC: combinational outputs with and
// without an enable, registers, both polarities. Through the automatic
// g16v8 and g20v8 the expected fuses follow the mode the file's SYN and
// AC0 set (the Device line names the same mode), so that a design whose
// free or only-read pins move it to another mode is judged in that mode.
TEST_F(Compile, GalV8ConfigurationFusesOfEachMode) {
    const Olmc comb{Use::comb, true}, combLow{Use::comb, false}, oe{Use::combOe, true}, oeLow{Use::combOe, false},
        reg{Use::reg, true}, regLow{Use::reg, false};
    struct Case {
        const char* what;
        const char* device;
        const GalV8Part* part;
        std::string partno;
        std::map<int, Olmc> olmcs;
        std::vector<int> read = {};      // OLMC pins declared as inputs and read
        std::vector<int> declared = {};  // OLMC pins declared, neither read nor written
    } cases[] = {
        {"simple, outer pins", "g16v8s", &gal16v8, "GV8MODES", {{19, comb}, {17, combLow}, {15, comb}, {13, combLow}}},
        {"simple, inner pins", "g16v8s", &gal16v8, "P7", {{18, combLow}, {16, comb}, {14, comb}, {12, combLow}}},
        {"complex, outer pins", "g16v8ma", &gal16v8, "GV8-MODES", {{19, oe}, {17, combLow}, {15, combLow}, {13, oe}}},
        {"complex, inner pins", "g16v8ma", &gal16v8, "P7", {{18, comb}, {16, oeLow}, {14, combLow}, {12, comb}}},
        {"registered, outer pins", "g16v8ms", &gal16v8, "GV8MODES", {{19, reg}, {17, combLow}, {15, regLow}, {13, oe}}},
        {"registered, inner pins", "g16v8ms", &gal16v8, "P7", {{18, oeLow}, {16, reg}, {14, comb}, {12, regLow}}},
        {"20V8 simple, outer pins", "g20v8s", &gal20v8, "GV8MODES", {{22, comb}, {20, combLow}, {18, comb}, {16, combLow}}},
        {"20V8 simple, inner pins", "g20v8s", &gal20v8, "P7", {{21, combLow}, {19, comb}, {17, comb}, {15, combLow}}},
        {"20V8 complex, outer pins", "g20v8ma", &gal20v8, "GV8-MODES", {{22, oe}, {20, combLow}, {18, combLow}, {16, oe}}},
        {"20V8 complex, inner pins", "g20v8ma", &gal20v8, "P7", {{21, comb}, {19, oeLow}, {17, combLow}, {15, comb}}},
        {"20V8 registered, outer pins", "g20v8ms", &gal20v8, "GV8MODES",
         {{22, reg}, {20, combLow}, {18, regLow}, {16, oe}}},
        {"20V8 registered, inner pins", "g20v8ms", &gal20v8, "P7", {{21, oeLow}, {19, reg}, {17, comb}, {15, regLow}}},
        // The mode the automatic device chooses: an OLMC pin read, a centre
        // pin declared and left alone, a register.
        {"automatic, a centre pin declared", "g16v8", &gal16v8, "GV8MODES", {{19, comb}, {12, combLow}}, {13}, {16}},
        {"automatic registered", "g16v8", &gal16v8, "P7", {{17, reg}, {12, comb}}, {19}, {}},
        {"20V8 automatic, a centre pin declared", "g20v8", &gal20v8, "GV8MODES", {{22, comb}, {15, combLow}}, {21}, {19}},
        {"20V8 automatic registered", "g20v8", &gal20v8, "P7", {{20, reg}, {15, comb}}, {22}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool registers = std::any_of(c.olmcs.begin(), c.olmcs.end(), [](const auto& o) { return o.second.use == Use::reg; });
        std::string body = "PIN 2 = a;\nPIN 3 = b;\nPIN 4 = c;\n";
        if (registers) body += "PIN 1 = clk;\nPIN " + std::to_string(c.part->top == 19 ? 11 : 13) + " = !oe;\n";
        std::string reads;
        for (int pin : c.read) {
            body += "PIN " + std::to_string(pin) + " = i" + std::to_string(pin) + ";\n";
            reads += " # i" + std::to_string(pin);
        }
        for (int pin : c.declared) body += "PIN " + std::to_string(pin) + " = d" + std::to_string(pin) + ";\n";
        for (const auto& [pin, o] : c.olmcs) {
            const std::string name = "o" + std::to_string(pin);
            body += "PIN " + std::to_string(pin) + " = " + (o.high ? "" : "!") + name + ";\n";
            if (o.use == Use::reg) body += name + ".d = a & b" + reads + ";\n";
            else body += name + " = a # c" + reads + ";\n";
            if (o.use == Use::combOe) body += name + ".oe = b;\n";
            reads.clear();
        }
        log.clear();
        const std::string text = "Name gv8; Partno " + c.partno +
                                 "; Revision 01; Date 1/1/1; Designer A; Company B; Assembly C;\nLocation D; Device " +
                                 c.device + ";\n" + body;
        ASSERT_TRUE(compileText(text, "j")) << testing::PrintToString(log) << text;
        const std::string jed = readFile(dir / "gv8.jed");
        const JedFuses j = jedReadFuses(jed);
        ASSERT_EQ(j.fuses.size(), c.part->fuses);
        EXPECT_EQ(j.checksum, j.computed);
        // The mode: the one the device names, or, chosen, the one SYN and
        // AC0 set, which the Device line must name.
        const std::string part = c.part->top == 19 ? "g16v8" : "g20v8";
        const std::string syn = std::to_string(j.fuses[size_t(c.part->synFuse)]),
                          ac0 = std::to_string(j.fuses[size_t(c.part->ac0Fuse)]);
        const std::map<std::string, std::pair<std::string, std::string>> modes = {
            {"10", {"simple", "s"}}, {"11", {"complex", "ma"}}, {"01", {"registered", "ms"}}};
        const auto chosen = modes.find(syn + ac0);
        ASSERT_NE(chosen, modes.end()) << "SYN " << syn << ", AC0 " << ac0;
        std::smatch line;
        ASSERT_TRUE(std::regex_search(jed, line, std::regex(R"(\nDevice +(\S+))")));
        EXPECT_EQ(line[1].str(), part + chosen->second.second);
        if (c.device != part) {
            EXPECT_EQ(line[1].str(), c.device);
        }
        std::vector<std::string> wrong;
        for (const ConfigFuse& f : galV8Configuration(*c.part, chosen->second.first, c.olmcs, c.partno))
            if (j.fuses[size_t(f.fuse)] != f.value)
                wrong.push_back(f.name + " (fuse " + std::to_string(f.fuse) + ") is " +
                                std::to_string(j.fuses[size_t(f.fuse)]));
        EXPECT_EQ(wrong, std::vector<std::string>{}) << chosen->second.first << " mode";
    }
}

}  // namespace
