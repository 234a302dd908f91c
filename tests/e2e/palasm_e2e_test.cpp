// PALASM files of designs compiled by passes A, B, M and C with option c:
// registered outputs with the clock and enable pins their connections
// give, the shared reset and preset rows, active-low pins, a device without
// fixed pins, and a device the PALASM table does not know. No tool of the
// field reads PALASM 2, so each file is checked for its shape and matched
// with a small expected file; its equations, and those of the
// documentation file, are read back and judged against the JEDEC file as
// jedutil decodes it.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "compile_fixture.h"
#include "jedutil.h"
#include "readback.h"

namespace {

namespace fs = std::filesystem;

// p16r8's array and pins with registers of the JK, T and SR kinds, under a
// name the PALASM table does not know.
const char* const jkDevice = R"(
device: u16jk like p16r8
extensions: name code
    d   d
    j   j
    k   k
    t   t
    r   r
    s   s
cells:          cid     pin    type     pol    prim   ptmax   ajnum  jwidth
                  0       0       0       0       0       0       0       0
                  1      19       j       0       1       0       0       0
                  1      19      14       0       0       4       0      32
                  2      19       k       0       1       0       0       0
                  2      19      14       0       0       4     128      32
                  3      18       t       0       1       0       0       0
                  3      18      14       0       0       8     256      32
                  4      17       s       0       1       0       0       0
                  4      17      14       0       0       4     512      32
                  5      17       r       0       1       0       0       0
                  5      17      14       0       0       4     640      32
connections:  owner     pin    type   group    role    kind
                  1      19       j      19       0       0
                  2      19       k      19       0       0
                  1       1      ck      19       1       1
                 11      11      17      19       1       1
                  3      18       t      18       0       0
                  1       1      ck      18       1       1
                 11      11      17      18       1       1
                  4      17       s      17       0       0
                  5      17       r      17       0       0
                  1       1      ck      17       1       1
                 11      11      17      17       1       1
)";

