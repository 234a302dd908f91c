// The design language through VornaProc: every statement form parses
// without a message on small realistic sources; syntax errors come at the
// right line and token, the parse resumes at the next statement, and a
// source that ends inside a construct ends with an error.
#include "passa_fixture.h"

namespace {

const std::string header =
    "Name     counter;\n"
    "Partno   00;\n"
    "Revision 01;\n"
    "Date     12/15/26;\n"
    "Designer Tester;\n"
    "Company  Vorn;\n"
    "Assembly None;\n"
    "Location U1;\n"
    "Device   p22v10;\n";

const std::string pins =
    "PIN 1 = clk;\n"
    "PIN [2..5] = [a3..0];\n"
    "PIN [6, 7] = [b, !c];\n"
    "pin 8 = en;\n";

struct Form {
    const char* name;
    std::string source;
};

const Form forms[] = {
    {"header items", "Format  j;\n/* FORMAT */\n"},
    {"pins and nodes",
     "PIN 'd'23 = y;\n"
     "Pin [14..16, 17] = [q2..0, !z];\n"
     "PINNODE 25 = buried;\n"
     "pinnode [26..27] = [n1, n0];\n"
     "NODE internal;\n"
     "node [t1, t0];\n"},
    {"fields and groups",
     "FIELD addr = [a3..0];\n"
     "FLD data = [b, !c];\n"
     "field wide = [a3..a0, b];\n"
     "GROUP g1 = [a3, a2];\n"
     "grp g2 = addr;\n"},
    {"equations with extensions",
     "y = a3 & a2 # !a1 $ a0;\n"
     "y.oe = en;\n"
     "q.d = (a3 # a2) & !(a1 & a0);\n"
     "q.ar = 'b'0;\n"
     "q.sp = 'h'0;\n"
     "q.ck = clk;\n"
     "[x1, x0] = [a1, a0] & [b, c];\n"
     "[x1, x0].oe = 'b'11;\n"
     "APPEND y = b;\n"
     "GLOBAL z = a3;\n"
     "append global w = c;\n"
     "!v = a3;\n"
     "u = !(!a3);\n"
     "s = [a3, a2] == [a1, a0];\n"
     "r;\n"
     "APPEND r = a0;\n"
     "y.t1 = a2;\n"
     "[k1, k0] = [a1..0].d & [b, c].oe;\n"},
    {"ranges and matches",
     "FIELD addr = [a3..0];\n"
     "m1 = [a3..0]:&;\n"
     "m2 = [a3..0]:#;\n"
     "m3 = [a3..a0]:$;\n"
     "m4 = [a3..0]:5;\n"
     "m5 = [a3..0]:'b'1X1;\n"
     "m6 = [a3..0]:[0, 3];\n"
     "m7 = [a3..0]:[2..5];\n"
     "m8 = addr:[0..3, 'h'C..F];\n"
     "m9 = addr:'h'A & [b, c]:# # !addr:7;\n"},
    {"TABLE",
     "TABLE [a1, a0] => [y1, y0] {\n"
     "  0 => 1;\n"
     "  1 => 2;\n"
     "  [2..3] => 0;\n"
     "  'b'1X => 'h'3;\n"
     "}\n"
     "table addr => y { }\n"},
    {"SEQUENCE forms",
     "PIN [14..23] = [q1, q0, s1, s0, r1, r0, t1, t0, p1, p0];\n"
     "SEQUENCED [q1, q0] {\n"
     "  present 0 next 1;\n"
     "  present 1: if a3 next 2 out x; next 0; default out y;\n"
     "  present 2 if b & c next 3 out x out y; default next 0 out z;\n"
     "  present 3 out x; if a3 out y;\n"
     "}\n"
     "SEQUENCEJK [s1, s0] { present 0 next 1; present 1 next 0; }\n"
     "sequencers [r1, r0] { present 'b'00 next 'b'01; present 1 if a2 out w; default next 0; }\n"
     "SequenceT [t1, t0] { present 0 next 1 out u; present 1 next 0; }\n"
     "SEQUENCE [p1, p0] { present 0 if [a1, a0]:2 next 1; default next 0; present 1 next 0; }\n"},
    {"CONDITION",
     "CONDITION {\n"
     "  if a3 out x;\n"
     "  if b & c out y out z;\n"
     "  default out w;\n"
     "}\n"},
    {"FUNCTION",
     "FUNCTION mux(s, i0, i1) { mux = s & i1 # !s & i0; }\n"
     "function inner(p) { inner = p; { nested } }\n"
     "o = mux(a3, b, c);\n"
     "o2 = mux(a2, !b, c.d) & en;\n"},
    {"DECLARE and PROPERTY",
     "DECLARE DARVEX GLOBAL_CLOCK clk;\n"
     "DECLARE DARVEX POWER_UP_4 [q3..0] = ( 'h'5 );\n"
     "PROPERTY DARVEX { SECURITY = ON ; };\n"},
    {"MIN, DEMORGAN and REGISTER_SELECT",
     "MIN [y, q.d] = 2;\n"
     "min m1 = 4;\n"
     "DEMORGAN [y] = 1;\n"
     "REGISTER_SELECT [q] = 1;\n"},
    {"comments and skipped lines",
     "/* a block\n   comment */ y = a3; // and a line comment\n$ a line for the preprocessor\n"},
};

class Grammar : public PassA {
protected:
    void SetUp() override {
        PassA::SetUp();
        fs::copy_file(BUNDLED_DECLARE_DEF, dir / "declare.def");
    }
    // The messages but warning 52: the sources below give equations to
    // intermediates that no pin receives, as a short test does.
    static Lines reaching(const Lines& lines) {
        Lines out;
        for (const std::string& l : lines)
            if (l.rfind("[0052va]", 0) != 0) out.push_back(l);
        return out;
    }
    // Lines of the listing that are neither a header nor a numbered line.
    Lines listedMessages() const {
        Lines out;
        for (const std::string& l : listingBody())
            if (l.size() < 4 || l[3] != ':') out.push_back(l);
        return out;
    }
};

}  // namespace

