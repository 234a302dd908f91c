// The JEDEC writer: a whole file against an expected file, the rows and both
// checksums, the names and the failures, and files of the bundled parts
// judged by jedutil.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuse_fixture.h"
#include "jedutil.h"
#include "pass.h"
#include "testfiles.h"

namespace {

class JedecUnit : public FuseUnit {
protected:
    JedecJob job(const std::string& design = "design") {
        JedecJob j;
        j.sourcePath = (dir / "src.pld").string();
        j.design = design;
        j.device = "t68";
        j.libRev = "1.0";
        j.libNumber = 1;
        j.devrev = 2;
        j.npins = 20;
        j.created = 0;
        return j;
    }
    // A map of n fuses, jval 0, with the given fuses at 1.
    void map(uint32_t n, std::initializer_list<uint32_t> ones) {
        fuseInit(plainDevice(n), {}, "", false);
        for (uint32_t f : ones) fuseSet(f, 1);
    }
    // A product-term row: every fuse 1 but the connected columns.
    static void row(uint32_t first, int width, std::initializer_list<int> connected) {
        for (int c = 0; c < width; ++c) fuseSet(first + c, 1);
        for (int c : connected) fuseSet(first + c, 0);
    }
    static std::vector<std::string> rowsOf(const std::string& text) {
        std::vector<std::string> rows;
        for (size_t p = text.find("*L"); p != std::string::npos; p = text.find("*L", p + 1))
            rows.push_back(text.substr(p, text.find('\r', p) - p));
        return rows;
    }
    // The transmission checksum as a reader computes it from the file's bytes.
    static std::string transmitOf(const std::string& text) {
        size_t stx = text.find('\2'), etx = text.find('\3');
        unsigned sum = 0;
        for (size_t i = stx; i <= etx; ++i) sum += static_cast<unsigned char>(text[i]) & 127;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X", sum & 0xFFFF);
        return buf;
    }
};

TEST_F(JedecUnit, WholeFileWithListingLines) {
    map(68, {0, 40});
    JedecJob j = job();
    j.texts = std::string("design\0P*N\0R1\0D1\0me\0co\0as\0lo", 29);
    FILE* lst = std::fopen((dir / "src.lst").c_str(), "w");
    j.listing = lst;
    JedecSums sums = jedWrite(j);
    std::fclose(lst);
    const std::string text = readFile(dir / "design.jed");
    EXPECT_EQ(text, readFile(std::string(FUSEMAP_TEST_DATA) + "/t68.jed"));
    EXPECT_EQ(sums.fuse, 0x0002);
    EXPECT_EQ(text.substr(text.find('\3') + 1), transmitOf(text));
    char expected[128];
    std::snprintf(expected, sizeof expected, "Jedec Fuse Checksum       (0002)\nJedec Transmit Checksum   (%04x)\n",
                  sums.transmit);
    EXPECT_EQ(readFile(dir / "src.lst"), expected);
    EXPECT_TRUE(messages().empty());
}

TEST_F(JedecUnit, RowsAtMultiplesOf32WithoutRowsOf0) {
    const std::string zeros(32, '0');
    struct Case {
        uint32_t nfuses;
        std::initializer_list<uint32_t> ones;
        std::vector<std::string> rows;
    } cases[] = {
        {68, {0, 40}, {"*L00000 1" + zeros.substr(1), "*L00032 00000000" "1" + zeros.substr(9)}},
        {128, {100}, {"*L00096 0000" "1" + zeros.substr(5)}},
        {68, {}, {}},
        {70, {69}, {"*L00064 000001"}},
        {64, {31, 32}, {"*L00000 " + zeros.substr(1) + "1", "*L00032 1" + zeros.substr(1)}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        fuseReset();
        map(c.nfuses, c.ones);
        jedWrite(job());
        EXPECT_EQ(rowsOf(readFile(dir / "design.jed")), c.rows) << c.nfuses;
    }
}

TEST_F(JedecUnit, FuseChecksumPacksEightFusesLowestFirst) {
    struct Case {
        uint32_t nfuses;
        std::initializer_list<uint32_t> ones;
        const char* field;
    } cases[] = {
        {16, {0, 8}, "*C0002\r\n*"},
        {16, {7, 15}, "*C0100\r\n*"},
        {12, {3, 11}, "*C0010\r\n*"},   // the last group of 4 completed with 0 bits
        {2048, {}, "*C0000\r\n*"},
    };
    for (const Case& c : cases) {
        fuseReset();
        map(c.nfuses, c.ones);
        jedWrite(job());
        EXPECT_NE(readFile(dir / "design.jed").find(c.field), std::string::npos) << c.field;
    }
}

TEST_F(JedecUnit, SecurityField) {
    for (bool g : {false, true}) {
        map(16, {});
        JedecJob j = job();
        j.security = g;
        jedWrite(j);
        const std::string text = readFile(dir / "design.jed");
        EXPECT_NE(text.find(g ? "\n*G1 \r\n" : "\n*G0 \r\n"), std::string::npos);
    }
}

TEST_F(JedecUnit, NamesAfterDesignOrSource) {
    struct Case {
        const char* design;
        bool fromSource;
        const char* file;
        bool warns;
    } cases[] = {
        {"counter", false, "counter.jed", false},
        {"counter", true, "src.jed", false},
        {"no_name", false, "no_name.jed", true},
        {"no_name", true, "src.jed", false},
    };
    for (const Case& c : cases) {
        errReset();
        wpResetList();
        map(16, {});
        JedecJob j = job(c.design);
        j.nameFromSource = c.fromSource;
        jedWrite(j);
        EXPECT_TRUE(std::filesystem::exists(dir / c.file)) << c.file;
        std::filesystem::remove(dir / c.file);
        std::vector<std::string> warned;
        if (c.warns) warned = {"[0009vc] Please note: header name undefined, using no_name.jed"};
        EXPECT_EQ(messages(), warned) << c.file;
    }
}

TEST_F(JedecUnit, FailuresLeaveNoFile) {
    map(16, {0});
    JedecJob j = job();
    j.sourcePath = (dir / "missing" / "src.pld").string();
    EXPECT_THROW(jedWrite(j), PassFatal);
    EXPECT_EQ(messages(), std::vector<std::string>{"[0001vc] could not open:  " + (dir / "missing/design.jed").string()});

    // A write that fails at the flush: the cut file does not stay.
    errReset();
    wpResetList();
    std::filesystem::create_symlink("/dev/full", dir / "design.jed");
    EXPECT_THROW(jedWrite(job()), PassFatal);
    EXPECT_EQ(messages(), std::vector<std::string>{"[0010vc] disk write error:  " + (dir / "design.jed").string()});
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "design.jed")));
}

