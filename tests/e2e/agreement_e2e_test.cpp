// The simulator against the programmed part: seeded random designs on the
// bundled p16l8, p16r8, p22v10 and g22v10 (combinational and registered
// outputs, NOTs at the root, enables of inputs and of other outputs, the
// shared reset and preset rows written through one register, active-low
// pins), and on each mode of the
// g16v8 and g20v8 (every other design through the device that chooses the
// mode, which must come to the mode drawn for) are compiled with options
// j and a; jedutil decodes each JEDEC file, whose equations must be the
// functions the design was drawn from (so that the compiler is judged as
// well); a small model of the part's macrocells here runs the decoded
// equations over random vectors (clock pulses, preloads, enable pins), and
// the kesta build simulates the same vectors with the values that model
// gives: every vector must agree. Some combinational outputs keep their
// enable and lose their equation: the part drives the level of their empty
// sum, which the simulator must show.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "jedutil.h"
#include "partmodel.h"
#include "sim_compile_fixture.h"

namespace {

using namespace partmodel;

// Every decoded equation against the function the design was drawn from,
// at every level of its inputs and every value of its registers: the level
// a pin's sum gives it (a combinational pin now, a register after the
// clock) is its equation's value, through a NOT at the root and its
// declared polarity; an enable (always on when the design writes none) and
// the shared rows are true where their equations are. The registers' values
// go in as preloads of their pins, so the check needs not know which
// polarity the compiler chose. A macrocell that chooses its polarity takes
// the sum as the design writes it (under a NOT at the root the cell
// inverts): it has no more rows than the sum has terms. The first
// difference, or "".
std::string designDifference(const Design& g, const Decoded& dec, const Part& part) {
    for (const Pin& o : g.outputs) {
        const size_t rows = dec.cells.at(o.pin).sum.size();
        if (part.polarity && rows > o.terms.size())
            return o.name + ": " + std::to_string(rows) + " rows for " + std::to_string(o.terms.size()) + " terms";
    }
    return forEachValue(g, dec, part, [&](PartModel& model, Values& v, const std::string& where) -> std::string {
        for (const Pin& o : g.outputs) {
            const int value = anyHolds(o.terms, v) != o.negated;
            if (!o.reg) v[o.name] = value;
            if (o.bare && !dec.cells.at(o.pin).sum.empty()) return o.name + ": rows without an equation";
            if (!o.bare && model.sumLevel(o.pin) != (value ^ o.low)) return o.name + (o.reg ? ".d" : "") + " at" + where;
            if (model.enableOn(o.pin) != (!o.enabled || holds(o.enable, v))) return o.name + ".oe at" + where;
        }
        if (model.resetOn() != (g.reset && holds(*g.reset, v))) return "the reset row at" + where;
        if (model.presetOn() != (g.preset && holds(*g.preset, v))) return "the preset row at" + where;
        return "";
    });
}

// ---- the run ----

class Agreement : public SimCompileTest {
protected:
    Agreement() : SimCompileTest(KESTA3_PATH, "KestaProc", "kesta") {}

    // Designs of the part compiled, decoded and simulated.
    // Adds to bareOutputs the outputs drawn with an enable and no equation.
    void agree(const Part& part, int designs, Draw& d, Draw& nots, Draw& bare, Draw& reads, int& bareOutputs);

