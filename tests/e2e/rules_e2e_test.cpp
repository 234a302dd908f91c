// Rules of passes B and C that only a whole compile from source shows: the
// polarity decision of a NOT at the root and the DeMorgan flip on cells of
// programmable polarity, combinational and registered, judged by jedutil's
// decoded rows; outputs read in another equation on a device that feeds
// back only one cell type; the fitter PLA of a design with declarations on
// the device-independent target; the functions the language gives match
// lists, TABLE rows, FUNCTION bodies and APPEND, evaluated from jedutil's
// decode over every input.
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "jeddecode.h"
#include "jedutil.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

TEST_F(Compile, PolarityOfACellThatInvertsAsJedutilDecodesIt) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    auto design = [](const char* file) { return readFile(std::string(E2E_DESIGNS) + "/" + file); };
    // A register q read by a register and by a combinational output under a
    // DeMorgan level: the level changes how q is built, never what r and y
    // read (each decode reads r = q and y = q in the part's notation).
    auto readQ = [](const char* device, int level, const char* q = "a") {
        return std::string("Name readq; Partno X; Revision 01; Date 1/1/1; Designer A; Company B; Assembly C;\n"
                           "Location D; Device ") +
               device + ";\nPIN 1 = clk; PIN [2, 3] = [a, b]; PIN 17 = q; PIN 18 = r; PIN 19 = y;\nq.d = " + q +
               ";\nr.d = q;\ny = q;\nDEMORGAN q.d = " + std::to_string(level) + ";\n";
    };
    const std::string v10Plain = "rf17 := i2\nrf17.oe = vcc\nrf18 := /rf17\nrf18.oe = vcc\no19 = /rf17\no19.oe = vcc\n";
    const std::string v10Flipped = "/rf17 := /i2\nrf17.oe = vcc\nrf18 := rf17\nrf18.oe = vcc\no19 = rf17\no19.oe = vcc\n";
    const std::string v8Plain = "rf17 := i2\nrf17.oe = OE\nrf18 := rf17\nrf18.oe = OE\no19 = rf17\no19.oe = vcc\n";
    const std::string v8Flipped = "/rf17 := /i2\nrf17.oe = OE\nrf18 := rf17\nrf18.oe = OE\no19 = rf17\no19.oe = vcc\n";
    struct Case {
        std::string what;
        std::string text;
        const char* part;
        std::string equations;
    };
    std::vector<Case> cases = {
        // the NOT goes to the cell: one row a & b, the output inverted
        {"polnot", design("polnot.pld"), "PAL22V10", "/o23 = i2 & i3\no23.oe = vcc\n"},
        // DeMorgan 1: the complement /a + /b in the array, inverted again
        {"polflip", design("polflip.pld"), "PAL22V10", "/o23 = /i2 +\n/i3\no23.oe = vcc\n"},
        // both on registers, pins 21 and 22
        {"polreg", design("polreg.pld"), "PAL22V10", "/rf21 := /i2 +\n/i3\nrf21.oe = vcc\n/rf22 := i2 & i3\nrf22.oe = vcc\n"},
        // DeMorgan 1 over a NOT at the root: the product under the NOT in
        // the array and the cell's polarity as without the level, so that
        // each pin reads the equation (14 and 16 active low, 15 and 17 high)
        {"polnotdm", design("polnotdm.pld"), "PAL22V10",
         "rf14 := i2 & i3\nrf14.oe = vcc\n/rf15 := i2 & i3\nrf15.oe = vcc\n"
         "o16 = i2 & i3\no16.oe = vcc\n/o17 = i2 & i3\no17.oe = vcc\n"},
        // Level 2 with the complement of fewer terms: q is built as level 1
        // builds it.
        {"read q, level 2, complement kept, p22v10", readQ("p22v10", 2, "!a # !b"), "PAL22V10",
         "/rf17 := i2 & i3\nrf17.oe = vcc\nrf18 := rf17\nrf18.oe = vcc\no19 = rf17\no19.oe = vcc\n"},
    };
    // At each level on each part: level 1 builds q complemented, level 2
    // both ways, keeping the one of fewer terms (a tie: as written); the
    // readers read the register kept.
    struct Part {
        const char* device;
        const char* part;
        const std::string& plain;
        const std::string& flipped;
    };
    for (const Part& p : {Part{"g22v10", "GAL22V10", v10Plain, v10Flipped}, Part{"p22v10", "PAL22V10", v10Plain, v10Flipped},
                          Part{"g16v8", "GAL16V8", v8Plain, v8Flipped}, Part{"g20v8", "GAL20V8", v8Plain, v8Flipped}})
        for (int level : {0, 1, 2})
            cases.push_back({"read q, level " + std::to_string(level) + ", " + p.device, readQ(p.device, level), p.part,
                             level == 1 ? p.flipped : p.plain});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        ASSERT_TRUE(compileText(c.text, "j")) << testing::PrintToString(log);
        std::smatch name;
        ASSERT_TRUE(std::regex_search(c.text, name, std::regex(R"(Name\s+(\w+))")));
        const JedutilView v = jedutilView((dir / (name[1].str() + ".jed")).string(), c.part);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.err, "");
        EXPECT_EQ(jedutilEquations(v.out), c.equations) << v.out;
    }
}

