// The engine's trace lines in the listing and on the output: a text, the
// values of a term's columns in its literals' sense after the names of the
// signals it owns, the register values, and the vector line as a trace,
// each laid out with the ORDER strings and spacings.
#include "abswriter.h"
#include "driver.h"
#include "files/absfile.h"
#include "front/order.h"
#include "front/parse.h"
#include "front/tables.h"
#include "model/engine.h"
#include "model/signals.h"
#include "model/solist.h"
#include "pass.h"
#include "sim_unit.h"
#include "termframe.h"
#include "testfiles.h"

namespace {

// Symbols 2 to 5: a, b, y and its enable y.oe.
const std::string design = absHead("p16l8") + R"(
symbol a pin=2 type=2 flags=0x80
symbol b pin=3 type=2 flags=0x80
symbol y pin=19 type=2 flags=0x40
symbol y.oe pin=19 type=5 flags=0x40
end
)";

// The inputs give no header items.
const char* const missingHeader = "[0026sa] Please note: missing header item(s) ";

class SimTrace : public SimDesignUnit {
protected:
    SimTrace() : SimDesignUnit(design) {}

    // Loads the design with the listings on and reads the ORDER statement;
    // then the traces run and the listing is read back from after the
    // ORDER line. False when something ended in a fatal error.
    template <typename F>
    bool trace(const std::string& order, F&& traces, std::string* so) {
        writeFile("design.si", order);
        const bool failed = fatal([&] {
            passOptions("l");
            takeArgs("l");
            lstOpenListing();
            loadDesign();
            simParse();
            traces();
            lstCloseListings();
            simCommitOutputs();
        });
        const std::string text = readFile("design.so");
        const size_t at = text.find("order:");
        *so = at == std::string::npos ? "" : text.substr(text.find('\n', at) + 1);
        *so = lfLines(*so);
        return !failed;
    }
    // A mask of symbol bits with its control word.
    static std::vector<uint16_t> mask(std::initializer_list<unsigned> bits) {
        std::vector<uint16_t> m(3, 0);
        for (unsigned b : bits) tfSetBit(m.data(), b);
        return m;
    }
};

TEST_F(SimTrace, LinesOfEveryKind) {
    const std::string order = "order: a, %2, b, \"|\", y, \" end\";\n";
    std::string so;
    ASSERT_TRUE(trace(
        order,
        [&] {
            lstTraceText("Before Clock");
            const auto named = mask({2, 5}), shown = mask({2, 4}), high = mask({4});
            lstTraceSignals(named.data(), shown.data(), high.data(), 3, 0);
            // A term's literals show their columns' values in the literal's
            // sense: a high column read true 1, read complemented 0; an
            // unknown column X, whatever the sense.
            engSetColumn(vH, 2);
            engSetColumn(vH, 3);
            engSetColumnX(4);
            const auto all = mask({2, 3, 4}), trueOnes = mask({2, 4});
            lstTraceSignals(named.data(), all.data(), trueOnes.data(), 6, 0);
            lstTraceSignals(mask({}).data(), mask({}).data(), nullptr, 7, 0);
            const int8_t regs[] = {0, 0, 2, 3, 6, 7};
            lstTraceSignals(nullptr, nullptr, nullptr, 0, 1, regs);
            lstTraceSignals(named.data(), shown.data(), high.data(), 3, 5);  // no line of its own
            ordEntry(0).actual = tvH;
            ordEntry(1).actual = tv0;
            ordEntry(2).actual = tvZ;
            lstTraceVector();
        },
        &so));
    EXPECT_EQ(so,
              "Before Clock\n"
              "----> a y.oe \n"
              "(1)   X  -|X end\n"
              "----> a y.oe \n"
              "(X)   1  0|X end\n"
              "----> \n"
              "(Z)   -  -|- end\n"
              "REGS  0  1|X end\n"
              "      H  0|Z end\n");
    EXPECT_EQ(messages(), Lines{missingHeader});
}

// A trace line ends one column before a vector line would.
TEST_F(SimTrace, LineTooLong) {
    std::string so;
    ASSERT_TRUE(trace(
        "order: %1022, a, b;\n",
        [&] {
            ordEntry(0).actual = tv1;
            ordEntry(1).actual = tv1;
            lstTraceVector();
            const auto shown = mask({2, 3}), high = mask({2, 3});
            engSetColumn(vH, 2);
            lstTraceSignals(nullptr, shown.data(), high.data(), 3, 0);
            flushLine();
        },
        &so));
    const std::string blanks(1022, ' ');
    EXPECT_EQ(so, "      " + blanks + "11\n----> \n(1)   " + blanks + "1\n");
    EXPECT_EQ(messages(), (Lines{missingHeader, "      ^", "[0008sa] invalid output format:  line too long", ""}));
}

}  // namespace
