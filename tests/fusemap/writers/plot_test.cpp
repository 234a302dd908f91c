// The chip diagram, the format-op interpreter with its legend and the POF
// image on pass C's modules linked directly, each on a small fixture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "writers/chipdiagram.h"
#include "errors.h"
#include "writers/fuseplot.h"
#include "output.h"
#include "testfiles.h"
#include "window.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh list box as the message window and an anonymous temporary stream for the
// writer's output. errReset and plotReset run first, so the error count and the plot state start
// clean.
class PlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = CreateListBox();
        wpSetWindow(list);
        errReset();
        plotReset();
        stream = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(stream);
        wpSetWindow(nullptr);
        DestroyWindow(list);
    }
    // Reads everything written so far, then rewinds again so the next writer starts at byte 0.
    // Rewinding does not truncate, so after a shorter write the tail of a longer earlier one is
    // still returned. Tests that reuse the stream therefore compare prefixes.
    std::string written() {
        std::fflush(stream);
        std::rewind(stream);
        std::string out;
        for (int c; (c = std::fgetc(stream)) != EOF;) out += char(c);
        std::rewind(stream);
        return out;
    }
    std::vector<std::string> messages() const { return ListBoxLines(list); }

    HWND list = nullptr;
    FILE* stream = nullptr;
};

// --- Chip diagram ---

SymbolEntry pinSymbol(const std::string& name, int pin, uint8_t flags = 0) {
    SymbolEntry e;
    std::strncpy(e.name, name.c_str(), 32);
    e.pin = uint16_t(pin);
    e.type = 2;
    e.flags = flags;
    return e;
}

// A minimal package. Two blank entries come first, so pins pushed by a test take indexes 2 and on.
// After one blank input record, GND sits on pin npins/2 and Vcc on pin npins; on the eight-pin
// package below these are pins 4 and 8.
struct Package {
    SectionContext sec;
    LibraryContext lib;
    Package(int npins, int ncpins, const std::string& design) {
        lib.device.general.npins = uint8_t(npins);
        lib.device.general.ncpins = uint8_t(ncpins);
        sec.design = design;
        sec.entries.resize(2);
        lib.device.inputs.resize(1);
        InputRecord gnd, vcc;
        gnd.pin = uint16_t(npins / 2);
        gnd.itype = 2;
        vcc.pin = uint16_t(npins);
        vcc.itype = 3;
        lib.device.inputs.push_back(gnd);
        lib.device.inputs.push_back(vcc);
    }
};

std::string expected(const char* name) { return readFile(std::string(PLOT_TEST_EXPECTED) + "/" + name); }

