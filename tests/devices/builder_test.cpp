// The library builder: the byte layout of what it writes (checked against
// offsets worked out by hand, not against the layout tables), the reasons
// it rejects a description for, devices that start from another, the dump
// of a small library, and the command that never leaves a partial file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "describe.h"
#include "image.h"
#include "libtest.h"
#include "library.h"
#include "testfiles.h"

namespace {

class Builder : public LibTest {};

// Each table gets one record, and cells and inputs first get an all-zero record 0, which resolving
// requires. The multi-byte values use distinct bytes, such as 0x0102, so that any byte order or
// misplaced field shows up as a wrong byte in the image.
const char* const everyRecord = R"(
library:
    revnum  0x0102
    lib     L
    rev     "R9"
device: ab
general:
    devrev  0x0201
    npins   20
    nfuses  0x00030201
    uesfuse 0x0A0B0C0D
    alias   Q
extensions: name code
    oe  2
fitter-extensions: from to
    a   b
inputs: idi pin ctype itype selkey tcol ccol pol cfgval cfgcnt cfgfuse
    0 0 0 0 0 0 0 0 0 0 0
    0x0102 0x0304 5 6 7 8 9 10 11 12 0x0D0E0F10
cells: cid pin type pol fbcp cfgval cfgval2 ajnum ofuse cfgfuse2 cbfuse width jwidth orcols cfgcnt2 cbcnt ptmax xorterms dkind derive ckind prim link
    0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
    0x0102 0x0304 5 6 7 0x0809 10 0x0B0C0D0E 0x0F101112 0x13141516 0x1718191A 27 28 29 30 31 0x2021 34 35 36 37 38 39
format-ops: name type id op1 op2 op3 op4
    nm 3 4 0x11 0x22 0x33 0x44
fuse-ranges: first last value
    0x01020304 0x05060708 1
connections: owner pin aux type group role kind key cbval
    0x0102 0x0304 5 0x0607 0x0809 10 11 12 13
fitter-args: kind text
    6 "t t"
variants: name kind prio
    vv 3 4
)";

