// The node map and device mapping through the entry: VM entries of real
// designs on the bundled devices, buried and relative nodes, derived items,
// the variant retry and the usage checks on the test devices of
// devices.dev.
#include <sstream>

#include "passb_fixture.h"

namespace {

std::string design(const std::string& device, const std::string& body) {
    return "Name t;\nPartno 01;\nRevision 01;\nDate 12/15/26;\nDesigner Vorn;\nCompany Vorn;\n"
           "Assembly Board;\nLocation U1;\nDevice " + device + ";\n" + body;
}

std::string example(const std::string& name) { return readFile(fs::path(VORN_EXAMPLES) / name); }

}  // namespace

TEST_F(PassB, BundledDevicesMapRealDesigns) {
    struct Case {
        const char* name;
        std::string source;
    } cases[] = {
        {"counter", example("counter.pld")},
        {"decoder", example("decoder.pld")},
        {"sequencer", example("sequencer.pld")},
        // Pin 19 writes its enable, pin 18 gets a derived one.
        {"p16l8", design("p16l8", "PIN [1..3] = [a, b, c];\nPIN 19 = !y;\nPIN 18 = z;\nPIN 14 = io;\n"
                                  "y = a & b;\ny.oe = c;\nz = a # io;\n")},
        {"p16r8", design("p16r8", "PIN 1 = clk;\nPIN [2, 3] = [a, b];\nPIN 11 = !oe;\nPIN [19, 18] = [q0, q1];\n"
                                  "q0.d = a & !q1;\nq1.d = q0 # b;\n")},
        {"g22v10", design("g22v10", "PIN 1 = clk;\nPIN 2 = a;\nPIN 23 = !y;\nPIN 22 = q;\n"
                                    "y = a;\nq.d = a & q;\nq.oe = a;\nq.ar = a & y;\n")},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(compile(c.source), 0) << c.name << ::testing::PrintToString(messages());
        EXPECT_EQ(vmLines("entry"), expected(std::string("map_") + c.name + ".txt", vmLines("entry"))) << c.name;
        EXPECT_FALSE(fs::exists(vbName));
    }
}

TEST_F(PassB, NodesAreNumberedAndMapped) {
    useTestDevices();
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        // Relative index 3 on 10 pins: node 14; the node named first is
        // placed with its buried node.
        {"relative", "PIN 1 = a;\nPINNODE 4099 = n;\nn.d = a;\n"},
        // 14 taken: the next free number.
        {"relative_taken", "PIN 1 = a;\nPINNODE 14 = m;\nPINNODE 4099 = n;\nn.d = a;\nm.d = a;\n"},
        // The register of pin 7 lies two cell records after the pin's.
        {"dq", "PIN 1 = a;\nPIN 7 = q;\nq.dq = a;\n"},
        // An extension in capitals is looked up and stored in lower case.
        {"upper", "PIN 1 = a;\nPIN 9 = y;\ny.OE = a;\ny = a;\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(compile(design("tn", c.body)), 0) << c.name << ::testing::PrintToString(messages());
        EXPECT_EQ(vmLines("entry"), expected(std::string("nodes_") + c.name + ".txt", vmLines("entry"))) << c.name;
    }
}

TEST_F(PassB, NodeAboveTwoHundredFiftySixKeepsItsOwnCell) {
    useTestDevices();
    ASSERT_EQ(compile(design("tk", "PIN 1 = a;\nPIN 2 = y;\nPINNODE 258 = n;\ny = a;\nn = a;\n")), 0)
        << ::testing::PrintToString(messages());
    const std::string entries = vmLines("entry");
    EXPECT_NE(entries.find("name=\"y\" ext=\"\" pin=2 type=2 flags=0x41 ord=4 demorg=1 ff=0 lin=-1 lcell=1 lptcell=2"),
              std::string::npos) << entries;
    EXPECT_NE(entries.find("name=\"n\" ext=\"\" pin=258 type=9 flags=0x41 ord=3 demorg=1 ff=0 lin=-1 lcell=3 lptcell=4"),
              std::string::npos) << entries;
}

