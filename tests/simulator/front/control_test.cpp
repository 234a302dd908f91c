// The '$' statements of a vectors section run on a loaded design whose
// ORDER columns are set up by the test: conditions on the columns' simulated
// values, loops counted by COMP, SET and COMP on the columns' test values,
// macros with arguments, and the fatal messages a source can reach.
#include "abswriter.h"
#include "driver.h"
#include "files/absfile.h"
#include "front/control.h"
#include "front/lists.h"
#include "front/macros.h"
#include "front/order.h"
#include "front/parse.h"
#include "front/tables.h"
#include "front/variables.h"
#include "model/engine.h"
#include "pass.h"
#include "sim_unit.h"
#include "testfiles.h"

namespace {

// Inputs a, b, q3 to q0 and the output y (assigned, so COMP writes it in
// L and H); s is declared negated.
const std::string design = absHead("p16l8") + R"(
symbol a pin=2 type=2 flags=0x80
symbol b pin=3 type=2 flags=0x80
symbol q3 pin=4 type=2 flags=0x80
symbol q2 pin=5 type=2 flags=0x80
symbol q1 pin=6 type=2 flags=0x80
symbol q0 pin=7 type=2 flags=0x80
symbol s pin=8 type=2 flags=0x90
symbol y pin=19 type=2 flags=0x40
symbol z pin=9 type=2 flags=0x80
end
)";

// The ORDER of every test: a, b, q3, q2, q1, q0, !s, y, with the simulated
// values H, L, H, L, H, L, H, L; z is not in it.
const char* const orderNames[] = {"a", "b", "q3", "q2", "q1", "q0", "!s", "y"};

// Variables every input may use: the counter n over q3..q0, f over q1, q0,
// m with negated members, w and o with y, an output.
const std::string prelude =
    "var n = q3, q2, q1, q0;\nvar f = q1, q0;\nvar m = !q3, q2, !a;\nvar w = s, y;\nvar o = y, a;\n"
    "vectors:\n$ set n = 0000;\n";

struct Case {
    const char* what;
    std::string si;  // after the prelude
    uint32_t n;      // the counter's value at the end
};

class Control : public SimDesignUnit {
protected:
    Control() : SimDesignUnit(design) {}

    // Loads the design, sets up the ORDER columns and parses the input;
    // false when it ended in a fatal error.
    bool run(const std::string& si) {
        writeFile("design.si", si);
        return !fatal([&] {
            takeArgs();
            loadDesign();
            setUpOrder();
            simParse();
        });
    }
    static void setUpOrder() {
        static const uint16_t simulated[] = {tvH, tvL, tvH, tvL, tvH, tvL, tvH, tvL};
        int count = 0;
        for (const char* name : orderNames) {
            const bool negated = name[0] == '!';
            const int sym = absFindSignal(name + (negated ? 1 : 0));
            ASSERT_GE(sym, 0) << name;
            OrderEntry& e = ordEntry(count);
            e.sym = static_cast<int16_t>(sym);
            e.symbol = &absSymbol(sym);
            e.pin = e.symbol->pin;
            e.index = static_cast<int16_t>(count);
            e.width = 1;
            e.polMatch = ((e.symbol->flags & 0x10) == 0) == !negated;
            e.actual = e.simulated = simulated[count];
            e.test = tvStar;
            ++count;
        }
        ordState().count = count;
        varCreateForOrder();
    }
    // The test values of the columns, one letter each.
    static std::string tests() {
        std::string s;
        for (int i = 0; i < ordCount(); ++i) {
            const char* t = lexValueText(ordEntry(i).test);
            s += t ? t : "?";
        }
        return s;
    }
    static uint32_t value(const char* name) {
        const Variable* v = varFind(name);
        return v ? v->value : 0xdeadbeef;
    }
    // The message of the fatal error, the last line printed, after the
    // "file(line): " that names where it stands.
    std::string lastMessage() const {
        const Lines m = messages();
        if (m.empty()) return "";
        const size_t place = m.back().find("): [");
        return place == std::string::npos ? m.back() : m.back().substr(place + 3);
    }

