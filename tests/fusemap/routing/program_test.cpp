// Product terms into the fuse map: constant rows, the inversions of a
// literal, rows shared by two outputs, OR columns and option d, terms that
// are not programmed, the internal checks, the build of a section, and
// sections of the bundled parts judged by jedutil.
#include <string>
#include <vector>

#include "jedutil.h"
#include "program_fixture.h"

namespace {

using Lit = std::pair<int, bool>;

// A device of 8 rows of 8 columns: pins 2 to 5 on columns 0/1 to 6/7; an
// output on pin 9 with rows 0-3 and one on pin 8 (its cell inverting its
// feedback) with rows 4-7.
DeviceRecord rowDevice(uint8_t arch = 0) {
    DeviceRecord d;
    GeneralRecord& g = d.general;
    g.nfuses = 64;
    g.npts = 8;
    g.npins = 10;
    g.arch = arch;
    g.ncell = 3;
    d.inputs.resize(5);
    for (int i = 1; i <= 4; ++i) {
        d.inputs[i].pin = uint16_t(i + 1);
        d.inputs[i].tcol = uint8_t(2 * (i - 1));
        d.inputs[i].ccol = uint8_t(2 * (i - 1) + 1);
    }
    d.cells.resize(5);
    d.cells[1] = CellRecord{};
    d.cells[1].cid = 1; d.cells[1].pin = 9; d.cells[1].pol = 1; d.cells[1].prim = 1;
    d.cells[2].cid = 1; d.cells[2].type = 14; d.cells[2].ptmax = 4; d.cells[2].ajnum = 0; d.cells[2].jwidth = 8;
    d.cells[3].cid = 2; d.cells[3].pin = 8; d.cells[3].pol = 1; d.cells[3].prim = 1; d.cells[3].fbcp = 1;
    d.cells[4].cid = 2; d.cells[4].type = 14; d.cells[4].ptmax = 4; d.cells[4].ajnum = 32; d.cells[4].jwidth = 8;
    return d;
}

class ProgramRows : public ProgramUnit {
public:  // the cases of a table set themselves up
    void fresh(const DeviceRecord& d) {
        restart();
        wpResetList();
        setArgs(options, modeFlag);
        dev() = d;
        sec().part = "t8";
        fuseInit(dev(), {}, "", false);
    }
    int out9() { return symbol(testSymbol("y", "", 9, 0, -1, 1, 2)); }
    int out8() { return symbol(testSymbol("z", "", 8, 0, -1, 3, 4)); }
    int in(const char* name, int pin, uint8_t flags = 0, int lcell = -1) {
        return symbol(testSymbol(name, "", pin, 0, pin - 1, lcell, -1, flags));
    }
    void program() {
        for (const OrTermEntry& e : sec().orTable)
            if (e.first) fuseProgramEntry(lib(), sec(), e);
    }
    std::string options;
    std::string modeFlag = "0";
};

TEST_F(ProgramRows, ConstantTermsGiveRowsOfOneOrZero) {
    // Either row is entered as used, so that no later owner writes it in
    // silence.
    struct Case {
        Lit literal;
        const char* row;
    } cases[] = {
        {{tfColTrue, true}, "11111111"},
        {{tfColFalse, false}, "11111111"},
        {{tfColFalse, true}, "00000000"},
        {{tfColTrue, false}, "00000000"},
    };
    for (const Case& c : cases) {
        DeviceRecord d = rowDevice();
        d.general.jval = 1;
        fresh(d);
        const int y = out9();
        sum(y, {{c.literal}});
        program();
        EXPECT_EQ(fuses(0, 8), c.row);
        EXPECT_EQ(fuses(8, 8), "11111111");  // the next row keeps its default
        EXPECT_EQ(fuseRowUsed(0), 1);
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(ProgramRows, InversionsOfALiteral) {
    struct Case {
        bool dpol, fbcpCell;
        uint8_t ctype, intpol;
        bool positive;
        const char* columns;  // the literal's true and complement column
        bool polAfter;
    } cases[] = {
        {false, false, 0, 0, true, "01", true},
        {false, false, 0, 0, false, "10", false},
        {true, false, 0, 0, true, "10", false},
        {false, true, 0, 0, true, "10", false},
        {true, true, 0, 0, true, "01", true},      // dpol and fbcp cancel
        {false, true, '%', 0, true, "01", true},   // read through its own cell: inverted once more
        {true, false, '&', 1, true, "01", true},   // internal feedback keeps its polarity
        {true, false, '&', 0, true, "10", false},
        {false, true, '$', 0, true, "01", true},   // the cell's companion of type 27 inverts once more
        {false, false, '$', 0, true, "01", true},  // without a cell there is no companion
    };
    for (const Case& c : cases) {
        DeviceRecord d = rowDevice();
        d.inputs[1].ctype = c.ctype;
        d.general.intpol = c.intpol;
        CellRecord companion = d.cells[3];  // beside pin 8's cell: type 27, inverting
        companion.type = 27;
        companion.prim = 0;
        d.cells.push_back(companion);
        fresh(d);
        const int y = out9();
        const int a = in("a", 2, c.dpol ? tfDpol : 0, c.fbcpCell ? 3 : -1);
        FrameRecord* f = sum(y, {{{a, c.positive}}});
        program();
        EXPECT_EQ(fuses(0, 8), std::string(c.columns) + "111111") << c.dpol << c.fbcpCell << c.ctype;
        EXPECT_EQ(f->term(0).test(TermVector::pol, unsigned(a)), c.polAfter);
    }
}

TEST_F(ProgramRows, LiteralThroughATypeThirteenCell) {
    DeviceRecord d = rowDevice();
    d.cells[3].type = 13;
    fresh(d);
    const int y = out9();
    const int a = in("a", 2, 0, 3);
    sum(y, {{{a, false}}});  // only the true column is connected, whatever the polarity
    program();
    EXPECT_EQ(fuses(0, 8), "01111111");
}

TEST_F(ProgramRows, InputConfigurationBits) {
    struct Case {
        uint8_t ctype, selkey, cfgval;
        uint16_t registeredExt;  // extcode of another symbol on the pin
        const char* bits;
    } cases[] = {
        {0, 0, 1, 0, "10"},
        {'%', 255, 1, 0, "00"},   // an input through its own cell: the value turns over
        {'%', 255, 0, 0, "10"},
        {'%', 255, 1, 1, "10"},   // not beside a register on the pin
        {'%', 0, 1, 0, "10"},
    };
    for (const Case& c : cases) {
        DeviceRecord d = rowDevice();
        d.inputs[1].ctype = c.ctype;
        d.inputs[1].selkey = c.selkey;
        d.inputs[1].cfgval = c.cfgval;
        d.inputs[1].cfgcnt = 2;
        d.inputs[1].cfgfuse = 60;
        fresh(d);
        in("a", 2, tfRhsv);
        in("unused", 3);  // not read: its bit stays
        dev().inputs[2].cfgval = 1;
        dev().inputs[2].cfgcnt = 1;
        dev().inputs[2].cfgfuse = 62;
        SymbolEntry other = testSymbol("a", "d", 2, 0, -1, -1, -1);
        other.extcode = c.registeredExt;
        symbol(other);
        fuseInputConfig(lib(), sec());
        EXPECT_EQ(fuses(60, 3), std::string(c.bits) + "0") << c.ctype << int(c.selkey) << int(c.cfgval) << c.registeredExt;
    }
}

// The second owner of a row (z, programmed after y) asks for other fuses:
// error 13 on it, whether either term is a literal or a constant (a derived
// enable's all-one row, a term that is never true).
TEST_F(ProgramRows, TwoOutputsOnOneRow) {
    constexpr int A = -1, B = -2;  // the inputs a and b, true
    const Lit one{tfColTrue, true}, zero{tfColFalse, true};
    struct Case {
        uint8_t arch;
        const char* modeFlag;
        Lit first, second;
        bool error;
    } cases[] = {
        {0, "0", {A, true}, {B, true}, true},
        {0, "0", {A, true}, {A, true}, false},
        {0, "0", {A, true}, one, true},
        {0, "0", one, {A, true}, true},
        {0, "0", {A, true}, zero, true},
        {0, "0", zero, {A, true}, true},
        {0, "0", one, zero, true},
        {0, "0", zero, one, true},
        {0, "0", one, one, false},
        {0, "0", zero, zero, false},
        {0, "0", {A, false}, {B, false}, true},
        {3, "0", {A, true}, {B, true}, false},
        {3, "0", {A, true}, one, false},
        {0, "1", {A, true}, {B, true}, false},
        {0, "1", {A, true}, one, false},
    };
    for (const Case& c : cases) {
        DeviceRecord d = rowDevice(c.arch);
        d.cells[4].ajnum = 0;  // pin 8's rows are pin 9's
        modeFlag = c.modeFlag;
        fresh(d);
        const int y = out9(), z = out8();
        const int a = in("a", 2), b = in("b", 3);
        const auto literal = [&](Lit l) { return l.first == A ? Lit{a, l.second} : l.first == B ? Lit{b, l.second} : l; };
        sum(y, {{literal(c.first)}});
        sum(z, {{literal(c.second)}});
        program();
        EXPECT_EQ(messages(), c.error ? std::vector<std::string>{"[0013vc] conflicting usage of pinnode:  z"}
                                      : std::vector<std::string>{})
            << int(c.arch) << c.modeFlag << " " << c.first.first << c.first.second << " " << c.second.first
            << c.second.second;
    }
}

TEST_F(ProgramRows, OrColumnsAndOptionD) {
    // arch 3: a row is 4 AND columns and 2 OR columns; the owner's OR fuse
    // is its cell's output fuse in the row.
    DeviceRecord d = rowDevice(3);
    d.general.nfuses = 64;
    d.cells[2].jwidth = 4;
    d.cells[2].orcols = 2;
    d.cells[2].ptmax = 8;
    d.cells[1].ofuse = 5;
    for (const char* letters : {"", "d"}) {
        options = letters;
        fresh(d);
        const int y = out9();
        const int a = in("a", 2);
        std::vector<std::vector<Lit>> terms(5, {{a, true}});
        sum(y, terms);
        program();
        for (int r = 0; r < 5; ++r) EXPECT_EQ(fuses(6 * r, 6), "011110") << r;
        // rows 6 to 8 of the cell: all 1 with option d, else untouched
        EXPECT_EQ(fuses(30, 18), std::string(18, *letters ? '1' : '0')) << letters;
    }
}

TEST_F(ProgramRows, TermsNotProgrammedAndTheAlternateInput) {
    DeviceRecord d = rowDevice();
    d.cells[2].ckind = 3;
    d.inputs.push_back(d.inputs[1]);  // a second record of pin 2 on columns 6/7
    d.inputs.back().tcol = 6;
    d.inputs.back().ccol = 7;
    fresh(d);
    int y = out9();
    int a = in("a", 2);
    sum(y, {{{a, true}}, {{a, false}}});
    program();  // counted, not programmed
    EXPECT_EQ(fuses(0, 16), std::string(16, '0'));
    EXPECT_TRUE(messages().empty());

    fresh(d);
    sec().part = "f502x";
    y = out9();
    a = in("a", 2);
    sum(y, {{{a, true}}});
    program();
    EXPECT_EQ(fuses(0, 8), "11111101");
}

TEST_F(ProgramRows, InternalChecks) {
    struct Case {
        const char* name;
        void (*setup)(ProgramRows&);
        std::vector<std::string> messages;
        bool fatal;
    } cases[] = {
        {"owner without cell",
         [](ProgramRows& t) {
             const int y = t.out9();
             t.sec().entries[size_t(y)].lcell = -1;
             t.sum(y, {{{tfColTrue, true}}});
         },
         {"[1007vc] program error:  y"}, false},
        {"literal without input",
         [](ProgramRows& t) {
             const int y = t.out9();
             const int a = t.symbol(testSymbol("a", "x", 2, 0, -1, -1, -1));
             t.sum(y, {{{a, true}}});
         },
         {"[1008vc] program error:  a.x"}, false},
        {"owner bit without product-term cell",
         [](ProgramRows& t) {
             const int y = t.out9();
             const int w = t.symbol(testSymbol("w", "", 7, 0, -1, -1, -1));
             t.frame(y, {TestTerm{{y, w}, {{tfColTrue, true}}, 0}});
             t.dev().general.arch = 1;
         },
         {"[1009vc] program error:  w"}, false},
        {"count of the chain",
         [](ProgramRows& t) {
             t.sum(t.out9(), {{{tfColTrue, true}}});
             t.sec().orTable[1].count = 2;
         },
         {"[1006vc] program error:  "}, true},
        {"row wider than 200",
         [](ProgramRows& t) {
             t.dev().cells[2].jwidth = 201;
             t.dev().general.nfuses = 512;
             fuseInit(t.dev(), {}, "", false);
             t.sum(t.out9(), {{{tfColTrue, true}}});
         },
         {"[1025vc] program error:  "}, true},
        {"column outside the row",
         [](ProgramRows& t) {
             t.dev().inputs[2].ccol = 8;
             const int y = t.out9();
             t.sum(y, {{{t.in("b", 3), true}}});
         },
         {"[1028vc] program error:  8"}, true},
        {"row outside the map",
         [](ProgramRows& t) {
             t.dev().cells[4].ajnum = 60;
             const int z = t.out8();
             t.sum(z, {{{tfColTrue, true}}, {{tfColTrue, true}}});
         },
         {"[1028vc] program error:  64"}, true},
    };
    for (const Case& c : cases) {
        fresh(rowDevice());
        c.setup(*this);
        bool fatal = false;
        try {
            program();
        } catch (const PassFatal&) {
            fatal = true;
        }
        EXPECT_EQ(messages(), c.messages) << c.name;
        EXPECT_EQ(fatal, c.fatal) << c.name;
    }
}

}  // namespace

namespace {

// Sections of the bundled parts as pass B would bind them, built into a
// map, written as JEDEC and decoded by jedutil.
class ProgramParts : public ProgramUnit {
protected:
    void part(const char* name) {
        dev() = bundled(name);
        lib().header.rev = "1.0";
        lib().header.revnum = 1;
        sec().part = name;
        static const char texts[] = "design\0SIG*NATURE\0r1\0d1\0me\0co\0as\0lo";
        sec().texts = std::string(texts, sizeof texts - 1);
    }
    // The enable of an output: always on.
    void enableAlways(const char* name, int pin) {
        const int oe = output(name, "oe", pin, dev().extensionCode("oe"), 2, -1);
        sum(oe, {{{tfColTrue, true}}});
    }
    JedutilView build(const char* jedutilPart) {
        EXPECT_TRUE(fuseBuild(sec(), lib()));
        jedWriteSection(drvView());
        return jedutilView((dir / "design.jed").string(), jedutilPart);
    }
};

TEST_F(ProgramParts, P22v10CounterResetAndInputPin) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    part("p22v10");
    const int d = dev().extensionCode("d");
    const int a = plainInput("a", 2), b = plainInput("b", 3), r = plainInput("r", 4);
    const int en = symbol(testSymbol("en", "", 23, 0, input(23), -1, -1, tfRhsv));  // a macrocell pin as input
    // q0, q1: registers, active high, read back through their /Q columns
    const int q0 = output("q0", "d", 14, d, 7, input(14, d), tfRhsv);
    const int q1 = output("q1", "d", 15, d, 7, input(15, d), tfRhsv);
    sum(q0, {{{q0, false}}});
    sum(q1, {{{q1, true}, {q0, false}}, {{q1, false}, {q0, true}}});
    enableAlways("q0", 14);
    enableAlways("q1", 15);
    // y: combinational, active high
    const int y = output("y", "", 22, 0, 7, input(22));
    sum(y, {{{a, true}, {b, true}, {en, true}}});
    enableAlways("y", 22);
    // the shared reset
    const int ar = output("q0", "ar", 14, dev().extensionCode("ar"), 2, -1);
    sum(ar, {{{r, true}}});

    JedutilView v = build("PAL22V10");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.err, "");
    EXPECT_EQ(jedutilEquations(v.out),
              "rf14 := rf14\n"
              "rf14.oe = vcc\n"
              "rf15 := rf14 & /rf15 +\n"  // the columns read /Q: rf14 is q0 low
              "/rf14 & rf15\n"
              "rf15.oe = vcc\n"
              "o22 = i2 & i3 & i23\n"
              "o22.oe = vcc\n")
        << v.out;
    EXPECT_NE(v.out.find("Asynchronous Reset:\n\ni4\n"), std::string::npos) << v.out;
    EXPECT_EQ(v.out.find("\n23 ("), std::string::npos) << v.out;  // an input, not an output
    EXPECT_EQ(fuses(5808, 2), "01");  // pin 23: S1 set, its enable row all 0
    EXPECT_EQ(fuses(44, 44), std::string(44, '0'));
}

}  // namespace

