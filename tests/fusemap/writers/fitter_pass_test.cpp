// The fitter PLA of hand-built sections on the fit-test devices through
// vornc3's entry: the directive lines, the named columns with the fitter's
// extension names, the XOR and latch columns, merged and dead rows, the
// dialects and layout letters, the .tt2 copy; berkeley-abc reads the body.
#include "abccheck.h"
#include "passc_fixture.h"
#include "tmpfs.h"

namespace {

class Fitter : public PassC {
protected:
    void SetUp() override {
        PassC::SetUp();
        libPath = VORN_TEST_LIBRARY;
    }
    std::string pla() const { return masked(readFile(dir / "design.pla")); }
    // The "Created" line holds the time of the call: masked.
    static std::string masked(std::string text) {
        const size_t p = text.find("# Created  ");
        if (p != std::string::npos) text.replace(p + 11, text.find('\r', p) - p - 11, "@TIME@");
        return text;
    }
};

// Pins a, b (dpol, not registered), the register q.d (lpol) with its
// feedback q (dpol), x with one XOR (two groups) beside its register x.d,
// the node n on pin 30 (dpol) with a dead row, the group grp, y.ce whose
// extension the fitter does not name, z.zz on pin 0 with an extension
// unknown to the device.
TestSection fitSection(const std::string& device = "fit-test") {
    TestSection s;
    s.device = device;
    s.fmt = ".jx";
    static const char texts[] = "ABCDEFGHIJ\0p1   \0r1\0d1\0me\0co\0as\0lo";
    s.texts = std::string(texts, sizeof texts);
    s.symbols = {testSymbol("a", "", 2, 2, -1, -1, -1),            // 2
                 testSymbol("b", "", 3, 2, -1, -1, -1, tfDpol),    // 3
                 testSymbol("q", "d", 20, 2, -1, -1, -1, tfLpol),  // 4
                 testSymbol("q", "", 20, 2, -1, -1, -1, tfDpol),   // 5
                 testSymbol("x", "", 21, 2, -1, -1, -1),           // 6
                 testSymbol("x", "d", 21, 2, -1, -1, -1),          // 7
                 testSymbol("n", "", 30, 9, -1, -1, -1, tfDpol),   // 8
                 testSymbol("grp", "", 0, 14, -1, -1, -1),         // 9
                 testSymbol("y", "ce", 22, 2, -1, -1, -1),         // 10
                 testSymbol("z", "zz", 0, 2, -1, -1, -1)};         // 11
    TestFrame x = sumOf(6, {{{2, true}}, {{3, false}}});
    x.terms[0].control = tfRowGroupEnd;
    s.frames = {sumOf(4, {{{2, true}, {3, true}}, {{5, false}}}),
                x,
                sumOf(7, {{{2, true}, {3, true}}}),
                sumOf(8, {{{tfColFalse, true}}, {{5, true}}}),
                sumOf(9, {{{2, true}, {3, true}}}),
                sumOf(10, {{{2, false}}}),
                sumOf(11, {{{3, true}}})};
    return s;
}

TEST_F(Fitter, WholeFileOfKind10) {
    writeVc(fitSection());
    writeFile(dir / "design.oed", "PROPERTY XILINX LOC = P12 ;\n");
    ASSERT_EQ(run("bg"), 0) << testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{"[0014vc] Please note: unknown extension encountered:  zz"});
    EXPECT_EQ(pla(), readFile(fs::path(PASSC_TEST_DATA) / "../expected/fitter.pla"));
    // switch 2: the same bytes under .tt2
    EXPECT_EQ(readFile(dir / "design.tt2"), readFile(dir / "design.pla"));
}