    // Each input after the prelude runs to its end with every frame and
    // call closed, leaving the counter at its value.
    template <size_t N>
    void expectCounts(const Case (&cases)[N]) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            passReset();
            ASSERT_TRUE(run(prelude + c.si)) << lastMessage();
            EXPECT_EQ(value("n"), c.n);
            EXPECT_EQ(ctlDepth(), 0);
            EXPECT_EQ(macCallDepth(), 0);
        }
    }
};


// Each condition picks its branch by the columns' simulated values
// H L H L H L H L for a b q3 q2 q1 q0 !s y.
TEST_F(Control, Conditions) {
    const Case cases[] = {
        {"a bare letter", "$ if a = H:\n$ comp n = 1;\n$ else:\n$ comp n = 2;\n$ endif;\n", 1},
        {"the element negated", "$ if !a = H:\n$ comp n = 1;\n$ else:\n$ comp n = 2;\n$ endif;\n", 2},
        {"a quoted number", "$ if a = '1':\n$ comp n = 1;\n$ endif;\n", 1},
        {"a hex number over four signals", "$ if q3, q2, q1, q0 = 'A':\n$ comp n = 3;\n$ endif;\n", 3},
        {"letters over a variable", "$ if n = HLHL:\n$ comp n = 4;\n$ endif;\n", 4},
        {"letters not equal", "$ if n # HLHL:\n$ comp n = 4;\n$ else:\n$ comp n = 5;\n$ endif;\n", 5},
        {"a variable negated", "$ if !f = LH:\n$ comp n = 6;\n$ endif;\n", 6},
        {"greater than", "$ if f > '1':\n$ comp n = 7;\n$ endif;\n", 7},
        {"less or equal", "$ if f <= '1':\n$ comp n = 7;\n$ else:\n$ comp n = 8;\n$ endif;\n", 8},
        {"greater or equal, double quotes", "$ if f >= \"2\":\n$ comp n = 9;\n$ endif;\n", 9},
        {"a signal ORDER writes with '!'", "$ if s = L:\n$ comp n = 10;\n$ endif;\n", 10},
        {"nested, the outer false", "$ if a = L:\n$ if b = L:\n$ comp n = 1;\n$ endif;\n$ else:\n"
                                    "$ comp n = 11;\n$ endif;\n", 11},
    };
    expectCounts(cases);
}

TEST_F(Control, Loops) {
    const Case cases[] = {
        {"FOR up", "$ for i = 1..4:\n$ comp n = n + i;\n$ endf;\n", 10},
        {"FOR down", "$ for i = 3..1:\n$ comp n = n * 2 + i;\n$ endf;\n", 3 * 4 + 2 * 2 + 1},
        {"FOR once", "$ for i = 2..2:\n$ comp n = n + i;\n$ endf;\n", 2},
        {"nested FOR", "$ for i = 1..2:\n$ for j = 1..3:\n$ comp n = n + 1;\n$ endf;\n$ endf;\n", 6},
        {"an index in a condition",
         "$ for i = 1..5:\n$ if i >= 4:\n$ comp n = n + i;\n$ endif;\n$ endf;\n", 9},
        {"DO with a true condition", "$ do:\n$ comp n = n + 1;\n$ until a = H;\n", 1},
        {"DO inside a false IF", "$ if a = L:\n$ do:\n$ comp n = n + 1;\n$ until a = L;\n$ endif;\n", 0},
        {"WHILE false", "$ while a = L:\n$ comp n = n + 1;\n$ endw;\n", 0},
        {"WHILE with blanks after its '$'", "$   while b = H:\n$ comp n = n + 1;\n$ endw;\n", 0},
        {"FOR inside a false IF", "$ if a = L:\n$ for i = 1..3:\n$ comp n = n + 1;\n$ endf;\n$ endif;\n", 0},
    };
    expectCounts(cases);
}

