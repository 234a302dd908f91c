// The design language against its page: seeded random small designs over
// match lists (values with don't-care digits in each base, ranges, lists of
// both, in any order, on positional and indexed lists and on FIELDs with
// `!` members), list:op, comparisons, TABLE, SEQUENCE and SEQUENCED,
// FUNCTION (nested, several parameters), intermediates, vector equations,
// APPEND, DEMORGAN and MIN, and outputs and registers read back. Each
// design's meaning is worked out here from the rules of docs/language.md
// (never from pass A's code), and the design is compiled for the g22v10,
// p22v10, g16v8 and g20v8; jedutil decodes each JEDEC file and the decoded
// equations must give that meaning at every input and register value.
//
// VORN_LANGUAGE_SEED sets the seed (fixed by default, printed by every run),
// VORN_LANGUAGE_DESIGNS the number of designs, and VORN_LANGUAGE_LEAVE_OUT a
// comma-separated list of constructs the designs leave out (the names in
// `constructs` below), so that a fault can be seen apart from the rest.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "decoded_part.h"
#include "jedutil.h"

namespace {

// ---- what a run draws ----

// Every construct a design may leave out. The first four are single
// shapes of the wider constructs below them.
const std::map<std::string, const char*> constructs = {
    {"list-after-range", "an entry after a range in a match list or TABLE row"},
    {"append-xor", "an APPEND whose old or new expression is an exclusive OR at its root"},
    {"demorgan-read", "DEMORGAN level 2 on a register that an equation reads"},
    {"demorgan-twice", "two DEMORGAN statements on one signal"},
    {"match", "list:value and list:[...]"},
    {"list-op", "list:&, list:#, list:$"},
    {"compare", "=="},
    {"function", "FUNCTION and its calls"},
    {"intermediate", "equations of names without a pin"},
    {"vector", "equations of lists"},
    {"append", "APPEND"},
    {"table", "TABLE"},
    {"sequence", "SEQUENCE and SEQUENCED"},
    {"demorgan", "DEMORGAN"},
    {"min", "MIN"},
    {"read-back", "outputs and registers read by equations"},
    {"register", "registered outputs"},
};

struct Settings {
    uint32_t seed = 20261218;
    int designs = 240;
    std::set<std::string> leftOut;
    std::string error;  // an unknown construct
};

const Settings& settings() {
    static const Settings s = [] {
        Settings s;
        if (const char* v = std::getenv("VORN_LANGUAGE_SEED"); v && *v) s.seed = uint32_t(std::strtoul(v, nullptr, 0));
        if (const char* v = std::getenv("VORN_LANGUAGE_DESIGNS"); v && *v) s.designs = std::max(1, std::atoi(v));
        if (const char* v = std::getenv("VORN_LANGUAGE_LEAVE_OUT")) {
            std::istringstream names(v);
            for (std::string n; std::getline(names, n, ',');) {
                if (n.empty()) continue;
                if (!constructs.count(n))
                    s.error += "unknown construct " + n + " (known: every name of `constructs`); ";
                s.leftOut.insert(n);
            }
        }
        return s;
    }();
    return s;
}

bool drawn(const std::string& construct) { return settings().leftOut.count(construct) == 0; }

// ---- the meaning of an expression ----

// The index of an indexed name (the digits it ends in), or -1.
int indexOf(const std::string& name) {
    size_t p = name.size();
    while (p > 0 && std::isdigit(static_cast<unsigned char>(name[p - 1]))) --p;
    if (p == name.size() || p == 0) return -1;
    return std::stoi(name.substr(p));
}

struct Member {
    std::string name;
    bool neg = false;
};
using List = std::vector<Member>;

bool allIndexed(const List& l) {
    return std::all_of(l.begin(), l.end(), [](const Member& m) { return indexOf(m.name) >= 0; });
}

// The bit of a value that member i of the list is compared with: its index
// when every member is an indexed name, else its place from the end.
int positionOf(const List& l, size_t i) { return allIndexed(l) ? indexOf(l[i].name) : int(l.size() - 1 - i); }

// An item of a match list or TABLE row: a value whose cleared care bits
// are don't-cares, a value of don't-cares only (never true), or a range.
struct Item {
    enum Kind { Value, Never, Range } kind = Value;
    uint32_t value = 0, care = 0, lo = 0, hi = 0;
};

struct Expr;
using E = std::shared_ptr<const Expr>;

struct Expr {
    enum Kind { Name, Const, Not, And, Or, Xor, Match, ListOp, Cmp, Call, StateIs } kind = Name;
    std::string name;     // Name, Call (the function)
    char op = 0;          // ListOp
    int bit = 0;          // Const; StateIs: the state
    std::vector<E> args;  // operands, arguments; Cmp: the bits of each side, left then right
    List list;            // Match, ListOp, StateIs
    std::vector<Item> items;
    // The text and how loosely it binds: 0 an operand, 1 ==, 2 &, 3 #, 4 $.
    std::string text;
    int prec = 0;
};

struct Function {
    std::string name;
    std::vector<std::string> params;
    E body;
};

// A signal of the design and what gives it its value.
struct Signal {
    enum Kind { Input, Output, Register, Intermediate } kind = Input;
    std::string name;
    bool low = false;      // declared active low
    std::vector<E> sum{};  // an output's or intermediate's equation, a register's D input: their OR
};

// Values over every free value at once: bit `at` of the set is the value
// where the k-th free signal is bit k of `at`.
using Bits = std::vector<uint64_t>;

class Meaning {
public:
    // free: the inputs and registers, whose values (a register's present
    // state) are the free values.
    Meaning(const std::map<std::string, Signal>& signals, const std::map<std::string, Function>& functions,
            const std::vector<std::string>& free)
        : signals_(signals), functions_(functions), states_(1u << free.size()) {
        for (size_t k = 0; k < free.size(); ++k) {
            Bits b = none();
            for (uint32_t at = 0; at < states_; ++at)
                if ((at >> k) & 1) b[at / 64] |= uint64_t(1) << (at % 64);
            memo_[free[k]] = b;
        }
    }
    // An output's value, or a register's D input, at each free value.
    std::vector<int> table(const std::string& name) {
        const Signal& s = signals_.at(name);
        const Bits b = s.kind == Signal::Register ? sum(s.sum, {}) : value(name);
        std::vector<int> t;
        for (uint32_t at = 0; at < states_; ++at) t.push_back(int((b[at / 64] >> (at % 64)) & 1));
        return t;
    }

private:
    using Frame = std::map<std::string, Bits>;
    Bits none() const { return Bits((states_ + 63) / 64, 0); }
    Bits all() const {
        Bits b = none();
        for (uint32_t at = 0; at < states_; ++at) b[at / 64] |= uint64_t(1) << (at % 64);
        return b;
    }
    static Bits invert(Bits b, const Bits& mask) {
        for (size_t i = 0; i < b.size(); ++i) b[i] = ~b[i] & mask[i];
        return b;
    }
    static void andWith(Bits& a, const Bits& b) {
        for (size_t i = 0; i < a.size(); ++i) a[i] &= b[i];
    }
    static void orWith(Bits& a, const Bits& b) {
        for (size_t i = 0; i < a.size(); ++i) a[i] |= b[i];
    }
    static void xorWith(Bits& a, const Bits& b) {
        for (size_t i = 0; i < a.size(); ++i) a[i] ^= b[i];
    }
    // An input's or register's value, or an output's or intermediate's
    // equation: the OR of its expressions.
    const Bits& value(const std::string& name) {
        if (auto m = memo_.find(name); m != memo_.end()) return m->second;
        const Bits v = sum(signals_.at(name).sum, {});
        return memo_[name] = v;
    }
    Bits sum(const std::vector<E>& s, const Frame& f) {
        Bits b = none();
        for (const E& e : s) orWith(b, eval(*e, f));
        return b;
    }
    Bits name(const std::string& n, const Frame& f) {
        if (auto p = f.find(n); p != f.end()) return p->second;
        return value(n);
    }
    std::vector<Bits> bits(const List& l, const Frame& f) {
        std::vector<Bits> b;
        for (const Member& m : l) b.push_back(m.neg ? invert(name(m.name, f), all()) : name(m.name, f));
        return b;
    }
    Bits eval(const Expr& e, const Frame& f) {
        switch (e.kind) {
            case Expr::Name:
                return name(e.name, f);
            case Expr::Const:
                return e.bit ? all() : none();
            case Expr::Not:
                return invert(eval(*e.args[0], f), all());
            case Expr::And: {
                Bits b = all();
                for (const E& a : e.args) andWith(b, eval(*a, f));
                return b;
            }
            case Expr::Or: {
                Bits b = none();
                for (const E& a : e.args) orWith(b, eval(*a, f));
                return b;
            }
            case Expr::Xor: {
                Bits b = none();
                for (const E& a : e.args) xorWith(b, eval(*a, f));
                return b;
            }
            case Expr::ListOp: {
                const std::vector<Bits> m = bits(e.list, f);
                Bits b = e.op == '&' ? all() : none();
                for (const Bits& x : m) e.op == '&' ? andWith(b, x) : e.op == '#' ? orWith(b, x) : xorWith(b, x);
                return b;
            }
            case Expr::Match: {
                const std::vector<Bits> m = bits(e.list, f);
                Bits b = none();
                for (const Item& it : e.items) orWith(b, matches(e.list, m, it));
                return b;
            }
            case Expr::Cmp: {
                // every pair equal
                const size_t n = e.args.size() / 2;
                Bits b = all();
                for (size_t i = 0; i < n; ++i) {
                    Bits x = eval(*e.args[i], f);
                    xorWith(x, eval(*e.args[n + i], f));
                    andWith(b, invert(x, all()));
                }
                return b;
            }
            case Expr::Call: {
                const Function& fn = functions_.at(e.name);
                Frame inner;
                for (size_t i = 0; i < fn.params.size(); ++i) inner[fn.params[i]] = eval(*e.args[i], f);
                return eval(*fn.body, inner);
            }
            case Expr::StateIs: {
                // the state bits read as a number, the first bit most significant
                const std::vector<Bits> m = bits(e.list, f);
                Bits b = all();
                for (size_t i = 0; i < m.size(); ++i)
                    andWith(b, (e.bit >> (m.size() - 1 - i)) & 1 ? m[i] : invert(m[i], all()));
                return b;
            }
        }
        return none();
    }
    // A value matches where every member whose bit it cares for holds that
    // bit; a range where some value of it has the members' bits.
    Bits matches(const List& l, const std::vector<Bits>& m, const Item& it) {
        const auto holds = [&](uint32_t v, uint32_t care) {
            Bits b = all();
            for (size_t i = 0; i < l.size(); ++i) {
                const int p = positionOf(l, i);
                if ((care >> p) & 1) andWith(b, (v >> p) & 1 ? m[i] : invert(m[i], all()));
            }
            return b;
        };
        if (it.kind == Item::Never) return none();
        if (it.kind == Item::Value) return holds(it.value, it.care);
        Bits b = none();
        for (uint32_t v = it.lo; v <= it.hi; ++v) orWith(b, holds(v, ~0u));
        return b;
    }

