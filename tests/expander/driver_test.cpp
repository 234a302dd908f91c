// Pass B's driver through its entry: the VM file of one and two sections,
// the fatal errors of its inputs with the clean-up, the option letters,
// the listing and a second call in the loaded library.
#include <sys/stat.h>
#include <unistd.h>

#include "passb_fixture.h"
#include "vbrecord.h"

namespace {

// One design section for the p16l8, two inputs and two outputs; tests run pass A on it to get the
// VB bytes that pass B reads.
const std::string oneBlock = "Name one;\nPartno 01;\nRevision 01;\nDate 12/15/26;\nDesigner Vorn;\nCompany Vorn;\n"
                             "Assembly Board;\nLocation U1;\nDevice p16l8;\n"
                             "PIN [1, 2] = [a, b];\nPIN 19 = y;\nPIN 18 = z;\n"
                             "y = a & b;\nz = a # !b;\n";

// The first section followed by a second one for the p22v10, so one VB file carries two sections,
// each with its own device.
const std::string twoBlocks = oneBlock +
                              "Name two;\nPartno 02;\nRevision 01;\nDate 12/15/26;\nDesigner Vorn;\nCompany Vorn;\n"
                              "Assembly Board;\nLocation U2;\nDevice p22v10;\n"
                              "PIN 2 = c;\nPIN 23 = w;\nw = !c;\n";

}  // namespace

TEST_F(PassB, SectionsOfVmFollowVb) {
    struct Case {
        const char* name;
        const std::string* source;
    } cases[] = {{"one_section.txt", &oneBlock}, {"two_sections.txt", &twoBlocks}};
    for (const Case& c : cases) {
        // Each source must compile with result 0 and no messages before its VM file is compared
        // with the expected file of the same name.
        ASSERT_EQ(compile(*c.source), 0) << c.name << ::testing::PrintToString(messages());
        EXPECT_EQ(messages(), Lines{}) << c.name;
        // A successful compile leaves no VB<id> behind.
        EXPECT_FALSE(fs::exists(vbName)) << c.name;
        EXPECT_EQ(vm(), expected(c.name, vm())) << c.name;
    }
}

TEST_F(PassB, SecondCallInTheLoadedLibraryRepeatsTheFirst) {
    passAOn(twoBlocks);
    const std::string vb = vbBytes();
    ASSERT_EQ(runB("l"), 0);
    const std::string first = vm();
    const Lines firstMessages = messages();
    // putVb writes the same VB bytes back, so the second run in the still-loaded library starts
    // from the first run's input, and its VM and messages must match exactly.
    putVb(vb);
    ASSERT_EQ(runB("l"), 0);
    EXPECT_EQ(vm(), first);
    EXPECT_EQ(messages(), firstMessages);
}

// Fatal errors: the message, result 1, neither VB<id> nor VM<id> left.
TEST_F(PassB, FatalInputErrorsLeaveNoFiles) {
    passAOn(oneBlock);
    const std::string vb = vbBytes();
    const size_t header = vbHeaderSize;
    // The length of the text area, little-endian in bytes 129 and 130: bytes 0x10 and 0x01 give
    // 0x0110 = 272.
    const size_t textlen = uint8_t(vb[129]) | uint8_t(vb[130]) << 8;
    // The symbol entries start right after the header and the texts.
    const size_t symbols = header + textlen;
    // Returns a copy of the VB bytes with the given bytes written from offset at onwards; vb
    // itself stays unchanged for the later cases.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::string b = vb;
        size_t i = at;
        for (uint8_t x : bytes) b[i++] = char(x);
        return b;
    };
    // The first token after the end record.
    size_t tokens = symbols;
    while (tokens + vbSymbolSize <= vb.size() && (uint8_t(vb[tokens + 44]) & 0x0F) != 4) tokens += vbSymbolSize;
    // The loop stops on the entry whose byte 44 has 4 in its low nibble; stepping one entry
    // further reaches the first token.
    tokens += vbSymbolSize;
    const std::string readError = "[0026vb] disk read error, unexpected end of file:  VB023456";
    // present false means no VB file at all, which is a different case from an empty file; every
    // truncation gives the same read error, whichever area the cut falls in.
    struct Case {
        const char* what;
        bool present;
        std::string bytes;  // VB<id>
        Lines messages;
    } cases[] = {
        {"no VB", false, "", {"[0001vb] could not open:  VB023456"}},
        {"empty", true, "", {readError}},
        {"cut in the header", true, vb.substr(0, 100), {readError}},
        {"cut in the texts", true, vb.substr(0, header + textlen / 2), {readError}},
        {"cut in the entries", true, vb.substr(0, symbols + vbSymbolSize + 10), {readError}},
        {"cut in the tokens", true, vb.substr(0, tokens + 9), {readError}},
        {"wrong magic", true, patched(0, {0x33, 0xD4}), {"[0003vb] invalid file:  intermediate file"}},
        {"fewer symbols announced", true, patched(4, {2, 0}), {"[1019vb] program  error:  "}},
        {"first token not a target", true, patched(tokens + 1, {0}), {"[1017vb] program  error:  "}},
        {"target beyond the entries", true, patched(tokens + 2, {0xE8, 0x03}),
         {"[0003vb] invalid file:  intermediate file"}},
        {"device not in the library", true, patched(101, {'n', 'o', 's', 'u', 'c', 'h', 0}),
         {"[0008vb] device not in library:  nosuch"}},
    };
    // Each case starts with VB<id> removed, so only cases that are present write one; a failure
    // must end with result 1 and leave neither VB<id> nor VM<id>.
    for (const Case& c : cases) {
        std::remove(vbName);
        if (c.present) putVb(c.bytes);
        EXPECT_EQ(runB(), 1) << c.what;
        EXPECT_EQ(messages(), c.messages) << c.what;
        EXPECT_FALSE(fs::exists(vbName)) << c.what;
        EXPECT_FALSE(fs::exists(vmName)) << c.what;
    }
}

