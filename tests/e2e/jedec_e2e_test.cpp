// Designs of the bundled parts compiled by passes A, B, M and C through
// their entries, as the compile driver calls them, with option j; jedutil
// checks both checksums and the fuse count of each JEDEC file, stays silent
// on its error stream, and prints the equations the design asked for.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "jedutil.h"
#include "passlibrary.h"
#include "testfiles.h"
#include "window.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Equations as jedutil prints them, one per output: the left side and the
// sum of products on the right as its terms' literal lists.
struct Equation {
    std::string lhs;
    std::vector<std::vector<std::string>> terms;  // "vcc" is the empty term
};

std::vector<Equation> parseEquations(const std::string& text) {
    std::vector<std::string> joined;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::string& last = joined.empty() ? line : joined.back();
        if (!joined.empty() && last.size() > 2 && last.compare(last.size() - 2, 2, " +") == 0)
            joined.back() += " " + line;
        else
            joined.push_back(line);
    }
    std::vector<Equation> out;
    for (const std::string& eq : joined) {
        const bool reg = eq.find(" := ") != std::string::npos;
        const size_t op = eq.find(reg ? " := " : " = ");
        Equation e{eq.substr(0, op + (reg ? 4 : 3)), {}};
        std::istringstream rhs(eq.substr(op + (reg ? 4 : 3)));
        std::vector<std::string> term;
        for (std::string word; rhs >> word;) {
            if (word == "+") {
                e.terms.push_back(term);
                term.clear();
            } else if (word != "&" && word != "vcc") {
                term.push_back(word);
            }
        }
        e.terms.push_back(term);
        out.push_back(e);
    }
    return out;
}

// Two sets of equations agree when they name the same outputs in the same
// order and each pair is the same function of its literals, whatever the
// terms the minimizer chose.
::testing::AssertionResult sameFunctions(const std::string& got, const std::string& want) {
    const std::vector<Equation> a = parseEquations(got), b = parseEquations(want);
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "equations differ:\n" << got;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].lhs != b[i].lhs) return ::testing::AssertionFailure() << a[i].lhs << " for " << b[i].lhs;
        std::vector<std::string> vars;
        for (const Equation* e : {&a[i], &b[i]})
            for (const auto& t : e->terms)
                for (const std::string& l : t) {
                    const std::string v = l[0] == '/' ? l.substr(1) : l;
                    if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
                }
        auto value = [&](const Equation& e, unsigned m) {
            for (const auto& t : e.terms) {
                bool on = true;
                for (const std::string& l : t) {
                    const bool neg = l[0] == '/';
                    const size_t k = size_t(std::find(vars.begin(), vars.end(), neg ? l.substr(1) : l) - vars.begin());
                    on = on && (((m >> k) & 1) != 0) != neg;
                }
                if (on) return true;
            }
            return false;
        };
        for (unsigned m = 0; m < (1u << vars.size()); ++m)
            if (value(a[i], m) != value(b[i], m))
                return ::testing::AssertionFailure() << a[i].lhs << " differs in the case " << m << ":\n" << got;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Compile, BundledPartsDecodeAsDesigned) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    struct Case {
        const char* design;
        const char* jed;
        const char* part;
        const char* equations;
    } cases[] = {
        {"decoder.pld", "dec.jed", "PAL16L8",
         "/o17 = i2 & /i3 & i4 & /i9\n"
         "o17.oe = vcc\n"
         "/o18 = /i2 & /i3 & i4 & /i9\n"
         "o18.oe = vcc\n"
         "/o19 = /i2 & /i3 & /i4 & /i9\n"
         "o19.oe = vcc\n"},
        // the pins show /Q and the columns read /Q, the pin's level: D is the
        // complement of the next q, /rf19 is q0 low
        {"shifter.pld", "shifter.jed", "PAL16R8",
         "/rf18 := i3 & /rf18 +\n"
         "/i3 & /rf19\n"
         "rf18.oe = OE\n"
         "/rf19 := i3 & /rf19 +\n"
         "/i2 & /i3\n"
         "rf19.oe = OE\n"},
        // registers active high: the columns read /Q, so rf14 is q0 low;
        // the clear is read on macrocell pin 23, which stays an input
        {"counter.pld", "count2.jed", "PAL22V10",
         "rf14 := i2 & rf14 & /i23 +\n"
         "/i2 & /rf14 & /i23\n"
         "rf14.oe = vcc\n"
         "rf15 := i2 & /rf14 & rf15 & /i23 +\n"
         "rf14 & /rf15 & /i23 +\n"
         "/i2 & /rf15 & /i23\n"
         "rf15.oe = vcc\n"
         "o18 = i2 & /rf14 & /rf15\n"
         "o18.oe = vcc\n"},
        {"signature.pld", "sig.jed", "GAL22V10",
         "o22 = i2 & i3\n"
         "o22.oe = vcc\n"},
        // XOR binds below OR: o22 is a $ (b # c), o23 is (a # b) $ c
        {"precedence.pld", "precedence.jed", "PAL22V10",
         "o22 = i2 & /i3 & /i4 +\n"
         "/i2 & i3 +\n"
         "/i2 & i4\n"
         "o22.oe = vcc\n"
         "o23 = i2 & /i4 +\n"
         "i3 & /i4 +\n"
         "/i2 & /i3 & i4\n"
         "o23.oe = vcc\n"},
        // "==" beside groups: a product, a NOT, a sum and a comparison; the
        // outputs are active low: p is ab == cd, n is a $ b, s is a == (b # c)
        // and q is a $ b $ c
        {"compare.pld", "compare.jed", "PAL22V10",
         "/o20 = i2 & /i3 & i4 +\n"
         "/i2 & i3 & i4 +\n"
         "/i2 & /i3 & /i4 +\n"
         "i2 & i3 & /i4\n"
         "o20.oe = vcc\n"
         "/o21 = /i2 & i3 +\n"
         "/i2 & i4 +\n"
         "i2 & /i3 & /i4\n"
         "o21.oe = vcc\n"
         "/o22 = i2 & i3 +\n"
         "/i2 & /i3\n"
         "o22.oe = vcc\n"
         "/o23 = /i2 & i4 & i5 +\n"
         "/i3 & i4 & i5 +\n"
         "i2 & i3 & /i4 +\n"
         "i2 & i3 & /i5\n"
         "o23.oe = vcc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        log.clear();
        ASSERT_TRUE(compile(c.design, "j")) << testing::PrintToString(log);
        const std::string jed = (dir / c.jed).string();
        ASSERT_TRUE(fs::exists(jed));
        JedutilView v = jedutilView(jed, c.part);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.err, "");
        EXPECT_TRUE(sameFunctions(jedutilEquations(v.out), c.equations)) << v.out;
    }
    // pin 23 of the counter is no output; the signature holds the Partno
    EXPECT_EQ(jedutilView((dir / "count2.jed").string(), "PAL22V10").out.find("\n23 ("), std::string::npos);
    const std::string sig = readFile(dir / "sig.jed");
    // "SI" of "SIGNATUR" from fuse 5828 on: row 5824 holds 4 fuses before it
    EXPECT_NE(sig.find("*L05824 0000" "01010011" "01001001" "01000111" "0100"), std::string::npos) << sig;
}

}  // namespace