    const std::map<std::string, Signal>& signals_;
    const std::map<std::string, Function>& functions_;
    uint32_t states_;
    std::map<std::string, Bits> memo_;
};

// ---- building expressions and their text ----

E make(Expr e) { return std::make_shared<const Expr>(std::move(e)); }

E nameE(const std::string& n) {
    Expr e;
    e.kind = Expr::Name;
    e.name = e.text = n;
    return make(e);
}
E constE(int bit) {
    Expr e;
    e.kind = Expr::Const;
    e.bit = bit;
    e.text = bit ? "'b'1" : "'b'0";
    return make(e);
}
E notE(const E& a) {
    Expr e;
    e.kind = Expr::Not;
    e.args = {a};
    e.text = a->kind == Expr::Name ? "!" + a->text : "!(" + a->text + ")";
    return make(e);
}
// An operand's text within an operator that binds as loosely as prec.
std::string operand(const E& a, int prec) { return a->prec > prec ? "(" + a->text + ")" : a->text; }
E opE(Expr::Kind kind, const std::vector<E>& args) {
    static const std::map<Expr::Kind, std::pair<const char*, int>> ops = {
        {Expr::And, {" & ", 2}}, {Expr::Or, {" # ", 3}}, {Expr::Xor, {" $ ", 4}}};
    Expr e;
    e.kind = kind;
    e.args = args;
    e.prec = ops.at(kind).second;
    for (const E& a : args) e.text += (e.text.empty() ? "" : ops.at(kind).first) + operand(a, e.prec);
    return make(e);
}
E groupE(const E& a) {
    Expr e = *a;
    e.text = "(" + a->text + ")";
    e.prec = 0;
    return make(e);
}

std::string memberText(const Member& m) { return (m.neg ? "!" : "") + m.name; }

// A list written in brackets, members with consecutive indices (without a
// NOT) sometimes as a range.
std::string listText(const List& l, Draw& d) {
    std::string t = "[";
    for (size_t i = 0; i < l.size();) {
        size_t j = i;
        const int at = indexOf(l[i].name);
        if (at >= 0 && !l[i].neg && d.chance(2)) {
            const std::string stem = l[i].name.substr(0, l[i].name.size() - std::to_string(at).size());
            for (int step : {-1, 1}) {
                size_t k = i;
                while (k + 1 < l.size() && !l[k + 1].neg && indexOf(l[k + 1].name) == indexOf(l[k].name) + step &&
                       l[k + 1].name == stem + std::to_string(indexOf(l[k + 1].name)))
                    ++k;
                j = std::max(j, k);
            }
        }
        t += (i ? ", " : "") + memberText(l[i]);
        if (j > i) t += ".." + std::to_string(indexOf(l[j].name));
        i = j + 1;
    }
    return t + "]";
}

// ---- numbers ----

// The base numbers are read in: a prefix sets it for the numbers after it
// in its list; a statement that has had a prefix writes one on every number
// that does not follow a prefix in its own list.
struct Bases {
    bool statementPrefixed = false;
    int list = 16;  // the base of the open list
    bool listPrefixed = false;
};

const char* prefixOf(int base) {
    switch (base) {
        case 2:
            return "'b'";
        case 8:
            return "'o'";
        case 10:
            return "'d'";
        default:
            return "'h'";
    }
}

// The digits of v in a base, at least `digits` of them.
std::string digitsOf(uint32_t v, int base, int digits) {
    std::string s;
    do {
        s.insert(s.begin(), "0123456789ABCDEF"[v % uint32_t(base)]);
        v /= uint32_t(base);
    } while (v);
    while (int(s.size()) < digits) s.insert(s.begin(), '0');
    return s;
}

// Whether the next number gets a prefix, and its base.
int baseFor(Draw& d, Bases& b, bool inList) {
    const bool must = b.statementPrefixed && !(inList && b.listPrefixed);
    if (must || d.chance(3)) {
        static const int bases[] = {2, 8, 10, 16};
        const int base = bases[d.below(4)];
        b.statementPrefixed = true;
        if (inList) {
            b.list = base;
            b.listPrefixed = true;
        }
        return -base;  // negative: written with its prefix
    }
    return inList && b.listPrefixed ? b.list : 16;
}

// A value for a list of `width` bits (the bit above its highest position),
// the members at `positions`: don't-care digits where the base's digit
// covers bits of the list only, the bits at no member's position 0 or
// don't-care; its text and item.
std::pair<std::string, Item> valueText(Draw& d, Bases& b, bool inList, int width, uint32_t memberMask) {
    const int sb = baseFor(d, b, inList), base = std::abs(sb);
    std::string text = sb < 0 ? prefixOf(base) : "";
    Item it;
    if (base == 10) {
        const uint32_t v = uint32_t(d.below(1 << width)) & memberMask;
        std::string s = digitsOf(v, 10, 1);
        // an X digit is read as 0 in decimal
        const size_t zero = s.find('0');
        if (zero != std::string::npos && s.size() > 1 && d.chance(3)) s[zero] = 'X';
        it.value = v;
        it.care = (1u << width) - 1;
        return {text + s, it};
    }
    const int k = base == 2 ? 1 : base == 8 ? 3 : 4;
    const int digits = (width + k - 1) / k;
    for (;;) {
        std::string s;
        it = Item{};
        for (int j = digits - 1; j >= 0; --j) {
            const uint32_t bitsMask = ((1u << k) - 1) << (j * k);
            const bool inside = (j + 1) * k <= width;
            const uint32_t here = bitsMask & memberMask;
            if (inside && (here == 0 ? d.chance(2) : d.chance(k == 4 ? 6 : 3))) {
                s += 'X';
                continue;
            }
            const uint32_t v = uint32_t(d.below(1 << k)) << (j * k) & memberMask & ((1u << width) - 1);
            it.value |= v;
            it.care |= bitsMask & ((1u << width) - 1);
            s += "0123456789ABCDEF"[v >> (j * k)];
        }
        if (it.care == 0) it.kind = Item::Never;
        // a value that cares for no member's bit would be always true
        if (it.kind == Item::Never || (it.care & memberMask) != 0) return {text + s, it};
    }
}

// ---- the design ----

struct Output {
    std::string name;
    int slot = 0;  // its place among the device's output pins
    bool low = false;
    bool reg = false;
};

struct Design {
    std::string text;                 // less the Device line and the pins
    std::vector<std::string> inputs;  // in pin order
    std::vector<Output> outputs;      // in pin order
    std::map<std::string, Signal> signals;
    std::map<std::string, Function> functions;
    std::set<std::string> uses;  // the constructs it has
    bool twiceDemorgan = false;  // refused with error 46 or as if one
};

// Draws one design: its text and, from the page's rules, its meaning.
class Generator {
public:
    explicit Generator(Draw& d) : d_(d) {}

