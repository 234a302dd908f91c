// Pass C through its entry: the run over the sections of hand-built VC
// files, the option letters, the fitter command file, the messages and
// what the directory holds after a good and a failed run.
#include <sys/stat.h>
#include <unistd.h>

#include "passc_fixture.h"

namespace {

// Two outputs on pins 14 and 15 (cells 1 and 3, product-term cells 2 and
// 4) and an input on pin 2.
TestSection twoOutputs(const std::string& device = "tc16") {
    TestSection s;
    s.device = device;
    s.symbols = {testSymbol("a", "", 2, 2, 2, -1, -1, tfRhsv), testSymbol("y", "", 14, 2, 4, 1, 2, tfLhsv),
                 testSymbol("z", "", 15, 2, 5, 3, 4, tfLhsv)};
    s.frames = {sumOf(3, {{{2, true}}}), sumOf(4, {{{2, false}}})};
    return s;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // Each search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again and the loop cannot run forever.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

TEST_F(PassC, GoodRunRemovesItsInputsAndKeepsTheRest) {
    writeVc(twoOutputs());
    writeFile(dir / "design.oed", "DECLARE\n");
    writeFile(dir / "design.pld", "");
    // Success returns 0 with no messages; afterwards only design.pld remains, so the VC file and
    // design.oed are both removed.
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(messages(), Lines{});
    EXPECT_EQ(files(), (std::set<std::string>{"design.pld"}));
}

TEST_F(PassC, SectionsAreReadToTheEndMarker) {
    TestSection second = twoOutputs("tcnamed");
    second.design = "two";
    // The three sections are written one after another into a single VC file, and all three are
    // processed.
    writeVc({twoOutputs(), second, twoOutputs("tcfit")});
    EXPECT_EQ(run("j"), 0);
    // Every section writes the fitter command file: the last one stays.
    EXPECT_EQ(readFile(dir / "runfit.$$$").substr(0, 2), "2 ");
}

TEST_F(PassC, FitterCommandFileOfEveryKindOfArgument) {
    writeVc(twoOutputs("tcfit"));
    ASSERT_EQ(run("j"), 0);
    std::string expected = readFile(fs::path(PASSC_TEST_DATA) / "../expected/runfit_tcfit.txt");
    std::string base = dir.string();
    // The expected file carries @DIR@ and @TOOLS@ placeholders; @TOOLS@ becomes the directory with
    // a trailing slash.
    expected = replaceAll(replaceAll(expected, "@DIR@", base), "@TOOLS@", base + "/");
    EXPECT_EQ(readFile(dir / "runfit.$$$"), expected);
}

TEST_F(PassC, FitterCommandFileWithAliasFitterAndProc) {
    writeVc(twoOutputs("tcnamed"));
    ASSERT_EQ(run("zq"), 0);
    // The whole fitter command file is compared byte for byte, including the CR LF between its two
    // parts.
    EXPECT_EQ(readFile(dir / "runfit.$$$"), "1 tc16a fitx -o2 \r\n tc16a " + (dir / "design.jed").string());
}

// Which letters write the fitter command file; k and z take the letter
// after them, and nothing at the end of the text.
TEST_F(PassC, OptionLettersThatTakeTheNextOne) {
    struct Case {
        const char* options;
        const char* fmt;
        const char* device;
        bool runfit;
    } cases[] = {
        {"j", ":", "tc16", true},     {"kj", ":", "tc16", false},  {"zj", ":", "tc16", false},
        {"jk", ":", "tc16", true},    {"jz", ":", "tc16", true},   {"zx", ":", "ga16", true},
        {"zq", ":", "tc16", true},    {"ks", ":", "tc16", false},  {"", ":j", "tc16", true},
        {"", ".xj", "tc16", true},   {"", ":j", "tcarch9", false}, {"k", ":", "tc16", false},
    };
    for (const Case& c : cases) {
        TestSection s = twoOutputs(c.device);
        s.fmt = c.fmt;
        writeVc(s);
        // Removing the file first means its existence afterwards reflects this case alone.
        fs::remove(dir / "runfit.$$$");
        EXPECT_EQ(run(c.options), 0) << c.options << " " << c.fmt;
        EXPECT_EQ(fs::exists(dir / "runfit.$$$"), c.runfit) << c.options << " " << c.fmt << " " << c.device;
        EXPECT_EQ(messages(), Lines{}) << c.options;
    }
}

TEST_F(PassC, DownloadFormatAndXnfWarnings) {
    struct Case {
        const char* options;
        const char* device;
        Lines expected;
        bool error = false;  // the message is a counted error
    } cases[] = {
        {"j", "tcdl3", {"[0007vc] Please note: invalid download format:  jedec"}},
        {"i", "tc16", {"[0007vc] Please note: invalid download format:  hl"}},
        {"h", "tc16", {"[0007vc] Please note: invalid download format:  ascii-hex"}},
        // allowed, but only an arch 4 device has a word map to write
        {"h", "tcdl3", {"[1024vc] program error:  "}, true},
        {"zx", "tc16", {"[0007vc] Please note: invalid download format:  xnf"}},
        {"zx", "ga16", {}},
    };
    for (const Case& c : cases) {
        writeVc(twoOutputs(c.device));
        // Only the case marked error returns 1. Each expected message brings one notification: 104
        // for a counted error and 105 otherwise.
        EXPECT_EQ(run(c.options), c.error ? 1 : 0) << c.options << " " << c.device;
        EXPECT_EQ(messages(), c.expected) << c.options << " " << c.device;
        EXPECT_EQ(notifications(), std::vector<UINT>(c.expected.size(), c.error ? 104u : 105u)) << c.options;
    }
}

TEST_F(PassC, ListingGetsBracketFormAndListBoxTheFileLineForm) {
    writeVc(twoOutputs("tcdl3"));
    writeFile(listingPath(), "pass A\n");
    // With "l" the message reaches the list box in file(0) form, while the listing gets the
    // bracketed form appended after its existing text.
    ASSERT_EQ(run("qlj"), 0);
    EXPECT_EQ(messages(), Lines{listingPath().string() + "(0) : Warning [0007vc] : invalid download format:  jedec"});
    const std::string part = "\r\n[0007vc] Please note: invalid download format:  jedec\r\n";
    EXPECT_EQ(readFile(listingPath()), "pass A\n" + part);
    writeVc(twoOutputs("tcdl3"));
    // Without "l" the same bracketed block is still appended to the listing, so it now holds two
    // copies.
    ASSERT_EQ(run("qj"), 0);
    EXPECT_EQ(messages(), Lines{listingPath().string() + "(0) : Warning [0007vc] : invalid download format:  jedec"});
    EXPECT_EQ(readFile(listingPath()), "pass A\n" + part + part);
}

// Fatal errors: the message, result 1, and no VC<id>, declarations file or
// fitter file of the job left behind.
TEST_F(PassC, FatalErrorsOfFilesAndLibrary) {
    // vcOnly is the VC file name as it appears among the directory entries checked after each
    // case.
    const std::string vcOnly = "VC123456";
    struct Case {
        const char* what;
        std::string options;
        std::function<void()> prepare;
        Lines expected;
    } cases[] = {
        {"no VC", "", [&] { fs::remove(vcName); },
         {"[0001vc] could not open:  VC123456"}},
        {"listing a directory", "l", [&] { fs::create_directory(listingPath()); },
         {"[0001vc] could not open:  " + listingPath().string()}},
        {"runfit a directory", "j", [&] { fs::create_directory(dir / "runfit.$$$"); },
         {"[0001vc] could not open:  runfit.$$$"}},
        {"listing full", "l", [&] { fs::create_symlink("/dev/full", listingPath()); },
         {"[0010vc] disk write error:  " + listingPath().string()}},
        {"no library", "", [&] { libPath = (dir / "none.dl").string(); },
         {"[0001vc] could not open:  vorn.dl"}},
        {"bad library", "", [&] { writeFile(dir / "bad.dl", std::string(300, 'x')); libPath = (dir / "bad.dl").string(); },
         {"[0005vc] bad library file:  vorn.dl"}},
        {"short library", "", [&] { writeFile(dir / "bad.dl", "x"); libPath = (dir / "bad.dl").string(); },
         {"[0005vc] bad library file:  vorn.dl"}},
        // refused at once, not waited on for a writer
        {"library a FIFO", "", [&] { mkfifo((dir / "bad.dl").c_str(), 0644); libPath = (dir / "bad.dl").string(); },
         {"[0001vc] could not open:  vorn.dl (not a regular file)"}},
    };
    // alarm(0) after the loop cancels this limit once every case has finished.
    alarm(60);  // a run that waits on the FIFO ends the test
    for (Case& c : cases) {
        // Some cases point libPath elsewhere, so it is reset before each one.
        libPath = PASSC_TEST_LIBRARY;
        writeVc(twoOutputs());
        writeFile(dir / "design.oed", "DECLARE\n");
        c.prepare();
        EXPECT_EQ(run(c.options), 1) << c.what;
        EXPECT_EQ(messages(), c.expected) << c.what;
        std::set<std::string> left = files();
        // Every fatal case must leave neither the VC file nor design.oed behind.
        EXPECT_EQ(left.count(vcOnly), 0u) << c.what;
        EXPECT_EQ(left.count("design.oed"), 0u) << c.what;
        // Each case can leave a directory, symlink or FIFO behind, so all three are cleared before
        // the next case prepares its own.
        fs::remove_all(listingPath());
        fs::remove_all(dir / "runfit.$$$");
        fs::remove(dir / "bad.dl");
    }
    alarm(0);
}

TEST_F(PassC, DeviceNotLoadable) {
    // The entry carried by VC points past the end of the library.
    TestSection s = twoOutputs("nodevice");
    writeVc(s);
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages(), Lines{"[0005vc] bad library file:  nodevice"});
    // The VC file is removed even when the run fails.
    EXPECT_FALSE(fs::exists(dir / vcName));
}

TEST_F(PassC, WrongMagicIsAnInvalidFile) {
    TestSection s = twoOutputs();
    s.magic = 54322;
    writeVc(s);
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages(), Lines{"[0002vc] invalid file:  intermediate file"});
    EXPECT_EQ(notifications(), std::vector<UINT>{104});
    EXPECT_FALSE(fs::exists(dir / vcName));
}

