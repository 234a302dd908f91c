// The XNF converter called directly on sections of real compiles onto a
// device named "ga22v10", with data files of its own in the tool directory:
// a registered design against its expected netlist and the .nox copy, the
// gates and inverters, the pads, the device names converted, the XILINX
// declarations, and the data that ends or cuts short the conversion.
#include <filesystem>
#include <map>
#include <sstream>

#include "netlist_fixture.h"
#include "writers/xnf.h"

namespace fs = std::filesystem;

namespace {

// The pins of every SYMBOL record: instance -> pin -> net (",,INV" kept).
using Records = std::map<std::string, std::map<std::string, std::string>>;

Records records(const std::string& text) {
    Records out;
    std::istringstream in(text);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
        if (f.size() >= 3 && f[0] == "SYMBOL") current = f[2], out[current];
        if (f.size() >= 4 && f[0] == "PIN") out[current][f[1]] = f[3] + (line.ends_with(",,INV") ? ",,INV" : "");
    }
    return out;
}

bool hasLine(const std::string& text, const std::string& line) {
    return text.find("\n" + line + "\r\n") != std::string::npos;
}

class Xnf : public NetlistTest {
protected:
    void SetUp() override {
        NetlistTest::SetUp();
        for (const char* f : {"ga22v10.mac", "ga22v10.map", "vorn2xil.map"}) tool(f, data(f));
    }
    static std::string data(const std::string& name) { return readFile(std::string(NETLIST_TEST_DATA) + "/" + name); }
    void tool(const std::string& name, const std::string& text) { writeFile(dir / name, text); }

    // The converter's result, or -99 after a fatal error.
    int convert() {
        int r = -99;
        run([&] { r = xnfConvert(drvView()); });
        return r;
    }
    std::string xnfText() const { return readFile(dir / "design.xnf"); }
};

// q.d has two terms of two literals (a & b, !a & q), y one complemented
// literal; clk is read by no term.
constexpr const char* registered =
    "Name reg2; Device ga22v10;\n"
    "PIN 1 = clk; PIN 2 = a; PIN 3 = b; PIN 14 = q; PIN 15 = y;\n"
    "q.d = a & b # !a & q;\n"
    "y = !b;\n";

TEST_F(Xnf, RegisteredDesignGivesItsNetlistAndTheCopy) {
    ASSERT_TRUE(compileSection(registered)) << testing::PrintToString(log);
    ASSERT_EQ(convert(), 0) << testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{});
    const std::string text = xnfText();
    EXPECT_EQ(text, readFile(std::string(NETLIST_TEST_EXPECTED) + "/reg2.xnf"));
    EXPECT_EQ(readFile(dir / "design.nox"), text);

    // The two AND gates drive the OR inputs through two nets of their own,
    // and the OR gate drives the register's input.
    Records r = records(text);
    ASSERT_TRUE(r.count("q_AND1") && r.count("q_AND2") && r.count("q_OR"));
    EXPECT_EQ(r["q_AND1"]["O"], r["q_OR"]["1"]);
    EXPECT_EQ(r["q_AND2"]["O"], r["q_OR"]["2"]);
    EXPECT_NE(r["q_OR"]["1"], r["q_OR"]["2"]);
    EXPECT_EQ(r["q_OR"]["O"], r["q_0"]["D"]);
    // The AND inputs allow inversion: !a is an inverted pin. The buffer of
    // y does not: !b passes an inverter and the net NI1.
    EXPECT_EQ(r["q_AND2"]["1"], r["a_1"]["O"] + ",,INV");
    EXPECT_EQ(r["INVERT1"]["I"], r["b_1"]["O"]);
    EXPECT_EQ(r["INVERT1"]["O"], "NI1");
    EXPECT_EQ(r["y_1"]["I"], "NI1");
}

// q.d and q.oe both need an AND gate: the enable's gates carry its
// extension, so that every instance has a name of its own, and each gate
// drives the pin of its own frame.
TEST_F(Xnf, GatesOfTwoFramesOfOneSignal) {
    std::string design = registered;
    design += "q.oe = a & !b;\n";
    ASSERT_TRUE(compileSection(design)) << testing::PrintToString(log);
    ASSERT_EQ(convert(), 0) << testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{});
    Records r = records(xnfText());
    ASSERT_TRUE(r.count("q_AND1") && r.count("q_oe_AND1"));
    EXPECT_EQ(r["q_oe_AND1"]["O"], r["q_1"]["T"]);
    EXPECT_EQ(r["q_oe_AND1"]["2"], r["b_1"]["O"] + ",,INV");
    EXPECT_EQ(r["q_OR"]["O"], r["q_0"]["D"]);
}