TEST_F(Grammar, EveryStatementFormParsesWithoutAMessage) {
    for (const Form& f : forms) {
        writeSource(header + pins + f.source);
        EXPECT_EQ(run("l"), 0) << f.name;
        EXPECT_EQ(reaching(messages()), Lines{}) << f.name;
        EXPECT_EQ(reaching(listedMessages()), Lines{}) << f.name;
        EXPECT_TRUE(fs::exists(vbName)) << f.name;
    }
}

TEST_F(Grammar, EveryNameItemOpensADesignBlock) {
    std::string second = header;
    second.replace(second.find("counter"), 7, "second ");
    second.erase(second.find("Device"));
    writeSource(header + pins + "y = a3;\n" + second + "PIN 2 = x;\nz = x;\n");
    EXPECT_EQ(run(""), 0) << "both blocks get the device of slot 4";
    EXPECT_EQ(reaching(messages()), Lines{});
    writeSource(header + "y = a3;\n" + header);
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages(), (Lines{" 11:Name     counter;", "                    ^",
                                 "[0040va] invalid or duplicate header name:  counter"}));
    writeSource("Name ;\n");
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages(), (Lines{"  1:Name ;", "         ^", "[0040va] invalid or duplicate header name:  "}));
}

TEST_F(Grammar, RepeatedHeaderItem) {
    // An item's two names are one item: the second is repeated too (the
    // header gives Revision, Assembly and Location).
    for (const std::string item : {"Date again;", "Rev 02;", "Assy none;", "Loc U2;"}) {
        writeSource(header + item + "\n");
        EXPECT_EQ(run(""), 1) << item;
        // The caret stands under the item's ";".
        EXPECT_EQ(messages(), (Lines{" 10:" + item, std::string(3 + item.size(), ' ') + "^",
                                     "[0021va] header item already declared"}))
            << item;
    }
    writeSource("Name short;\nPartno 1;\nRev 01;\nDate x;\nDesigner y;\nCompany z;\nAssy a;\nLoc b;\n"
                "Revision 02;\nAssembly c;\nLocation d;\nDevice p22v10;\n");
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages().size(), 9u) << "three repeated items";
}