namespace {

TEST_F(ProgramParts, P16l8DecoderAndP16r8Registers) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    {
        part("p16l8");
        const int a = plainInput("a", 2), b = plainInput("b", 3), c = plainInput("c", 4);
        // two chip selects, active low on the pins (the cells invert)
        const int cs0 = output("cs0", "", 19, 0, 1, -1);
        sum(cs0, {{{a, false}, {b, false}}});
        enableAlways("cs0", 19);
        const int cs1 = output("cs1", "", 18, 0, 1, input(18));
        sum(cs1, {{{a, true}, {c, true}}, {{b, true}}});
        enableAlways("cs1", 18);
        JedutilView v = build("PAL16L8");
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.err, "");
        EXPECT_EQ(jedutilEquations(v.out),
                  "/o18 = i2 & i4 +\n"
                  "i3\n"
                  "o18.oe = vcc\n"
                  "/o19 = /i2 & /i3\n"
                  "o19.oe = vcc\n")
            << v.out;
    }
    restart();
    {
        part("p16r8");
        const int d = dev().extensionCode("d");
        const int a = plainInput("a", 2);
        const int q = output("q", "d", 17, d, 1, input(17, d), tfRhsv);
        sum(q, {{{a, true}, {q, false}}});
        JedutilView v = build("PAL16R8");
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.err, "");
        EXPECT_EQ(jedutilEquations(v.out),
                  "/rf17 := i2 & /rf17\n"
                  "rf17.oe = OE\n")
            << v.out;
    }
}