// The file the builder must write for everyRecord, laid out by hand.
std::vector<uint8_t> expectedImage() {
    // Header 0..198, entry 199..224, closing entry 225..250, record from 251:
    // descriptors 0..259, general 260 (152 bytes), extensions 412 (21),
    // fitter extensions 433 (40), inputs 473 (2 x 16), cells 505 (2 x 39),
    // format ops 583 (27), fuse ranges 610 (9), connections 619 (13), fitter
    // args 632 (24), variants 656 (22): 678 bytes.
    std::vector<uint8_t> x(251 + 678);
    // Writes the bytes one after another from at, keeping only the low 8 bits of each.
    auto put = [&](size_t at, std::initializer_list<int> bytes) {
        for (int b : bytes) x[at++] = static_cast<uint8_t>(b);
    };
    // Copies the text without its terminator; the vector starts zero-filled, so the rest of the
    // field stays 0.
    auto text = [&](size_t at, const char* s) { std::memcpy(&x[at], s, std::strlen(s)); };
    // Two fixed leading bytes, then revnum 0x0102 stored low byte first as 02 01.
    put(0, {0x31, 0xD4, 0x02, 0x01});
    text(4, "L");
    text(21, "R9");
    text(199, "ab");
    // The size is 678 = 0x02A6, stored as A6 02 00 00, and the offset is 251 = 0xFB, stored as FB
    // 00 00 00.
    put(216, {1, 0xA6, 0x02, 0, 0, 0xFB, 0, 0, 0});  // flags, size 678, offset 251
    const size_t r = 251;
    // ord, seg, max, cnt, rsize, roff of each segment
    const int seg[13][4] = {{0, 0, 0, 260},    {0, 0, 0, 260},   {0, 0, 0, 260},  {1, 1, 152, 260},
                            {1, 1, 21, 412},   {1, 1, 40, 433},  {2, 2, 16, 473}, {2, 2, 39, 505},
                            {1, 1, 27, 583},   {1, 1, 9, 610},   {1, 1, 13, 619}, {1, 1, 24, 632},
                            {1, 1, 22, 656}};
    // Each descriptor takes 20 bytes, of which 12 are written: the index twice, then the three
    // counts and the offset, each low byte first. 13 x 20 = 260 puts general at 260. For
    // extensions, offset 412 = 0x019C is written as 9C 01.
    for (int k = 0; k < 13; ++k) {
        const int* s = seg[k];
        put(r + 20 * k, {k, k, s[0], 0, s[1], 0, s[2], 0, s[3] & 0xFF, s[3] >> 8, 0, 0});
    }
    // General fields at their fixed offsets within its 152 bytes; every byte not written here must
    // be 0.
    put(r + 260 + 0, {0x01, 0x02});                // devrev
    put(r + 260 + 8, {20});                        // npins
    put(r + 260 + 21, {0x01, 0x02, 0x03, 0x00});   // nfuses
    put(r + 260 + 62, {0x0D, 0x0C, 0x0B, 0x0A});   // uesfuse
    text(r + 260 + 132, "Q");                      // alias
    // An extension record is a 20-byte name followed by a one-byte code: 21 bytes.
    text(r + 412, "oe");
    put(r + 412 + 20, {2});
    // Two 20-byte texts, from and to: 40 bytes.
    text(r + 433, "a");
    text(r + 433 + 20, "b");
    // Input record 1 follows the all-zero record 0. idi and pin are swapped 16-bit values, the
    // next eight are single bytes, and cfgfuse is 32 bits: 2+2+8+4 = 16.
    put(r + 473 + 16, {0x02, 0x01, 0x04, 0x03, 5, 6, 7, 8, 9, 10, 11, 12, 0x10, 0x0F, 0x0E, 0x0D});
    // The 39 bytes of cell record 1 are cid and pin (2 each), three bytes, cfgval (2), one byte,
    // and four 32-bit fields. Then come five bytes (27 to 31), ptmax 0x2021 as 21 20, and six
    // bytes (34 to 39): 2+2+3+2+1+16+5+2+6 = 39.
    put(r + 505 + 39, {0x02, 0x01, 0x04, 0x03, 5,    6,    7,    0x09, 0x08, 10,   0x0E, 0x0D, 0x0C,
                       0x0B, 0x12, 0x11, 0x10, 0x0F, 0x16, 0x15, 0x14, 0x13, 0x1A, 0x19, 0x18, 0x17,
                       27,   28,   29,   30,   31,   0x21, 0x20, 34,   35,   36,   37,   38,   39});
    text(r + 583, "nm");
    // The name takes 9 bytes, then type and id one byte each, then op1 to op4 as 32-bit values:
    // 9+2+16 = 27.
    put(r + 583 + 9, {3, 4, 0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0, 0, 0x44, 0, 0, 0});
    // Two 32-bit bounds, low byte first, then a one-byte value: 9 bytes.
    put(r + 610, {0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 1});
    // owner and pin are 2 bytes, aux 1, type and group 2 each, then four single bytes: 13.
    put(r + 619, {0x02, 0x01, 0x04, 0x03, 5, 0x07, 0x06, 0x09, 0x08, 10, 11, 12, 13});
    // The kind byte is followed by the text field, making the 24 bytes of the record.
    put(r + 632, {6});
    text(r + 633, "t t");
    text(r + 656, "vv");
    put(r + 656 + 20, {3, 4});
    return x;
}