TEST_F(Fitter, BodyIsReadByAbc) {
    if (!abcPresent()) GTEST_SKIP() << "berkeley-abc not found";
    writeVc(fitSection());
    ASSERT_EQ(run("b"), 0) << testing::PrintToString(messages());
    // ABC's reader takes no .phase line; the phase is all ones anyway.
    std::string text = readFile(dir / "design.pla"), body;
    for (size_t p = 0; p < text.size();) {
        const size_t e = text.find('\n', p);
        const std::string line = text.substr(p, e - p + 1);
        if (line.rfind(".phase ", 0) != 0) body += line;
        p = e + 1;
    }
    writeFile(dir / "body.pla", body);
    // q.d = a & !b # !q; x = a xor !b as two groups; x.d = a & !b; n = q;
    // y = !a; z = !b (b's literals in the opposite sense)
    writeFile(dir / "hand.pla",
              ".i 3\n.o 7\n.type f\n.ilb a b q\n.ob q.D- x.XORL_REG x.XORR_REG x.D n- y z.zz\n.p 8\n"
              "10- 1000000\n--0 1000000\n10- 0001000\n1-- 0100000\n-1- 0010000\n--1 0000100\n"
              "0-- 0000010\n-0- 0000001\n.e\n");
    const std::string verdict = abcCompare((dir / "body.pla").string(), (dir / "hand.pla").string());
    EXPECT_NE(verdict.find("Networks are equivalent"), std::string::npos) << verdict << body;
}

// The variants: each device's lines that differ from kind 10's.
TEST_F(Fitter, KindsAndLayoutLetters) {
    struct Case {
        const char* device;
        const char* oed;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"fit-test-2", "",
         {"\r\n#$ NODES  1 n-:30 \r\n", "\r\n#$ PINS   8 a+:2 b-:3 q+:20 q-:20 x+:21 x+:21 y+:22 z+:0 \r\n",
          ".ilb  a b q.Q \r\n", ".ob   q.D- x.X1 x.X2 x.D n- y z.zz \r\n", "\r\n.phase 1111111\r\n",
          "\r\n11- 1001000\r\n", "\r\n-0- 0010000\r\n"},
         {"#$ GROUP", "#$ COMMAND", "JEDECFILE"}},
        {"fit-test-3", "", {"#$ PINS   8 a:2 b:3 q:20 q-:20 ", "#$ NODES  1 n:30 "}, {".type f"}},
        {"fit-test-5", "",
         {"#$ TOOL Darvex\r\n# Berkeley PLA format generated using Vorn(QX) 4.8a\r\n", " x.X1 x.X2 "},
         {"#$ DEVICE", "#$ PACKAGE"}},
        {"fit-test-13", "",
         {"\r\n#$ TITLE  ABCDEFGHIJ\r\n#$ TITLE  p1\r\n", "\r\n#$ COMMAND 1 _jx\r\n", "#$ NODES  1 n+:3 ",
          " x.X1 x.X2 "},
         {"#$ GROUP"}},
        {"fit-test-a", "",
         {"\r\n#AMD PIN   8 a+:2 ", "\r\n#AMD NODE  1 n+:30 ", "\r\n#AMD GROUP GRP a b \r\n",
          "\r\n#AMD DEVICE  fit-test-a\r\n"},
         {"#$"}},
        {"fit-test-c374", "PROPERTY PHILIPS PLC18 ;\n",
         {"\r\n#$ DEVICE PLC18;\r\n", "\r\n#$ DEVICE C374\r\n#$ PACKAGE CYC374TQFP\r\n"}, {"#$ DEVICE  "}},
        {"fit-test", "PROPERTY PHILIPS PLC18 ;\n", {"\r\n#$ DEVICE PLC18;\r\n"}, {"#$ DEVICE  "}},
    };
    for (const Case& c : cases) {
        writeVc(fitSection(c.device));
        writeFile(dir / "design.oed", c.oed);
        ASSERT_EQ(run("b"), 0) << c.device << testing::PrintToString(messages());
        const std::string text = pla();
        for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.device << ": " << p << "\n" << text;
        for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.device << ": " << a;
    }
}

