// The JEDEC rewrite of option j on a file written by pass C (the counter of
// examples/ for the p22v10) and on small written ones: the copy without old
// vector fields, P, V and QV fields, the checksum, and the fatal paths that
// leave the JEDEC file as it was.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "driver.h"
#include "files/jedvectors.h"
#include "front/order.h"
#include "front/runfiles.h"
#include "front/tables.h"
#include "jedlock.h"
#include "jedutil.h"
#include "library.h"
#include "lockprobe.h"
#include "sim_unit.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

struct Column {
    int pin, actual;
    bool polMatch;
};
using Vector = std::vector<Column>;

// A 24-pin device with ground on pin 12 and supply on pin 24.
DeviceRecord device24() {
    DeviceRecord d;
    d.general.npins = 24;
    InputRecord gnd, vcc, plain;
    gnd.pin = 12, gnd.itype = 2;
    vcc.pin = 24, vcc.itype = 3;
    plain.pin = 1, plain.itype = 0;
    d.inputs = {plain, gnd, vcc};
    return d;
}

class SimJedec : public SimUnit {
protected:
    void SetUp() override {
        SimUnit::SetUp();
        old = fs::current_path();
        fs::current_path(dir.path());
        passOptions("j");
    }
    void TearDown() override {
        fs::current_path(old);
        SimUnit::TearDown();
    }

    // One run: prepare, the vectors, finish; true when it ended in a fatal error.
    bool run(const std::vector<Vector>& vectors, const DeviceRecord& d = device24()) {
        return fatal([&] {
            jedPrepare(d, "counter");
            for (const Vector& v : vectors) record(v);
            finish();
        });
    }
    // The rewrite's end: the new file written, then renamed at the commit.
    static void finish() {
        jedFinish();
        simCommitOutputs();
    }
    // The vector's columns as ORDER entries, and its V field; preloaded:
    // each column's 0 or 1 loaded a register.
    static void record(const Vector& v, bool preloaded = false) {
        ordInit(static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) {
            OrderEntry& e = ordEntry(static_cast<int>(i));
            e.pin = static_cast<uint16_t>(v[i].pin);
            e.actual = static_cast<uint16_t>(v[i].actual);
            e.polMatch = v[i].polMatch ? 1 : 0;
            e.levelWritten = preloaded;
        }
        ordState().count = static_cast<int>(v.size());
        jedVectorRecord();
    }
    // The same with the per-call reset before it, as every entry call does.
    bool rerun(const std::vector<Vector>& vectors, const DeviceRecord& d = device24()) {
        passReset();
        passOptions("j");
        return run(vectors, d);
    }

    // The V fields' pin texts, in order, as a JEDEC reader finds them.
    static std::vector<std::string> vectorFields(const std::string& jed) {
        std::vector<std::string> v;
        static const std::regex field(R"(\*\s*V(\d{4}) ([^*\r\n]*)\s*)");
        for (std::sregex_iterator i(jed.begin(), jed.end(), field), end; i != end; ++i) v.push_back((*i)[2]);
        return v;
    }
    static void expectChecksumValid(const std::string& jed) {
        const size_t etx = jed.find('\3');
        ASSERT_NE(etx, std::string::npos);
        unsigned sum = 0;
        for (size_t i = jed.find('\2'); i <= etx; ++i) sum += static_cast<unsigned char>(jed[i]) & 127;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", sum & 0xffff);
        EXPECT_EQ(jed.substr(etx + 1), hex);
    }

    TempDir dir;
    fs::path old;
    const std::string counter = readFile(std::string(SIM_TEST_DATA) + "/counter.jed");
};

