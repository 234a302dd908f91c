// The simulator on designs compiled by passes A, B, M and C: the decoder
// of tests/e2e/designs compiled with options j and a, then simulated with
// option j, which writes its vectors into the design's JEDEC file, and
// with the listing, whose vector lines show what the '$' statements did.
// The vectors run with the simulation switched off, so every column shows
// its test value.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "fileshim.h"
#include "front/tables.h"
#include "jedread.h"
#include "jedutil.h"
#include "onwarning.h"
#include "testfiles.h"
#include "wholeseconds.h"

// The next rename onto this name fails (EIO), once: every rename of the
// process, the libraries' too, passes the shim.
static std::string refusedRename;
static const bool renamesRefused = [] {
    fileshim::onRename = [](const char*, const char* to) {
        if (refusedRename.empty() || refusedRename != to) return false;
        refusedRename.clear();
        return true;
    };
    return true;
}();

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The header items of the decoder, blanks placed differently.
const char* const decoderHeader =
    "name dec; partno DEC-16L8; rev 01; date 12/16/26; designer Vorn; company Vorn;\n"
    "assy Testboard; location U1;\n";

// The transmission checksum after ETX: every byte from STX to ETX, masked
// with 127, in four upper-case hex digits.
std::string transmissionSum(const std::string& jed) {
    const size_t stx = jed.find('\2'), etx = jed.find('\3', stx);
    unsigned sum = 0;
    for (size_t i = stx; i <= etx && i < jed.size(); ++i) sum += static_cast<unsigned char>(jed[i]) & 127;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", sum & 0xffff);
    return hex;
}

// Another fuse map of the same size: the first fuse of the file's second L
// field changed, its fuse checksum and transmission checksum made to agree.
std::string withOneFuseChanged(const std::string& jed) {
    std::string out = jed;
    const size_t field = out.find("*L", out.find("*L") + 2), digit = out.find(' ', field) + 1;
    const unsigned fuse = unsigned(std::stoul(out.substr(field + 2, digit - field - 3)));
    const size_t sumAt = out.find("*C", digit) + 2;
    unsigned sum = unsigned(std::stoul(out.substr(sumAt, 4), nullptr, 16));
    sum += out[digit] == '1' ? 0x10000 - (1u << (fuse % 8)) : 1u << (fuse % 8);
    out[digit] = out[digit] == '1' ? '0' : '1';
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", sum & 0xFFFF);
    out.replace(sumAt, 4, hex);
    out.replace(out.size() - 4, 4, transmissionSum(out));
    return out;
}

// The text with its transmission checksum made again for its bytes, as a
// file edited whole would carry it.
std::string withTransmissionSum(std::string jed) {
    const size_t etx = jed.find('\3', jed.find('\2'));
    return jed.substr(0, etx + 1) + transmissionSum(jed);
}

// The L fields of a JEDEC text, in order.
Lines fuseRows(const std::string& jed) {
    Lines rows;
    for (size_t at = jed.find("*L"); at != std::string::npos; at = jed.find("*L", at + 1))
        rows.push_back(jed.substr(at, jed.find_first_of("\r\n*", at + 1) - at));
    return rows;
}

// The vector lines of a listing: "nnnn: values".
Lines vectorLines(const std::string& so) {
    Lines lines;
    std::istringstream in(so);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 6 && std::all_of(line.begin(), line.begin() + 4, ::isdigit) && line.compare(4, 2, ": ") == 0)
            lines.push_back(line);
    }
    return lines;
}

