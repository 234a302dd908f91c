// What pass C leaves in the design's directory: the outputs take their names
// only when the whole call succeeded, so a failed or interrupted call leaves
// the files of the last good run as they were and none of its own, and an
// output never writes through a link into another file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "onwarning.h"
#include "passc_fixture.h"

namespace {

// Outputs y (pin 14) and z (pin 15) of input a (pin 2); the design "demo"
// writes demo.jed.
TestSection design() {
    TestSection s;
    s.symbols = {testSymbol("a", "", 2, 2, 2, -1, -1, tfRhsv), testSymbol("y", "", 14, 2, 4, 1, 2, tfLhsv),
                 testSymbol("z", "", 15, 2, 5, 3, 4, tfLhsv)};
    s.frames = {sumOf(3, {{{2, true}}}), sumOf(4, {{{2, false}}})};
    return s;
}

class PassCOutputs : public PassC {
protected:
    fs::path jed() const { return dir / "demo.jed"; }
    // Every name in the directory but the input and the listing.
    std::set<std::string> outputs() const {
        std::set<std::string> out = files();
        out.erase(vcName);
        return out;
    }
};

// The failures at the end come where the outputs take their names: the
// warning of option h (no ASCII-hex file for the device), after every
// output is written, lets a name change before. The listing (l) then ends
// with the failure too.
TEST_F(PassCOutputs, AFailedCallKeepsTheLastGoodFilesAndLeavesNoneOfItsOwn) {
    const std::string noHex = "[0007vc] Please note: invalid download format:  ascii-hex";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        Lines expected;
        std::string options = "jxab";
        std::function<void()> atWarning;
        std::set<std::string> left;  // names the fault left beside the outputs
    } cases[] = {
        {"a bad second section",
         [&] {
             TestSection bad = design();
             bad.magic = 1;
             writeVc({design(), bad});
         },
         {"[0002vc] invalid file:  intermediate file"}, "jxab", nullptr, {}},
        {"too many terms",
         [&] {
             TestSection s = design();
             s.frames[1] = sumOf(4, {{{2, true}}, {{2, false}}, {{3, true}}, {{3, false}}, {{2, true}, {3, true}}});
             writeVc({design(), s});
         },
         {"[0006vc] excessive number of product terms:  z: 5 terms, its cell takes 4 at most"}, "jxab", nullptr, {}},
        {"a full disk after the JEDEC file",
         [&] {
             writeVc(design());
             fs::create_symlink("/dev/full", dir / "design.abs");
         },
         {"[0010vc] disk write error:  " + (dir / "design.abs").string()}, "jxab", nullptr, {}},
        {"a name that takes no file at the end (a directory under it)", [&] { writeVc(design()); },
         {noHex, "[0010vc] disk write error:  " + (dir / "design.abs").string()}, "jxabhl",
         [&] { fs::create_directory(dir / "design.abs"); }, {"design.abs", "design.lst"}},
        {"a rename that fails after others took their names", [&] { writeVc(design()); },
         {noHex, "[0010vc] disk write error:  " + jed().string()}, "jxabhl",
         [&] {
             // the JEDEC file's temporary goes, so that its rename, the last,
             // fails after those of the .doc, .abs and .pla files
             for (const std::string& name : filesStartingWith(dir, ".vorn"))
                 if (readFile(dir / name).substr(0, 1) == "\x02") fs::remove(dir / name);
         },
         {"design.lst"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(jed(), "the last good fuse map");
        writeFile(dir / "design.doc", "its documentation");
        c.prepare();
        HWND recorder = status;
        if (c.atWarning) {
            status = OnWarning::create();
            OnWarning::job() = c.atWarning;
        }
        EXPECT_EQ(run(c.options), 1);
        if (c.atWarning) {
            OnWarning::job() = nullptr;
            DestroyWindow(status);
            status = recorder;
        }
        EXPECT_EQ(messages(), c.expected);
        EXPECT_EQ(readFile(jed()), "the last good fuse map");
        EXPECT_EQ(readFile(dir / "design.doc"), "its documentation");
        std::set<std::string> kept = {"demo.jed", "design.doc"};
        kept.insert(c.left.begin(), c.left.end());
        EXPECT_EQ(outputs(), kept);
        if (c.options.find('l') != std::string::npos) {
            const std::string listing = lfLines(readFile(listingPath()));
            EXPECT_EQ(listing.substr(listing.rfind("[00")), c.expected.back() + "\n");
        }
        fs::remove(dir / "design.abs");
        fs::remove(listingPath());
    }
    // The same call without the fault replaces them all.
    writeVc(design());
    ASSERT_EQ(run("jxab"), 0);
    EXPECT_EQ(readFile(jed()).substr(0, 1), "\x02");
    EXPECT_NE(readFile(dir / "design.doc"), "its documentation");
    EXPECT_EQ(outputs(), (std::set<std::string>{"demo.jed", "design.doc", "design.abs", "design.pla", "runfit.$$$"}));
}

// A hard link and a symbolic link under an output's name or the listing's,
// both to a file of another directory: the output replaces the link, the
// other file stays. The listing extends what stood under its name: a hard
// link's text, nothing through a symbolic link.
TEST_F(PassCOutputs, LinksUnderAnOutputNameAreReplaced) {
    fs::create_directory(dir / "other");
    const fs::path victim = dir / "other" / "keep.txt";
    const std::string part = "\r\n";  // pass C's part of the listing: its opening newline
    for (const fs::path& name : {jed(), listingPath()}) {
        for (bool hard : {true, false}) {
            SCOPED_TRACE(name.filename().string() + (hard ? " hard" : " symbolic"));
            writeFile(victim, "not ours");
            fs::remove(name);
            if (hard) fs::create_hard_link(victim, name);
            else fs::create_symlink(victim, name);
            writeVc(design());
            ASSERT_EQ(run("jl"), 0);
            EXPECT_EQ(readFile(victim), "not ours");
            EXPECT_FALSE(fs::is_symlink(name));
            EXPECT_EQ(fs::hard_link_count(name), 1u);
            if (name == jed()) {
                EXPECT_EQ(readFile(jed()).substr(0, 1), "\x02");
            } else {
                EXPECT_EQ(readFile(name).substr(0, hard ? 10 : 2), (hard ? "not ours" : "") + part);
            }
            fs::remove(listingPath());
        }
    }
}

// SIGINT, SIGTERM and SIGHUP while the outputs are being written: the signal
// ends the process as it would have, the files of the last good run stay
// and nothing of the cut run is left. The signal is raised from the first
// write past a small file-size limit, so that it comes while the JEDEC and
// documentation files are open.
TEST_F(PassCOutputs, AnInterruptLeavesTheLastGoodFilesAndNoCutOnes) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        writeFile(jed(), "the last good fuse map");
        writeVc(design());
        pid_t kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            static int raised;
            raised = sig;
            std::signal(SIGXFSZ, [](int) { raise(raised); });
            struct rlimit small = {64, 64};
            setrlimit(RLIMIT_FSIZE, &small);
            run("jxa");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
        EXPECT_EQ(readFile(jed()), "the last good fuse map") << sig;
        EXPECT_EQ(outputs(), (std::set<std::string>{"demo.jed"})) << sig;
    }
}