// ENDW goes back to the '$' of its WHILE over the blanks between them, so a
// true WHILE is read again as a statement: its body runs once, the vector
// in it makes the condition false, and the parse goes on after ENDW.
TEST_F(Control, TrueWhileWithBlanksAfterItsDollar) {
    passReset();
    ASSERT_TRUE(run(prelude + "$   while a = H:\n$ comp n = n + 1;\n0 0 0 0 0 0 0 0\n$ endw;\n$ comp f = 2;\n"))
        << lastMessage();
    EXPECT_EQ(messages(), Lines{});
    EXPECT_EQ(ordState().vectors, 1);
    EXPECT_EQ(value("n"), 1u);
    EXPECT_EQ(value("f"), 2u);
    EXPECT_EQ(ctlDepth(), 0);
}

// SET and COMP give the members' columns their test values, each in its
// member's sense and in ORDER's.
TEST_F(Control, SetAndComp) {
    struct Assign {
        const char* what;
        const char* si;
        const char* tests;  // a b q3 q2 q1 q0 s y
        uint32_t n;
        int kind;
    };
    const Assign cases[] = {
        {"a hex number", "$ set n = 'F';\n", "**1111**", 15, varInteger},
        {"between double quotes", "$ set n = \"3\";\n", "**LLHH**", 3, varInteger},
        {"letters", "$ set n = 01XH;\n", "**01XH**", 0, varLetters},
        {"binary base", "$ base binary;\n$ set n = '101';\n", "**0101**", 5, varInteger},
        {"negated members", "$ set m = HL1;\n$ set n = 'F';\n", "0*1111**", 15, varInteger},
        {"a member ORDER writes with '!'", "$ set w = H0;\n", "**0000L0", 0, varInteger},
        {"precedence of * over +", "$ comp n = 2 + 3 * 4;\n", "**1110**", 14, varInteger},
        {"+ after *", "$ comp n = 2 * 3 + 4;\n", "**1010**", 10, varInteger},
        {"left to right", "$ comp n = 7 - 2 - 1;\n", "**0100**", 4, varInteger},
        {"parentheses", "$ comp n = (2 + 3) * 2;\n", "**1010**", 10, varInteger},
        {"nested parentheses", "$ comp n = 2 * ((1 + 1) + 1);\n", "**0110**", 6, varInteger},
        {"a group on the right", "$ comp n = 1 + (2 * 3);\n", "**0111**", 7, varInteger},
        {"doubled parentheses", "$ comp n = ((1));\n", "**0001**", 1, varInteger},
        {"groups closing together", "$ comp n = ((2 + 3) * (1 + 1));\n", "**1010**", 10, varInteger},
        {"three levels closing at once", "$ comp n = 1 + (((2)) * 3);\n", "**0111**", 7, varInteger},
        {"not, cut to the members", "$ comp n = !0;\n", "**1111**", 0xffffffff, varInteger},
        {"not of an operand", "$ comp n = 8 + !13 & 3;\n", "**0010**", (8 + ~13u) & 3, varInteger},
        {"or, xor, and", "$ comp n = 5 # 2 $ 6 & 3;\n", "**0101**", 5 | (2 ^ (6 & 3)), varInteger},
        {"and after division", "$ comp n = 13 / 4 & 1;\n", "**0001**", 1, varInteger},
        {"four levels", "$ comp n = 1 # 2 * 3 + 4 & 14;\n", "**1011**", 1 | ((2 * 3 + 4) & 14), varInteger},
        {"not of a group", "$ comp n = !(1 + 2) & 7;\n", "**0100**", ~3u & 7, varInteger},
        {"division", "$ comp n = 12 / 4 / 3;\n", "**0001**", 1, varInteger},
        {"an operand read from its columns", "$ set n = 0101;\n$ comp n = n * 2 + f;\n", "**1011**", 11,
         varInteger},
        {"an output written in L and H", "$ comp o = 2;\n", "L*0000*H", 0, varInteger},
    };
    for (const Assign& c : cases) {
        SCOPED_TRACE(c.what);
        passReset();
        ASSERT_TRUE(run(prelude + c.si)) << lastMessage();
        EXPECT_EQ(tests(), c.tests);
        EXPECT_EQ(varFind("n")->kind, c.kind);
        if (c.kind == varInteger && std::string(c.what) != "an output written in L and H") {
            EXPECT_EQ(value("n"), c.n);
        }
    }
}