TEST_F(Xnf, OnlyDevicesNamedGaAreConverted) {
    struct Case {
        const char* device;  // compiled onto
        const char* part;    // the section's name of it
        int result;
    } cases[] = {{"ga22v10", "GA22V10", 0}, {"p22v10", "p22v10", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        std::string design = registered;
        design.replace(design.find("ga22v10"), 7, c.device);
        ASSERT_TRUE(compileSection(design)) << testing::PrintToString(log);
        sec().part = c.part;
        for (const char* ext : {".mac", ".map"}) tool(std::string(c.part) + ext, data(std::string("ga22v10") + ext));
        fs::remove(dir / "design.xnf");
        fs::remove(dir / "design.nox");
        EXPECT_EQ(convert(), c.result) << testing::PrintToString(messages());
        EXPECT_EQ(messages(), Lines{});
        EXPECT_EQ(fs::exists(dir / "design.xnf"), c.result == 0);
        EXPECT_EQ(fs::exists(dir / "design.nox"), c.result == 0);
    }
}

TEST_F(Xnf, PadOnPinZeroHasNoLocation) {
    ASSERT_TRUE(compileSection(registered)) << testing::PrintToString(log);
    sec().entries[size_t(column("a"))].pin = 0;
    ASSERT_EQ(convert(), 0) << testing::PrintToString(messages());
    const std::string text = xnfText();
    EXPECT_TRUE(hasLine(text, "EXT,a,I,,BLKNM=a")) << text;
    EXPECT_TRUE(hasLine(text, "EXT,b,I,,LOC=P3,BLKNM=b")) << text;
}

// The declarations file as pass A writes it from the design's DECLARE and
// PROPERTY statements. A buffer declared on a splits its net: the pad's
// buffer keeps the old net, every load takes the new one. A parameter block
// gives the register its INIT parameter, a repeated block (a ROM) is one
// instance of its own whose pins join the signals' pins, with its INIT_TO
// bits. PROPERTY and other DECLARE statements are passed over.
TEST_F(Xnf, XilinxDeclarationsAreApplied) {
    fs::copy_file(BUNDLED_DECLARE_DEF, dir / "declare.def");
    std::string design = registered;
    design += "PROPERTY XILINX { LOC = P12 ; };\n"
              "DECLARE XILINX BUFGS [a];\n"
              "DECLARE DARVEX GLOBAL_CLOCK clk;\n"
              "DECLARE XILINX INIT_TO_R [q];\n"
              "DECLARE XILINX ROM4 [a, b] = ( 0..3:1, 7:1 );\n";
    ASSERT_TRUE(compileSection(design)) << testing::PrintToString(log);
    ASSERT_EQ(convert(), 0) << testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{});
    const std::string text = xnfText();
    Records r = records(text);
    std::string buffer;
    for (const auto& [name, pins] : r)
        if (text.find("SYMBOL,BUFGS," + name + ",") != std::string::npos) buffer = name;
    ASSERT_FALSE(buffer.empty()) << text;
    EXPECT_EQ(r[buffer]["I"], r["a_1"]["O"]);
    EXPECT_EQ(r[buffer]["O"], buffer);
    EXPECT_EQ(r["q_AND1"]["1"], buffer);
    EXPECT_EQ(r["q_AND2"]["1"], buffer + ",,INV");
    EXPECT_TRUE(hasLine(text, "SYMBOL,DFF,q_0,INIT=R , LIBRARY VER=2.0.0")) << text;
    EXPECT_TRUE(hasLine(text, "SYMBOL,ROM,ROM4_BLK1,INIT=8f , LIBRARY VER=2.0.0")) << text;
    EXPECT_EQ(r["ROM4_BLK1"]["A0"], r["a_1"]["O"]);
    EXPECT_EQ(r["ROM4_BLK1"]["A1"], r["b_1"]["O"]);
    EXPECT_FALSE(r["ROM4_BLK1"].count("A2"));
}

// On a device named ga2000 a buffer declared on a signal whose map is named
// M0 takes the place of the map's instance instead of splitting its net.
TEST_F(Xnf, OnGa2000TheDeclaredBufferReplacesTheInstanceOfMapM0) {
    ASSERT_TRUE(compileSection(registered)) << testing::PrintToString(log);
    sec().part = "ga2000";
    tool("ga2000.mac", data("ga22v10.mac"));
    // The inputs' map MIN named M0.
    for (const char* f : {"ga22v10.map", "vorn2xil.map"}) {
        std::string text = data(f);
        for (size_t p; (p = text.find("MIN")) != std::string::npos;) text.replace(p, 3, "M0");
        tool(std::string(f) == "vorn2xil.map" ? f : "ga2000.map", text);
    }
    writeFile(dir / "design.oed", "DECLARE XILINX BUFGS :  [ clk ] ;\n");
    ASSERT_EQ(convert(), 0) << testing::PrintToString(messages());
    const std::string text = xnfText();
    EXPECT_TRUE(hasLine(text, "SYMBOL,BUFGS,clk_1, LIBRARY VER=2.0.0")) << text;
    EXPECT_EQ(text.find("SYMBOL,BUFGS,N"), std::string::npos) << text;
    EXPECT_TRUE(hasLine(text, "SYMBOL,IBUF,a_1, LIBRARY VER=2.0.0")) << text;
}

