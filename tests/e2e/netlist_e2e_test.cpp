// The schematic symbol (option p) and the netlist (option t) of designs
// compiled by passes A, B, M and C on the bundled parts and the
// device-independent target: the whole file (its date and the source's
// directory masked) as expected, written in text mode; the symbol's braces
// and brackets balance, the netlist reads as S-expressions whose references
// name its instances and the library's cells, with as many gates and nets
// as the outputs' terms give.
#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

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

// A netlist read as S-expressions: lists of atoms and quoted strings.
struct Sexp {
    std::string atom;  // empty for a list
    std::vector<Sexp> items;
};

// The whole text as one list of its top-level expressions; false when a
// parenthesis or a quote is left open or closes nothing.
bool readSexp(const std::string& text, Sexp* out) {
    std::vector<Sexp> stack(1);
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '(') {
            stack.emplace_back();
            ++i;
        } else if (c == ')') {
            if (stack.size() < 2) return false;
            Sexp done = std::move(stack.back());
            stack.pop_back();
            stack.back().items.push_back(std::move(done));
            ++i;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return false;
            stack.back().items.push_back(Sexp{text.substr(i, end + 1 - i), {}});
            i = end + 1;
        } else {
            size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '(' &&
                   text[end] != ')' && text[end] != '"')
                ++end;
            stack.back().items.push_back(Sexp{text.substr(i, end - i), {}});
            i = end;
        }
    }
    if (stack.size() != 1) return false;
    *out = std::move(stack[0]);
    return true;
}

// The second atom of every list headed by the keyword, in file order.
void named(const Sexp& e, const std::string& keyword, std::vector<std::string>& out) {
    if (e.items.size() >= 2 && e.items[0].atom == keyword) out.push_back(e.items[1].atom);
    for (const Sexp& item : e.items) named(item, keyword, out);
}

int countMatching(const std::vector<std::string>& names, const char* pattern) {
    const std::regex re(pattern);
    return int(std::count_if(names.begin(), names.end(), [&](const std::string& n) { return std::regex_match(n, re); }));
}

class NetlistCompile : public Compile {
protected:
    // The output file after a compile, its date line and directory masked.
    std::string output(const std::string& name) {
        std::string text = fromTextMode(readFile(dir / name));
        text = std::regex_replace(text, std::regex(R"(\{DBtime "[^"]*"\})"), "{DBtime \"<date>\"}");
        text = std::regex_replace(text, std::regex(R"(\(TimeStamp [^)]*\))"), "(TimeStamp <date>)");
        const std::string where = upper((dir / "").string());
        for (size_t at; (at = text.find(where)) != std::string::npos;) text.replace(at, where.size(), "<DIR>/");
        return text;
    }
    // The design compiled with the options, and the file it gave.
    std::string compiled(const char* design, const char* options, const std::string& name) {
        log.clear();
        fs::remove(dir / name);
        EXPECT_TRUE(compile(design, options)) << testing::PrintToString(log);
        return output(name);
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
        const std::string pdf = compiled(c.design, "p", "design.pdf");
        EXPECT_TRUE(balanced(pdf, "{[", "}]")) << pdf;
        expectFile(pdf, fs::path(E2E_EXPECTED) / c.expected);
    }
}

// Each section rewrites the file: the second design block's symbol stays.
TEST_F(NetlistCompile, SchematicSymbolOfTheLastSection) {
    const std::string pdf = compiled("twoblocks.pld", "p", "design.pdf");
    EXPECT_EQ(pdf.find("{COMPONENT"), pdf.rfind("{COMPONENT")) << pdf;
    EXPECT_NE(pdf.find("{T \"P22V10\""), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("{P Z {Pt \"I/O\"}"), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find("{N Y'"), std::string::npos) << pdf;
}

TEST_F(NetlistCompile, NetlistOfEachDesign) {
    struct Case {
        const char* design;
        const char* expected;
        int orGates, andGates;  // the outputs of more than one term and their terms
        const char* what;
    } cases[] = {
        // q0.d of 2 terms, q1.d of 3; carry and the enables single terms
        // (the enables' lone 1 takes no number); the registers clocked by
        // pin 1; clr, a macrocell pin read complemented: an input-only pin
        // with its net (PORTLIN)
        {"counter.pld", "counter.edf", 2, 5, "p22v10 counter"},
        // registers clocked by pin 1 and enabled by pin 11; oe active low
        {"shifter.pld", "shifter.edf", 2, 6, "p16r8 shifter"},
        // single-term outputs: no gates of their own; the field of the
        // selects has three
        {"decoder.pld", "decoder.edf", 1, 3, "p16l8 decoder"},
        // the outputs' inverted sums read back: y complemented (PORTLIN),
        // z as it is (PORTIN)
        {"feedback.pld", "feedback.edf", 2, 4, "p16l8 feedback"},
        // no fixed pins: ports and gates without pin instances
        {"virtualdev.pld", "virtualdev.edf", 2, 4, "virtual"},
    };
    const char* const cells = "&(M([0-9]|[1-3][0-9]|4[0-3])|OR[0-9]+|AND[0-9]+|PORTIN|PORTLIN)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string edf = compiled(c.design, "t", "design.edf");
        Sexp file;
        ASSERT_TRUE(readSexp(edf, &file)) << edf;
        ASSERT_EQ(file.items.size(), 1u) << edf;
        EXPECT_EQ(file.items[0].items[0].atom, "EDIF");
        std::vector<std::string> instances, refs, cellRefs, nets;
        named(file, "Instance", instances);
        named(file, "InstanceRef", refs);
        named(file, "CellRef", cellRefs);
        named(file, "Net", nets);
        for (const std::string& r : refs)
            EXPECT_NE(std::find(instances.begin(), instances.end(), r), instances.end()) << r;
        EXPECT_EQ(countMatching(cellRefs, cells), int(cellRefs.size())) << edf;
        EXPECT_EQ(countMatching(cellRefs, "&OR[0-9]+"), c.orGates);
        EXPECT_EQ(countMatching(cellRefs, "&AND[0-9]+"), c.andGates);
        // One net per input of an OR gate.
        int orInputs = 0;
        for (const std::string& cell : cellRefs)
            if (std::regex_match(cell, std::regex("&OR[0-9]+"))) orInputs += std::stoi(cell.substr(3));
        EXPECT_EQ(int(nets.size()), orInputs);
        expectFile(edf, fs::path(E2E_EXPECTED) / c.expected);
    }
}

}  // namespace