TEST_F(PlotTest, FourSidedDiagramsOf28_44And68Pins) {
    struct Case {
        const char* device;
        int npins;
        const char* file;
    } cases[] = {{"ep312lcc", 28, "chip28.txt"}, {"v2500blcc", 44, "chip44.txt"}, {"v5000", 68, "chip68.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Package p(c.npins, c.npins, "quad");
        // pin 1, a pin of each side, and one inverted; pin 3 has no label
        p.sec.entries.push_back(pinSymbol("clock", 1));
        p.sec.entries.push_back(pinSymbol("enable", 2));
        // For 28 pins, ready lands on 9, bottom on 15 and right_side_output on 21, while GND is on
        // 14 and Vcc on 28.
        p.sec.entries.push_back(pinSymbol("ready", c.npins / 4 + 2, tfDpol));
        p.sec.entries.push_back(pinSymbol("bottom", c.npins / 2 + 1));
        p.sec.entries.push_back(pinSymbol("right_side_output", c.npins - c.npins / 4));
        std::rewind(stream);
        // chipDrawQuad returns 1 when it draws. The refusals in the next test return 0 and write
        // nothing.
        EXPECT_EQ(chipDrawQuad(p.sec, p.lib, stream), 1);
        EXPECT_EQ(written(), expected(c.file));
    }
}

TEST_F(PlotTest, FourSidedDiagramRefusesOtherPinCounts) {
    // not a multiple of 4, above 68, an even number of pins per side
    for (int npins : {30, 72, 24}) {
        Package p(npins, npins, "quad");
        EXPECT_EQ(chipDrawQuad(p.sec, p.lib, stream), 0) << npins;
    }
    EXPECT_EQ(written(), "");
}

TEST_F(PlotTest, TwoSidedDiagramCutsALongNameAndMarksInvertedPins) {
    // There are no column pins and the design name has 20 characters. The title is cut to its
    // first 14 characters and the pin name to 20, and the tfDpol pin gets a leading !. Pin 3 has
    // no symbol and stays blank.
    Package p(8, 0, "twenty_characters_xx");
    p.sec.entries.push_back(pinSymbol("a_signal_name_of_24_chars", 1));
    p.sec.entries.push_back(pinSymbol("nready", 7, tfDpol));
    chipDrawDip(p.sec, p.lib, stream);
    EXPECT_EQ(written(),
              "\f\n"
              "===============================================================================\n"
              "                                 Chip Diagram\n"
              "===============================================================================\n"
              "\n"
              "                               ______________\n"
              "                              |twenty_charact|\n"
              "     a_signal_name_of_24_ x---|1            8|---x Vcc                      \n"
              "                          x---|2            7|---x !nready                  \n"
              "                          x---|3            6|---x                          \n"
              "                      GND x---|4            5|---x                          \n"
              "                              |______________|\n"
              "\n");
}

// --- The format-op interpreter ---

FormatOp op(int type, int id, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0, const char* name = "") {
    FormatOp o;
    o.name = name;
    o.type = uint8_t(type);
    o.id = uint8_t(id);
    o.op1 = a;
    o.op2 = b;
    o.op3 = c;
    o.op4 = d;
    return o;
}

// Bit i of the string goes to bit i mod 8 of byte i/8, lowest bit first, so "0110" gives byte
// 0x06.
std::vector<uint8_t> fusesOf(const std::string& bits) {
    std::vector<uint8_t> bytes((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') bytes[i >> 3] |= uint8_t(1u << (i & 7));
    return bytes;
}

// Group 1 runs three passes with R1 at 4, 8 and 12. Each pass prints L and the fuse number, then
// four fuses forward and backward, where 0 prints X and 1 prints -. Fuses 4-7 (1000) give -XXX and
// XXX-. "rows" prints once before the first pass. Group 2 prints fuses 0-3 as LHHL, then n and R5
// (7), which leaves R5 at 9.
TEST_F(PlotTest, LoopBodyRunsItsCountThenTheNextGroup) {
    const std::vector<FormatOp> ops = {
        op(9, 0),
        op(4, 1, 0, 0, 0, 0, "rows"),        // set-up of group 1
        op(3, 1, 0, 3, 1, 4),                // R0 = 3 passes, R1 = fuse 4
        op(7, 1, 1, 0, 0, 0, "L"),           //   "L00004 "
        op(5, 1, 1, 0, 1, 4, "X-"),          //   four fuses from R1
        op(6, 1, 1, 0, 1, 4, "X-"),          //   the same backwards
        op(10, 1, 1),
        op(8, 1, 2, 0, 1, 4),                //   R1 += 4
        op(14, 2, 5, 7),                     // group 2: R5 = 7
        op(3, 2, 0, 1, 1, 0),                // once, R1 = 0
        op(5, 2, 1, 0, 1, 4, "LH"),          //   fuses 0-3 (0110) as L and H
        op(16, 2, 5, 2, 1, 0, "n"),          //   "n7 ", R5 += 2, a newline
        op(8, 2, 0, 0, 0, 0),
    };
    const std::vector<uint8_t> fuses = fusesOf("0110" "1000" "0011" "0101");
    plotInterpret(PlotTarget{ops, fuses, 16, stream}, 0);
    EXPECT_EQ(written(),
              "rows L00004 -XXX XXX- \n"
              "L00008 XX-- --XX \n"
              "L00012 X-X- -X-X \n"
              "LHHL n7 \n");
    EXPECT_EQ(plotRegister(5), 9u);
    EXPECT_EQ(errCount(), 0);
}

TEST_F(PlotTest, FieldGroupsReadHighBitFirstAndBeyondTheMapAsZero) {
    // groups of 2 over "0HL-": 01 is H, 10 L, 11 -; fuses 4 and on lie
    // beyond a map of 4 fuses and read 0
    const std::vector<FormatOp> ops = {op(9, 0), op(3, 1, 0, 1, 1, 0), op(5, 1, 1, 0, 2, 8, "0HL-"),
                                       op(6, 1, 1, 0, 2, 4, "0HL-"), op(8, 1, 2, 0, 0, 0)};
    const std::vector<uint8_t> fuses = fusesOf("0110" "1111");
    // Forward over 8 fuses, 01 gives H and 10 gives L. The two groups past the map of 4 read 00
    // and print 0. Backward over 4, the first two groups print reversed: L, then H.
    plotInterpret(PlotTarget{ops, fuses, 4, stream}, 0);
    EXPECT_EQ(written(), "HL00 LH ");
}

TEST_F(PlotTest, GroupBeyondTheAlphabetPrintsItsFirstCharacter) {
    // a group of 2 over an alphabet of 2: 11 is 3
    const std::vector<FormatOp> ops = {op(9, 0), op(3, 1, 0, 1, 1, 0), op(5, 1, 1, 0, 2, 4, "ab"),
                                       op(6, 1, 1, 0, 2, 2, "ab"), op(8, 1, 2, 0, 0, 0)};
    // Forward, fuses 0-1 (11) make 3, which lies past the alphabet, so a prints with error 1019;
    // then 01 prints b. Backward over 2, the same 11 prints a with error 1020.
    plotInterpret(PlotTarget{ops, fusesOf("1101"), 4, stream}, 0);
    EXPECT_EQ(written(), "ab a ");
    EXPECT_EQ(errCount(), 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{"[1019vc] program error:  ab", "[1020vc] program error:  ab"}));
}

TEST_F(PlotTest, ProgramsThatWouldLeaveTheTableOrNeverEndStop) {
    struct Case {
        const char* what;
        std::vector<FormatOp> ops;
        const char* output;
    } cases[] = {
        {"register 10", {op(9, 0), op(3, 1, 0, 2, 1, 0), op(7, 1, 10), op(8, 1)}, ""},
        {"loop register 12", {op(9, 0), op(3, 1, 12, 2, 1, 0), op(8, 1)}, ""},
        {"body without its end", {op(9, 0), op(3, 1, 0, 2, 1, 0), op(4, 1, 0, 0, 0, 0, "a")}, "a "},
        {"jump past the end", {op(9, 0), op(3, 1, 0, 2, 1, 0), op(20, 1, 1, 1, 0, 5), op(8, 1)}, ""},
        {"jump to itself", {op(9, 0), op(3, 1, 0, 2, 1, 0), op(20, 1, 1, 1, 0, 0xFFFFFFFF), op(8, 1)}, ""},
        {"group size 0", {op(9, 0), op(3, 1, 0, 2, 1, 0), op(5, 1, 1, 0, 0, 4, "X-"), op(8, 1)}, ""},
        {"counter kept up", {op(9, 0), op(3, 1, 0, 2, 1, 0), op(12, 1, 0, 1, 1, 0), op(8, 1)}, ""},
    };
    // Each case holds one fault, and the interpreter must stop with a single [1018vc] error after
    // whatever it printed first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors and the stream position are reset per case. Stale bytes past the output are
        // ignored by the prefix comparison.
        errReset();
        std::rewind(stream);
        plotInterpret(PlotTarget{c.ops, fusesOf("0000"), 4, stream}, 0);
        EXPECT_EQ(errCount(), 1);
        EXPECT_EQ(written().substr(0, std::strlen(c.output)), c.output);
        EXPECT_NE(messages().back().find("[1018vc]"), std::string::npos);
    }
}

TEST_F(PlotTest, LegendByArchitecture) {
    // Architecture 4 has no legend and 7 has the X and - legend. 5 has a longer legend, of which
    // only the start and one row are checked.
    plotLegend(stream, 4);
    EXPECT_EQ(written(), "");
    plotLegend(stream, 7);
    EXPECT_EQ(written(), "\n\nLEGEND    X : fuse not blown \n          - : fuse blown \n");
    std::rewind(stream);
    plotLegend(stream, 5);
    EXPECT_EQ(written().substr(0, 24), "\n\nLEGEND    single fuse\n");
    EXPECT_NE(written().find("\n          A : generate                . : propagate\n"), std::string::npos);
}

}  // namespace
