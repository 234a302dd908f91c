// The device library reader on small libraries: open results, directory
// search, record load, every failure's message in every pass, pass A's
// device per block and lookups, and the connection searches.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "errors.h"
#include "image.h"
#include "libtest.h"
#include "library.h"

namespace fs = std::filesystem;

namespace {

// Description text that build() turns into a library file. dev1 carries the extension, cell, input
// and connection tables that the lookup and connection tests read by index. dev2 has only a
// general record and stands last, so cutting the file's final byte damages dev2 alone.
const char* const twoDevices = R"(
library:
    lib   testlib
    rev   "2.5"
device: dev1
general:
    devrev 3
    npins  20
extensions: name code
    d   1
    oe  2
cells: cid pin type pol
    0   0   0   0
    1   19  d   6
    1   19  14  0
    2   300 oe  2
inputs: idi pin itype
    0   0   0
    1   1   0
connections: owner pin type group role
    1   19  d    5   0
    2   19  oe   5   1
    1   18  d    6   0
    1   19  d    7   0
    3   19  oe   7   1
    4   19  oe   7   0
    5   19  oe   7   2
device: dev2
general:
    devrev 1
    npins  24
)";

// Loads name through the reader's steps; 1 when loaded.
int load(const std::string& path, const char* name, LibraryContext& ctx) {
    // A failed open is returned negated: a missing file (open result 1) gives -1. This keeps it
    // apart from 0, a device not found or not read, and from 1, a loaded device.
    int r = libOpen(libReaderInterface(), path.c_str(), ctx);
    if (r != 0) return -r;
    int found = libFindDevice(name, ctx);
    // The read runs only after the search found an entry; an unfound name skips it and yields 0.
    int loaded = found ? libReadDevice(ctx) : 0;
    // Closed on both paths. The context keeps its device and entry fields, which the callers
    // inspect after load returns.
    libClose(ctx);
    return loaded;
}

class Reader : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        // Every test starts in pass A. OpenResults sets the kind per case, because the accepted
        // interface depends on it.
        thePass.kind = PassKind::A;
    }
};

// Expected results: 0 on success, 1 for a missing file, 2 for an empty or short header, 3 for a
// wrong magic, and 4 when the interface does not suit the pass. Pass A accepts only interface 1
// and pass B only 2, while Sim accepts 1.
TEST_F(Reader, OpenResults) {
    std::string good = build(twoDevices);
    std::vector<uint8_t> bytes = readBytes(good);
    std::string empty = (dir / "empty.dl").string(), shortHeader = (dir / "short.dl").string(),
                badMagic = (dir / "magic.dl").string();
    writeBytes(empty, {});
    // A header one byte short of libHeaderSize fails like an empty file, with result 2.
    writeBytes(shortHeader, std::vector<uint8_t>(bytes.begin(), bytes.begin() + libHeaderSize - 1));
    std::vector<uint8_t> wrong = bytes;
    // Flipping one bit of the first byte is enough to break the magic, giving result 3.
    wrong[0] ^= 1;
    writeBytes(badMagic, wrong);
    struct Case {
        PassKind kind;
        int iface;
        std::string path;
        int result;
    } cases[] = {
        {PassKind::A, 1, good, 0},
        {PassKind::A, 1, (dir / "missing.dl").string(), 1},
        {PassKind::A, 1, empty, 2},
        {PassKind::A, 1, shortHeader, 2},
        {PassKind::A, 1, badMagic, 3},
        {PassKind::A, 2, good, 4},
        {PassKind::B, 1, good, 4},
        {PassKind::B, 2, good, 0},
        {PassKind::Sim, 1, good, 0},
    };
    for (const auto& c : cases) {
        thePass.kind = c.kind;
        LibraryContext ctx;
        EXPECT_EQ(libOpen(c.iface, c.path.c_str(), ctx), c.result) << c.path;
        // The stream is left set exactly when the open succeeded, so a failed open leaves nothing
        // to close.
        EXPECT_EQ(ctx.stream != nullptr, c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(ctx.header.magic, libMagic);
            EXPECT_EQ(ctx.header.lib, "testlib");
            EXPECT_EQ(ctx.header.rev, "2.5");
        }
        // libClose is called after failed opens too, where the stream is null.
        libClose(ctx);
    }
}

