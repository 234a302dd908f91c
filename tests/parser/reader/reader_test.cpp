// Pass A's source reader and listing, seen through VornaProc: the listing's
// page layout, the line length limit, comments, the options that end the
// pass, and the files a run leaves behind.
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include "passa_fixture.h"

namespace {

// Builds the comment lines "// line N" for N from `from` to `to`, each ending in LF, so every line
// is listed without any syntax to check.
std::string numbered(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "// line " + std::to_string(i) + "\n";
    return s;
}

}  // namespace

TEST_F(PassA, ListingHeaderAndNumberedLines) {
    writeSource("// first\n\t// tab\n$ skipped line\n");
    ASSERT_EQ(run("l"), 0);
    std::string expected =
        "LISTING FOR LOGIC DESCRIPTION FILE: design.pld" + std::string(23, ' ') + "Page 1\r\n\r\n"
        "Created <date>\r\n\r\n"
        "  1:// first\r\n"
        "  2:        // tab\r\n"
        "  3:$ skipped line\r\n"
        "  4:\r\n"
        "[0022va] Please note: missing header item(s)\r\n";
    EXPECT_EQ(listing(), expected);
    EXPECT_EQ(messages(), Lines{noHeader});
    EXPECT_FALSE(fs::exists(vaName)) << "VA<id> is deleted after reading";
    EXPECT_TRUE(fs::exists(vbName)) << "a run without errors hands VB<id> to pass B";
}

// The base name plus ".pld" fills a field of 33 columns before "Page 1": "abcdefg.pld" is 11 long
// and gets 22 blanks, a 28-letter base gets 1, and longer names get none and are not cut.
TEST_F(PassA, HeaderPadsTheBaseNameToThePageColumn) {
    struct Case {
        std::string base;
        int blanks;
    } cases[] = {{"abcdefg", 22}, {"abcdefghijklmnopqrstuvwxyz12", 1}, {"abcdefghijklmnopqrstuvwxyz123", 0},
                 {"abcdefghijklmnopqrstuvwxyz1234567", 0}};
    for (const Case& c : cases) {
        writeSource("// x\n");
        fs::path src = dir / (c.base + ".pld");
        // The listing takes the base name of the source path given in the slots, not design.pld.
        ASSERT_EQ(callEntry(entry, {"VORNA", dir.string() + "/", libPath, "123456", "p22v10", src.string(), "l", "", "0"}), 0)
            << c.base;
        std::string first = readFile(dir / (c.base + ".lst"));
        first = first.substr(0, first.find("\r\n"));
        EXPECT_EQ(first, "LISTING FOR LOGIC DESCRIPTION FILE: " + c.base + ".pld" + std::string(c.blanks, ' ') + "Page 1")
            << c.base;
    }
}

TEST_F(PassA, PageHeaderEvery54Lines) {
    writeSource(numbered(1, 120));
    ASSERT_EQ(run("l"), 0);
    Lines lines = listingLines();
    std::vector<std::string> pageOpeners;  // the first numbered line after each header
    int pages = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("LISTING FOR", 0) != 0) continue;
        ++pages;
        EXPECT_NE(lines[i].find("Page " + std::to_string(pages)), std::string::npos);
        if (pages > 1) {
            EXPECT_EQ(lines[i - 1], "\f") << "a new page starts with a form feed";
        }
        ASSERT_LT(i + 4, lines.size());
        EXPECT_EQ(lines[i + 1], "");
        EXPECT_EQ(lines[i + 2], "Created <date>");
        EXPECT_EQ(lines[i + 3], "");
        pageOpeners.push_back(lines[i + 4]);
    }
    EXPECT_EQ(pageOpeners, (Lines{"  1:// line 1", " 54:// line 54", "108:// line 108"}));
}

// The same text is written once with LF and once with CR LF, and the two listings must be equal. "
// // three" is 11 columns long, so its tab pads to 16 with five blanks.
TEST_F(PassA, LfAndCrLfSourcesReadAlike) {
    std::string text = "// one\n\n   // three\t tab\n";
    writeSource(text, false);
    ASSERT_EQ(run("l"), 0);
    std::string lf = listing();
    writeSource(text, true);
    ASSERT_EQ(run("l"), 0);
    EXPECT_EQ(listing(), lf);
    EXPECT_EQ(without(listingBody(), noHeader), (Lines{"  1:// one", "  2:", "  3:   // three      tab", "  4:"}));
}