TEST_F(Fitter, ModuleNamesAndCommandLines) {
    struct Case {
        std::string name, fmt;
        const char* module;
        const char* command;  // null: none
    } cases[] = {
        {"ABCDEFGHIJ", ".jx", "ABCDEFGH", "#$ COMMAND jx\r\n"},
        {"AB.C", ":", "AB", nullptr},
        {"AB CD.E", ":", "AB", nullptr},
    };
    for (const Case& c : cases) {
        TestSection s = fitSection();
        s.fmt = c.fmt;
        s.texts = c.name + std::string("\0p\0r\0d\0m\0c\0a\0l\0", 15);
        writeVc(s);
        ASSERT_EQ(run("b"), 0) << c.name;
        const std::string text = pla();
        EXPECT_NE(text.find(std::string("\r\n#$ MODULE  ") + c.module + "\r\n#$ JEDECFILE  " + c.module + "\r\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("#$ COMMAND") != std::string::npos, c.command != nullptr) << c.name;
        if (c.command) {
            EXPECT_NE(text.find(c.command), std::string::npos);
        }
    }
}

TEST_F(Fitter, EmptySections) {
    // no inputs: every row has an empty input part and all merge into one
    TestSection s = fitSection();
    s.frames = {sumOf(4, {{{tfColTrue, true}}, {{tfColTrue, true}}}), sumOf(7, {{{tfColTrue, true}}})};
    writeVc(s);
    ASSERT_EQ(run("b"), 0);
    EXPECT_NE(pla().find("\r\n.i 0\r\n.o 2\r\n.type f\r\n\r\n.ob   q.D- x.D \r\n.phase 11\r\n.p 1\r\n 11\r\n.e\r\n"),
              std::string::npos)
        << pla();
    // no live rows at all
    s.frames = {sumOf(4, {{{2, true}}})};
    s.frames[0].terms[0].control = tfRowDeleted;
    writeVc(s);
    ASSERT_EQ(run("b"), 0);
    EXPECT_NE(pla().find("\r\n.i 0\r\n.o 0\r\n.type f\r\n\r\n\r\n.phase \r\n.p 0\r\n.e\r\n"),
              std::string::npos)
        << pla();
}

TEST_F(Fitter, LongLinesAreWrittenWhole) {
    TestSection s = fitSection();
    std::string members;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "member_with_a_long_name_" + std::to_string(100 + i);
        s.symbols.push_back(testSymbol(name.c_str(), "", 0, 10, -1, -1, -1));
        members += name + " ";
    }
    std::vector<std::pair<int, bool>> literals;
    for (int i = 0; i < 20; ++i) literals.push_back({12 + i, true});
    s.frames[4] = sumOf(9, {literals});
    writeVc(s);
    ASSERT_EQ(run("b"), 0);
    const std::string line = "\r\n#$ GROUP GRP " + members + "\r\n";
    ASSERT_GT(line.size(), 500u);
    EXPECT_NE(pla().find(line), std::string::npos) << pla();
}

TEST_F(Fitter, Failures) {
    // two XORs (three groups) on kind 10
    TestSection s = fitSection();
    TestFrame x = sumOf(6, {{{2, true}}, {{3, false}}, {{5, true}}});
    x.terms[0].control = tfRowGroupEnd;
    x.terms[1].control = tfRowGroupEnd;
    s.frames[1] = x;
    writeVc(s);
    EXPECT_EQ(run("b"), 1);
    EXPECT_EQ(messages(), Lines{"[0024vc] too many XOR gates defined for output: x"});
    EXPECT_FALSE(fs::exists(dir / "design.pla"));
    // a .tt2 copy that fails on writing leaves no .tt2 and is an error
    writeVc(fitSection());
    fs::create_symlink("/dev/full", dir / "design.tt2");
    EXPECT_EQ(run("b"), 1);
    EXPECT_EQ(messages().back(), "[0010vc] disk write error:  " + (dir / "design.tt2").string());
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "design.tt2")));
    // The call failed: the PLA it wrote is not left either.
    EXPECT_FALSE(fs::exists(dir / "design.pla"));

    // On a full disk with room for the PLA only: the .tt2 copy fails, and
    // the PLA and .tt2 of the last good call stay as they were.
    Tmpfs disk(dir / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs root)";
    srcDir = disk.path();
    writeVc(fitSection());
    ASSERT_EQ(run("b"), 0);
    const auto good = disk.contents();
    ASSERT_EQ(good.count("design.tt2"), 1u);
    disk.fill(1);
    writeVc(fitSection());
    EXPECT_EQ(run("b"), 1);
    EXPECT_EQ(messages().back(), "[0010vc] disk write error:  " + (disk.path() / "design.tt2").string());
    EXPECT_EQ(disk.contents(), good);
}

}  // namespace