TEST_F(PassB, UsageErrorsNameTheSymbol) {
    useTestDevices();
    struct Case {
        const char* device;
        std::string body;
        Lines messages;
    } cases[] = {
        {"tn", "PIN 1 = a;\nPIN 1 = b;\nPIN 9 = y;\ny = a & b;\n", {"[0009vb] pin/node 1 redeclared:  b"}},
        {"tn", "PIN 1 = a;\nPIN 8 = y;\nPIN 8 = z;\ny = a;\nz = a;\n", {"[0009vb] pin/node 8 redeclared:  z"}},
        {"tn", "PIN 1 = a;\nPIN 30 = y;\ny = a;\n", {"[0012vb] pin/node 30 invalid usage:  y"}},
        {"tn", "PIN 1 = a;\nPIN 6 = y;\ny = a;\n", {"[0012vb] pin/node 6 invalid usage:  y"}},
        {"tn", "PIN 1 = a;\nPINNODE 13 = q;\nq.j = a;\n",
         {"[0018vb] missing flip-flop expression for:  q.j", "[0019vb] Please note: DeMorgan's theorem invoked for:  q.j"}},
        {"tn", "PIN 1 = a;\nPINNODE 4097 = n;\nPINNODE 4097 = m;\nn.d = a;\n",
         {"[0024vb] output defined for node which does not exist:  n"}},
        {"tn", "PIN 1 = a;\nPINNODE 4200 = n;\nn.d = a;\n",
         {"[0024vb] output defined for node which does not exist:  n", "[1026vb] program  error:  "}},
        {"p22v10", "PIN 2 = a;\nPIN 23 = y;\ny = a;\ny.d = a;\n", {"[0025vb] pin/node 23 output mutually excluded by previous output:  y.d"}},
        // Two outputs on one I/O pin: the second takes its input and its cell.
        {"p22v10", "PIN 2 = a;\nPIN 14 = y;\nPIN 14 = z;\ny = a;\nz = a;\n", {"[0009vb] pin/node 14 redeclared:  z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(design(c.device, c.body)), 1) << c.body;
        EXPECT_EQ(messages(), c.messages) << c.body;
        EXPECT_FALSE(fs::exists(vmName)) << c.body;
        EXPECT_FALSE(fs::exists(vbName)) << c.body;
    }
}

// The virtual device has no cells to tell a register's kind: a JK or SR
// register given one of its two inputs is refused as on a device with such
// cells; both, or a D register, pass.
TEST_F(PassB, VirtualRegisterGivenOneOfItsTwoInputsIsAnError) {
    struct Case {
        std::string equations;
        Lines messages;
    } cases[] = {
        {"y.j = a;\n", {"[0018vb] missing flip-flop expression for:  y.j"}},
        {"y.k = a;\n", {"[0018vb] missing flip-flop expression for:  y.k"}},
        {"y.s = a;\n", {"[0018vb] missing flip-flop expression for:  y.s"}},
        {"y.r = a;\n", {"[0018vb] missing flip-flop expression for:  y.r"}},
        {"y.j = a;\nz.k = a;\n",
         {"[0018vb] missing flip-flop expression for:  y.j", "[0018vb] missing flip-flop expression for:  z.k"}},
        {"y.j = a;\ny.k = !a;\n", {}},
        {"y.s = a;\ny.r = !a;\n", {}},
        {"y.d = a;\n", {}},
    };
    for (const Case& c : cases) {
        const std::string body = "PIN 0 = [clk, a, y, z];\ny.ck = clk;\nz.ck = clk;\n" + c.equations;
        EXPECT_EQ(compile(design("virtual", body)), c.messages.empty() ? 0 : 1) << c.equations;
        EXPECT_EQ(messages(), c.messages) << c.equations;
    }
}

TEST_F(PassB, EquationOnASupplyPinIsAnError) {
    // The frame is still built; it may have messages of its own after this.
    useTestDevices();
    EXPECT_EQ(compile(design("tn", "PIN 1 = a;\nPIN 10 = v;\nv = a;\n")), 1);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), "[0027vb] Invalid output pin: v");
    EXPECT_FALSE(fs::exists(vmName));
}