// What is wrong with the file's shape, or empty: the six header items, the
// CHIP line, a pin list of `pins` entries, the EQUATIONS block holding only
// the operators, VCC, GND and the names of the pin list, a name followed
// by nothing or by one of the extension forms.
std::string shapeFault(std::string text, size_t pins) {
    std::erase(text, '\r');
    std::istringstream in(text);
    std::string line;
    for (const char* label : {"TITLE", "PATTERN", "REVISION", "DATE", "AUTHOR", "COMPANY"}) {
        std::getline(in, line);
        if (line.rfind(std::string(label) + std::string(16 - std::strlen(label), ' '), 0) != 0)
            return "header line: " + line;
    }
    std::getline(in, line);
    std::getline(in, line);
    if (line.rfind("CHIP design ", 0) != 0) return "CHIP line: " + line;
    std::set<std::string> names = {"VCC", "GND"};
    size_t entries = 0;
    while (std::getline(in, line) && !line.empty()) {
        std::istringstream words(line);
        for (std::string w; words >> w; ++entries) names.insert(w[0] == '/' ? w.substr(1) : w);
    }
    if (entries != pins) return "pin list of " + std::to_string(entries) + " entries";
    std::getline(in, line);
    if (line != "EQUATIONS") return "no EQUATIONS line: " + line;
    const std::string eq((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::set<std::string> forms = {".TRST", ".RSTF", ".SETF", ".CLKF", ".CMBF"};
    for (size_t i = 0; i < eq.size();) {
        const char c = eq[i];
        if (std::isspace(static_cast<unsigned char>(c)) || std::strchr("*+/=()", c)) {
            ++i;
        } else if (eq.compare(i, 3, ":+:") == 0) {
            i += 3;
        } else if (eq.compare(i, 2, ":=") == 0) {
            i += 2;
        } else if (std::isalnum(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < eq.size() && (std::isalnum(static_cast<unsigned char>(eq[j])) || eq[j] == '_')) ++j;
            const std::string name = eq.substr(i, j - i);
            if (!names.count(name)) return "name not in the pin list: " + name;
            if (j < eq.size() && eq[j] == '.') {
                if (!forms.count(eq.substr(j, 5))) return "extension form: " + eq.substr(j, 5);
                j += 5;
            }
            i = j;
        } else {
            return "character in an equation: " + std::string(1, c);
        }
    }
    return "";
}

class PalasmCompile : public Compile {
protected:
    // The bundled p16r8 and the device above in a library of the test's own.
    void useJkLibrary() {
        const std::string devices = DEVICES_DIR, lib = (dir / "palasm.dl").string();
        writeFile(dir / "u16jk.dev", jkDevice);
        const std::string command = std::string(VORNDL_PATH) + " build -o " + lib + " " + devices +
                                    "/library.dev " + devices + "/p16r8.dev " + (dir / "u16jk.dev").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        libPath = lib;
    }
};

TEST_F(PalasmCompile, DesignsAsPalasmSources) {
    enum Library { bundled, jk };
    struct Case {
        const char* design;
        Library library;
        size_t pins;
        const char* expected;
        std::vector<std::string> messages;
    } cases[] = {
        // ":=" of d registers, each with its .CLKF from pin 1 and its .TRST
        // from the /OE pin 11 through the device's connections
        {"shifter", bundled, 20, "shifter.pds", {}},
        // the reset and preset rows written through q0 stand in q1's .RSTF
        // and .SETF lines; derived enables; NC pins, GND on 12, VCC on 24
        // q1 has no reset or preset of its own: q0's rows are its too
        {"presets", bundled, 24, "presets.pds",
         {"[0029vb] Please note: register reset or preset by another register's equation:  q1 (q0.ar)",
          "[0029vb] Please note: register reset or preset by another register's equation:  q1 (q0.sp)"}},
        // active-low pins marked '/' in the pin list
        {"decoder", bundled, 20, "decoder.pds", {}},
        // arch 9: the pin symbols only, no control equations; the virtual
        // target is USER by the table, without a warning
        {"virtualdev", bundled, 5, "virtualdev.pds", {}},
        // one equation for the JK register carrying its J terms, the SR and
        // T forms; USER for the unknown device
        {"jkts", jk, 20, "jkts.pds",
         {"WARNING:  u16jk is not recognized as a PALASM2 device", "          Device name will be replaced by USER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        log.clear();
        if (c.library == jk) useJkLibrary();
        ASSERT_TRUE(compile(std::string(c.design) + ".pld", "c")) << testing::PrintToString(log);
        EXPECT_EQ(log, c.messages);
        const std::string got = readFile(dir / "design.pds");
        EXPECT_EQ(shapeFault(got, c.pins), "") << got;
        expectFile(got, fs::path(E2E_EXPECTED) / c.expected);
    }
}

// Each design block rewrites the file: the second block's device is left.
TEST_F(PalasmCompile, LastSectionRewritesTheFile) {
    ASSERT_TRUE(compile("twoblocks.pld", "c")) << testing::PrintToString(log);
    const std::string got = readFile(dir / "design.pds");
    EXPECT_NE(got.find("CHIP design PAL22V10\r\n"), std::string::npos) << got;
    EXPECT_EQ(got.find("PAL16L8"), std::string::npos) << got;
    EXPECT_EQ(shapeFault(got, 24), "") << got;
}

// The documentation file and the PALASM file state each output as the
// function the part gives it: designs with a NOT at the root on cells of
// programmable polarity, the registers' enable pin declared either way, and
// random designs of each device at minimization levels 0 and 2.
TEST_F(PalasmCompile, DocAndPalasmEquationsAreThePartsFunction) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    using partmodel::handDesign;
    using partmodel::Pin;
    struct Row {
        const partmodel::Part* part;
        partmodel::Design design;
    };
    auto part = [](const char* device) { return &partmodel::partNamed(device); };
    const Pin a{2, "a"}, b{3, "b"}, la{2, "a", true};
    std::vector<Row> rows = {
        // a NOT at the root: the inverting cell, the rows uncomplemented
        {part("p22v10"),
         handDesign("p22v10", "PIN [2, 3] = [a, b]; PIN 23 = y; y = !(a & b);", {a, b}, {Pin{23, "y"}})},
        {part("p22v10"),
         handDesign("p22v10", "PIN [2, 3] = [!a, b]; PIN 23 = !y; PIN 22 = z; y = !(a & b); z = a # !b;", {la, b},
                    {Pin{23, "y", true}, Pin{22, "z"}})},
        {part("g22v10"), handDesign("g22v10", "PIN 1 = clk; PIN [2, 3] = [a, b]; PIN 23 = q; q.d = !(a & b);",
                                    {a, b}, {Pin{23, "q", false, true}})},
        {part("g16v8ma"),
         handDesign("g16v8", "PIN [2, 3] = [a, b]; PIN 19 = y; y = !(a & b);", {a, b}, {Pin{19, "y"}})},
        {part("g20v8ma"),
         handDesign("g20v8", "PIN [2, 3] = [a, b]; PIN 19 = y; y = !(a & b);", {a, b}, {Pin{19, "y"}})},
        // the registers' enable pin declared active high, then active low
        {part("p16r8"), handDesign("p16r8", "PIN 1 = clk; PIN 11 = oen; PIN [2, 3] = [a, b]; PIN 19 = q; q.d = a;",
                                   {a, b}, {Pin{19, "q", false, true}}, "oen", false)},
        {part("p16r8"),
         handDesign("p16r8", "PIN 1 = clk; PIN 11 = !oe; PIN [2, 3] = [a, b]; PIN 19 = q; q.d = !(a & b);", {a, b},
                    {Pin{19, "q", false, true}}, "oe", true)},
        {part("g16v8ms"),
         handDesign("g16v8ms", "PIN 1 = clk; PIN 11 = oen; PIN [2, 3] = [a, b]; PIN 19 = q; q.d = !a;", {a, b},
                    {Pin{19, "q", false, true}}, "oen", false)},
    };
    partmodel::Draw d{20261218}, nots{20261219}, bare{20261220}, reads{20261221};
    std::vector<const partmodel::Part*> drawnFor;
    const std::vector<partmodel::Design> drawn = partmodel::randomDesigns(3, d, nots, bare, reads, drawnFor);
    for (size_t k = 0; k < drawn.size(); ++k) rows.push_back({drawnFor[k], drawn[k]});
    for (const Row& row : rows) {
        for (int level : {0, 2}) {
            const std::string text = partmodel::atLevel(row.design, level);
            SCOPED_TRACE(text);
            log.clear();
            ASSERT_TRUE(compileText(text, "jxc")) << testing::PrintToString(log);
            partmodel::Decoded dec;
            std::string view;
            ASSERT_EQ(partmodel::decodeJedec(dir, row.design, *row.part, dec, view), "") << view;
            const std::string doc = readFile(dir / "design.doc"), pds = readFile(dir / "design.pds");
            EXPECT_EQ(readback::difference(row.design, dec, *row.part, readback::docEquations(doc), false), "")
                << doc << jedutilEquations(view);
            EXPECT_EQ(readback::difference(row.design, dec, *row.part, readback::palasmEquations(pds), true), "")
                << pds << jedutilEquations(view);
        }
    }
}

}  // namespace