// ASSERT stops at the first differing byte and names it. The reader is then run on the hand-made
// image, not the builder's output, so the two are checked independently.
TEST_F(Builder, WritesTheLayoutByteForByteAndTheReaderReadsItBack) {
    std::string path = build(everyRecord);
    std::vector<uint8_t> got = readBytes(path), want = expectedImage();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(int(got[i]), int(want[i])) << "byte " << i;

    // The reader on the hand-made image.
    writeBytes(path, want);
    thePass.kind = PassKind::A;
    LibraryContext ctx;
    // libOpen gives 0 on success, and libFindDevice and libReadDevice give 1 for a device found
    // and read.
    ASSERT_EQ(libOpen(1, path.c_str(), ctx), 0);
    EXPECT_EQ(ctx.header.revnum, 0x0102);
    ASSERT_EQ(libFindDevice("ab", ctx), 1);
    ASSERT_EQ(libReadDevice(ctx), 1);
    libClose(ctx);
    const DeviceRecord& d = ctx.device;
    EXPECT_EQ(d.general.devrev, 0x0201);
    EXPECT_EQ(d.general.nfuses, 0x00030201u);
    EXPECT_EQ(d.general.uesfuse, 0x0A0B0C0Du);
    EXPECT_EQ(d.general.alias, "Q");
    ASSERT_EQ(d.cells.size(), 2u);
    const CellRecord& c = d.cells[1];
    EXPECT_EQ(c.cid, 0x0102);
    EXPECT_EQ(c.cfgval, 0x0809);
    EXPECT_EQ(c.ajnum, 0x0B0C0D0Eu);
    EXPECT_EQ(c.cbfuse, 0x1718191Au);
    EXPECT_EQ(c.ptmax, 0x2021);
    EXPECT_EQ(c.link, 39);
    ASSERT_EQ(d.inputs.size(), 2u);
    EXPECT_EQ(d.inputs[1].cfgfuse, 0x0D0E0F10u);
    EXPECT_EQ(d.inputs[1].selkey, 7);
    ASSERT_EQ(d.connections.size(), 1u);
    EXPECT_EQ(d.connections[0].type, 0x0607);
    EXPECT_EQ(d.connections[0].cbval, 13);
    EXPECT_EQ(d.fitterArgs.at(0).text, "t t");
    EXPECT_EQ(d.formatOps.at(0).op4, 0x44u);
    EXPECT_EQ(d.variants.at(0).prio, 4);
    EXPECT_EQ(d.fitterExts.at(0).to, "b");
}

// Every field of every layout lies inside its record, apart from the others,
// with the width of the member it fills.
TEST_F(Builder, LayoutsAreConsistent) {
    // A field's bytes are collected in a set: a failed insert means two fields overlap. A number's
    // width comes from its member alternative, index 0, 1 or 2 mapping to 1, 2 or 4 bytes; text
    // fields have no fixed width to check.
    auto check = [](const auto& layout) {
        std::set<int> used;
        for (const auto& f : layout.fields) {
            SCOPED_TRACE(std::string(layout.table) + "." + f.name);
            EXPECT_LE(f.offset + f.width, layout.size);
            // The member's alternative: 8, 16, 32-bit number or text.
            const int widths[] = {1, 2, 4};
            if (!f.isText()) {
                EXPECT_EQ(f.width, widths[f.member.index()]);
            }
            for (int b = f.offset; b < f.offset + f.width; ++b) EXPECT_TRUE(used.insert(b).second) << "byte " << b;
        }
    };
    check(libHeaderLayout);
    check(libEntryLayout);
    check(libSegmentLayout);
    check(libGeneralLayout);
    DeviceRecord none;
    // Visiting an empty record still yields every table's layout, and each one's record size must
    // agree with libEntrySizeOf for its segment.
    libForEachTable(none, [&](int seg, const auto& layout, const auto&) {
        check(layout);
        EXPECT_EQ(libEntrySizeOf(seg), layout.size);
    });
}

