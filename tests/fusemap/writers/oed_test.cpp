// The declaration readers on the modules linked directly: statements of a
// declarations file turned into directive lines, with declare.def in the
// tool directory deciding the form of each DECLARE line.
#include "writers/oedreader.h"
#include "section_fixture.h"

namespace {

// Each test starts a section holding one pin symbol "a" and writes declare.def into the temporary
// tool directory. The table is read only when a DECLARE statement or a lookup needs it, so a test
// can still replace or delete the file after SetUp.
class Oed : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        TestSection s;
        s.symbols = {testSymbol("a", "", 2, 2, -1, -1, -1)};
        start(s);
        // The cases below show what the first number after a property selects. 1 writes the list
        // with its count, 5 writes the list alone, 2 writes no line, and 3 writes a bracketed
        // vector with INIT_TO whose variable count must equal the second number (4 here).
        writeFile(tmp.file("declare.def"),
                  "# test table\nDARVEX : FAST_SLEW 1 , KEEP 5 , POWER_UP_4 3 4 , NETS 2 ;\n");
    }
    // The lines copied from the text; *given tells whether a DEVICE line was.
    std::string copy(const std::string& text, bool* given = nullptr) {
        // The reader works on files, so the text goes in through in.oed and the result comes back
        // from out.pla.
        writeFile(tmp.file("in.oed"), text);
        FILE* in = std::fopen(tmp.file("in.oed").c_str(), "r");
        FILE* out = std::fopen(tmp.file("out.pla").c_str(), "wb");
        bool device = false;
        try {
            fplaCopyOed(in, out, &device);
        } catch (const PassFatal&) {
            // Whatever was written before the fatal error is still returned. fatal is never
            // cleared, so it stays set for the rest of the test.
            fatal = true;
        }
        std::fclose(in);
        std::fclose(out);
        // device starts false on every call, so *given reports only on this text.
        if (given) *given = device;
        return readFile(tmp.file("out.pla"));
    }
    bool fatal = false;
};

TEST_F(Oed, StatementsBecomeDirectiveLines) {
    struct Case {
        const char* name;
        std::string oed, lines;
        Lines messages;
    } cases[] = {
        {"blanks where a word follows", "PROPERTY XILINX LOC = P12 ;\n", "#$ PROPERTY XILINX LOC = P12;\n", {}},
        {"a keyword is neither word nor number", "PROPERTY  x a b YES , NO 3 ;\n",
         "#$ PROPERTY x a bYES, NO 3;\n", {}},
        {"no blank after . - :", "PROPERTY  x a . b - c : d e ;\n", "#$ PROPERTY x a .b-c:d e;\n", {}},
        {"CYPRESS", "PROPERTY CYPRESS x = 1 ;\n", "#$ CYPRESS PROPERTY x = 1;\n", {}},
        {"statements end at the next PROPERTY or DECLARE",
         "PROPERTY  x a ;\nb PROPERTY  y c ;DECLARE DARVEX KEEP :  [ n1 n2 ] ;\n",
         "#$ PROPERTY x a ; b\n#$ PROPERTY y c ;\n#$ PROPERTY DARVEX KEEP n1 n2 \n", {}},
        {"a list with its count", "DECLARE DARVEX FAST_SLEW :  [ a b c ] ;\n",
         "#$ PROPERTY DARVEX FAST_SLEW 3 a b c \n", {}},
        {"a vector with its bases", "DECLARE DARVEX POWER_UP_4 :  [ a b c d ] INIT_TO ( 'o' 17 'h' 1F 12 7 ) ;\n",
         "#$ PROPERTY DARVEX POWER_UP_4 [a b c d ]INIT_TO(f 1F 12 7)\n", {}},
        {"a vector of the wrong size", "DECLARE DARVEX POWER_UP_4 :  [ a b c ] INIT_TO ( 10 ) ;\n",
         "#$ PROPERTY DARVEX POWER_UP_4 [a b c ]INIT_TO(a)\n",
         {"[0023vc] Please note: incorrect number of variables in DECLARE statement: POWER_UP_4"}},
        {"type 2, an unknown property or entity: no line",
         "DECLARE DARVEX NETS :  [ a ] ;\nDECLARE DARVEX OTHER :  [ a ] ;\nDECLARE NONE KEEP :  [ a ] ;\n", "", {}},
        {"end of file inside a list", "DECLARE DARVEX KEEP :  [ a b", "#$ PROPERTY DARVEX KEEP a b \n", {}},
        {"a word expected", "PROPERTY  12 x ;\n", "#$ PROPERTY 12 x ;\n",
         {"[0021vc] Error found in OED file  syntax error"}},
        {"a long word kept whole", "PROPERTY  x " + std::string(120, 'w') + " ;\n",
         "#$ PROPERTY x " + std::string(120, 'w') + " ;\n", {}},
        {"nothing but other tokens", "; ] x\n\x1a PROPERTY  y ;", "", {}},
    };
    for (const Case& c : cases) {
        // Clearing the list box keeps each case's expected messages to its own statements.
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(copy(c.oed), c.lines) << c.name;
        EXPECT_EQ(messages(), c.messages) << c.name;
    }
}