TEST_F(Reader, EntryWithoutBitZeroIsSkippedForALaterOneOfTheSameName) {
    // The first x has flags 0 (bit 0 clear), so the search passes it and loads the second x, whose
    // 20 pins and flags 3 prove which entry was taken.
    std::string path = build(R"(
device: x
    flags 0
general:
    npins 10
device: y
device: x
    flags 3
general:
    npins 20
device: z
    flags 2
)");
    LibraryContext ctx;
    EXPECT_EQ(load(path, "x", ctx), 1);
    EXPECT_EQ(ctx.device.general.npins, 20);
    EXPECT_EQ(ctx.entry.flags, 3);
    EXPECT_EQ(load(path, "z", ctx), 0);  // only an entry without bit 0
    // A failed search leaves no entry marked in the context.
    EXPECT_FALSE(ctx.hasEntry);
}

TEST_F(Reader, NamesDifferingOnlyInCaseAreDifferentDevices) {
    // Name matching is case-sensitive: "abc" and "ABC" load different records, and "Abc" matches
    // neither.
    std::string path = build(R"(
device: abc
general:
    npins 1
device: ABC
general:
    npins 2
)");
    LibraryContext ctx;
    ASSERT_EQ(load(path, "abc", ctx), 1);
    EXPECT_EQ(ctx.device.general.npins, 1);
    ASSERT_EQ(load(path, "ABC", ctx), 1);
    EXPECT_EQ(ctx.device.general.npins, 2);
    EXPECT_EQ(load(path, "Abc", ctx), 0);
}

// A directory of n entries laid out by hand, the last one naming "wanted",
// all pointing at one record.
std::vector<uint8_t> directoryOf(int n, const std::vector<uint8_t>& record) {
    // Room for the header plus n+1 directory slots; the slot after the last entry stays
    // zero-filled.
    std::vector<uint8_t> out(libHeaderSize + size_t(n + 1) * libEntrySize);
    out[0] = 0x31, out[1] = 0xD4;  // 54321
    // The record starts right after the spare slot. For n = 1 that is libHeaderSize + 2 *
    // libEntrySize.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    for (int i = 0; i < n; ++i) {
        uint8_t* e = out.data() + libHeaderSize + i * libEntrySize;
        std::string name = i == n - 1 ? "wanted" : "filler" + std::to_string(i);
        // The name is copied without its terminator; the zero-filled vector supplies the bytes
        // after it.
        std::memcpy(e, name.c_str(), name.size());
        e[17] = 1;
        // Size at entry byte 18 and file offset at byte 22, 4 bytes each.
        // ShortOrInconsistentRecordsAreNotLoaded patches these same two fields.
        libPut(e + 18, 4, static_cast<uint32_t>(record.size()));
        libPut(e + 22, 4, offset);
    }
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

TEST_F(Reader, TheSearchReadsAThousandEntries) {
    DescLibrary lib;
    std::string error;
    ASSERT_TRUE(descParse("device: any\ngeneral:\n  npins 7\n", "inline", lib, error)) << error;
    // One record shared by every entry, so only the directory length varies between cases.
    std::vector<uint8_t> record = imgDeviceRecord(lib.devices[0]);
    for (int n : {1, 999, 1000, 1001}) {
        std::string path = (dir / ("dir" + std::to_string(n) + ".dl")).string();
        writeBytes(path, directoryOf(n, record));
        LibraryContext ctx;
        // With "wanted" as the last entry, a directory longer than libMaxEntries hides it from the
        // search.
        EXPECT_EQ(load(path, "wanted", ctx), n <= libMaxEntries ? 1 : 0) << n << " entries";
        if (n <= libMaxEntries) {
            EXPECT_EQ(ctx.device.general.npins, 7);
        }
    }
}