    Design design();

private:
    // Scalars an expression may read, and how many names it may still take.
    struct Scope {
        std::vector<std::string> names;
        std::vector<List> lists;  // lists for matches and list:op
        bool function = false;    // a body: parameters only, no calls but to earlier functions
    };

    E expr(Scope& sc, Bases& b, int depth);
    E leaf(Scope& sc, Bases& b);
    E match(Scope& sc, Bases& b);
    List someList(Scope& sc);
    std::string itemsText(const List& l, std::vector<Item>& items, Bases& b, bool bracketsOnly);
    bool pick(const char* construct, int in) {
        if (!drawn(construct) || !d_.chance(in)) return false;
        g_.uses.insert(construct);
        return true;
    }
    std::string nameOfList(const List& l) {
        for (const auto& [n, f] : fields_)
            if (f.size() == l.size() && std::equal(f.begin(), f.end(), l.begin(), [](const Member& a, const Member& b) {
                    return a.name == b.name && a.neg == b.neg;
                }))
                if (d_.chance(2)) return n;
        return listText(l, d_);
    }
    void equationBlock(Output& o);
    void vectorBlock(std::vector<Output*> outs, const std::string& extension);
    void tableBlock(std::vector<Output*> outs);
    void sequenceBlock(std::vector<Output*> outs);
    std::string statementsOf(std::vector<E>& sum, const std::string& target, Scope& sc, bool appendable);

