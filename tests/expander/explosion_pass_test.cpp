// Outputs whose product terms multiply beyond what a frame or a cell can
// take: pass B stops with the counts instead of working for hours, and an
// input the array cannot take is named once, not once per term.
#include "passb_fixture.h"

namespace {

std::string design(const std::string& device, const std::string& body) {
    return "Name boom;\nPartno 01;\nRevision 01;\nDate 12/15/26;\nDesigner Vorn;\nCompany Vorn;\n"
           "Assembly Board;\nLocation U1;\nDevice " + device + ";\n" + body;
}

// Pins 2-11 and 13-14 of the p22v10 as inputs a..l; y on pin 23.
const char* const pins = "PIN [2..11, 13, 14] = [a, b, c, d, e, f, g, h, i, j, k, l];\nPIN 23 = y;\n";

// (a # b) & (c # d) & ... over the first 2n of a..l.
std::string productOfSums(int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += std::string(out.empty() ? "" : " & ") + "(" + char('a' + 2 * i) + " # " + char('a' + 2 * i + 1) + ")";
    return out;
}

// Two sums of 256 inputs each, x0..x255 and z0..z255, of a device-
// independent design: their product has one term more than a frame holds.
std::string wideProduct() {
    std::string names, x, z;
    for (int i = 0; i < 256; ++i) {
        // One line each: a source line has a bounded length.
        names.append("x").append(std::to_string(i)).append(", z").append(std::to_string(i)).append(",\n");
        x += std::string(x.empty() ? "" : "\n # ") + "x" + std::to_string(i);
        z += std::string(z.empty() ? "" : "\n # ") + "z" + std::to_string(i);
    }
    return "PIN 0 = [" + names + "y];\ny = (" + x + ") & (" + z + ");\n";
}

// The messages without the progress marks a slow run prints among them.
Lines withoutProgress(const Lines& lines) {
    Lines out;
    for (const std::string& l : lines)
        if (l.find_first_not_of("._") != std::string::npos) out.push_back(l);
    return out;
}

std::string exclusiveOr(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += std::string(out.empty() ? "" : " $ ") + char('a' + i);
    return out;
}

class PassBExplosion : public PassB {};

TEST_F(PassBExplosion, TooManyTermsStopThePassWithTheirCounts) {
    struct {
        const char* what;
        std::string body;
        Lines messages;  // none: the pass ends 0
        std::string device = "p22v10";
    } cases[] = {
        // Below level 2 the terms reach pass C as built: four of the six
        // sums make 16 terms, more than the 8 of the cell of pin 23, and
        // the pass stops there, before the output's own count is known;
        // one term beyond the cell is fatal, as many as it takes are not.
        {"a product of sums", std::string(pins) + "y = " + productOfSums(6) + ";\n",
         {"[0028vb] excessive number of product terms:  y: more than 8 terms, its cell takes 8 at most"}},
        // The whole output multiplied out: its own count.
        {"nine terms", std::string(pins) + "y = (a # b # c) & (d # e # f);\n",
         {"[0028vb] excessive number of product terms:  y: 9 terms, its cell takes 8 at most"}},
        {"eight terms", std::string(pins) + "y = (a # b # c # d) & (e # f);\n", {}},
        {"an exclusive-or of twelve inputs", std::string(pins) + "y = " + exclusiveOr(12) + ";\n",
         {"[0028vb] excessive number of product terms:  y: more than 8 terms, its cell takes 8 at most"}},
        // A comparison of two 4-bit fields is 16 terms: the pass stops at
        // the first 8 of them, beyond the 7 of a p16l8 cell.
        {"a comparison", "PIN [1..8] = [a3..0, b3..0];\nPIN 18 = !eq;\neq = [a3..0] == [b3..0];\n",
         {"[0028vb] excessive number of product terms:  eq: more than 7 terms, its cell takes 7 at most"}, "p16l8"},
        // Without a bound of the cell: up to what a frame can hold.
        {"a product of two wide sums", wideProduct(),
         {"[0017vb] out of memory:  product terms of y: 256 x 256 = 65536, more than 65535"}, "virtual"},
    };
    for (const auto& c : cases) {
        passAOn(design(c.device, c.body));
        EXPECT_EQ(runB(), c.messages.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(withoutProgress(messages()), c.messages) << c.what;
        EXPECT_EQ(fs::exists(vmName), c.messages.empty()) << c.what;
    }
}

// An exclusive-or of twelve inputs, one of them on the ground pin: 2,048
// terms, and the input is named once.
TEST_F(PassBExplosion, AnInputTheArrayCannotTakeIsNamedOnce) {
    passAOn(design("p22v10", "PIN [2..11] = [a, b, c, d, e, f, g, h, i, j];\nPIN 12 = k;\nPIN 13 = l;\n"
                             "PIN 23 = y;\nMIN y = 2;\ny = " + exclusiveOr(12) + ";\n"));
    EXPECT_EQ(runB(), 1);
    EXPECT_EQ(withoutProgress(messages()), Lines{"[0014vb] pin/node 12 invalid input:  k"});
}

}  // namespace