// The listing's polarity of each register, from pass B's decision, is the
// one pass C writes: each row's registers as jedutil decodes them, and the
// warnings of the row (a NOT at the root that chose the polarity, a
// register reset or preset by another's equation).
TEST_F(Compile, RegisterPolarityOfTheListingAsJedutilDecodesIt) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    const std::string head = "Name regs; Partno X; Rev 01; Date 1/1/1; Designer A; Company B; Assembly C;\n"
                             "Location D; Device p22v10;\nPIN 1 = clk; PIN [2, 3, 4] = [A, B, R];\n";
    const std::string notWarning =
        "[0030vb] Please note: polarity chosen by the NOT of the equation, power-up and reset levels follow it:  ";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> registers;  // "pin polarity" of the listing and of jedutil
        std::vector<std::string> warnings;
    } cases[] = {
        {"polreg", readFile(std::string(E2E_DESIGNS) + "/polreg.pld"), {"22 low", "21 low"}, {notWarning + "q.d"}},
        {"presets", readFile(std::string(E2E_DESIGNS) + "/presets.pld"), {"14 high", "15 high"},
         {"[0029vb] Please note: register reset or preset by another register's equation:  q1 (q0.ar)",
          "[0029vb] Please note: register reset or preset by another register's equation:  q1 (q0.sp)"}},
        // One function, two spellings: Q reads 1 after a reset, then 0.
        {"a NOT at the root", head + "PIN 14 = !Q;\nQ.d = !(A & B);\nQ.ar = R;\n", {"14 high"}, {notWarning + "Q.d"}},
        {"without it", head + "PIN 14 = !Q;\nQ.d = !A # !B;\nQ.ar = R;\n", {"14 low"}, {}},
        // A DeMorgan level gives the setting of a NOT at the root, whatever the spelling.
        {"a DeMorgan level", head + "PIN 14 = !Q;\nDEMORGAN Q.d = 1;\nQ.d = !(A & B);\nQ.ar = R;\n", {"14 high"},
         {notWarning + "Q.d"}},
        {"a DeMorgan level without it", head + "PIN 14 = !Q;\nDEMORGAN Q.d = 1;\nQ.d = !A # !B;\nQ.ar = R;\n",
         {"14 high"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        fs::remove(dir / "design.lst");
        ASSERT_TRUE(compileText(c.text, "j", "l")) << testing::PrintToString(log);
        std::vector<std::string> warnings;
        for (const std::string& m : log)
            if (m.rfind("[0029vb]", 0) == 0 || m.rfind("[0030vb]", 0) == 0) warnings.push_back(m);
        EXPECT_EQ(warnings, c.warnings);
        std::vector<std::string> listed, decoded;
        const std::string listing = readFile(dir / "design.lst");
        const std::regex registerLine(R"(Register \S+ \(pin (\d+)\), active (high|low):)");
        for (std::sregex_iterator i(listing.begin(), listing.end(), registerLine), e; i != e; ++i)
            listed.push_back((*i)[1].str() + " " + (*i)[2].str());
        EXPECT_EQ(listed, c.registers) << listing;
        std::smatch name;
        ASSERT_TRUE(std::regex_search(c.text, name, std::regex(R"(Name\s+(\w+))")));
        const JedutilView v = jedutilView((dir / (name[1].str() + ".jed")).string(), "PAL22V10");
        for (const std::string& r : c.registers) {
            const std::string pin = r.substr(0, r.find(' '));
            const std::string polarity = r.substr(r.find(' ') + 1);
            const std::regex decodedLine("\n" + pin + R"( \(Registered, [^)]*Active (high|low)\))");
            std::smatch m;
            ASSERT_TRUE(std::regex_search(v.out, m, decodedLine)) << v.out;
            decoded.push_back(pin + " " + m[1].str());
        }
        EXPECT_EQ(decoded, c.registers) << v.out;
    }
}

// The fb16l8 and the fb22v10 are the p16l8 and the p22v10 with feedback
// allowed only from registered cells: a combinational output read in another
// equation is no input, a register is; on the base part both compile.
TEST_F(Compile, OnlyTheCellTypeTheDeviceAllowsFeedsBack) {
    libPath = VORN_TEST_LIBRARY_PATH;
    struct Case {
        const char* design;
        const char* device;
        const char* base;
        std::vector<std::string> log;  // none: it compiles
    } cases[] = {
        {"nofeed.pld", "fb16l8", "p16l8", {"[0014vb] pin/node 18 invalid input:  y"}},
        {"feedreg.pld", "fb22v10", "p22v10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        log.clear();
        EXPECT_EQ(compile(c.design, "j"), c.log.empty());
        EXPECT_EQ(log, c.log);
        std::string text = readFile(std::string(E2E_DESIGNS) + "/" + c.design);
        text.replace(text.find(std::string("Device   ") + c.device), 9 + std::strlen(c.device),
                     std::string("Device   ") + c.base);
        log.clear();
        EXPECT_TRUE(compileText(text, "j")) << testing::PrintToString(log);
    }
}

// The level a decoded combinational cell gives its pin, each input pin at
// its level in `levels`.
bool pinLevel(const Macrocell& cell, const std::map<int, bool>& levels) {
    for (const Product& p : cell.sum) {
        bool all = true;
        for (const Literal& l : p) all = all && (l.kind == 'v' || levels.at(l.pin) != l.complement);
        if (all) return !cell.activeLow;
    }
    return cell.activeLow;
}

// Each design's output over every level of its inputs, as jedutil decodes
// the part, against the function the language's page gives the equation
// (its inputs read as a number, the first pin the most significant bit).
TEST_F(Compile, TheLanguagesFunctionsAsJedutilDecodesThem) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    const std::string nibble = "PIN [2..5] = [d3..0]; FIELD d = [d3..0]; PIN 14 = y;\n";
    const std::string pair = "PIN [6, 7] = [a, b]; PIN 14 = y;\n";
    const std::string gates = "PIN [2..7] = [a, b, c, e, s1, s0]; FIELD sel = [s1, s0]; PIN 14 = y;\n";
    const std::vector<int> d = {2, 3, 4, 5}, ab = {6, 7}, abc = {2, 3, 4}, abces = {2, 3, 4, 5, 6, 7};
    auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
    auto bit = [](unsigned v, int n, int i) { return (v >> (n - 1 - i)) & 1; };
    struct Case {
        std::string design;   // after the header, on the g22v10 unless named
        std::vector<int> inputs;
        std::function<bool(unsigned)> function;
        const char* device = "g22v10";
        const char* part = "GAL22V10";
        int output = 14;
    } cases[] = {
        // Every entry of a match list on the list's own positions, whatever
        // stands before it.
        {nibble + "y = d:[4..7, 1];", d, [&](unsigned v) { return v == 1 || in(v, 4, 7); }},
        {nibble + "y = d:[2..3, 1];", d, [&](unsigned v) { return in(v, 1, 3); }},
        {nibble + "y = d:[8..F, 2];", d, [&](unsigned v) { return v == 2 || v >= 8; }},
        {nibble + "y = d:[4..D, E];", d, [&](unsigned v) { return in(v, 4, 0xE); }},
        {nibble + "y = d:[1, 4..7];", d, [&](unsigned v) { return v == 1 || in(v, 4, 7); }},
        {nibble + "y = d:[E..4, 0..1, 'b'11X0];", d, [&](unsigned v) { return v <= 1 || in(v, 4, 0xE); }},
        {pair + "y = [a, b]:[2..3, 0];", ab, [](unsigned v) { return v != 1; }},
        {pair + "y = [a, b]:[0..1, 1..3];", ab, [](unsigned) { return true; }},
        {nibble + "TABLE d => y { [8..F, 2] => 1; }", d, [&](unsigned v) { return v == 2 || v >= 8; }},
        {nibble + "FUNCTION f(p, q, r, s) { f = [p, q, r, s]:[4..7, 1]; }\ny = f(d3, d2, d1, d0);", d,
         [&](unsigned v) { return v == 1 || in(v, 4, 7); }},
        {"PIN [2..9] = [r7..0]; PIN 11 = en; FIELD req = [r7..0]; PIN 19 = code1;\n"
         "code1 = en & req:[40..FF, 04..0F];",
         {11, 2, 3, 4, 5, 6, 7, 8, 9}, [&](unsigned v) { return (v & 0x100) && (in(v & 0xFF, 0x40, 0xFF) || in(v & 0xFF, 4, 0xF)); },
         "g16v8", "GAL16V8", 19},
        // APPEND ORs the new expression to the old one as a whole.
        {gates + "y = a $ b; APPEND y = c;", abc, [&](unsigned v) { return (bit(v, 3, 0) ^ bit(v, 3, 1)) | bit(v, 3, 2); }},
        {gates + "y = a; APPEND y = b $ c;", abc, [&](unsigned v) { return bit(v, 3, 0) | (bit(v, 3, 1) ^ bit(v, 3, 2)); }},
        {gates + "y = a $ b; APPEND y = c $ e;", {2, 3, 4, 5},
         [&](unsigned v) { return (bit(v, 4, 0) ^ bit(v, 4, 1)) | (bit(v, 4, 2) ^ bit(v, 4, 3)); }},
        {gates + "FUNCTION maj(p, r, t) { maj = p & r # p & t # r & t; }\n"
                 "y = maj(a, b, c) $ !(e & a);\nAPPEND y = sel:[0, 3];",
         abces, [&](unsigned v) {
             const unsigned a = bit(v, 6, 0), b = bit(v, 6, 1), c = bit(v, 6, 2), e = bit(v, 6, 3);
             const unsigned sel = v & 3;
             return ((a & b) | (a & c) | (b & c)) ^ !(e & a) ? true : sel == 0 || sel == 3;
         }},
        {gates + "y = a $ b;\nTABLE [b, c] => y { 3 => 1; }", abc,
         [&](unsigned v) { return (bit(v, 3, 0) ^ bit(v, 3, 1)) | (bit(v, 3, 1) & bit(v, 3, 2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        log.clear();
        const std::string text = "Name design; Partno X; Rev 01; Date 1/1/1; Designer A; Company B; Assembly C;\n"
                                 "Location D; Device " + std::string(c.device) + ";\n" + c.design + "\n";
        if (!compileText(text, "j")) {
            ADD_FAILURE() << testing::PrintToString(log);
            continue;
        }
        const JedutilView v = jedutilView((dir / "design.jed").string(), c.part);
        const Decoded dec = decode(v.out);
        if (v.status != 0 || !dec.error.empty() || !dec.cells.count(c.output)) {
            ADD_FAILURE() << v.err << dec.error << "\n" << v.out;
            continue;
        }
        // The first input value where the part and the function differ.
        const int n = int(c.inputs.size());
        long differs = -1;
        for (unsigned x = 0; x < (1u << n) && differs < 0; ++x) {
            std::map<int, bool> levels;
            for (int i = 0; i < n; ++i) levels[c.inputs[size_t(i)]] = bit(x, n, i);
            if (pinLevel(dec.cells.at(c.output), levels) != c.function(x)) differs = long(x);
        }
        EXPECT_EQ(differs, -1) << v.out;
    }
}

TEST_F(Compile, FitterPlaOfADesignWithDeclarations) {
    fs::copy_file(DECLARE_DEF, dir / "declare.def");
    ASSERT_TRUE(compile("fitdecl.pld", "b")) << testing::PrintToString(log);
    // After the head's creation date.
    std::string pla = lfLines(readFile(dir / "design.pla"));
    const size_t created = pla.find("# Created");
    ASSERT_NE(created, std::string::npos) << pla;
    pla.erase(created, pla.find('\n', created) + 1 - created);
    const fs::path expected = fs::path(E2E_EXPECTED) / "fitdecl.pla";
    if (std::getenv("VORN_WRITE_EXPECTED")) writeFile(expected, pla);
    EXPECT_EQ(pla, readFile(expected));
}

}  // namespace