// A device whose record is exactly size bytes, its last fuse range at the
// very end carrying size as its first fuse.
std::string deviceOfSize(size_t size) {
    // Each input adds 16 bytes to the record and each fuse range 9, on top of this fixed part.
    const size_t fixed = 260 + libGeneralSize;
    size_t inputs = 1;
    while ((size - fixed - 16 * inputs) % 9 != 0) ++inputs;
    size_t ranges = (size - fixed - 16 * inputs) / 9;
    std::string text = "device: big\ninputs: pin\n";
    for (size_t i = 0; i < inputs; ++i) text += "  0\n";
    text += "fuse-ranges: first last value\n";
    // Filler ranges first, so the range carrying size as its first fuse is the one written last.
    for (size_t i = 0; i + 1 < ranges; ++i) text += "  " + std::to_string(i) + " " + std::to_string(i) + " 1\n";
    text += "  " + std::to_string(size) + " 7 1\n";
    return text;
}

TEST_F(Reader, RecordsAroundTheReadPiece) {
    struct Case {
        size_t size;
        int pieces;
    } cases[] = {{32767, 1}, {32768, 1}, {32769, 2}, {65536, 2}, {65537, 3}};
    for (const auto& c : cases) {
        std::string path = build(deviceOfSize(c.size), "big" + std::to_string(c.size) + ".dl");
        LibraryContext ctx;
        ASSERT_EQ(load(path, "big", ctx), 1) << c.size;
        // Confirms deviceOfSize's arithmetic produced a record of exactly the requested size.
        EXPECT_EQ(ctx.entry.size, c.size);
        EXPECT_EQ(ctx.pieces, c.pieces) << c.size;
        ASSERT_FALSE(ctx.device.fuseRanges.empty());
        // The last range sits at the record's very end, so reading it back checks that the final
        // piece was joined in.
        EXPECT_EQ(ctx.device.fuseRanges.back().first, c.size);
        EXPECT_EQ(ctx.device.fuseRanges.back().last, 7u);
    }
}

TEST_F(Reader, ShortOrInconsistentRecordsAreNotLoaded) {
    std::string path = build(twoDevices);
    const std::vector<uint8_t> good = readBytes(path);
    LibraryContext probe;
    ASSERT_EQ(load(path, "dev1", probe), 1);
    // The real offset and size of dev1, taken from a good load, anchor every patch below.
    const size_t rec = probe.entry.offset, size = probe.entry.size;
    // Address of descriptor seg inside the record, each descriptor libSegmentSize bytes from the
    // record's start.
    auto segment = [&](std::vector<uint8_t>& b, int seg) { return b.data() + rec + seg * libSegmentSize; };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> patch;
    } cases[] = {
        {"file cut inside the record", [&](auto& b) { b.resize(rec + size - 1); }},
        {"size beyond the file", [&](auto& b) { libPut(b.data() + libHeaderSize + 18, 4, 0xFFFFFFF0u); }},
        {"offset beyond the file", [&](auto& b) { libPut(b.data() + libHeaderSize + 22, 4, 0xFFFFFF00u); }},
        {"record shorter than its descriptors", [&](auto& b) { libPut(b.data() + libHeaderSize + 18, 4, 259); }},
        {"no general record", [&](auto& b) { libPut(segment(b, segGeneral) + 4, 2, 0); }},
        {"general record past the end", [&](auto& b) { libPut(segment(b, segGeneral) + 8, 4, uint32_t(size) - 151); }},
        {"cell table past the end", [&](auto& b) { libPut(segment(b, segCell) + 4, 2, 0xFFFF); }},
        {"connections one entry too many",
         [&](auto& b) {
             uint8_t* s = segment(b, segConnection);
             // dev1's seven connections take 7 * 13 bytes here. Starting the table at size - 90
             // ends it one byte past the record.
             libPut(s + 8, 4, uint32_t(size) - 7 * 13 + 1);
         }},
        {"variant offset wraps", [&](auto& b) {
             uint8_t* s = segment(b, segVariant);
             libPut(s + 4, 2, 1);
             // One variant at offset 0xFFFFFFF0: adding the record's position to it overflows 32
             // bits.
             libPut(s + 8, 4, 0xFFFFFFF0u);
         }},
    };
    for (const auto& c : cases) {
        // Each case patches a fresh copy of the good file, so the faults never combine.
        std::vector<uint8_t> b = good;
        c.patch(b);
        std::string bad = (dir / "bad.dl").string();
        writeBytes(bad, b);
        LibraryContext ctx;
        EXPECT_EQ(load(bad, "dev1", ctx), 0) << c.what;
        // A rejected record leaves the context unloaded, with no tables filled in.
        EXPECT_FALSE(ctx.loaded) << c.what;
        EXPECT_TRUE(ctx.device.cells.empty()) << c.what;
    }
}