TEST_F(Control, Macros) {
    const std::string add = "$ macro add(x, k);\n$ comp x = x + k;\n$ mend;\n";
    const Case cases[] = {
        {"a call with two arguments", add + "$ call add(n, 3);\n$ call add(n, 4);\n", 7},
        {"a nested call passing its parameters",
         add + "$ macro twice(v, k);\n$ call add(v, k);\n$ call add(v, k);\n$ mend;\n$ call twice(n, 5);\n", 10},
        {"a quoted argument in the current base", add + "$ call add(n, 'C');\n", 12},
        {"an argument as SET's constant", "$ macro put(v, c);\n$ set v = c;\n$ mend;\n$ call put(n, HLHL);\n", 10},
        {"a quoted argument as SET's number", "$ macro put(v, c);\n$ set v = c;\n$ mend;\n$ call put(n, \"6\");\n",
         6},
        {"an argument as a condition's signal and letters",
         "$ macro test(s, v);\n$ if s = v:\n$ comp n = 13;\n$ endif;\n$ mend;\n$ call test(b, L);\n", 13},
        {"an argument as a loop's bounds",
         "$ macro loop(to);\n$ for i = 1..to:\n$ comp n = n + 1;\n$ endf;\n$ mend;\n$ call loop(3);\n", 3},
        {"a call in a false IF", add + "$ if a = L:\n$ call add(n, 3);\n$ endif;\n", 0},
    };
    expectCounts(cases);
}