TEST_F(Oed, PhilipsGivesTheDeviceAndDropsLaterBlanks) {
    bool given = false;
    // The PHILIPS statement becomes a DEVICE line. Statements after it lose the blank before =, as
    // LOC= P2 shows next to the earlier LOC = P1.
    EXPECT_EQ(copy("PROPERTY  x LOC = P1 ;\nPROPERTY PHILIPS PLC18 ;\nPROPERTY  o LOC = P2 ;\n", &given),
              "#$ PROPERTY x LOC = P1;\n#$ DEVICE PLC18;\n#$ PROPERTY o LOC= P2;\n");
    EXPECT_TRUE(given);
    EXPECT_EQ(copy("PROPERTY  x LOC ;\n", &given), "#$ PROPERTY x LOC ;\n");
    EXPECT_FALSE(given);
}

TEST_F(Oed, TheSyntaxTraceNamesBothTokens) {
    copy("PROPERTY  12 x ;\n");
    // The trace line naming both tokens appears only once a newline ends it. The syntax error is
    // counted once.
    wpMsgPrintf("\n");
    EXPECT_EQ(messages(), (Lines{"[0021vc] Error found in OED file  syntax error", "(PROPERTY)(12)"}));
    EXPECT_EQ(errCount(), 1);
}

TEST_F(Oed, DeclareDefTable) {
    // 21 entities: the last is not loaded
    std::string def;
    for (int i = 1; i <= 21; ++i) def.append("E").append(std::to_string(i)).append(" : P 5 ;\n");
    writeFile(tmp.file("declare.def"), def);
    // Only E1 to E20 load, so the E21 statement is dropped as an unknown entity.
    EXPECT_EQ(copy("DECLARE E20 P :  [ a ] ;\nDECLARE E21 P :  [ a ] ;\n"), "#$ PROPERTY E20 P a \n");
    int count = -1;
    // The lookup returns the form number, which is 5 for E1's P, and -1 for a property the entity
    // lacks.
    EXPECT_EQ(dclFindDeclared("E1", "P", &count), 5);
    EXPECT_EQ(dclFindDeclared("E1", "Q", &count), -1);
    // names are kept whole, past the 23 characters of the old tables
    oedReset();
    const std::string longName(30, 'N');
    writeFile(tmp.file("declare.def"), longName + " : " + longName + "_P 3 2 ;\n");
    EXPECT_EQ(dclFindDeclared(longName, longName + "_P", &count), 3);
    EXPECT_EQ(count, 2);
    // A lookup by the first 23 characters fails, since names are compared whole.
    EXPECT_EQ(dclFindDeclared(longName.substr(0, 23), longName + "_P", &count), -1);
}

TEST_F(Oed, MissingDeclareDefIsFatalOnlyWhenADeclareNeedsIt) {
    fs::remove(tmp.file("declare.def"));
    // A PROPERTY statement needs no table, so the missing file goes unnoticed here.
    EXPECT_EQ(copy("PROPERTY  x a ;\n"), "#$ PROPERTY x a ;\n");
    EXPECT_FALSE(fatal);
    // The DECLARE opens the table, fails, and ends in a fatal error whose message carries the
    // path.
    copy("DECLARE DARVEX KEEP :  [ a ] ;\n");
    EXPECT_TRUE(fatal);
    EXPECT_EQ(messages(), Lines{"[0001vc] could not open:  " + tmp.path() + "/declare.def"});
}

}  // namespace
