// A JEDEC file of a 22V10 or of a GAL16V8/GAL20V8 as jedutil decodes it
// (jeddecode.h) run: a small model of the part that evaluates the decoded
// equations on pin levels, register values and preloads; with the seeded
// generator (draw.h) that the random designs judged this way are drawn with.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "draw.h"
#include "jeddecode.h"

// The part running the decoded equations, on pin levels: a register holds
// Q, which the sum of its rows loads at the clock's rising edge; its pin
// shows Q (active high) or /Q, and its array column reads /Q whatever the
// enable does. A combinational pin shows the sum or its complement, and its
// column reads the pin. On the 22V10 the reset row clears every register
// while it is true and the preset row sets every one at the clock.
class PartModel {
public:
    PartModel(const Decoded& dec, int enablePin, bool pinFeedback)
        : dec_(dec), enablePin_(enablePin), pinFeedback_(pinFeedback) {
        // The registers power up cleared; where the pin shows /Q, every
        // registered pin is high.
        for (const auto& [pin, m] : dec.cells)
            if (m.registered) q_[pin] = pinFeedback && !m.activeLow ? 1 : 0;
    }
    void setInput(int pin, int level) { in_[pin] = level; }
    // A preload: the pin of a register shows the level written.
    void preload(int pin, int level) { q_[pin] = dec_.cells.at(pin).activeLow ? !level : level; }
    void step(bool clock) {
        settle();
        if (clock) {
            std::map<int, int> next;
            for (auto& [pin, q] : q_) next[pin] = any(dec_.preset) ? 1 : any(dec_.cells.at(pin).sum);
            q_ = next;
            settle();
        }
    }
    // The pin's level: 'H', 'L' or 'Z'.
    char pin(int p) const {
        const Macrocell& m = dec_.cells.at(p);
        if (!enabled(m)) return 'Z';
        const int v = m.registered ? q_.at(p) : sum_.count(p) ? sum_.at(p) : 0;
        return (m.activeLow ? !v : v) ? 'H' : 'L';
    }

    // The equations alone, on the inputs and registers as they stand: the
    // combinational sums settled without the reset row; the level a pin's
    // sum gives it, now or (a register) after the clock without the preset
    // row; whether its enable and the shared rows are true.
    void settleSums() { settle(false); }
    int sumLevel(int p) const {
        const Macrocell& m = dec_.cells.at(p);
        const int v = m.registered ? any(m.sum) : sum_.at(p);
        return m.activeLow ? !v : v;
    }
    bool enableOn(int p) const { return enabled(dec_.cells.at(p)); }
    bool resetOn() const { return any(dec_.reset); }
    bool presetOn() const { return any(dec_.preset); }

private:
    void settle(bool resetRow = true) {
        for (size_t pass = 0; pass <= dec_.cells.size(); ++pass) {
            if (resetRow && any(dec_.reset))
                for (auto& [pin, q] : q_) q = 0;
            for (const auto& [pin, m] : dec_.cells)
                if (!m.registered) sum_[pin] = any(m.sum);
        }
    }
    bool enabled(const Macrocell& m) const { return m.registered && enablePin_ ? in_.at(enablePin_) == 0 : any(m.enable); }
    int literal(const Literal& l) const {
        int v = 0;
        switch (l.kind) {
        case 'v': v = 1; break;
        case 'E': v = 1; break;
        case 'r': v = pinFeedback_ && !dec_.cells.at(l.pin).activeLow ? q_.at(l.pin) : !q_.at(l.pin); break;
        case 'o': v = pin(l.pin) == 'H'; break;
        default: v = in_.count(l.pin) ? in_.at(l.pin) : 0; break;
        }
        return l.complement ? !v : v;
    }
    bool any(const Sum& s) const {
        for (const Product& p : s) {
            bool all = true;
            for (const Literal& l : p) all = all && literal(l);
            if (all) return true;
        }
        return false;
    }

    const Decoded& dec_;
    int enablePin_;
    bool pinFeedback_;
    std::map<int, int> in_, q_, sum_;
};
