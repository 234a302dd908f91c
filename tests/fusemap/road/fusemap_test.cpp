// The fuse map: accessors, initial state, user signature, pin maps, the
// used-row list and the patch file.
#include <cstdio>
#include <string>
#include <vector>

#include "fuse_fixture.h"
#include "pass.h"
#include "testfiles.h"

namespace {

// This renders count fuses from first as a string of '0' and '1', one character per fuseGet.
std::string fuses(uint32_t first, uint32_t count) {
    std::string s;
    for (uint32_t n = first; n < first + count; ++n) s += char('0' + fuseGet(n));
    return s;
}

TEST_F(FuseUnit, InitialValueAndRanges) {
    struct Case {
        uint8_t jval;
        std::vector<FuseRange> ranges;
        std::string map;
        std::vector<std::string> messages;
    } cases[] = {
        {1, {{0, 15, 0}}, std::string(16, '0') + std::string(24, '1'), {}},
        {0, {{4, 7, 1}, {6, 6, 0}}, "00001101" + std::string(32, '0'), {}},
        {2, {}, std::string(40, '0'), {"[1004vc] program error:  invalid default JEDEC value"}},
        {0, {{0, 40, 1}, {40, 1, 1}, {0, 3, 2}, {38, 39, 1}}, std::string(38, '0') + "11",
         {"[1005vc] program error:  invalid initial JEDEC value",
          "[1005vc] program error:  invalid initial JEDEC value",
          "[1005vc] program error:  invalid initial JEDEC value"}},
    };
    for (const Case& c : cases) {
        // Errors and messages are cleared per case, so each case's message list and count stand
        // alone.
        errReset();
        wpResetList();
        DeviceRecord d = plainDevice(40, c.jval);
        d.fuseRanges = c.ranges;
        fuseInit(d, {}, "", false);
        EXPECT_EQ(fuses(0, 40), c.map);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(errCount(), int(c.messages.size()));
    }
}

TEST_F(FuseUnit, UserSignatureFromPartnoHighBitFirst) {
    struct Case {
        uint8_t uesbits;
        uint32_t uesfuse;
        std::string partno;
        std::string signature;  // fuses 8 to 31
        bool error;
    } cases[] = {
        {16, 8, "AB", "01000001" "01000010" "11111111", false},
        {16, 8, "A", "01000001" "11111111" "11111111", false},   // the second character keeps jval
        {16, 8, "", std::string(24, '1'), false},
        {24, 8, "ABCD", "01000001" "01000010" "01000011", false},  // at most uesbits / 8 characters
        {16, 24, "AB", "11111111" "11111111" "11111111", true},   // 16 fuses from 24 leave the map of 32
    };
    for (const Case& c : cases) {
        errReset();
        wpResetList();
        DeviceRecord d = plainDevice(32, 1);
        d.general.uesbits = c.uesbits;
        d.general.uesfuse = c.uesfuse;
        fuseInit(d, {}, c.partno, false);
        EXPECT_EQ(fuses(8, 24), c.signature) << c.partno;
        EXPECT_EQ(messages(), c.error ? std::vector<std::string>{"[1005vc] program error:  invalid UES JEDEC number"}
                                      : std::vector<std::string>{});
    }
}

TEST_F(FuseUnit, BitGroupsAndValues) {
    fuseInit(plainDevice(40), {}, "", false);
    // Bits go low bit first, so 0b1011 over 4 fuses reads 1101.
    fuseSetBits(0, 0b1011, 4);
    EXPECT_EQ(fuses(0, 4), "1101");
    // bit 0 to the first fuse, the next bits of the low byte from (high byte) + 1 fuses on
    fuseSetBitsGap(10, 0x0307, 3);
    // For 0x0307 with 3 bits, bit 0 goes to fuse 10 and bits 1 and 2 to fuses 14 and 15, giving
    // 10001100.
    EXPECT_EQ(fuses(10, 8), "10001100");
    fuseSetBitsGap(20, 0x0001, 1);
    // With a single bit, only the first fuse is written and no gap is applied.
    EXPECT_EQ(fuses(20, 2), "10");

    fuseSet(30, 1);
    fuseSet(30, 2);  // a value above 1 writes 0
    EXPECT_EQ(fuseGet(30), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"[1005vc] program error:  blowing fuse"});
    EXPECT_EQ(errCount(), 1);

    // A fuse at or beyond the map's size is fatal, and the message carries the fuse number.
    EXPECT_THROW(fuseSet(40, 1), PassFatal);
    EXPECT_EQ(messages().back(), "[1028vc] program error:  40");
}

