// JEDEC files of whole sections through vornc3's entry: a section of the
// bundled p22v10 judged by jedutil, the options that change the file, the
// design without a name, a build that fails before any file is opened, and
// the JEDEC file's lock held through the commit.
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include "fileshim.h"
#include "jedlock.h"
#include "jedutil.h"
#include "libdevice.h"
#include "library.h"
#include "lockprobe.h"
#include "passc_fixture.h"

// Pass C linked into this test as well: its lock's hook is this binary's.
extern "C" int VorncProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

class JedecPass : public PassC {
protected:
    // a and b on pins 2 and 3; y = a & b combinational, active high, on pin
    // 22; q.d = a & !b registered, active low, on pin 14; both always enabled.
    static TestSection counterSection(const std::string& design) {
        const DeviceRecord d = libraryDevice(VORN_LIBRARY_PATH, "p22v10");
        const int dcode = d.extensionCode("d"), oe = d.extensionCode("oe");
        auto output = [&](const char* name, const char* ext, int pin, int type, int pol, int lin) {
            const int c = cellOf(d, pin, type, pol);
            return testSymbol(name, ext, pin, 2, lin, c, d.findCellOfCid(d.cells[size_t(c)].cid, 14), tfLhsv);
        };
        TestSection s;
        s.device = "p22v10";
        s.design = design;
        s.symbols = {testSymbol("a", "", 2, 2, inputOf(d, 2, 0), -1, -1, tfRhsv),       // 2
                     testSymbol("b", "", 3, 2, inputOf(d, 3, 0), -1, -1, tfRhsv),       // 3
                     output("y", "", 22, 0, 7, inputOf(d, 22, 0)),                      // 4
                     output("y", "oe", 22, oe, 2, -1),                                  // 5
                     output("q", "d", 14, dcode, 6, inputOf(d, 14, dcode)),             // 6
                     output("q", "oe", 14, oe, 2, -1)};                                 // 7
        s.frames = {sumOf(4, {{{2, true}, {3, true}}}, tfPolChoice), sumOf(5, {{{tfColTrue, true}}}),
                    sumOf(6, {{{2, true}, {3, false}}}), sumOf(7, {{{tfColTrue, true}}})};
        return s;
    }
};

TEST_F(JedecPass, BundledP22v10SectionDecodesAsWritten) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    libPath = VORN_LIBRARY_PATH;
    writeVc(counterSection("counter"));
    writeFile(listingPath(), "");
    ASSERT_EQ(run("lj"), 0) << testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{});
    const std::string jed = (dir / "counter.jed").string();
    JedutilView v = jedutilView(jed, "PAL22V10");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.err, "");
    EXPECT_EQ(jedutilEquations(v.out),
              "/rf14 := i2 & /i3\n"
              "rf14.oe = vcc\n"
              "o22 = i2 & i3\n"
              "o22.oe = vcc\n")
        << v.out;
    const std::string text = readFile(jed);
    EXPECT_EQ(text.find("\2\r\nDevice          p22v10  Library 1.0-1-1\r\nCreated         "), 0u);
    EXPECT_NE(text.find("\r\nName            demo\r\nPartno          p1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n*G0 \r\n"), std::string::npos);
    // the checksums are in the listing, as the file has them
    const std::string listing = readFile(listingPath());
    auto lower = [](std::string h) {
        for (char& ch : h) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return h;
    };
    const std::string fuseSum = lower(text.substr(text.find("*C") + 2, 4));
    const std::string transmit = lower(text.substr(text.find('\3') + 1));
    EXPECT_NE(listing.find("Jedec Fuse Checksum       (" + fuseSum + ")\r\n"
                           "Jedec Transmit Checksum   (" + transmit + ")\r\n"),
              std::string::npos)
        << listing;
}

