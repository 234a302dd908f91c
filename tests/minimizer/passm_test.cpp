// vornm3 through its exported entry, loaded as the compile driver loads it:
// the copy of VM<id> to VC<id>, the rename when nothing needs minimizing,
// the listing, and every fatal error with its message and without a VM or
// VC left behind.
#include "passlibrary.h"
#include "passm_fixture.h"

namespace passm {
namespace {

// Each test drives pass M through call() and then inspects three things: the list box lines, the
// messages recorded for the status window, and the files VM123456 and VC123456 named relative to
// the current directory.
class PassM : public PassLibraryTest {
protected:
    void SetUp() override { load(VORNM3_PATH, "VornmProc", "vorn-passm"); }

    // Returns the entry's result: the tests below expect 0 when VC is written and 1 on every fatal
    // error. An empty source stands for dir/design.pld, so the listing the "l" option writes lands
    // at dir/design.lst.
    int call(const std::string& options = "", const std::string& libPath = PASSM_LIBRARY,
             const std::string& source = "") {
        // Both outputs are cleared first, so lines() and notifications() see only this call.
        // ASecondCallInTheLoadedLibraryStartsFresh relies on that when it expects them empty.
        ClearRecordedMessages(status);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        // Slot 4 holds "ignored" because the device comes from the section header. The argv
        // pointers point into c's strings, so c must live until entry returns.
        Call c(libPath, "ignored", source.empty() ? (dir / "design.pld").string() : source, options);
        // argc is 2 although the vector holds seven slots and a null; the pass reads the vector up
        // to its null.
        return entry(list, status, 2, c.argv());
    }
    Lines lines() { return ListBoxLines(list); }
    bool leftBehind() { return fs::exists(vmName) || fs::exists(vcName); }
};

// Two sections: levels 0 and 1 around records of level 2, one without rows.
Bytes mixedLevels(const std::string& part = "m0") {
    // Covers each branch of expectCopied: levels 0 and 1 copied as they are, records of level 2,
    // and record 7 with no rows. The first section ends with tfEndOfSection and the second with
    // the default tfEndOfFile.
    return vmFile({section(part, {record(0, 1), record(1, 2), record(2, 3), record(1, 4)}, tfEndOfSection),
                   section(part, {record(0, 5), record(2, 6, {{{2, true}}}), record(0, 7, {})})});
}

TEST_F(PassM, CopiesTheFileSectionBySection) {
    // The device is the one the header names, not slot 4's.
    for (const char* options : {"", "ks", "r"}) {
        SCOPED_TRACE(options);
        const Bytes vm = mixedLevels();
        writeBytes(vmName, vm);
        EXPECT_EQ(call(options), 0) << testing::PrintToString(lines());
        EXPECT_TRUE(lines().empty()) << testing::PrintToString(lines());
        EXPECT_FALSE(fs::exists(vmName));
        // ASSERT rather than EXPECT, so that readBytes never runs on a missing VC.
        ASSERT_TRUE(fs::exists(vcName));
        expectCopied(vm, readBytes(vcName));
        // Without this removal the next option string would start with a VC already in place.
        fs::remove(vcName);
    }
}

TEST_F(PassM, NothingToMinimizeRenamesVmToVc) {
    // Only the first header counts; the library is never opened.
    const Bytes vm = vmFile({section("nope", {record(0, 1), record(1, 2)}, tfEndOfSection, ':'),
                             section("m0", {record(2, 3)})});
    const struct {
        const char* name;
        const char* libPath;
        bool vcIsEmptyDirectory;
    } cases[] = {
        {"plain", PASSM_LIBRARY, false},
        {"no library", "/nonexistent/vorn.dl", false},
        {"VC an empty directory", PASSM_LIBRARY, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(vmName, vm);
        // An empty directory named VC must not stop the rename: afterwards VC holds VM's bytes
        // unchanged.
        if (c.vcIsEmptyDirectory) fs::create_directory(vcName);
        EXPECT_EQ(call("", c.libPath), 0) << testing::PrintToString(lines());
        EXPECT_TRUE(lines().empty());
        EXPECT_FALSE(fs::exists(vmName));
        EXPECT_EQ(readBytes(vcName), vm);
        fs::remove(vcName);
    }
}

TEST_F(PassM, ARenameThatFailsTwiceIsACountedError) {
    writeBytes(vmName, vmFile({section("m0", {record(0, 1)}, tfEndOfFile, ':')}));
    // A non-empty directory named VC cannot be replaced. The pass reports one error, still removes
    // VM, and leaves the directory with its contents.
    fs::create_directories(fs::path(vcName) / "kept");
    EXPECT_EQ(call(), 1);
    EXPECT_EQ(lines(), Lines{"[0001vm] could not open:  VC123456"});
    EXPECT_EQ(notifications(status), std::vector<UINT>{104});
    EXPECT_FALSE(fs::exists(vmName));
    EXPECT_TRUE(fs::exists(fs::path(vcName) / "kept")) << "a directory that is not ours stays";
}

// Each fatal error: its message, result 1, VM<id> and VC<id> gone.
TEST_F(PassM, FatalErrorsLeaveNoIntermediateFile) {
    const Bytes good = mixedLevels();
    // Cut points inside each region of the VM file. The texts start after the pass header, the
    // entries start 12 bytes later, and the frames start after six entries of tfEntrySize each.
    const size_t texts = passHeaderSize, entries = texts + 12, frames = entries + 6 * tfEntrySize;
    Bytes badMagic = good;
    // Flipping the lowest bit of the first byte changes the file's leading bytes without changing
    // its length.
    badMagic[0] ^= 1;
    Bytes library = readBytes(PASSM_LIBRARY);
    Bytes badLibrary = library;
    badLibrary[0] ^= 1;
    // Keeps the first 303 bytes (199 + 3 * 26 + 26). The case below expects this copy to fail on
    // the m0 device record, not on the library's header.
    Bytes cutLibrary(library.begin(), library.begin() + 199 + 3 * 26 + 26);
    writeBytes(dir / "bad.dl", badLibrary);
    writeBytes(dir / "cut.dl", cutLibrary);
    // Both names are full paths inside dir, yet the expected messages name only vorn.dl.
    const std::string badLib = (dir / "bad.dl").string(), cutLib = (dir / "cut.dl").string();

    const struct {
        const char* name;
        Bytes vm;
        std::string libPath;
        const char* message;
    } cases[] = {
        {"VM missing", {}, PASSM_LIBRARY, "[0001vm] could not open:  VM123456"},
        {"library missing", good, "/nonexistent/vorn.dl", "[0001vm] could not open:  vorn.dl"},
        {"library of another kind", good, badLib, "[0008vm] bad library file:  vorn.dl"},
        {"device record cut off", good, cutLib, "[0008vm] bad library file:  m0"},
        {"device not in the library", mixedLevels("nope"), PASSM_LIBRARY,
         "[0009vm] device not in library:  nope"},
        {"VM of another kind", badMagic, PASSM_LIBRARY, "[0003vm] invalid file:  VM123456"},
        {"VM cut in the header", Bytes(good.begin(), good.begin() + 100), PASSM_LIBRARY,
         "[0011vm] disk read error, unexpected end of file:  VM123456"},
        {"VM cut in the texts", Bytes(good.begin(), good.begin() + texts + 5), PASSM_LIBRARY,
         "[0011vm] disk read error, unexpected end of file:  VM123456"},
        {"VM cut in the entries", Bytes(good.begin(), good.begin() + entries + 100), PASSM_LIBRARY,
         "[0011vm] disk read error, unexpected end of file:  VM123456"},
        {"VM cut in a body", Bytes(good.begin(), good.begin() + frames + tfFrameHeaderSize + 7), PASSM_LIBRARY,
         "[0011vm] disk read error, unexpected end of file:  VM123456"},
        {"VM without its end marker", Bytes(good.begin(), good.end() - tfFrameHeaderSize), PASSM_LIBRARY,
         "[0011vm] disk read error, unexpected end of file:  VM123456"},
        {"a level no pass writes", vmFile({section("m0", {record(1, 1), record(6, 2)})}), PASSM_LIBRARY,
         "[1021vm] program error:  unknown minimization level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty vm writes nothing; "VM missing" comes first, and every fatal case is expected
        // to remove VM, so no earlier file can satisfy it.
        if (!c.vm.empty()) writeBytes(vmName, c.vm);
        EXPECT_EQ(call("", c.libPath), 1);
        EXPECT_EQ(lines(), Lines{c.message});
        EXPECT_EQ(notifications(status), std::vector<UINT>{104});
        // Even on failure neither VM nor VC may remain.
        EXPECT_FALSE(leftBehind());
    }
}

TEST_F(PassM, AFullDiskIsAWriteErrorOnVc) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    writeBytes(vmName, mixedLevels());
    // Writing through this symlink fails for lack of space. Removing VC afterwards removes the
    // link itself, not /dev/full, which the is_symlink check confirms.
    fs::create_symlink("/dev/full", vcName);
    EXPECT_EQ(call(), 1);
    EXPECT_EQ(lines(), Lines{"[0005vm] disk write error:  VC123456"});
    EXPECT_FALSE(leftBehind());
    EXPECT_FALSE(fs::is_symlink(vcName));
}

TEST_F(PassM, VcThatCannotBeCreated) {
    writeBytes(vmName, mixedLevels());
    // VC cannot be opened for writing here, and VM is still removed.
    fs::create_directories(fs::path(vcName) / "kept");
    EXPECT_EQ(call(), 1);
    EXPECT_EQ(lines(), Lines{"[0001vm] could not open:  VC123456"});
    EXPECT_FALSE(fs::exists(vmName));
}

TEST_F(PassM, TheListingTakesANewLineAndTheMessages) {
    const fs::path listing = dir / "design.lst";
    writeFile(listing, "pass A\r\n");
    writeBytes(vmName, mixedLevels());
    EXPECT_EQ(call("l"), 0);
    // A successful call with "l" appends one empty line "\r\n" to what the earlier pass wrote.
    EXPECT_EQ(readFile(listing), "pass A\r\n\r\n");
    // A fatal error goes to the listing in the bracket form; q prints the
    // listing's path with line 0 on the output.
    writeBytes(vmName, mixedLevels("nope"));
    EXPECT_EQ(call("lq"), 1);
    EXPECT_EQ(lines(), Lines{listing.string() + "(0) : Error [0009vm] :device not in library:  nope"});
    // Each call with "l" adds its own "\r\n" before its messages, so two calls leave two extra
    // line ends before the bracketed error.
    EXPECT_EQ(readFile(listing), "pass A\r\n\r\n\r\n[0009vm] device not in library:  nope\r\n");
    EXPECT_FALSE(leftBehind());
}

TEST_F(PassM, AListingThatCannotBeOpenedFailsThePassAtItsEnd) {
    writeBytes(vmName, mixedLevels());
    // The listing's path comes from the source path with its .pld replaced by .lst. Here its
    // directory does not exist, so the pass copies VC, fails at the end, and removes what it
    // wrote.
    EXPECT_EQ(call("l", PASSM_LIBRARY, "/nonexistent/dir/design.pld"), 1);
    EXPECT_EQ(lines(), Lines{"[0001vm] could not open:  /nonexistent/dir/design.lst"});
    EXPECT_EQ(notifications(status), std::vector<UINT>{104});
    EXPECT_FALSE(leftBehind()) << "the work was done, and then removed";
}

// A directory that ends in its '\' takes no second one: pass M writes into
// the listing the other passes write, never a stray one beside it.
TEST_F(PassM, TheListingPathAfterAWindowsDirectoryIsTheOtherPasses) {
    writeBytes(vmName, mixedLevels());
    EXPECT_EQ(call("l", PASSM_LIBRARY, "proj\\src\\design.pld"), 0);
    // Off Windows a backslash is an ordinary character, so this whole string names one file in the
    // current directory.
    EXPECT_TRUE(fs::exists("proj\\src\\design.lst"));
    EXPECT_FALSE(fs::exists("proj\\src\\\\design.lst"));
}

TEST_F(PassM, ASecondCallInTheLoadedLibraryStartsFresh) {
    writeBytes(vmName, mixedLevels("nope"));
    EXPECT_EQ(call("lq"), 1);
    const std::string listing = readFile(dir / "design.lst");
    const Bytes vm = mixedLevels();
    writeBytes(vmName, vm);
    // The earlier failed call must not carry over into this one: no lines, no status messages, and
    // a plain copy in VC.
    EXPECT_EQ(call(), 0);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(RecordedMessages(status).empty());
    expectCopied(vm, readBytes(vcName));
    // Without "l" the listing keeps exactly what the failing call left in it.
    EXPECT_EQ(readFile(dir / "design.lst"), listing) << "no listing without l";
}

TEST_F(PassM, MinimizingKeepsTheFunctionOfEveryRecord) {
    // Distinct owner columns within each level (a record's owner column is
    // 2 + id % 4); record 2 holds a kept exclusive-or, its first group ending
    // at row 1, and goes alone on the joint path.
    const std::vector<TermFrame> frames = {
        record(2, 1, {{{2, true}, {3, true}}, {{2, true}, {3, false}}, {{4, false}}}),
        record(2, 2, {{{2, true}}, {{3, true}, {4, true}}, {{5, false}}, {{2, false}, {5, true}}}, 1),
        record(3, 3, {{{2, true}, {3, true}, {4, true}}, {{2, true}, {3, true}, {4, false}}, {{5, true}}}),
        record(4, 4, {{{2, false}, {3, false}}, {{2, false}, {3, true}}, {{2, true}, {4, true}}}),
        record(4, 5, {{{3, true}, {4, true}}, {{3, true}, {4, false}, {5, true}}, {{2, true}, {3, true}}}),
        record(2, 7, {{{2, true}, {4, true}}, {{3, true}, {4, true}}, {{2, true}, {3, true}}}),
        record(0, 8),
    };
    for (const char* device : {"m0", "m3"}) {
        for (const char* options : {"", "r"}) {
            SCOPED_TRACE(std::string(device) + " \"" + options + "\"");
            const Bytes vm = vmFile({section(device, frames)});
            writeBytes(vmName, vm);
            ASSERT_EQ(call(options), 0) << testing::PrintToString(lines());
            const Bytes vc = readBytes(vcName);
            expectCopied(vm, vc);
            const TfContents in = parse(vm), out = parse(vc);
            const bool recordPath = std::string(device) == "m0" || std::string(options) == "r";
            size_t rowsIn = 0, rowsOut = 0;
            for (size_t k = 0; k < frames.size(); ++k) {
                const TermFrame &a = in.sections[0].frames[k], &b = out.sections[0].frames[k];
                // Compares the records by enumerating every assignment of the columns either one
                // reads, not row by row.
                EXPECT_TRUE(sameFunction(a, b)) << "record " << a.header.ptmax;
                rowsIn += a.header.cnt;
                rowsOut += b.header.cnt;
                if (recordPath && (a.header.fflags & tfMinMask) >= 3) {
                    EXPECT_LE(b.header.cnt, a.header.cnt);
                }
            }
            // Record 1 alone leaves room to shrink: its rows 2∧3 and 2∧¬3 differ only in column 3
            // and can become the single row 2.
            EXPECT_LT(rowsOut, rowsIn);
            // The exclusive-or keeps its two groups.
            const TermFrame& x = out.sections[0].frames[1];
            int ends = 0;
            // Counts rows whose kind word at tfPtbase(6) marks a group end. Exactly one means the
            // two groups are still apart.
            for (size_t r = 0; r < x.header.cnt; ++r) ends += x.row(r)[tfPtbase(6)] == tfRowGroupEnd;
            EXPECT_EQ(ends, 1);
            // Clears VC so the next device and option pair starts without it.
            fs::remove(vcName);
        }
    }
}

}  // namespace
}  // namespace passm
