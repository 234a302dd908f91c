// Equations through VornaProc: each form of target list, operand and
// operator as the equations it leaves in VB, FUNCTION definitions and calls
// expanded into intermediates, and the messages of wrong equations and calls.
#include "vbpass_fixture.h"

namespace {

class Equation : public VbPass {
protected:
    static std::string design(const std::string& body) {
        return header("eq") +
               "PIN [1..8] = [a, b, c, d, e, f, g, h];\n"
               "PIN [9, 10, 11, 13] = [k3..0];\n"
               "PIN [14..17] = [o3..0];\n"
               "PIN [18..21] = [w, x, y, z];\n" +
               body;
    }
};

struct Form {
    const char* name;
    const char* body;
    const char* equations;
};

const Form forms[] = {
    {"vectors element by element", "[w, x] = [a, b] & [c, d];\n", "eq w = ( a & c )\neq x = ( b & d )\n"},
    {"one variable to every target", "[w, x] = a # b.d;\n", "eq w = ( a # b.d )\neq x = ( a # b.d )\n"},
    {"APPEND ORs to what is there", "w = c;\nAPPEND w = a & b;\nAPPEND x = d;\n",
     "eq w = ( c # a & b )\neq x = ( d )\n"},
    // "$" binds loosest: a side with one outside its groups is grouped, and
    // OR-ing 0 (a call's result line) leaves the tokens as they are.
    {"APPEND over an exclusive-or ORs each side whole",
     "w = a $ b;\nAPPEND w = c;\nx = a;\nAPPEND x = b $ c;\ny = a $ (b # c);\nAPPEND y = d $ e & f;\n"
     "FUNCTION fx(p, q) { fx = p $ q; }\nz = fx(a, b);\n",
     "eq .0.fx = ( a $ b # 0 )\neq w = ( ( a $ b ) # c )\neq x = ( a # ( b $ c ) )\n"
     "eq y = ( ( a $ ( b # c ) ) # ( d $ e & f ) )\neq z = ( ( a $ b # 0 ) )\n"},
    {"negated list and negated member", "[w, x] = ![a, !b];\n", "eq w = ( !a )\neq x = ( b )\n"},
    {"negated field reference", "FIELD fx = [a, !b];\n[w, x] = !fx;\n",
     "eq fx = ( a !b )\neq w = ( !a )\neq x = ( !b )\n"},
    {"negation before a list and before each of its names", "[o3..0] = ![k0..3];\n[w, x] = [!k3, !k2];\n",
     "eq o0 = ( !k3 )\neq o1 = ( !k2 )\neq o2 = ( !k1 )\neq o3 = ( !k0 )\neq w = ( !k3 )\neq x = ( !k2 )\n"},
    {"negation before a name that begins no range", "[w, x, y, z] = [!k3, k2..0];\n",
     "eq w = ( !k3 )\neq x = ( k2 )\neq y = ( k1 )\neq z = ( k0 )\n"},
    {"number bits by the targets' indexes", "[o3..0] = 'h'A;\n[w, x] = 'b'10;\ny = 'h'2;\n",
     "eq o0 = ( 0 )\neq o1 = ( 1 )\neq o2 = ( 0 )\neq o3 = ( 1 )\neq w = ( 1 )\neq x = ( 0 )\neq y = ( 0 )\n"},
    {"indexes, not positions", "[o3, o1] = 'b'1010;\n[o2, o0] = 'b'0101;\n",
     "eq o0 = ( 1 )\neq o1 = ( 1 )\neq o2 = ( 1 )\neq o3 = ( 1 )\n"},
    {"numbers and variables in one vector", "[w, x] = [a, 'b'1] & [b, c];\n", "eq w = ( a & b )\neq x = ( 1 & c )\n"},
    {"extension of a list and of a field", "FIELD outs = [o1, o0];\n[w, x].oe = a;\nouts.d = [b, c];\n",
     "eq o0.d = ( c )\neq o1.d = ( b )\neq outs = ( o1 o0 )\neq w.oe = ( a )\neq x.oe = ( a )\n"},
    {"negated groups and targets", "!w = !(a & b) # !c;\nx = !(!d);\n",
     "eq w = ( !( a & b ) # !c )\neq x = ( !( !d ) )\n"},
    {"comparison", "w = [a, b] == [c, d];\nx = e & [k1, k0] == [k3, k2] # f;\n",
     "eq w = ( ( !( c $ a ) & !( d $ b ) ) )\neq x = ( e & ( !( k3 $ k1 ) & !( k2 $ k0 ) ) # f )\n"},
    {"comparisons of groups: each group is one operand",
     "w = (a & b) == (c & d);\nx = (!a) == b;\ny = a == !(b # c) & d;\nz = (a == b) == c;\n",
     "eq w = ( ( !( ( c & d ) $ ( a & b ) ) ) )\neq x = ( ( !( b $ ( !a ) ) ) )\n"
     "eq y = ( ( !( !( b # c ) $ a ) ) & d )\neq z = ( ( !( c $ ( ( !( b $ a ) ) ) ) ) )\n"},
    {"comparisons in a row and of a match", "w = a == b == c;\nx = [a, b]:2 == c;\n",
     "eq w = ( ( !( c $ ( !( b $ a ) ) ) ) )\neq x = ( ( !( c $ ( a & !b ) ) ) )\n"},
    {"function call", "FUNCTION fn(p, q) { fn = p & q; }\nw = fn(a, b.d);\n",
     "eq .0.fn = ( a & b.d # 0 )\neq w = ( ( a & b.d # 0 ) )\n"},
    {"a function without parameters, many times", "FUNCTION one() { one = a & b; }\n[w, x] = [one(), !one()];\n"
     "FUNCTION two() { two = c; }\ny = two();\nFUNCTION three() { three = d; }\nz = three();\n",
     "eq .0.one = ( a & b # 0 )\neq .1.one = ( a & b # 0 )\neq .2.two = ( c # 0 )\neq .3.three = ( d # 0 )\n"
     "eq w = ( ( a & b # 0 ) )\neq x = ( !( a & b # 0 ) )\neq y = ( ( c # 0 ) )\neq z = ( ( d # 0 ) )\n"},
    {"numbers, negations and a negated call",
     "FUNCTION mux(s, i0, i1) { mux = s & i1 # !s & i0; }\nw = !mux(a, !b, 'b'1) & c;\n",
     "eq .0.mux = ( a & 1 # !a & !b # 0 )\neq w = ( !( a & 1 # !a & !b # 0 ) & c )\n"},
    {"calls in calls and on every target", "FUNCTION inv(p) { inv = !p; }\n[w, x] = inv(inv(a));\n",
     "eq .0.inv = ( !a # 0 )\neq .1.inv = ( !( !a # 0 ) # 0 )\n"
     "eq w = ( ( !( !a # 0 ) # 0 ) )\neq x = ( ( !( !a # 0 ) # 0 ) )\n"},
    {"a parameter the body does not use", "FUNCTION first(p, q) { first = p; }\nw = first(a, b);\n",
     "eq .0.first = ( a # 0 )\neq w = ( ( a # 0 ) )\n"},
    {"a negated number is its complement", "w = !'b'1;\nx = !'h'0 & a;\n[o3..0] = !'h'5;\n",
     "eq o0 = ( 0 )\neq o1 = ( 1 )\neq o2 = ( 0 )\neq o3 = ( 1 )\neq w = ( 0 )\neq x = ( 1 & a )\n"},
    {"the number takes the negation, not the variable after it", "[w, x] = [!'b'1, a];\ny = [!'b'0, b]:&;\n",
     "eq w = ( 0 )\neq x = ( a )\neq y = ( ( 1 & b ) )\n"},
    {"negated lists and fields complement their numbers",
     "FIELD fn = [a, 'b'1];\n[w, x] = ![b, 'b'1];\n[y, z] = !fn;\n",
     "eq fn = ( a 1 )\neq w = ( !b )\neq x = ( 0 )\neq y = ( !a )\neq z = ( 0 )\n"},
    {"a negated number as an argument", "FUNCTION inv(p) { inv = !p; }\nw = inv(!'b'1);\nx = inv('b'1);\n",
     "eq .0.inv = ( 1 # 0 )\neq .1.inv = ( 0 # 0 )\neq w = ( ( 1 # 0 ) )\neq x = ( ( 0 # 0 ) )\n"},
    {"number members of a field are their bits", "FIELD mix = [a, 'h'2, !'h'2, 'b'11];\n[w, x, y, z] = mix;\n",
     "eq mix = ( a 0 1 1 )\neq w = ( a )\neq x = ( 0 )\neq y = ( 1 )\neq z = ( 1 )\n"},
};

}  // namespace