TEST_F(Grammar, EquationsThatReachNoPinAreNamed) {
    // Names are case-sensitive: Q.D and Y are intermediates that nothing
    // reads, beside the pins q and y. Warnings: the pass ends 0.
    struct Case {
        const char* body;
        Lines messages;
    } cases[] = {
        {"PIN 15 = q;\nPIN 16 = y;\nQ.D = a3;\nY = a3;\n",
         {"[0052va] Please note: equation reaches no pin, node or used intermediate:  Q.d (declared: q)",
          "[0052va] Please note: equation reaches no pin, node or used intermediate:  Y (declared: y)"}},
        {"t = a3;\n", {"[0052va] Please note: equation reaches no pin, node or used intermediate:  t"}},
        // Every declared name that differs only in case, each once.
        {"PIN 15 = ABC;\nPIN 16 = Abc;\nABC.oe = a2;\nabc = a3;\n",
         {"[0052va] Please note: equation reaches no pin, node or used intermediate:  abc (declared: ABC, Abc)"}},
        // Read by another equation, or a pin's: nothing to tell.
        {"PIN 16 = y;\nt = a3;\ny = t;\n", {}},
        {"PIN 16 = y;\nFUNCTION f(p) { f = !p; }\ny = f(a3);\n", {}},
        {"PIN 16 = y;\nCONDITION { if a3 out y; }\n", {}},
    };
    for (const Case& c : cases) {
        writeSource(header + pins + c.body);
        EXPECT_EQ(run(""), 0) << c.body;
        EXPECT_EQ(messages(), c.messages) << c.body;
    }
}

// Many warnings 52: the output shows the first ten of each block and counts
// the rest of that block; the listing names every one.
TEST_F(Grammar, ManyEquationsThatReachNoPinAreCounted) {
    auto unread = [](int from, int to, std::string* body, Lines* named) {
        for (int i = from; i <= to; ++i) {
            *body += "t" + std::to_string(i) + " = a3;\n";
            named->push_back("[0052va] Please note: equation reaches no pin, node or used intermediate:  t" +
                             std::to_string(i));
        }
    };
    // A second block (its device from the first) with the same pins.
    std::string second = header;
    second.replace(second.find("counter"), 7, "second ");
    second.erase(second.find("Device"));
    struct Case {
        const char* what;
        std::string source;
        Lines named;     // every warning, as the listing holds them
        Lines shown;     // what the output shows
        int leftOut = 0; // the count the output ends with
    };
    std::vector<Case> cases(2);
    cases[0].what = "one block of 13";
    unread(1, 13, &cases[0].source, &cases[0].named);
    cases[0].source = header + pins + cases[0].source;
    cases[0].shown.assign(cases[0].named.begin(), cases[0].named.begin() + 10);
    cases[0].leftOut = 3;
    // Each block counts its own: 7 and 7 are all shown, none counted.
    cases[1].what = "two blocks of 7";
    std::string one, two;
    unread(1, 7, &one, &cases[1].named);
    unread(8, 14, &two, &cases[1].named);
    cases[1].source = header + pins + one + second + pins + two;
    cases[1].shown = cases[1].named;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* options : {"l", ""}) {
            writeSource(c.source);
            EXPECT_EQ(run(options), 0);
            Lines shown = c.shown;
            if (c.leftOut)
                shown.push_back("[0052va] Please note: equation reaches no pin, node or used intermediate:  " +
                                std::to_string(c.leftOut) + " more, " +
                                (*options ? "each named in the listing" : "each named in the listing of option l"));
            EXPECT_EQ(messages(), shown) << options;
            if (*options) {
                EXPECT_EQ(listedMessages(), c.named);
            }
        }
    }
}

TEST_F(Grammar, KeywordsInAnyCase) {
    writeSource("nAmE mixed;\nPARTNO 1;\nrevision 1;\nDATE x;\ndesigner y;\ncompany z;\nassembly a;\nlocation b;\n"
                "DeViCe p22v10;\npIn 2 = b;\nb2 = b;\n");
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(reaching(messages()), Lines{});
}

