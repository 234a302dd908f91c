// State machines through VornaProc: the equations realistic machines leave
// in VB<id> against small expected files, DEFAULT transitions wherever they
// stand, the messages of the checks on their lines, and the devices that
// have state machines.
#include <algorithm>

#include "vbpass_fixture.h"

namespace {

class SeqPass : public VbPass {
protected:
    static std::string data(const std::string& name) { return readFile(fs::path(PARSER_TEST_DATA) / name); }

    // Each equation with the terms its APPENDs OR-ed together sorted, so
    // that equations built from the same transitions in another order
    // compare equal.
    static std::string unordered(const std::string& eqLines) {
        std::istringstream in(eqLines);
        std::string out;
        for (std::string line; std::getline(in, line);) {
            const size_t open = line.find(" = ( ");
            if (open == std::string::npos || line.size() < open + 7) {
                out += line + "\n";
                continue;
            }
            std::istringstream words(line.substr(open + 5, line.size() - open - 7));
            std::vector<std::string> terms(1);
            int depth = 0;
            for (std::string w; words >> w;) {
                if (w == "#" && depth == 0) {
                    terms.emplace_back();
                    continue;
                }
                if (w == "(" || w == "!(") ++depth;
                if (w == ")") --depth;
                terms.back() += (terms.back().empty() ? "" : " ") + w;
            }
            std::sort(terms.begin(), terms.end());
            out += line.substr(0, open) + " =";
            for (const std::string& t : terms) out += " [" + t + "]";
            out += "\n";
        }
        return out;
    }

    static std::string machine(const std::string& states) {
        return header("order", "p22v10") +
               "PIN [2..4] = [a, b, c];\n"
               "PIN [14, 15] = [q1, q0];\n"
               "PIN [16..18] = [x, y, z];\n"
               "SEQUENCE [q1, q0] {\n" +
               states + "}\n";
    }
};

TEST_F(SeqPass, MachinesAgainstTheirExpectedEquations) {
    struct Case {
        const char* name;
        const char* options;
    } cases[] = {
        {"seq_counter", ""},    // IF and DEFAULT transitions, outputs on a state and on transitions
        {"seq_condition", ""},  // a CONDITION block
        {"seq_typed", ""},      // J-K, S-R and toggle registers
        {"seq_onehot", "o"},    // one state bit per state
    };
    for (const Case& c : cases) {
        const std::string name = c.name;
        EXPECT_EQ(compiled(data(name + ".pld"), "eq", c.options), expected(name + ".eq")) << name;
    }
}

TEST_F(SeqPass, ADefaultBeforeTheIfsOfItsStateMeansTheSame) {
    const std::string others = "present 1 next 0;\npresent 2 next 0;\npresent 3 next 0;\n";
    const std::string after = compiled(machine("present 0 if a next 1; if b next 2 out x; if c out y;\n"
                                               "  default next 3 out z; default out x;\n" +
                                               others));
    const std::string before = compiled(machine("present 0 default next 3 out z; default out x;\n"
                                                "  if a next 1; if b next 2 out x; if c out y;\n" +
                                                others));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(unordered(before), unordered(after));
    // The DEFAULTs exclude the IFs: q0.d, q1.d and z.d have the negated
    // group of the IF ... NEXT conditions, x that of the IF ... OUT one.
    EXPECT_NE(before.find("eq z.d = ( 1 & ( !q1 & !q0 ) & !( ( a ) # ( b ) ) )"), std::string::npos) << before;
    EXPECT_NE(before.find("1 & ( !q1 & !q0 ) & !( ( c ) )"), std::string::npos) << before;
}

// A state number is hexadecimal unless it has a prefix of its own: a prefix
// in the condition before it ends with the condition.
TEST_F(SeqPass, ABasePrefixEndsWithItsCondition) {
    const std::string others = "present 1 next 0;\npresent 2 next 0;\npresent 3 next 0;\n";
    const std::string prefixed =
        compiled(machine("present 0 if !a $ 'b'0 next 2; if b & 'd'1 next 3 out x; default next 1;\n" + others));
    const std::string plain =
        compiled(machine("present 0 if !a $ 'h'0 next 2; if b & 'h'1 next 3 out x; default next 1;\n" + others));
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(prefixed, plain);
}

TEST_F(SeqPass, MessagesOnTheirLines) {
    writeSource(data("seq_messages.pld"));
    EXPECT_EQ(run("l"), 1);
    std::string body;
    for (const std::string& l : listingBody()) body += l + "\n";
    EXPECT_EQ(body, expected("seq_messages.lst"));
    EXPECT_FALSE(fs::exists(vbName));
}

TEST_F(SeqPass, DevicesWithStateMachines) {
    const std::string machine = "PIN 1 = clk;\nPIN [14, 15] = [q1, q0];\n"
                                "SEQUENCE [q1, q0] { present 0 next 1; present 1 next 3; present 3 next 0; }\n";
    const std::string expectedEq = "eq q0.d = ( 1 & ( !q1 & !q0 ) # 1 & ( !q1 & q0 ) # 0 )\n"
                                   "eq q1.d = ( 0 # 1 & ( !q1 & q0 ) # 0 )\n";
    for (const char* device : {"p16r8", "p22v10", "g22v10"})
        EXPECT_EQ(compiled(header("sm", device) + machine), expectedEq) << device;
    // Only the untyped SEQUENCE and CONDITION ask the device.
    Lines m = failed(header("sm", "p16l8") + machine, "p16l8");
    EXPECT_NE(std::find(m.begin(), m.end(), "[0036va] device does not support synchronous state machines:  p16l8"),
              m.end())
        << ::testing::PrintToString(m);
    writeSource(header("sm", "p16l8") + "PIN 19 = x;\nCONDITION { default out x; }\n");
    EXPECT_EQ(run("", "p16l8"), 0) << ::testing::PrintToString(messages());
}

TEST_F(SeqPass, ExampleDesign) {
    const std::string eq = compiled(readFile(fs::path(VORN_EXAMPLES) / "sequencer.pld"), "eq", "l");
    EXPECT_NE(eq.find("eq s0.d = "), std::string::npos) << eq;
    EXPECT_NE(eq.find("eq timeout = ( 1 & ( s1 & !s0 ) & ( abort ) )"), std::string::npos) << eq;
}

}  // namespace