TEST_F(PassB, LibraryFailuresAreFatal) {
    passAOn(oneBlock);
    const std::string vb = vbBytes();
    const std::string good = readFile(libPath);
    const fs::path lib = dir / "lib.dl";
    // The last directory entry's record cut short by the end of the file.
    std::string cut = good.substr(0, good.size() - 8);
    struct Case {
        const char* what;
        std::string bytes;  // the library; empty: none
        Lines messages;
        bool fifo = false;  // a FIFO instead, refused without waiting for a writer
    } cases[] = {
        {"no library", "", {"[0001vb] could not open:  " + lib.string()}},
        {"short header", good.substr(0, 50), {"[0007vb] bad library file:  " + lib.string()}},
        {"wrong magic", std::string("\x01\x02", 2) + good.substr(2), {"[0007vb] bad library file:  " + lib.string()}},
        {"a FIFO", "", {"[0001vb] could not open:  " + lib.string() + " (not a regular file)"}, true},
    };
    // All cases point at a copy of the library in the test directory, so the fixture's own library
    // file is never changed.
    libPath = lib.string();
    // SIGALRM ends the process after 60 seconds if opening the FIFO blocks; alarm(0) after the
    // loop cancels it.
    alarm(60);  // a run that waits on the FIFO ends the test
    for (const Case& c : cases) {
        // Clears the previous case's file or FIFO; the "no library" case then writes nothing,
        // because its bytes are empty.
        fs::remove(lib);
        if (!c.bytes.empty()) writeFile(lib, c.bytes);
        if (c.fifo) mkfifo(lib.c_str(), 0644);
        // A failed run leaves no VB<id>, so each case writes it again.
        putVb(vb);
        EXPECT_EQ(runB(), 1) << c.what;
        EXPECT_EQ(messages(), c.messages) << c.what;
        EXPECT_FALSE(fs::exists(vbName)) << c.what;
        EXPECT_FALSE(fs::exists(vmName)) << c.what;
    }
    alarm(0);
}

TEST_F(PassB, DeviceRecordCutShortIsABadLibrary) {
    // The library ends 8 bytes before the end of p22v10's record.
    passAOn(header("cut", "p22v10") + "PIN 2 = a;\nPIN 23 = y;\ny = a;\n");
    const std::string good = readFile(libPath);
    size_t end = 0;
    // Directory entries are 26 bytes long and start at offset 199; the loop looks for the one
    // named "p22v10" and stops once end is set.
    for (size_t e = 199; e + 26 <= good.size() && end == 0; e += 26) {
        if (good.compare(e, 7, std::string("p22v10\0", 7)) != 0) continue;
        // Reads a little-endian 32-bit word by shifting in bytes at+3 down to at.
        auto word = [&](size_t at) {
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(good[at + size_t(i)]);
            return size_t(v);
        };
        // The two words at +18 and +22 add up to the end of the device's record: 0x1000 and 0x200
        // give 4608, so the library is cut to 4600 bytes.
        end = word(e + 22) + word(e + 18);
    }
    // Fails if no p22v10 entry was found, and keeps end - 8 from going below zero.
    ASSERT_GT(end, 8u);
    libPath = (dir / "lib.dl").string();
    writeFile(libPath, good.substr(0, end - 8));
    EXPECT_EQ(runB(), 1);
    // Unlike a broken header, this message names the device, not the library file.
    EXPECT_EQ(messages(), Lines{"[0007vb] bad library file:  p22v10"});
    EXPECT_FALSE(fs::exists(vmName));
}

