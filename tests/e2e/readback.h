// The equations of the documentation file and of the PALASM file read back
// as sums over the design's signals, and judged against the part as jedutil
// decodes its JEDEC file: every output of the design, at every level of
// its inputs and every value of its registers, must be the function the
// part gives its pin through the pin's declared polarity.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "partmodel.h"

namespace readback {

using namespace partmodel;

// One equation as a file states it: the target named in its complement or
// not, and the sum of its products ("!x" a complemented signal, "1" and "0"
// the constants).
struct Equation {
    bool complement = false;
    std::vector<Term> sum;
};
// By target: "y", "y.d" for a register's input, "y.oe" for an enable.
using Equations = std::map<std::string, Equation>;

inline std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// A sum of products: products split at `orSep`, literals at `andSep`, a
// complement written with `notMark`.
inline std::vector<Term> sumOf(const std::string& text, char orSep, char andSep, char notMark) {
    std::vector<Term> sum;
    std::istringstream terms(text);
    for (std::string product; std::getline(terms, product, orSep);) {
        Term t;
        std::istringstream literals(product);
        for (std::string l; std::getline(literals, l, andSep);) {
            l = trim(l);
            if (l.empty()) continue;
            if (l[0] == notMark) l = "!" + trim(l.substr(1));
            if (l == "VCC") l = "1";
            if (l == "GND") l = "0";
            t.push_back(l);
        }
        if (!t.empty()) sum.push_back(t);
    }
    return sum;
}

inline std::string withoutCr(std::string s) {
    std::erase(s, '\r');
    return s;
}

// The doc file's "Expanded Product Terms": "target =>", the products
// joined by '&' under it, one a line after "#", up to a blank line.
inline Equations docEquations(const std::string& doc) {
    Equations out;
    const std::string text = withoutCr(doc);
    const size_t from = text.find("Expanded Product Terms"), to = text.find('\f', from);
    if (from == std::string::npos) return out;
    std::istringstream lines(text.substr(from, to - from));
    std::string line, target, body;
    auto finish = [&] {
        if (target.empty()) return;
        Equation e;
        e.complement = target[0] == '!';
        out[trim(target.substr(e.complement ? 1 : 0))] = {e.complement, sumOf(body, '#', '&', '!')};
        target.clear();
        body.clear();
    };
    while (std::getline(lines, line)) {
        if (const size_t arrow = line.find(" =>"); arrow != std::string::npos) {
            finish();
            target = trim(line.substr(0, arrow));
        } else if (trim(line).empty()) {
            finish();
        } else if (!target.empty()) {
            body += " " + line;
        }
    }
    finish();
    return out;
}

// The PALASM file's EQUATIONS: "target = sum" and "target := sum" (a
// register), a statement going on over the lines that begin with a blank;
// ".TRST" the enable, '/' a complement, '*' and '+' the operators.
inline Equations palasmEquations(const std::string& pds) {
    Equations out;
    const std::string text = withoutCr(pds);
    const size_t from = text.find("\nEQUATIONS\n");
    if (from == std::string::npos) return out;
    std::vector<std::string> statements;
    std::istringstream lines(text.substr(from + 11));
    for (std::string line; std::getline(lines, line);) {
        if (trim(line).empty()) continue;
        if (line[0] == ' ' && !statements.empty())
            statements.back() += " " + line;
        else
            statements.push_back(line);
    }
    for (const std::string& st : statements) {
        const size_t eq = st.find('=');
        if (eq == std::string::npos) continue;
        std::string lhs = trim(st.substr(0, eq));
        const bool registered = !lhs.empty() && lhs.back() == ':';
        if (registered) lhs = trim(lhs.substr(0, lhs.size() - 1));
        Equation e;
        e.complement = !lhs.empty() && lhs[0] == '/';
        if (e.complement) lhs.erase(0, 1);
        if (const size_t dot = lhs.find(".TRST"); dot != std::string::npos) lhs = lhs.substr(0, dot) + ".oe";
        if (lhs.find('.') != std::string::npos && lhs.find(".oe") == std::string::npos) continue;  // clocks, set, reset
        if (registered) lhs += ".d";
        e.sum = sumOf(st.substr(eq + 1), '+', '*', '/');
        out[lhs] = e;
    }
    return out;
}

// The equation's value; -1 when it reads a name the values lack.
inline int value(const Equation& e, const Values& v) {
    bool any = false;
    for (const Term& t : e.sum) {
        bool all = true;
        for (const std::string& l : t) {
            const bool complement = l[0] == '!';
            const std::string name = complement ? l.substr(1) : l;
            const int x = name == "1" ? 1 : name == "0" ? 0 : v.count(name) ? v.at(name) : -1;
            if (x < 0) return -1;
            all = all && (x != complement);
        }
        any = any || all;
    }
    return any != e.complement;
}

// The first output whose equation is not the part's function, or "": the
// level the part's sum gives the pin (a combinational pin now, a register
// after the clock), through the pin's declared polarity, is the value of
// the file's equation for it; an enable the file states is the part's; the
// registers' enable pin, when the design has one and the file states it,
// enables them while it is low.
inline std::string difference(const Design& g, const Decoded& dec, const Part& part, const Equations& eqs,
                              bool enablePinStated) {
    auto outputs = [&](PartModel& model, Values& v, const std::string& where) -> std::string {
        for (const Pin& o : g.outputs) {
            if (o.bare) continue;
            const int signal = model.sumLevel(o.pin) ^ o.low;
            if (!o.reg) v[o.name] = signal;
            const std::string target = o.name + (o.reg ? ".d" : "");
            const auto eq = eqs.find(target);
            if (eq == eqs.end()) return target + ": no equation";
            if (value(eq->second, v) != signal) return target + " at" + where;
            if (const auto oe = eqs.find(o.name + ".oe"); oe != eqs.end() && !(o.reg && g.hasEnablePin) &&
                                                          value(oe->second, v) != model.enableOn(o.pin))
                return o.name + ".oe at" + where;
        }
        return "";
    };
    if (std::string found = forEachValue(g, dec, part, outputs); !found.empty()) return found;
    // The enable pin of the registers, at both its levels.
    for (const Pin& o : g.outputs) {
        if (!o.reg || !g.hasEnablePin || !enablePinStated) continue;
        const auto oe = eqs.find(o.name + ".oe");
        if (oe == eqs.end()) return o.name + ".oe: no equation";
        for (int level : {0, 1}) {
            Values v;
            v[g.enableName] = level ^ g.enableLow;
            if (value(oe->second, v) != (level == 0))
                return o.name + ".oe with pin " + std::to_string(part.enablePin) + " at " + std::to_string(level);
        }
    }
    return "";
}

}  // namespace readback