TEST_F(Builder, RejectsWithFileLineAndReason) {
    struct Case {
        std::string text, error;
    } cases[] = {
        {"device: a\ngeneral:\n  npin 20\n", "inline:3: unknown field \"npin\" in general"},
        {"device: a\ncells: cid pins\n", "inline:2: unknown field \"pins\" in cells"},
        {"device: a\ncells: cid cid\n", "inline:2: column cid given twice"},
        {"device: a\ncells: type\n  0\n  256\n", "inline:4: value 256 too wide for cells.type (8 bits)"},
        {"device: a\ncells: pin\n  0\n  65536\n", "inline:4: value 65536 too wide for cells.pin (16 bits)"},
        {"device: a\ngeneral:\n  nfuses 4294967296\n", "inline:3: value 4294967296 too wide for general.nfuses (32 bits)"},
        {"device: a\ngeneral:\n  npins 0x100\n", "inline:3: value 0x100 too wide for general.npins (8 bits)"},
        {"device: a\ngeneral:\n  npins -1\n", "inline:3: negative value -1 for general.npins"},
        {"device: a\ngeneral:\n  npins twenty\n", "inline:3: \"twenty\" is not a number for general.npins"},
        {"device: a\ncells: type\n  0\n  dd\n", "inline:4: \"dd\" is not a number or an extension for cells.type"},
        {"device: a\nextensions: name code\n  abcdefghijklmnopqrst 1\n",
         "inline:3: text \"abcdefghijklmnopqrst\" too long for extensions.name (at most 19 characters)"},
        {"device: abcdefghijklmnopq\n", "inline:1: text \"abcdefghijklmnopq\" too long for device.part (at most 16 characters)"},
        {"library:\n  rev \"" + std::string(178, 'r') + "\"\n", "too long for library.rev (at most 177 characters)"},
        {"device: a\ncells: cid pin\n  0\n", "inline:3: 1 values for the 2 columns of cells"},
        {"device: a\ngeneral:\n  npins\n", "inline:3: field npins without a value"},
        {"device: a\nbogus: x\n", "inline:2: unknown block \"bogus:\""},
        {"  npins 20\n", "inline:1: expected a block such as device: NAME"},
        {"general:\n", "inline:1: general: outside a device"},
        {"library:\nlibrary:\n", "inline:2: a second library: block"},
        {"device: a\n  size 4\n", "inline:2: field size of device is set by the builder"},
        {"device: a\nextensions: name code\n  \"oe 2\n", "inline:3: text without its closing quote"},
        {"device:\n", "inline:1: expected device: NAME [like BASE]"},
        {"device: a like b\n", "inline:1: unknown device \"b\" after like"},
        {"device: a like b\ndevice: b like a\n", "starts from itself"},
        {"device: a\ndevice: b\ndevice: a\n", "inline:3: a second loadable device a (the first is at inline:1)"},
        {"device: a\ncells: pin\n  19\n", "inline:1: record 0 of cells must be all 0: the passes read index 0 as none"},
        {"device: a\ninputs: pin\n  1\n", "inline:1: record 0 of inputs must be all 0"},
    };
    // A case passes when parsing or resolving fails with an error that contains the wanted text.
    // When the wanted text starts with the file and line, the error itself must start with them
    // too, so a location buried mid-message does not count.
    for (const auto& c : cases) {
        DescLibrary lib;
        std::string error;
        bool ok = descParse(c.text, "inline", lib, error) && descResolve(lib, error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
        if (c.error.rfind("inline:", 0) == 0) {
            EXPECT_EQ(error.rfind("inline:", 0), 0u) << error;
        }
    }
}

// 1001 devices are refused at the line of the 1001st; dropping that one must pass, so the limit is
// exactly 1000.
TEST_F(Builder, TheDirectoryHoldsAThousandDevices) {
    std::string text;
    for (int i = 0; i < 1001; ++i) text += "device: d" + std::to_string(i) + "\n";
    DescLibrary lib;
    std::string error;
    ASSERT_TRUE(descParse(text, "inline", lib, error));
    EXPECT_FALSE(descResolve(lib, error));
    EXPECT_EQ(error, "inline:1001: more than 1000 devices: a search reads no further");
    lib.devices.pop_back();
    EXPECT_TRUE(descResolve(lib, error)) << error;
}

// A number may be hex, a quoted character, an extension name (ckmux gives 42, iock gives 58) or
// the largest 32-bit value. A '#' inside quotes is data, and one after the values starts a
// comment.
TEST_F(Builder, ValuesInEveryForm) {
    DescLibrary lib;
    std::string error;
    ASSERT_TRUE(descParse(R"(
device: v           # a comment
cells: cid pin type ajnum
    0 0 0 0
    0x1f '#' ckmux 4294967295   # '#' is a character, not a comment
extensions: name code
    "o e" iock
)",
                          "inline", lib, error))
        << error;
    const DescDevice& d = lib.devices.at(0);
    EXPECT_EQ(d.record.cells.at(1).cid, 0x1f);
    EXPECT_EQ(d.record.cells.at(1).pin, '#');
    EXPECT_EQ(d.record.cells.at(1).type, 42);
    EXPECT_EQ(d.record.cells.at(1).ajnum, 4294967295u);
    EXPECT_EQ(d.record.extensions.at(0).name, "o e");
    EXPECT_EQ(d.record.extensions.at(0).code, 58);
}