// Vectors on a JEDEC file of pass C: jedutil still accepts it with both
// checksums and decodes the same equations, the fields stand where a reader
// looks for them, and a second run over the rewritten file gives it again.
TEST_F(SimJedec, PassCFileGetsVectors) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    writeFile("counter.jed", counter);
    const JedutilView before = jedutilView(dir.file("counter.jed"), "PAL22V10");
    ASSERT_EQ(before.status, 0) << before.err;

    const std::vector<Vector> vectors = {
        {{1, tvC, true}, {2, tv0, true}, {3, tv1, true}, {14, tvL, true}, {19, tvH, true}},
        {{1, tvK, true}, {2, tv1, true}, {3, tv0, true}, {14, tvH, true}, {19, tvZ, true}},
        {{13, tvX, true}, {23, tvStar, true}},
    };
    ASSERT_FALSE(run(vectors));
    const std::string once = readFile("counter.jed");
    const JedutilView after = jedutilView(dir.file("counter.jed"), "PAL22V10");
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.err, "");
    EXPECT_EQ(jedutilEquations(after.out), jedutilEquations(before.out));
    EXPECT_FALSE(jedutilEquations(after.out).empty());
    expectChecksumValid(once);

    EXPECT_EQ(vectorFields(once), (std::vector<std::string>{"C01XXXXXXXXNXLXXXXHXXXXN", "K10XXXXXXXXNXHXXXXZXXXXN",
                                                             "XXXXXXXXXXXNXXXXXXXXXXXN"}));
    // The copy keeps pass C's head and fuse rows up to the C field; the QV
    // field goes before the G field and the pin list after the C field.
    const size_t etx = counter.find('\3');
    const std::string head = counter.substr(0, counter.find("*G0"));
    EXPECT_EQ(once.substr(0, head.size()), head);
    EXPECT_EQ(once.substr(head.size(), 9), "*QV3\r\n*G0");
    const std::string tail = counter.substr(counter.find("*G0"), etx - 1 - counter.find("*G0"));
    EXPECT_NE(once.find(tail + "*P 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24\r\n*V0001 "),
              std::string::npos);
    EXPECT_EQ(once.substr(once.find("*V0003")), "*V0003 XXXXXXXXXXXNXXXXXXXXXXXN\r\n*\3" + once.substr(once.size() - 4));
    EXPECT_EQ(filesStartingWith(".", "tmpkest"), std::vector<std::string>{});

    ASSERT_FALSE(rerun(vectors));
    EXPECT_EQ(readFile("counter.jed"), once);
    EXPECT_EQ(messages(), Lines{});
}

TEST_F(SimJedec, NoVectorsGiveCountZero) {
    writeFile("counter.jed", counter);
    ASSERT_FALSE(run({}));
    const std::string jed = readFile("counter.jed");
    EXPECT_NE(jed.find("*QV0\r\n*G0"), std::string::npos);
    EXPECT_EQ(vectorFields(jed), std::vector<std::string>{});
    EXPECT_NE(jed.find("*P 1 2 3"), std::string::npos);
    expectChecksumValid(jed);
}

// Each test value as the V field shows it, in the pin's declared sense and
// written with '!' in ORDER, and as a register's preload value; the
// virtual build exchanges H and L only.
TEST_F(SimJedec, ValueCharacters) {
    struct Case {
        int actual;
        const char* shown;    // polMatch 1, polMatch 0, polMatch 0 preloading a register
        const char* virtual_;  // the same in the virtual build
    };
    const Case cases[] = {{tvH, "HLL", "HLL"}, {tvL, "LHH", "LHH"}, {tv0, "010", "000"}, {tv1, "101", "111"},
                          {tvZ, "ZZZ", "ZZZ"}, {tvX, "XXX", "XXX"}, {tvP, "PPP", "PPP"}, {tvC, "CCC", "CCC"},
                          {tvK, "KKK", "KKK"}, {tvN, "NNN", "NNN"}, {tvStar, "XXX", "XXX"}, {tvR, "XXX", "XXX"}};
    for (const bool virtualBuild : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(lexValueText(c.actual));
        simSelectBuild(virtualBuild);
        const char* shown = virtualBuild ? c.virtual_ : c.shown;
        writeFile("counter.jed", "\2head*QP24*G0*F0*C0000\n*\3" "0000");
        passReset();
        passOptions("j");
        ASSERT_FALSE(fatal([&] {
            jedPrepare(device24(), "counter");
            record({{2, c.actual, true}, {3, c.actual, false}});
            record({{3, c.actual, false}}, true);
            finish();
        }));
        const std::vector<std::string> v = vectorFields(readFile("counter.jed"));
        simSelectBuild(false);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0].substr(1, 2), std::string(shown, 2));
        EXPECT_EQ(v[1].substr(1, 2), std::string("X") + shown[2]);
    }
}