TEST_F(Reader, ATableWithoutEntriesFindsNothing) {
    std::string path = build("device: bare\ngeneral:\n  npins 8\n");
    LibraryContext ctx;
    ASSERT_EQ(load(path, "bare", ctx), 1);
    const DeviceRecord& d = ctx.device;
    // With no tables, every lookup below returns its not-found value: -1, nullptr or false.
    EXPECT_TRUE(d.cells.empty() && d.inputs.empty() && d.extensions.empty() && d.connections.empty());
    EXPECT_EQ(d.findCell(19, 1), -1);
    EXPECT_EQ(d.findInput(1, 0), -1);
    EXPECT_EQ(d.findExtension(1), nullptr);
    EXPECT_EQ(d.extensionCode("d"), -1);
    // A writable array, since the extension lookup may lower-case its argument in place, as
    // PassALookups shows.
    char d1[] = "d";
    EXPECT_EQ(libExtensionCodeIn(&ctx, d1), -1);
    EXPECT_EQ(libFindCellIn(&ctx, 19, 1), -1);
    EXPECT_EQ(libFindExtensionIn(&ctx, 1), nullptr);
    EXPECT_FALSE(libHasRegisterTypeIn(&ctx, 1));
    // Probe for owner 1, pin 19 and type 1, which is d in twoDevices.
    ConnectionProbe probe{1, 19, 1};
    EXPECT_EQ(libFindConnection(d, probe), -1);
    EXPECT_EQ(libFindConnectionPeer(d, 2, 19, probe), -1);
}