    // The vectors of one design with the levels the model gives, as the
    // ORDER statement and vector lines of a simulation input.
    std::string vectors(const Design& g, const Decoded& dec, const Part& part, Draw& d) {
        PartModel model(dec, part.enablePin, part.pinFeedback);
        bool registered = false;
        for (const Pin& o : g.outputs) registered = registered || o.reg;
        std::string si = "order: ";
        std::vector<std::string> names;
        if (g.hasClock) names.push_back("clk");
        if (g.hasEnablePin) names.push_back("!oe");
        for (const Pin& p : g.inputs) names.push_back(p.declared());
        for (const Pin& p : g.outputs) names.push_back(p.declared());
        for (size_t i = 0; i < names.size(); ++i) si += (i ? ", " : "") + names[i];
        si += ";\nvectors:\n";
        const int count = 14, preloadAt = registered ? 3 + d.below(8) : -1;
        for (int v = 0; v < count; ++v) {
            std::string line;
            if (v == preloadAt) {
                line = "P";
                if (g.hasEnablePin) line += " 0";
                for (size_t i = 0; i < g.inputs.size(); ++i) line += " 0";
                for (const Pin& o : g.outputs) {
                    if (!o.reg) {
                        line += " *";
                        continue;
                    }
                    const int level = d.below(2);
                    model.preload(o.pin, level);
                    line += level ? " 1" : " 0";
                }
                si += line + "\n";
                continue;
            }
            const bool clock = registered && v != preloadAt + 1 && !d.chance(3);
            if (g.hasClock) line = clock ? "C" : "0";
            if (g.hasEnablePin) {
                const int level = d.chance(4);
                model.setInput(part.enablePin, level);
                line += level ? " 1" : " 0";
            }
            for (const Pin& p : g.inputs) {
                const int level = d.below(2);
                model.setInput(p.pin, level);
                line += level ? " 1" : " 0";
            }
            model.step(clock);
            for (const Pin& o : g.outputs) line += std::string(" ") + model.pin(o.pin);
            si += line + "\n";
        }
        return si;
    }
};

TEST_F(Agreement, SimulatorAgreesWithTheDecodedPart) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    Draw d{20261216}, nots{20261217}, bare{20261218}, reads{20261219};
    int bareOutputs = 0;
    for (const Part& part : parts) {
        agree(part, 8, d, nots, bare, reads, bareOutputs);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(bareOutputs, 3) << "too few outputs with an enable and no equation drawn";
}

// Each mode of the GAL16V8 and GAL20V8, every other design compiled for
// the device that chooses the mode itself.
TEST_F(Agreement, SimulatorAgreesWithTheDecodedPartInEveryGalMode) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    Draw d{20261217}, nots{20261218}, bare{20261219}, reads{20261220};
    int bareOutputs = 0;
    for (const Part& part : galParts) {
        agree(part, 8, d, nots, bare, reads, bareOutputs);
        if (HasFatalFailure()) return;
    }
}

void Agreement::agree(const Part& part, int designs, Draw& d, Draw& nots, Draw& bare, Draw& reads,
                      int& bareOutputs) {
    for (int n = 0; n < designs; ++n) {
        const char* device = part.automatic && n % 2 ? part.automatic : part.device;
        const Design g = makeDesign(part, d, nots, bare, reads, device);
        SCOPED_TRACE(std::string(device) + " design " + std::to_string(n) + ":\n" + g.text);
        log.clear();
        ASSERT_TRUE(compileText(g.text, "ja")) << testing::PrintToString(log);
        // each bare output named by warning 36
        std::vector<std::string> bareWarnings, warned;
        for (const Pin& o : g.outputs)
            if (o.bare)
                bareWarnings.push_back("[0036vb] Please note: output enabled without an expression, the pin drives "
                                       "the level of an empty sum:  " + o.name + " (pin " + std::to_string(o.pin) + ")");
        for (const std::string& m : log)
            if (m.rfind("[0036vb]", 0) == 0) warned.push_back(m);
        bareOutputs += int(bareWarnings.size());
        std::sort(bareWarnings.begin(), bareWarnings.end());
        std::sort(warned.begin(), warned.end());
        EXPECT_EQ(warned, bareWarnings);
        // The automatic device came to the mode the design was drawn for.
        if (part.automatic) {
            EXPECT_NE(readFile(dir / "agree.jed").find("\nDevice          " + std::string(part.device) + " "),
                      std::string::npos);
        }
        const JedutilView view = jedutilView((dir / "agree.jed").string(), part.jedutilName);
        ASSERT_EQ(view.status, 0) << view.err;
        ASSERT_EQ(view.err, "");
        const Decoded dec = decode(view.out);
        ASSERT_EQ(dec.error, "") << view.out;
        for (const Pin& o : g.outputs) ASSERT_EQ(dec.cells.count(o.pin), 1u) << view.out;
        EXPECT_EQ(designDifference(g, dec, part), "") << jedutilEquations(view.out);
        const std::string si = SimCompileTest::header("agree", "AGR", "U1") + vectors(g, dec, part, d);
        EXPECT_EQ(simulateWith(si, "l", "&"), 0) << si << "\n" << jedutilEquations(view.out) << so();
        EXPECT_EQ(so().find("[00"), std::string::npos) << si << "\n" << jedutilEquations(view.out) << so();
        EXPECT_EQ(simLog, std::vector<std::string>{});
    }
}

}  // namespace
