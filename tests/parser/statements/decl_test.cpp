// Declarations through VornaProc: PIN, PINNODE and NODE give the symbols of
// VB their pins and types, FIELD and GROUP their members, MIN, DEMORGAN and
// REGISTER_SELECT their levels; each check gives its message on its line.
#include "vbpass_fixture.h"

namespace {

using Decl = VbPass;

}  // namespace

TEST_F(Decl, PinsPinnodesAndNodes) {
    // NODE numbers count on from the device's pins (24) across the blocks of
    // a run; an extension takes the pin and kind of its name.
    const std::string sym = compiled(header("signals") +
                                     "PIN 1 = clk;\n"
                                     "PIN [2, 3..5] = [a, b, c, d];\n"
                                     "PIN 'd'23 = !y;\n"
                                     "PIN [14..16] = [q2..0];\n"
                                     "PINNODE 30 = buried;\n"
                                     "PINNODE [31, 32] = [!n1, n0];\n"
                                     "NODE [t1, t0];\n"
                                     "q0.d = a;\n"
                                     "t1.d = b;\n"
                                     "y = t1 & n1;\n" +
                                     header("second") +
                                     "PIN 2 = a;\n"
                                     "NODE !m;\n"
                                     "m = a;\n",
                                     "sym");
    EXPECT_EQ(sym, expected("decl_signals.sym"));
}

TEST_F(Decl, PinNumbersAgainstVariables) {
    EXPECT_EQ(failed(header("pins") + "PIN [2, 3, 4] = [a, b];\n"),
              (Lines{"  9:PIN [2, 3, 4] = [a, b];", "                          ^",
                     "[0012va] vector size mismatch:  lhs size = 3, rhs size = 2"}));
    // Mode flag 1 takes what there is: the numbers left over are unused, a
    // variable without a number gets pin 0.
    writeSource(header("pins") + "PIN [2, 3, 4] = [a, b];\nPIN 5 = [c, d];\n");
    ASSERT_EQ(run("", "p22v10", "123456", "1"), 0) << ::testing::PrintToString(messages());
    EXPECT_EQ(lines("sym"), "sym 0 \"\" \"\" pin 0 type 6 flags 0x00 demorg 0 ff 0\n"
                            "sym 1 \"\" \"\" pin 0 type 7 flags 0x00 demorg 0 ff 0\n"
                            "sym 2 \"a\" \"\" pin 2 type 2 flags 0x01 demorg 0 ff 0\n"
                            "sym 3 \"b\" \"\" pin 3 type 2 flags 0x01 demorg 0 ff 0\n"
                            "sym 4 \"c\" \"\" pin 5 type 2 flags 0x01 demorg 0 ff 0\n"
                            "sym 5 \"d\" \"\" pin 0 type 2 flags 0x01 demorg 0 ff 0\n");
}

TEST_F(Decl, NumbersThatDoNotFitAreRefused) {
    // A pin is 16 bits, every number 32: a larger one is named, never cut.
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"PIN 65539 = v;\n", "[0002va] invalid number:  65539"},
        {"PIN 4294967298 = v;\n", "[0002va] invalid number:  4294967298"},
        {"PIN 'h'10000 = v;\n", "[0002va] invalid number:  65536"},
        {"PIN [2..5] = [a3..0];\ny = [a3..0]:12345678901234567890123;\n",
         "[0002va] invalid number:  12345678901234567890123"},
        {"MIN y = 'h'100000001;\n", "[0002va] invalid number:  100000001"},
    };
    for (const Case& c : cases) {
        const Lines m = failed(header("numbers") + c.body);
        EXPECT_NE(std::find(m.begin(), m.end(), c.message), m.end()) << c.body << ::testing::PrintToString(m);
    }
    // The largest pin still passes.
    const std::string sym = compiled(header("numbers") + "PINNODE 65535 = v;\nPIN 2 = a;\nv = a;\n", "sym");
    EXPECT_NE(sym.find("\"v\" \"\" pin 65535 type 9"), std::string::npos) << sym;
}

TEST_F(Decl, BlockWithMoreSymbolsThanItsRecordsHold) {
    // Two fields of 40,001 members each: 80,002 symbols, where ordinals and
    // the record count are 16 bits.
    const Lines m = failed(header("big") + "FIELD f = [a0..40000];\nFIELD g = [b0..40000];\n");
    EXPECT_EQ(m, Lines{"[0015va] out of memory:  symbol table of block big: more than 65532 symbols"});
}

TEST_F(Decl, AlreadyDeclared) {
    EXPECT_EQ(failed(header("twice") +
                     "PIN 2 = x;\n"
                     "PIN [3, 4] = [y, x];\n"
                     "FIELD f = [x, y];\n"
                     "FIELD f = [y];\n"
                     "NODE y;\n"),
              (Lines{" 10:PIN [3, 4] = [y, x];", "                       ^", "[0014va] variable already declared:  x",
                     " 12:FIELD f = [y];", "          ^", "[0014va] variable already declared:  f",
                     " 13:NODE y;", "          ^", "[0014va] variable already declared:  y"}));
}