TEST_F(Xnf, DataThatEndsOrCutsShortTheConversion) {
    const std::string tools = dir.string() + "/";
    std::string rules101;
    for (int k = 0; k < 101; ++k) rules101 += "S_I, S_NON, S_NON|S_NON, NO, NO, MIN\n";
    struct Case {
        const char* what;
        const char* file;             // replaced in the tool directory (oed: the declarations file)
        std::string text;             // its new text; empty: the file is removed
        bool fatal;
        Lines messages;
        const char* equations = "";  // added to the design
    } cases[] = {
        {"no user blocks", "ga22v10.mac", "", true, {"[0001vc] could not open:  " + tools + "ga22v10.mac"}},
        {"no convert maps", "ga22v10.map", "", true, {"[0001vc] could not open:  " + tools + "ga22v10.map"}},
        {"no rules", "vorn2xil.map", "", true, {"[0001vc] could not open:  " + tools + "vorn2xil.map"}},
        {"a declared primitive not in the table", "oed", "DECLARE XILINX BUFX :  [ a ] ;\n", true,
         {"[1030vc] program error:  BUFX"}},
        {"more rules than the table holds", "vorn2xil.map", rules101, true, {"[1032vc] program error:  too many rules"}},
        {"a net label too long", "ga22v10.map", "", true,
         {"[1032vc] program error:  net label too long: enable0123"}},
        {"no rule for an unread input", "vorn2xil.map", "", false,
         {"[0019vc] couldn't map Vorn symbol to XILINX symbol: clk"}},
        {"a map member of no instance", "ga22v10.map", "", false, {"[0018vc] couldn't find XILINX symbol: q_7"}},
        {"a gated enable whose map has no pin for it", "ga22v10.map", "", true,
         {"[0022vc] unsupported extension: oe"}, "y.oe = a & b;\n"},
    };
    std::string map = data("ga22v10.map"), rules = data("vorn2xil.map");
    cases[5].text = map;
    cases[5].text.replace(cases[5].text.find("1.1 oe"), 6, "1.1 enable0123");
    cases[6].text = rules.substr(rules.find('\n', rules.find("S_I, S_NON, S_NON|S_NON")) + 1);
    cases[7].text = map;
    cases[7].text.replace(cases[7].text.find("0.2 1.0"), 7, "0.2 7.0");
    cases[8].text = map;
    cases[8].text.erase(cases[8].text.find("  1.1 oe ;\n"), 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(compileSection(registered + std::string(c.equations))) << testing::PrintToString(log);
        for (const char* f : {"ga22v10.mac", "ga22v10.map", "vorn2xil.map"}) tool(f, data(f));
        const fs::path file = std::string(c.file) == "oed" ? dir / "design.oed" : dir / c.file;
        if (c.text.empty())
            fs::remove(file);
        else
            writeFile(file, c.text);
        fs::remove(dir / "design.xnf");
        EXPECT_EQ(convert(), c.fatal ? -99 : 0);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(fs::exists(dir / "design.xnf"), !c.fatal);
    }
}

// 201 more signals than the design's: the table holds 200.
TEST_F(Xnf, MoreSignalsThanTheTableHolds) {
    ASSERT_TRUE(compileSection(registered)) << testing::PrintToString(log);
    for (int k = 0; k < 201; ++k) {
        SymbolEntry e;
        std::snprintf(e.name, sizeof e.name, "s%d", k);
        e.type = 2;
        sec().entries.push_back(e);
        ++sec().nsym;
    }
    sec().bound.assign(size_t(sec().nsym), nullptr);  // no frame: the signals are all there is
    EXPECT_EQ(convert(), -99);
    EXPECT_EQ(messages(), Lines{"[1031vc] program error:  too many symbols"});
    EXPECT_FALSE(fs::exists(dir / "design.xnf"));
}

TEST_F(Xnf, DumpsOfTheTables) {
    ASSERT_TRUE(compileSection(registered)) << testing::PrintToString(log);
    ASSERT_EQ(convert(), 0) << testing::PrintToString(messages());
    run([] {
        xnfDumpRules();
        xnfDumpBlockInputs("obuft");
    });
    EXPECT_EQ(messages(), (Lines{"1000 0 0 0 0 MIN", "1000 0 1 0 0 MIN", "2000 1 0 1 0 MCOM", "2000 2 100 1 0 MREG",
                                 "port = I", "port = T"}));
}

}  // namespace
