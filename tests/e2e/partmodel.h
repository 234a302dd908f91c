// Seeded random designs on the bundled parts, each judged at every value of
// its inputs and registers against the part as jedutil decodes its JEDEC
// file (decoded_part.h). Shared by the tests that judge the compiler's
// outputs against the programmed part.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "decoded_part.h"
#include "jedutil.h"

namespace partmodel {

// The generator, jedutil's decode and the part's model, under the names
// these tests use.
using ::decode;
using ::Decoded;
using ::Draw;
using ::Literal;
using ::Macrocell;
using ::PartModel;
using ::Product;
using ::Sum;

struct Part {
    const char* device;
    const char* jedutilName;
    std::vector<int> inputs;    // pins the equations read as inputs
    std::vector<int> outputs;   // macrocell pins
    int clock;                  // the clock pin of the registers, 0 none
    int enablePin;              // the registers' active-low enable pin, 0 none
    bool registers, combinational, sharedRows;
    bool polarity;              // each macrocell chooses its output's polarity
    std::vector<int> noFeedback;   // outputs without an array column
    // A mode of a part of several modes: the device that chooses the mode
    // from the design, by which every other design is compiled. Its designs
    // have at least one register (a registered mode) or one enable (a mode
    // of enables), so that the automatic device comes to this mode.
    const char* automatic = nullptr;
    bool enables = true;        // combinational outputs may have enables
    // The register's column reads the level its pin shows (/Q behind the
    // inverting buffer, whichever polarity the XOR gives), and every
    // registered pin is high after power-up.
    bool pinFeedback = false;
};

// The GAL modes: simple (its outer macrocells read as inputs, no output
// read back), complex (a centre macrocell read as an input, enables, the
// outputs read back but those without a column) and registered (the clock
// and enable pins, registers beside combinational outputs with enables).
inline const Part galParts[] = {
    {"g16v8s", "GAL16V8", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 19}, {13, 14, 15, 16, 17, 18}, 0, 0, false, true, false,
     true, {13, 14, 15, 16, 17, 18}, "g16v8", false},
    {"g16v8ma", "GAL16V8", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15}, {12, 13, 14, 16, 17, 18, 19}, 0, 0, false, true,
     false, true, {12, 19}, "g16v8"},
    {"g16v8ms", "GAL16V8", {2, 3, 4, 5, 6, 7, 8, 9}, {12, 13, 14, 15, 16, 17, 18, 19}, 1, 11, true, true, false, true,
     {}, "g16v8", true, true},
    {"g20v8s", "GAL20V8", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 23, 15, 22}, {16, 17, 18, 19, 20, 21}, 0, 0,
     false, true, false, true, {16, 17, 18, 19, 20, 21}, "g20v8", false},
    {"g20v8ma", "GAL20V8", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 23, 18}, {15, 16, 17, 19, 20, 21, 22}, 0, 0,
     false, true, false, true, {15, 22}, "g20v8"},
    {"g20v8ms", "GAL20V8", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 23}, {15, 16, 17, 18, 19, 20, 21, 22}, 1, 13, true,
     true, false, true, {}, "g20v8", true, true},
};

inline const Part parts[] = {
    {"p16l8", "PAL16L8", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}, {12, 13, 14, 15, 16, 17, 18, 19}, 0, 0, false, true, false,
     false, {12, 19}},
    {"p16r8", "PAL16R8", {2, 3, 4, 5, 6, 7, 8, 9}, {12, 13, 14, 15, 16, 17, 18, 19}, 1, 11, true, false, false, false, {}},
    {"p22v10", "PAL22V10", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 1, 0, true,
     true, true, true, {}},
    {"g22v10", "GAL22V10", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 1, 0, true,
     true, true, true, {}},
};

// ---- the random design ----

// A product of the design: signal names, each maybe "!"-complemented.
using Term = std::vector<std::string>;

inline std::string textOf(const Term& t) {
    std::string out;
    for (const std::string& l : t) out += (out.empty() ? "" : " & ") + l;
    return out;
}

struct Pin {
    int pin = 0;
    std::string name;
    bool low = false;   // declared active low
    bool reg = false;
    bool enabled = false;   // has an enable equation
    bool bare = false;      // an enable equation but none of its own: the part drives the empty sum
    std::vector<Term> terms{};   // its equation (of its D input): a sum
    bool negated = false;      // under a NOT at the root
    Term enable{};
    std::string declared() const { return (low ? "!" : "") + name; }
};

struct Design {
    std::string text;
    std::vector<Pin> inputs, outputs;
    bool hasClock = false, hasEnablePin = false;
    std::optional<Term> reset, preset;   // the shared rows' equations
    std::string enableName = "oe";       // the registers' enable pin, as declared
    bool enableLow = true;
};

// A product of one to `most` distinct signals of the pool, each maybe complemented.
inline Term product(Draw& d, std::vector<std::string> pool, int most) {
    d.shuffle(pool);
    const int n = 1 + d.below(std::min<int>(most, int(pool.size())));
    Term t;
    for (int i = 0; i < n; ++i) t.push_back(std::string(d.chance(2) ? "!" : "") + pool[size_t(i)]);
    return t;
}

