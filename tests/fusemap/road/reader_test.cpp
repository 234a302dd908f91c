// The VC reader and the section driver's own decisions, on the modules
// linked directly: the in-memory form of a section, the binding of frames,
// the download check and the device families.
#include "section_fixture.h"

namespace {

// Columns 0 and 1 are the two pseudo-symbols, so a, y and z sit at columns 2, 3 and 4, and nsym
// comes to 5; the third frame, also owned by column 3, is the later one that must replace the
// first.
TestSection readerSection() {
    TestSection s;
    s.design = "my design";
    s.fmt = ":j";
    SymbolEntry y = testSymbol("y", "", 14, 2, 4, 1, 2, tfLhsv | tfLpol);
    y.demorg = 1;
    SymbolEntry z = testSymbol("z", "", 15, 2, 5, 3, 4, tfLhsv);
    s.symbols = {testSymbol("a", "", 2, 2, 2, -1, -1, tfRhsv), y, z};
    s.frames = {sumOf(3, {{{2, true}}}), sumOf(4, {{{2, false}}}), sumOf(3, {{{2, false}}, {{1, true}}})};
    return s;
}

TEST_F(SectionTest, SectionAsHeldInMemory) {
    start(readerSection());
    int result = 0;
    // A result of -1 from the only section marks the end of the file; the design name is expected
    // cut at its first space, "my design" giving "my".
    ASSERT_TRUE(section(&result));
    EXPECT_EQ(result, -1);
    const SectionContext& sec = vcSection;
    EXPECT_EQ(sec.nsym, 5);
    EXPECT_EQ(sec.design, "my");
    EXPECT_EQ(sec.part, "tc16");
    EXPECT_EQ(sec.fmt, ":j");
    EXPECT_EQ(sec.texts.size(), 27u);
    // `lpol` inverted where `demorg` is set, kept elsewhere.
    EXPECT_EQ(sym(3).flags, tfLhsv);
    EXPECT_EQ(sym(4).flags, tfLhsv);
    // The later frame of owner 3 replaces the earlier one.
    ASSERT_NE(frame(3), nullptr);
    EXPECT_EQ(frame(3)->count(), 2);
    // frames[2] is the third frame written, so the binding is by owner and the last frame wins.
    EXPECT_EQ(frame(3), sec.frames[2].get());
    EXPECT_EQ(frame(4), sec.frames[1].get());
    // Column 2 is the input a, which owns no frame.
    EXPECT_EQ(frame(2), nullptr);
    EXPECT_EQ(frame(3)->ptbase, 2u);
    EXPECT_EQ(frame(3)->fileSize, 12u + 2 * 2 * 6);
    // The second term of owner 3's later frame holds the literal on column 1 in its dat vector.
    EXPECT_TRUE(frame(3)->term(1).test(TermVector::dat, 1));
    EXPECT_EQ(frame(3)->kind(0), 1);
    EXPECT_EQ(errCount(), 0);
}

TEST_F(SectionTest, FrameWithoutTermsIsNotBound) {
    TestSection s = readerSection();
    // The frame with no terms must not be stored at all, which is why the frame of owner 4 is
    // expected at frames[0].
    s.frames = {sumOf(3, {}), sumOf(4, {{{2, false}}})};
    start(s);
    ASSERT_TRUE(section());
    EXPECT_EQ(frame(3), nullptr);
    EXPECT_EQ(frame(4), vcSection.frames[0].get());
    EXPECT_EQ(errCount(), 0);
}

TEST_F(SectionTest, MarkersEndSectionsAndTheFile) {
    TestSection second = readerSection();
    second.device = "tcnamed";
    start({readerSection(), second});
    // Result starts at 9 so that a section which leaves it untouched fails the check; 0 means more
    // sections follow, -1 that the last one was read.
    int result = 9;
    ASSERT_TRUE(section(&result));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(section(&result));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(vcSection.part, "tcnamed");
    EXPECT_EQ(vcSection.fpga, 1);
    EXPECT_EQ(vcSection.fitter, "fitx");
    EXPECT_EQ(vcSection.proc, "-o2");
}

TEST_F(SectionTest, DeviceIndependentPartSetsTheModeFlag) {
    TestSection s = readerSection();
    s.device = "tcarch9";
    start(s);
    // The mode flag is clear before any section and set only once the arch 9 device's section is
    // read.
    EXPECT_FALSE(vcModeOne());
    ASSERT_TRUE(section());
    EXPECT_TRUE(vcModeOne());
    // The FORMAT letters are not applied on arch 9.
    EXPECT_FALSE(vcOptions.has(opt::jedec));
}

TEST_F(SectionTest, UnknownDownloadKindIsInternalError) {
    start(readerSection());
    // Download::other is none of the checked kinds: the call returns 0 and records exactly one
    // error.
    EXPECT_EQ(drvCheckDownload(Download::other, vcLibrary), 0);
    EXPECT_EQ(errCount(), 1);
}

TEST(DriverFamilies, ByDeviceName) {
    struct Case {
        const char* name;
        // A pointer to member picks which family flag each case expects set, so one loop checks
        // every family.
        bool DeviceFamily::*flag;
        RouteTable route;
        int entries;
        bool lcc;
    } cases[] = {
        {"f7024", &DeviceFamily::f7024, RouteTable::none, 0, false},
        {"xl78c800", &DeviceFamily::xl78c800, RouteTable::none, 0, false},
        {"ep312", &DeviceFamily::ep3xx, RouteTable::ep312, 12, false},
        {"ep312lcc", &DeviceFamily::ep3xx, RouteTable::ep312, 12, true},
        {"ep324x", &DeviceFamily::ep3xx, RouteTable::ep324, 24, false},
        {"ep324lcc", &DeviceFamily::ep3xx, RouteTable::ep324, 24, true},
        {"ep1800", &DeviceFamily::ep1800, RouteTable::none, 0, false},
        {"max5032", &DeviceFamily::max5, RouteTable::none, 0, false},
        {"v5000", &DeviceFamily::v5000, RouteTable::none, 0, false},
        {"v2500b", &DeviceFamily::v2500b, RouteTable::v2500b, 24, false},
        {"v2500blcc", &DeviceFamily::v2500b, RouteTable::v2500b, 24, true},
        {"p22v10s1", &DeviceFamily::p22v10s, RouteTable::none, 0, false},
    };
    for (const Case& c : cases) {
        DeviceFamily f = drvFamilies(c.name);
        EXPECT_TRUE(f.*c.flag) << c.name;
        EXPECT_EQ(f.route, c.route) << c.name;
        EXPECT_EQ(f.routeEntries, c.entries) << c.name;
        EXPECT_EQ(f.lcc, c.lcc) << c.name;
    }
    // Exact names are not prefixes.
    for (const char* name : {"ep1800x", "v5000a", "f70245", "p22v10", "v2500"}) {
        // Longer names such as "ep1800x" and shorter ones such as "p22v10" or "v2500" must set
        // none of these flags.
        DeviceFamily f = drvFamilies(name);
        EXPECT_FALSE(f.ep1800 || f.v5000 || f.f7024 || f.p22v10s || f.v2500b) << name;
    }
}

}  // namespace