    Draw& d_;
    Design g_;
    std::ostringstream text_;
    std::map<std::string, List> fields_;
    Scope top_;
    std::vector<std::string> readable_;    // outputs and registers an equation may read
    std::map<std::string, int> demorgan_;  // the level of each DEMORGAN'd signal
    std::set<std::string> stateBits_;      // registers a state machine reads
};

List Generator::someList(Scope& sc) {
    if (!sc.lists.empty() && d_.chance(2)) return sc.lists[size_t(d_.below(int(sc.lists.size())))];
    std::vector<std::string> pool = sc.names;
    d_.shuffle(pool);
    List l;
    const int n = 2 + d_.below(std::min<int>(3, int(pool.size()) - 1));
    std::set<int> indices;
    for (size_t i = 0; int(l.size()) < n && i < pool.size(); ++i)
        if (indexOf(pool[i]) < 0 || indices.insert(indexOf(pool[i])).second) l.push_back(Member{pool[i], d_.chance(4)});
    // no list of indexed and unindexed names together
    if (!allIndexed(l)) {
        List plain;
        for (const Member& m : l)
            if (indexOf(m.name) < 0) plain.push_back(m);
        if (plain.size() >= 2) return plain;
        List idx;
        for (const Member& m : l)
            if (indexOf(m.name) >= 0) idx.push_back(m);
        if (idx.size() >= 2) return idx;
        return sc.lists.empty() ? l : sc.lists[0];
    }
    return l;
}

// The items of a match: a value alone, or a list in brackets of values,
// don't-care-only values and ranges.
std::string Generator::itemsText(const List& l, std::vector<Item>& items, Bases& b, bool bracketsOnly) {
    int width = 0;
    uint32_t memberMask = 0;
    std::vector<int> positions;
    for (size_t i = 0; i < l.size(); ++i) {
        positions.push_back(positionOf(l, i));
        width = std::max(width, positions.back() + 1);
        memberMask |= 1u << positions.back();
    }
    const int low = *std::min_element(positions.begin(), positions.end());
    const bool contiguous = memberMask >> low == (1u << l.size()) - 1;
    if (!bracketsOnly && d_.chance(3)) {
        auto [t, it] = valueText(d_, b, false, width, memberMask);
        items.push_back(it);
        return t;
    }
    const int n = 1 + d_.below(4);
    std::string t = "[";
    b.listPrefixed = false;
    bool ranged = false;
    for (int k = 0; k < n; ++k) {
        if (ranged && !drawn("list-after-range")) break;
        if (ranged) g_.uses.insert("list-after-range");
        t += k ? ", " : "";
        if (contiguous && d_.chance(2)) {
            // a range over the members' number, its ends whole values
            const uint32_t top = (1u << l.size()) - 1;
            uint32_t lo = 0, hi = 0;
            do {
                lo = uint32_t(d_.below(int(top) + 1));
                hi = lo + uint32_t(d_.below(int(top - lo) + 1));
            } while (lo == 0 && hi == top);
            Item it;
            it.kind = Item::Range;
            it.lo = lo << low;
            it.hi = (hi << low) | ((1u << low) - 1);
            const int sb = baseFor(d_, b, true), base = std::abs(sb);
            const int digits = d_.chance(2) ? 1 : int(digitsOf((1u << width) - 1, base, 1).size());
            t += (sb < 0 ? prefixOf(base) : "") + digitsOf(it.lo, base, digits) + ".." + digitsOf(it.hi, base, digits);
            items.push_back(it);
            ranged = true;
        } else if (d_.chance(8)) {
            // don't-care digits over the whole list: never true; in
            // decimal an X is 0
            const int sb = baseFor(d_, b, true), base = std::abs(sb);
            const int k = base == 2 ? 1 : base == 8 ? 3 : 4;
            t += std::string(sb < 0 ? prefixOf(base) : "") +
                 std::string(base == 10 ? 1 : size_t((width + k - 1) / k), 'X');
            Item it{base == 10 ? Item::Value : Item::Never};
            it.care = (1u << width) - 1;
            items.push_back(it);
        } else {
            auto [v, it] = valueText(d_, b, true, width, memberMask);
            t += v;
            items.push_back(it);
        }
    }
    b.listPrefixed = false;
    return t + "]";
}

E Generator::match(Scope& sc, Bases& b) {
    Expr e;
    e.kind = Expr::Match;
    e.list = someList(sc);
    const std::string items = itemsText(e.list, e.items, b, false);
    e.text = nameOfList(e.list) + ":" + items;
    return make(e);
}

E Generator::leaf(Scope& sc, Bases& b) {
    if (pick("match", 3)) return match(sc, b);
    if (pick("list-op", 8)) {
        Expr e;
        e.kind = Expr::ListOp;
        e.list = someList(sc);
        e.op = "&#$"[d_.below(3)];
        e.text = nameOfList(e.list) + ":" + e.op;
        return make(e);
    }
    if (pick("compare", 8)) {
        Expr e;
        e.kind = Expr::Cmp;
        e.prec = 1;
        if (d_.chance(2)) {
            // two lists of one length, bit by bit
            std::vector<std::string> pool = sc.names;
            d_.shuffle(pool);
            const size_t n = std::min<size_t>(2 + size_t(d_.below(2)), pool.size() / 2);
            List l, r;
            for (size_t i = 0; i < n; ++i) {
                l.push_back(Member{pool[i], d_.chance(4)});
                r.push_back(Member{pool[n + i], d_.chance(4)});
            }
            if (n >= 2) {
                std::vector<E> left, right;
                for (const Member& m : l) left.push_back(m.neg ? notE(nameE(m.name)) : nameE(m.name));
                for (const Member& m : r) right.push_back(m.neg ? notE(nameE(m.name)) : nameE(m.name));
                e.args = left;
                e.args.insert(e.args.end(), right.begin(), right.end());
                e.text = listText(l, d_) + " == " + listText(r, d_);
                return make(e);
            }
        }
        // one bit each side: a name or a group
        const auto side = [&]() -> E {
            if (d_.chance(2)) return nameE(sc.names[size_t(d_.below(int(sc.names.size())))]);
            return groupE(expr(sc, b, 1));
        };
        const E l = side(), r = side();
        e.args = {l, r};
        e.text = l->text + " == " + r->text;
        return make(e);
    }
    if (!sc.function && !g_.functions.empty() && pick("function", 4)) {
        std::vector<const Function*> fs;
        for (const auto& [n, f] : g_.functions) fs.push_back(&f);
        const Function& f = *fs[size_t(d_.below(int(fs.size())))];
        Expr e;
        e.kind = Expr::Call;
        e.name = f.name;
        e.text = f.name + "(";
        // names without an index: a list of parameters in the body is then
        // matched by place whatever the arguments
        std::vector<std::string> plain;
        for (const std::string& n : sc.names)
            if (indexOf(n) < 0) plain.push_back(n);
        for (size_t i = 0; i < f.params.size(); ++i) {
            E a = nameE(plain[size_t(d_.below(int(plain.size())))]);
            if (d_.chance(4)) a = notE(a);
            e.args.push_back(a);
            e.text += (i ? ", " : "") + a->text;
        }
        e.text += ")";
        return make(e);
    }
    if (sc.function && !g_.functions.empty() && d_.chance(3)) {
        // a call of an earlier function from a body
        for (const auto& [n, f] : g_.functions) {
            Expr e;
            e.kind = Expr::Call;
            e.name = f.name;
            e.text = f.name + "(";
            for (size_t i = 0; i < f.params.size(); ++i) {
                E a = nameE(sc.names[size_t(d_.below(int(sc.names.size())))]);
                e.args.push_back(a);
                e.text += (i ? ", " : "") + a->text;
            }
            e.text += ")";
            g_.uses.insert("function");
            return make(e);
        }
    }
    if (d_.chance(20)) {
        b.statementPrefixed = true;
        return constE(d_.below(2));
    }
    E n = nameE(sc.names[size_t(d_.below(int(sc.names.size())))]);
    return d_.chance(3) ? notE(n) : n;
}

E Generator::expr(Scope& sc, Bases& b, int depth) {
    if (depth <= 0 || d_.chance(3)) return leaf(sc, b);
    const int pickOp = d_.below(10);
    if (pickOp == 0) return notE(groupE(expr(sc, b, depth - 1)));
    const Expr::Kind kind = pickOp < 5 ? Expr::And : pickOp < 9 ? Expr::Or : Expr::Xor;
    std::vector<E> args;
    const int n = 2 + d_.chance(3);
    for (int i = 0; i < n; ++i) args.push_back(expr(sc, b, depth - 1));
    E e = opE(kind, args);
    return d_.chance(6) ? groupE(e) : e;
}

// The statements of one target: its equation and maybe APPENDs, their
// terms added to sum; with "append-xor" left out, no exclusive OR at the
// root of an expression that an APPEND joins.
std::string Generator::statementsOf(std::vector<E>& sum, const std::string& target, Scope& sc, bool appendable) {
    const int appends = appendable && pick("append", 4) ? 1 + d_.chance(3) : 0;
    std::string t;
    for (int k = 0; k <= appends; ++k) {
        Bases b;
        E e = expr(sc, b, 2);
        if (appends && e->kind == Expr::Xor && e->prec == 4) {
            if (drawn("append-xor"))
                g_.uses.insert("append-xor");
            else
                e = groupE(e);
        }
        sum.push_back(e);
        t += std::string(k ? "APPEND " : "") + target + " = " + e->text + ";\n";
    }
    return t;
}

void Generator::equationBlock(Output& o) {
    Signal& s = g_.signals[o.name];
    text_ << statementsOf(s.sum, o.name + (o.reg ? ".d" : ""), top_, true);
}

// `[y, z] = ...;` (or `[y, z].d` with the extension) bit by bit, maybe
// APPENDs: lists, single names for every bit, a number whose bits spread
// over the targets.
void Generator::vectorBlock(std::vector<Output*> outs, const std::string& extension) {
    List target;
    for (Output* o : outs) target.push_back(Member{o->name});
    const std::string targetText = listText(target, d_) + extension;
    const int appends = pick("append", 3) ? 1 : 0;
    for (int k = 0; k <= appends; ++k) {
        Bases b;
        const size_t n = target.size();
        std::vector<std::vector<E>> parts;  // per operand, one expression per target bit
        std::vector<std::string> texts;
        const int operands = 1 + d_.below(3);
        for (int i = 0; i < operands; ++i) {
            const int kind = d_.below(4);
            std::vector<E> bits;
            if (kind == 0 && i > 0) {
                // a number, each target taking the bit at its index or place
                const uint32_t v = uint32_t(d_.below(1 << 4));
                int width = 0;
                for (size_t m = 0; m < n; ++m) width = std::max(width, positionOf(target, m) + 1);
                const uint32_t full = uint32_t(d_.below(1 << width)) ^ v;
                for (size_t m = 0; m < n; ++m) bits.push_back(constE(int((full >> positionOf(target, m)) & 1)));
                texts.push_back("'h'" + digitsOf(full, 16, 1));
                b.statementPrefixed = true;
            } else if (kind == 1 && i > 0) {
                // a list beside a comparison is no side of it, and a number
                // spreads its bits: neither is one bit for every target
                E e = leaf(top_, b);
                while (e->kind == Expr::Cmp || e->kind == Expr::Const) e = leaf(top_, b);
                bits.assign(n, e);
                texts.push_back(operand(e, 2));
            } else {
                std::vector<std::string> pool = top_.names;
                d_.shuffle(pool);
                List l;
                for (size_t m = 0; m < n; ++m) l.push_back(Member{pool[m % pool.size()], d_.chance(4)});
                const bool inverted = d_.chance(4);
                for (const Member& m : l) {
                    E e = m.neg ? notE(nameE(m.name)) : nameE(m.name);
                    bits.push_back(inverted ? notE(e) : e);
                }
                texts.push_back((inverted ? "!" : "") + listText(l, d_));
            }
            parts.push_back(bits);
        }
        const int opPick = d_.below(3);
        const Expr::Kind kind = opPick == 0 ? Expr::And : opPick == 1 ? Expr::Or : Expr::Xor;
        const char* op = kind == Expr::And ? " & " : kind == Expr::Or ? " # " : " $ ";
        std::string t;
        for (const std::string& x : texts) t += (t.empty() ? "" : op) + x;
        if (appends && kind == Expr::Xor && operands > 1) {
            if (drawn("append-xor"))
                g_.uses.insert("append-xor");
            else
                t = "(" + t + ")";
        }
        for (size_t m = 0; m < n; ++m) {
            std::vector<E> args;
            for (const auto& p : parts) args.push_back(p[m]);
            g_.signals[outs[m]->name].sum.push_back(args.size() == 1 ? args[0] : opE(kind, args));
        }
        text_ << (k ? "APPEND " : "") << targetText << " = " << t << ";\n";
    }
}

// A truth table: each row ORs its output value into the outputs whenever
// the inputs hold its input value (a value, or a list as after a match).
void Generator::tableBlock(std::vector<Output*> outs) {
    g_.uses.insert("table");
    List target;
    for (Output* o : outs) target.push_back(Member{o->name});
    std::string targetText = listText(target, d_);
    if (d_.chance(2)) {
        const std::string f = "yo" + std::string(1, char('a' + fields_.size()));
        fields_[f] = target;
        text_ << "FIELD " << f << " = " << targetText << ";\n";
        targetText = f;
    }
    List in = someList(top_);
    std::string inText = nameOfList(in);
    int width = 0;
    for (size_t m = 0; m < target.size(); ++m) width = std::max(width, positionOf(target, m) + 1);
    std::ostringstream t;
    t << "TABLE " << inText << " => " << targetText << " {\n";
    Bases b;
    std::vector<uint32_t> given(target.size(), 0);
    const int rows = 2 + d_.below(4);
    for (int r = 0; r < rows; ++r) {
        std::vector<Item> items;
        const std::string row = itemsText(in, items, b, false);
        uint32_t out = 0;
        for (size_t m = 0; m < target.size(); ++m)
            if (d_.chance(2)) out |= 1u << positionOf(target, m);
        if (out == 0) out = 1u << positionOf(target, size_t(d_.below(int(target.size()))));
        const int sb = baseFor(d_, b, false);
        t << "    " << row << " => " << (sb < 0 ? prefixOf(-sb) : "") << digitsOf(out, std::abs(sb), 1) << ";\n";
        Expr e;
        e.kind = Expr::Match;
        e.list = in;
        e.items = items;
        const E rowE = make(e);
        for (size_t m = 0; m < target.size(); ++m)
            if ((out >> positionOf(target, m)) & 1) g_.signals[outs[m]->name].sum.push_back(rowE);
    }
    t << "}\n";
    text_ << t.str();
}

// A state machine over two state bits, with outputs in its states (out),
// on its transitions (next ... out) and by default.
void Generator::sequenceBlock(std::vector<Output*> outs) {
    g_.uses.insert("sequence");
    // outs[0], outs[1]: the state bits (registers); the rest: outputs
    List bits = {Member{outs[0]->name}, Member{outs[1]->name}};
    std::vector<Output*> extra(outs.begin() + 2, outs.end());
    std::vector<int> states = {0, 1, 2, 3};
    d_.shuffle(states);
    states.resize(size_t(2 + d_.below(3)));
    std::sort(states.begin(), states.end());
    Scope conditions;
    for (const std::string& n : g_.inputs) conditions.names.push_back(n);
    for (const Member& m : bits) stateBits_.insert(m.name);
    const auto cond = [&]() {
        // no prefix anywhere: state numbers are hexadecimal
        std::vector<E> f;
        const int n = 1 + d_.below(2);
        for (int i = 0; i < n; ++i) {
            E e = nameE(conditions.names[size_t(d_.below(int(conditions.names.size())))]);
            f.push_back(d_.chance(3) ? notE(e) : e);
        }
        return f.size() == 1 ? f[0] : opE(Expr::And, f);
    };
    const auto state = [&](int s) {
        Expr e;
        e.kind = Expr::StateIs;
        e.list = bits;
        e.bit = s;
        return make(e);
    };
    const auto add = [&](const std::string& name, const E& e) { g_.signals[name].sum.push_back(e); };
    const auto setNext = [&](int m, const E& when) {
        for (size_t i = 0; i < bits.size(); ++i)
            if ((m >> (bits.size() - 1 - i)) & 1) add(bits[i].name, when);
    };
    std::ostringstream t;
    t << (d_.chance(2) ? "SEQUENCE " : "SEQUENCED ") << nameOfList(bits) << " {\n";
    // registered outputs go with a transition, combinational ones with a state
    std::vector<Output*> regOuts, combOuts;
    for (Output* o : extra) (o->reg ? regOuts : combOuts).push_back(o);
    const auto to = [&]() { return states[size_t(d_.below(int(states.size())))]; };
    const auto outList = [&](const std::vector<Output*>& os, size_t& used) {
        std::vector<Output*> chosen;
        for (Output* o : os)
            if (d_.chance(2)) chosen.push_back(o);
        if (chosen.empty()) chosen.push_back(os[size_t(d_.below(int(os.size())))]);
        used += chosen.size();
        std::string s = chosen.size() > 1 && d_.chance(2) ? "[" : "";
        for (size_t i = 0; i < chosen.size(); ++i) s += (i ? ", " : "") + chosen[i]->name;
        if (s[0] == '[') s += "]";
        return std::pair{s, chosen};
    };
    size_t used = 0;
    // "next M", maybe with registered outputs, taken when `when` holds
    const auto transition = [&](const E& when) {
        const int m = to();
        t << "next " << m;
        setNext(m, when);
        if (!regOuts.empty() && d_.chance(2)) {
            auto [l, chosen] = outList(regOuts, used);
            t << " out " << l;
            for (Output* o : chosen) add(o->name, when);
        }
        t << ";\n";
    };
    for (int s : states) {
        t << "    present " << digitsOf(uint32_t(s), 16, 1) << "\n";
        const E here = state(s);
        const int shape = d_.below(3);
        if (shape == 0) {
            t << "        ";
            transition(here);
        } else {
            // conditions ORed, and a default when none holds
            std::vector<E> conds;
            const int n = 1 + d_.below(2);
            for (int i = 0; i < n; ++i) {
                const E c = cond();
                conds.push_back(c);
                t << "        if " << c->text << " ";
                transition(opE(Expr::And, {here, c}));
            }
            if (d_.chance(2)) {
                const int m = to();
                t << "        default next " << m << ";\n";
                setNext(m, opE(Expr::And, {here, notE(groupE(conds.size() == 1 ? conds[0] : opE(Expr::Or, conds)))}));
            }
        }
        if (!combOuts.empty() && d_.chance(2)) {
            const int form = d_.below(3);
            if (form == 0) {
                auto [l, chosen] = outList(combOuts, used);
                t << "        out " << l << ";\n";
                for (Output* o : chosen) add(o->name, here);
            } else if (shape == 0) {
                // conditional outputs beside an unconditional next, and their default
                const E c = cond();
                auto [l, chosen] = outList(combOuts, used);
                t << "        if " << c->text << " out " << l << ";\n";
                for (Output* o : chosen) add(o->name, opE(Expr::And, {here, c}));
                if (form == 2) {
                    auto [dl, dchosen] = outList(combOuts, used);
                    t << "        default out " << dl << ";\n";
                    for (Output* o : dchosen) add(o->name, opE(Expr::And, {here, notE(groupE(c))}));
                }
            }
        }
    }
    t << "}\n";
    text_ << t.str();
}

Design Generator::design() {
    g_ = Design{};
    text_.str("");
    fields_.clear();
    top_ = Scope{};
    readable_.clear();
    demorgan_.clear();
    stateBits_.clear();

    // inputs: indexed d<k>..d0, and some of a, b, c
    const int indexed = 2 + d_.below(3);
    for (int i = indexed - 1; i >= 0; --i) g_.inputs.push_back("d" + std::to_string(i));
    for (const char* n : {"a", "b", "c"})
        if (int(g_.inputs.size()) < 7 && (d_.chance(2) || n[0] == 'a')) g_.inputs.push_back(n);
    for (const std::string& n : g_.inputs) {
        g_.signals[n] = Signal{Signal::Input, n, d_.chance(4)};
        top_.names.push_back(n);
    }
    // FIELDs over the inputs, some with NOT members
    List dl;
    for (int i = indexed - 1; i >= 0; --i) dl.push_back(Member{"d" + std::to_string(i)});
    fields_["d"] = dl;
    top_.lists.push_back(dl);
    if (d_.chance(2)) {
        List n = dl;
        for (Member& m : n) m.neg = d_.chance(2);
        d_.shuffle(n);
        fields_["dn"] = n;
        top_.lists.push_back(n);
    }
    std::vector<std::string> plain;
    for (const std::string& n : g_.inputs)
        if (indexOf(n) < 0) plain.push_back(n);
    if (plain.size() >= 2) {
        List u;
        for (const std::string& n : plain) u.push_back(Member{n, d_.chance(3)});
        fields_["u"] = u;
        top_.lists.push_back(u);
    }
    for (const auto& [n, l] : fields_) {
        std::string t = "[";
        for (size_t i = 0; i < l.size(); ++i) t += (i ? ", " : "") + memberText(l[i]);
        text_ << "FIELD " << n << " = " << (n == "d" ? listText(l, d_) : t + "]") << ";\n";
    }

    // functions: one or two, the second maybe calling the first
    if (drawn("function") && d_.chance(2)) {
        const int count = 1 + d_.chance(2);
        for (int k = 0; k < count; ++k) {
            Function f;
            f.name = k ? "fb" : "fa";
            const int params = 2 + d_.below(2);
            Scope body;
            body.function = true;
            for (int p = 0; p < params; ++p) f.params.push_back(std::string("p") + char('a' + p));
            body.names = f.params;
            List pl;
            for (const std::string& p : f.params) pl.push_back(Member{p, d_.chance(4)});
            body.lists.push_back(pl);
            Bases b;
            f.body = expr(body, b, 2);
            text_ << "FUNCTION " << f.name << "(";
            for (size_t p = 0; p < f.params.size(); ++p) text_ << (p ? ", " : "") << f.params[p];
            text_ << ") {\n    " << f.name << " = " << f.body->text << ";\n}\n";
            g_.functions[f.name] = f;
        }
    }

    // outputs: up to six, unindexed names or indexed ones
    const int count = 3 + d_.below(4);
    const bool indexedOutputs = d_.chance(3);
    for (int i = 0; i < count; ++i) {
        Output o;
        o.slot = i;
        o.name = indexedOutputs ? "y" + std::to_string(count - 1 - i) : std::string("y") + "abcfgh"[i];
        o.low = d_.chance(4);
        g_.outputs.push_back(o);
    }
    // blocks, each taking some of the outputs in turn
    std::vector<Output*> free;
    for (Output& o : g_.outputs) free.push_back(&o);
    size_t at = 0;
    const auto take = [&](size_t n) {
        std::vector<Output*> v(free.begin() + long(at), free.begin() + long(at + n));
        at += n;
        return v;
    };
    while (at < free.size()) {
        const size_t left = free.size() - at;
        // intermediates read by what follows
        if (drawn("intermediate") && d_.chance(4)) {
            const std::string n = "t" + std::string(1, char('a' + g_.signals.size() % 20));
            if (!g_.signals.count(n)) {
                g_.uses.insert("intermediate");
                Signal& s = g_.signals[n];
                s.kind = Signal::Intermediate;
                s.name = n;
                text_ << statementsOf(s.sum, n, top_, true);
                top_.names.push_back(n);
            }
        }
        const int kind = d_.below(10);
        if (kind == 0 && left >= 2 && !indexedOutputs && drawn("sequence") && drawn("register")) {
            size_t n = std::min<size_t>(left, 2 + size_t(d_.below(3)));
            std::vector<Output*> os = take(n);
            for (size_t i = 0; i < os.size(); ++i) os[i]->reg = i < 2 || d_.chance(2);
            for (Output* o : os)
                g_.signals[o->name] = Signal{o->reg ? Signal::Register : Signal::Output, o->name, o->low};
            sequenceBlock(os);
            for (size_t i = 0; i < 2; ++i) readable_.push_back(os[i]->name);
            g_.uses.insert("register");
        } else if (kind <= 2 && (left >= 2 || !indexedOutputs) && drawn("table")) {
            // a list of one indexed name is left out: the page and the
            // compiler differ on which bit it takes
            std::vector<Output*> os =
                take(std::min<size_t>(left, (indexedOutputs && left >= 2 ? 2 : 1) + size_t(d_.below(2))));
            for (Output* o : os) g_.signals[o->name] = Signal{Signal::Output, o->name, o->low};
            tableBlock(os);
            for (Output* o : os) readable_.push_back(o->name);
        } else if (kind <= 4 && left >= 2 && drawn("vector")) {
            g_.uses.insert("vector");
            std::vector<Output*> os = take(std::min<size_t>(left, 2 + size_t(d_.below(2))));
            const bool reg = drawn("register") && d_.chance(3);
            for (Output* o : os) {
                o->reg = reg;
                g_.signals[o->name] = Signal{reg ? Signal::Register : Signal::Output, o->name, o->low};
            }
            if (reg) {
                // the D inputs of a list of registers
                vectorBlock(os, ".d");
                g_.uses.insert("register");
            } else {
                vectorBlock(os, "");
            }
            for (Output* o : os) readable_.push_back(o->name);
        } else {
            Output& o = *take(1)[0];
            o.reg = drawn("register") && d_.chance(3);
            if (o.reg) g_.uses.insert("register");
            g_.signals[o.name] = Signal{o.reg ? Signal::Register : Signal::Output, o.name, o.low};
            equationBlock(o);
            readable_.push_back(o.name);
        }
        // what later equations may read
        if (drawn("read-back"))
            for (const std::string& r : readable_)
                if (std::find(top_.names.begin(), top_.names.end(), r) == top_.names.end() && d_.chance(2)) {
                    top_.names.push_back(r);
                    g_.uses.insert("read-back");
                }
        readable_.clear();
    }

    // MIN and DEMORGAN levels: neither changes what a signal is
    std::vector<const Output*> combs, regs;
    for (const Output& o : g_.outputs) (o.reg ? regs : combs).push_back(&o);
    const auto isRead = [&](const std::string& n) {
        return stateBits_.count(n) || std::find(top_.names.begin(), top_.names.end(), n) != top_.names.end();
    };
    // one MIN statement a signal (two on one signal are not told of)
    if (!combs.empty() && pick("min", 3)) {
        if (combs.size() >= 3 && d_.chance(2))
            text_ << "MIN [" << combs[1]->name << ", " << combs[2]->name << "] = " << 1 + d_.below(4) << ";\n";
        text_ << "MIN " << combs[0]->name << " = " << d_.below(5) << ";\n";
    }
    if (pick("demorgan", 2)) {
        const int n = 1 + d_.below(2);
        for (int k = 0; k < n; ++k) {
            const bool reg = !regs.empty() && d_.chance(2);
            if (!reg && combs.empty()) continue;
            // registers that equations read first, half the time
            std::vector<const Output*> readRegs;
            for (const Output* r : regs)
                if (isRead(r->name)) readRegs.push_back(r);
            const std::vector<const Output*>& from = reg && !readRegs.empty() && d_.chance(2) ? readRegs
                                                     : reg                                    ? regs
                                                                                              : combs;
            const Output& o = *from[size_t(d_.below(int(from.size())))];
            const std::string target = o.name + (reg ? ".d" : "");
            if (demorgan_.count(target)) continue;
            int level = d_.below(3);
            if (reg && level == 2 && isRead(o.name)) {
                if (drawn("demorgan-read"))
                    g_.uses.insert("demorgan-read");
                else
                    level = 1;
            }
            demorgan_[target] = level;
            text_ << "DEMORGAN " << target << " = " << level << ";\n";
        }
    }
    if (!combs.empty() && drawn("demorgan-twice") && d_.chance(10)) {
        const Output& o = *combs[size_t(d_.below(int(combs.size())))];
        if (!demorgan_.count(o.name)) {
            g_.uses.insert("demorgan-twice");
            const bool first = d_.chance(2);
            text_ << "DEMORGAN " << o.name << " = " << (first ? 1 : 2) << ";\nDEMORGAN " << o.name << " = "
                  << (first ? 2 : 1) << ";\n";
            g_.twiceDemorgan = true;
        }
    }
    g_.text = text_.str();
    return g_;
}

// ---- the devices ----

struct Device {
    const char* name;
    const char* jedutilName;
    std::vector<int> inputs, outputs;
    int enablePin;  // the registers' enable in registered mode, 0 none
};

const Device devices[] = {
    {"g22v10", "GAL22V10", {2, 3, 4, 5, 6, 7, 8, 9}, {16, 17, 18, 19, 20, 21}, 0},
    {"p22v10", "PAL22V10", {2, 3, 4, 5, 6, 7, 8, 9}, {16, 17, 18, 19, 20, 21}, 0},
    {"g16v8", "GAL16V8", {2, 3, 4, 5, 6, 7, 8, 9}, {13, 14, 15, 16, 17, 18}, 11},
    {"g20v8", "GAL20V8", {2, 3, 4, 5, 6, 7, 8, 9}, {16, 17, 18, 19, 20, 21}, 13},
};

std::string sourceFor(const Design& g, const Device& dev) {
    std::ostringstream s;
    s << "Name lang; Partno L; Revision 01; Date 18/12/26; Designer A; Company B; Assembly C; Location U1;\n"
      << "Device " << dev.name << ";\n";
    const bool registers = std::any_of(g.outputs.begin(), g.outputs.end(), [](const Output& o) { return o.reg; });
    if (registers) s << "PIN 1 = clk;\n";
    if (registers && dev.enablePin) s << "PIN " << dev.enablePin << " = !oe;\n";
    for (size_t i = 0; i < g.inputs.size(); ++i)
        s << "PIN " << dev.inputs[i] << " = " << (g.signals.at(g.inputs[i]).low ? "!" : "") << g.inputs[i] << ";\n";
    for (const Output& o : g.outputs)
        s << "PIN " << dev.outputs[size_t(o.slot)] << " = " << (o.low ? "!" : "") << o.name << ";\n";
    return s.str() + g.text;
}

// The free values of a design: its inputs and its registers.
std::vector<std::string> freeNames(const Design& g) {
    std::vector<std::string> f = g.inputs;
    for (const Output& o : g.outputs)
        if (o.reg) f.push_back(o.name);
    return f;
}

// The truth table of every output (for a register, its D input) over the
// free values, in the order of the outputs.
std::vector<std::vector<int>> truthTables(const Design& g) {
    Meaning m(g.signals, g.functions, freeNames(g));
    std::vector<std::vector<int>> t;
    for (const Output& o : g.outputs) t.push_back(m.table(o.name));
    return t;
}

// A design whose lines fit and whose outputs each take both values, drawn
// again until it is.
Design drawDesign(Draw& d) {
    Generator gen(d);
    for (;;) {
        Design g = gen.design();
        if (g.inputs.size() +
                size_t(std::count_if(g.outputs.begin(), g.outputs.end(), [](const Output& o) { return o.reg; })) >
            11)
            continue;
        // a source line holds at most 255 characters
        std::istringstream lines(g.text);
        bool fits = true;
        for (std::string line; std::getline(lines, line);) fits = fits && line.size() < 250;
        if (!fits) continue;
        bool varied = true;
        for (const auto& t : truthTables(g))
            varied = varied && std::count(t.begin(), t.end(), 1) != 0 && std::count(t.begin(), t.end(), 0) != 0;
        if (varied) return g;
    }
}

// The decoded part against the design's meaning at every free value: the
// level each output pin's sum gives it (a combinational pin now, a register
// after the clock), with the registers' values preloaded. The first
// difference with the values where it is, or "".
std::string difference(const Design& g, const Device& dev, const Decoded& dec, bool pinFeedback) {
    const std::vector<std::string> f = freeNames(g);
    const std::vector<std::vector<int>> t = truthTables(g);
    std::map<std::string, int> pinOf;
    for (size_t i = 0; i < g.inputs.size(); ++i) pinOf[g.inputs[i]] = dev.inputs[i];
    for (const Output& o : g.outputs) {
        pinOf[o.name] = dev.outputs[size_t(o.slot)];
        if (!dec.cells.count(pinOf[o.name]))
            return o.name + ": no equation decoded on pin " + std::to_string(pinOf[o.name]);
        if (dec.cells.at(pinOf[o.name]).registered != o.reg)
            return o.name + (o.reg ? ": combinational, not a register" : ": a register, not combinational");
    }
    PartModel model(dec, 0, pinFeedback);
    for (uint32_t at = 0; at < (1u << f.size()); ++at) {
        std::string where;
        for (size_t k = 0; k < f.size(); ++k) {
            const int value = (at >> k) & 1, level = value ^ int(g.signals.at(f[k]).low);
            if (g.signals.at(f[k]).kind == Signal::Register)
                model.preload(pinOf[f[k]], level);
            else
                model.setInput(pinOf[f[k]], level);
            where += " " + f[k] + "=" + std::to_string(value);
        }
        model.settleSums();
        for (size_t o = 0; o < g.outputs.size(); ++o) {
            const Output& out = g.outputs[o];
            const int level = model.sumLevel(pinOf[out.name]) ^ int(out.low);
            if (level != t[o][at])
                return out.name + (dec.cells.at(pinOf[out.name]).sum.empty() ? " (decoded without a term)" : "") +
                       (out.reg ? ".d" : "") + " is " + std::to_string(level) + ", the page gives " +
                       std::to_string(t[o][at]) + ", at" + where;
        }
    }
    return "";
}

// ---- the run ----

class LanguageCheck : public Compile, public testing::WithParamInterface<Device> {};

void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }

TEST_P(LanguageCheck, EveryDesignMeansWhatThePageSays) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    const Settings& s = settings();
    ASSERT_EQ(s.error, "");
    const Device& dev = GetParam();
    std::cout << "language check on " << dev.name << ": seed " << s.seed << " (VORN_LANGUAGE_SEED), " << s.designs
              << " designs";
    for (const std::string& n : s.leftOut) std::cout << (n == *s.leftOut.begin() ? ", leaving out " : ", ") << n;
    std::cout << std::endl;
    Draw d{s.seed};
    int compared = 0, tooManyTerms = 0, refusedTwice = 0, failures = 0;
    std::map<std::string, int> uses;  // designs with each construct
    for (int n = 0; n < s.designs; ++n) {
        const Design g = drawDesign(d);
        for (const std::string& u : g.uses) ++uses[u];
        const std::string source = sourceFor(g, dev);
        std::string has;
        for (const std::string& u : g.uses) has += " " + u;
        const std::string about = "design " + std::to_string(n) + " of seed " + std::to_string(s.seed) + " on " +
                                  dev.name + " (uses:" + has + "):\n" + source;
        log.clear();
        std::filesystem::remove(dir / "lang.jed");
        const bool ok = compileText(source, "j");
        std::string messages;
        for (const std::string& m : log) messages += m + "\n";
        const auto said = [&](const char* code) {
            return std::any_of(log.begin(), log.end(), [&](const std::string& m) { return m.rfind(code, 0) == 0; });
        };
        if (!ok) {
            if (said("[0006vc]") || said("[0028vb]")) {
                ++tooManyTerms;
            } else if (g.twiceDemorgan && said("[0046va]")) {
                ++refusedTwice;
            } else {
                ADD_FAILURE() << "refused: " << about << messages;
                ++failures;
            }
            continue;
        }
        const std::string jed = (dir / "lang.jed").string();
        const std::string file = readFile(jed);
        const JedutilView view = jedutilView(jed, dev.jedutilName);
        if (view.status != 0 || !view.err.empty()) {
            ADD_FAILURE() << "jedutil: " << view.err << "\n" << about;
            ++failures;
            continue;
        }
        const Decoded dec = decode(view.out);
        // the registered mode of the GAL16V8 and GAL20V8 reads a register's pin
        const bool pinFeedback = file.find("\nDevice          " + std::string(dev.name) + "ms ") != std::string::npos;
        const std::string diff = dec.error.empty() ? difference(g, dev, dec, pinFeedback) : "decode: " + dec.error;
        if (!diff.empty()) {
            if (++failures <= 12)
                ADD_FAILURE() << diff << "\n" << about << "decoded:\n" << jedutilEquations(view.out) << messages;
            continue;
        }
        ++compared;
    }
    std::cout << dev.name << ": " << compared << " designs as the page says, " << failures << " not, " << tooManyTerms
              << " refused for their product terms, " << refusedTwice << " refused for two DEMORGAN levels;"
              << " designs with each construct:";
    for (const auto& [u, count] : uses) std::cout << " " << u << " " << count;
    std::cout << std::endl;
    EXPECT_EQ(failures, 0) << "seed " << s.seed;
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, LanguageCheck, testing::ValuesIn(devices),
                         [](const testing::TestParamInfo<Device>& i) { return std::string(i.param.name); });

}  // namespace