inline bool holds(const Term& t, const std::map<std::string, int>& v);

// Whether the sum holds at every value of the signals of the pool.
inline bool alwaysTrue(const std::vector<Term>& sum, const std::vector<std::string>& pool) {
    for (unsigned at = 0; at < (1u << pool.size()); ++at) {
        std::map<std::string, int> v;
        for (size_t k = 0; k < pool.size(); ++k) v[pool[k]] = (at >> k) & 1;
        if (std::none_of(sum.begin(), sum.end(), [&](const Term& t) { return holds(t, v); })) return false;
    }
    return true;
}

// The NOTs at the root come from a draw of their own (nots), and so do the
// combinational outputs that keep their enable and lose their equation
// (bare) and the output an enable may read besides its inputs (reads), so
// that the rest of each design is drawn as it was before them.
inline Design makeDesign(const Part& part, Draw& d, Draw& nots, Draw& bare, Draw& reads, const char* device) {
    Design g;
    g.hasClock = part.clock != 0;
    g.hasEnablePin = part.enablePin != 0;
    std::vector<int> ins = part.inputs, outs = part.outputs;
    d.shuffle(ins);
    d.shuffle(outs);
    ins.resize(size_t(3 + d.below(3)));
    outs.resize(size_t(2 + d.below(3)));
    std::vector<std::string> inputNames;
    for (int p : ins) {
        g.inputs.push_back(Pin{p, "x" + std::to_string(p), d.chance(3)});
        inputNames.push_back(g.inputs.back().name);
    }
    for (int p : outs) {
        Pin o{p, "y" + std::to_string(p), d.chance(2)};
        o.reg = part.registers && (!part.combinational || d.chance(2));
        o.enabled = part.enables && (!o.reg || part.enablePin == 0) && d.chance(3);
        o.bare = o.enabled && !o.reg && bare.chance(2);
        g.outputs.push_back(o);
    }
    // What brings the automatic device to the part's mode.
    if (part.automatic) {
        const auto has = [&](bool Pin::*what) {
            return std::any_of(g.outputs.begin(), g.outputs.end(), [&](const Pin& o) { return o.*what; });
        };
        if (part.registers && !has(&Pin::reg)) {
            g.outputs[0].reg = true;
            g.outputs[0].enabled = g.outputs[0].enabled && part.enablePin == 0;
            g.outputs[0].bare = false;  // a register has its equation
        }
        if (!part.registers && part.enables && !has(&Pin::enabled)) g.outputs[0].enabled = true;
    }
    std::ostringstream text;
    text << "Name agree; Partno AGR; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn;\n"
            "Assembly Test board; Location U1;\n"
         << "Device " << device << ";\n";
    if (g.hasClock) text << "pin " << part.clock << " = clk;\n";
    if (g.hasEnablePin) text << "pin " << part.enablePin << " = !oe;\n";
    for (const Pin& p : g.inputs) text << "pin " << p.pin << " = " << p.declared() << ";\n";
    for (const Pin& p : g.outputs) text << "pin " << p.pin << " = " << p.declared() << ";\n";
    // Registers read any register; a combinational output reads the ones
    // before it that always drive their pin and have a column.
    std::vector<std::string> registers;
    for (const Pin& p : g.outputs)
        if (p.reg) registers.push_back(p.name);
    std::vector<std::string> earlier;
    for (Pin& o : g.outputs) {
        std::vector<std::string> pool = inputNames;
        pool.insert(pool.end(), registers.begin(), registers.end());
        pool.insert(pool.end(), earlier.begin(), earlier.end());
        // jedutil prints a sum row that is always true as no term at all, so
        // a sum that is always true is drawn again.
        do {
            o.terms.clear();
            const int terms = 1 + d.below(3);
            for (int t = 0; t < terms; ++t) o.terms.push_back(product(d, pool, 3));
        } while (alwaysTrue(o.terms, pool));
        o.negated = nots.chance(3);
        if (o.bare) {
            o.terms.clear();
            o.negated = false;
        } else {
            text << o.name << (o.reg ? ".d" : "") << " = " << (o.negated ? "!(" : "");
            for (const Term& t : o.terms) text << (&t == &o.terms[0] ? "" : " # ") << textOf(t);
            text << (o.negated ? ")" : "") << ";\n";
        }
        if (o.enabled) {
            o.enable = product(d, inputNames, 2);
            // An enable that reads an earlier output sees the value it
            // takes in the same vector.
            if (!earlier.empty() && !reads.chance(3))
                o.enable.push_back(std::string(reads.chance(2) ? "!" : "") +
                                   earlier[size_t(reads.below(int(earlier.size())))]);
            text << o.name << ".oe = " << textOf(o.enable) << ";\n";
        }
        const bool column = std::find(part.noFeedback.begin(), part.noFeedback.end(), o.pin) == part.noFeedback.end();
        if (!o.reg && !o.enabled && column) earlier.push_back(o.name);
    }
    // The shared rows, each written through one register of the design.
    if (part.sharedRows && !registers.empty()) {
        for (auto [row, ext] : {std::pair{&g.reset, ".ar = "}, {&g.preset, ".sp = "}}) {
            if (d.chance(3)) continue;
            const std::string& through = registers[size_t(d.below(int(registers.size())))];
            *row = product(d, inputNames, 2);
            text << through << ext << textOf(**row) << ";\n";
        }
    }
    g.text = text.str();
    return g;
}