TEST_F(JedecPass, OptionsNamesAndModeOne) {
    libPath = VORN_LIBRARY_PATH;
    struct Case {
        const char* options;
        const char* design;
        const char* modeFlag;
        const char* file;   // null: none
        const char* field;
        Lines messages;
    } cases[] = {
        {"j", "counter", "0", "counter.jed", "*G0 ", {}},
        {"jg", "counter", "0", "counter.jed", "*G1 ", {}},
        {"jn", "counter", "0", "design.jed", "*G0 ", {}},
        {"j", "no_name", "0", "no_name.jed", "*G0 ",
         {"[0009vc] Please note: header name undefined, using no_name.jed"}},
        {"", "counter", "0", nullptr, "", {}},
        {"j", "counter", "1", nullptr, "", {}},  // slot 8 "1": no fuse map, no file
    };
    for (const Case& c : cases) {
        writeVc(counterSection(c.design));
        EXPECT_EQ(run(c.options, c.modeFlag), 0) << c.options;
        EXPECT_EQ(messages(), c.messages) << c.options;
        std::set<std::string> left = {};
        if (std::string(c.options).find('j') != std::string::npos) left.insert("runfit.$$$");
        if (c.file) {
            left.insert(c.file);
            EXPECT_NE(readFile(dir / c.file).find(std::string("\r\n") + c.field + "\r\n"), std::string::npos);
        }
        EXPECT_EQ(files(), left) << c.options;
        for (const std::string& f : left) fs::remove(dir / f);
    }
}

TEST_F(JedecPass, FailedBuildLeavesNoFile) {
    // two rows on a device whose used-row list holds one
    TestSection s;
    s.device = "tcjed";
    s.symbols = {testSymbol("a", "", 2, 2, 2, -1, -1, tfRhsv), testSymbol("y", "", 14, 2, 4, 1, 2, tfLhsv)};
    s.frames = {sumOf(3, {{{2, true}}, {{2, false}}})};
    writeVc(s);
    EXPECT_EQ(run("j"), 1);
    EXPECT_EQ(messages(), Lines{"[1026vc] program error:  "});
    // A failed call leaves none of its outputs, the fitter command file included.
    EXPECT_EQ(files(), std::set<std::string>{});
}

// Whether a rename is one of the commit's, a temporary taking its name,
// and that name.
bool outputRename(const char* from, const char* to, std::string* name) {
    const std::string f = fs::path(from).filename().string(), t = fs::path(to).filename().string();
    if (f.rfind(".vorn", 0) != 0 || f.rfind(".vornkept", 0) == 0 || t.rfind(".vornkept", 0) == 0) return false;
    *name = t;
    return true;
}

// The JEDEC files of a source of two designs take their names after every
// other output.
TEST_F(JedecPass, TheJedecFilesTakeTheirNamesLast) {
    libPath = VORN_LIBRARY_PATH;
    entry = VorncProc;
    writeVc({counterSection("first"), counterSection("second")});
    std::vector<std::string> renamed;
    fileshim::onRename = [&](const char* from, const char* to) {
        std::string name;
        if (outputRename(from, to, &name)) renamed.push_back(name);
        return false;
    };
    const int result = run("jxab");
    fileshim::onRename = nullptr;
    ASSERT_EQ(result, 0) << testing::PrintToString(messages());
    ASSERT_EQ(renamed.size(), 6u) << testing::PrintToString(renamed);
    EXPECT_EQ(std::set<std::string>(renamed.begin(), renamed.begin() + 4),
              (std::set<std::string>{"design.abs", "design.doc", "design.pla", "runfit.$$$"}));
    EXPECT_EQ(std::vector<std::string>(renamed.begin() + 4, renamed.end()),
              (std::vector<std::string>{"first.jed", "second.jed"}));
}