// The child comes before its base in the text, so the order of devices does not matter. General
// fields merge one by one: npins and alias come from the base, and nfuses is the child's own. A
// table the child gives replaces the base's whole, while one it lacks is taken from the base.
TEST_F(Builder, ADeviceLikeAnotherTakesWhatItDoesNotGive) {
    DescLibrary lib;
    std::string error;
    ASSERT_TRUE(descParse(R"(
device: child like base
    flags 0
general:
    nfuses 99
cells: cid pin
    0 0
    7 7
device: base
general:
    npins 24
    nfuses 5
    alias base
cells: cid pin
    0 0
    1 1
    2 2
inputs: pin
    0
    3
)",
                          "inline", lib, error))
        << error;
    ASSERT_TRUE(descResolve(lib, error)) << error;
    const DescDevice& child = lib.devices.at(0);
    EXPECT_EQ(child.entry.flags, 0);
    EXPECT_EQ(child.record.general.npins, 24);
    EXPECT_EQ(child.record.general.nfuses, 99u);
    EXPECT_EQ(child.record.general.alias, "base");
    ASSERT_EQ(child.record.cells.size(), 2u);  // its own table replaces the base's
    EXPECT_EQ(child.record.cells[1].cid, 7);
    ASSERT_EQ(child.record.inputs.size(), 2u);  // lent
    EXPECT_EQ(child.record.inputs[1].pin, 3);
}


// The dump must match a stored expected text byte for byte.
TEST_F(Builder, DumpOfASmallLibrary) {
    std::string path = build(readFile(DEVICES_TEST_DIR "/small.dev"));
    std::string out = (dir / "dump.txt").string();
    FILE* f = std::fopen(out.c_str(), "w");
    ASSERT_NE(f, nullptr);
    thePass.kind = PassKind::A;
    EXPECT_EQ(imgDump(path.c_str(), f), 0);
    std::fclose(f);
    EXPECT_EQ(readFile(out), readFile(DEVICES_TEST_DIR "/small.dump"));
}

TEST_F(Builder, TheCommandWritesAWholeFileOrNone) {
    std::string good = (dir / "good.dev").string(), bad = (dir / "bad.dev").string();
    std::string out = (dir / "out.dl").string(), err = (dir / "err.txt").string();
    { std::ofstream(good) << "device: g\ngeneral:\n  npins 20\n"; }
    { std::ofstream(bad) << "device: b\ngeneral:\n  npins 256\n"; }
    // stderr goes to err, and system's result is nonzero when the command fails.
    auto run = [&](const std::string& files) {
        std::string cmd = std::string(VORNDL_PATH) + " build -o " + out + " " + files + " 2>" + err;
        return std::system(cmd.c_str());
    };
    // A good description followed by a bad one writes nothing at all, and the error names the bad
    // file and line.
    EXPECT_NE(run(good + " " + bad), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(readFile(err), "vorndl: " + bad + ":3: value 256 too wide for general.npins (8 bits)\n");
    ASSERT_EQ(run(good), 0);
    std::vector<uint8_t> first = readBytes(out);
    // A failing build leaves the earlier library as it was, and no .tmp file may remain in the
    // directory.
    EXPECT_NE(run(bad), 0);
    EXPECT_EQ(readBytes(out), first);  // the earlier library stays
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(Builder, TheOutputMayNotBeOneOfTheDescriptions) {
    // By its own name, another spelling of it, or a link to it: refused, and
    // the description stays as it was.
    const std::string good = (dir / "good.dev").string(), err = (dir / "err.txt").string();
    const std::string text = "device: g\ngeneral:\n  npins 20\n";
    { std::ofstream(good) << text; }
    std::filesystem::create_symlink(good, dir / "link.dl");
    // The same file is given as its own path, as a path through ".", and through a symbolic link;
    // each must be refused with the description unchanged.
    for (const std::string& out : {good, (dir / "." / "good.dev").string(), (dir / "link.dl").string()}) {
        std::string cmd = std::string(VORNDL_PATH) + " build -o " + out + " " + good + " 2>" + err;
        EXPECT_NE(std::system(cmd.c_str()), 0) << out;
        EXPECT_EQ(readFile(err), "vorndl: the output " + out + " is the description " + good + "; nothing was written\n");
        EXPECT_EQ(readFile(good), text) << out;
    }
}

}  // namespace
