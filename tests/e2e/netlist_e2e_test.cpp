// The schematic symbol (option p) of designs compiled by passes A, B, M and
// C on the bundled parts and the device-independent target: the whole file
// (its date and the source's directory masked) as expected, written in text
// mode, with balanced braces and brackets.
#include <cstdlib>
#include <regex>
#include <string>

#include "compile_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every newline is CR LF; the text comes back with LF alone.
std::string fromTextMode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ADD_FAILURE() << "a newline without CR at " << i;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// Braces and brackets outside quoted texts nest and close.
bool balanced(const std::string& text, const std::string& open, const std::string& close) {
    std::string stack;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (open.find(c) != std::string::npos) stack += c;
        const size_t k = close.find(c);
        if (k == std::string::npos) continue;
        if (stack.empty() || stack.back() != open[k]) return false;
        stack.pop_back();
    }
    return stack.empty() && !quoted;
}

class NetlistCompile : public Compile {
protected:
    // The output file after a compile, its date line and directory masked.
    std::string output(const std::string& name) {
        std::string text = fromTextMode(readFile(dir / name));
        text = std::regex_replace(text, std::regex(R"(\{DBtime "[^"]*"\})"), "{DBtime \"<date>\"}");
        const std::string where = upper((dir / "").string());
        for (size_t at; (at = text.find(where)) != std::string::npos;) text.replace(at, where.size(), "<DIR>/");
        return text;
    }
    // Compares with expected/<name>; VORN_WRITE_EXPECTED=1 writes it instead.
    void expectFile(const std::string& got, const std::string& expected) const {
        const fs::path path = fs::path(E2E_EXPECTED) / expected;
        if (std::getenv("VORN_WRITE_EXPECTED")) writeFile(path, got);
        EXPECT_EQ(got, readFile(path)) << expected;
    }
};

TEST_F(NetlistCompile, SchematicSymbolOfEachDesign) {
    struct Case {
        const char* design;
        const char* expected;
        const char* what;
    } cases[] = {
        // clock wedge on pin 1, the gap before the plain input, registers
        // as outputs and the combinational carry as I/O; clr, a macrocell
        // read as an input, has no kind of its own on this part
        {"counter.pld", "counter.pdf", "p22v10 counter"},
        // active-low inputs and outputs: apostrophes, bubbles, short lines
        {"decoder.pld", "decoder.pdf", "p16l8 decoder"},
        // COUNTER12 becomes COUNTE12; COUNTER12A finds COUNTER1 taken by a
        // short name and becomes COUNTER; enable_in is cut to ENABLE_I
        {"longnames.pld", "longnames.pdf", "long names"},
        // no left pins and no left headings; the width stays at 120
        {"outonly.pld", "outonly.pdf", "outputs only"},
        // no fixed pins: an empty rectangle
        {"virtualdev.pld", "virtualdev.pdf", "virtual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        fs::remove(dir / "design.pdf");
        ASSERT_TRUE(compile(c.design, "p")) << testing::PrintToString(log);
        const std::string pdf = output("design.pdf");
        EXPECT_TRUE(balanced(pdf, "{[", "}]")) << pdf;
        expectFile(pdf, c.expected);
    }
}

// Each section rewrites the file: the second design block's symbol stays.
TEST_F(NetlistCompile, SchematicSymbolOfTheLastSection) {
    ASSERT_TRUE(compile("twoblocks.pld", "p")) << testing::PrintToString(log);
    const std::string pdf = output("design.pdf");
    EXPECT_EQ(pdf.find("{COMPONENT"), pdf.rfind("{COMPONENT")) << pdf;
    EXPECT_NE(pdf.find("{T \"P22V10\""), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("{P Z {Pt \"I/O\"}"), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find("{N Y'"), std::string::npos) << pdf;
}

}  // namespace