// A file cut inside each of its records: fatal 12 with the VC name.
TEST_F(PassC, CutFileIsADiskReadError) {
    writeVc(twoOutputs());
    const std::string whole = readFile(dir / vcName);
    // The cuts fall inside each record, counted from these offsets: frames start at 131 + 27 + 5 *
    // 64 = 478, and the second frame starts frameSize bytes later.
    const size_t texts = 131, entries = texts + 27, frames = entries + 5 * 64;
    const size_t frameSize = 12 + 2 * 3 * tfPtbase(5);
    const size_t cuts[] = {0, 60, texts + 3, entries + 64 + 10, frames + 5, frames + 12 + 4,
                           frames + frameSize + 12 + 2, whole.size() - 12, whole.size() - 1};
    for (size_t cut : cuts) {
        writeFile(dir / vcName, whole.substr(0, cut));
        EXPECT_EQ(run(""), 1) << cut;
        EXPECT_EQ(messages(), Lines{"[0012vc] disk read error, unexpected end of file:  VC123456"}) << cut;
        EXPECT_FALSE(fs::exists(dir / vcName));
    }
}

TEST_F(PassC, FrameWithoutOwnerIsAnInternalError) {
    TestSection s = twoOutputs();
    // Clearing the owners of the first term of the second frame gives a file that reads without
    // error but fails with 1011.
    s.frames[1].terms[0].owners.clear();
    writeVc(s);
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages(), Lines{"[1011vc] program error:  "});
}

