// The schematic symbol (option p) and the netlist (option t) of designs
// compiled by passes A, B, M and C on the bundled parts and the
// device-independent target: the whole file (its date and the source's
// directory masked) as expected, written in text mode; the symbol's braces
// and brackets balance, the netlist reads as S-expressions whose references
// name its instances and the library's cells, with as many gates and nets
// as the outputs' terms give.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "jedutil.h"
#include "partmodel.h"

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
        // pin the design only reads, an input after the gap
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

// The pins of the symbol: name (apostrophe of an active-low pin left out)
// -> its direction; the pin numbers of its Sd list; its nets.
struct SymbolPins {
    std::map<std::string, std::vector<std::string>> directions;
    std::vector<int> numbers;
    std::vector<std::string> nets;
};

SymbolPins symbolPins(const std::string& pdf) {
    SymbolPins out;
    const std::regex pin(R"re(\{P ([^ ']+)'? \{Pt "([^"]+)"\})re"), net(R"(\{N ([^ '\n]+)'?\n)");
    for (std::sregex_iterator i(pdf.begin(), pdf.end(), pin), e; i != e; ++i)
        out.directions[(*i)[1]].push_back((*i)[2]);
    for (std::sregex_iterator i(pdf.begin(), pdf.end(), net), e; i != e; ++i) out.nets.push_back((*i)[1]);
    std::smatch sd;
    if (std::regex_search(pdf, sd, std::regex(R"(\{Sd A([ 0-9]*)\})"))) {
        std::istringstream numbers(sd[1].str());
        for (int n; numbers >> n;) out.numbers.push_back(n);
    }
    return out;
}

// Every pin the design declares is on the symbol once, with its net and its
// number: an input (clock and enable pins too) on the left where the JEDEC
// file leaves the pin undriven, an output on the right where the part
// drives it (a macrocell whose enable is ever on). Designs with an I/O pin only read, outputs on pins that are
// inputs in another mode, and random designs of each device.
TEST_F(NetlistCompile, SchematicSymbolHoldsEveryDeclaredPin) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    struct Row {
        const char* jedutilName;
        std::string text;
        std::map<int, std::string> pins;  // pin -> name
        std::set<int> outputs;
    };
    const std::string header = "Name t; Partno T; Revision 01; Date 12/18/26; Designer Vorn; Company Vorn;\n"
                               "Assembly Test board; Location U1;\n";
    std::vector<Row> rows = {
        // pin 20, an I/O pin, only read
        {"PAL22V10", header + "Device p22v10; PIN 2 = a; PIN 20 = b; PIN 23 = y; y = a & b;",
         {{2, "A"}, {20, "B"}, {23, "Y"}}, {23}},
        // pin 13 an output in the mode the device comes to
        {"GAL16V8", header + "Device g16v8; PIN [2, 3] = [a, !b]; PIN 13 = y; PIN 15 = z; y = a & b; z = a # b;",
         {{2, "A"}, {3, "B"}, {13, "Y"}, {15, "Z"}}, {13, 15}},
    };
    partmodel::Draw d{20261222}, nots{20261223}, bare{20261224}, reads{20261225};
    std::vector<const partmodel::Part*> all;
    for (const partmodel::Part& p : partmodel::parts) all.push_back(&p);
    for (const partmodel::Part& p : partmodel::galParts) all.push_back(&p);
    for (const partmodel::Part* p : all)
        for (int n = 0; n < 3; ++n) {
            const partmodel::Design g = makeDesign(*p, d, nots, bare, reads, p->device);
            Row row{p->jedutilName, g.text, {}, {}};
            if (g.hasClock) row.pins[p->clock] = "CLK";
            if (g.hasEnablePin) row.pins[p->enablePin] = "OE";
            for (const partmodel::Pin& i : g.inputs) row.pins[i.pin] = upper(i.name);
            for (const partmodel::Pin& o : g.outputs) {
                row.pins[o.pin] = upper(o.name);
                row.outputs.insert(o.pin);
            }
            rows.push_back(row);
        }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        log.clear();
        ASSERT_TRUE(compileText(row.text, "jp")) << testing::PrintToString(log);
        // the JEDEC file is named by the design's Name
        const std::string name = row.text.substr(5, row.text.find(';') - 5);
        const JedutilView view = jedutilView((dir / (name + ".jed")).string(), row.jedutilName);
        ASSERT_EQ(view.status, 0) << view.err;
        // the pins the part drives: macrocells with an enable that is ever on
        const partmodel::Decoded dec = partmodel::decode(view.out);
        ASSERT_EQ(dec.error, "") << view.out;
        auto drives = [&](int pin) { return dec.cells.count(pin) && !dec.cells.at(pin).enable.empty(); };
        const std::string pdf = output("design.pdf");
        const SymbolPins got = symbolPins(pdf);
        std::vector<int> numbers;
        for (const auto& [pin, name] : row.pins) {
            SCOPED_TRACE(name);
            numbers.push_back(pin);
            ASSERT_EQ(got.directions.count(name), 1u) << pdf;
            ASSERT_EQ(got.directions.at(name).size(), 1u) << pdf;
            const std::string& direction = got.directions.at(name)[0];
            EXPECT_EQ(std::count(got.nets.begin(), got.nets.end(), name), 1) << pdf;
            const bool output = row.outputs.count(pin) > 0;
            EXPECT_EQ(output, drives(pin)) << view.out;
            if (output)
                EXPECT_TRUE(direction == "OUTPUT" || direction == "I/O") << pdf;
            else
                EXPECT_EQ(direction, "INPUT") << pdf;
        }
        std::vector<int> listed = got.numbers;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, numbers) << pdf;
        EXPECT_EQ(got.directions.size(), row.pins.size()) << pdf;
    }
}

}  // namespace
