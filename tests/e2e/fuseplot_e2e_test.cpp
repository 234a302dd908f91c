// The fuse plot and the documentation file of the bundled parts, compiled
// by passes A, B, M and C: every fuse of the map is on one plot line, the
// X and - of each line are the fuses of the JEDEC file of the same compile,
// and the whole file (its date masked) is as expected.
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Fuse values from the L rows of a JEDEC file; fuses of no row are 0.
std::map<unsigned long, int> jedecFuses(const std::string& text) {
    std::map<unsigned long, int> out;
    const std::regex row(R"(\*L(\d{5}) ([01]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
        const unsigned long first = std::stoul((*it)[1]);
        const std::string bits = (*it)[2];
        for (size_t i = 0; i < bits.size(); ++i) out[first + i] = bits[i] - '0';
    }
    return out;
}

// The plot lines "NNNNN X-X-... " of the fuse-plot part; false when a fuse
// is on two lines.
bool plotFuses(const std::string& doc, std::map<unsigned long, int>& out) {
    const size_t from = doc.find("Fuse Plot"), to = doc.find("LEGEND    X");
    if (from == std::string::npos || to == std::string::npos) return false;
    std::istringstream in(doc.substr(from, to - from));
    const std::regex line(R"((\d{5}) ([X-]+) \r?)");
    std::smatch m;
    for (std::string l; std::getline(in, l);) {
        if (!std::regex_match(l, m, line)) continue;
        const unsigned long first = std::stoul(m[1]);
        const std::string marks = m[2];
        for (size_t i = 0; i < marks.size(); ++i)
            if (!out.emplace(first + i, marks[i] == '-' ? 1 : 0).second) return false;
    }
    return true;
}

std::string maskDate(std::string text) {
    return std::regex_replace(text, std::regex(R"(Created         [^\r\n]*)"), "Created         <date>");
}

TEST_F(Compile, FusePlotOfEachBundledPartHoldsItsJedecFuses) {
    struct Case {
        const char* design;
        const char* jed;
        unsigned long nfuses;
        const char* expected;
        Lines messages;
    } cases[] = {
        {"decoder.pld", "dec.jed", 2048, "decoder.doc", {}},
        {"shifter.pld", "shifter.jed", 2048, "shifter.doc", {}},
        // its enables are a number over indexed and plain names
        {"counter.pld", "count2.jed", 5828, "counter.doc",
         {" 22:[q0, q1, carry].oe = 'b'111;", "                               ^",
          "[0019va] Please note: indexed and non-indexed vars in range or match expression"}},
        {"signature.pld", "sig.jed", 5892, "signature.doc", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        log.clear();
        fs::remove(dir / "design.doc");
        ASSERT_TRUE(compile(c.design, "jxf")) << testing::PrintToString(log);
        EXPECT_EQ(log, c.messages);
        const std::string doc = readFile(dir / "design.doc");
        std::map<unsigned long, int> plot;
        ASSERT_TRUE(plotFuses(doc, plot)) << doc;
        ASSERT_EQ(plot.size(), c.nfuses);
        EXPECT_EQ(plot.rbegin()->first, c.nfuses - 1);
        std::map<unsigned long, int> jed = jedecFuses(readFile(dir / c.jed));
        for (const auto& [fuse, value] : plot) {
            const auto it = jed.find(fuse);
            ASSERT_EQ(value, it == jed.end() ? 0 : it->second) << "fuse " << fuse;
        }
        EXPECT_EQ(maskDate(doc), readFile(std::string(E2E_EXPECTED) + "/" + c.expected));
    }
}

}  // namespace