TEST_F(Decl, FieldsAndGroups) {
    // Members keep their negations and extensions; a field inside a list is
    // its members; a group's members become symbols of their own.
    const std::string src = header("groups") +
                            "PIN [2..5] = [a, b, c, d];\n"
                            "FIELD pair = [c, !d];\n"
                            "FIELD sel = [a, b.d, pair];\n"
                            "GROUP g = [a, b.oe, pair];\n"
                            "PIN 14 = y;\n"
                            "y = sel:&;\n";
    EXPECT_EQ(compiled(src), "eq g = ( a b.oe c !d )\n"
                             "eq pair = ( c !d )\n"
                             "eq sel = ( a b.d c !d )\n"
                             "eq y = ( ( a & b.d & c & !d ) )\n");
    EXPECT_NE(lines("sym").find("\"g\" \"\" pin 0 type 14 flags 0x00"), std::string::npos);
}

TEST_F(Decl, MinimizationLevels) {
    // Levels given twice are OR-ed; a level out of range leaves the levels
    // as they were; any level of 2 or more makes the header's fmt '.'.
    const std::string src = header("levels") +
                            "PIN [2, 3] = [a, b];\n"
                            "PIN [14, 15] = [y, z];\n"
                            "MIN [y, z.oe] = 1;\n"
                            "MIN y = 2;\n"
                            "y = a;\nz = b;\nz.oe = a;\n";
    EXPECT_EQ(compiled(src, "sym"), "sym 0 \"\" \"\" pin 0 type 6 flags 0x00 demorg 0 ff 0\n"
                                    "sym 1 \"\" \"\" pin 0 type 7 flags 0x00 demorg 0 ff 0\n"
                                    "sym 2 \"a\" \"\" pin 2 type 2 flags 0x81 demorg 0 ff 0\n"
                                    "sym 3 \"b\" \"\" pin 3 type 2 flags 0x81 demorg 0 ff 0\n"
                                    "sym 4 \"y\" \"\" pin 14 type 2 flags 0x4b demorg 0 ff 0\n"
                                    "sym 5 \"z\" \"\" pin 15 type 2 flags 0x41 demorg 0 ff 0\n"
                                    "sym 6 \"z\" \"oe\" pin 15 type 5 flags 0x49 demorg 0 ff 0\n");
    EXPECT_EQ(lines("fmt"), "fmt \".\" \"\"\n");
    EXPECT_EQ(failed(header("levels") + "PIN 14 = y;\nMIN y = 5;\n"),
              (Lines{" 10:MIN y = 5;", "             ^", "[0031va] invalid minimization level:  "}));
}

TEST_F(Decl, DemorganLevels) {
    // p22v10: programmable polarity, so level 2 gives the signal a twin.
    const std::string src = header("dm") +
                            "PIN [2, 3] = [a, b];\n"
                            "PIN 23 = y;\n"
                            "PIN 22 = z;\n"
                            "DEMORGAN y = 2;\n"
                            "DEMORGAN z = 1;\n"
                            "y = a & b;\nz = a # b;\n";
    EXPECT_EQ(compiled(src, "sym"), "sym 0 \"\" \"\" pin 0 type 6 flags 0x00 demorg 0 ff 0\n"
                                    "sym 1 \"\" \"\" pin 0 type 7 flags 0x00 demorg 0 ff 0\n"
                                    "sym 2 \"a\" \"\" pin 2 type 2 flags 0x81 demorg 0 ff 0\n"
                                    "sym 3 \"b\" \"\" pin 3 type 2 flags 0x81 demorg 0 ff 0\n"
                                    "sym 4 \"y\" \"\" pin 23 type 2 flags 0x41 demorg 0 ff 0\n"
                                    "sym 5 \"y$demorg\" \"\" pin 23 type 2 flags 0x41 demorg 2 ff 0\n"
                                    "sym 6 \"z\" \"\" pin 22 type 2 flags 0x41 demorg 1 ff 0\n");
    EXPECT_EQ(equations(), "eq y = ( a & b )\n"
                           "eq y$demorg = ( a & b )\n"
                           "eq z = ( a # b )\n");
    // Option kb gives level 2 to every register-type output of such cells.
    writeSource(header("dm") + "PIN [2, 3] = [a, b];\nPIN 22 = z;\nz = a # b;\n");
    ASSERT_EQ(run("kb"), 0);
    EXPECT_EQ(vbTextLines(lines("sym"), "sym 5"), "sym 5 \"z$demorg\" \"\" pin 22 type 2 flags 0x41 demorg 2 ff 0\n");

    // p16l8: fixed polarity; the level is reset, with a warning.
    writeSource(header("dm") + "PIN 2 = a;\nPIN 19 = y;\nDEMORGAN y = 1;\ny = a;\n");
    ASSERT_EQ(run("", "p16l8"), 0);
    EXPECT_EQ(messages(), Lines{"[0048va] Please note: fixed polarity device, reset DeMorgan level to 0: y"});
    EXPECT_EQ(vbTextLines(lines("sym"), "sym 3"), "sym 3 \"y\" \"\" pin 19 type 2 flags 0x41 demorg 0 ff 0\n");

    EXPECT_EQ(failed(header("dm") + "PIN 23 = y;\nDEMORGAN y = 3;\n"),
              (Lines{" 10:DEMORGAN y = 3;", "                  ^", "[0046va] invalid DeMorgan level "}));
}

