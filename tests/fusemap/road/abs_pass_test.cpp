// The absolute file through vornc3's entry on hand-built VC files: its text
// as tfdump prints it compared with expected files, the polarities the fuse
// map programmed, and what is left of it after errors.
#include <cstdlib>
#include <regex>

#include "passc_fixture.h"

namespace {

class AbsPass : public PassC {
protected:
    fs::path absPath() const { return dir / "design.abs"; }

    // The file as tfdump prints it. The directory entry's place in the test
    // library is not the file's concern: its size and offset are masked
    // (AbsHeaderCarriesTheDirectoryEntry checks them).
    std::string dump() const {
        TfContents c;
        std::string error;
        EXPECT_TRUE(tfReadPath(absPath().string(), &c, &error)) << error;
        return std::regex_replace(tfFormatText(c), std::regex("size=[0-9]+ offset=[0-9]+"), "size=* offset=*");
    }
    // Compares with expected/<name>; VORN_WRITE_EXPECTED=1 writes it instead.
    void expectDump(const std::string& name) const {
        const fs::path path = fs::path(PASSC_TEST_EXPECTED) / name;
        const std::string got = dump();
        if (std::getenv("VORN_WRITE_EXPECTED")) writeFile(path, got);
        EXPECT_EQ(got, readFile(path)) << name;
    }
};

// Inputs c, a, b on pins 1, 2 and 3 (columns 2, 3, 4). tc16 and tcabs:
// cell 1 drives pin 14 and cell 3 pin 15, each with its own array (cells 2
// and 4); tcabs adds cell 5 on pin 13, fed by the array of pin 14.
std::vector<SymbolEntry> inputs(uint8_t bFlags = 0) {
    return {testSymbol("c", "", 1, 2, 1, -1, -1, tfRhsv), testSymbol("a", "", 2, 2, 2, -1, -1, tfRhsv),
            testSymbol("b", "", 3, 2, 3, -1, -1, uint8_t(tfRhsv | bFlags))};
}

// y (column 5) with 3 terms and w (column 6) with 2 on the array of cell 2;
// z (column 7) with one term on its own array.
TestSection chained() {
    TestSection s;
    s.device = "tcabs";
    s.symbols = inputs();
    s.symbols.push_back(testSymbol("y", "", 14, 2, 4, 1, 2, tfLhsv));
    s.symbols.push_back(testSymbol("w", "", 13, 2, -1, 5, 2, tfLhsv));
    s.symbols.push_back(testSymbol("z", "", 15, 2, 5, 3, 4, tfLhsv));
    s.frames = {sumOf(5, {{{3, true}}, {{4, true}}, {{2, false}}}), sumOf(6, {{{3, true}, {4, true}}, {{3, false}, {2, true}}}),
                sumOf(7, {{{2, false}}})};
    return s;
}

TEST_F(AbsPass, ChainOnOneArrayIsOneFrame) {
    writeVc(chained());
    ASSERT_EQ(run("a"), 0) << testing::PrintToString(messages());
    expectDump("abs_chain.txt");
}

TEST_F(AbsPass, SectionsEndWithMoreThenEndOfFile) {
    TestSection second = chained();
    second.design = "second part";  // cut at the blank
    second.frames.pop_back();
    writeVc({chained(), second});
    ASSERT_EQ(run("a"), 0) << testing::PrintToString(messages());
    expectDump("abs_two_sections.txt");
}

// A FIELD (type 1) and a GROUP (type 14) with frames: after the term
// frames, marked 0x80; a FIELD without a frame writes nothing.
TEST_F(AbsPass, FieldAndGroupFramesFollowTheTermFrames) {
    TestSection s = chained();
    s.symbols.push_back(testSymbol("f", "", 0, 1, -1, -1, -1));   // 8
    s.symbols.push_back(testSymbol("g", "", 0, 14, -1, -1, -1));  // 9
    s.symbols.push_back(testSymbol("h", "", 0, 1, -1, -1, -1));   // 10: no frame
    s.frames.insert(s.frames.begin(), sumOf(8, {{{2, true}}, {{3, true}}}));
    s.frames.push_back(sumOf(9, {{{4, false}}}));
    writeVc(s);
    ASSERT_EQ(run("a"), 0) << testing::PrintToString(messages());
    expectDump("abs_field.txt");
}

TEST_F(AbsPass, SectionWithoutFramesHoldsHeaderTextsAndEntries) {
    TestSection s = chained();
    s.frames.clear();
    writeVc(s);
    ASSERT_EQ(run("a"), 0) << testing::PrintToString(messages());
    expectDump("abs_no_frames.txt");
}

// arch 9: frames numbered from 1 in symbol order (internal names and
// groups numbered too, their frames not written as term frames); A takes
// the number of A.d, D that of D.LQ (any case), C none from C.oe; a lin of
// 0 becomes -1, others stay.
TEST_F(AbsPass, Arch9NumbersFramesAndPlainNamesTakeTheirRegister) {
    TestSection s;
    s.device = "tcarch9";
    s.symbols = {testSymbol("in", "", 2, 2, 0, -1, -1, tfRhsv),     // 2
                 testSymbol("B", "", 14, 2, 3, -1, -1, tfLhsv),     // 3: frame 1
                 testSymbol(".x", "", 0, 2, -1, -1, -1),            // 4: frame 2, not written
                 testSymbol("A", "", 15, 2, 4, -1, -1, tfRhsv),     // 5: takes 3
                 testSymbol("A", "d", 15, 2, -1, -1, -1, tfLhsv),   // 6: frame 3
                 testSymbol("C", "oe", 13, 2, -1, -1, -1, tfLhsv),  // 7: frame 4
                 testSymbol("C", "", 13, 2, 0, -1, -1),             // 8: keeps -1
                 testSymbol("f", "", 0, 1, -1, -1, -1),             // 9: frame 5, a FIELD
                 testSymbol("D", "", 12, 2, -1, -1, -1),            // 10: takes 6
                 testSymbol("D", "LQ", 12, 2, -1, -1, -1, tfLhsv)}; // 11: frame 6
    s.frames = {sumOf(6, {{{2, true}}}), sumOf(3, {{{2, false}}, {{5, true}}}), sumOf(4, {{{2, true}}}),
                sumOf(7, {{{tfColTrue, true}}}), sumOf(9, {{{3, true}}}), sumOf(11, {{{2, true}}})};
    writeVc(s);
    ASSERT_EQ(run("a"), 0) << testing::PrintToString(messages());
    expectDump("abs_arch9.txt");

    // fpga 1: used symbols numbered as inputs from 1, the others -1.
    s.device = "tcarch9f";
    writeVc(s);
    ASSERT_EQ(run("a"), 0) << testing::PrintToString(messages());
    TfContents c;
    std::string error;
    ASSERT_TRUE(tfReadPath(absPath().string(), &c, &error)) << error;
    std::vector<int> lins;
    for (const SymbolEntry& e : c.sections.at(0).entries) lins.push_back(e.lin);
    EXPECT_EQ(lins, (std::vector<int>{-1, -1, 1, -1, -1, 2, -1, -1, -1, -1, -1, -1}));
}

// b is complemented in the device (dpol): its literals go out with the
// polarity programmed into the fuse map, the opposite of the one read.
TEST_F(AbsPass, LiteralOfADpolSymbolCarriesTheProgrammedPolarity) {
    TestSection s = chained();
    s.symbols = inputs(tfDpol);
    s.symbols.push_back(testSymbol("y", "", 14, 2, 4, 1, 2, tfLhsv));
    s.frames = {sumOf(5, {{{4, true}, {3, true}}, {{4, false}}})};
    writeVc(s);
    ASSERT_EQ(run("a"), 0) << testing::PrintToString(messages());
    TfContents c;
    std::string error;
    ASSERT_TRUE(tfReadPath(absPath().string(), &c, &error)) << error;
    const TermFrame& f = c.sections.at(0).frames.at(0);
    const size_t w = tfPtbase(f.header.nvar);
    EXPECT_FALSE(tfTestBit(f.row(0) + 2 * w, 4));  // b read true, programmed complemented
    EXPECT_TRUE(tfTestBit(f.row(0) + 2 * w, 3));   // a as read
    EXPECT_TRUE(tfTestBit(f.row(1) + 2 * w, 4));
}

TEST_F(AbsPass, AbsHeaderCarriesTheDirectoryEntry) {
    writeVc(chained());
    const std::string vc = readFile(dir / vcName);
    ASSERT_EQ(run("s"), 0);
    const std::string abs = readFile(absPath());
    ASSERT_GE(abs.size(), 131u);
    EXPECT_EQ(abs.substr(101, 30), vc.substr(101, 30));  // part, flags, size, offset, textlen
    EXPECT_EQ(abs.substr(0, 4), std::string("\x25\x5b\x05\x00", 4));  // 23333, version 5
    EXPECT_EQ(abs.substr(8, 16), std::string(16, '\0'));  // no fmt
}

TEST_F(AbsPass, OptionSWritesTheSameFileAsA) {
    writeVc({chained(), chained()});
    ASSERT_EQ(run("a"), 0);
    const std::string a = readFile(absPath());
    writeVc({chained(), chained()});
    ASSERT_EQ(run("s"), 0);
    EXPECT_EQ(readFile(absPath()), a);
    EXPECT_FALSE(a.empty());
}

// Whatever ends the call with an error leaves no .abs behind.
TEST_F(AbsPass, NoFileIsLeftAfterAnError) {
    struct Case {
        const char* what;
        std::function<void(TestSection&)> change;
        std::function<void()> prepare;
        Lines expected;
    } cases[] = {
        {"term limit", [](TestSection& s) { s.frames[2] = sumOf(7, {{{2, true}}, {{3, true}}, {{4, true}}, {{2, false}}, {{3, false}}}); },
         [] {}, {"[0006vc] excessive number of product terms:  z: 5 terms, its cell takes 4 at most"}},
        {"disk full", [](TestSection&) {}, [this] { fs::create_symlink("/dev/full", absPath()); },
         {"[0010vc] disk write error:  " + absPath().string()}},
        {"fatal after the open", [](TestSection& s) { s.frames[1].terms[0].owners.clear(); }, [] {},
         {"[1011vc] program error:  "}},
        {"in the second section", [](TestSection&) {}, [] {}, {"[0002vc] invalid file:  intermediate file"}},
    };
    for (const Case& c : cases) {
        TestSection s = chained();
        c.change(s);
        TestSection bad = chained();
        bad.magic = std::string(c.what) == "in the second section" ? 1 : tfMagic;
        writeVc(bad.magic == tfMagic ? std::vector<TestSection>{s} : std::vector<TestSection>{s, bad});
        fs::remove(absPath());
        c.prepare();
        EXPECT_EQ(run("a"), 1) << c.what;
        EXPECT_EQ(messages(), c.expected) << c.what;
        EXPECT_FALSE(fs::exists(fs::symlink_status(absPath()))) << c.what;
        EXPECT_FALSE(fs::exists(dir / vcName)) << c.what;
    }
}

}  // namespace