TEST_F(PassA, LineLengthLimit) {
    // 255 characters pass; 256 are too many, also when a tab makes them.
    writeSource("//" + std::string(253, 'x') + "\n");
    EXPECT_EQ(run("l"), 0);
    EXPECT_EQ(messages(), Lines{noHeader});

    std::string longLine = "//" + std::string(254, 'x');
    writeSource("// ok\n" + longLine + "\n// never read\n");
    EXPECT_EQ(run("l"), 1);
    EXPECT_EQ(messages(), Lines{"[0039va] line exceeds maximum length"});
    EXPECT_EQ(listingBody(), (Lines{"  1:// ok", "  2:" + longLine, "[0039va] line exceeds maximum length"}))
        << "the line that is too long is listed before the message";
    EXPECT_FALSE(fs::exists(vaName));

    // Here 248 characters put the tab at column 248, which expands to 256, and the final x makes
    // 257; the limit holds without option l too.
    writeSource("//" + std::string(246, 'x') + "\tx\n");
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages(), Lines{"[0039va] line exceeds maximum length"});
}

TEST_F(PassA, FatalMessagesInTheFileLineForm) {
    writeSource("// ok\n//" + std::string(300, 'y') + "\n");
    EXPECT_EQ(run("lq"), 1);
    EXPECT_EQ(messages(), Lines{"design.pld(2) : Error [0039va] :line exceeds maximum length"});
    EXPECT_EQ(listingBody().back(), "[0039va] line exceeds maximum length") << "the listing keeps the bracketed form";
}

TEST_F(PassA, CommentOpenAtTheEndOfTheFile) {
    writeSource("// fine\n/* never\nclosed *\n");
    EXPECT_EQ(run("l"), 1);
    EXPECT_EQ(messages(), Lines{"[0045va] reached end-of-file before ending comment"});
    EXPECT_EQ(listingBody(),
              (Lines{"  1:// fine", "  2:/* never", "  3:closed *", "  4:", "[0045va] reached end-of-file before ending comment"}));
    EXPECT_TRUE(notifications().empty()) << "pass A's fatal messages are not notified";
}

TEST_F(PassA, CommentsKeepTheLineNumbers) {
    writeSource("/* one\ntwo */ // two\n// three\n/**/ /***/\n");
    ASSERT_EQ(run("l"), 0);
    EXPECT_EQ(without(listingBody(), noHeader), (Lines{"  1:/* one", "  2:two */ // two", "  3:// three", "  4:/**/ /***/", "  5:"}));
}

// No VA<id> is written, so the pass fails at once, and its only output in both places is the
// could-not-open message.
TEST_F(PassA, UnreadableSource) {
    EXPECT_EQ(run("l"), 1);
    EXPECT_EQ(messages(), Lines{"[0001va] could not open:  VA023456"});
    EXPECT_EQ(listingBody(), Lines{"[0001va] could not open:  VA023456"});
}

// m, k and z each take the letter after them, whatever it is: an invalid level is reported with
// the rest of the option string, "mm" has level m, "zm" swallows the m, and a trailing m alone is
// accepted. In "kLJm3" the L is taken by k, so J is the upper-case letter skipped.
TEST_F(PassA, OptionLettersThatTakeTheNextLetter) {
    struct Case {
        std::string options;
        int result;
        Lines messages;
    } cases[] = {
        {"m7", 1, {"[0031va] invalid minimization level:  7"}},
        {"m7lq", 1, {"[0031va] invalid minimization level:  7lq"}},
        {"mm", 1, {"[0031va] invalid minimization level:  m"}},
        {"m3", 0, {}},
        {"m4m0", 0, {}},
        {"m", 0, {}},
        {"k", 0, {}},
        {"z", 0, {}},
        {"zm", 0, {}},
        {"kbkdkx", 0, {}},
        {"Lyo", 0, {"Please note: option letters are lower-case; skipped:  L"}},
        {"kLJm3", 0, {"Please note: option letters are lower-case; skipped:  J"}},
    };
    for (const Case& c : cases) {
        writeSource("// x\n");
        EXPECT_EQ(run(c.options), c.result) << c.options;
        EXPECT_EQ(without(messages(), noHeader), c.messages) << c.options;
        // Each run gives exactly one notification, its code chosen by whether the run failed.
        std::vector<UINT> expected{UINT(c.result ? 104 : 105)};
        EXPECT_EQ(notifications(), expected) << c.options << ": an error, or the warning of a good run";
        EXPECT_FALSE(fs::exists(vaName)) << c.options << ": VA<id> is deleted either way";
    }
}

