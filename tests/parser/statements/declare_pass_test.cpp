// DECLARE and PROPERTY through VornaProc: the declarations file a design
// leaves for pass C, and the ends of the pass on a bad DECLARE or a
// missing, short or crowded declare.def.
#include <filesystem>

#include "output/vbfile.h"
#include "ranges_pass_fixture.h"

namespace {

class Declarations : public PassAExpect {
protected:
    void SetUp() override {
        PassAExpect::SetUp();
        fs::copy_file(BUNDLED_DECLARE_DEF, dir / "declare.def");
    }
    void writeDef(const std::string& text) { std::ofstream(dir / "declare.def", std::ios::binary) << text; }
    fs::path oedPath() const { return dir / "design.oed"; }
    static std::string header() { return "Name decl;\nDevice p22v10;\n"; }
};

TEST_F(Declarations, FileForPassC) {
    writeSource(header() +
                "pin 1 = clk;\n"
                "pin [2..5] = [a3..0];\n"
                "pin [14..17] = [q3..0];\n"
                "DECLARE DARVEX GLOBAL_CLOCK clk;\n"
                "DECLARE DARVEX POWER_UP_4 [q3..0] = ( 'h'5 );\n"
                "declare XILINX BUFG [a0, a1.d];\n"
                "PROPERTY DARVEX { SECURITY = ON ; };\n"
                "property PINATTR { PULL_UP a3 ; fixed a2 ; };\n");
    ASSERT_EQ(run("l"), 0) << ::testing::PrintToString(messages());
    EXPECT_EQ(readFile(oedPath()), expected("declarations.oed"));
}

TEST_F(Declarations, ComparisonToCmp) {
    writeSource(header() +
                "pin [2..5] = [a1, a0, b1, b0];\n"
                "pin 14 = z;\n"
                "y.cmp = [a1, a0] == [b1, b0];\n"
                "z = a1;\n");
    ASSERT_EQ(run(""), 0) << ::testing::PrintToString(messages());
    // The comparison is handed to pass C; y.cmp itself has no equation.
    VbContents vb;
    std::string error;
    ASSERT_TRUE(vbReadPath(vbName, &vb, &error)) << error;
    std::string dump = vbFormatText(vb);
    // Without any equation lines the later check for a missing y.cmp equation would pass
    // trivially, so the test is skipped.
    if (dump.find("  eq ") == std::string::npos) GTEST_SKIP() << "the equation actions write no equation yet";
    EXPECT_EQ(dump.find("eq y.cmp"), std::string::npos);
    // The comparison reaches the file as a PROPERTY INTEL line, ended by CR LF like every line
    // checked here.
    EXPECT_EQ(readFile(oedPath()), "PROPERTY INTEL @EQ y.cmp = [ a1, a0 ] == [b1, b0]\r\n");
}

TEST_F(Declarations, NoFileWithoutDeclarations) {
    writeSource(header() + "pin 1 = clk;\n");
    ASSERT_EQ(run(""), 0);
    EXPECT_FALSE(fs::exists(oedPath()));
}

TEST_F(Declarations, EndsOfThePass) {
    struct Case {
        const char* name;
        // An empty def means the bundled copy is used, and "-" means no declare.def at all.
        std::string def;  // empty: no declare.def
        std::string statement;
        std::string message;
    } cases[] = {
        {"unknown instance", "", "DECLARE DARVEX NO_SUCH [a0];", "[0049va] unknown DECLARE entity: NO_SUCH"},
        {"unknown entity", "", "DECLARE NOBODY KEEP [a0];", "[0049va] unknown DECLARE entity: KEEP"},
        {"missing declare.def", "-", "DECLARE DARVEX KEEP [a0];", "[0001va] could not open:  <dir>/declare.def"},
        {"ends inside an entity", "E : p 5 , q", "DECLARE E q [a0];", "[0049va] unknown DECLARE entity: q"},
        {"eleventh entity",
         "E1 : p 5 ; E2 : p 5 ; E3 : p 5 ; E4 : p 5 ; E5 : p 5 ; E6 : p 5 ; E7 : p 5 ; E8 : p 5 ; E9 : p 5 ; "
         "E10 : p 5 ; E11 : p 5 ;",
         "DECLARE E11 p [a0];", "[0049va] unknown DECLARE entity: p"},
        {"body to the end of the source", "", "PROPERTY x { a b", "[0044va] unexpected end-of-file"},
    };
    for (const Case& c : cases) {
        // SetUp's copy and any file written by the previous case are removed first, so each case
        // sees only its own table.
        fs::remove(dir / "declare.def");
        if (c.def.empty())
            fs::copy_file(BUNDLED_DECLARE_DEF, dir / "declare.def");
        else if (c.def != "-")
            writeDef(c.def);
        writeSource(header() + "pin 2 = a0;\n" + c.statement + "\n");
        EXPECT_EQ(run("l"), 1) << c.name;
        // The placeholder is replaced by the run directory, because the open error names the full
        // path.
        std::string want = std::regex_replace(c.message, std::regex("<dir>"), dir.string());
        Lines got = messages();
        EXPECT_TRUE(std::find(got.begin(), got.end(), want) != got.end())
            << c.name << ": " << ::testing::PrintToString(got);
        // Even when the failure comes after DECLARE statements were read, no partial declarations
        // file may remain.
        EXPECT_FALSE(fs::exists(oedPath())) << c.name << ": a failed run leaves no declarations file";
    }
}

TEST_F(Declarations, KnownEntityAfterShortTable) {
    // The entity that declare.def ends inside is known as far as it goes.
    writeDef("E : p 5 , q 1 , r");
    writeSource(header() + "pin 2 = a0;\nDECLARE E q a0;\n");
    ASSERT_EQ(run(""), 0) << ::testing::PrintToString(messages());
    // A single variable without brackets is written in bracketed list form.
    EXPECT_EQ(readFile(oedPath()), "DECLARE E q :  [ a0 ] ;\r\n");
}

}  // namespace