TEST_F(FuseUnit, RowsAndTheUsedRowList) {
    DeviceRecord d = plainDevice(64, 1);
    d.general.npts = 2;
    fuseInit(d, {}, "", false);
    uint8_t row[8];
    // A row not in the used-row list reads back 1, and a written one reads back 0.
    EXPECT_EQ(fuseReadRow(row, 0, 8), 1);
    EXPECT_EQ(fuseRowUsed(0), 0);
    const uint8_t image[8] = {0, 1, 1, 0, 1, 1, 1, 1};
    fuseWriteRow(image, 8, 8);
    EXPECT_EQ(fuseRowUsed(8), 1);
    EXPECT_EQ(fuseReadRow(row, 8, 8), 0);
    EXPECT_EQ(fuses(8, 8), "01101111");
    fuseWriteRow(image, 16, 8);
    // npts 2 allows two written rows, so the third write fails.
    EXPECT_THROW(fuseWriteRow(image, 24, 8), PassFatal);  // more rows than npts
    EXPECT_EQ(messages(), std::vector<std::string>{"[1026vc] program error:  "});
}

TEST_F(FuseUnit, PinMapsOfOutputsAndPlainInputs) {
    DeviceRecord d = plainDevice(16);
    d.general.npins = 4;
    // The pin maps have npins + nbregs + 1 = 7 places: pins 1 to 4, nodes 5 and 6, and an unused
    // index 0.
    d.general.nbregs = 2;   // nodes 5 and 6
    d.cells.resize(3);
    d.cells[1].prim = 1;    // drives its pin
    d.cells[2].prim = 2;    // a routed cell
    d.inputs.resize(3);
    d.inputs[1].itype = 0;
    d.inputs[2].itype = 7;
    std::vector<SymbolEntry> s(6);
    s[0].pin = 0; s[0].lcell = 1;           // index 0 is never entered
    s[1].pin = 3; s[1].lcell = 1;
    // s[2]'s cell has prim 2, so pin 4 gets no output entry.
    s[2].pin = 4; s[2].lcell = 2;
    s[3].pin = 6; s[3].lin = 1;
    // s[4]'s input has itype 7, so pin 2 gets no input entry; only itype 0 inputs are mapped.
    s[4].pin = 2; s[4].lin = 2;
    s[5].pin = 3; s[5].lcell = 1; s[5].lin = 1;  // a later symbol replaces an earlier one
    fuseInit(d, s, "", false);
    const FuseState& f = fuseState();
    ASSERT_EQ(f.outputPins.size(), 7u);
    std::vector<const SymbolEntry*> out(7, nullptr), in(7, nullptr);
    out[3] = &s[5];
    in[6] = &s[3];
    in[3] = &s[5];
    EXPECT_EQ(f.outputPins, out);
    EXPECT_EQ(f.inputPins, in);
}

// This writes the raw record bytes to the file that fusePatch reads.
void writePatch(const std::string& bytes) { writeFile(fusePatchFile, bytes); }

TEST_F(FuseUnit, PatchFileAppliedThenDeleted) {
    struct Case {
        std::string bytes;
        std::string map;  // fuses 96 to 103
        std::vector<std::string> messages;
    } cases[] = {
        {std::string("\x64\0\0\0\x01", 5), "00001000", {"WARNING: Fuse 100 is blown to 1"}},
        {std::string("\x64\0\0\0\x01\x65\0\0\0\x00\x66\0\0", 13), "00001000",  // the cut record is not applied
         {"WARNING: Fuse 100 is blown to 1", "WARNING: Fuse 101 is blown to 0"}},
        {std::string("\x80\0\0\0\x01\x63\0\0\0\x01", 10), "00010000",  // fuse 128 lies outside the map
         {"[1005vc] program error:  invalid fuse.tmp fuse number", "WARNING: Fuse 99 is blown to 1"}},
        {std::string("\x61\0\0\0\x05", 5), "00000000",
         {"[1005vc] program error:  blowing fuse", "WARNING: Fuse 97 is blown to 5"}},
        {"", "00000000", {}},
    };
    for (const Case& c : cases) {
        errReset();
        wpResetList();
        fuseInit(plainDevice(128), {}, "", false);
        writePatch(c.bytes);
        fusePatch();
        EXPECT_EQ(fuses(96, 8), c.map);
        EXPECT_EQ(messages(), c.messages);
        // The patch file is removed after every case, including the empty one.
        EXPECT_FALSE(std::filesystem::exists(fusePatchFile));
    }
    fusePatch();  // no file: nothing
    EXPECT_EQ(fuses(96, 8), "00000000");
}

}  // namespace