// A call ended by SIGKILL (here at its first write past a small file-size
// limit) removes nothing: its temporaries stay beside the outputs, which
// keep the last good files. The next call removes them, as their process
// no longer exists; a temporary of a live process (pid 1) and a name that
// only begins like a temporary stay. A call that writes only the listing
// sweeps its folder as well.
TEST_F(PassCOutputs, AKilledCallsTemporariesGoWithTheNextCall) {
    writeFile(jed(), "the last good fuse map");
    writeVc(design());
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
        std::signal(SIGXFSZ, [](int) { raise(SIGKILL); });
        struct rlimit small = {64, 64};
        setrlimit(RLIMIT_FSIZE, &small);
        run("jxa");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::string tag = ".vorn" + std::to_string(kid) + "-";
    const std::vector<std::string> cut = filesStartingWith(dir, tag);
    EXPECT_FALSE(cut.empty());
    EXPECT_EQ(readFile(jed()), "the last good fuse map");
    const std::set<std::string> stay = {".vorn1-7", ".vorn-notes"};
    for (const std::string& name : stay) writeFile(dir / name, name);
    writeVc(design());
    ASSERT_EQ(run("jxa"), 0) << testing::PrintToString(messages());
    EXPECT_EQ(filesStartingWith(dir, tag), std::vector<std::string>{});
    for (const std::string& name : stay) EXPECT_EQ(readFile(dir / name), name);
    EXPECT_EQ(readFile(jed()).substr(0, 1), "\x02");
    writeFile(dir / ".vorn9999999-1", "a listing copy of a killed call");
    writeVc(design());
    ASSERT_EQ(run("l"), 0) << testing::PrintToString(messages());
    EXPECT_FALSE(fs::exists(dir / ".vorn9999999-1"));
}

}  // namespace