class SimCompiled : public Compile {
protected:
    void SetUp() override {
        Compile::SetUp();
        for (int i = 0; i < 2; ++i) {
            sims[i] = dlopen(i == 0 ? KESTA3_PATH : PIRLA3_PATH, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(sims[i], nullptr) << dlerror();
            simEntries[i] = reinterpret_cast<Entry>(dlsym(sims[i], i == 0 ? "KestaProc" : "PirlaProc"));
            ASSERT_NE(simEntries[i], nullptr);
        }
    }
    void TearDown() override {
        Compile::TearDown();
        for (void* l : sims)
            if (l) dlclose(l);
    }
    // The simulate driver's call of one build (0 kesta, 1 pirla) on
    // design.si beside the compiled design; its messages go to simLog.
    int simulate(const std::string& si, const std::string& options, int build = 0) {
        writeFile(dir / "design.si", si);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        const int r = callEntry(simEntries[build], driverSlots(build ? "pirla" : "kesta", options, ""));
        simLog = ListBoxLines(list);
        return r;
    }

    void* sims[2] = {};
    Entry simEntries[2] = {};
    Lines simLog;
};

// Option j on the decoder's JEDEC file: jedutil still accepts it with both
// checksums and decodes the equations it decoded before; a reader of the
// format finds the pin list, one V field per vector and the count; the
// power pins show N, pins without an ORDER column X. ORDER writes a2 with
// '!', and en and y1, declared active low, without it, so kesta shows
// their 0/1 and H/L exchanged; pirla exchanges only H and L. A second run
// on the rewritten file gives the same file.
TEST_F(SimCompiled, VectorsIntoTheJedecFile) {
    const bool judge = jedutilPresent();
    ASSERT_TRUE(compile("decoder.pld", "ja")) << testing::PrintToString(log);
    const std::string jedName = (dir / "dec.jed").string();
    const std::string original = readFile(jedName);
    const std::string equations = judge ? jedutilEquations(jedutilView(jedName, "PAL16L8").out) : "";
    const std::string si = std::string(decoderHeader) +
                           "order: !a2, a1, a0, en, !y0, y1;\n"
                           "vectors:\n"
                           "$simoff;\n"
                           "000 1 H L\n"
                           "$repeat 2;\n"
                           "101 0 L H\n"
                           "110 1 Z X\n";
    //                 pins: 1 2 3 4 5-8  9 10 11-16  17 18 19 20
    const Lines kesta = {"X100XXXX0NXXXXXXXHHN", "X001XXXX1NXXXXXXXLLN", "X001XXXX1NXXXXXXXLLN",
                         "X010XXXX0NXXXXXXXXZN"};
    const Lines pirla = {"X000XXXX1NXXXXXXXHHN", "X101XXXX0NXXXXXXXLLN", "X101XXXX0NXXXXXXXLLN",
                         "X110XXXX1NXXXXXXXXZN"};
    for (int build : {0, 1}) {
        SCOPED_TRACE(build ? "pirla" : "kesta");
        writeFile(jedName, original);
        ASSERT_EQ(simulate(si, "j", build), 0) << testing::PrintToString(simLog);
        EXPECT_EQ(simLog, Lines{});
        const std::string once = readFile(jedName);
        const VectorFields v = readVectorFields(once);
        EXPECT_EQ(v.vectors, build ? pirla : kesta);
        EXPECT_EQ(v.numbers, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(v.counts, Lines{"4"});
        ASSERT_EQ(v.pins.size(), 20u);
        EXPECT_EQ(v.pins.front() + " " + v.pins.back(), "1 20");
        EXPECT_EQ(once.substr(once.size() - 4), transmissionSum(once));
        // pass C's head and fields stay as they were: the count goes before
        // the G field, the pin list after the C field
        const size_t g = original.find("*G0"), etx = original.find('\3');
        EXPECT_EQ(once.substr(0, g + 6), original.substr(0, g) + "*QV4\r\n");
        EXPECT_EQ(once.substr(g + 6, etx - 1 - g), original.substr(g, etx - 1 - g));
        EXPECT_EQ(once.substr(g + 6 + etx - 1 - g, 6), "*P 1 2");
        EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
        if (judge) {
            const JedutilView after = jedutilView(jedName, "PAL16L8");
            EXPECT_EQ(after.status, 0) << after.err;
            EXPECT_EQ(after.err, "");
            EXPECT_EQ(jedutilEquations(after.out), equations);
        }
        ASSERT_EQ(simulate(si, "j", build), 0);
        EXPECT_EQ(readFile(jedName), once);
    }
    if (!judge) GTEST_SKIP() << "jedutil (mame-tools) not found: the JEDEC files were not judged";
}

// An input that simulates no vector has tested nothing: the run says so
// (unless EXIT ended it, as asked) and the JEDEC file keeps the vectors an
// earlier run wrote, byte for byte, whether the input ends before VECTORS:,
// holds an empty section, one of statements alone, or ends at EXIT.
TEST_F(SimCompiled, NoVectorSimulatedLeavesTheJedecFile) {
    ASSERT_TRUE(compile("decoder.pld", "ja")) << testing::PrintToString(log);
    const std::string jedName = (dir / "dec.jed").string();
    const std::string head = std::string(decoderHeader) + "order: a2, en;\n";
    ASSERT_EQ(simulate(head + "vectors:\n0 1\n1 0\n", "j"), 0) << testing::PrintToString(simLog);
    const std::string tested = readFile(jedName);
    ASSERT_EQ(readVectorFields(tested).counts, Lines{"2"});
    const std::string noSection = "[0017sa] Please note: missing symbol:  VECTORS";
    const std::string noVector = "[0017sa] Please note: missing symbol:  a vector in VECTORS";
    struct Case {
        const char* what;
        std::string input;
        std::string warning;
    };
    const Case cases[] = {
        {"no VECTORS section", head, noSection},
        {"an empty section", head + "vectors:\n", noVector},
        {"a section cut after its colon", head + "vectors:", noVector},
        {"statements alone", head + "vectors:\n$simoff;\n$for i = 1..0:\n$endf;\n", noVector},
        {"EXIT before the section", head + "exit;\nvectors:\n0 1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int build : {0, 1}) {
            EXPECT_EQ(simulate(c.input, "lj", build), 0) << testing::PrintToString(simLog);
            EXPECT_EQ(simLog, c.warning.empty() ? Lines{} : Lines{c.warning});
            EXPECT_EQ(readFile(jedName), tested);
            EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
        }
    }
}

// A p16l8 gate y = TERM, named gate: y = a & b and y = c & b program the
// same fuse checksum (their literals lie 8 fuses apart) but other fuses.
std::string gateDesign(const std::string& term, const std::string& name = "gate", const std::string& device = "p16l8",
                       const std::string& output = "19") {
    return "Name " + name + "; Partno G1; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn; Assembly Board;\n"
           "Location U1;\nDevice " + device + ";\nPIN 2 = a; PIN 3 = b; PIN 4 = c; PIN " + output +
           " = y;\ny = " + term + ";\n";
}
std::string gateInput(const std::string& name = "gate") {
    return "name " + name + "; partno G1; rev 01; date 12/16/26; designer Vorn; company Vorn; assy Board;\n"
           "location U1;\norder: a, b, c, y;\nvectors:\n110 H\n000 L\n";
}

// Each V field drives every pin at the level the simulation took for it: a
// control pin the design leaves undeclared acts as if it were not there,
// so the registers of a p16r8 without pin 11 are enabled (its /OE at 0)
// and those without pin 1 never clocked (the clock at 0); a control pin
// declared but left out of ORDER reads X, and its vectors say X. Other pins
// without a column stay X, the power pins N. A test value the simulation
// refused (message 21) is X: neither driven nor compared on a programmer,
// as it was neither in the simulation, by either build; so is every output
// that depends on it. A preload vector writes pin levels as every vector
// does, and a pin declared and left alone what the part does there.
TEST_F(SimCompiled, VectorsDriveTheControlPinsAsSimulated) {
    struct Case {
        const char* what;
        const char* device;
        std::string pins;    // the declarations and equations
        std::string order;   // the ORDER list and the vectors
        std::string vector;  // their V fields, a blank between two
        const char* refused = nullptr;  // the test value message 21 quotes
        int build = 0;                  // 0 kesta, 1 pirla
        const char* failure = nullptr;  // a message 19 of the listing; neither: the run succeeds
    };
    const Case cases[] = {
        {"p16r8 without its enable pin", "p16r8", "PIN 1 = clk; PIN 2 = a; PIN 19 = q;\nq.d = a;\n", "clk, a, q;\nC 1 H",
         "C1XXXXXXXN0XXXXXXXHN"},
        {"p16r8 without its clock and enable pins", "p16r8", "PIN 2 = a; PIN 19 = q;\nq.d = a;\n", "a, q;\n1 H",
         "01XXXXXXXN0XXXXXXXHN"},
        {"p16r8 with its enable pin out of ORDER", "p16r8",
         "PIN 1 = clk; PIN 2 = a; PIN 11 = !oe; PIN 19 = q;\nq.d = a;\n", "clk, a, q;\nC 1 X", "C1XXXXXXXNXXXXXXXXXN"},
        // an X expected on a disabled output: the Z the simulation found
        {"p16r8: X on a register that pin 11 disables", "p16r8",
         "PIN 1 = clk; PIN 2 = a; PIN 11 = !oe; PIN 18 = q; PIN 19 = r;\nq.d = a; r.d = !a;\n",
         "clk, a, oe, %2, q, r;\nC 1 0  X Z", "C1XXXXXXXN1XXXXXXZZN"},
        {"p22v10 without its clock pin", "p22v10", "PIN 2 = a; PIN 14 = q;\nq.d = a;\n", "a, q;\n1 L",
         "01XXXXXXXXXNXLXXXXXXXXXN"},
        {"p16l8, no control pin", "p16l8", "PIN 2 = a; PIN 19 = y;\ny = a;\n", "a, y;\n1 H", "X1XXXXXXXNXXXXXXXXHN"},
        // refused test values: the simulated level of the pin (d drives
        // the level of its empty sum) or the value written would be a lie
        {"g16v8s: 0 on pin 15, which the part drives", "g16v8s",
         "PIN 2 = a; PIN 3 = b; PIN 15 = d; PIN 19 = x;\nx = a & b;\n", "a, b, d, %2, x;\n1 1 0  H",
         "X11XXXXXXNXXXXXXXXHN", "0"},
        {"p16r8: 0 on a register that pin 11 disables", "p16r8",
         "PIN 1 = clk; PIN 2 = a; PIN 11 = !oe; PIN 18 = q; PIN 19 = r;\nq.d = a; r.d = !a;\n",
         "clk, a, oe, %2, q, r;\nC 1 0  0 Z", "C1XXXXXXXN1XXXXXXXZN", "0"},
        {"p22v10: H on a combinational output in a preload", "p22v10",
         "PIN 1 = clk; PIN 2 = a; PIN 14 = q; PIN 15 = y;\nq.d = a; y = a;\n", "clk, a, %2, q, y;\nP 0  1 H",
         "P0XXXXXXXXXNX1XXXXXXXXXN", "H"},
        {"p16l8: H on an input", "p16l8", "PIN 2 = a; PIN 19 = y;\ny = a;\n", "a, y;\nH X",
         "XXXXXXXXXNXXXXXXXXXN", "H"},
        {"the virtual build: 0 on an output pin", "p16l8", "PIN 2 = a; PIN 19 = y;\ny = a;\n", "a, y;\n1 0",
         "X1XXXXXXXNXXXXXXXXXN", "0", 1},
        // A refused value is X: it drives, loads, clocks and enables nothing,
        // and the outputs that depend on it are X, in the V field too.
        {"p22v10: C on an input", "p22v10", "PIN 6 = b; PIN 7 = !c; PIN 18 = y;\ny = b & c;\n", "b, c, y;\nC 1 X",
         "XXXXXX0XXXXNXXXXXXXXXXXN", "C"},
        {"p22v10: P on an input makes no preload", "p22v10", "PIN 1 = clk; PIN 2 = a; PIN 6 = b; PIN 15 = q;\nq.d = a;\n",
         "b, a, q;\nP 1 L", "X1XXXXXXXXXNXXLXXXXXXXXN", "P"},
        {"g20v8: H on the registers' enable pin", "g20v8",
         "PIN 1 = clk; PIN 2 = a; PIN 13 = !oe; PIN 17 = q;\nq.d = a;\n", "clk, a, oe, q;\nC 1 H X",
         "C1XXXXXXXXXNXXXXXXXXXXXN", "H"},
        {"p22v10: a C after H on the clock clocks, as after X", "p22v10", "PIN 1 = clk; PIN 2 = a; PIN 15 = q;\nq.d = a;\n",
         "clk, a, q;\n0 0 L\nH 1 L\nC 1 H",
         "00XXXXXXXXXNXXLXXXXXXXXN X1XXXXXXXXXNXXLXXXXXXXXN C1XXXXXXXXXNXXHXXXXXXXXN", "H"},
        // A preload vector writes pin levels: the inputs as every vector
        // does, the registers' values as written.
        {"p22v10: inputs of a preload", "p22v10",
         "PIN 1 = clk; PIN 2 = a; PIN 6 = b; PIN 7 = !c; PIN 15 = q;\nq.d = a & b & c;\n", "clk, !b, c, q;\nP 0 0 1",
         "PXXXX11XXXXNXX1XXXXXXXXN"},
        {"g20v8: the registers' enable in a preload", "g20v8",
         "PIN 1 = clk; PIN 2 = a; PIN 13 = !oe; PIN 17 = q;\nq.d = a;\n", "clk, a, oe, q;\nP 0 1 1",
         "P0XXXXXXXXXN0XXX1XXXXXXN"},
        // A pin declared and left alone shows what the part does there:
        // simple mode drives pin 15 high, complex mode and the p22v10 leave
        // it floating.
        {"g16v8s: pin 15 driven high", "g16v8s", "PIN 2 = a; PIN 3 = b; PIN 15 = d; PIN 14 = x;\nx = a & b;\n",
         "a, b, d, x;\n1 1 H H\n0 1 L L\n0 1 Z L",
         "X11XXXXXXNXXXHHXXXXN X01XXXXXXNXXXLHXXXXN X01XXXXXXNXXXLHXXXXN", nullptr, 0, "user expected (L) for d"},
        {"g16v8: pin 15 floating", "g16v8", "PIN 2 = a; PIN 3 = b; PIN 15 = d; PIN 14 = x;\nx = a & b;\n",
         "a, b, d, x;\n1 1 H H\n0 1 Z L\n0 1 0 L",
         "X11XXXXXXNXXXHZXXXXN X01XXXXXXNXXXLZXXXXN X01XXXXXXNXXXL0XXXXN", nullptr, 0, "user expected (H) for d"},
        {"p22v10: pin 15 floating", "p22v10", "PIN 2 = a; PIN 3 = b; PIN 15 = d; PIN 14 = x;\nx = a & b;\n",
         "a, b, d, x;\n1 1 L H\n0 1 Z L",
         "X11XXXXXXXXNXHZXXXXXXXXN X01XXXXXXXXNXLZXXXXXXXXN", nullptr, 0, "user expected (L) for d"},
    };
    const bool judge = jedutilPresent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string design = "Name pins; Partno P1; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn;\n"
                                   "Assembly Board; Location U1;\nDevice " + std::string(c.device) + ";\n" + c.pins;
        ASSERT_TRUE(compileText(design, "ja")) << testing::PrintToString(log);
        const std::string order = c.order.substr(0, c.order.find('\n') + 1);
        const std::string vector = c.order.substr(c.order.find('\n') + 1);
        const std::string si = "name pins; partno P1; rev 01; date 12/16/26; designer Vorn; company Vorn;\n"
                               "assy Board; location U1;\norder: " + order + "vectors:\n" + vector + "\n";
        const int result = simulate(si, "lj", c.build);
        const std::string so = readFile(dir / "design.so");
        if (c.refused) EXPECT_NE(so.find("[0021sa] invalid test value:  " + std::string(c.refused)), std::string::npos) << so;
        if (c.failure) EXPECT_NE(so.find("[0019sa] " + std::string(c.failure)), std::string::npos) << so;
        EXPECT_EQ(result, c.refused || c.failure ? 1 : 0) << so;
        const std::string jed = readFile(dir / "pins.jed");
        std::string fields;
        for (const std::string& v : readVectorFields(jed).vectors) fields += (fields.empty() ? "" : " ") + v;
        EXPECT_EQ(fields, c.vector);
        if (judge) {
            const std::string device = c.device;
            const JedutilView view = jedutilView((dir / "pins.jed").string(),
                                                 device == "p16r8"                          ? "PAL16R8"
                                                 : device == "p16l8"                        ? "PAL16L8"
                                                 : device == "g16v8s" || device == "g16v8" ? "GAL16V8"
                                                 : device == "g20v8"                        ? "GAL20V8"
                                                                                            : "PAL22V10");
            EXPECT_EQ(view.status, 0) << view.err;
            EXPECT_EQ(view.err, "");
        }
    }
    if (!judge) GTEST_SKIP() << "jedutil (mame-tools) not found: the JEDEC files were not judged";
}

// The simulator sends a warning at the header check of its input, after it
// has read the JEDEC file and before it replaces it (OnWarning).

// Option j writes only into the JEDEC file of the design and fuse map the
// absolute file holds, unchanged since the run read it; otherwise the file
// stays exactly as it is, the listing is written with the message last,
// and no copy is left. When one of the listings and the JEDEC file cannot
// take its name, none does: each name keeps the file it held.
TEST_F(SimCompiled, VectorsOnlyIntoTheFileOfTheDesign) {
    const std::string jedName = (dir / "gate.jed").string();
    const std::string refused = "[0004sa] test vectors not written to:  " + jedName;
    const std::string cannotWrite = "[0024sa] could not write file:  ";
    const fs::path soName = dir / "design.so", woName = dir / "design.wo";
    struct Case {
        const char* what;
        std::function<void()> before;  // the compiles before the run
        std::function<void()> during;  // a compile or a write while it runs
        std::string message;           // the last of the run, none: it succeeds
        bool wholeSeconds = false;     // the file on a disk of whole-second times
        bool listed = true;            // the run read its input and wrote its listing
        bool keepsEveryFile = false;   // the outputs do not take their names
    };
    // The file times of this disk are whole seconds: the file moved onto it
    // (a link under its name) and stamped as a second begins, then changed
    // in place within that second, keeps the size and times the run read.
    WholeSecondDisk disk(dir / "seconds");
    std::string otherMap;
    auto linkedOntoDisk = [&] {
        const fs::path moved = disk.path() / "gate.jed";
        fs::copy_file(jedName, moved, fs::copy_options::overwrite_existing);
        fs::remove(jedName);
        fs::create_symlink(moved, jedName);
        WholeSecondDisk::awaitNextSecond();
        ASSERT_EQ(utimensat(AT_FDCWD, moved.c_str(), nullptr, 0), 0);
    };
    auto writtenInPlace = [&] {
        const int fd = open(jedName.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(pwrite(fd, otherMap.data(), otherMap.size(), 0), ssize_t(otherMap.size()));
        close(fd);
    };
    auto build = [this](const std::string& text, const char* options) {
        ASSERT_TRUE(compileText(text, options)) << testing::PrintToString(log);
    };
    std::string computed;  // the message of a row that computes it from the file
    // The compiled file changed by edit; the transmission checksum made
    // again for the bytes when sum is set.
    auto edited = [&](const std::function<void(std::string&)>& edit, bool sum) {
        build(gateDesign("a & b"), "ja");
        std::string jed = readFile(jedName);
        edit(jed);
        writeFile(jedName, sum ? withTransmissionSum(jed) : jed);
    };
    // The checksum after the ETX replaced by text, or its last count bytes
    // cut off.
    auto checksumAs = [&](const std::string& text) {
        return [&, text] { edited([&](std::string& jed) { jed.replace(jed.size() - 4, 4, text); }, false); };
    };
    auto cutBy = [&](size_t count) {
        return [&, count] { edited([&](std::string& jed) { jed.resize(jed.size() - count); }, false); };
    };
    const std::string notFourDigits = refused + " (transmission checksum not four hex digits)";
    const std::string lastFieldOpen = refused + " (no * ends its last field)";
    const Case cases[] = {
        {"one compile", [&] { build(gateDesign("a & b"), "ja"); }, nullptr, ""},
        // the header's texts are summed as 7-bit bytes, as pass C sums them
        {"a header byte above 127", [&] {
             std::string text = gateDesign("a & b");
             text.replace(text.find("Designer Vorn"), 13, "Designer M\xC3\xBCller");
             build(text, "ja");
         }, nullptr, ""},
        {"a later compile without a", [&] {
             build(gateDesign("a & b"), "ja");
             build(gateDesign("a # b"), "j");
         }, nullptr, refused + " (fuse checksum 07D6, the absolute file's 0BD2)"},
        {"a later compile of the same checksum", [&] {
             build(gateDesign("a & b"), "ja");
             build(gateDesign("c & b"), "j");
         }, nullptr, refused + " (fuse map not the absolute file's)"},
        {"another design's file under the name", [&] {
             build(gateDesign("a & b", "gate_other"), "j");
             std::filesystem::rename(dir / "gate_other.jed", jedName);
             build(gateDesign("a & b"), "a");
         }, nullptr, refused + " (design gate_other, not gate)"},
        {"another device", [&] {
             build(gateDesign("a & b", "gate", "p22v10", "23"), "j");
             build(gateDesign("a & b"), "a");
         }, nullptr, refused + " (device p22v10, not p16l8)"},
        // the bytes the file holds quoted whole, a non-printing one escaped
        {"a NUL in the Name line", [&] {
             edited([](std::string& jed) { jed.insert(jed.find("Name            g") + 17, 1, '\0'); }, true);
         }, nullptr, refused + " (design g\\x00ate, not gate)"},
        {"an escape and a backslash in the Device line", [&] {
             edited([](std::string& jed) { jed.replace(jed.find("p16l8  Library"), 5, "p1\x1b\\6l8"); }, true);
         }, nullptr, refused + " (device p1\\x1b\\x5c6l8, not p16l8)"},
        {"a compile while the run lasts", [&] { build(gateDesign("a & b"), "ja"); },
         [&] { build(gateDesign("a # b"), "j"); }, refused + " (changed while the simulation ran)"},
        {"another map written in place, keeping size and times", [&] {
             build(gateDesign("a & b"), "ja");
             otherMap = withOneFuseChanged(readFile(jedName));
             linkedOntoDisk();
         }, writtenInPlace, refused + " (changed while the simulation ran)", true},
        // damaged: the security fuse set and a header letter changed
        // (+1 and +9 in the sum of its bytes), the checksum left as it was
        {"a transmission checksum that does not hold", [&] {
             build(gateDesign("a & b"), "ja");
             std::string jed = readFile(jedName);
             jed.replace(jed.find("*G0 "), 4, "*G1 ");
             jed.replace(jed.find("Designer        Vorn"), 20, "Designer        Vxrn");
             writeFile(jedName, jed);
             const std::string was = jed.substr(jed.size() - 4);
             computed = refused + " (transmission checksum " + was + ", its bytes " +
                        transmissionSum(jed.substr(0, jed.size() - 4)) + ")";
         }, nullptr, "computed"},
        // a fuse of the first row changed and the file's checksum made again
        {"a fuse checksum that does not hold", [&] {
             build(gateDesign("a & b"), "ja");
             std::string jed = readFile(jedName);
             const size_t fuse = jed.find(' ', jed.find("*L")) + 1;
             const bool set = jed[fuse] == '1';
             jed[fuse] = set ? '0' : '1';
             writeFile(jedName, withTransmissionSum(jed));
             computed = refused + " (fuse checksum 0BD2, its fuses " + (set ? "0BD1" : "0BD3") + ")";
         }, nullptr, "computed"},
        // After the ETX stand four hex digits or none (0000 too stands for
        // none); a file cut by one to three bytes, or other text there, is
        // damaged.
        {"a file cut by a byte", cutBy(1), nullptr, notFourDigits},
        {"a file cut by three bytes", cutBy(3), nullptr, notFourDigits},
        {"a checksum of letters", checksumAs("ZZZZ"), nullptr, notFourDigits},
        {"a checksum whose last digit is a letter", [&] {
             edited([](std::string& jed) { jed.back() = 'G'; }, false);
         }, nullptr, notFourDigits},
        {"no transmission checksum", cutBy(4), nullptr, ""},
        // text before the STX is no part of the transmission: an ETX byte
        // there neither ends the text nor is lost from the file
        {"an ETX byte in a line before the STX", [&] {
             edited([](std::string& jed) { jed.insert(0, "Checked \3 by hand\r\n"); }, false);
         }, nullptr, ""},
        {"a transmission checksum 0000", checksumAs("0000"), nullptr, ""},
        // cut before its ETX: refused as it is read, before the input
        {"a file cut short", [&] { edited([](std::string& jed) { jed.resize(jed.rfind("*L")); }, false); },
         nullptr, "[0023sa] could not read file:  " + jedName + " (no ETX: the file ends early)", false, false},
        // the last L field moved to the end in place of the '*' that ends
        // the fields, or that '*' dropped: the field before the ETX is open
        {"the last field without its *", [&] {
             edited([](std::string& jed) {
                 const size_t from = jed.rfind("*L"), to = jed.find('*', from + 1);
                 const std::string row = jed.substr(from, to - from);
                 jed.erase(from, to - from);
                 jed.replace(jed.rfind('*'), 1, row);
             }, true);
         }, nullptr, lastFieldOpen},
        {"the closing * dropped", [&] { edited([](std::string& jed) { jed.erase(jed.rfind('*'), 1); }, true); },
         nullptr, lastFieldOpen},
        {"no * ends the header", [&] {
             edited([](std::string& jed) {
                 const size_t from = jed.find('*'), etx = jed.find('\3');
                 jed.erase(from, etx - from);
             }, true);
         }, nullptr, refused + " (no * ends its header)"},
        // the lock cannot be taken: the file stays, the run fails
        {"a directory under the lock's name", [&] {
             build(gateDesign("a & b"), "ja");
             fs::create_directory(jedName + ".lock");
         }, nullptr, "[0001sa] could not open:  " + jedName + ".lock"},
        // a P field before the last L field (the format allows it anywhere):
        // every L field is kept, only the P field is replaced
        {"a P field among the L fields", [&] {
             build(gateDesign("a & b"), "ja");
             std::string jed = readFile(jedName);
             jed.insert(jed.rfind("*L"), "*P 1 2 3\r\n");
             writeFile(jedName, withTransmissionSum(jed));
         }, nullptr, ""},
        {"a directory under the waveform listing's name", [&] {
             build(gateDesign("a & b"), "ja");
             writeFile(soName, "the last listing");
             fs::create_directories(woName / "kept");
         }, nullptr, cannotWrite + woName.string(), false, true, true},
        {"the JEDEC file's rename failing after the listings'", [&] {
             build(gateDesign("a & b"), "ja");
             writeFile(soName, "the last listing");
             writeFile(woName, "the last waveform");
             refusedRename = jedName;
         }, nullptr, cannotWrite + jedName, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.wholeSeconds && !disk.mounted()) continue;
        for (const char* f : {"gate.jed", "gate.jed.lock", "design.abs", "design.so", "design.wo"})
            std::filesystem::remove_all(dir / f);
        c.before();
        const std::string message = c.message == "computed" ? computed : c.message;
        const std::string jed = readFile(jedName);
        HWND recorder = status;
        status = OnWarning::create();
        OnWarning::job() = c.during;
        // The warning: the input's Partno is not the design's.
        std::string si = gateInput();
        si.replace(si.find("G1"), 2, "G2");
        const int result = simulate(si, "lj");
        OnWarning::job() = nullptr;
        DestroyWindow(status);
        status = recorder;
        refusedRename.clear();
        const std::string after = readFile(jedName);
        EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
        EXPECT_EQ(filesStartingWith(dir, ".vorn"), std::vector<std::string>{});
        // No lock file is left (a directory a row put under the name stays).
        EXPECT_FALSE(fs::is_regular_file(jedName + ".lock"));
        if (c.keepsEveryFile) {
            EXPECT_EQ(result, 1);
            ASSERT_FALSE(simLog.empty());
            EXPECT_EQ(simLog.back(), message);
            EXPECT_EQ(after, jed);
            EXPECT_EQ(readFile(soName), "the last listing");
            if (fs::is_directory(woName)) EXPECT_TRUE(fs::is_directory(woName / "kept"));
            else EXPECT_EQ(readFile(woName), "the last waveform");
            continue;
        }
        const std::string so = readFile(dir / "design.so");
        if (c.listed) {
            EXPECT_NE(so.find("0002: 000L"), std::string::npos) << so;
        } else {
            EXPECT_FALSE(fs::exists(dir / "design.so"));
        }
        if (message.empty()) {
            EXPECT_EQ(result, 0) << testing::PrintToString(simLog);
            EXPECT_EQ(readVectorFields(after).counts, Lines{"2"});
            EXPECT_EQ(readVectorFields(after).pins.size(), 20u);
            EXPECT_EQ(fuseRows(after), fuseRows(jed));
            EXPECT_EQ(after.substr(0, after.find('\2')), jed.substr(0, jed.find('\2')));
            EXPECT_EQ(after.substr(after.size() - 4), transmissionSum(after));
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(simLog.empty() ? "" : simLog.back(), message);
        if (c.during) {
            // what the compile or the writer in the middle of the run wrote
            EXPECT_NE(after, jed);
            EXPECT_NE(after.find(c.wholeSeconds ? otherMap : std::string("*C07D6")), std::string::npos) << after;
        } else {
            EXPECT_EQ(after, jed);
        }
        if (c.listed) {
            const std::string listing = lfLines(so);
            const size_t last = listing.rfind(message.substr(0, 8));
            EXPECT_EQ(last == std::string::npos ? listing : listing.substr(last), message + "\n");
            // the waveform listing ends with it too: code and text
            const std::string wo = lfLines(readFile(woName));
            const std::string woLast = "#E " + message.substr(1, 4) + " " + message.substr(message.find(":  ") + 3);
            EXPECT_EQ(wo.size() > woLast.size() ? wo.substr(wo.size() - woLast.size() - 1) : wo, woLast + "\n");
        }
    }
    if (!disk.mounted())
        GTEST_SKIP() << "no ext4 of whole-second file times could be loop-mounted here (it needs root, mkfs.ext4 "
                        "and a loop device): the change in place keeping the file's times was not tried";
}

// Two designs whose Names agree in the 28 characters that name their JEDEC
// file: the second compile does not replace the first one's file (error
// 26, every earlier output kept), also when the first one's file appears
// while the second compiles; named after its source (n) it compiles.
// The first design's file then still takes its vectors.
TEST_F(SimCompiled, ACompileKeepsAnotherDesignsJedecFile) {
    const std::string one = "abcdefghijklmnopqrstuvwxyz12_one", two = "abcdefghijklmnopqrstuvwxyz12_two";
    const std::string jedName = (dir / "abcdefghijklmnopqrstuvwxyz12.jed").string();
    ASSERT_TRUE(compileText(gateDesign("a & b", one), "ja")) << testing::PrintToString(log);
    const std::string jed = readFile(jedName), abs = readFile(dir / "design.abs");
    log.clear();
    EXPECT_FALSE(compileText(gateDesign("c & b", two, "p22v10", "23"), "ja"));
    EXPECT_EQ(log, Lines{"[0026vc] JEDEC file of another design:  " + jedName + " (" + one + ")"});
    EXPECT_EQ(readFile(jedName), jed);
    EXPECT_EQ(readFile(dir / "design.abs"), abs);
    // Both compiled at the same moment: the first one's file appears after
    // the second one's check at its write (at the warning of option h) and
    // before its outputs take their names, where the check is made again.
    std::filesystem::remove(jedName);
    HWND recorder = status;
    status = OnWarning::create();
    OnWarning::job() = [&] { writeFile(jedName, jed); };
    log.clear();
    EXPECT_FALSE(compileText(gateDesign("c & b", two, "p22v10", "23"), "jah"));
    OnWarning::job() = nullptr;
    DestroyWindow(status);
    status = recorder;
    EXPECT_EQ(log, (Lines{"[0007vc] Please note: invalid download format:  ascii-hex",
                          "[0026vc] JEDEC file of another design:  " + jedName + " (" + one + ")"}));
    EXPECT_EQ(readFile(jedName), jed);
    EXPECT_EQ(readFile(dir / "design.abs"), abs);
    EXPECT_FALSE(std::filesystem::exists(jedName + ".lock"));
    // the same design again, and another named after its source
    ASSERT_TRUE(compileText(gateDesign("a & b", one), "ja")) << testing::PrintToString(log);
    ASSERT_TRUE(compileText(gateDesign("c & b", two, "p22v10", "23"), "jn")) << testing::PrintToString(log);
    EXPECT_TRUE(std::filesystem::exists(dir / "design.jed"));
    EXPECT_EQ(simulate(gateInput(one), "j"), 0) << testing::PrintToString(simLog);
    EXPECT_EQ(readVectorFields(readFile(jedName)).counts, Lines{"2"});
    // A Name line that holds a NUL names another design, quoted whole on
    // the output and in the listing.
    std::string nul = jed;
    nul.insert(nul.find("Name            ") + 17, 1, '\0');
    writeFile(jedName, nul);
    log.clear();
    EXPECT_FALSE(compileText(gateDesign("a & b", one), "lj"));
    const std::string named = "[0026vc] JEDEC file of another design:  " + jedName + " (a\\x00" + one.substr(1) + ")";
    EXPECT_EQ(log, Lines{named});
    const std::string lst = lfLines(readFile(dir / "design.lst"));
    EXPECT_EQ(lst.substr(lst.rfind("[0026vc]")), named + "\n");
    EXPECT_EQ(readFile(jedName), nul);
    // Both JEDEC files of a source of two blocks taken by another design's
    // file meanwhile (after the second block's write): each is named.
    ASSERT_TRUE(compileText(gateDesign("a & b", "other"), "j")) << testing::PrintToString(log);
    const std::string other = readFile(dir / "other.jed");
    const std::string first = (dir / "first.jed").string(), second = (dir / "second.jed").string();
    status = OnWarning::create();
    OnWarning::job() = [&] {
        OnWarning::job() = [&] {
            writeFile(first, other);
            writeFile(second, other);
        };
    };
    log.clear();
    EXPECT_FALSE(compile("twoblocks.pld", "jh"));
    OnWarning::job() = nullptr;
    DestroyWindow(status);
    status = recorder;
    EXPECT_EQ(log, (Lines{"[0007vc] Please note: invalid download format:  ascii-hex",
                          "[0007vc] Please note: invalid download format:  ascii-hex",
                          "[0026vc] JEDEC file of another design:  " + first + " (other)",
                          "[0026vc] JEDEC file of another design:  " + second + " (other)"}));
    EXPECT_EQ(readFile(first), other);
    EXPECT_EQ(readFile(second), other);
    // A Name holding an escape and a UTF-8 letter: the compile and the run
    // that refuse another design's file under that name show the escape in
    // its path as \x1b, and the run quotes the Name it expected as it
    // quotes the one it found.
    const std::string odd = "g\x1b\xC3\x80te", oddJed = (dir / (odd + ".jed")).string();
    const std::string oddShown = (dir / "g\\x1b\xC3\x80te.jed").string();
    writeFile(oddJed, other);
    log.clear();
    EXPECT_FALSE(compileText(gateDesign("a & b", odd), "ja"));
    EXPECT_EQ(log, Lines{"[0026vc] JEDEC file of another design:  " + oddShown + " (other)"});
    std::filesystem::remove(oddJed);
    ASSERT_TRUE(compileText(gateDesign("a & b", odd), "ja")) << testing::PrintToString(log);
    writeFile(oddJed, other);
    EXPECT_EQ(simulate(gateInput("gate"), "j"), 1);
    EXPECT_EQ(simLog.empty() ? "" : simLog.back(),
              "[0004sa] test vectors not written to:  " + oddShown + " (design other, not g\\x1b\\xc3\\x80te)");
    EXPECT_EQ(readFile(oddJed), other);
}

// '$' programs on the decoder, its field sel = [a2..0] a variable after
// ORDER: the vectors they simulate, as the listing shows them.
TEST_F(SimCompiled, ControlStatementsInTheListing) {
    struct Case {
        const char* what;
        std::string program;  // after the first vector "000 1"
        Lines vectors;        // the vector lines after it
    };
    const std::string put = "$macro put(v, n);\n$comp v = n;\n$out;\n$mend;\n";
    const Case cases[] = {
        {"FOR up", "$for i = 1..3:\n$comp sel = i;\n$out;\n$endf;\n", {"001 1", "010 1", "011 1"}},
        {"FOR down", "$for i = 6..4:\n$comp sel = i;\n$out;\n$endf;\n", {"110 1", "101 1", "100 1"}},
        {"nested loops", "$for i = 0..1:\n$for j = 2..3:\n$comp sel = i * 4 + j;\n$out;\n$endf;\n$endf;\n",
         {"010 1", "011 1", "110 1", "111 1"}},
        {"IF on the simulated values", "$if sel = '0':\n101 0\n$else:\n111 0\n$endif;\n$if en = 1:\n010 1\n$endif;\n",
         {"101 0"}},
        {"IF with the element negated", "$if !en = 0:\n011 0\n$endif;\n$if sel, !en = 0111:\n100 0\n$endif;\n",
         {"011 0", "100 0"}},
        {"DO inside a false IF", "$if en = 0:\n$do:\n010 1\n$until en = 1;\n$endif;\n111 0\n", {"111 0"}},
        {"DO until a count", "$do:\n$comp sel = sel + 1;\n$out;\n$until sel >= '3';\n", {"001 1", "010 1", "011 1"}},
        {"WHILE below a count", "$while sel < '2':\n$comp sel = sel + 1;\n$out;\n$endw;\n", {"001 1", "010 1"}},
        // (A number in double quotes gives expected levels, which on these
        // inputs would be message 21.)
        {"SET letters and numbers", "$set sel = 1X0;\n$out;\n$set sel = '6';\n$out;\n$set sel = '3';\n$out;\n",
         {"1X0 1", "110 1", "011 1"}},
        {"COMP precedence and !", "$comp sel = 1 + 2 * 3;\n$out;\n$comp sel = !5;\n$out;\n$comp sel = (1 + 2) * 2;\n$out;\n",
         {"111 1", "010 1", "110 1"}},
        // '&' after '/' and '+', then '$', then '#', as in C
        {"COMP binding of & $ #", "$comp sel = 13 / 4 & 1;\n$out;\n$comp sel = 1 + 2 & 6;\n$out;\n"
                                  "$comp sel = 4 # 1 $ 5 & 3;\n$out;\n",
         {"001 1", "010 1", "100 1"}},
        {"REPEAT 0 runs its line no time", "$repeat 0;\n111 0\n$repeat 2;\n010 1\n", {"010 1", "010 1"}},
        // nor sets the values that a later OUT tests
        {"OUT after a line run no time", "$repeat 0;\n111 0\n$out;\n", {"000 1"}},
        // a line of a branch not taken is not read against the columns
        {"a quoted value in a branch not taken", "$if en = 0:\n'F' 1\n$endif;\n010 1\n", {"010 1"}},
        // the loop reads the definition again: the same macro, not a second one
        {"a macro defined inside a loop", "$for i = 1..2:\n$macro add(v);\n$comp v = v + i;\n$out;\n$mend;\n"
                                          "$call add(sel);\n$endf;\n",
         {"001 1", "011 1"}},
        {"a macro with arguments", put + "$call put(sel, 4);\n$call put(sel, 'A');\n", {"100 1", "010 1"}},
        {"nested calls", put + "$macro twice(v, a, b);\n$call put(v, a);\n$call put(v, b);\n$mend;\n"
                               "$call twice(sel, 3, 5);\n",
         {"011 1", "101 1"}},
    };
    ASSERT_TRUE(compile("decoder.pld", "a")) << testing::PrintToString(log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string si =
            std::string(decoderHeader) + "order: sel, %1, en;\nvectors:\n$simoff;\n000 1\n" + c.program;
        EXPECT_EQ(simulate(si, "l"), 0) << testing::PrintToString(simLog);
        Lines expected = {"0001: 000 1"};
        for (size_t i = 0; i < c.vectors.size(); ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%04zu: ", i + 2);
            expected.push_back(number + c.vectors[i]);
        }
        EXPECT_EQ(vectorLines(readFile(dir / "design.so")), expected);
    }
}

// A signal named like a keyword of the simulation language, every keyword
// of the simulator's own table in turn, compiles and is named by the input
// wherever a signal stands: in ORDER and FIELD lists, as the target and an
// operand of SET and COMP, in a condition, as a macro's argument and in its
// body (where only "$mend" ends it). A keyword the compiler refuses as a
// pin name is no row.
TEST_F(SimCompiled, EveryKeywordOfTheInputLanguageNamesASignal) {
    const Lines expected = {"0001: 11H", "0002: 01L", "0003: 11H", "0004: 00L",
                            "0005: 10L", "0006: 10L", "0007: 11H"};
    std::vector<std::string> refused;
    int rows = 0;
    for (int i = 0; i < lexKeywordCount; ++i) {
        const std::string k = lexKeywords[i].text;
        SCOPED_TRACE(k);
        const std::string design = "Name kw; Partno K1; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn;\n"
                                   "Assembly Board; Location U1;\nDevice p16l8;\nPIN 2 = " + k +
                                   "; PIN 3 = b; PIN 19 = y;\ny = " + k + " & b;\n";
        log.clear();
        if (!compileText(design, "a")) {
            refused.push_back(k);
            continue;
        }
        ++rows;
        const std::string si =
            "name kw; partno K1; rev 01; date 12/16/26; designer Vorn; company Vorn; assy Board; location U1;\n"
            "field both = [" + k + ", b];\n"
            "order: " + k + ", b, y;\n"
            "vectors:\n"
            "1 1 H\n"
            "0 1 *\n"
            "$set " + k + " = 1;\n$out;\n"
            "$if " + k + " = 1:\n0 0 L\n$endif;\n"
            "$comp " + k + " = " + k + " + 1;\n$out;\n"
            "$macro m(v);\n$set " + k + " = 0;\n$set b = 0;\n$set v = 1;\n$out;\n$mend;\n"
            "$call m(" + k + ");\n"
            "$if both = 10:\n1 1 H\n$endif;\n";
        EXPECT_EQ(simulate(si, "l"), 0) << testing::PrintToString(simLog);
        EXPECT_EQ(simLog, Lines{});
        EXPECT_EQ(vectorLines(readFile(dir / "design.so")), expected) << readFile(dir / "design.so");
    }
    EXPECT_GT(rows, 0) << "the compiler refused every keyword";
    std::cout << rows << " of " << lexKeywordCount << " keywords taken as pin names; refused: "
              << testing::PrintToString(refused) << "\n";
}

// An output with an enable equation and none of its own: the part drives
// the pin whenever the enable is on, at the level of its empty sum (high:
// jedutil decodes an active-low output without a term), and reads it from
// outside while the enable is off; the simulator shows that, and compares
// an expected level with it.
TEST_F(SimCompiled, AnEnableWithoutAnEquationDrivesItsPin) {
    struct Case {
        const char* what;
        const char* device;
        const char* jedutilName;
        std::string pins;
        std::string vectors;   // the vector lines of ORDER a, b, y, z
        Lines listed;          // the vector lines of the listing
        std::string decoded;   // jedutil's equation of y
    };
    const Case cases[] = {
        {"read by another output", "p22v10", "PAL22V10", "PIN 14 = y; PIN 15 = z;\ny.oe = a;\nz = y & b;\n",
         "1 1 H H\n1 0 H L\n0 1 1 H\n0 1 0 L\n0 1 Z X\n",
         {"0001: 11HH", "0002: 10HL", "0003: 011H", "0004: 010L", "0005: 01ZX"}, "/o14 = "},
        {"read nowhere, a register", "p22v10", "PAL22V10", "PIN 14 = y; PIN 15 = z;\ny.oe = a;\nz = a & b;\n",
         "1 1 H H\n0 1 Z L\n", {"0001: 11HH", "0002: 01ZL"}, "/rf14 := "},
        {"a p16l8 output", "p16l8", "PAL16L8", "PIN 18 = y; PIN 17 = z;\ny.oe = a;\nz = y & b;\n",
         "1 1 H H\n0 1 0 L\n0 1 1 H\n", {"0001: 11HH", "0002: 010L", "0003: 011H"}, "/o18 = "},
    };
    const bool judge = jedutilPresent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string design = "Name bare; Partno B1; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn;\n"
                                   "Assembly Board; Location U1;\nDevice " + std::string(c.device) +
                                   ";\nPIN 2 = a; PIN 3 = b;\n" + c.pins;
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        log.clear();
        ASSERT_TRUE(compileText(design, "ja")) << testing::PrintToString(log);
        ASSERT_EQ(log.size(), 1u) << testing::PrintToString(log);
        EXPECT_EQ(log[0].rfind("[0036vb] Please note: ", 0), 0u) << log[0];
        if (judge) {
            const std::string view = jedutilView((dir / "bare.jed").string(), c.jedutilName).out;
            EXPECT_NE(view.find("\n" + c.decoded + "\n"), std::string::npos) << view;
        }
        const std::string si = "name bare; partno B1; rev 01; date 12/16/26; designer Vorn; company Vorn;\n"
                               "assy Board; location U1;\norder: a, b, y, z;\nvectors:\n" + c.vectors;
        EXPECT_EQ(simulate(si, "l"), 0) << testing::PrintToString(simLog);
        EXPECT_EQ(vectorLines(readFile(dir / "design.so")), c.listed) << readFile(dir / "design.so");
        // the level the part drives is compared: the other one fails
        std::string wrong = si;
        wrong.replace(wrong.find("1 1 H"), 5, "1 1 L");
        EXPECT_EQ(simulate(wrong, "l"), 1);
    }
    if (!judge) GTEST_SKIP() << "jedutil (mame-tools) not found: the decoded equations were not judged";
}

}  // namespace
