// A JEDEC file of a 22V10 or of a GAL16V8/GAL20V8 as jedutil decodes it,
// read back into macrocells and run: the decode's equations parsed into
// sums of literals, and a small model of the part that evaluates them on
// pin levels, register values and preloads. With the small deterministic
// generator that the random designs judged this way are drawn with.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A small deterministic generator (the standard distributions differ
// between libraries).
struct Draw {
    uint32_t state;
    int below(int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % uint32_t(n));
    }
    bool chance(int in) { return below(in) == 0; }
    template <typename T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(below(int(i)))]);
    }
};

struct Literal {
    char kind = 'i';   // 'i' input pin, 'o' output pin, 'r' register feedback, 'v' vcc, 'E' the enable pin
    int pin = 0;
    bool complement = false;
};
using Product = std::vector<Literal>;
using Sum = std::vector<Product>;   // no products: never true

struct Macrocell {
    bool registered = false, activeLow = false;
    Sum sum, enable;
};

struct Decoded {
    std::map<int, Macrocell> cells;
    Sum reset, preset;
    std::string error;   // what could not be read
};

inline Literal literalOf(std::string w, std::string& error) {
    Literal l;
    if (!w.empty() && w[0] == '/') {
        l.complement = true;
        w.erase(0, 1);
    }
    if (w == "vcc") {
        l.kind = 'v';
    } else if (w == "OE") {
        l.kind = 'E';
    } else if (w.size() > 2 && w.compare(0, 2, "rf") == 0) {
        l.kind = 'r';
        l.pin = std::stoi(w.substr(2));
    } else if (w.size() > 1 && (w[0] == 'i' || w[0] == 'o') && std::isdigit(static_cast<unsigned char>(w[1]))) {
        l.kind = w[0];
        l.pin = std::stoi(w.substr(1));
    } else {
        error += "literal " + w + "; ";
    }
    return l;
}

inline Sum sumOf(const std::string& text, std::string& error) {
    Sum s;
    std::istringstream words(text);
    Product p;
    for (std::string w; words >> w;) {
        if (w == "&") continue;
        if (w == "+") {
            s.push_back(p);
            p.clear();
            continue;
        }
        p.push_back(literalOf(w, error));
    }
    if (!p.empty()) s.push_back(p);
    return s;
}

// The statements of the decode: an equation and its continuation lines,
// and the terms under the reset and preset headings.
inline Decoded decode(const std::string& view) {
    Decoded dec;
    const size_t at = view.find("Equations:");
    if (at == std::string::npos) {
        dec.error = "no equations";
        return dec;
    }
    std::vector<std::string> statements;
    std::istringstream lines(view.substr(at + 10));
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \r") == std::string::npos) continue;
        if (line[0] == ' ' && !statements.empty())
            statements.back() += " " + line;
        else
            statements.push_back(line);
    }
    Sum* heading = nullptr;
    for (const std::string& st : statements) {
        if (st.rfind("Synchronous Preset:", 0) == 0) {
            heading = &dec.preset;
            continue;
        }
        if (st.rfind("Asynchronous Reset:", 0) == 0) {
            heading = &dec.reset;
            continue;
        }
        if (heading) {
            for (const Product& p : sumOf(st, dec.error)) heading->push_back(p);
            continue;
        }
        const size_t eq = st.find('=');
        if (eq == std::string::npos) {
            dec.error += "statement " + st + "; ";
            continue;
        }
        std::string lhs = st.substr(0, eq);
        const bool registered = !lhs.empty() && lhs.back() == ':';
        if (registered) lhs.pop_back();
        while (!lhs.empty() && lhs.back() == ' ') lhs.pop_back();
        const std::string rhs = st.substr(eq + 1);
        const bool enable = lhs.size() > 3 && lhs.compare(lhs.size() - 3, 3, ".oe") == 0;
        if (enable) lhs.erase(lhs.size() - 3);
        const bool low = !lhs.empty() && lhs[0] == '/';
        if (low) lhs.erase(0, 1);
        const Literal name = literalOf(lhs, dec.error);
        Macrocell& m = dec.cells[name.pin];
        if (enable) {
            m.enable = sumOf(rhs, dec.error);
        } else {
            m.registered = registered;
            m.activeLow = low;
            m.sum = sumOf(rhs, dec.error);
        }
    }
    return dec;
}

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