// The copy drops earlier vector fields in any case and layout: a QV field
// after '*' or on a line of its own, and every P and V field, wherever it
// stands, while the fields among and after them stay (the X field here, an
// L field after a P field); a 'G' in the header text is not a field.
TEST_F(SimJedec, EarlierFieldsDropped) {
    struct Case {
        const char* before;
        const char* after;  // before the checksum
    };
    const Case cases[] = {
        {"\2Designer G*QP24*qv7*G0*F0*C0000\n*\3" "0000",
         "\2Designer G*QP24*QV0\n*G0*F0*C0000\n*P 1 2 3 4\n*\3"},
        {"\2h*QP24\n*\nQV2*\nG0*F0*C0000*P 1 2\n*V0001 1X*v0002 0X*X1*\3" "0000",
         "\2h*QP24\n*\nQV0*\nG0*F0*C0000*X1*P 1 2 3 4\n*\3"},
        {"\2h*QP24*G0*F0*L0000 01*P 1 2\n*L0002 11*C000D*\3",
         "\2h*QP24*QV0\n*G0*F0*L0000 01*L0002 11*C000D*P 1 2 3 4\n*\3"},
        // no G field: no QV field either
        {"\2h*F0*L0000 0101*C0005*\3", "\2h*F0*L0000 0101*C0005*P 1 2 3 4\n*\3"},
    };
    DeviceRecord d = device24();
    d.general.npins = 4;
    d.inputs[1].pin = 2, d.inputs[2].pin = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        writeFile("counter.jed", c.before);
        ASSERT_FALSE(rerun({}, d));
        std::string expected = c.after;
        for (size_t i = 0; (i = expected.find('\n', i)) != std::string::npos; i += 2) expected.insert(i, 1, '\r');
        const std::string jed = readFile("counter.jed");
        EXPECT_EQ(jed.substr(0, jed.size() - 4), expected);
        expectChecksumValid(jed);
    }
}

TEST_F(SimJedec, TransmissionChecksum) {
    // A copy that holds only STX and '*' becomes STX, '*', ETX and 002F.
    writeFile("counter.jed", counter);
    ASSERT_FALSE(fatal([&] {
        jedPrepare(device24(), "counter");
        writeFile(jedTemporaryName(), "\2*");
        finish();
    }));
    EXPECT_EQ(readFile("counter.jed"), "\2*\3" "002F");
    EXPECT_EQ(jedChecksum("\2*\3"), 0x2F);
    EXPECT_EQ(jedChecksum("junk\2*\n\3"), 2 + 42 + 13 + 10 + 3);
    EXPECT_EQ(jedChecksum("\2\xC1"), 2 + 0x41);
}

// The power pins of each input type: kesta marks type 25 '0', the virtual
// build does not count it; type 4 is '1' in the virtual build on a device
// whose fpga byte is 4.
TEST_F(SimJedec, PowerPinMarks) {
    struct Case {
        int itype, fpga;
        bool virtualBuild;
        const char* pins;  // 1 to 4 of the only vector
        int errors;
    };
    const Case cases[] = {
        {2, 0, false, "1NXN", 0},  {19, 0, true, "1NXN", 0}, {25, 0, false, "10XN", 0},
        {25, 0, true, "1XXN", 1}, {4, 4, false, "1NXN", 0},  {4, 4, true, "11XN", 0},
        {4, 0, true, "1NXN", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.itype) + (c.virtualBuild ? " virtual" : ""));
        writeFile("counter.jed", "\2head*QP4*G0*F0*C0000\n*\3" "0000");
        DeviceRecord d = device24();
        d.general.npins = 4;
        d.general.fpga = static_cast<uint8_t>(c.fpga);
        d.inputs[1].pin = 2, d.inputs[1].itype = static_cast<uint8_t>(c.itype);
        d.inputs[2].pin = 4;
        errReset();
        passReset();
        passOptions("j");
        simSelectBuild(c.virtualBuild);
        const bool failed = run({{{1, tv1, true}}}, d);
        simSelectBuild(false);
        ASSERT_FALSE(failed);
        EXPECT_EQ(vectorFields(readFile("counter.jed")), std::vector<std::string>{c.pins});
        EXPECT_EQ(errCount(), c.errors);
    }
}