// A compile killed (SIGKILL) during its commit: at its first rename every
// output keeps its earlier file; at the JEDEC file's rename, the last,
// every other output is new and the JEDEC file old, or, without hard
// links, missing with its earlier file only under a kept name; after the
// renames every output is new. The kept files and temporaries of a commit
// cut short stay through the next compile, the kept files of one that
// renamed everything go with it.
TEST_F(JedecPass, WhatAKillDuringTheCommitLeaves) {
    libPath = VORN_LIBRARY_PATH;
    entry = VorncProc;
    const std::map<std::string, std::string> earlier = {{"counter.jed", "the last good fuse map"},
                                                        {"design.abs", "the last absolute file"},
                                                        {"design.doc", "the last documentation"}};
    enum KilledAt { FirstRename, JedecRename, KeptRemoved };
    struct Case {
        const char* what;
        KilledAt at;
        bool hardLinks;
        std::map<std::string, char> left;  // o: the earlier file, n: a new one, -: none
        size_t kept, temps;                // the killed run's files left
        bool sweptNext;                    // gone after the next compile
    } cases[] = {
        {"at the first rename", FirstRename, true, {{"counter.jed", 'o'}, {"design.abs", 'o'}, {"design.doc", 'o'}},
         3, 4, false},
        {"at the JEDEC file's rename", JedecRename, true,
         {{"counter.jed", 'o'}, {"design.abs", 'n'}, {"design.doc", 'n'}}, 3, 1, false},
        {"after the renames", KeptRemoved, true, {{"counter.jed", 'n'}, {"design.abs", 'n'}, {"design.doc", 'n'}},
         3, 0, true},
        {"without hard links, at the JEDEC file's rename", JedecRename, false,
         {{"counter.jed", '-'}, {"design.abs", 'n'}, {"design.doc", 'n'}}, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& f : files()) fs::remove(dir / f);
        for (const auto& [name, text] : earlier) writeFile(dir / name, text);
        writeVc(counterSection("counter"));
        static KilledAt killAt;
        killAt = c.at;
        const pid_t kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            fileshim::noHardLinks = !c.hardLinks;
            fileshim::onRename = [](const char* from, const char* to) {
                std::string name;
                if (outputRename(from, to, &name) && (killAt == FirstRename || (killAt == JedecRename && name == "counter.jed"))) raise(SIGKILL);
                return false;
            };
            fileshim::onUnlink = [](const char* name, const char*) {
                if (killAt == KeptRemoved && fs::path(name).filename().string().rfind(".vornkept", 0) == 0)
                    raise(SIGKILL);
                return false;
            };
            run("jxa");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        for (const auto& [name, state] : c.left) {
            SCOPED_TRACE(name);
            if (state == '-') EXPECT_FALSE(fs::exists(dir / name));
            else EXPECT_EQ(readFile(dir / name) == earlier.at(name), state == 'o');
        }
        const std::string pid = std::to_string(kid);
        const std::vector<std::string> kept = filesStartingWith(dir, ".vornkept" + pid + "-"),
                                        temps = filesStartingWith(dir, ".vorn" + pid + "-");
        EXPECT_EQ(kept.size(), c.kept);
        EXPECT_EQ(temps.size(), c.temps);
        if (c.left.at("counter.jed") == '-') {
            size_t holding = 0;
            for (const std::string& k : kept) holding += readFile(dir / k) == earlier.at("counter.jed");
            EXPECT_EQ(holding, 1u);
        }
        // the next compile
        writeVc(counterSection("counter"));
        ASSERT_EQ(run("jxa"), 0) << testing::PrintToString(messages());
        for (const auto& [name, text] : earlier) EXPECT_NE(readFile(dir / name), text) << name;
        std::vector<std::string> left = kept;
        left.insert(left.end(), temps.begin(), temps.end());
        std::sort(left.begin(), left.end());
        std::vector<std::string> now = filesStartingWith(dir, ".vornkept" + pid + "-");
        for (const std::string& t : filesStartingWith(dir, ".vorn" + pid + "-")) now.push_back(t);
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, c.sweptNext ? std::vector<std::string>{} : left);
    }
}

// Pass C holds the JEDEC file's lock through the commit of its outputs: a
// simulation's last step (a child that takes the lock, then looks at the
// file as the simulator does before it renames its copy) that comes the
// moment the lock is held finds it taken, waits, and finds the file the
// compile's.
LockedStep lastStep;
void startLastStep() {
    lastStep.start("counter.jed", [] { return readFile("counter.jed").substr(0, 1) == "\x02" ? 0 : 1; });
}

TEST_F(JedecPass, TheCommitHoldsTheJedecLock) {
    libPath = VORN_LIBRARY_PATH;
    entry = VorncProc;
    writeFile(dir / "counter.jed", "the last good fuse map");
    writeVc(counterSection("counter"));
    jlkSetHeldHook(startLastStep);
    EXPECT_EQ(run("j"), 0) << testing::PrintToString(messages());
    jlkSetHeldHook(nullptr);
    EXPECT_EQ(lastStep.wait(), 0);
    EXPECT_TRUE(lastStep.lockWasTaken);
    EXPECT_EQ(files(), (std::set<std::string>{"counter.jed", "runfit.$$$"}));
}

}  // namespace