// Every failure of the load ends the pass with the pass's own code and text.
TEST_F(Reader, FailureMessagesOfEveryPass) {
    std::string good = build(twoDevices);
    std::vector<uint8_t> bytes = readBytes(good);
    std::string missing = (dir / "missing.dl").string();
    std::string magic = (dir / "magic.dl").string(), cut = (dir / "cut.dl").string();
    std::vector<uint8_t> wrong = bytes;
    // Zeroing the second magic byte is enough to fail the magic check.
    wrong[1] = 0;
    writeBytes(magic, wrong);
    writeBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));  // dev2 is the last record
    // A device with no general section and so no devrev; only pass B is checked against it, with
    // code 15.
    std::string norev = build(twoDevices + std::string("device: norev\n"), "norev.dl");
    using P = PassKind;
    struct Case {
        P kind;
        std::string lib, device, line;
    } cases[] = {
        {P::A, missing, "dev1", "[0001va] t1 " + missing},
        {P::B, missing, "dev1", "[0001vb] t1 " + missing},
        {P::M, missing, "dev1", "[0001vm] t1 vorn.dl"},
        {P::C, missing, "dev1", "[0001vc] t1 vorn.dl"},
        {P::Sim, missing, "dev1", "[0001sa] t1 " + missing},
        {P::A, magic, "dev1", "[0005va] t5 " + magic},
        {P::B, magic, "dev1", "[0007vb] t7 " + magic},
        {P::M, magic, "dev1", "[0008vm] t8 vorn.dl"},
        {P::C, magic, "dev1", "[0005vc] t5 vorn.dl"},
        {P::Sim, magic, "dev1", "[0006sa] t6 " + magic},
        {P::A, good, "dev9", "[0006va] t6 dev9"},
        {P::B, good, "dev9", "[0008vb] t8 dev9"},
        {P::M, good, "dev9", "[0009vm] t9 dev9"},
        {P::Sim, good, "dev9", "[0007sa] t7 dev9"},
        {P::A, cut, "dev2", "[0005va] t5 dev2"},
        {P::B, cut, "dev2", "[0007vb] t7 dev2"},
        {P::M, cut, "dev2", "[0008vm] t8 dev2"},
        {P::Sim, cut, "dev2", "[0006sa] t6 dev2"},
        {P::A, good, "unknown", "[0038va] t38 "},
        {P::B, norev, "norev", "[0015vb] t15 norev"},
    };
    for (const auto& c : cases) {
        // libOpenDevice is expected not to return on failure, so reaching ADD_FAILURE means a load
        // went through.
        PassRun run = runPass(c.kind, slotsFor(c.lib, c.device), [&] {
            LibraryContext ctx;
            libOpenDevice(ctx, c.device.c_str());
            ADD_FAILURE() << "loaded " << c.device;
        });
        EXPECT_EQ(run.result, 1) << c.line;
        EXPECT_EQ(run.lines, std::vector<std::string>{c.line});
    }
}

// libCheckOpen is fed results directly. Result 4 (wrong interface) has its own code in each pass,
// and result 9 yields a code of 1000 or above with text t0.
TEST_F(Reader, OpenResultsThatNoStepGivesStillHaveTheirMessages) {
    using P = PassKind;
    struct Case {
        P kind;
        int result;
        std::string line;
    } cases[] = {
        {P::A, 4, "[0004va] t4 "}, {P::B, 4, "[0006vb] t6 "},           {P::M, 4, "[0007vm] t7 "},
        {P::C, 4, "[0004vc] t4 "}, {P::Sim, 4, "[0005sa] t5 "},         {P::A, 9, "[1005va] t0 "},
        {P::B, 9, "[1001vb] t0 "}, {P::M, 9, "[1034vm] t0 "},           {P::C, 9, "[1001vc] t0 "},
        {P::Sim, 9, "[1001sa] t0 module DBPROC"},
    };
    for (const auto& c : cases) {
        PassRun run = runPass(c.kind, slotsFor("lib.dl", "x"), [&] { libCheckOpen(c.result, "lib.dl"); });
        EXPECT_EQ(run.lines, std::vector<std::string>{c.line});
    }
}

TEST_F(Reader, PassCLoadsThroughItsEntryWithoutASearch) {
    // The entry carries no loadable flag: a search would not find it.
    std::string path = build("device: onlycopy\n    flags 0\ngeneral:\n  npins 33\n  devrev 2\n");
    std::vector<uint8_t> bytes = readBytes(path);
    uint8_t entry[libEntrySize];
    // The first directory slot, copied raw, is handed to pass C in place of a name.
    std::memcpy(entry, bytes.data() + libHeaderSize, libEntrySize);
    PassRun run = runPass(PassKind::C, slotsFor(path, "&"), [&] {
        LibraryContext ctx;
        libSetEntry(ctx, entry);
        libOpenDevice(ctx, nullptr);
        EXPECT_TRUE(ctx.loaded);
        EXPECT_EQ(ctx.device.general.npins, 33);
        EXPECT_EQ(ctx.stream, nullptr);  // closed after the load
    });
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.lines.empty());
}