// Power pins: 'N' for ground and supply; a device with fewer than two is
// error 1037, and the vectors are still written. The marks made again (a
// later ORDER of the virtual build) check again.
TEST_F(SimJedec, PowerPins) {
    writeFile("counter.jed", counter);
    DeviceRecord d = device24();
    d.inputs.pop_back();
    ASSERT_FALSE(run({{{2, tv1, true}}}, d));
    flushLine();
    EXPECT_EQ(errCount(), 1);
    EXPECT_EQ(messages(), (Lines{"      ^", "[1037sa] program error:  no power pins", ""}));
    EXPECT_EQ(vectorFields(readFile("counter.jed")), std::vector<std::string>{"X1XXXXXXXXXNXXXXXXXXXXXX"});

    writeFile("counter.jed", counter);
    errReset();
    passReset();
    passOptions("j");
    ASSERT_FALSE(fatal([&] {
        jedPrepare(d, "counter");
        record({{2, tv1, true}});
        jedResetPins();
        record({{3, tv0, true}});
        finish();
    }));
    EXPECT_EQ(errCount(), 2);
    EXPECT_EQ(vectorFields(readFile("counter.jed")),
              (std::vector<std::string>{"X1XXXXXXXXXNXXXXXXXXXXXX", "XX0XXXXXXXXNXXXXXXXXXXXX"}));
}

// A fatal error anywhere in the rewrite leaves the JEDEC file as it was and
// removes both temporaries; a file that is no longer the one read (another
// compile replaced it, or changed it in place) is left as it now is. A
// change in more than its vectors counts, one byte of its header too.
TEST_F(SimJedec, FatalLeavesFileAsItWas) {
    struct Case {
        const char* what;
        std::string contents;  // of counter.jed; empty: none
        int stage;             // 0 preparing, 1 between vectors, 2-4 before the end
        const char* message;
    };
    const std::string noEtx = counter.substr(0, counter.find('\3'));
    const char* changed = "[0004sa] test vectors not written to:  counter.jed (changed while the simulation ran)";
    const Case cases[] = {
        {"no file", "", 0, "[0001sa] could not open:  counter.jed"},
        {"no ETX", noEtx, 0, "[0023sa] could not read file:  counter.jed (no ETX: the file ends early)"},
        {"fatal during the run", counter, 1, "[0014sa] insufficient test values"},
        {"the file turned into a directory", counter, 2, changed},
        {"the file replaced by one of another header", counter, 3, changed},
        {"the file written again in place", counter, 4, changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("counter.jed");
        if (!c.contents.empty()) writeFile("counter.jed", c.contents);
        passReset();
        passOptions("j");
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        EXPECT_TRUE(fatal([&] {
            jedPrepare(device24(), "counter");
            record({{2, tv1, true}});
            if (c.stage == 1) errFatal(14, nullptr);
            if (c.stage == 2) {
                fs::remove("counter.jed");
                fs::create_directories("counter.jed/kept");
            }
            if (c.stage == 3) {
                writeFile("counter.jed.new", std::string(c.contents).replace(4, 1, 1, '#'));
                fs::rename("counter.jed.new", "counter.jed");
            }
            if (c.stage == 4) {
                // one character of its header, so within one tick of the
                // file times its size and times may be all the same
                std::fstream f("counter.jed", std::ios::binary | std::ios::in | std::ios::out);
                f.seekp(4);
                f << '#';
            }
            finish();
        }));
        EXPECT_EQ(messages(), Lines{c.message});
        if (c.stage == 2) {
            EXPECT_TRUE(fs::is_directory("counter.jed/kept"));
        } else if (c.stage == 3 || c.stage == 4) {
            EXPECT_EQ(readFile("counter.jed"), std::string(c.contents).replace(4, 1, 1, '#'));
        } else if (!c.contents.empty()) {
            EXPECT_EQ(readFile("counter.jed"), c.contents);
        } else {
            EXPECT_FALSE(fs::exists("counter.jed"));
        }
        EXPECT_EQ(filesStartingWith(".", "tmpkest"), std::vector<std::string>{});
    }
    fs::remove_all("counter.jed");
}

// Runs of one design at once: another run that wrote its own vectors into
// the file meanwhile leaves the fuse map as it was, so this run's vectors
// replace them; the file read again is still checked whole.
TEST_F(SimJedec, AnotherRunsVectorsMeanwhileGiveWayToThisRuns) {
    writeFile("counter.jed", counter);
    ASSERT_FALSE(run({{{3, tv0, true}}, {{3, tv1, true}}})) << testing::PrintToString(messages());
    const std::string other = readFile("counter.jed");
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "the other run's file damaged" : "the other run's file whole");
        writeFile("counter.jed", counter);
        passReset();
        passOptions("j");
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        const bool failed = fatal([&] {
            jedPrepare(device24(), "counter");
            record({{2, tv1, true}});
            // the last digit of the transmission checksum changed
            std::string written = other;
            if (damaged) written.back() = written.back() == '0' ? '1' : '0';
            writeFile("counter.jed.new", written);
            fs::rename("counter.jed.new", "counter.jed");
            finish();
        });
        EXPECT_EQ(failed, damaged) << testing::PrintToString(messages());
        if (damaged) {
            EXPECT_EQ(messages(), Lines{"[0004sa] test vectors not written to:  counter.jed (changed while the "
                                        "simulation ran)"});
            continue;
        }
        EXPECT_EQ(vectorFields(readFile("counter.jed")), std::vector<std::string>{"X1XXXXXXXXXNXXXXXXXXXXXN"});
        EXPECT_EQ(filesStartingWith(".", "tmpkest"), std::vector<std::string>{});
    }
}