// ---- the decoded part against the design ----

// A value of the design's signals (true: the signal is asserted).
using Values = std::map<std::string, int>;

inline bool holds(const Term& t, const Values& v) {
    for (const std::string& l : t)
        if (v.at(l[0] == '!' ? l.substr(1) : l) == (l[0] == '!')) return false;
    return true;
}

inline bool anyHolds(const std::vector<Term>& sum, const Values& v) {
    return std::any_of(sum.begin(), sum.end(), [&](const Term& t) { return holds(t, v); });
}

// Every value of the design's inputs and registers in turn: the model of
// the part with the inputs at their levels and the registers preloaded,
// its sums settled, the signals' values (true: asserted) and a text that
// names them; each is given to fn, whose first non-empty answer is the
// answer.
template <typename Fn>
std::string forEachValue(const Design& g, const Decoded& dec, const Part& part, Fn fn) {
    std::vector<const Pin*> free;
    for (const Pin& p : g.inputs) free.push_back(&p);
    for (const Pin& o : g.outputs)
        if (o.reg) free.push_back(&o);
    for (unsigned at = 0; at < (1u << free.size()); ++at) {
        PartModel model(dec, 0, part.pinFeedback);
        Values v;
        std::string where;
        for (size_t k = 0; k < free.size(); ++k) {
            const Pin& p = *free[k];
            const int value = (at >> k) & 1, level = value ^ p.low;
            v[p.name] = value;
            if (p.reg)
                model.preload(p.pin, level);
            else
                model.setInput(p.pin, level);
            where += " " + p.name + "=" + std::to_string(value);
        }
        model.settleSums();
        if (std::string d = fn(model, v, where); !d.empty()) return d;
    }
    return "";
}

// ---- tables of designs ----

// Every part of the random designs, the GAL modes after the others.
inline std::vector<const Part*> allParts() {
    std::vector<const Part*> all;
    for (const Part& p : parts) all.push_back(&p);
    for (const Part& p : galParts) all.push_back(&p);
    return all;
}

// The part of that device (a GAL mode by its own name).
inline const Part& partNamed(const std::string& device) {
    for (const Part* p : allParts())
        if (device == p->device) return *p;
    return parts[0];
}

// Designs of each part drawn in turn, every other design of a GAL mode
// through the device that chooses the mode.
inline std::vector<Design> randomDesigns(int perPart, Draw& d, Draw& nots, Draw& bare, Draw& reads,
                                         std::vector<const Part*>& drawnFor) {
    std::vector<Design> out;
    for (const Part* p : allParts())
        for (int n = 0; n < perPart; ++n) {
            out.push_back(makeDesign(*p, d, nots, bare, reads, p->automatic && n % 2 ? p->automatic : p->device));
            drawnFor.push_back(p);
        }
    return out;
}

// A design written by hand: its device, its statements, its pins, and the
// registers' enable pin as declared.
inline Design handDesign(const std::string& device, const std::string& statements, std::vector<Pin> inputs,
                         std::vector<Pin> outputs, const std::string& enable = "", bool enableLow = false,
                         bool clock = false) {
    Design g;
    g.text = "Name t; Partno T; Revision 01; Date 12/18/26; Designer Vorn; Company Vorn;\n"
             "Assembly Test board; Location U1;\nDevice " + device + ";\n" + statements + "\n";
    g.inputs = std::move(inputs);
    g.outputs = std::move(outputs);
    g.hasEnablePin = !enable.empty();
    g.enableName = enable;
    g.enableLow = enableLow;
    g.hasClock = clock;
    return g;
}

// The design's text with every output minimized at the level.
inline std::string atLevel(const Design& g, int level) {
    std::string text = g.text;
    for (const Pin& o : g.outputs)
        text += "MIN " + o.name + (o.reg ? ".d" : "") + " = " + std::to_string(level) + ";\n";
    return text;
}

// The name of the design's JEDEC file: its Name.
inline std::string jedecName(const std::string& text) { return text.substr(5, text.find(';') - 5) + ".jed"; }

// The design's JEDEC file in the directory as jedutil decodes it, with a
// macrocell for every output of the design; what went wrong, or "".
inline std::string decodeJedec(const std::filesystem::path& dir, const Design& g, const Part& part, Decoded& dec,
                               std::string& view) {
    const JedutilView v = jedutilView((dir / jedecName(g.text)).string(), part.jedutilName);
    view = v.out;
    if (v.status != 0) return "jedutil: " + v.err;
    dec = decode(v.out);
    if (!dec.error.empty()) return dec.error;
    for (const Pin& o : g.outputs)
        if (!dec.cells.count(o.pin)) return "no macrocell " + std::to_string(o.pin);
    return "";
}

}  // namespace partmodel