// A run that fails on its options must delete the VB<id> and the declarations file left by an
// earlier run; a good run without declarations deletes the stale .oed too.
TEST_F(PassA, FailedRunLeavesNoFilesForTheLaterPasses) {
    // Files of an earlier run of the same job and source.
    std::ofstream(vbName) << "stale";
    std::ofstream(dir / "design.oed") << "DECLARE stale\n";
    writeSource("// x\n");
    EXPECT_EQ(run("m9"), 1);
    EXPECT_FALSE(fs::exists(vbName)) << "pass B must not read a VB<id> of an earlier run";
    EXPECT_FALSE(fs::exists(dir / "design.oed")) << "pass C must not read the declarations of an earlier run";
    EXPECT_FALSE(fs::exists(vaName));

    std::ofstream(dir / "design.oed") << "DECLARE stale\n";
    writeSource("// x\n");
    EXPECT_EQ(run(""), 0);
    EXPECT_FALSE(fs::exists(dir / "design.oed")) << "a source without declarations leaves no declarations file";
}

// The id fills the six-character name from the left and its first character becomes 0: "42" leaves
// VA02XXXX, while "123456789" keeps its last six, "456789", giving VA056789.
TEST_F(PassA, JobIdNamesTheSource) {
    writeSource("// x\n");
    fs::rename(vaName, "VA02XXXX");
    EXPECT_EQ(run("", "p22v10", "42"), 0) << "a short id leaves the remaining X";
    EXPECT_FALSE(fs::exists("VA02XXXX"));

    std::ofstream("VA056789") << "// x\n";
    EXPECT_EQ(run("", "p22v10", "123456789"), 0) << "the last six characters, the first of them made 0";
    EXPECT_FALSE(fs::exists("VA056789"));
}

TEST_F(PassA, EveryCallStartsFromTheResetState) {
    writeSource(numbered(1, 3));
    EXPECT_EQ(run("m9l"), 1);
    writeSource(numbered(1, 2));
    EXPECT_EQ(run("l"), 0);
    EXPECT_EQ(messages(), Lines{noHeader});
    EXPECT_EQ(without(listingBody(), noHeader), (Lines{"  1:// line 1", "  2:// line 2", "  3:"}));
    EXPECT_NE(listing().find("Page 1"), std::string::npos);
}

// A device slot of "&" leaves the choice to the source, so a source without a DEVICE item fails. A
// name missing from the library is echoed as given, with a hint when it matches a part the library
// has under another name.
TEST_F(PassA, DeviceComesFromSlot4OrTheSource) {
    writeSource("// no DEVICE item\n");
    EXPECT_EQ(run("l", "&"), 1);
    EXPECT_EQ(messages(), Lines{"[0038va] target device not specified"});
    EXPECT_FALSE(fs::exists(vbName));
    writeSource("// x\n");
    EXPECT_EQ(run("", "nosuchpart"), 1);
    EXPECT_EQ(messages(), Lines{"[0006va] device not in library:  nosuchpart"});
    // A part given by its usual name: the message names the library's device.
    const struct {
        const char* asked;
        const char* message;
    } parts[] = {
        {"GAL16V8", "[0006va] device not in library:  GAL16V8 (the library names this part g16v8)"},
        {"pal22v10", "[0006va] device not in library:  pal22v10 (the library names this part p22v10)"},
        {"GAL22V10D", "[0006va] device not in library:  GAL22V10D (the library names this part g22v10)"},
        {"PAL16R8", "[0006va] device not in library:  PAL16R8 (the library names this part p16r8)"},
        {"gal26v12", "[0006va] device not in library:  gal26v12"},
        {"galv8", "[0006va] device not in library:  galv8"},
    };
    for (const auto& p : parts) {
        writeSource("// x\n");
        EXPECT_EQ(run("", p.asked), 1) << p.asked;
        EXPECT_EQ(messages(), Lines{p.message}) << p.asked;
    }
    // The DEVICE item's name is lower-cased in the message and still gets the hint.
    writeSource("Device GAL20V8;\n");
    EXPECT_EQ(run("", "&"), 1);
    EXPECT_EQ(messages(), Lines{"[0006va] device not in library:  gal20v8 (the library names this part g20v8)"});
}

