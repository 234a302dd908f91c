// The BLIF writer called directly on sections of real compiles: a whole file
// with a continued input list and a pin that no row uses, the columns and
// rows of realistic designs against the Berkeley PLA of the same section
// (which berkeley-abc judges), and rows and symbols that are left out.
#include <algorithm>
#include <cstring>
#include <sstream>

#include "abccheck.h"
#include "writers/berkeleypla.h"
#include "writers/blif.h"
#include "netlist_fixture.h"

namespace {

// The "Created" line holds the time of the call: masked.
std::string masked(std::string text) {
    const size_t p = text.find("# Created         ");
    if (p != std::string::npos) text.replace(p + 18, text.find('\r', p) - p - 18, "@TIME@");
    return text;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The column names and the rows of a .blf or a .pla file.
struct Columns {
    std::vector<std::string> inputs, outputs, rows;
    bool operator==(const Columns&) const = default;
};
void PrintTo(const Columns& c, std::ostream* os) {
    *os << testing::PrintToString(c.inputs) << " / " << testing::PrintToString(c.outputs) << " / "
        << testing::PrintToString(c.rows);
}

Columns blifColumns(std::string text) {
    for (size_t p; (p = text.find("\\\r\n")) != std::string::npos;) text.replace(p, 3, 1, ' ');
    Columns c;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(".inputs", 0) == 0) c.inputs = words(line.substr(7));
        else if (line.rfind(".outputs", 0) == 0) c.outputs = words(line.substr(8));
        else if (!line.empty() && line[0] != '#' && line[0] != '.' && line[0] != '\x1a') c.rows.push_back(line);
    }
    return c;
}

Columns plaColumns(const std::string& text) {
    Columns c;
    std::istringstream in(text);
    std::vector<std::string>* names = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# Inputs", 0) == 0) names = &c.inputs, line = line.substr(8);
        else if (line.rfind("# Outputs", 0) == 0) names = &c.outputs, line = line.substr(9);
        else if (line.rfind("#         ", 0) != 0) names = nullptr;
        if (names) {
            for (const std::string& w : words(line))
                if (w != "#") names->push_back(w);
        } else if (!line.empty() && line[0] != '#' && line[0] != '.') {
            c.rows.push_back(line);
        }
    }
    return c;
}

class Blif : public NetlistTest {
protected:
    Columns written() {
        EXPECT_TRUE(run([] { blifWrite(drvView()); })) << testing::PrintToString(messages());
        return blifColumns(readFile(dir / "design.blf"));
    }
};

// Nine pins and the constant 1 (the enable of y) are input columns: the
// ninth name continues on a new line; the pin spare, used by no row, is
// listed and shows '-' in every row.
TEST_F(Blif, WholeFileWithAContinuedInputList) {
    ASSERT_TRUE(compileSection("Name wide9; Device ga22v10;\n"
                        "PIN [2..9] = [a, b, c, d, e, f, g, h];\nPIN 10 = spare;\nPIN 14 = y;\n"
                        "y = a & b # !c & d # e & f & g & h;\n"))
        << testing::PrintToString(log);
    ASSERT_TRUE(run([] { blifWrite(drvView()); })) << testing::PrintToString(messages());
    EXPECT_EQ(messages(), Lines{});
    EXPECT_EQ(masked(readFile(dir / "design.blf")), readFile(std::string(NETLIST_TEST_EXPECTED) + "/wide9.blf"));
}

TEST_F(Blif, ColumnsAndRowsAreThoseOfTheBerkeleyPla) {
    const bool abc = abcPresent();
    struct Case {
        const char* design;
        const char* device;
    } cases[] = {{"decoder", "p16l8"}, {"shifter", "p16r8"}, {"counter", "p22v10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        log.clear();
        ASSERT_TRUE(compileSection(e2eDesign(std::string(c.design) + ".pld", c.device, std::string("ga") + (c.device + 1))))
            << testing::PrintToString(log);
        const Columns blf = written();
        ASSERT_TRUE(run([] { plaWriteBerkeley(drvView()); })) << testing::PrintToString(messages());
        const std::string pla = (dir / "design.pla").string();
        EXPECT_EQ(blf, plaColumns(readFile(pla)));
        EXPECT_FALSE(blf.rows.empty());
        if (!abc) continue;
        const std::string verdict = abcCompare(pla, std::string(E2E_EXPECTED) + "/" + c.design + ".pla");
        EXPECT_NE(verdict.find("Networks are equivalent"), std::string::npos) << verdict;
    }
    if (!abc) GTEST_SKIP() << "berkeley-abc not found: the PLA files were not judged";
}

// A deleted row is not written, and a frame whose rows are all deleted
// marks no column; a symbol whose name begins with '.' writes no rows even
// with a frame, and the output column only its frame marked goes.
TEST_F(Blif, DeletedRowsAndDotSymbolsAreLeftOut) {
    ASSERT_TRUE(compileSection(e2eDesign("counter.pld", "p22v10", "ga22v10"))) << testing::PrintToString(log);
    const Columns whole = written();
    // q1.d: three rows; carry: one row; q0.oe: one row.
    FrameRecord* q1 = sec().frameOf(column("q1", "d"));
    FrameRecord* oe = sec().frameOf(column("q0", "oe"));
    ASSERT_TRUE(q1 && oe && q1->count() == 3 && oe->count() == 1);
    q1->term(1).kind() |= ptTermDeleted;
    oe->term(0).kind() |= ptTermDeleted;
    std::strcpy(sec().entries[size_t(column("carry"))].name, ".carry");
    const Columns cut = written();

    std::vector<std::string> inputs = whole.inputs;  // .carry stays an input: it is a pin
    std::replace(inputs.begin(), inputs.end(), std::string("carry"), std::string(".carry"));
    EXPECT_EQ(cut.inputs, inputs);
    std::vector<std::string> outputs = whole.outputs;
    std::erase(outputs, "carry");
    std::erase(outputs, "q0.oe");
    EXPECT_EQ(cut.outputs, outputs);
    EXPECT_EQ(cut.rows.size(), whole.rows.size() - 3);
    EXPECT_EQ(cut.rows.size(), 7u);
}

}  // namespace
