// Loading the compiled design through both entries: the absolute file's
// checks, each failure fatal with its message before the input is read,
// and the device check of argument slot 4.
#include "sim_fixture.h"
#include "testfiles.h"

namespace {

struct Damaged {
    const char* what;
    std::string abs;
    std::string message;  // after the directory; the file name is appended when it ends in "  "
    bool virtualToo = true;
};

const std::string symbols = "pseudo\nsymbol a pin=2 type=2 flags=0x80\n";

// Seventeen columns: a row of the full width takes three words a vector.
std::string wideSymbols() {
    std::string s = symbols;
    for (int i = 0; i < 14; ++i) s += "symbol s" + std::to_string(i) + " pin=3 type=2\n";
    return s;
}

const Damaged damagedFiles[] = {
    {"a short header", "header part=p16l8\n" + symbols + "end\ncut 100\n",
     "[0031sa] disk read error, unexpected end of file:  "},
    {"another magic", "header part=p16l8 magic=12222\n" + symbols + "end\n", "[0003sa] invalid file format:  "},
    {"an old version", "header part=p16l8 version=4\n" + symbols + "end\n", "[0027sa] old absolute file format:  "},
    {"texts longer than the file", "header part=p16l8 textlen=5000\n" + symbols + "end\n",
     "[0003sa] invalid file format:  "},
    {"more symbols than the file holds", "header part=p16l8 nsym=2000\n" + symbols + "end\n",
     "[0003sa] invalid file format:  "},
    {"a symbol cut short", "header part=p16l8\n" + symbols + "end\ncut 180\n", "[0003sa] invalid file format:  "},
    {"no end marker", "header part=p16l8\n" + symbols, "[0031sa] disk read error, unexpected end of file:  "},
    {"a frame body cut short", "header part=p16l8\n" + symbols + "frame cell=1\nrow a : a\nrow a : a\nend\ncut 279\n",
     "[0003sa] invalid file format:  "},
    {"a frame wider than the symbol table", "header part=p16l8\n" + symbols + "frame cell=1 nvar=40\nend\n",
     "[0003sa] invalid file format:  "},
    {"an input record the device lacks", "header part=p16l8\npseudo\nsymbol a pin=2 type=2 lin=19\nend\n",
     "[0003sa] invalid file format:  ", false},
    {"a cell record the device lacks", "header part=p16l8\npseudo\nsymbol a pin=2 type=2 lcell=33\nend\n",
     "[0003sa] invalid file format:  ", false},
    {"a pin symbol without its pin", "header part=p16l8\npseudo\nsymbol clk type=2\nend\n",
     "[0033sa] pin number is undefined for: clk", false},
    {"a node without its pin", "header part=p16l8\npseudo\nsymbol n type=9\nend\n",
     "[0033sa] pin number is undefined for: n", false},
    {"a device not in the library", "header part=p99x9\n" + symbols + "end\n", "[0007sa] device not in library:  p99x9"},
    // Frames that fit no cell or no symbol of the design: a damaged file,
    // never an internal error.
    {"frames of two widths",
     "header part=p16l8\n" + wideSymbols() + "frame cell=1\nrow a : a\nframe cell=2 nvar=16\nrow a : a\nend\n",
     "[0003sa] invalid file format:  "},
    {"frames of two widths in one cell",
     "header part=p16l8\n" + wideSymbols() + "frame cell=0\nrow a : a\nframe cell=0 nvar=16\nrow a : a\nend\n",
     "[0003sa] invalid file format:  "},
    {"a frame of a cell the device lacks", "header part=p16l8\n" + symbols + "frame cell=17\nrow a : a\nend\n",
     "[0003sa] invalid file format:  "},
    {"a FIELD frame without its symbol", "header part=p16l8\n" + symbols + "frame fflags=0x80\nrow : a\nend\n",
     "[0003sa] invalid file format:  "},
    {"a FIELD symbol without its frame", "header part=p16l8\n" + symbols + "symbol f type=1\nend\n",
     "[0003sa] invalid file format:  "},
    {"frames too narrow for an output enabled without an equation",
     "header part=p16l8\npseudo\nsymbol e pin=3 type=2 flags=0x81 lin=3\n"
     "symbol y pin=19 type=2 flags=0x21 lcell=1 lptcell=2 demorg=1\n"
     "symbol y.oe pin=19 type=5 flags=0x41 lcell=3 lptcell=4 extcode=2\nframe cell=2 nvar=0\nend\n",
     "[0003sa] invalid file format:  "},
};

class DamagedAbs : public SimRun, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedAbs, IsFatalBeforeTheInputIsRead) {
    for (const SimBuild& build : simBuilds) {
        if (!GetParam().virtualToo && build.entry == std::string("PirlaProc")) continue;
        useBuild(build);
        writeAbs(GetParam().abs);
        writeSi("this is no simulation input\n");
        std::string expected = GetParam().message;
        if (expected.ends_with("  ") && expected[1] == '0') expected += dir.string() + "/design.abs";
        EXPECT_EQ(run(), 1) << build.entry;
        EXPECT_EQ(messages(), Lines{expected}) << build.entry;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedAbs, ::testing::ValuesIn(damagedFiles), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The virtual build checks pins only for the JEDEC vectors, and only those of pin symbols.
TEST_F(SimRun, VirtualBuildChecksPinsForTheVectorsOnly) {
    useBuild(simBuilds[1]);
    writeSi("msg;\nvectors:\n");
    writeAbs("header part=p16l8\npseudo\nsymbol n type=9\nsymbol clk type=2\nend\n");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(messages(), Lines{"[0017sa] Please note: missing symbol:  a vector in VECTORS"});
    EXPECT_EQ(run("j"), 1);
    EXPECT_EQ(messages(), Lines{"[0033sa] pin number is undefined for: clk"});
}

struct DeviceCase {
    const char* requested;
    int result;
    Lines messages;
};

// Slot 4 names the device the design was compiled for, one that lists it as
// a variant, another device, or none of the library.
TEST_F(SimRun, RequestedDevice) {
    writeSi("msg;\nvectors:\n");
    const DeviceCase cases[] = {
        {"&", 0, {"[0017sa] Please note: missing symbol:  a vector in VECTORS"}},
        {"p16l8", 0, {"[0017sa] Please note: missing symbol:  a vector in VECTORS"}},
        {"v16l8", 0, {"[0017sa] Please note: missing symbol:  a vector in VECTORS"}},
        {"p22v10", 1, {"[0010sa] expecting device:  p16l8"}},
        {"p99x9", 1, {"[0007sa] device not in library:  p99x9"}},
    };
    for (const DeviceCase& c : cases) {
        device = c.requested;
        EXPECT_EQ(run(), c.result) << c.requested;
        EXPECT_EQ(messages(), c.messages) << c.requested;
    }
}

}  // namespace
