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

// Each Form pairs a body with the exact text compiled() must return. name is printed on a
// mismatch.
struct Form {
    const char* name;
    const char* body;
    const char* equations;
};

// The expected equations are listed in name order, and '.' sorts before letters. !k0..3 negates
// only k0, but ![k0..3] negates every member. Numbers go by target index: in [o3, o1] = 'b'1010,
// o3 takes bit 3 and o1 takes bit 1, both 1. Each call leaves an intermediate .N.name whose body
// ends in "# 0". A comparison becomes an AND of negated XORs, with the right operand first.
const Form forms[] = {
    {"vectors element by element", "[w, x] = [a, b] & [c, d];\n", "eq w = ( a & c )\neq x = ( b & d )\n"},
    {"one variable to every target", "[w, x] = a # b.d;\n", "eq w = ( a # b.d )\neq x = ( a # b.d )\n"},
    {"APPEND ORs to what is there", "w = c;\nAPPEND w = a & b;\nAPPEND x = d;\n",
     "eq w = ( c # a & b )\neq x = ( d )\n"},
    {"negated list and negated member", "[w, x] = ![a, !b];\n", "eq w = ( !a )\neq x = ( b )\n"},
    {"negated field reference", "FIELD fx = [a, !b];\n[w, x] = !fx;\n",
     "eq fx = ( a !b )\neq w = ( !a )\neq x = ( !b )\n"},
    {"negation before a range and before its list", "[w, x, y, z] = !k0..3;\n[o3..0] = ![k0..3];\n",
     "eq o0 = ( !k3 )\neq o1 = ( !k2 )\neq o2 = ( !k1 )\neq o3 = ( !k0 )\n"
     "eq w = ( !k0 )\neq x = ( k1 )\neq y = ( k2 )\neq z = ( k3 )\n"},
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
    {"target without expression", "w;\n", "eq w = ( )\n"},
    {"function call", "FUNCTION fn(p, q) { fn = p & q; }\nw = fn(a, b.d);\n",
     "eq .0.fn = ( a & b.d # 0 )\neq w = ( ( a & b.d # 0 ) )\n"},
    {"numbers, negations and a negated call",
     "FUNCTION mux(s, i0, i1) { mux = s & i1 # !s & i0; }\nw = !mux(a, !b, 'b'1) & c;\n",
     "eq .0.mux = ( a & 1 # !a & !b # 0 )\neq w = ( !( a & 1 # !a & !b # 0 ) & c )\n"},
    {"calls in calls and on every target", "FUNCTION inv(p) { inv = !p; }\n[w, x] = inv(inv(a));\n",
     "eq .0.inv = ( !a # 0 )\neq .1.inv = ( !( !a # 0 ) # 0 )\n"
     "eq w = ( ( !( !a # 0 ) # 0 ) )\neq x = ( ( !( !a # 0 ) # 0 ) )\n"},
    {"a parameter the body does not use", "FUNCTION first(p, q) { first = p; }\nw = first(a, b);\n",
     "eq .0.first = ( a # 0 )\neq w = ( ( a # 0 ) )\n"},
};

}  // namespace

// Every form is compiled separately from a fresh design, so one form's targets never clash with
// another's.
TEST_F(Equation, Forms) {
    for (const Form& form : forms) EXPECT_EQ(compiled(design(form.body)), form.equations) << form.name;
}

// Each expected Lines value holds the numbered source line, a caret line, then the message. A
// comparison counts as one bit, which is why [w, x] = ... == ... reports rhs size 1.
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
        {"[w, x, y] = [a, b] & c;\n",
         {" 13:[w, x, y] = [a, b] & c;", "                       ^",
          "[0012va] vector size mismatch:  lhs size = 3, rhs size = 2"}},
    };
    // failed() must return exactly these lines, so a case fails if an extra message appears.
    for (const Case& c : cases) EXPECT_EQ(failed(design(c.body)), c.messages) << c.body;
}

// Only the size message is expected, with no listing or caret lines. The undefined g(a) on the
// next line adds nothing, which shows the pass stopped at the comparison.
TEST_F(Equation, ComparisonOfDifferentSizesEndsThePass) {
    EXPECT_EQ(failed(design("w = [a, b] == [c];\nx = g(a);\n")),
              Lines{"[0047va] vector size mismatch in comparison vector: w"});
}

TEST_F(Equation, CallsThatFailGiveOneMessageEach) {
    // The result stands in place of a call that fails, so the statement
    // reads on to its end without further messages. The argument count is
    // checked against the parameters the definition declares.
    const std::string functions = "FUNCTION fn(p, q) { fn = p & q; }\n"
                                  "FUNCTION loop1(p) { loop1 = loop2(p); }\n"
                                  "FUNCTION loop2(p) { loop2 = !loop1(p); }\n"
                                  "FUNCTION self(p) { self = self(p) # p; }\n";
    // The expected messages treat the loop1/loop2 pair, self-calling self, and the pin name a all
    // as undefined functions.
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
    };
    for (const Case& c : cases) EXPECT_EQ(failed(design(functions + c.call)), c.messages) << c.call;
}

TEST_F(Equation, EveryMessageOnItsLine) {
    // One source with a mistake of every kind the declarations and equations
    // report while the source is read: each message after its line in the
    // listing, with a caret under the place it was found, and the parse
    // going on to the end.
    writeSource(readFile(fs::path(PARSER_TEST_DATA) / "equation_messages.pld"));
    // run() must return 1, and no VB file may be left behind.
    EXPECT_EQ(run("l"), 1);
    EXPECT_FALSE(fs::exists(vbName));
    std::string body;
    for (const std::string& l : listingBody())
        if (l != " 25:") body += l + "\n";
    EXPECT_EQ(body, expected("equation_messages.lst"));
}