TEST_F(Grammar, ManyStatementsKeepTheWorkStackBalanced) {
    std::string src = header + pins;
    for (int i = 0; i < 120; ++i)
        src += 'v' + std::to_string(i) + ".d = ([a3, a2]:& # !b) & [a1..0]:[1..2];\n";
    // A function without parameters, and a call without arguments: the
    // empty lists are read and given up as any others.
    for (int i = 0; i < 40; ++i) {
        const std::string f = 'f' + std::to_string(i);
        src += "FUNCTION " + f + "() { " + f + " = b; }\nu" + std::to_string(i) + " = " + f + "() & a3;\n";
    }
    writeSource(src);
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(reaching(messages()), Lines{});

    // A PIN whose numbers are refused reads on to its list: the work list of
    // its numbers goes with the statement, thirty times over.
    src = header;
    Lines expected;
    for (int i = 0; i < 30; ++i) {
        src += "pin = q" + std::to_string(i) + ";\n";
        expected.push_back("[0007va] invalid syntax:  =");
        expected.push_back("[0012va] vector size mismatch:  lhs size = 0, rhs size = 1");
    }
    writeSource(src + "y = b;\n");
    EXPECT_EQ(run(""), 1);
    Lines errors;
    for (const std::string& l : messages())
        if (l[0] == '[') errors.push_back(l);
    EXPECT_EQ(errors, expected);
}