TEST_F(Equation, Forms) {
    for (const Form& form : forms) EXPECT_EQ(compiled(design(form.body)), form.equations) << form.name;
}

// A "!" directly before a range's first name negates that name alone, as
// the language has it and stored designs rely on: the meaning is kept, and
// warning 54 names the name and the range, and how to negate every name.
// Every such range is told, in an equation, a match or a declaration.
TEST_F(Equation, NegationBeforeARangesFirstNameIsWarned) {
    const std::string warning = "[0054va] Please note: ! before a range negates its first name only:  ";
    struct Case {
        const char* body;
        const char* equations;
        Lines messages;
    } cases[] = {
        {"[w, x, y, z] = !k0..3;\n", "eq w = ( !k0 )\neq x = ( k1 )\neq y = ( k2 )\neq z = ( k3 )\n",
         {" 13:[w, x, y, z] = !k0..3;", "                        ^",
          warning + "k0 of !k0..3 (to negate every name: ![k0..3], or ! before each)"}},
        {"w = [!k1..0]:&;\n", "eq w = ( ( !k1 & k0 ) )\n",
         {" 13:w = [!k1..0]:&;", "              ^", warning + "k1 of !k1..0 (to negate every name: ![k1..0], or ! before each)"}},
        {"[w, x] = [!k1..k0];\n", "eq w = ( !k1 )\neq x = ( k0 )\n",
         {" 13:[w, x] = [!k1..k0];", "                    ^",
          warning + "k1 of !k1..k0 (to negate every name: ![k1..k0], or ! before each)"}},
        // Inside a negated list the first name is negated twice.
        {"[o3..0] = ![!k3..0];\n", "eq o0 = ( !k0 )\neq o1 = ( !k1 )\neq o2 = ( !k2 )\neq o3 = ( k3 )\n",
         {" 13:[o3..0] = ![!k3..0];", "                     ^",
          warning + "k3 of !k3..0 (to negate every name: ![k3..0], or ! before each)"}},
        {"[w, x, y, z] = [!k3..2, !k1..0]:&;\n", "eq w = ( ( !k3 & k2 & !k1 & k0 ) )\n"
         "eq x = ( ( !k3 & k2 & !k1 & k0 ) )\neq y = ( ( !k3 & k2 & !k1 & k0 ) )\neq z = ( ( !k3 & k2 & !k1 & k0 ) )\n",
         {" 13:[w, x, y, z] = [!k3..2, !k1..0]:&;", "                         ^       ^",
          warning + "k3 of !k3..2 (to negate every name: ![k3..2], or ! before each)",
          warning + "k1 of !k1..0 (to negate every name: ![k1..0], or ! before each)"}},
        // A field is told where it is declared, not where it is used.
        {"FIELD fk = [!k1..0];\n[w, x] = fk;\n", "eq fk = ( !k1 k0 )\neq w = ( !k1 )\neq x = ( k0 )\n",
         {" 13:FIELD fk = [!k1..0];", "                     ^", warning + "k1 of !k1..0 (to negate every name: ![k1..0], or ! before each)"}},
    };
    for (const Case& c : cases) {
        writeSource(design(c.body));
        EXPECT_EQ(run("", "p22v10"), 0) << c.body;
        EXPECT_EQ(messages(), c.messages) << c.body;
        EXPECT_EQ(equations(), c.equations) << c.body;
    }
    // In a declaration the first name alone is active low; before the list
    // the "!" declares every name so, without a warning.
    writeSource(design("PIN [22, 23] = [!p1..0];\n"));
    EXPECT_EQ(run("", "p22v10"), 0);
    EXPECT_EQ(messages(), (Lines{" 13:PIN [22, 23] = [!p1..0];", "                         ^",
                                 warning + "p1 of !p1..0 (to negate every name: ![p1..0], or ! before each)"}));
    EXPECT_NE(lines("sym").find("\"p1\" \"\" pin 22 type 2 flags 0x11"), std::string::npos) << lines("sym");
    EXPECT_NE(lines("sym").find("\"p0\" \"\" pin 23 type 2 flags 0x01"), std::string::npos) << lines("sym");
    EXPECT_NE(compiled(design("PIN [22, 23] = ![p1..0];\n"), "sym").find("\"p0\" \"\" pin 23 type 2 flags 0x11"),
              std::string::npos);
}

