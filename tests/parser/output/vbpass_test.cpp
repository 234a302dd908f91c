// The intermediate file VB<id> of whole designs through VornaProc: the dump
// against small expected files (header fields and texts, symbols with their
// ordinals, each equation's tokens), one section per design block, no file
// after counted errors, the writer's messages, and register conversions on
// a device that has every register type.
#include <regex>

#include "vbpass_fixture.h"

namespace {

class VbFile : public VbPass {
protected:
    // The dump with the directory position of the device left out: it moves
    // whenever the bundled library gains a device.
    std::string stableDump() const {
        static const std::regex position("size \\d+ offset \\d+");
        return std::regex_replace(dump(), position, "size <size> offset <offset>");
    }
    std::string example(const std::string& name) const { return readFile(fs::path(VORN_EXAMPLES) / name); }
};

}  // namespace

TEST_F(VbFile, ExampleDesigns) {
    // Both examples name their device and give every header item.
    for (const char* name : {"decoder", "counter"}) {
        writeSource(example(std::string(name) + ".pld"));
        ASSERT_EQ(run("", "&"), 0) << name << ::testing::PrintToString(messages());
        EXPECT_EQ(messages(), Lines{}) << name;
        EXPECT_EQ(stableDump(), expected(std::string("vbpass_") + name + ".txt")) << name;
    }
}

TEST_F(VbFile, OneSectionPerDesignBlock) {
    // Each block has its own header, texts, symbols and ordinals; the second
    // names another device and lacks items, so only it is warned about.
    writeSource(header("first", "p22v10") +
                "Format jedec;\n"
                "PIN [2, 3] = [a, b];\n"
                "PIN 23 = y;\n"
                "y = a & !b;\n"
                "Name second;\n"
                "Partno 02;\n"
                "Device p16l8;\n"
                "PIN [2, 3] = [b, c];\n"
                "PIN 19 = !y;\n"
                "PIN 18 = z;\n"
                "y = b # c;\n"
                "z = y;\n");
    ASSERT_EQ(run("", "&"), 0) << ::testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{"[0022va] Please note: missing header item(s)"});
    EXPECT_EQ(stableDump(), expected("vbpass_blocks.txt"));
}

TEST_F(VbFile, HeaderFmtByMinimizationLevel) {
    struct Case {
        const char* options;
        const char* statements;
        const char* fmt;
    } cases[] = {
        {"", "", "fmt \":\" \"\"\n"},
        {"m2", "", "fmt \".\" \"\"\n"},
        {"m0", "MIN y = 2;\n", "fmt \".\" \"\"\n"},
        {"", "MIN y = 0;\nFormat hl;\n", "fmt \":\" \"hl\"\n"},
    };
    for (const Case& c : cases) {
        const std::string src = header("fmt") + "PIN 2 = a;\nPIN 23 = y;\ny = a;\n" + c.statements;
        EXPECT_EQ(compiled(src, "fmt", c.options), c.fmt) << c.options << " " << c.statements;
    }
}

TEST_F(VbFile, IntermediatesAreSubstituted) {
    // A negated intermediate on the left side gives a negated group where it
    // is used plain, and a plain group where it is used negated.
    const std::string src = header("im") +
                            "PIN [2, 3] = [a, b];\n"
                            "PIN [22, 23] = [x, z];\n"
                            "x = a # y;\n"
                            "y = b;\n"
                            "!n = a & b;\n"
                            "z = n # !n;\n";
    EXPECT_EQ(compiled(src), "eq n = ( a & b )\n"
                             "eq x = ( a # ( b ) )\n"
                             "eq y = ( b )\n"
                             "eq z = ( !( a & b ) # ( a & b ) )\n");
}

TEST_F(VbFile, NoFileAfterCountedErrors) {
    struct Case {
        const char* body;
        Lines messages;
    } cases[] = {
        {"x = a # ;\n", {" 12:x = a # ;", "            ^", "[0007va] invalid syntax:  ;"}},
        {"x = y;\ny = x;\n", {"[0030va] intermediate dependent on itself:  y"}},
        {"x = a & y;\nz = x;\n",
         {"[0018va] intermediate var not assigned an expression:  y",
          "[0018va] intermediate var not assigned an expression:  y"}},
    };
    for (const Case& c : cases) {
        // A file left by an earlier run is not taken for this one's.
        std::ofstream(vbName) << "stale";
        EXPECT_EQ(failed(header("bad", "p22v10") + "PIN 2 = a;\nPIN 23 = z;\n" + c.body), c.messages) << c.body;
        EXPECT_FALSE(fs::exists(vaName)) << c.body;
    }
}

TEST_F(VbFile, ExpansionPastAnyDeviceEndsThePass) {
    // Each intermediate uses the next twice: the substitution doubles at
    // every step, to hundreds of millions of tokens. The writer stops at
    // 16,777,216 token records of one block, and leaves no VB<id>.
    std::string body = "PIN 2 = a;\nPIN 23 = y;\ny = t0;\n";
    for (int i = 0; i < 28; ++i) {
        const std::string next = std::to_string(i + 1);
        body.append("t").append(std::to_string(i)).append(" = t").append(next).append(" & !t").append(next).append(";\n");
    }
    body += "t28 = a;\n";
    EXPECT_EQ(failed(header("grows") + body), Lines{"[0015va] out of memory:  equations of block grows: more than 16777216 tokens"});
}