TEST_F(Grammar, SyntaxErrorsAtTheirLineAndToken) {
    struct Case {
        const char* name;
        std::string body;
        Lines listing;  // the body's numbered lines and messages; the caret
                    // line stands under the last character of the token
    } cases[] = {
        {"missing semicolon",
         "x = a3\ny = b;\nz = c;\n",
         {" 14:x = a3", " 15:y = b;", "    ^", "[0009va] missing symbol:  ;", " 16:z = c;"}},
        {"invalid syntax",
         "x = & a3;\ny = b;\n",
         {" 14:x = & a3;", "        ^", "[0007va] invalid syntax:  &", " 15:y = b;"}},
        {"invalid number",
         "x = 'h'1G;\npin 9G = m;\n",
         {" 14:x = 'h'1G;", "            ^", "[0002va] invalid number:  1G", " 15:pin 9G = m;", "         ^",
          "[0002va] invalid number:  9G"}},
        {"bare number",
         "x = 1;\n",
         {" 14:x = 1;", "        ^", "[0007va] invalid syntax:  1"}},
        {"two errors on one line",
         "x = & a3; y = b c;\n",
         {" 14:x = & a3; y = b c;", "        ^           ^", "[0007va] invalid syntax:  &",
          "[0009va] missing symbol:  ;"}},
        {"EXTERN",
         "extern a;\n",
         {" 14:extern a;", "            ^", "[0007va] invalid syntax:  ;"}},
        {"index range too long",
         "x = [a0..99999];\npin [1..'h'FFFFFF] = [w];\n",
         {" 14:x = [a0..99999];", "                 ^", "[0023va] invalid range arguments:  99999",
          " 15:pin [1..'h'FFFFFF] = [w];", "                    ^       ^", "[0023va] invalid range arguments:  FFFFFF",
          "[0012va] vector size mismatch:  lhs size = 65535, rhs size = 1"}},
        {"bad base letter",
         "x = 'q'1;\n",
         {" 14:x = 'q'1;", "         ^", "[0007va] invalid syntax:  q"}},
        // A call left open: error 7 alone, the rest of the statement given
        // up (or, where the refused token ends it, the call's result in its
        // place), and the next statement read.
        {"call open before an operator",
         "y = a3(& b;\nz = b;\n",
         {" 14:y = a3(& b;", "           ^", "[0007va] invalid syntax:  &", " 15:z = b;"}},
        {"call open at the end of the statement",
         "y = a3(;\nz = b;\n",
         {" 14:y = a3(;", "           ^", "[0007va] invalid syntax:  ;", " 15:z = b;"}},
        {"call open after an operator",
         "y = a3 & b(;\nz = b;\n",
         {" 14:y = a3 & b(;", "               ^", "[0007va] invalid syntax:  ;", " 15:z = b;"}},
        {"call open before an OR",
         "y = a3(# b;\nz = b;\n",
         {" 14:y = a3(# b;", "           ^", "[0007va] invalid syntax:  #", " 15:z = b;"}},
        // A syntax error in a FUNCTION body is found at the call: the
        // recovery ends with the body's statement, and the source's next
        // statement is read as written.
        {"syntax error in a function body",
         "FUNCTION g(x) { g = x b; }\ny = g(a3);\nz = a3;\nz = b;\n",
         {" 14:FUNCTION g(x) { g = x b; }", " 15:y = g(a3);", "             ^", "[0009va] missing symbol:  ;",
          " 16:z = a3;", " 17:z = b;", "      ^", "[0011va] expression already assigned to:  z"}},
        // A keyword as a name: error 7 alone, though the ';' the statement
        // needs is missing at the same token; the pin numbers read before it
        // do not reach the next PIN statement.
        {"keyword as a pin name",
         "pin 19 = out;\npin 18 = q;\nq = b;\n",
         {" 14:pin 19 = out;", "               ^", "[0007va] invalid syntax:  out", " 15:pin 18 = q;", " 16:q = b;"}},
        // A list the grammar refuses and reads on past ("[]", or none where
        // DEMORGAN expects one) reaches its statement's action empty: the
        // statement declares or assigns nothing, and no other message.
        {"empty brackets as the targets",
         "[]:&;\ny = b;\n",
         {" 14:[]:&;", "     ^^", "[0007va] invalid syntax:  ]", "[0009va] missing symbol:  ;", " 15:y = b;"}},
        {"empty brackets in PIN and NODE",
         "pin 14 = [];\npinnode [25] = [!];\nNODE [];\ny = b;\n",
         {" 14:pin 14 = [];", "              ^", "[0007va] invalid syntax:  ]", " 15:pinnode [25] = [!];",
          "                     ^", "[0007va] invalid syntax:  ]", " 16:NODE [];", "          ^",
          "[0007va] invalid syntax:  ]", " 17:y = b;"}},
        {"MIN, DEMORGAN and REGISTER_SELECT without their list",
         "MIN [] = 2;\nREGISTER_SELECT = 1;\nDEMORGAN [] = 1;\nDEMORGAN = y &\ny = b;\n",
         {" 14:MIN [] = 2;", "         ^", "[0007va] invalid syntax:  ]", " 15:REGISTER_SELECT = 1;",
          "                    ^", "[0007va] invalid syntax:  =", " 16:DEMORGAN [] = 1;", "              ^",
          "[0007va] invalid syntax:  ]", " 17:DEMORGAN = y &", "             ^ ^ ^", "[0007va] invalid syntax:  =",
          "[0002va] invalid number:  y", "[0009va] missing symbol:  ;", " 18:y = b;"}},
        // A FIELD whose list was refused has no members: its name stays a
        // plain one, which an equation may then assign and another read,
        // neither as an empty list nor as that equation's tokens.
        {"FIELD without its members",
         "FIELD f = [];\nf = b;\nFIELD g;\ng = a3 & b;\ny = g;\n",
         {" 14:FIELD f = [];", "               ^", "[0007va] invalid syntax:  ]", " 15:f = b;", " 16:FIELD g;",
          "           ^", "[0007va] invalid syntax:  ;", " 17:g = a3 & b;", " 18:y = g;"}},
        // A PIN statement left before its action: its numbers and its base
        // do not reach the next statement's match (10 is hexadecimal there),
        // nor its pin-number list the work stack of those after it.
        {"PIN without its list, then matches",
         "pin [y3..0];\ny = [a3, a2]:2;\npin 14 = ;\nz = [a3, a2]:10;\npin = q;\nw = [a3, a2]:1;\n",
         {" 14:pin [y3..0];", "          ^    ^", "[0002va] invalid number:  y3", "[0007va] invalid syntax:  ;",
          " 15:y = [a3, a2]:2;", " 16:pin 14 = ;", "             ^", "[0007va] invalid syntax:  ;",
          " 17:z = [a3, a2]:10;", "                   ^",
          "[0024va] Please note: range or match number larger than variable list", " 18:pin = q;", "        ^  ^",
          "[0007va] invalid syntax:  =", "[0012va] vector size mismatch:  lhs size = 0, rhs size = 1",
          " 19:w = [a3, a2]:1;"}},
    };
    for (const Case& c : cases) {
        writeSource(header + pins + c.body);
        EXPECT_EQ(run("l"), 1) << c.name;
        Lines body = listingBody();
        body.erase(body.begin(), body.begin() + 13);
        while (!body.empty() && body.back().size() == 4 && body.back()[3] == ':') body.pop_back();
        EXPECT_EQ(body, c.listing) << c.name;
        EXPECT_FALSE(fs::exists(vbName)) << c.name;
    }
}