TEST_F(Reader, ArchitecturesEightAndNineMakePassesABAndCDeviceIndependent) {
    for (int arch : {0, 8, 9}) {
        std::string path = build("device: a\ngeneral:\n  devrev 1\n  arch " + std::to_string(arch) + "\n",
                                 "a" + std::to_string(arch) + ".dl");
        uint8_t entry[libEntrySize];
        std::memcpy(entry, readBytes(path).data() + libHeaderSize, libEntrySize);
        for (PassKind kind : {PassKind::A, PassKind::B, PassKind::M, PassKind::C, PassKind::Sim}) {
            std::string mode;
            PassRun run = runPass(kind, slotsFor(path, "a", "0"), [&] {
                LibraryContext ctx;
                // Only pass C is given the entry; the other passes find "a" by name.
                if (kind == PassKind::C) libSetEntry(ctx, entry);
                libOpenDevice(ctx, "a");
                mode = passArg(argModeFlag);
            });
            ASSERT_EQ(run.result, 0) << (run.lines.empty() ? "" : run.lines[0]);
            // For example, arch 8 in pass B gives "1", while arch 9 in pass M or Sim, and arch 0
            // in any pass, gives "0".
            bool independent = arch != 0 && kind != PassKind::M && kind != PassKind::Sim;
            EXPECT_EQ(mode, independent ? "1" : "0") << "arch " << arch << " pass " << static_cast<int>(kind);
        }
    }
}

TEST_F(Reader, PassALookups) {
    std::string path = build(twoDevices + std::string("device: free\ngeneral:\n  arch 9\n"));
    for (std::string mode : {"0", "1"}) {
        bool one = mode == "1";
        PassRun run = runPass(PassKind::A, slotsFor(path, "dev1", mode), [&] {
            libSetDeviceName();
            ASSERT_NE(libLoadDevice(), nullptr);
            char upper[] = "D", blank[] = " d", empty[] = "", none[] = "ck";
            // Upper-case input still finds d (code 1). A blank-led or empty text gives 0, and an
            // unknown word gives -1.
            EXPECT_EQ(libExtensionCode(upper), 1);
            EXPECT_STREQ(upper, "d");  // lower-cased in place
            EXPECT_EQ(libExtensionCode(blank), 0);
            EXPECT_EQ(libExtensionCode(empty), 0);
            EXPECT_EQ(libExtensionCode(none), -1);
            EXPECT_STREQ(libFindExtension(2), "oe");
            EXPECT_EQ(libFindExtension(0), nullptr);
            if (one) {
                EXPECT_STREQ(libFindExtension(15), "d");
            } else {
                EXPECT_EQ(libFindExtension(15), nullptr);
            }
            EXPECT_EQ(libFindCell(0, 1), 0);
            EXPECT_EQ(libFindCell(19, 1), 1);
            EXPECT_EQ(libFindCell(19, 14), 2);
            // The cell on pin 300 is stored in 8 bits, so it is found as 300 - 256 = 44.
            EXPECT_EQ(libFindCell(44, 2), 3);  // pin 300 as an 8-bit number
            // Pin 18 has no cell with type 1, yet mode "1" still answers with index 0.
            EXPECT_EQ(libFindCell(18, 1), one ? 0 : -1);
            EXPECT_TRUE(libHasRegisterType(0));
            EXPECT_TRUE(libHasRegisterType(1));   // d
            EXPECT_FALSE(libHasRegisterType(2));  // t
            EXPECT_FALSE(libHasRegisterType(5));  // d and t
        });
        EXPECT_EQ(run.result, 0);
    }
    // An arch 9 device: lookups answer without consulting tables, leaving text unchanged.
    PassRun run = runPass(PassKind::A, slotsFor(path, "free"), [&] {
        libSetDeviceName();
        libLoadDevice();
        char d[] = "D";
        EXPECT_EQ(libExtensionCode(d), 0);  // arch 9 looks nothing up
        EXPECT_STREQ(d, "D");
        EXPECT_EQ(libFindCell(19, 1), 0);
        EXPECT_TRUE(libHasRegisterType(5));
    });
    EXPECT_EQ(run.result, 0);
}