TEST_F(PassA, ListingThatCannotBeCreatedOrWritten) {
    // A listing that cannot be written whole: the run, in a child process
    // whose files may not grow past 1 KiB (VB<id> stays below), ends with
    // error 17.
    writeSource(numbered(1, 60));
    // The limit is set only in a forked child, so the test process can still write freely; with
    // SIGXFSZ ignored, the oversize write fails as a write instead of killing the child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit small = {1024, 1024};
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        const int result = run("l");
        const bool said = without(messages(), noHeader) == Lines{"[0017va] disk write error:  " + listingPath().string()};
        if (!said) std::fprintf(stderr, "%s\n", ::testing::PrintToString(messages()).c_str());
        // _exit returns the child's verdict as its exit status without running the test
        // framework's exit handling in the copied process.
        _exit(result == 1 && said && !fs::exists(vbName) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run that could not finish its listing hands nothing on";
    fs::remove(listingPath());

    // A directory at the listing's path makes opening the listing fail, and the source is deleted
    // all the same.
    fs::create_directory(listingPath());
    writeSource("// x\n");
    EXPECT_EQ(run("l"), 1);
    EXPECT_EQ(messages(), Lines{"[0001va] could not open:  " + listingPath().string()});
    EXPECT_FALSE(fs::exists(vaName));
}

TEST_F(PassA, LinksUnderItsFileNamesLeadNowhere) {
    // A dangling link named like the job's VB<id>, and a listing that is a
    // symbolic or a hard link to another file: each is replaced by a file
    // of the pass's own.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    // Both link kinds go through the same checks; the links are rebuilt each round because the run
    // before replaced them.
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        fs::remove(vbName);
        fs::remove(listingPath());
        fs::create_symlink(elsewhere / "planted", vbName);
        std::ofstream(elsewhere / "kept") << "not a listing\n";
        if (hard) fs::create_hard_link(elsewhere / "kept", listingPath());
        else fs::create_symlink(elsewhere / "kept", listingPath());
        writeSource("PIN 2 = a;\nPIN 23 = y;\ny = a;\n");
        ASSERT_EQ(run("l"), 0) << ::testing::PrintToString(messages());
        // Nothing may be created through the dangling link, and the file behind the listing link
        // must keep its text, while the pass's own listing holds the source.
        EXPECT_FALSE(fs::exists(elsewhere / "planted"));
        EXPECT_FALSE(fs::is_symlink(vbName));
        EXPECT_TRUE(fs::is_regular_file(vbName));
        EXPECT_FALSE(fs::is_symlink(listingPath()));
        EXPECT_EQ(fs::hard_link_count(listingPath()), 1u);
        EXPECT_NE(readFile(listingPath()).find("y = a;"), std::string::npos);
        EXPECT_EQ(readFile(elsewhere / "kept"), "not a listing\n");
    }
}

TEST_F(PassA, CrOnlyLineEndsAreLineEnds) {
    std::string text = "// one\r\r   // three\r";
    std::ofstream(vaName, std::ios::binary) << text;
    ASSERT_EQ(run("l"), 0);
    EXPECT_EQ(without(listingBody(), noHeader), (Lines{"  1:// one", "  2:", "  3:   // three", "  4:"}));
}

// A UTF-8 byte-order mark opening the source, as editors write one, is
// skipped; the same bytes anywhere else, or a start that only looks like
// one, are read as they stand.
TEST_F(PassA, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        int result;
        Lines body;
    } cases[] = {
        {mark + "// one\n// two\n", 0, {"  1:// one", "  2:// two", "  3:"}},
        {mark + "\n", 0, {"  1:", "  2:"}},
        {mark, 0, {"  1:"}},
        {"// one\n" + mark + "// two\n", 1, {}},
        {"\xEF\xBB// one\n", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        std::ofstream(vaName, std::ios::binary) << c.text;
        EXPECT_EQ(run("l"), c.result) << ::testing::PrintToString(messages());
        if (c.result == 0) {
            EXPECT_EQ(without(listingBody(), noHeader), c.body);
        } else {
            EXPECT_NE(::testing::PrintToString(messages()).find("[0007va] invalid syntax"), std::string::npos);
        }
    }
}

TEST_F(PassA, OptionVWhereverItStands) {
    // With null windows the listing's message is seen with v before l or after it.
    fs::create_directory(listingPath());
    for (const char* options : {"lv", "vl", "lqv"}) {
        writeSource("// x\n");
        std::vector<std::string> slots = {"VORNA", dir.string() + "/", libPath, "123456", "p22v10", source(), options,
                                          "serial", "0"};
        // Builds a null-terminated argv over the slot strings for the direct call with a count of
        // nine.
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(entry(nullptr, nullptr, 9, argv.data()), 1) << options;
        // The message may reach either stream, so the two captures are searched together.
        std::string out = ::testing::internal::GetCapturedStdout();
        out += ::testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("could not open:  " + listingPath().string()), std::string::npos) << options << ": " << out;
    }
}

// With only two slots the call fails before the job's names are formed, so files named with the
// bare XXXXXX template, as another job's could be, are left in place.
TEST_F(PassA, FatalBeforeTheNamesExistRemovesNoBareTemplate) {
    std::ofstream("VAXXXXXX") << "// another job's file\n";
    std::ofstream("VBXXXXXX") << "another job's file";
    EXPECT_EQ(callEntry(entry, {"VORNA", "x"}), 1);
    EXPECT_TRUE(fs::exists("VAXXXXXX"));
    EXPECT_TRUE(fs::exists("VBXXXXXX"));
}