// Close variants of a call left open, and of lists cut short inside one:
// each gives its syntax error and no other message (none of the program's
// own), wherever the call stands. A list that took tokens and then failed
// (a stray ",", a "!" before nothing) is refused where it failed, even where
// the statement has another way on (an empty argument list). In a block
// statement the recovery is that of any syntax error there: the unclosed
// call and an operator refused at the same place read alike.
TEST_F(Grammar, ACallLeftOpenIsOneSyntaxError) {
    const std::string functions = "FUNCTION f(p) { f = p; }\nFUNCTION g(p) { g = f(& p; }\n";
    struct Case {
        std::string body;
        Lines errors;
    } cases[] = {
        {"y = a3($ b;\n", {"[0007va] invalid syntax:  $"}},
        {"y = a3(== b;\n", {"[0007va] invalid syntax:  =="}},
        {"y = a3(: b;\n", {"[0007va] invalid syntax:  :"}},
        {"y = a3(= b;\n", {"[0007va] invalid syntax:  ="}},
        {"y = a3(( b;\n", {"[0007va] invalid syntax:  ("}},
        {"y = !a3(;\n", {"[0007va] invalid syntax:  ;"}},
        {"y = a3(b;\n", {"[0007va] invalid syntax:  ;"}},
        {"y = a3(b,;\n", {"[0007va] invalid syntax:  ;"}},
        {"y = a3(b & c);\n", {"[0007va] invalid syntax:  &"}},
        {"y = a3(!'b'1 & b;\n", {"[0007va] invalid syntax:  &"}},
        {"y = a3(.d;\n", {"[0007va] invalid syntax:  ."}},
        {"y.oe = b(& a3;\n", {"[0007va] invalid syntax:  &"}},
        {"APPEND y = a3(;\n", {"[0007va] invalid syntax:  ;"}},
        // nested brackets and lists
        {"y = ((a3(& b));\n", {"[0007va] invalid syntax:  &"}},
        {"y = [a3(, b]:&;\n", {"[0007va] invalid syntax:  ,"}},
        {"y = [b, a3(]:#;\n", {"[0007va] invalid syntax:  ]"}},
        {"y = [a3(..0]:&;\n", {"[0007va] invalid syntax:  ."}},
        {"[y, z] = [a3(, b];\n", {"[0007va] invalid syntax:  ,"}},
        // declarations
        {"PIN [14, 15] = [y(, z];\n", {"[0007va] invalid syntax:  ,"}},
        {"FIELD fa = [a3(];\n", {"[0007va] invalid syntax:  ]"}},
        {"MIN [y(] = 2;\n", {"[0007va] invalid syntax:  ]"}},
        // in a FUNCTION call, and in a function's body
        {functions + "y = f(a3(& b);\n", {"[0007va] invalid syntax:  &"}},
        {functions + "y = f(a3(;\n", {"[0007va] invalid syntax:  ;"}},
        {functions + "y = f(b) & f(;\n", {"[0007va] invalid syntax:  ;"}},
        {functions + "y = g(a3);\n", {"[0007va] invalid syntax:  &"}},
        {functions + "y = f(b, );\n", {"[0007va] invalid syntax:  )"}},
        {functions + "y = f(!);\n", {"[0007va] invalid syntax:  )"}},
        {"FUNCTION h(p, ) { h = p; }\ny = h(b);\n", {"[0007va] invalid syntax:  )", "[0007va] invalid syntax:  }"}},
        {"[y, z] = [a3, b, ];\n", {"[0007va] invalid syntax:  ]"}},
        // in a condition
        {"CONDITION { if a3(& b out y; }\n", {"[0007va] invalid syntax:  &", "[0007va] invalid syntax:  }"}},
        {"CONDITION { if a3 & & b out y; }\n", {"[0007va] invalid syntax:  &", "[0007va] invalid syntax:  }"}},
        {"PIN [14, 15] = [q1, q0];\nSEQUENCE [q1, q0] { present 0 if b(; next 1; present 1 next 0; }\n",
         {"[0007va] invalid syntax:  ;", "[0007va] invalid syntax:  present", "[0007va] invalid syntax:  }"}},
        {"PIN [14, 15] = [q1, q0];\nSEQUENCE [q1, q0] { present 0 if b &; next 1; present 1 next 0; }\n",
         {"[0007va] invalid syntax:  ;", "[0007va] invalid syntax:  present", "[0007va] invalid syntax:  }"}},
    };
    for (const Case& c : cases) {
        writeSource(header + pins + c.body);
        EXPECT_EQ(run(""), 1) << c.body;
        Lines errors;
        for (const std::string& l : messages())
            if (l[0] == '[') errors.push_back(l);
        EXPECT_EQ(errors, c.errors) << c.body;
    }
}