TEST_F(Reader, BlocksNamingOneDeviceShareItsContext) {
    std::string path = build(twoDevices);
    PassRun run = runPass(PassKind::A, slotsFor(path, "&"), [&] {
        libSetDeviceName();
        EXPECT_STREQ(libDeviceName(), "unknown");
        char text[] = "DEV1 second word";
        // The device item is lower-cased and cut at its first word, so "DEV1 second word" becomes
        // "dev1".
        LibraryContext* first = libDeviceItem(text);
        EXPECT_STREQ(text, "dev1");
        EXPECT_STREQ(libDeviceName(), "dev1");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(libLastContext(), first);
        fs::remove(path);  // a second open would fail now
        libSetDeviceName();  // the next block
        char again[] = "dev1";
        // The same context comes back for a later block naming dev1, even though the file is gone,
        // so it is not reopened.
        EXPECT_EQ(libDeviceItem(again), first);
        EXPECT_EQ(libLoadDevice(), first);
    });
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.lines.empty());
}

TEST_F(Reader, ANamedDeviceIgnoresTheDeviceItemAndNoneIsFatalWhenNeeded) {
    std::string path = build(twoDevices);
    PassRun run = runPass(PassKind::A, slotsFor(path, "dev2"), [&] {
        libSetDeviceName();
        char text[] = "DEV1";
        // With dev2 named for the pass, the device item is left unchanged and the returned context
        // holds dev2's 24 pins.
        LibraryContext* ctx = libDeviceItem(text);
        EXPECT_STREQ(text, "DEV1");
        EXPECT_EQ(ctx->device.general.npins, 24);
    });
    EXPECT_EQ(run.result, 0);
    run = runPass(PassKind::A, slotsFor(path, "&"), [&] {
        libSetDeviceName();
        // With no named device and no device item, the load ends the pass with code 38, as the
        // "unknown" case does.
        libLoadDevice();
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.lines, std::vector<std::string>{"[0038va] t38 "});
}

TEST_F(Reader, ConnectionSearches) {
    std::string path = build(twoDevices);
    LibraryContext ctx;
    ASSERT_EQ(load(path, "dev1", ctx), 1);
    const DeviceRecord& d = ctx.device;
    // Records of owner 1, pin 19, type d: 0 (group 5) and 3 (group 7).
    ConnectionProbe probe{1, 19, 1};
    ASSERT_EQ(libFindConnection(d, probe), 0);
    // The found record's group and role are copied into the probe for the peer searches.
    EXPECT_EQ(probe.group, 5);
    EXPECT_EQ(probe.role, 0);
    // The peer search matches type 2 (oe), pin 19 and the probe's group. Record 1 is oe in group 5
    // with role 1, different from the probe's role 0.
    EXPECT_EQ(libFindConnectionPeer(d, 2, 19, probe), 1);
    // Group 5 holds no second oe peer on pin 19.
    EXPECT_EQ(libFindConnectionPeer(d, 2, 19, probe), -1);
    // The search resumes after record 0, reaching the next owner 1, pin 19, d record.
    ASSERT_EQ(libFindConnection(d, probe), 3);
    EXPECT_EQ(probe.group, 7);
    // The peer search goes on after its last peer: 4, then 6 (role 2); 5 has
    // the probe's role.
    EXPECT_EQ(libFindConnectionPeer(d, 2, 19, probe), 4);
    EXPECT_EQ(libFindConnectionPeer(d, 2, 19, probe), 6);
    // No oe record stands on pin 18.
    EXPECT_EQ(libFindConnectionPeer(d, 2, 18, probe), -1);
    // No owner 1, pin 19, d record follows record 3.
    EXPECT_EQ(libFindConnection(d, probe), -1);
}

}  // namespace