// A compile that replaces the JEDEC file while the run makes its last check
// and renames its rewrite waits for the rename, so that its file, not the
// run's copy of the older one, is the one that stays. The compile (a child
// that replaces the file under its lock, as pass C does) starts the moment
// the run holds the lock and tells first whether it found it taken; had
// nothing held it, the run waits until that compile has replaced the file.
LockedStep recompile;
void startRecompile() {
    recompile.start("counter.jed", [] {
        writeFile("counter.jed.new", "recompiled");
        fs::rename("counter.jed.new", "counter.jed");
        return 0;
    });
}

TEST_F(SimJedec, ACompileAtTheLastCheckWaitsForTheRename) {
    writeFile("counter.jed", counter);
    jlkSetHeldHook(startRecompile);
    const bool failed = run({{{2, tv1, true}}});
    jlkSetHeldHook(nullptr);
    EXPECT_EQ(recompile.wait(), 0);
    EXPECT_FALSE(failed) << testing::PrintToString(messages());
    EXPECT_TRUE(recompile.lockWasTaken);
    EXPECT_EQ(readFile("counter.jed"), "recompiled");
    EXPECT_FALSE(fs::exists("counter.jed.lock"));
}

// Two runs in one directory at once each write a copy of their own: here
// another run's two temporaries are open while this run makes and replaces
// its own, and a copy a run left under the first name tried is passed
// over. Neither is written or removed.
TEST_F(SimJedec, EveryRunItsOwnTemporary) {
    writeFile("counter.jed", counter);
    const std::string pid = std::to_string(getpid());
    writeFile("tmpkest" + pid + "-0.im", "another run's copy");
    writeFile("tmpkest" + pid + "-0.new", "another run's new file");
    using File = std::unique_ptr<FILE, int (*)(FILE*)>;
    std::string openCopy, openNew;
    File copy(runCreateUnique("", "tmpkest", ".im", &openCopy), std::fclose);
    File next(runCreateUnique("", "tmpkest", ".new", &openNew), std::fclose);
    ASSERT_TRUE(copy && next) << openCopy << ", " << openNew;
    std::fputs("an open copy", copy.get());
    std::fputs("an open new file", next.get());
    ASSERT_FALSE(run({{{2, tv1, true}}})) << testing::PrintToString(messages());
    copy.reset();
    next.reset();
    EXPECT_EQ(vectorFields(readFile("counter.jed")), std::vector<std::string>{"X1XXXXXXXXXNXXXXXXXXXXXN"});
    EXPECT_EQ(readFile("tmpkest" + pid + "-0.im"), "another run's copy");
    EXPECT_EQ(readFile("tmpkest" + pid + "-0.new"), "another run's new file");
    EXPECT_EQ(readFile(openCopy), "an open copy");
    EXPECT_EQ(readFile(openNew), "an open new file");
    std::vector<std::string> kept = {"tmpkest" + pid + "-0.im", "tmpkest" + pid + "-0.new", openCopy, openNew};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(filesStartingWith(".", "tmpkest"), kept);
}

}  // namespace
