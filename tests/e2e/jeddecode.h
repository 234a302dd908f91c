// The equations of a jedutil decode (`jedutil -view`) read back: each
// macrocell's sum of products over the pins, whether it is a register and
// whether its output is inverted, its enable sum, and the shared reset and
// preset rows, for a test to evaluate against the function it expects.
#pragma once

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