TEST_F(Equation, TargetsAndOperandsThatDoNotFit) {
    struct Case {
        const char* body;
        Lines messages;
    } cases[] = {
        {"w = a;\nw = b;\n", {" 14:w = b;", "      ^", "[0011va] expression already assigned to:  w"}},
        {"[w, w] = [a, b];\n", {" 13:[w, w] = [a, b];", "           ^", "[0011va] expression already assigned to:  w"}},
        {"w = [a, b, c];\n", {" 13:w = [a, b, c];", "                 ^", "[0012va] vector size mismatch:  b"}},
        {"[w, x] = [a, b] == [c, d];\n",
         {" 13:[w, x] = [a, b] == [c, d];", "                     ^",
          "[0012va] vector size mismatch:  lhs size = 2, rhs size = 1"}},
        {"'b'1 = a;\n", {" 13:'b'1 = a;", "         ^", "[0007va] invalid syntax:  1"}},
        // After a comparison a list is no one bit.
        {"w = a == b & [c, d];\n",
         {" 13:w = a == b & [c, d];", "                       ^", "[0012va] vector size mismatch:  d"}},
        {"w = [a, b] == [c, d] # [e, f];\n",
         {" 13:w = [a, b] == [c, d] # [e, f];", "                                 ^",
          "[0012va] vector size mismatch:  f"}},
        {"[w, x, y] = [a, b] & c;\n",
         {" 13:[w, x, y] = [a, b] & c;", "                       ^",
          "[0012va] vector size mismatch:  lhs size = 3, rhs size = 2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(failed(design(c.body)), c.messages) << c.body;
}

TEST_F(Equation, NegatedNumberLeavesTheNextStatementAlone) {
    // The "!" goes with the number: the pin declared next is not active-low
    // and the target of the next equation is not negated.
    const std::string src = design("w = !'h'0;\nPIN 22 = v;\nx = a;\nv = b;\n");
    EXPECT_EQ(compiled(src), "eq v = ( b )\neq w = ( 1 )\neq x = ( a )\n");
    const std::string symbols = lines("sym");
    for (const char* name : {"\"v\" \"\" pin 22 type 2 flags 0x41", "\"x\" \"\" pin 19 type 2 flags 0x41"})
        EXPECT_NE(symbols.find(name), std::string::npos) << name << "\n" << symbols;
}

TEST_F(Equation, EmptyExpressionIsNoExpression) {
    struct Case {
        const char* body;
        Lines messages;
    } cases[] = {
        {"w;\n", {"[0018va] intermediate var not assigned an expression:  w"}},
        {"t;\nw = a & t;\n", {"[0018va] intermediate var not assigned an expression:  t"}},
        {"w = a & t;\n", {"[0018va] intermediate var not assigned an expression:  t"}},
    };
    for (const Case& c : cases) EXPECT_EQ(failed(design(c.body)), c.messages) << c.body;
    // An empty expression that APPEND adds to is a whole one.
    EXPECT_EQ(compiled(design("w;\nAPPEND w = a;\n")), "eq w = ( a )\n");
}

// Each equation carries the line it starts on: one over two lines, two
// targets of one equation, APPEND keeping the first line, as an empty
// expression keeps the line where it was given.
TEST_F(Equation, EachEquationNamesItsFirstLine) {
    // The design's body starts on line 13.
    EXPECT_EQ(compiledWithLines(design("w = a\n  & b;\n[x, y] = [c, d];\nAPPEND w = e;\nz;\nAPPEND z = f;\n")),
              "eq w = @13 ( a & b # e )\neq x = @15 ( c )\neq y = @15 ( d )\neq z = @17 ( f )\n");
}

TEST_F(Equation, NamesCutToTheirRecords) {
    // 32 characters fit; longer names are cut. A cut name that equals
    // another name of the block is an error naming both; one that equals
    // nothing is written cut, with a warning.
    const std::string base = "signal_name_of_thirty_two_chars_";
    ASSERT_EQ(base.size(), 32u);
    struct Case {
        std::string body;
        Lines messages;
    } errors[] = {
        {"PIN 22 = " + base + "one;\nPIN 23 = " + base + "two;\nw = " + base + "one & " + base + "two;\n",
         {"[0014va] variable already declared:  " + base + "one and " + base + "two (both written as " + base + ")"}},
        {"PIN 22 = " + base + ";\nPIN 23 = " + base + "x;\nw = " + base + " & " + base + "x;\n",
         {"[0014va] variable already declared:  " + base + " and " + base + "x (both written as " + base + ")"}},
        {"PIN 22 = q;\nq.d = a;\nq." + std::string("extension1") + " = b;\nq.extension2 = c;\n",
         {"[0014va] variable already declared:  q.extension1 and q.extension2 (both written as q.extension)"}},
    };
    for (const Case& c : errors) EXPECT_EQ(failed(design(c.body)), c.messages) << c.body;

    writeSource(design("PIN 22 = " + base + "one;\nw = " + base + "one;\n"));
    ASSERT_EQ(run("", "p22v10"), 0) << ::testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{"[0039va] Please note: line exceeds maximum length:  " + base + "one written as " + base});
    EXPECT_EQ(equations(), "eq w = ( " + base + " )\n");
}

TEST_F(Equation, ComparisonOfDifferentSizesEndsThePass) {
    EXPECT_EQ(failed(design("w = [a, b] == [c];\nx = g(a);\n")),
              Lines{"[0047va] vector size mismatch in comparison vector: w"});
    // A group is one bit, so it compares with one variable only.
    EXPECT_EQ(failed(design("w = [a, b] == (c);\n")), Lines{"[0047va] vector size mismatch in comparison vector: w"});
}

TEST_F(Equation, CallsThatFailGiveOneMessageEach) {
    // The result stands in place of a call that fails, so the statement
    // reads on to its end without further messages. The argument count is
    // checked against the parameters the definition declares.
    const std::string functions = "FUNCTION fn(p, q) { fn = p & q; }\n"
                                  "FUNCTION loop1(p) { loop1 = loop2(p); }\n"
                                  "FUNCTION loop2(p) { loop2 = !loop1(p); }\n"
                                  "FUNCTION self(p) { self = self(p) # p; }\n";
    struct Case {
        const char* call;
        Lines messages;
    } cases[] = {
        {"w = gone(a) & b;\n", {" 17:w = gone(a) & b;", "                ^", "[0013va] undefined function:  gone"}},
        {"w = fn(a) # b;\n", {" 17:w = fn(a) # b;", "              ^", "[0016va] invalid number of function arguments:  1"}},
        {"w = fn(a, b, c);\n",
         {" 17:w = fn(a, b, c);", "                   ^", "[0016va] invalid number of function arguments:  2"}},
        {"w = c & loop1(a);\n", {" 17:w = c & loop1(a);", "                    ^", "[0013va] undefined function:  loop1"}},
        {"w = self(a);\n", {" 17:w = self(a);", "               ^", "[0013va] undefined function:  self"}},
        {"w = a(b);\n", {" 17:w = a(b);", "            ^", "[0013va] undefined function:  a"}},
        // A call of no arguments is checked as any other.
        {"w = fn();\n", {" 17:w = fn();", "            ^", "[0016va] invalid number of function arguments:  1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(failed(design(functions + c.call)), c.messages) << c.call;
}

TEST_F(Equation, EveryMessageOnItsLine) {
    // One source with a mistake of every kind the declarations and equations
    // report while the source is read: each message after its line in the
    // listing, with a caret under the place it was found, and the parse
    // going on to the end.
    writeSource(readFile(fs::path(PARSER_TEST_DATA) / "equation_messages.pld"));
    EXPECT_EQ(run("l"), 1);
    EXPECT_FALSE(fs::exists(vbName));
    std::string body;
    for (const std::string& l : listingBody())
        if (l != " 29:") body += l + "\n";
    EXPECT_EQ(body, expected("equation_messages.lst"));
}