TEST_F(Grammar, RecoveryResumesAtTheNextStatement) {
    writeSource(header + pins + "x = & a3;\ny = b;\nz = ( c;\nw = a2;\nv = a1 # ;\nu = a0;\nt = b;\n");
    EXPECT_EQ(run("l"), 1);
    Lines errors;
    for (const std::string& l : listingBody())
        if (l[0] == '[') errors.push_back(l);
    // The ";" that ends a statement is the token that fails in the third and
    // fifth lines, so the statement after each is skipped with it.
    EXPECT_EQ(errors, (Lines{"[0007va] invalid syntax:  &", "[0009va] missing symbol:  )",
                             "[0007va] invalid syntax:  ;"}));
    EXPECT_EQ(notifications(), (std::vector<UINT>{104, 104, 104}));
}

TEST_F(Grammar, FileLineFormOnTheOutput) {
    writeSource(header + pins + "x = & a3;\n");
    EXPECT_EQ(run("lq"), 1);
    EXPECT_EQ(messages(), Lines{"design.pld(14) : Error [0007va] :invalid syntax:  &"})
        << "no echo of the line and no caret line on the output";
    Lines body = listingBody();
    EXPECT_NE(std::find(body.begin(), body.end(), "[0007va] invalid syntax:  &"), body.end())
        << "the listing keeps the bracketed form";
    writeSource(header + pins + "x = & a3;\n");
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(messages(), (Lines{" 14:x = & a3;", "        ^", "[0007va] invalid syntax:  &"}))
        << "without q the line and its caret line come first";
}

