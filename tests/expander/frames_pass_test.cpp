// Designs through passes A and B: the frames of VM<id> as tfdump text
// against expected files, the row orders of the flattening, and the
// messages of the frame builder on real and test devices.
#include "passb_fixture.h"

namespace {

std::string design(const std::string& name, const std::string& device, const std::string& body) {
    return "Name " + name + ";\nPartno 01;\nRevision 01;\nDate 12/15/26;\nDesigner Vorn;\nCompany Vorn;\n"
           "Assembly Board;\nLocation U1;\nDevice " + device + ";\n" + body;
}

// The rows of every frame, one frame a line: "y: a b | a c".
std::string rowsOf(const TfContents& vm) {
    std::string out;
    for (const TfSection& s : vm.sections) {
        for (const TermFrame& f : s.frames) {
            size_t w = tfPtbase(f.header.nvar);
            std::string owner = "?";
            std::string rows;
            for (size_t r = 0; r < f.header.cnt; ++r) {
                const uint16_t* var = f.row(r);
                const uint16_t* dat = var + w;
                const uint16_t* pol = dat + w;
                for (unsigned v = 0; v < f.header.nvar; ++v)
                    if (tfTestBit(var, v)) owner = s.entries[v].name + std::string(*s.entries[v].ext ? "." : "") +
                                                   s.entries[v].ext;
                std::string lits;
                for (unsigned v = 0; v < f.header.nvar; ++v) {
                    if (!tfTestBit(dat, v)) continue;
                    if (!lits.empty()) lits += " ";
                    if (v < 2) lits += char('0' + v);
                    else lits += std::string(tfTestBit(pol, v) ? "" : "!") + s.entries[v].name;
                }
                rows += (r ? " | " : "") + lits;
            }
            out += owner + ": " + rows + "\n";
        }
    }
    return out;
}

}  // namespace

class PassBFrames : public PassB {
protected:
    std::string rows() {
        TfContents contents;
        std::string error;
        EXPECT_TRUE(tfReadPath(vmName, &contents, &error)) << error;
        return rowsOf(contents);
    }
};

TEST_F(PassBFrames, DesignsGiveTheirFrames) {
    struct {
        const char* expected;
        std::string source;
        bool testDevices;
    } cases[] = {
        {"frames_decoder.txt", readFile(fs::path(VORN_EXAMPLES) / "decoder.pld"), false},
        {"frames_counter.txt", readFile(fs::path(VORN_EXAMPLES) / "counter.pld"), false},
        // Without .oe: every output gets a derived enable frame.
        {"frames_enables.txt", design("enables", "p16l8",
                                      "PIN [1..3] = [a, b, c];\nPIN 19 = y;\nPIN 18 = z;\n"
                                      "y = a & b # c;\nz = !a;\n"), false},
        {"frames_kept_xor.txt", design("keptxor", "t16xor", "PIN [1, 2] = [a, b];\nPIN 19 = y;\ny = a $ b;\n"),
         true},
        {"frames_constants.txt", design("constants", "p22v10",
                                        "PIN 2 = a;\nPIN [23, 22, 21] = [one, zero, never];\n"
                                        "one = 'b'1;\nzero = 'b'0;\nnever = a & !a;\n"), false},
    };
    for (auto& c : cases) {
        if (c.testDevices) useTestDevices();
        ASSERT_EQ(compile(c.source), 0) << c.expected << ::testing::PrintToString(messages());
        EXPECT_EQ(messages(), Lines{}) << c.expected;
        EXPECT_EQ(vm(), expected(c.expected, vm())) << c.expected;
        libPath = VORN_LIBRARY_PATH;
    }
}

