// The bundled library vorn.dl as the build writes it, loaded the way a pass
// loads a device, checked against the public pin and fuse layouts of the
// parts: pins, array columns, product-term rows and limits, extension codes,
// configuration fuses, and what every pass relies on in any device.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "describe.h"
#include "image.h"
#include "libtest.h"
#include "library.h"

namespace {

// A cell of this type holds product-term rows: ajnum is the first fuse, ptmax the number of rows
// and jwidth the fuses per row. EveryDeviceIsConsistent checks that ajnum + ptmax * jwidth stays
// within nfuses.
constexpr int ptCell = 14;  // the product-term cell of a cell id
// Extension codes as the library stores them. Type 0 is the plain combinational output. extCk and
// extOePin only appear here as the peer types of connections, never as cell types looked up by
// name.
constexpr int extD = 1, extOe = 2, extSp = 3, extAr = 7, extCk = 15, extOePin = 17;

class Bundled : public ::testing::Test {
protected:
    // Opens the part inside a real pass A run, so the library is read the same way a pass reads
    // it. The device and directory entry are then copied out of the context that the body created.
    void load(const char* name) {
        PassRun run = runPass(PassKind::A, slotsFor(VORN_LIBRARY, name), [&] {
            LibraryContext ctx;
            libOpenDevice(ctx, name);
            device = ctx.device;
            entry = ctx.entry;
        });
        // A result of 0 means no errors were counted in the pass. If there was an error, the first
        // list box line carries its message.
        ASSERT_EQ(run.result, 0) << (run.lines.empty() ? "" : run.lines[0]);
    }
    // The cell of pin and type with polarity class pol (any when -1).
    const CellRecord* cell(int pin, int type, int pol = -1) {
        // Returns the first match in device order. With pol left at -1, a pin that has several
        // polarity cells of one type gives whichever comes first.
        for (const auto& c : device.cells)
            if (c.pin == pin && c.type == type && (pol < 0 || c.pol == pol)) return &c;
        return nullptr;
    }
    const CellRecord* ptOf(const CellRecord* c) {
        // A null cell yields null. Otherwise findCellOfCid looks up the ptCell-type cell that
        // shares the cell id, and a negative index means there is none.
        int i = c ? device.findCellOfCid(c->cid, ptCell) : -1;
        return i < 0 ? nullptr : &device.cells[i];
    }
    std::vector<const InputRecord*> inputsOf(int pin) {
        // All input records of the pin. A pin may have several, and a registered GAL pin has two.
        std::vector<const InputRecord*> out;
        for (const auto& in : device.inputs)
            if (in.pin == pin) out.push_back(&in);
        return out;
    }
    // The columns of the pins, as the part's column table has them.
    void expectColumns(const std::map<int, int>& columns, int width) {
        // A pin at table column n must have its true column at n and its complement at n + 1. For
        // example, pin 1 at column 2 of the p16l8 gets tcol 2 and ccol 3. A listed pin with no
        // input records passes silently, so the width check is what catches a table that is too
        // short.
        for (const auto& [pin, column] : columns)
            for (const InputRecord* in : inputsOf(pin)) {
                EXPECT_EQ(in->tcol, column) << "pin " << pin;
                EXPECT_EQ(in->ccol, column + 1) << "pin " << pin;
            }
        // Every array input takes two columns, so 16 pins give a width of 32 and 22 pins give 44.
        EXPECT_EQ(int(columns.size()) * 2, width);
    }
    // Whether the connection table joins the cell to a peer of the type on the pin.
    bool connected(const CellRecord& c, int type, int pin) {
        // Starts from the cell's own id, pin and type. The loop relies on each libFindConnection
        // call moving the probe to the next connection of the cell, and it stops when the call
        // returns a negative value.
        ConnectionProbe probe{c.cid, c.pin, c.type};
        while (libFindConnection(device, probe) >= 0) {
            // Clearing lastPeer makes the peer search start over for each connection instead of
            // continuing from the previous one.
            probe.lastPeer = -1;
            if (libFindConnectionPeer(device, type, pin, probe) >= 0) return true;
        }
        return false;
    }