TEST_F(Grammar, SourceEndingInsideAConstructEndsWithAnError) {
    struct Case {
        const char* name;
        std::string tail;
        std::string message;
    } cases[] = {
        {"open parenthesis", "x = (a3 & b", "[0009va] missing symbol:  )"},
        {"open parenthesis and semicolon", "x = (a3 & b;\n", "[0009va] missing symbol:  )"},
        {"open bracket", "x = [a3, b", "[0009va] missing symbol:  ]"},
        {"open call", "x = f(a3, b", "[0007va] invalid syntax:  "},
        {"FUNCTION body", "function f(p) { f = p;\n", "[0044va] unexpected end-of-file"},
        {"FUNCTION inner brace", "function f(p) { { f = p; }\n", "[0044va] unexpected end-of-file"},
        {"TABLE", "table [a1, a0] => [y1, y0] {\n 0 => 1;\n", "[0007va] invalid syntax:  "},
        {"SEQUENCE", "sequenced [q1, q0] { present 0 next 1;\n", "[0009va] missing symbol:  default"},
        {"CONDITION", "condition { if a3 out x;", "[0009va] missing symbol:  if"},
        {"PROPERTY", "property DARVEX { a b", "[0044va] unexpected end-of-file"},
        {"DECLARE", "declare DARVEX GLOBAL_CLOCK clk = ( 1", "[0044va] unexpected end-of-file"},
        {"statement", "x = a3 &", "[0007va] invalid syntax:  "},
    };
    for (const Case& c : cases) {
        writeSource(header + pins + c.tail);
        EXPECT_EQ(run(""), 1) << c.name;
        Lines m = messages();
        EXPECT_NE(std::find(m.begin(), m.end(), c.message), m.end()) << c.name << ": " << ::testing::PrintToString(m);
    }
}

TEST_F(Grammar, DeepNestingEndsWithAnErrorNotACrash) {
    std::string deep;
    for (int i = 0; i < 60; ++i) deep += std::string(50, '(') + "\n";
    writeSource(header + pins + "x = " + deep + "a3;\ny = b;\n");
    EXPECT_EQ(run(""), 1);
    Lines m = messages();
    EXPECT_NE(std::find(m.begin(), m.end(), "[0007va] invalid syntax:  ("), m.end()) << ::testing::PrintToString(m);

    std::string nested = "x = ";
    for (int i = 0; i < 400; ++i) nested += "(";
    nested += "a3";
    for (int i = 0; i < 400; ++i) nested += ")";
    writeSource(header + pins + nested.substr(0, 200) + "\n" + nested.substr(200, 200) + "\n" + nested.substr(400, 200) +
                "\n" + nested.substr(600) + ";\n");
    EXPECT_EQ(run(""), 0) << "400 levels are well within the limit";

    // A call takes no work list beyond its argument list: calls nest 13
    // deep within the work stack's 30 lists, as brackets do; one more is
    // error 7 where the list would open, and the next statement is read.
    struct Case {
        const char* what;
        int depth;
        bool calls;         // else brackets
        const char* error;  // none: it compiles
    } cases[] = {
        {"13 calls", 13, true, nullptr},
        {"14 calls", 14, true, "[0007va] invalid syntax:  a3"},
        {"13 brackets", 13, false, nullptr},
        {"14 brackets", 14, false, "[0007va] invalid syntax:  a3"},
        {"15 brackets", 15, false, "[0007va] invalid syntax:  ["},
    };
    for (const Case& c : cases) {
        std::string expression = "a3";
        for (int i = 0; i < c.depth; ++i) expression = c.calls ? "inv(" + expression + ")" : "[" + expression + "]";
        writeSource(header + pins + "FUNCTION inv(p) { inv = !p; }\nx = " + expression + " & b;\ny = b(;\n");
        EXPECT_EQ(run(""), 1) << c.what;
        Lines errors;
        for (const std::string& l : messages())
            if (l[0] == '[') errors.push_back(l);
        Lines expected;
        if (c.error) expected.push_back(c.error);
        expected.push_back("[0007va] invalid syntax:  ;");
        EXPECT_EQ(errors, expected) << c.what;
    }
}

TEST_F(Grammar, ThirtyMessagesOnOneLineEndThePass) {
    for (int n : {29, 30}) {
        std::string digits(static_cast<size_t>(n), 'G');
        writeSource(header + "x = 'h'" + digits + ";\ny = b;\n");
        EXPECT_EQ(run(""), 1) << n;
        Lines m = messages();
        ASSERT_GE(m.size(), 2u + n) << n;
        // The thirtieth message ends the line where it stands.
        EXPECT_EQ(m[0], " 10:x = 'h'" + digits + (n == 30 ? "" : ";"));
        EXPECT_EQ(std::count(m.begin(), m.end(), "[0002va] invalid number:  " + digits), n) << "one per invalid digit";
        EXPECT_EQ(m.back() == "[0008va] too many errors", n == 30) << n;
    }
}