// Hand-set maps of the bundled parts, written and decoded by jedutil, which
// checks both checksums and the fuse count and prints the equations.
TEST_F(JedecUnit, BundledPartsDecodeAsProgrammed) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    struct Case {
        const char* device;
        const char* part;
        void (*program)();
        const char* partno;
        const char* equations;
        const char* resetPreset = "";
    } cases[] = {
        {"p16l8", "PAL16L8",
         [] {
             row(0, 32, {});            // pin 19 enabled always
             row(32, 32, {0, 3});       //   first sum row: pin 2 and not pin 1
             row(224, 32, {30});        //   last sum row: pin 11
             row(1792, 32, {4});        // pin 12 enabled by pin 3
             row(2016, 32, {6, 29});    //   last sum row: I/O pin 18 and not pin 9
         },
         "",
         "/o12 = /i9 & i18\n"
         "o12.oe = i3\n"
         "/o19 = /i1 & i2 +\n"
         "i11\n"
         "o19.oe = vcc\n"},
        {"p16r8", "PAL16R8",
         [] {
             row(0, 32, {0, 2});        // pin 19: pin 2 and its own register
             row(224, 32, {5});         //   last row: not pin 3
             row(1792, 32, {31});       // pin 12: not its register
         },
         "",
         "/rf12 := /rf12\n"
         "rf12.oe = OE\n"
         "/rf19 := i2 & rf19 +\n"
         "/i3\n"
         "rf19.oe = OE\n"},
        {"p22v10", "PAL22V10",
         [] {
             row(0, 44, {4});           // reset when pin 2
             row(5764, 44, {9});        // preset when not pin 3
             row(44, 44, {});           // pin 23 enabled always
             row(88, 44, {2, 13});      //   its feedback and not pin 4
             fuseSetBits(5808, 1, 2);   //   registered, active high
             row(440, 44, {});          // pin 22 enabled always
             row(880, 44, {0, 43});     //   last sum row: pin 1 and not pin 13
             fuseSetBits(5810, 3, 2);   //   combinational, active high
         },
         "",
         "o22 = i1 & /i13\n"
         "o22.oe = vcc\n"
         "rf23 := /i4 & rf23\n"
         "rf23.oe = vcc\n",
         "Synchronous Preset:\n\n/i3\n\nAsynchronous Reset:\n\ni2\n"},
        {"g22v10", "GAL22V10",
         [] {
             row(5368, 44, {});         // pin 14 enabled always
             row(5720, 44, {40});       //   last sum row: pin 11
             fuseSetBits(5826, 2, 2);   //   combinational, active low
         },
         "SIGN*TUR",
         "/o14 = i11\n"
         "o14.oe = vcc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        DeviceRecord d = bundled(c.device);
        ASSERT_NE(d.general.nfuses, 0u);
        fuseInit(d, {}, c.partno, false);
        c.program();
        JedecJob j = job(c.device);
        j.device = c.device;
        j.npins = d.general.npins;
        j.texts = std::string("name\0part*no\0rev\0", 17);
        jedWrite(j);
        const std::string file = (dir / (std::string(c.device) + ".jed")).string();
        JedutilView v = jedutilView(file, c.part);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.err, "");
        EXPECT_EQ(jedutilEquations(v.out), c.equations) << v.out;
        EXPECT_NE(v.out.find(c.resetPreset), std::string::npos) << v.out;
    }
}

}  // namespace