namespace {

// Register conversions on regs24, whose macrocells (pins 14-17) have D, T,
// JK and SR registers. Each case gives the described inputs of q, the level
// REGISTER_SELECT selects, and the equations of q's inputs as written, in
// the order of their new names. Q stands for the register's output (q), E
// for an input's own expression.
struct Conversion {
    const char* name;
    const char* inputs;
    int level;
    const char* equations;
};

const Conversion conversions[] = {
    {"D as D", "q.d = a & b;\n", 0, "eq q.d = ( a & b )\n"},
    {"D as T: ( ( E ) $ ( Q ) )", "q.d = a & b;\n", 2, "eq q.t = ( ( a & b ) $ ( q ) )\n"},
    {"D as JK: J ( E ), K !( E )", "q.d = a & b;\n", 3, "eq q.j = ( a & b )\neq q.k = !( a & b )\n"},
    {"D as SR: S ( E ), R !( E )", "q.d = a & b;\n", 4, "eq q.r = !( a & b )\neq q.s = ( a & b )\n"},
    {"D as D and T", "q.d = a & b;\n", 5, "eq q.d = ( a & b )\neq q.t = ( ( a & b ) $ ( q ) )\n"},
    {"T as D: ( ( E ) $ ( Q ) )", "q.t = a # b;\n", 1, "eq q.d = ( ( a # b ) $ ( q ) )\n"},
    {"T as JK: J and K ( E )", "q.t = a # b;\n", 3, "eq q.j = ( a # b )\neq q.k = ( a # b )\n"},
    {"T as SR: S ( ( E ) & !( Q ) ), R ( ( E ) & ( Q ) )", "q.t = a # b;\n", 4,
     "eq q.r = ( ( a # b ) & ( q ) )\neq q.s = ( ( a # b ) & !( q ) )\n"},
    {"JK as D: the K input hidden as .q", "q.j = a;\nq.k = b;\n", 1,
     "eq q.d = ( ( ( a ) & !q ) # ( ( a ) & !( b ) ) # ( !( b ) & q ) )\neq .q.k = ( b )\n"},
    {"JK as T", "q.j = a;\nq.k = b;\n", 2,
     "eq .q.k = ( b )\neq q.t = ( ( ( a ) & ( b ) ) # ( !( a ) & ( b ) & q ) # ( ( a ) & !( b ) & !q ) )\n"},
    {"SR as D: R first in order, the S input hidden", "q.s = a;\nq.r = b;\n", 1,
     "eq q.d = ( ( a ) # ( !( b ) & ( q ) ) )\neq .q.s = ( a )\n"},
    {"SR as T", "q.s = a;\nq.r = b;\n", 2,
     "eq .q.s = ( a )\neq q.t = ( ( ( a ) & !q ) # ( ( b ) & q ) )\n"},
    {"JK as JK keeps both inputs", "q.j = a;\nq.k = b;\n", 3, "eq q.j = ( a )\neq q.k = ( b )\n"},
    {"an intermediate in the input", "t = a & b;\nq.d = t # c;\n", 2,
     "eq q.t = ( ( ( a & b ) # c ) $ ( q ) )\neq t = ( a & b )\n"},
};

}  // namespace

TEST_F(VbFile, RegisterConversions) {
    useTestDevices();
    for (const Conversion& c : conversions) {
        const std::string src = header("conv") + "PIN 1 = clk;\nPIN [2..4] = [a, b, c];\nPIN 14 = q;\n" + c.inputs +
                                "REGISTER_SELECT q = " + std::to_string(c.level) + ";\n";
        EXPECT_EQ(compiled(src, "eq", "", "regs24"), c.equations) << c.name;
    }
}

TEST_F(VbFile, ConversionSymbols) {
    // The code's low byte is in ff; a replaced input is an intermediate ".q";
    // an added input takes the next place in the order.
    useTestDevices();
    const std::string src = header("conv") +
                            "PIN [2, 3] = [a, b];\n"
                            "PIN [14, 15] = [q, p];\n"
                            "q.j = a;\nq.k = b;\n"
                            "p.d = a;\n"
                            "REGISTER_SELECT q = 1;\n"
                            "REGISTER_SELECT p = 4;\n";
    EXPECT_EQ(compiled(src, "sym", "", "regs24"), expected("vbpass_conversion.sym"));
}

TEST_F(VbFile, ConversionWithDemorganLevels) {
    // The converted input keeps the DeMorgan level of the input it was
    // described as; with level 2 the twin is converted with it when both D
    // and T are selected.
    useTestDevices();
    const std::string src = header("dm") +
                            "PIN [2, 3] = [a, b];\n"
                            "PIN 14 = q;\n"
                            "PIN 15 = p;\n"
                            "q.d = a & b;\n"
                            "p.d = a # b;\n"
                            "DEMORGAN q.d = 1;\n"
                            "DEMORGAN p.d = 2;\n"
                            "REGISTER_SELECT q = 2;\n"
                            "REGISTER_SELECT p = 5;\n";
    EXPECT_EQ(compiled(src, "eq", "", "regs24"), expected("vbpass_demorgan.eq"));
    EXPECT_EQ(lines("sym"), expected("vbpass_demorgan.sym"));
}

TEST_F(VbFile, SymbolOrderIsTheSameWhateverTheSourceOrder) {
    // Names with and without an index mixed: indexed names of one base by
    // their index (a1 before a01 before a10), ahead of longer names on that
    // base; the same order and ordinals however the source lists them.
    const std::string order = "a, a1, a01, a2, a10, a1x, ab, b";
    for (const char* names : {"a10, a2, a1x, a, ab, a01, a1, b", "b, ab, a1x, a10, a2, a01, a1, a"}) {
        std::istringstream sym(compiled(header("order") + "PIN [2..9] = [" + names + "];\n", "sym"));
        std::string seen;
        for (std::string line; std::getline(sym, line);) {
            const size_t q = line.find('"');
            const std::string name = line.substr(q + 1, line.find('"', q + 1) - q - 1);
            if (!name.empty()) seen += (seen.empty() ? "" : ", ") + name;
        }
        EXPECT_EQ(seen, order) << names;
    }
}
