// DECLARE and PROPERTY: the declare.def word reader and entity table, the
// .oed line formats, the "cmp" comparison line, and the fatal ends.
#include "ranges_fixture.h"

namespace {

class Declare : public StreamUnit {
protected:
    // Binary mode writes the text byte for byte, so the reader sees exactly the separators,
    // carriage returns and end bytes each test gives.
    void writeDef(const std::string& text) { std::ofstream(dir / "declare.def", std::ios::binary) << text; }
    fs::path oedPath() const { return dir / "design.oed"; }
    std::string oed() {
        // dclClose runs first so everything the actions wrote is in design.oed; each call then
        // reads the whole file.
        dclClose();
        return readFile(oedPath());
    }
    // Runs a DECLARE statement through its actions: entity, instance, the
    // variables, and optionally "=" "(" values ")", then ";".
    void declare(const std::string& entity, const std::string& instance, std::initializer_list<std::string> vs,
                 std::initializer_list<std::string> init = {}, bool withInit = false) {
        // Calls the actions in the order a DECLARE statement gives its tokens: entity, instance,
        // the pushed variables, the optional INIT_TO list, then the ";".
        dclEntity(token(entity));
        dclInstance(token(instance));
        pushVars(vs);
        dclVars();
        // init is only used when withInit is true; values passed without it are ignored.
        if (withInit) {
            dclInitTo(token("="));
            dclOpenParen(token("("));
            for (const std::string& t : init) dclInitToken(token(t));
            dclCloseParen(token(")"));
        }
        dclEnd(token(";"));
    }
    // The stdout of a call that ends the pass, with the escape checked.
    template <class F>
    std::string fatalOutput(F f) {
        // Stdout is captured around f, so the message printed before PassFatal is thrown is
        // returned to the test.
        testing::internal::CaptureStdout();
        bool threw = false;
        try {
            f();
        } catch (const PassFatal&) {
            threw = true;
        }
        // Capture ends after the try, on both paths; a call that returns normally fails the check
        // below, and other exceptions pass through uncaught.
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(threw);
        return out;
    }
    // Builds n one-property entities, each of type 1; for example, n = 2 gives "E1 : P 1 ;\nE2 : P
    // 1 ;\n".
    static std::string entities(int n) {
        std::string s;
        for (int i = 1; i <= n; ++i) s += 'E' + std::to_string(i) + " : P 1 ;\n";
        return s;
    }
};

TEST_F(Declare, WordReader) {
    char buf[dclWordSize];
    FILE* f = std::tmpfile();
    // Covers leading blanks, "_" and "&" inside a word, a "#" comment running to the line end,
    // CRLF, ";" and "," as tokens of their own, an overlong word, and the \x1a byte, which ends
    // reading so "after" is never returned.
    std::string text = "  ab_1&c\t# comment ; here\r\n;x,\nlong" + std::string(100, 'w') + " tail\x1a after";
    std::fputs(text.c_str(), f);
    std::rewind(f);
    std::vector<std::pair<int, std::string>> got;
    // Each call fills buf and returns dclWordCode for a word or the punctuation character itself;
    // -1 ends the loop.
    for (int c; (c = dclReadWord(f, buf)) != -1;) got.emplace_back(c, buf);
    std::fclose(f);
    std::vector<std::pair<int, std::string>> want = {
        {dclWordCode, "ab_1&c"}, {';', ";"}, {dclWordCode, "x"}, {',', ","},
        {dclWordCode, "long" + std::string(dclWordSize - 1 - 4, 'w')}, {dclWordCode, "tail"}};
    EXPECT_EQ(got, want);
}

TEST_F(Declare, EntityTable) {
    struct Case {
        const char* name;
        std::string text;
        // A property given only a type shows value 0, so "q 3 4" reads as q/3/4 and "p 1" as
        // p/1/0.
        std::vector<std::string> expected;  // entity: property/type/value ...
    } cases[] = {
        {"two entities", "A : p 1 , q 3 4 , r 5 ;\nB - s 2 ;\n", {"A: p/1/0 q/3/4 r/5/0", "B: s/2/0"}},
        {"any separator", "A : p 1 | q 2 ; ", {"A: p/1/0 q/2/0"}},
        {"ends inside an entity", "A : p 1 ; B : q 1 , r", {"A: p/1/0", "B: q/1/0"}},
        {"ends after the name", "A : p 1 ; B", {"A: p/1/0", "B:"}},
        {"names cut to 23", "ENTITY_NAME_OF_30_CHARACTERS : P 1 ;", {"ENTITY_NAME_OF_30_CHARA: P/1/0"}},
        {"empty", "# nothing but a comment\n", {}},
    };
    for (const Case& c : cases) {
        FILE* f = std::tmpfile();
        std::fputs(c.text.c_str(), f);
        std::rewind(f);
        std::vector<DclEntity> table;
        // dclMaxEntities caps how many entities go into the table.
        dclParseEntities(f, dclMaxEntities, &table);
        std::fclose(f);
        std::vector<std::string> got;
        for (const DclEntity& e : table) {
            std::string s = e.name + ":";
            for (const DclProperty& p : e.properties)
                s += " " + p.name + "/" + std::to_string(p.type) + "/" + std::to_string(p.value);
            got.push_back(s);
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(Declare, DeclareLine) {
    writeDef("e : p 5 , q 3 2 ;\n");
    declare("e", "q", {"a", "b"}, {"1", "2"}, true);
    // The leading "." of ".d" is not written to the line, and each INIT_TO value is followed by
    // one space.
    declare("e", "p", {"x", ".d", "y3"});
    EXPECT_EQ(oed(),
              "DECLARE e q :  [ a b ] INIT_TO (1 2 );\r\n"
              "DECLARE e p :  [ x d y3 ] ;\r\n");
    // The first DECLARE is the one that reads declare.def.
    EXPECT_TRUE(dclState().tableRead);
}

TEST_F(Declare, PropertyLines) {
    propName(token("x"));
    // Each ";" closes one PROPERTY line that repeats the name "x"; the "}" adds an empty line.
    for (const char* t : {"a", "b", ";", "c", ";"}) propToken(token(t));
    propEnd(token("}"));
    // A keyword is written as its table text: "loc".
    propName(token("DEV"));
    for (const char* t : {"LOC", "=", "P12", ";"}) propToken(token(t));
    propEnd(token("}"));
    EXPECT_EQ(oed(),
              "PROPERTY  x a b ; \r\n"
              "PROPERTY  x c ; \r\n"
              "\r\n"
              "PROPERTY  DEV loc = P12 ; \r\n"
              "\r\n");
    EXPECT_FALSE(dclState().tableRead) << "PROPERTY needs no declare.def";
}

TEST_F(Declare, ComparisonLine) {
    SymbolTable* block = symCurrentBlock();
    SymbolNode* y = symInsert("y", "cmp", true, block);
    SymbolNode* a1 = symInsert("a1", "", true, block);
    y->expr = vars({"a1", "a0", "==", "b1", "b0"});
    // With tokSym set, the token is written by the name of its symbol (a1) rather than by its own
    // text.
    y->expr->first->flags |= tokSym;  // a resolved variable is written by its symbol's name
    y->expr->first->value.sym = a1;
    testing::internal::CaptureStdout();
    dclWriteComparison(y);
    // Two bits against two bits: no warning.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    SymbolNode* z = symInsert("z", "cmp", true, block);
    z->expr = vars({"c2", "c1", "c0", "==", "d1", "d0"});
    testing::internal::CaptureStdout();
    dclWriteComparison(z);
    // Printed to the output (with option v the output layer adds a newline).
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Warning: Different size of vectors to be compared: z.cmp\n", 0), 0u);
    EXPECT_EQ(oed(),
              "PROPERTY INTEL @EQ y.cmp = [ a1, a0 ] == [b1, b0]\r\n"
              "PROPERTY INTEL @EQ z.cmp = [ c2, c1, c0 ] == [d1, d0, ]\r\n");
    tokListFree(y->expr);
    tokListFree(z->expr);
}

TEST_F(Declare, NoFileWithoutDeclarations) {
    // With no DECLARE made, closing creates no .oed file at all.
    dclClose();
    EXPECT_FALSE(fs::exists(oedPath()));
}

TEST_F(Declare, UnknownInstanceIsFatal) {
    // In this table q is a property of f, not of e.
    writeDef("e : p 5 ;\nf : q 1 ;\n");
    std::string out = fatalOutput([&] {
        dclEntity(token("e"));
        dclInstance(token("q"));
    });
    // The message names the instance, not the entity.
    EXPECT_EQ(out, "[0049va] unknown DECLARE entity: q\n");
    // errReset and dclReset clear the first fatal end, so the second case starts from a fresh
    // state.
    errReset();
    dclReset();
    out = fatalOutput([&] {
        dclEntity(token("nosuch"));
        dclInstance(token("p"));
    });
    EXPECT_EQ(out, "[0049va] unknown DECLARE entity: p\n");
}

TEST_F(Declare, MissingDeclareDefIsFatal) {
    std::string out = fatalOutput([&] { declare("e", "p", {"a"}); });
    // The path follows the message text after two spaces.
    EXPECT_EQ(out, "[0001va] could not open:  " + (dir / "declare.def").string() + "\n");
}

TEST_F(Declare, ToolDirectoryWithoutSeparator) {
    // The tool directory is given without a trailing separator; dclDefName still joins it to the
    // file name with one.
    setSlots(dir.string(), (dir / "design.pld").string());
    EXPECT_EQ(dclDefName(), (dir / "declare.def").string());
    writeDef("e : p 5 ;\n");
    declare("e", "p", {"a"});
    EXPECT_EQ(oed(), "DECLARE e p :  [ a ] ;\r\n");
}

TEST_F(Declare, OnlyTenEntitiesAreKnown) {
    // Twelve entities are written, but only ten get into the table, so E10 is found and E11 is
    // not.
    writeDef(entities(12));
    declare("E10", "P", {"a"});
    EXPECT_EQ(dclState().table.size(), 10u);
    std::string out = fatalOutput([&] { declare("E11", "P", {"a"}); });
    EXPECT_EQ(out, "[0049va] unknown DECLARE entity: P\n");
}

TEST_F(Declare, TableEndingInsideAnEntity) {
    // The last property "r" has no type, so it never enters the table and declaring it ends the
    // pass.
    writeDef("e : p 1 , q 5 , r");
    declare("e", "q", {"a"});
    std::string out = fatalOutput([&] { declare("e", "r", {"a"}); });
    EXPECT_EQ(out, "[0049va] unknown DECLARE entity: r\n");
}

TEST_F(Declare, EndOfFileInsideABodyEndsThePass) {
    propName(token("x"));
    // An end-of-file token arriving inside a PROPERTY body ends the pass at once.
    TokenNode* eof = tokNew();
    eof->tok = tcEndOfFile;
    std::string out = fatalOutput([&] { propToken(eof); });
    EXPECT_EQ(out, "[0044va] unexpected end-of-file\n");
}

TEST_F(Declare, BundledTable) {
    FILE* f = std::fopen(BUNDLED_DECLARE_DEF, "r");
    ASSERT_NE(f, nullptr) << BUNDLED_DECLARE_DEF;
    std::vector<DclEntity> table;
    // The limit of 20 is higher than dclMaxEntities, yet the parsed table must still fit within
    // dclMaxEntities.
    dclParseEntities(f, 20, &table);
    std::fclose(f);
    ASSERT_LE(table.size(), size_t(dclMaxEntities));
    const DclEntity* darvex = dclFindEntity(table, "DARVEX");
    ASSERT_NE(darvex, nullptr);
    const DclProperty* power = dclFindProperty(darvex, "POWER_UP_8");
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->type, 3);
    EXPECT_EQ(power->value, 8);
    EXPECT_EQ(dclFindProperty(darvex, "GLOBAL_CLOCK")->type, 5);
    const DclEntity* xilinx = dclFindEntity(table, "XILINX");
    ASSERT_NE(xilinx, nullptr);
    EXPECT_EQ(dclFindProperty(xilinx, "BUFG")->type, 2);
    EXPECT_EQ(xilinx->properties.size(), 22u);
    EXPECT_NE(dclFindEntity(table, "PINATTR"), nullptr);
}

}  // namespace