TEST_F(Decl, RegisterSelectLevels) {
    EXPECT_EQ(failed(header("rs") + "PIN 23 = q;\nREGISTER_SELECT q = 6;\n"),
              (Lines{" 10:REGISTER_SELECT q = 6;", "                         ^",
                     "[0051va] invalid Register_Select level "}));
    // The p22v10 has D registers only: a T register cannot be selected.
    writeSource(header("rs") + "PIN 2 = a;\nPIN 23 = q;\nREGISTER_SELECT q = 2;\nq.d = a;\n");
    ASSERT_EQ(run(""), 0);
    EXPECT_EQ(messages(), Lines{"[0050va] Please note: invalid register type conversion: q"});
    EXPECT_EQ(equations(), "eq q.d = ( a )\n");
}

TEST_F(Decl, DeviceFromTheSourceOrMissing) {
    // With slot 4 "&" the DEVICE text names the device, lower-cased and cut
    // at its first blank.
    writeSource(header("dev") + "Device P16L8 with extra words;\nPIN 2 = a;\nPIN 19 = y;\ny = a;\n");
    ASSERT_EQ(run("", "&"), 0) << ::testing::PrintToString(messages());
    EXPECT_EQ(lines("libent").rfind("libent part \"p16l8\" flags 1 ", 0), 0u) << lines("libent");
    // Without one the device cannot be loaded: at the end of the source, or
    // at a NODE statement, which numbers its nodes after the device's pins.
    EXPECT_EQ(failed(header("dev") + "PIN 2 = a;\n", "&"), Lines{"[0038va] target device not specified"});
    writeSource(header("dev") + "NODE n;\nPIN 2 = a;\n");
    EXPECT_EQ(run("l", "&"), 1);
    EXPECT_EQ(messages(), Lines{"[0038va] target device not specified"});
    const Lines body = listingBody();
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(Lines(body.end() - 2, body.end()), (Lines{"  9:NODE n;", "[0038va] target device not specified"}));
}

TEST_F(Decl, DuplicateHeaderNameEndsThePassAtOnce) {
    // Nothing after the second "one" is read: its syntax error is not reported.
    EXPECT_EQ(failed(header("one") + "PIN 2 = a;\n" + header("one") + "x = ;\n"),
              (Lines{" 10:Name one;", "            ^", "[0040va] invalid or duplicate header name:  one"}));
}

// Names are duplicates when the files named after them would be one: the
// intermediate file keeps 28 characters of a name, pass C cuts it at a blank
// and takes its base. Names that differ as files stay apart.
TEST_F(Decl, NamesThatNameTheSameFileAreDuplicates) {
    const std::string long28 = "abcdefghijklmnopqrstuvwxyz01";
    struct Case {
        std::string first, second;
        bool duplicate;
    } cases[] = {
        {long28 + "_one", long28 + "_two", true},
        {"cnt one", "cnt two", true},
        {"dir/cnt", "cnt", true},
        {"cnt.pld", "cnt", true},
        {"cnt", "Cnt", false},
        {long28.substr(0, 26) + "_one", long28.substr(0, 26) + "_two", false},
        {"cnt:v1", "cnt:v2", false},
    };
    for (const Case& c : cases) {
        const std::string src = header(c.first) + "PIN 2 = a;\n" + header(c.second) + "PIN 2 = a;\n";
        if (!c.duplicate) {
            EXPECT_EQ(compiled(src, "design").size() > 0, true) << c.second;
            continue;
        }
        const Lines got = failed(src);
        ASSERT_FALSE(got.empty()) << c.second;
        EXPECT_EQ(got.back(), "[0040va] invalid or duplicate header name:  " + c.second) << c.second;
    }
    // A name that leaves no file name is refused as an empty one.
    EXPECT_EQ(failed(header("dir/") + "PIN 2 = a;\n").back(), "[0040va] invalid or duplicate header name:  dir/");
}

TEST_F(Decl, BlockNamedLikeTheUnnamedOne) {
    // "no_name" is only the name of a block not yet named: a design may take
    // it once, and a second block of that name is a duplicate.
    EXPECT_EQ(compiled(header("no_name") + "PIN 2 = a;\n", "design"), "design \"no_name\"\n");
    EXPECT_EQ(failed(header("no_name") + header("no_name")),
              (Lines{"  9:Name no_name;", "                ^", "[0040va] invalid or duplicate header name:  no_name"}));
}