TEST_F(PassC, FrameOfAnotherWidthIsAnInvalidFile) {
    writeVc(twoOutputs());
    std::string bytes = readFile(dir / vcName);
    const size_t frame = 131 + 27 + 5 * 64;
    // The byte written is at 478 + 4 = 482, inside the first frame.
    bytes[frame + 4] = 40;  // nvar
    writeFile(dir / vcName, bytes);
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages(), Lines{"[0002vc] invalid file:  intermediate file"});
}

TEST_F(PassC, EntryIndexOutsideTheDeviceIsAnInvalidFile) {
    for (int which = 0; which < 3; ++which) {
        TestSection s = twoOutputs();
        SymbolEntry& y = s.symbols[1];
        (which == 0 ? y.lin : which == 1 ? y.lcell : y.lptcell) = 200;
        writeVc(s);
        EXPECT_EQ(run(""), 1) << which;
        EXPECT_EQ(messages(), Lines{"[0002vc] invalid file:  intermediate file"}) << which;
    }
}

TEST_F(PassC, FewArgumentsEndSilently) {
    writeVc(twoOutputs());
    char* argv[] = {nullptr};
    // With argc 2 and an argv that holds only null, the entry returns 1 without any message and
    // leaves the VC file untouched.
    EXPECT_EQ(entry(list, status, 2, argv), 1);
    EXPECT_EQ(messages(), Lines{});
    EXPECT_TRUE(fs::exists(dir / vcName));
}

// The library stays loaded: a call after a failed one behaves as the first.
TEST_F(PassC, SecondCallBehavesAsTheFirst) {
    writeVc(twoOutputs("tcdl3"));
    ASSERT_EQ(run("jl"), 0);
    Lines first = messages();
    writeVc(twoOutputs());
    fs::remove(dir / "runfit.$$$");
    fs::create_directory(dir / "runfit.$$$");
    // The middle run fails because runfit.$$$ is a directory; it is removed before the third run.
    ASSERT_EQ(run("jl"), 1);
    fs::remove(dir / "runfit.$$$");
    writeVc(twoOutputs("tcdl3"));
    ASSERT_EQ(run("jl"), 0);
    // The third run's messages equal the first run's, so the earlier failure changed nothing that
    // a later run sees.
    EXPECT_EQ(messages(), first);
    EXPECT_EQ(notifications(), std::vector<UINT>{105});
}

}  // namespace