TEST_F(PassB, DeviceOfRevisionZeroIsRefused) {
    useTestDevices();
    passAOn(header("rev0", "t16rev0") + "PIN 1 = a;\nPIN 19 = y;\ny = a;\n");
    EXPECT_EQ(runB(), 1);
    EXPECT_EQ(messages(), Lines{"[0015vb] device not yet fully supported:  t16rev0"});
    EXPECT_FALSE(fs::exists(vmName));
    EXPECT_FALSE(fs::exists(vbName));
}

TEST_F(PassB, WriteErrorOnVmIsFatal) {
    passAOn(oneBlock);
    // Every write through the link to /dev/full fails.
    fs::create_symlink("/dev/full", vmName);
    EXPECT_EQ(runB(), 1);
    EXPECT_EQ(messages(), Lines{"[0023vb] disk write error:  VM023456"});
    // symlink_status checks the link itself; plain exists would follow it to /dev/full, which
    // always exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(vmName)));
    EXPECT_FALSE(fs::exists(vbName));
}

TEST_F(PassB, FewerThanThreeEntriesIsASilentFailure) {
    passAOn(oneBlock);
    // The last argument asks for two entries instead of three; the run fails at once with no
    // message and does not touch VB<id>.
    EXPECT_EQ(call(entry, "VORNB", "", "&", "023456", "0", 2), 1);
    EXPECT_EQ(messages(), Lines{});
    EXPECT_TRUE(fs::exists(vbName));
}

TEST_F(PassB, OptionLetters) {
    // A device the library lacks gives one message to look at.
    passAOn(oneBlock);
    const std::string vb = vbBytes();
    std::string bad = vb;
    // Bytes 101 to 107 hold the device name; "nosuch" plus its terminator replaces it, so every
    // option set sees message 8.
    for (int i = 0; i < 7; ++i) bad[101 + i] = "nosuch\0"[i];
    const std::string lst = listingPath().string();
    const std::string plain = "[0008vb] device not in library:  nosuch";
    struct Case {
        const char* options;
        Lines listBox;
        bool listing;  // the message is in the listing
        std::string out;  // on the standard output
    } cases[] = {
        {"l", {plain}, true, ""},
        {"kl", {plain}, false, ""},    // k eats the l
        {"kxl", {plain}, true, ""},
        {"q", {lst + "(0) : Error [0008vb] :device not in library:  nosuch"}, false, ""},
        {"lq", {lst + "(0) : Error [0008vb] :device not in library:  nosuch"}, true, ""},
        {"zl", {plain}, false, ""},
        // Last: the output mode of v lasts while the library stays loaded.
        {"vq", {}, false, plain + "\n"},  // v eats the q
    };
    for (const Case& c : cases) {
        // Each case starts with no listing and a fresh VB, so fs::exists shows whether this case's
        // options wrote a listing.
        fs::remove(listingPath());
        putVb(bad);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(runB(c.options), 1) << c.options;
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(messages(), c.listBox) << c.options;
        EXPECT_EQ(out, c.out) << c.options;
        EXPECT_EQ(fs::exists(listingPath()), c.listing) << c.options;
        if (c.listing) {
            // The listing holds a blank line and then the plain message, both ending in CRLF,
            // whatever the q option does to the list box.
            EXPECT_EQ(readFile(listingPath()), "\r\n" + plain + "\r\n") << c.options;
        }
    }
}

TEST_F(PassB, ListingThatCannotBeOpenedIsACountedError) {
    passAOn(oneBlock);
    // The listing path comes from the source path with .lst, here in a directory that does not
    // exist.
    sourcePath = (dir / "missing" / "design.pld").string();
    EXPECT_EQ(runB("l"), 1);
    EXPECT_EQ(messages(), Lines{"[0001vb] could not open:  " + (dir / "missing" / "design.lst").string()});
    EXPECT_FALSE(fs::exists(vbName));
    EXPECT_FALSE(fs::exists(vmName));
}

TEST_F(PassB, ListingGetsANewLineThenTheMessages) {
    passAOn(oneBlock);
    // An existing listing is kept; with no messages, pass B adds only one CRLF to it.
    writeFile(listingPath(), "pass A\r\n");
    ASSERT_EQ(runB("l"), 0);
    EXPECT_EQ(readFile(listingPath()), "pass A\r\n\r\n");
}