// Each fatal error a source can reach, with its message.
TEST_F(Control, FatalErrors) {
    struct Fatal {
        std::string si;  // after the prelude
        const char* message;
        std::string declarations = "";  // before it
    };
    const std::string m2 = "$ macro m(p, q);\n$ mend;\n";
    const Fatal cases[] = {
        {"$ else:\n", "[0009sa] invalid syntax:  missplaced ELSE"},
        {"$ if a = H:\n$ else:\n$ else:\n", "[0009sa] invalid syntax:  missplaced ELSE"},
        {"$ endif;\n", "[0009sa] invalid syntax:  missplaced ENDIF"},
        {"$ for i = 1..2:\n$ endif;\n", "[0009sa] invalid syntax:  missplaced ENDIF"},
        {"$ until a = H;\n", "[0009sa] invalid syntax:  misplaced UNTIL"},
        {"$ endw;\n", "[0009sa] invalid syntax:  misplaced ENDW"},
        {"$ endf;\n", "[0009sa] invalid syntax:  misplaced ENDF"},
        {"$ for i = 1..2:\n$ for i = 1..2:\n", "[0009sa] invalid syntax:  loop index variable already in use"},
        {"$ for i = a..2:\n", "[0009sa] invalid syntax:  unsigned decimal value expected"},
        {"$ for i = 1..2:\n$ if i = '1':\n", "[0009sa] invalid syntax:  unsigned decimal value expected"},
        {"$ macro m(p);\n$ if p = H:\n$ endif;\n$ mend;\n$ call m(5);\n",
         "[0009sa] invalid syntax:  wrong value for argument in macro call"},
        {"$ if q1, q0 = 101:\n", "[0009sa] invalid syntax:  bad field width in condition"},
        {"$ for i = 1..2:\n$ if i = x1:\n", "[0009sa] invalid syntax:  bad value in condition"},
        {"$ if q1, q0 > 10:\n", "[0009sa] invalid syntax:  bad condition"},
        {"$ if a #= '1':\n", "[0009sa] invalid syntax:  condition"},
        {"", "[0009sa] invalid syntax:  variable already defined", "var a = b;\n"},
        {"$ set n = 010;\n", "[0009sa] invalid syntax:  bad width for constant: 010"},
        {"$ set n = 01Q0;\n", "[0009sa] invalid syntax:  bad value in set constant: Q"},
        {"$ set n = 01X0;\n$ comp f = n;\n", "[0009sa] invalid syntax:  operands should have a valid integer value"},
        {"$ comp n = 1 );\n", "[0009sa] invalid syntax:  misplaced right parenthesis in expresion"},
        {"$ comp n = (1 + 2;\n", "[0009sa] invalid syntax:  missing right parentheses"},
        {"$ comp n = 7 / 0;\n", "[0009sa] invalid syntax:  attempt to divide by zero"},
        {"$ comp n = 99999999999;\n", "[0009sa] invalid syntax:  operands should have a valid integer value"},
        {m2 + m2, "[0009sa] invalid syntax:  macro already defined"},
        {"$ macro m(p);\n$ macro k(q);\n", "[0009sa] invalid syntax:  misplaced macro definition"},
        {"$ macro m(p);\n0101\n", "[0009sa] invalid syntax:  unexpected end of file"},
        {"$ call m(a);\n", "[0009sa] invalid syntax:  undefined macro"},
        {m2 + "$ call m(a, , b);\n", "[0009sa] invalid syntax:  misplaced comma in macro call"},
        {m2 + "$ call m(a);\n", "[0009sa] invalid syntax:  wrong number of arguments in macro call"},
        {"$ if zz = H:\n", "[0011sa] unknown symbol:  zz"},
        {"$ set zz = 1;\n", "[0011sa] unknown symbol:  zz"},
        {"$ comp n = zz;\n", "[0011sa] unknown symbol:  zz"},
        {"", "[0011sa] unknown symbol:  zz", "var v = a, zz;\n"},
        {"$ if a = Q:\n", "[0021sa] invalid test value:  Q"},
        {"$ mend;\n", "[0009sa] invalid syntax:  misplaced MEND"},
        {"$ if z = H:\n", "[0009sa] invalid syntax:  not in ORDER: z"},
        // loops that no simulated vector can end
        {"$ do:\n$ comp n = n + 1;\n$ until a = L;\n", "[0009sa] invalid syntax:  endless loop"},
        {"$ while a = H:\n$ comp n = n + 1;\n$ endw;\n", "[0009sa] invalid syntax:  endless loop"},
        // loops that end, but only after more passes than a run allows
        {"$ for i = 1..65535:\n$ for j = 1..5:\n$ endf;\n$ endf;\n", "[0009sa] invalid syntax:  endless loop"},
        {"$ macro m();\n$ call m();\n$ mend;\n$ call m();\n", "[0018sa] out of memory:  allocating macro call"},
    };
    for (const Fatal& c : cases) {
        SCOPED_TRACE(c.si);
        passReset();
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        EXPECT_FALSE(run(c.declarations + prelude + c.si));
        EXPECT_EQ(lastMessage(), c.message);
    }
}

TEST_F(Control, NestingDepth) {
    std::string si = prelude;
    for (int i = 0; i < ctlMaxDepth; ++i) si += "$ if a = H:\n";
    for (int i = 0; i < ctlMaxDepth; ++i) si += "$ endif;\n";
    ASSERT_TRUE(run(si)) << lastMessage();
    passReset();
    si = prelude;
    for (int i = 0; i <= ctlMaxDepth; ++i) si += "$ if a = H:\n";
    EXPECT_FALSE(run(si));
    EXPECT_EQ(lastMessage(), "[0018sa] out of memory:  too many nested statements");
}

// VAR before any ORDER has made the variables.
TEST_F(Control, VarBeforeOrder) {
    writeFile("design.si", "var v = a;\n");
    EXPECT_TRUE(fatal([&] {
        takeArgs();
        engLoadModel();
        engInitModel();
        simParse();
    }));
    EXPECT_EQ(lastMessage(), "[0009sa] invalid syntax:  misplaced variable declaration");
}

}  // namespace