TEST_F(ProgramParts, G22v10SignatureFromPartno) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    part("g22v10");
    const int a = plainInput("a", 2);
    const int y = output("y", "", 23, 0, 6, input(23));
    sum(y, {{{a, true}}});
    enableAlways("y", 23);
    JedutilView v = build("GAL22V10");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.err, "");
    EXPECT_EQ(jedutilEquations(v.out), "/o23 = i2\no23.oe = vcc\n") << v.out;
    std::string signature;  // "SIG*NATU": the first 8 characters, each high bit first
    for (int c = 0; c < 8; ++c) {
        int ch = 0;
        for (int b = 0; b < 8; ++b) ch = ch << 1 | fuseGet(5828 + 8 * c + b);
        signature += char(ch);
    }
    EXPECT_EQ(signature, "SIG*NATU");
    // in the file the signature's fuses are rows like any others
    const std::string jed = readFile(dir / "design.jed");
    EXPECT_NE(jed.find("*L05824 0000" "01010011" "01001001" "01000111" "0010"), std::string::npos);
}

TEST_F(ProgramParts, BuildOncePerSectionAndWhatItCannotBuild) {
    part("p22v10");
    const int a = plainInput("a", 2);
    const int y = output("y", "", 22, 0, 7, input(22));
    sum(y, {{{a, true}}});
    writeFile(fusePatchFile, std::string("\x64\0\0\0\x01", 5));
    ASSERT_TRUE(fuseBuild(sec(), lib()));
    EXPECT_EQ(messages(), std::vector<std::string>{"WARNING: Fuse 100 is blown to 1"});
    EXPECT_FALSE(std::filesystem::exists(fusePatchFile));
    EXPECT_EQ(fuseGet(100), 1);
    EXPECT_EQ(fuses(484, 6), "111101");  // y's first row: pin 2 true
    fuseSet(484, 0);
    EXPECT_TRUE(fuseBuild(sec(), lib()));  // built: the map stays as it is
    EXPECT_EQ(fuseGet(484), 0);

    struct Case {
        const char* name;
        void (*setup)();
        std::vector<std::string> messages;
    } cases[] = {
        {"arch 9", [] { dev().general.arch = 9; }, {}},
        {"slot 8", [] { passSetArg(argModeFlag, const_cast<char*>("1")); }, {}},
    };
    for (const Case& c : cases) {
        wpResetList();
        errReset();
        sec().fuseMapBuilt = false;
        sec().family = DeviceFamily{};
        sec().isProm = false;
        dev().general.arch = 0;
        c.setup();
        EXPECT_FALSE(fuseBuild(sec(), lib())) << c.name;
        EXPECT_EQ(messages(), c.messages) << c.name;
        jedWriteSection(drvView());
        EXPECT_FALSE(std::filesystem::exists(dir / "design.jed")) << c.name;
        setArgs("", "0");
    }
}

}  // namespace