    // Both fields are filled by the most recent load, which replaces them.
    DeviceRecord device;
    LibraryDirEntry entry;
};

TEST_F(Bundled, TheDumpShowsEveryPart) {
    // The dump goes to a file because imgDump writes to a FILE. The file is then read back into
    // text and removed.
    std::string out = ::testing::TempDir() + "/bundled.dump";
    FILE* f = std::fopen(out.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // No runPass surrounds this call, so the pass kind is set directly before dumping.
    thePass.kind = PassKind::A;
    EXPECT_EQ(imgDump(VORN_LIBRARY, f), 0);
    std::fclose(f);
    std::string text;
    f = std::fopen(out.c_str(), "r");
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    std::remove(out.c_str());
    // Each part must have its header line. The value after cgrev( is not checked.
    for (const char* part : {"p16l8", "p16r8", "p22v10", "g22v10", "g16v8", "g16v8s", "g16v8ma", "g16v8ms", "g20v8",
                             "g20v8s", "g20v8ma", "g20v8ms"})
        EXPECT_NE(text.find("lib(vorn) part(" + std::string(part) + ") cgrev("), std::string::npos) << part;
    // The dump must not report any device record as bad.
    EXPECT_EQ(text.find("bad device record"), std::string::npos);
}

TEST_F(Bundled, P16l8) {
    load("p16l8");
    const GeneralRecord& g = device.general;
    EXPECT_EQ(g.npins, 20);
    EXPECT_EQ(g.gndpin, 10);
    EXPECT_EQ(g.vccpin, 20);
    // 8 outputs, each with 8 rows of 32 fuses, give 8 * 8 * 32 = 2048.
    EXPECT_EQ(g.nfuses, 2048u);
    EXPECT_EQ(g.nffs, 0);
    EXPECT_EQ(g.seqnext, 0);  // no registers, no state machines
    expectColumns({{2, 0}, {1, 2}, {3, 4}, {18, 6}, {4, 8}, {17, 10}, {5, 12}, {16, 14},
                   {6, 16}, {15, 18}, {7, 20}, {14, 22}, {8, 24}, {13, 26}, {9, 28}, {11, 30}},
                  32);
    EXPECT_TRUE(inputsOf(12).empty());  // outputs without array feedback
    EXPECT_TRUE(inputsOf(19).empty());
    // Pins 13 to 18 feed back into the array, with input type 7.
    for (int pin = 13; pin <= 18; ++pin) EXPECT_EQ(inputsOf(pin).at(0)->itype, 7) << pin;
    EXPECT_EQ(device.extensionCode("oe"), extOe);
    for (int pin = 12; pin <= 19; ++pin) {
        SCOPED_TRACE("pin " + std::to_string(pin));
        // Each output owns 256 fuses, which is 8 rows of 32. Pin 19 starts at 0 and pin 12 at
        // 1792. Row 0 of the block is the OE term and the next 7 rows are the sum, so pin 17 has
        // its OE at 512 and its sum at 544.
        const int base = 256 * (19 - pin);
        const CellRecord* out = cell(pin, 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->pol, 1);  // fixed, active low
        EXPECT_EQ(out->prim, 1);
        const CellRecord* sum = ptOf(out);
        ASSERT_NE(sum, nullptr);
        EXPECT_EQ(sum->ptmax, 7);
        EXPECT_EQ(sum->ajnum, uint32_t(base + 32));
        EXPECT_EQ(sum->jwidth, 32);
        const CellRecord* oe = ptOf(cell(pin, extOe));
        ASSERT_NE(oe, nullptr);
        EXPECT_EQ(oe->ptmax, 1);
        EXPECT_EQ(oe->ajnum, uint32_t(base));
        // The output must be joined to the OE cell of its own pin.
        EXPECT_TRUE(connected(*out, extOe, pin));
    }
}

TEST_F(Bundled, P16r8) {
    load("p16r8");
    const GeneralRecord& g = device.general;
    EXPECT_EQ(g.npins, 20);
    EXPECT_EQ(g.nfuses, 2048u);
    EXPECT_EQ(g.nffs, 8);
    EXPECT_EQ(g.seqkind1, extD);
    expectColumns({{2, 0}, {19, 2}, {3, 4}, {18, 6}, {4, 8}, {17, 10}, {5, 12}, {16, 14},
                   {6, 16}, {15, 18}, {7, 20}, {14, 22}, {8, 24}, {13, 26}, {9, 28}, {12, 30}},
                  32);
    EXPECT_EQ(inputsOf(1).at(0)->itype, 5);   // the clock, not in the array
    EXPECT_EQ(inputsOf(11).at(0)->itype, 9);  // the enable, not in the array
    EXPECT_EQ(device.extensionCode("d"), extD);
    // There is no OE term here, since the outputs are enabled by pin 11 through the extOePin
    // connection below.
    EXPECT_EQ(device.extensionCode("oe"), -1);
    for (int pin = 12; pin <= 19; ++pin) {
        SCOPED_TRACE("pin " + std::to_string(pin));
        const CellRecord* reg = cell(pin, extD);
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(cell(pin, 0), nullptr);  // registered only
        EXPECT_EQ(reg->pol, 1);            // the pin shows /Q
        const CellRecord* sum = ptOf(reg);
        ASSERT_NE(sum, nullptr);
        EXPECT_EQ(sum->ptmax, 8);
        // All 8 rows of the 256-fuse block form the sum, with no OE row, so the sum starts at the
        // block start.
        EXPECT_EQ(sum->ajnum, uint32_t(256 * (19 - pin)));
        EXPECT_EQ(inputsOf(pin).at(0)->itype, 11);  // the column reads the register
        // Every register is clocked by pin 1 and enabled by pin 11.
        EXPECT_TRUE(connected(*reg, extCk, 1));
        EXPECT_TRUE(connected(*reg, extOePin, 11));
    }
}

TEST_F(Bundled, P22v10AndG22v10) {
    // Sum rows per output, rising from 8 at the ends to 16 in the middle.
    const std::map<int, int> ptmax = {{23, 8}, {22, 10}, {21, 12}, {20, 14}, {19, 16},
                                      {18, 16}, {17, 14}, {16, 12}, {15, 10}, {14, 8}};
    // The first fuse of each output's OE row, with 44 fuses per row. Pin 23 has its OE at 44
    // because row 0, fuses 0 to 43, is the shared reset row.
    const std::map<int, int> oeFuse = {{23, 44},   {22, 440},  {21, 924},  {20, 1496}, {19, 2156},
                                       {18, 2904}, {17, 3652}, {16, 4312}, {15, 4884}, {14, 5368}};
    // The first fuse of each output's last sum row. For pin 23 the sum starts at 44 + 44 = 88, and
    // 88 + 44 * (8 - 1) = 396. The next row, 440, is pin 22's OE.
    const std::map<int, int> lastSumFuse = {{23, 396},  {22, 880},  {21, 1452}, {20, 2112}, {19, 2860},
                                            {18, 3608}, {17, 4268}, {16, 4840}, {15, 5324}, {14, 5720}};
    for (const char* part : {"p22v10", "g22v10"}) {
        SCOPED_TRACE(part);
        load(part);
        const GeneralRecord& g = device.general;
        const bool gal = part[0] == 'g';
        EXPECT_EQ(g.npins, 24);
        EXPECT_EQ(g.gndpin, 12);
        EXPECT_EQ(g.vccpin, 24);
        // The array and S bits end at 5828. The GAL adds 64 signature fuses at 5828, giving 5892.
        EXPECT_EQ(g.nfuses, gal ? 5892u : 5828u);
        EXPECT_EQ(g.uesbits, gal ? 64 : 0);
        EXPECT_EQ(g.uesfuse, gal ? 5828u : 0u);
        EXPECT_EQ(g.nffs, 10);
        expectColumns({{1, 0},   {23, 2},  {2, 4},   {22, 6},  {3, 8},   {21, 10}, {4, 12}, {20, 14},
                       {5, 16},  {19, 18}, {6, 20},  {18, 22}, {7, 24},  {17, 26}, {8, 28}, {16, 30},
                       {9, 32},  {15, 34}, {10, 36}, {14, 38}, {11, 40}, {13, 42}},
                      44);
        EXPECT_EQ(inputsOf(1).at(0)->itype, 12);  // clock and array input
        for (const auto& [name, code] : std::map<std::string, int>{{"d", extD}, {"oe", extOe}, {"ar", extAr}, {"sp", extSp}})
            EXPECT_EQ(device.extensionCode(name), code) << name;
        const CellRecord* reset = nullptr;
        const CellRecord* preset = nullptr;
        for (int pin = 14; pin <= 23; ++pin) {
            SCOPED_TRACE("pin " + std::to_string(pin));
            // Two configuration fuses per output, S0 then S1, after the preset row (131 * 44 =
            // 5764 to 5807). Pin 23 has 5808 and 5809; pin 14 has 5826 and 5827, the last fuse
            // before 5828.
            const uint32_t s0 = 5808 + 2 * (23 - pin);
            // The four configurations: S1 S0 = 00 registered low, 01 registered
            // high, 10 combinational low, 11 combinational high.
            struct Config {
                // Polarity class 6 is active low and 7 active high. Each configuration cell spans
                // both S fuses, with ajnum at S0 and jwidth 2, and cfgval is the two-bit value S1
                // S0.
                int type, pol, value;
            } configs[] = {{extD, 6, 0}, {extD, 7, 1}, {0, 6, 2}, {0, 7, 3}};
            for (const auto& c : configs) {
                const CellRecord* out = cell(pin, c.type, c.pol);
                ASSERT_NE(out, nullptr) << c.type << " " << c.pol;
                EXPECT_EQ(out->ajnum, s0);
                EXPECT_EQ(out->jwidth, 2);
                EXPECT_EQ(out->cfgval, c.value);
                EXPECT_EQ(out->fbcp, c.type == extD && c.pol == 7) << "registered active high reads /Q";
                const CellRecord* sum = ptOf(out);
                ASSERT_NE(sum, nullptr);
                EXPECT_EQ(sum->ptmax, ptmax.at(pin));
                // The sum begins one row after the OE row.
                EXPECT_EQ(sum->ajnum, uint32_t(oeFuse.at(pin) + 44));
                // The first sum fuse plus ptmax - 1 rows of 44 must land on the expected last row.
                // This ties ptmax and ajnum to the fuse map together.
                EXPECT_EQ(sum->ajnum + 44 * (sum->ptmax - 1), uint32_t(lastSumFuse.at(pin)));
                EXPECT_TRUE(connected(*out, extOe, pin));
            }
            const CellRecord* oe = ptOf(cell(pin, extOe));
            ASSERT_NE(oe, nullptr);
            EXPECT_EQ(oe->ptmax, 1);
            EXPECT_EQ(oe->ajnum, uint32_t(oeFuse.at(pin)));
            const CellRecord* reg = cell(pin, extD);
            // Each register takes its clock from pin 1 and its reset and preset from the shared
            // rows.
            EXPECT_TRUE(connected(*reg, extCk, 1));
            EXPECT_TRUE(connected(*reg, extAr, pin));
            EXPECT_TRUE(connected(*reg, extSp, pin));
            // One reset and one preset row for all registers.
            const CellRecord* ar = ptOf(cell(pin, extAr));
            const CellRecord* sp = ptOf(cell(pin, extSp));
            ASSERT_TRUE(ar && sp);
            // The first pin records the shared rows. Every later pin must point at the same cell
            // records, not at equal copies.
            if (!reset) reset = ar, preset = sp;
            EXPECT_EQ(ar, reset);
            EXPECT_EQ(sp, preset);
            // Used as an input, the pin is not a register: S1 := 1.
            const int in = device.findInput(pin, 0);
            ASSERT_GE(in, 0);
            EXPECT_EQ(device.inputs[in].selkey, 0);
            EXPECT_EQ(device.inputs[in].cfgfuse, s0 + 1);
            EXPECT_EQ(device.inputs[in].cfgval, 1);
            EXPECT_EQ(device.inputs[in].cfgcnt, 1);
        }
        // The reset is row 0. The preset is row 131 at fuse 5764, just after pin 14's last sum row
        // at 5720.
        EXPECT_EQ(reset->ajnum, 0u);
        EXPECT_EQ(reset->ptmax, 1);
        EXPECT_EQ(preset->ajnum, 131u * 44);
        EXPECT_EQ(preset->ptmax, 1);
    }
}

// The GAL16V8 and GAL20V8: each mode device against the part's column table
// of that mode, its OLMC rows and configuration fuses; the automatic entry
// by its variant records.
struct GalV8 {
    // The field cols is the array width. oePin is the registered mode's shared /OE pin. The fuse
    // fields are first-fuse addresses, and the three maps are the column tables of the simple,
    // complex and registered modes.
    const char* name;
    int npins, gnd, vcc, cols, oePin;
    uint32_t nfuses, xorFuse, uesFuse, ac1Fuse, synFuse;
    std::map<int, int> simple, complex, registered;
};

// Worked layout for g16v8: an array of 32 * 64 = 2048 fuses, XOR at 2048 (8 fuses), signature at
// 2056 (64), AC1 at 2120 (8), PTD from 2128 to 2191, SYN at 2192, then one more fuse, for 2194 in
// all. The g20v8 follows the same layout from an array of 40 * 64 = 2560.
const GalV8 galV8[] = {
    {"g16v8", 20, 10, 20, 32, 11, 2194, 2048, 2056, 2120, 2192,
     {{2, 0}, {1, 2}, {3, 4}, {19, 6}, {4, 8}, {18, 10}, {5, 12}, {17, 14},
      {6, 16}, {14, 18}, {7, 20}, {13, 22}, {8, 24}, {12, 26}, {9, 28}, {11, 30}},
     {{2, 0}, {1, 2}, {3, 4}, {18, 6}, {4, 8}, {17, 10}, {5, 12}, {16, 14},
      {6, 16}, {15, 18}, {7, 20}, {14, 22}, {8, 24}, {13, 26}, {9, 28}, {11, 30}},
     {{2, 0}, {19, 2}, {3, 4}, {18, 6}, {4, 8}, {17, 10}, {5, 12}, {16, 14},
      {6, 16}, {15, 18}, {7, 20}, {14, 22}, {8, 24}, {13, 26}, {9, 28}, {12, 30}}},
    {"g20v8", 24, 12, 24, 40, 13, 2706, 2560, 2568, 2632, 2704,
     {{2, 0}, {1, 2}, {3, 4}, {23, 6}, {4, 8}, {22, 10}, {5, 12}, {21, 14}, {6, 16}, {20, 18},
      {7, 20}, {17, 22}, {8, 24}, {16, 26}, {9, 28}, {15, 30}, {10, 32}, {14, 34}, {11, 36}, {13, 38}},
     {{2, 0}, {1, 2}, {3, 4}, {23, 6}, {4, 8}, {21, 10}, {5, 12}, {20, 14}, {6, 16}, {19, 18},
      {7, 20}, {18, 22}, {8, 24}, {17, 26}, {9, 28}, {16, 30}, {10, 32}, {14, 34}, {11, 36}, {13, 38}},
     {{2, 0}, {23, 2}, {3, 4}, {22, 6}, {4, 8}, {21, 10}, {5, 12}, {20, 14}, {6, 16}, {19, 18},
      {7, 20}, {18, 22}, {8, 24}, {17, 26}, {9, 28}, {16, 30}, {10, 32}, {15, 34}, {11, 36}, {14, 38}}},
};

TEST_F(Bundled, GalV8Modes) {
    for (const GalV8& part : galV8) {
        const std::string base = part.name;
        // OLMC k is pin top - k. On the g16v8 this gives pins 19 down to 12, and on the g20v8 (top
        // 22) pins 22 down to 15.
        const int top = part.npins - 1 - (part.npins == 24 ? 1 : 0);  // the pin of OLMC 0
        // The value a fuse range of the device gives a fuse, or -1.
        auto ranged = [&](uint32_t fuse) {
            int v = -1;
            for (const auto& r : device.fuseRanges)
                if (fuse >= r.first && fuse <= r.last) v = r.value;
            return v;
        };
        for (const char* mode : {"s", "ma", "ms"}) {
            SCOPED_TRACE(base + mode);
            load((base + mode).c_str());
            const GeneralRecord& g = device.general;
            // A mode of "s" is simple, "ms" is registered and "ma" is complex, told apart by the
            // second character.
            const bool simple = mode[1] == '\0', registered = mode[1] == 's';
            EXPECT_EQ(g.npins, part.npins);
            EXPECT_EQ(g.gndpin, part.gnd);
            EXPECT_EQ(g.vccpin, part.vcc);
            EXPECT_EQ(g.nfuses, part.nfuses);
            EXPECT_EQ(g.uesbits, 64);  // the signature, from Partno
            EXPECT_EQ(g.uesfuse, part.uesFuse);
            EXPECT_EQ(g.outinv, registered ? 2 : 0);  // registered: the pin shows /Q
            EXPECT_EQ(g.nffs, registered ? 8 : 0);
            expectColumns(simple ? part.simple : registered ? part.registered : part.complex, part.cols);
            // SYN is set to 1 in simple and complex mode and left unranged in registered mode. The
            // fuse after SYN is set in complex and registered mode only.
            EXPECT_EQ(ranged(part.synFuse), registered ? -1 : 1);
            EXPECT_EQ(ranged(part.synFuse + 1), simple ? -1 : 1);
            // Every PTD fuse, from AC1 + 8 up to just below SYN, is set to 1 in all three modes.
            for (uint32_t f = part.ac1Fuse + 8; f < part.synFuse; ++f) EXPECT_EQ(ranged(f), 1) << "PTD " << f;
            EXPECT_EQ(device.extensionCode("d"), registered ? extD : -1);
            EXPECT_EQ(device.extensionCode("oe"), simple ? -1 : extOe);
            if (registered) {
                EXPECT_EQ(inputsOf(1).at(0)->itype, 5);  // the clock, not in the array
                EXPECT_EQ(inputsOf(part.oePin).at(0)->itype, 9);  // the registers' /OE, not in the array
            }
            for (int k = 0; k < 8; ++k) {
                const int pin = top - k;
                SCOPED_TRACE("pin " + std::to_string(pin));
                // Each OLMC owns 8 rows of cols fuses. On the g16v8, k = 1 starts at 256; on the
                // g20v8 it starts at 320.
                const uint32_t rows = uint32_t(part.cols) * 8 * k;
                if (registered) {
                    for (const InputRecord* in : inputsOf(pin)) EXPECT_EQ(in->itype, 11);  // read back
                    ASSERT_EQ(inputsOf(pin).size(), 2u);
                }
                // Each polarity: XOR(n) 0 active low, 1 active high; AC1(n) 0
                // for the register and simple mode's output, 1 for an I/O.
                for (int type : registered ? std::vector<int>{extD, 0} : std::vector<int>{0})
                    for (int pol : {6, 7}) {
                        const CellRecord* out = cell(pin, type, pol);
                        ASSERT_NE(out, nullptr) << type << " " << pol;
                        // Both polarities share the single XOR(k) fuse and differ only in the
                        // value they write to it. AC1(k) is the second configuration fuse.
                        EXPECT_EQ(out->ajnum, part.xorFuse + k);
                        EXPECT_EQ(out->jwidth, 1);
                        EXPECT_EQ(out->cfgval, pol == 7 ? 1 : 0);
                        EXPECT_EQ(out->cfgfuse2, part.ac1Fuse + k);
                        EXPECT_EQ(out->cfgval2, (type == 0 && !simple) ? 1 : 0);
                        const CellRecord* sum = ptOf(out);
                        ASSERT_NE(sum, nullptr);
                        // A cell gets eight rows when there is no OE row, as in simple mode or for
                        // the register. Otherwise row 0 is OE and the sum takes the other 7 rows,
                        // starting one row (cols fuses) later.
                        const bool eightRows = simple || type == extD;
                        EXPECT_EQ(sum->ptmax, eightRows ? 8 : 7);
                        EXPECT_EQ(sum->ajnum, rows + (eightRows ? 0 : part.cols));
                        if (type == extD) {
                            EXPECT_TRUE(connected(*out, extCk, 1));
                            EXPECT_TRUE(connected(*out, extOePin, part.oePin));
                        }
                    }
                // Simple mode has no OE cells, so the remaining checks do not apply to it.
                const CellRecord* oe = ptOf(cell(pin, extOe));
                if (simple) {
                    EXPECT_EQ(oe, nullptr);
                    continue;
                }
                ASSERT_NE(oe, nullptr);
                EXPECT_EQ(oe->ptmax, 1);
                EXPECT_EQ(oe->ajnum, rows);
                // The active-low combinational cell stands for the output, and it must be joined
                // to its pin's OE.
                EXPECT_TRUE(connected(*cell(pin, 0, 6), extOe, pin));
            }
        }
        // The automatic entry chooses among the three.
        SCOPED_TRACE(base);
        // The bare part name is the automatic entry. Its variants list each mode with a kind and a
        // priority, and the complex mode appears twice, with kinds 2 and 3.
        load(part.name);
        std::vector<std::string> variants;
        for (const auto& v : device.variants)
            variants.push_back(v.name + " " + std::to_string(v.kind) + " " + std::to_string(v.prio));
        EXPECT_EQ(variants, (std::vector<std::string>{base + "s 4 0", base + "ma 2 1", base + "ma 3 1", base + "ms 1 2"}));
        // The automatic entry gives every pin, including power, at least one input record.
        for (int pin = 1; pin <= part.npins; ++pin) EXPECT_FALSE(inputsOf(pin).empty()) << "pin " << pin;
    }
}

// What the passes take for granted in every device of the library.
TEST_F(Bundled, EveryDeviceIsConsistent) {
    for (const char* part : {"p16l8", "p16r8", "p22v10", "g22v10", "g16v8", "g16v8s", "g16v8ma", "g16v8ms", "g20v8",
                             "g20v8s", "g20v8ma", "g20v8ms"}) {
        SCOPED_TRACE(part);
        load(part);
        const GeneralRecord& g = device.general;
        EXPECT_NE(g.devrev, 0);
        EXPECT_GE(g.mempts, 10);
        ASSERT_FALSE(device.cells.empty());
        ASSERT_FALSE(device.inputs.empty());
        const CellRecord& c0 = device.cells[0];
        // Record 0 of cells and of inputs is all zero, so that an index or id of 0 can mean none.
        // The loop below therefore starts at 1.
        EXPECT_TRUE(c0.cid == 0 && c0.pin == 0 && c0.type == 0 && c0.ptmax == 0);  // index 0 is none
        EXPECT_TRUE(device.inputs[0].pin == 0 && device.inputs[0].idi == 0);
        // The power pins, which the test vectors mark.
        ASSERT_EQ(inputsOf(g.gndpin).size(), 1u);
        EXPECT_EQ(inputsOf(g.gndpin)[0]->itype, 2);
        ASSERT_EQ(inputsOf(g.vccpin).size(), 1u);
        EXPECT_EQ(inputsOf(g.vccpin)[0]->itype, 3);
        std::set<int> pinsDeriving;
        for (size_t i = 1; i < device.cells.size(); ++i) {
            const CellRecord& c = device.cells[i];
            SCOPED_TRACE("cell " + std::to_string(i));
            EXPECT_LT(c.cid, g.ncell);
            EXPECT_NE(c.cid, 0);
            if (c.type == ptCell) {
                // A product-term block must fit inside the fuse map, and its row width must equal
                // the full array width.
                EXPECT_LE(c.ajnum + uint32_t(c.ptmax) * c.jwidth, g.nfuses);
                EXPECT_EQ(c.jwidth, g.icols);
                continue;
            }
            EXPECT_TRUE(ptOf(&c)) << "no product-term cell";
            if (c.type != 0) {
                // Every type other than 0 must be declared as an extension of the device.
                EXPECT_TRUE(device.findExtension(c.type)) << "type " << int(c.type);
            }
            // A cell with jwidth 0 writes no fuses, so it has no range to check.
            if (c.jwidth) {
                EXPECT_LE(c.ajnum + c.jwidth, g.nfuses);
            }
            if (c.derive) pinsDeriving.insert(c.pin);
        }
        // The number of distinct pins that have a deriving cell may not exceed ndflts.
        EXPECT_LE(int(pinsDeriving.size()), g.ndflts);
        // The code stored for each extension must match the one descCodeOf gives for its name.
        for (const auto& e : device.extensions) EXPECT_EQ(descCodeOf(e.name), e.code) << e.name;
        for (const auto& in : device.inputs) {
            EXPECT_LT(in.tcol, g.icols);
            EXPECT_LT(in.ccol, g.icols);
            // Only inputs that write configuration fuses have a cfgfuse to check.
            if (in.cfgcnt) {
                EXPECT_LT(in.cfgfuse, g.nfuses);
            }
        }
        // Every connection names a cell or an input by owner id, pin and type.
        for (const auto& k : device.connections) {
            bool named = false;
            for (const auto& c : device.cells) named = named || (c.cid == k.owner && c.pin == k.pin && c.type == k.type);
            // A connection matches a cell if the id, pin and type all agree. It matches an input
            // only when its kind is 1 and the input's idi and pin agree.
            for (const auto& in : device.inputs) named = named || (k.kind == 1 && in.idi == k.owner && in.pin == k.pin);
            EXPECT_TRUE(named) << "owner " << k.owner << " pin " << k.pin << " type " << k.type;
        }
    }
}

}  // namespace