TEST_F(PassB, DerivedItemChecks) {
    useTestDevices();
    struct Case {
        const char* device;
        std::string body;
        int result;
        Lines messages;
    } cases[] = {
        {"ti1", "PIN 1 = a;\nPIN 2 = y;\ny = a;\n", 1,
         {"[0016vb] Please note: no expression assigned to:  y.ck", "[0016vb] no expression assigned to:  y.sp"}},
        {"ti2", "PIN 1 = a;\nPIN 2 = y;\nPIN 3 = z;\nPIN 4 = w;\ny = a;\nz = a;\nw = a;\nw.sp = a;\n", 1,
         {"[0021vb] no expression allowed for:  w.sp", "[0020vb] invalid mix of banked outputs:  z.ck"}},
        {"ti3", "PIN 1 = a;\nPIN 2 = y;\nPIN 3 = z;\ny = a;\nz = a;\n", 1, {"[1003vb] program  error:  "}},
        {"ti4", "PIN 1 = a;\nPIN 2 = y;\nPIN 3 = z;\nPIN 4 = w;\ny = a;\nz = a;\nw = a;\n", 1,
         {"[1007vb] program  error:  w", "[1004vb] program  error:  ", "[1006vb] program  error:  z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(design(c.device, c.body)), c.result) << c.device;
        EXPECT_EQ(messages(), c.messages) << c.device;
    }
}

TEST_F(PassB, VariantRetry) {
    useTestDevices();
    struct Case {
        const char* device;
        std::string body;
        const char* loaded;  // the device of the VM header
        int items;
    } cases[] = {
        // [kind 4 prio 3, kind 1 prio 3] with a D register: the later.
        {"tv", "PIN 1 = a;\nPIN 3 = r;\nr.d = a;\n", "tv1", 0},
        {"tv", "PIN 1 = a;\nPIN 2 = y;\ny = a;\n", "tv4", 1},
        // [kind 2 prio 5] without a cell of type 2: the device stays.
        {"tvc", "PIN 1 = a;\nPIN 2 = y;\ny = a;\n", "tvc", 1},
        {"tvc", "PIN 1 = a;\nPIN 4 = w;\nw.oe = a;\n", "tv2", 0},
        // A variant naming the device loaded: no derived items.
        {"tvs", "PIN 1 = a;\nPIN 2 = y;\ny = a;\n", "tvs", 0},
        // A cycle ends at the device that names one loaded before.
        {"tca", "PIN 1 = a;\nPIN 2 = y;\ny = a;\n", "tcb", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(compile(design(c.device, c.body)), 0) << c.device << ::testing::PrintToString(messages());
        const std::string text = vm();
        EXPECT_NE(text.find(std::string("libent part=\"") + c.loaded + "\""), std::string::npos) << c.device << text;
        EXPECT_EQ(text.find("type=8 ") == std::string::npos ? 0 : 1, c.items) << c.device << text;
    }
}

TEST_F(PassB, VariantFailuresAreFatal) {
    useTestDevices();
    struct Case {
        const char* device;
        Lines messages;
    } cases[] = {
        {"tvl", {"[0008vb] device not in library:  abcdefghijklmnopq"}},
        {"tvk", {"[1033vb] program  error:  "}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(design(c.device, "PIN 1 = a;\nPIN 2 = y;\ny = a;\n")), 1) << c.device;
        EXPECT_EQ(messages(), c.messages) << c.device;
        EXPECT_FALSE(fs::exists(vmName)) << c.device;
    }
}

// The extension of y.oe in VB<id> replaced, as another writer might leave it.
static std::string withExtension(std::string vb, const std::string& ext) {
    const size_t textlen = uint8_t(vb[129]) | uint8_t(vb[130]) << 8;
    for (size_t at = 131 + textlen; at + 52 <= vb.size(); at += 52) {
        if ((uint8_t(vb[at + 44]) & 0x0F) == 4) break;
        if (vb.compare(at, 2, "y\0", 2) == 0 && vb.compare(at + 32, 3, "oe\0", 3) == 0) {
            for (size_t i = 0; i < 10; ++i) vb[at + 32 + i] = i < ext.size() ? ext[i] : '\0';
        }
    }
    return vb;
}

TEST_F(PassB, ExtensionsOfTheDevice) {
    useTestDevices();
    struct Case {
        const char* device;
        const char* ext;
        int result;
        Lines messages;
        const char* entry;  // y's entry with the extension
    } cases[] = {
        {"tn", "OE", 0, {}, "name=\"y\" ext=\"oe\" pin=9 type=5 flags=0x41 ord=4 demorg=0 ff=0 lin=-1 lcell=3 lptcell=4 extcode=2"},
        {"tn", "zz", 1, {"[0011vb] unknown extension:  y.zz", "[0012vb] pin/node 9 invalid usage:  y.zz"}, nullptr},
        // Architecture 9 knows every extension.
        {"t9", "zz", 0, {}, "name=\"y\" ext=\"zz\" pin=9 type=5 flags=0x41 ord=4 demorg=0 ff=0 lin=6 lcell=1 lptcell=2 extcode=0"},
    };
    for (const Case& c : cases) {
        passAOn(design(c.device, "PIN 1 = a;\nPIN 9 = y;\ny.oe = a;\ny = a;\n"));
        putVb(withExtension(vbBytes(), c.ext));
        EXPECT_EQ(runB(), c.result) << c.device << " " << c.ext;
        EXPECT_EQ(messages(), c.messages) << c.device << " " << c.ext;
        if (c.entry) {
            EXPECT_NE(vmLines("entry").find(c.entry), std::string::npos) << vmLines("entry");
        }
    }
}

TEST_F(PassB, RegistersTheirControlsAndTheirLevels) {
    // Warnings only: the pass ends 0. The listing gives each register's
    // polarity and its pin's level after power-up, reset and preset.
    struct Case {
        const char* what;
        const char* device;
        std::string body;
        Lines messages;
        Lines listed;
        const char* modeFlag = "0";
        bool testDevice = false;  // the device is one of expander.dl
    } cases[] = {
        // One reset row for every register: q0's reset is q1's too.
        {"shared reset", "p22v10", "PIN 1 = clk;\nPIN [2, 3, 4] = [a, b, r];\nPIN [14, 15] = [q0, q1];\n"
                                   "q0.d = a;\nq1.d = b;\nq0.ar = r;\n",
         {"[0029vb] Please note: register reset or preset by another register's equation:  q1 (q0.ar)"},
         {"Register q0.d (pin 14), active high: power-up L, reset L (q0.ar), no preset",
          "Register q1.d (pin 15), active high: power-up L, reset L (q0.ar), no preset"}},
        {"shared preset", "g22v10", "PIN 1 = clk;\nPIN [2, 3, 4] = [a, b, s];\nPIN [14, 15] = [q0, q1];\n"
                                    "q0.d = a;\nq1.d = b;\nq1.sp = s;\n",
         {"[0029vb] Please note: register reset or preset by another register's equation:  q0 (q1.sp)"},
         {"Register q0.d (pin 14), active high: power-up L, no reset, preset H (q1.sp)",
          "Register q1.d (pin 15), active high: power-up L, no reset, preset H (q1.sp)"}},
        // Mode flag 1 (no fuse map): nothing is told or listed.
        {"shared reset, mode flag 1", "p22v10", "PIN 1 = clk;\nPIN [2, 3, 4] = [a, b, r];\nPIN [14, 15] = [q0, q1];\n"
                                                "q0.d = a;\nq1.d = b;\nq0.ar = r;\n",
         {}, {}, "1"},
        // Both given: nothing to tell.
        {"own resets", "p22v10", "PIN 1 = clk;\nPIN [2, 3, 4] = [a, b, r];\nPIN [14, 15] = [q0, q1];\n"
                                 "q0.d = a;\nq1.d = b;\n[q0, q1].ar = r;\n",
         {},
         {"Register q0.d (pin 14), active high: power-up L, reset L (q0.ar), no preset",
          "Register q1.d (pin 15), active high: power-up L, reset L (q1.ar), no preset"}},
        // One function, two spellings: the NOT at the root chooses active
        // high, so Q reads 1 after power-up and reset; without it, active
        // low and 0.
        {"a NOT at the root", "p22v10", "PIN 1 = clk;\nPIN [2, 3, 4] = [A, B, R];\nPIN 14 = !Q;\n"
                                        "Q.d = !(A & B);\nQ.ar = R;\n",
         {"[0030vb] Please note: polarity chosen by the NOT of the equation, power-up and reset levels follow it:  Q.d"},
         {"Register Q.d (pin 14), active high: power-up L, reset L (Q.ar), no preset"}},
        {"the same without it", "p22v10", "PIN 1 = clk;\nPIN [2, 3, 4] = [A, B, R];\nPIN 14 = !Q;\n"
                                          "Q.d = !A # !B;\nQ.ar = R;\n",
         {},
         {"Register Q.d (pin 14), active low: power-up H, reset H (Q.ar), no preset"}},
        // A DeMorgan level gives the cell of a NOT at the root, however the
        // equation is written.
        {"a DeMorgan level", "p22v10", "PIN 1 = clk;\nPIN [2, 3, 4] = [A, B, R];\nPIN 14 = !Q;\n"
                                       "DEMORGAN Q.d = 1;\nQ.d = !(A & B);\nQ.ar = R;\n",
         {"[0030vb] Please note: polarity chosen by the NOT of the equation, power-up and reset levels follow it:  Q.d"},
         {"Register Q.d (pin 14), active high: power-up L, reset L (Q.ar), no preset"}},
        {"a DeMorgan level without a NOT at the root", "p22v10",
         "PIN 1 = clk;\nPIN [2, 3, 4] = [A, B, R];\nPIN 14 = !Q;\nDEMORGAN Q.d = 1;\nQ.d = !A # !B;\nQ.ar = R;\n",
         {}, {"Register Q.d (pin 14), active high: power-up L, reset L (Q.ar), no preset"}},
        // Registers that power up undefined: the preset alone has a level
        // that follows the NOT.
        {"a NOT at the root, a preset only", "t22v10u", "PIN 1 = clk;\nPIN [2, 3, 4] = [A, B, S];\nPIN 14 = !Q;\n"
                                                       "Q.d = !(A & B);\nQ.sp = S;\n",
         {"[0030vb] Please note: polarity chosen by the NOT of the equation, power-up and reset levels follow it:  Q.d"},
         {"Register Q.d (pin 14), active high: power-up X, no reset, preset H (Q.sp)"}, "0", true},
        // Fixed polarity: the p16r8's pins show /Q, cleared at power-up.
        {"p16r8", "p16r8", "PIN 1 = clk;\nPIN 2 = a;\nPIN 11 = !oe;\nPIN 19 = q;\nq.d = !a;\n",
         {},
         {"Register q.d (pin 19), active low: power-up H, no reset, no preset"}},
        // Polarity before the register: the pins of the g16v8 and g20v8 in
        // registered mode show /Q, high after power-up either way.
        {"g16v8", "g16v8", "PIN 1 = clk;\nPIN 2 = a;\nPIN 11 = !oe;\nPIN 19 = !q0;\nPIN 18 = q1;\nq0.d = a;\nq1.d = a;\n",
         {},
         {"Register q0.d (pin 19), active low: power-up H, no reset, no preset",
          "Register q1.d (pin 18), active high: power-up H, no reset, no preset"}},
        {"g20v8ms", "g20v8ms", "PIN 1 = clk;\nPIN 2 = a;\nPIN 13 = !oe;\nPIN 22 = !q0;\nPIN 15 = q1;\nq0.d = a;\nq1.d = !a;\n",
         {},
         {"Register q0.d (pin 22), active low: power-up H, no reset, no preset",
          "Register q1.d (pin 15), active high: power-up H, no reset, no preset"}},
        // A NOT at the root there chooses no level: no note.
        {"g16v8, a NOT at the root", "g16v8", "PIN 1 = clk;\nPIN [2, 3] = [a, b];\nPIN 15 = q;\nq.d = !(a & b);\n",
         {},
         {"Register q.d (pin 15), active low: power-up H, no reset, no preset"}},
        {"g20v8, a NOT at the root", "g20v8", "PIN 1 = clk;\nPIN [2, 3] = [a, b];\nPIN 15 = q;\nq.d = !(a & b);\n",
         {},
         {"Register q.d (pin 15), active low: power-up H, no reset, no preset"}},
        // An enable without an equation of its output: the part drives the
        // pin whenever the enable is on, at the level of an empty sum.
        {"an enable without an equation", "p22v10",
         "PIN 2 = a; PIN 3 = b; PIN 14 = y; PIN 15 = z;\ny.oe = a;\nz = y & b;\n",
         {"[0036vb] Please note: output enabled without an expression, the pin drives the level of an empty sum:  "
          "y (pin 14)"},
         {}},
        {"enables without equations, one read nowhere", "p16l8",
         "PIN 2 = a; PIN 3 = b; PIN 19 = y; PIN 18 = !w; PIN 17 = z;\n[y, w].oe = a;\nz = a & b;\n",
         {"[0036vb] Please note: output enabled without an expression, the pin drives the level of an empty sum:  "
          "w (pin 18)",
          "[0036vb] Please note: output enabled without an expression, the pin drives the level of an empty sum:  "
          "y (pin 19)"},
         {}},
        {"an enable and its register's equation", "p22v10",
         "PIN 1 = clk; PIN 2 = a; PIN 14 = q;\nq.d = a;\nq.oe = a;\n", {},
         {"Register q.d (pin 14), active high: power-up L, no reset, no preset"}},
    };
    for (const Case& c : cases) {
        // The listing is appended to: this case's part follows the last.
        const size_t before = fs::exists(listingPath()) ? readFile(listingPath()).size() : 0;
        libPath = c.testDevice ? EXPANDER_TEST_LIBRARY : VORN_LIBRARY_PATH;
        passAOn(design(c.device, c.body));
        EXPECT_EQ(runB("l", c.modeFlag), 0) << c.what;
        EXPECT_EQ(messages(), c.messages) << c.what;
        Lines listed;
        std::istringstream in(readFile(listingPath()).substr(before));
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.rfind("Register ", 0) == 0) listed.push_back(l);
        }
        EXPECT_EQ(listed, c.listed) << c.what;
    }
}