TEST_F(PassBFrames, RowOrdersAndLevels) {
    struct {
        const char* equation;
        const char* rows;
    } cases[] = {
        {"MIN y = 0;\ny = a & (b # c);", "y: a b | a c\n"},
        {"MIN y = 0;\ny = (a # b) & (c # d);", "y: a c | b c | a d | b d\n"},
        {"MIN y = 0;\ny = a & (!a # b);", "y: a b\n"},
        {"MIN y = 0;\ny = a & (a # b);", "y: a\n"},
        {"MIN y = 0;\ny = a & (b # 'b'1);", "y: a\n"},
        {"MIN y = 0;\ny = a # a;", "y: a | a\n"},
        {"MIN y = 0;\ny = a & !a # b;", "y: 0 | b\n"},
        // Level 1, the default: terms absorbed, covered and merged.
        {"y = a # a;", "y: a\n"},
        {"y = a & b # a & !b;", "y: a\n"},
        {"y = a # a & b;", "y: a\n"},
        {"y = b & a # a;", "y: a\n"},
        {"y = a # !a;", "y: 1\n"},
        {"y = a & !a # b;", "y: b\n"},
        // "==" with a group on a side, the group one operand: the root is
        // the NOT of an exclusive-or, so the rows are the exclusive-or's
        // and the cell's polarity gives the complement.
        {"MIN y = 0;\ny = (!a) == b;", "y: a b | !a !b\n"},
        {"MIN y = 0;\ny = (a & b) == c;", "y: !a c | !b c | a b !c\n"},
        {"MIN y = 0;\ny = a == (b # c);", "y: !a b | !a c | a !b !c\n"},
        {"MIN y = 0;\ny = (a == b) == c;", "y: a !b c | !a b c | !a !b !c | a b !c\n"},
    };
    for (const auto& c : cases) {
        // p22v10 pin 23 of programmable polarity: the equation as written.
        ASSERT_EQ(compile(design("rows", "p22v10", std::string("PIN [2..5] = [a, b, c, d];\nPIN 23 = y;\n") +
                                                       c.equation + "\n")),
                  0)
            << c.equation << ::testing::PrintToString(messages());
        std::string r = rows();
        EXPECT_EQ(r.substr(0, r.find('\n') + 1), c.rows) << c.equation;
    }
}

TEST_F(PassBFrames, MessagesOfTheFrameBuilder) {
    // Every counted error ends the pass and removes VM<id>; the frames that
    // are still built are the unit tests' to see.
    struct {
        const char* device;
        const char* body;
        bool testDevices;
        Lines messages;
    } cases[] = {
        // An output on a pin without a cell.
        {"p16l8", "PIN [1, 2] = [a, b];\nb = a;\n", false, {"[0010vb] pin/node 2 invalid output:  b"}},
        // An output read back where the device has no input for it (z is
        // implemented complemented: !y & a # y becomes y & !a).
        {"p16l8", "PIN 1 = a;\nPIN [19, 18] = [y, z];\ny = a;\nz = y & a # !y;\n", false,
         {"[0014vb] pin/node 19 invalid input:  y"}},
        {"t16xor", "PIN [1, 2] = [a, b];\nPIN [19, 18] = [y, z];\ny = a;\nz = y & a # y & b;\n", true,
         {"[0014vb] pin/node 19 invalid input:  y"}},
        // A pin whose input record is the ground: error 27 and, without a
        // cell, error 10.
        {"p16l8", "PIN 1 = a;\nPIN 10 = g;\ng = a;\n", false,
         {"[0027vb] Invalid output pin: g", "[0010vb] pin/node 10 invalid output:  g"}},
        // A cell that admits no equation.
        {"t16xor", "PIN 1 = a;\nPIN 17 = w;\nw = a;\n", true,
         {"[0013vb] pin/node 17 invalid output extension or usage:  w"}},
        // Two outputs of one macrocell: the second is excluded.
        {"p22v10", "PIN [2, 3] = [a, b];\nPIN 23 = y;\ny = a;\ny.d = b;\n", false,
         {"[0025vb] pin/node 23 output mutually excluded by previous output:  y.d"}},
    };
    for (const auto& c : cases) {
        if (c.testDevices) useTestDevices();
        passAOn(design("msgs", c.device, c.body));
        EXPECT_EQ(runB(), 1) << c.body;
        EXPECT_EQ(messages(), c.messages) << c.body;
        EXPECT_FALSE(fs::exists(vmName)) << c.body;
        libPath = VORN_LIBRARY_PATH;
    }
}

TEST_F(PassBFrames, MoreTermsThanTheDeviceHoldsAreAllKept) {
    std::string terms;
    for (int i = 0; i < 20; ++i) {
        std::string t;
        for (int b = 0; b < 5; ++b) t += std::string(t.empty() ? "" : " & ") + ((i >> b) & 1 ? "" : "!") + char('a' + b);
        terms += (terms.empty() ? "" : "\n  # ") + t;
    }
    ASSERT_EQ(compile(design("wide", "p22v10", "PIN [2..6] = [a, b, c, d, e];\nPIN 23 = y;\nMIN y = 0;\ny = " +
                                                    terms + ";\n")),
              0)
        << ::testing::PrintToString(messages());
    TfContents contents;
    std::string error;
    ASSERT_TRUE(tfReadPath(vmName, &contents, &error)) << error;
    ASSERT_FALSE(contents.sections.empty());
    const TermFrame& f = contents.sections[0].frames[0];
    EXPECT_EQ(f.header.cnt, 20);
    EXPECT_EQ(f.header.ptmax, 8);
    std::string r = rowsOf(contents);
    EXPECT_EQ(r.substr(0, r.find(" | ")), "y: !a !b !c !d !e");
}
