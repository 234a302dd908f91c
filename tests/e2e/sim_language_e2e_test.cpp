// A seeded random check of the simulation input language. Each run draws a
// few hundred .si files over the constructs of docs/simulation.md (ORDER
// with fields, ranges, '!', '%n' and strings; quoted values in each base;
// every test value, refused ones and preloads; REPEAT, SET, COMP, OUT, VAR,
// FOR, IF/ELSE, WHILE, DO/UNTIL, MACRO/CALL, SIMOFF/SIMON, TRACE, MSG,
// EXIT, nested in one another) for small designs on the p22v10, g22v10,
// g16v8 and g20v8 whose function this file computes itself. A model of the
// page expands each file into its vectors and verdicts; the kesta build
// simulates it with options l and j; the listed vectors, messages 19 and 21
// under each, the messages 13 of quoted values wider than their fields,
// the count of failed vectors, the status and the JEDEC V
// fields must agree, and the fuse map stay as it was. Where the page leaves
// a result open the model accepts each reading (a set of characters at that
// place) or, where a verdict would hang on it, drops the file and draws
// another.
//
// VORN_SIM_SEED sets the seed (printed at the start), VORN_SIM_FILES the
// files per device, VORN_SIM_LEAVE_OUT a comma-separated list of constructs
// the files then never use: out, refused, refused-clock, preload, repeat0,
// simulated-conditions (a condition on an output or an R column), wide (a
// quoted value wider than its field).
// VORN_SIM_KEEP=DIR keeps the design and the input of each file that
// differs in DIR/<device>-<file>/; VORN_SIM_WHY prints why files were drawn
// again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "draw.h"
#include "jedread.h"
#include "sim_compile_fixture.h"

namespace {

// ---- the designs ----

enum class Kind { Clock, Input, Comb, Reg };

struct Sig {
    std::string name;
    int pin;
    bool low;  // declared active low
    Kind kind;
};

// Every device gets the same design, placed on its pins: a clock, four
// inputs a0..a3 (the field a), b, the active-low c, on the GALs the
// active-low register enable oe; y = b & c, the active-low z = a1 # a2,
// w = a3 $ b enabled by !a2, the registers q0.d = a0 and the active-low
// q1.d = a1 & b (the field q = [q1, q0]).
struct Device {
    std::string name;
    int pins;
    std::vector<int> power;
    std::vector<Sig> sigs;
    bool oe;
};

enum SigId { sClk, sA0, sA1, sA2, sA3, sB, sC, sOe, sY, sZ, sW, sQ0, sQ1, sigCount };

Device makeDevice(const std::string& name, int pins, std::vector<int> power, int oePin, int q0, int q1, int y, int z,
                  int w) {
    Device d{name, pins, power, {}, oePin != 0};
    d.sigs = {{"clk", 1, false, Kind::Clock}, {"a0", 2, false, Kind::Input},    {"a1", 3, false, Kind::Input},
              {"a2", 4, false, Kind::Input},  {"a3", 5, false, Kind::Input},    {"b", 6, false, Kind::Input},
              {"c", 7, true, Kind::Input},    {"oe", oePin, true, Kind::Input}, {"y", y, false, Kind::Comb},
              {"z", z, true, Kind::Comb},     {"w", w, false, Kind::Comb},      {"q0", q0, false, Kind::Reg},
              {"q1", q1, true, Kind::Reg}};
    return d;
}

const std::vector<Device>& devices() {
    static const std::vector<Device> all = {
        makeDevice("p22v10", 24, {12, 24}, 0, 15, 16, 18, 19, 20),
        makeDevice("g22v10", 24, {12, 24}, 0, 15, 16, 18, 19, 20),
        makeDevice("g16v8", 20, {10, 20}, 11, 15, 16, 17, 18, 19),
        makeDevice("g20v8", 24, {12, 24}, 13, 17, 18, 19, 20, 21),
    };
    return all;
}

std::string designText(const Device& d, const std::string& head) {
    std::ostringstream s;
    s << head << "device " << d.name << ";\n";
    for (const Sig& g : d.sigs)
        if (g.pin) s << "PIN " << g.pin << " = " << (g.low ? "!" : "") << g.name << ";\n";
    s << "FIELD a = [a3..0];\nFIELD q = [q1, q0];\n"
         "y = b & c;\nz = a1 # a2;\nw = a3 $ b;\nw.oe = !a2;\nq0.d = a0;\nq1.d = a1 & b;\n";
    return s.str();
}

// Logic values: 0, 1, X (unknown) and V: a value the page leaves open (a
// register clocked by an unknown level), which no verdict may hang on.
enum Tri : char { F = '0', T = '1', U = 'X', V = 'V' };
Tri tAnd(Tri a, Tri b) {
    if (a == F || b == F) return F;
    if (a == V || b == V) return V;
    return a == T && b == T ? T : U;
}
Tri tOr(Tri a, Tri b) {
    if (a == T || b == T) return T;
    if (a == V || b == V) return V;
    return a == F && b == F ? F : U;
}
Tri tXor(Tri a, Tri b) {
    if (a == V || b == V) return V;
    if (a == U || b == U) return U;
    return a == b ? F : T;
}
Tri tNot(Tri a) { return a == T ? F : a == F ? T : a; }

// ---- the input drawn ----

// An ORDER item: a signal (maybe '!'), a field of columns, a pad or a text.
struct Item {
    enum Type { Signal, Field, Pad, Text } type;
    std::string word;          // as written in ORDER
    std::vector<int> columns;  // its columns
    int pad = 0;
    bool outputs = false;  // a field of outputs
    Item(Type t, std::string w, int n = 0) : type(t), word(std::move(w)), pad(n) {}
};

struct Column {
    int sig;
    bool neg;
    int item;
    int at = 0;  // its character in a listing line
};

struct Expr {
    enum Type { Num, Name, Op } type = Num;
    long value = 0;
    std::string name;
    char op = '+';
    bool paren = true;  // written in parentheses where it needs none
    std::vector<Expr> args;
};

Expr num(long n) {
    Expr e;
    e.value = n;
    return e;
}

// How tightly an operator binds, as the page says: as in C.
int binding(char op) {
    switch (op) {
    case '*':
    case '/': return 5;
    case '+':
    case '-': return 4;
    case '&': return 3;
    case '$': return 2;
    default: return 1;
    }
}

// Parentheses where the binding needs them, and where the draw kept them.
std::string exprText(const Expr& e, int outer = 0, bool right = false) {
    if (e.type == Expr::Num) return std::to_string(e.value);
    if (e.type == Expr::Name) return e.name;
    const int b = binding(e.op);
    const std::string text = exprText(e.args[0], b, false) + " " + e.op + " " + exprText(e.args[1], b, true);
    return e.paren || b < outer || (b == outer && right) ? "(" + text + ")" : text;
}

struct Cond {
    std::vector<int> sigs;  // MSB first
    std::string op;         // = # < > <= >=
    std::string letters;    // or a quoted number
    long number = -1;
    std::string text;
};

struct Stmt {
    enum Type { Vec, Repeat, Set, Comp, Out, For, If, While, Do, Call, SimOff, SimOn, Trace, Msg, Exit } type;
    std::string text;       // a vector line, a statement's own text
    std::vector<char> row;  // Vec: its values per column
    int n = 0;              // Repeat count, Trace level, Call argument
    int var = -1;           // Set, Comp
    std::vector<char> set;  // Set: the values it gives
    Expr expr;              // Comp
    std::string index;      // For
    int from = 0, to = 0;   // For
    Cond cond;              // If, While, Do
    std::vector<Stmt> body, other;
    std::vector<std::string> wide;  // Vec: its quoted values wider than their fields
    Stmt(Type t, std::string s = "") : type(t), text(std::move(s)) {}
};

struct Var {
    std::string name;
    std::vector<int> sigs;
    bool outputs;
};

struct Flags {
    bool out = true, refused = true, refusedClock = true, preload = true, repeat0 = true, simulatedConditions = true,
         wide = true;
};

struct SiFile {
    std::string base = "hex";
    std::vector<Item> items;
    std::vector<Column> columns;
    std::vector<Var> vars;
    bool fieldBc = false;
    bool macro = false;
    std::vector<Stmt> macroBody;
    std::vector<Stmt> stmts;
    std::string text;
};

// The digits of n in the base, without leading zeros.
std::string inBase(long n, const std::string& base) {
    const int radix = base == "hex" ? 16 : base == "octal" ? 8 : base == "decimal" ? 10 : 2;
    std::string s;
    do {
        s.insert(s.begin(), "0123456789ABCDEF"[n % radix]);
        n /= radix;
    } while (n);
    return s;
}

// ---- the model ----

// What the model expects of one vector: each character of its listing line
// and of its V field as a set of characters, its messages.
struct Expected {
    std::vector<std::string> line;
    std::vector<std::string> pins;
    std::multiset<std::string> messages;
    bool simoff = false;
};

struct Outcome {
    std::vector<Expected> vectors;
    bool vague = false;
    std::string why;
    bool exited = false;
    std::multiset<std::string> wide;  // the messages 13 of the lines read
};

const std::string anyChar = "";  // a place any character may take

class Model {
public:
    // oracle(vector, column): the value a random R took in the run.
    Model(const Device& d, const SiFile& f, std::function<char(size_t, size_t)> oracle)
        : dev(d), file(f), random(std::move(oracle)) {
        typed.assign(file.columns.size(), 0);
        for (int s = 0; s < sigCount; ++s) {
            last[s] = 'X';
            reg[s] = V;
        }
    }

    Outcome run() {
        try {
            exec(file.stmts, {});
        } catch (const Stop&) {
        }
        return out;
    }

private:
    struct Stop {};
    using Env = std::map<std::string, long>;
    static constexpr size_t maxVectors = 400;
    static constexpr int maxPasses = 24;

    void vague(const std::string& why) {
        if (!out.vague) out.why = why;
        out.vague = true;
        throw Stop{};
    }

    void exec(const std::vector<Stmt>& stmts, const Env& env) {
        for (size_t i = 0; i < stmts.size(); ++i) {
            const Stmt& s = stmts[i];
            switch (s.type) {
            case Stmt::Vec:
                read(s);
                line(s.row);
                break;
            case Stmt::Repeat:
                // the next statement is the vector line it repeats, read
                // once however often it runs
                read(stmts[i + 1]);
                for (int k = 0; k < s.n; ++k) line(stmts[i + 1].row);
                ++i;
                break;
            case Stmt::Set: {
                const Var& v = file.vars[size_t(s.var)];
                for (size_t m = 0; m < v.sigs.size(); ++m) typed[size_t(columnOf(v.sigs[m]))] = s.set[m];
                break;
            }
            case Stmt::Comp: {
                const Var& v = file.vars[size_t(s.var)];
                const long n = eval(s.expr, env);
                const size_t w = v.sigs.size();
                if (n < 0 || n >= (1L << w)) vague("COMP result outside its group");
                for (size_t m = 0; m < w; ++m) {
                    const bool bit = (n >> (w - 1 - m)) & 1;
                    typed[size_t(columnOf(v.sigs[m]))] = v.outputs ? (bit ? 'H' : 'L') : (bit ? '1' : '0');
                }
                break;
            }
            case Stmt::Out:
                if (std::find(typed.begin(), typed.end(), 0) != typed.end()) vague("OUT before every column set");
                vector(typed);
                break;
            case Stmt::For: {
                const int step = s.to >= s.from ? 1 : -1;
                for (int k = s.from;; k += step) {
                    Env inner = env;
                    inner[s.index] = k;
                    exec(s.body, inner);
                    if (k == s.to) break;
                }
                break;
            }
            case Stmt::If: exec(holds(s.cond) ? s.body : s.other, env); break;
            case Stmt::While:
                for (int pass = 0; holds(s.cond); ++pass) {
                    if (pass == maxPasses) vague("a loop too long for the check");
                    exec(s.body, env);
                }
                break;
            case Stmt::Do:
                for (int pass = 0;; ++pass) {
                    if (pass == maxPasses) vague("a loop too long for the check");
                    exec(s.body, env);
                    if (holds(s.cond)) break;
                }
                break;
            case Stmt::Call: exec(file.macroBody, Env{{"arg", s.n}}); break;
            case Stmt::SimOff: simulating = false; break;
            case Stmt::SimOn: simulating = true; break;
            case Stmt::Trace:
            case Stmt::Msg: break;
            case Stmt::Exit: out.exited = true; throw Stop{};
            }
        }
    }

    long eval(const Expr& e, const Env& env) {
        if (e.type == Expr::Num) return e.value;
        if (e.type == Expr::Name) return env.at(e.name);
        const long a = eval(e.args[0], env), b = eval(e.args[1], env);
        switch (e.op) {
        case '+': return a + b;
        case '-': return a - b;
        case '*': return a * b;
        case '/':
            if (b == 0) vague("COMP divides by zero");
            return a / b;
        case '&': return a & b;
        case '#': return a | b;
        default: return a ^ b;
        }
    }

    int columnOf(int sig) const {
        for (size_t c = 0; c < file.columns.size(); ++c)
            if (file.columns[c].sig == sig) return int(c);
        return -1;
    }

    // A condition on the values the last simulated vector gave.
    bool holds(const Cond& c) {
        if (afterSimoff) vague("a condition after vectors not simulated");
        long n = 0;
        std::string letters;
        for (int s : c.sigs) {
            const char v = last[s];
            const bool output = dev.sigs[size_t(s)].kind == Kind::Comb || dev.sigs[size_t(s)].kind == Kind::Reg;
            if (output ? v != 'H' && v != 'L' : v != '0' && v != '1') vague("a condition on an unknown value");
            n = n * 2 + (v == 'H' || v == '1');
            letters += v;
        }
        if (c.number < 0) return (letters == c.letters) == (c.op == "=");
        if (c.op == "=") return n == c.number;
        if (c.op == "#") return n != c.number;
        if (c.op == "<") return n < c.number;
        if (c.op == ">") return n > c.number;
        if (c.op == "<=") return n <= c.number;
        return n >= c.number;
    }

    // A line read: a quoted value wider than its field is error 13.
    void read(const Stmt& s) {
        for (const std::string& q : s.wide) out.wide.insert("[0013sa] excessive test value:  " + q);
    }

    // A vector line: its values are the ones set so far.
    void line(const std::vector<char>& row) {
        typed = row;
        vector(row);
    }

    static bool isOutput(Kind k) { return k == Kind::Comb || k == Kind::Reg; }

    // A level of the signal's sense shown in a column written with '!'.
    static char flip(char v, bool neg) {
        if (!neg) return v;
        switch (v) {
        case 'H': return 'L';
        case 'L': return 'H';
        case '0': return '1';
        case '1': return '0';
        default: return v;
        }
    }
    static Tri logic(char v) { return v == '1' || v == 'H' ? T : v == '0' || v == 'L' ? F : U; }
    // An output's value of its signal's sense as a pin character.
    char pinOf(const Sig& g, char v) const {
        if (v == 'H' || v == 'L') return ((v == 'H') != g.low) ? 'H' : 'L';
        return v;
    }
    static char shown(Tri t) { return t == T ? 'H' : t == F ? 'L' : t == U ? 'X' : 'V'; }

    bool refusedValue(Kind k, char v, bool preload) const {
        switch (k) {
        case Kind::Clock: return v == 'H' || v == 'L';
        case Kind::Input: return v == 'C' || v == 'K' || v == 'H' || v == 'L' || v == 'P';
        case Kind::Comb: return preload && (v == 'H' || v == 'L');
        case Kind::Reg: return !preload && (v == '0' || v == '1');
        }
        return false;
    }

    void vector(const std::vector<char>& row) {
        if (out.vectors.size() == maxVectors) vague("more vectors than the check runs");
        const size_t number = out.vectors.size();
        Expected e;
        e.line = blankLine();
        e.pins.assign(size_t(dev.pins), "X");
        for (int p : dev.power) e.pins[size_t(p - 1)] = "N";
        const int clockCol = columnOf(sClk);
        const bool preload = row[size_t(clockCol)] == 'P';
        // the signals' values, of their own sense, as this vector drives them
        Tri in[sigCount];
        std::fill(in, in + sigCount, U);
        std::vector<bool> refused(row.size(), false);
        std::vector<char> drawn(row.size(), 0);
        for (size_t c = 0; c < row.size(); ++c) {
            const Column& col = file.columns[c];
            const Sig& g = dev.sigs[size_t(col.sig)];
            const char v = row[c];
            refused[c] = refusedValue(g.kind, v, preload);
            if (!simulating && (refused[c] || preload)) vague("a refused value or a preload under SIMOFF");
            if (!simulating && v == 'R') vague("R under SIMOFF");
            if (refused[c]) e.messages.insert("[0021sa] invalid test value:  " + std::string(1, v));
            if (isOutput(g.kind)) continue;
            char level = v;
            if (v == 'R') {
                drawn[c] = random(number, c);
                level = drawn[c];
            }
            in[col.sig] = refused[c] ? U : (level == '0' || level == '1') ? (flip(level, col.neg) == '1' ? T : F) : U;
        }
        oeNow = dev.oe ? in[sOe] : T;
        afterSimoff = !simulating;
        if (!simulating) {
            listTyped(e, row);
            out.vectors.push_back(e);
            return;
        }
        if (preload) {
            for (size_t c = 0; c < row.size(); ++c) {
                const Column& col = file.columns[c];
                const Sig& g = dev.sigs[size_t(col.sig)];
                const char v = row[c];
                place(e, c, isOutput(g.kind) ? anyChar : std::string(1, v));
                if (g.kind == Kind::Input) {
                    if (v != '0' && v != '1') vague("a preload with an input not 0 or 1");
                    e.pins[size_t(g.pin - 1)] = std::string(1, pinLevel(g, in[col.sig]));
                    last[col.sig] = char(in[col.sig]);
                } else if (g.kind == Kind::Clock) {
                    e.pins[size_t(g.pin - 1)] = "P";
                } else if (g.kind == Kind::Reg) {
                    // the values a preload loads are pin levels
                    if (v != '0' && v != '1') vague("a preload of a register not 0 or 1");
                    reg[col.sig] = ((v == '1') != g.low) ? T : F;
                    // the level loaded, as a value to drive or to test
                    e.pins[size_t(g.pin - 1)] = std::string(1, v) + (v == '1' ? 'H' : 'L');
                    // nothing is evaluated: a condition reads the output X
                    last[col.sig] = 'X';
                } else {
                    e.pins[size_t(g.pin - 1)] = refused[c] ? "X" : anyChar;
                    last[col.sig] = 'X';
                }
            }
            // the P is no level: the clock stays where it was
            out.vectors.push_back(e);
            return;
        }
        // the clock, then the registers, then the outputs
        const char ck = row[size_t(clockCol)] == 'R' ? drawn[size_t(clockCol)] : row[size_t(clockCol)];
        const bool ckNeg = file.columns[size_t(clockCol)].neg;
        const char level = refused[size_t(clockCol)] ? 'X' : flip(ck, ckNeg);
        int edge = 0;  // 1 clocked, -1 open
        if (level == 'C') {
            edge = clock == T ? 0 : 1;
            clock = F;
        } else if (level == 'K') {
            edge = 1;
            clock = T;
        } else if (level == '1') {
            edge = clock == F ? 1 : clock == T ? 0 : -1;
            clock = T;
        } else if (level == '0') {
            clock = F;
        } else {
            edge = -1;
            clock = U;
        }
        const Tri d0 = in[sA0], d1 = tAnd(in[sA1], in[sB]);
        for (auto [q, d] : {std::pair{sQ0, d0}, std::pair{sQ1, d1}}) {
            if (edge == 1)
                reg[q] = d;
            else if (edge == -1 && !(reg[q] == d && d != V))
                reg[q] = V;
        }
        char sim[sigCount];
        sim[sY] = shown(tAnd(in[sB], in[sC]));
        sim[sZ] = shown(tOr(in[sA1], in[sA2]));
        const Tri wEnable = tNot(in[sA2]);
        sim[sW] = wEnable == F ? 'Z' : wEnable == T ? shown(tXor(in[sA3], in[sB])) : 'X';
        sim[sQ0] = shownReg(sQ0);
        sim[sQ1] = shownReg(sQ1);
        for (size_t c = 0; c < row.size(); ++c) {
            const Column& col = file.columns[c];
            const Sig& g = dev.sigs[size_t(col.sig)];
            const char v = row[c];
            if (!isOutput(g.kind)) {
                const std::string pin(1, pinLevel(g, in[col.sig]));
                if (refused[c]) {
                    place(e, c, std::string(1, v) + "X");
                    e.pins[size_t(g.pin - 1)] = "X";
                } else if (v == 'R') {
                    place(e, c, std::string(1, drawn[c]));
                    e.pins[size_t(g.pin - 1)] = "X" + pin;
                } else {
                    place(e, c, std::string(1, v));
                    e.pins[size_t(g.pin - 1)] =
                        g.kind == Kind::Clock && (v == 'C' || v == 'K') ? std::string(1, v) : pin;
                }
                last[col.sig] = char(in[col.sig]);
                continue;
            }
            const char s = sim[col.sig];              // of the signal's sense
            const char shownHere = flip(s, col.neg);  // in the column
            const std::string showAny = s == 'V' ? anyChar : std::string(1, shownHere);
            const std::string pinAny = s == 'V' ? anyChar : std::string(1, pinOf(g, s));
            last[col.sig] = s;
            std::string& pin = e.pins[size_t(g.pin - 1)];
            if (refused[c]) {
                place(e, c, anyChar);
                pin = "X";
                continue;
            }
            pin = pinAny;
            bool match = true;
            switch (v) {
            case '*': place(e, c, showAny); break;
            case 'N':
                place(e, c, s == 'V' ? anyChar : "N" + showAny);
                pin = s == 'V' ? anyChar : "N" + pinAny;
                break;
            case 'H':
            case 'L':
                if (s == 'V') vague("a verdict on an open register");
                match = shownHere == v;
                place(e, c, showAny);
                break;
            case 'X':
                if (s == 'V') vague("a verdict on an open register");
                // a disabled output shows the Z found; the outputs that
                // may be disabled and are I/O pins (w) take the X as driven
                // into the pin, which then reads X
                match = s == 'X' || s == 'Z';
                place(e, c, s == 'Z' && g.kind == Kind::Comb ? "X" : showAny);
                if (s == 'Z' && g.kind == Kind::Comb) pin = "X";
                break;
            case 'Z':
                if (s == 'V' || s == 'X') vague("Z expected where the value is unknown");
                match = s == 'Z';
                place(e, c, showAny);
                break;
            case '0':
            case '1':
                // an I/O pin: driven while disabled, an expected value never
                // met while enabled
                if (s == 'V' || s == 'X') vague("a value driven into a pin of unknown drive");
                match = s == 'Z';
                place(e, c, match ? std::string(1, v) + "Z" : showAny);
                if (match) pin = "01Z";
                break;
            default: vague("a value the check does not draw");
            }
            if (!match) e.messages.insert("[0019sa] user expected (" + std::string(1, v) + ") for " + g.name);
        }
        out.vectors.push_back(e);
    }

    char shownReg(int q) const { return oeNow == F ? 'Z' : oeNow == T ? shown(reg[q]) : 'X'; }

    char pinLevel(const Sig& g, Tri t) const {
        if (t == U || t == V) return 'X';
        return ((t == T) != g.low) ? '1' : '0';
    }

    // Under SIMOFF: the values as typed, into the V field as pin levels.
    void listTyped(Expected& e, const std::vector<char>& row) {
        e.simoff = true;
        for (size_t c = 0; c < row.size(); ++c) {
            const Column& col = file.columns[c];
            const Sig& g = dev.sigs[size_t(col.sig)];
            const char v = row[c];
            place(e, c, std::string(1, v));
            std::string& pin = e.pins[size_t(g.pin - 1)];
            if (!isOutput(g.kind)) {
                pin = v == '0' || v == '1' ? std::string(1, pinLevel(g, logic(flip(v, col.neg)))) : std::string(1, v);
            } else if (v == 'H' || v == 'L') {
                pin = std::string(1, pinOf(g, flip(v, col.neg)));
            } else if (v == '*') {
                pin = "X";
            } else if (v == 'N') {
                pin = "NX";
            } else if (v == 'X' || v == 'Z') {
                pin = std::string(1, v);
            } else {
                vague("a value driven into an output under SIMOFF");
            }
        }
    }

    // A listing line with the pads and texts of ORDER in place.
    std::vector<std::string> blankLine() const {
        std::vector<std::string> line;
        for (const Item& it : file.items) {
            if (it.type == Item::Pad)
                line.insert(line.end(), size_t(it.pad), " ");
            else if (it.type == Item::Text)
                for (char ch : it.word) line.push_back(std::string(1, ch));
            else
                line.insert(line.end(), it.columns.size(), std::string());
        }
        return line;
    }
    void place(Expected& e, size_t c, const std::string& chars) { e.line[size_t(file.columns[c].at)] = chars; }

    const Device& dev;
    const SiFile& file;
    std::function<char(size_t, size_t)> random;
    std::vector<char> typed;
    bool simulating = true;
    bool afterSimoff = false;  // the last vector was not simulated
    Tri oeNow = T;             // the enable of the GAL registers in this vector
    Tri clock = F;
    Tri reg[sigCount];
    char last[sigCount];
    Outcome out;
};

// ---- the generator ----

class Generator {
public:
    Generator(const Device& d, uint32_t seed, const Flags& f) : dev(d), draw{seed}, flags(f) {}

    SiFile file(const std::string& head) {
        SiFile f;
        static const std::vector<std::string> bases = {"hex", "octal", "decimal", "binary"};
        f.base = draw.pick(bases);
        order(f);
        vars(f);
        file_ = &f;
        // a condition on an R column tests a simulated value too
        randomValues = flags.simulatedConditions && draw.chance(2);
        depth = 0;
        indexes = 0;
        // a first vector clocks the registers into a known state
        Stmt init{Stmt::Vec};
        init.row.assign(f.columns.size(), '*');
        for (size_t c = 0; c < f.columns.size(); ++c) {
            const Kind k = kindOf(f, c);
            if (k == Kind::Clock)
                init.row[c] = 'C';
            else if (k == Kind::Input)
                init.row[c] = draw.chance(2) ? '0' : '1';
        }
        init.text = lineText(f, init.row, false);
        f.stmts.push_back(init);
        if (draw.chance(3)) {
            f.macro = true;
            inMacro = true;
            f.macroBody = block(2 + draw.below(3));
            inMacro = false;
        }
        for (Stmt& s : block(3 + draw.below(6))) f.stmts.push_back(std::move(s));
        if (draw.chance(6)) f.stmts.push_back(Stmt{Stmt::Exit, "$EXIT \"end of the check\";"});
        f.text = render(f, head);
        return f;
    }

private:
    static Kind kindOfSig(const Device& d, int sig) { return d.sigs[size_t(sig)].kind; }
    Kind kindOf(const SiFile& f, size_t c) const { return kindOfSig(dev, f.columns[c].sig); }

    void addSignal(SiFile& f, int sig, bool neg) {
        Item it{Item::Signal, (neg ? "!" : "") + dev.sigs[size_t(sig)].name};
        it.columns.push_back(int(f.columns.size()));
        f.columns.push_back({sig, neg, int(f.items.size())});
        f.items.push_back(it);
    }
    void addField(SiFile& f, const std::string& name, const std::vector<int>& sigs, bool outputs) {
        Item it{Item::Field, name};
        it.outputs = outputs;
        for (int s : sigs) {
            it.columns.push_back(int(f.columns.size()));
            f.columns.push_back({s, false, int(f.items.size())});
        }
        f.items.push_back(it);
    }

    // ORDER: every signal once, in groups drawn in any order, with pads and
    // texts between them.
    void order(SiFile& f) {
        std::vector<int> groups = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        if (!dev.oe) groups.erase(std::find(groups.begin(), groups.end(), 3));
        draw.shuffle(groups);
        f.fieldBc = draw.chance(3);
        for (int g : groups) {
            if (!f.items.empty() && draw.chance(3)) {
                if (draw.chance(2))
                    f.items.push_back(Item(Item::Pad, "", 1 + draw.below(3)));
                else
                    f.items.push_back(Item(Item::Text, draw.chance(2) ? "|" : ":"));
            }
            const bool neg = draw.chance(4);
            switch (g) {
            case 0: addSignal(f, sClk, false); break;
            case 1: {
                const int form = draw.below(4);
                if (form == 0) {
                    addField(f, "a", {sA3, sA2, sA1, sA0}, false);
                } else if (form == 1 || form == 2) {
                    // a range gives a column for each member
                    Item it{Item::Field, form == 1 ? "a3..a0" : "a0..a3"};
                    std::vector<int> m =
                        form == 1 ? std::vector<int>{sA3, sA2, sA1, sA0} : std::vector<int>{sA0, sA1, sA2, sA3};
                    for (int s : m) {
                        it.columns.push_back(int(f.columns.size()));
                        f.columns.push_back({s, false, int(f.items.size())});
                    }
                    it.pad = -1;  // no quoted value over a range
                    f.items.push_back(it);
                } else {
                    for (int s : {sA0, sA1, sA2, sA3}) addSignal(f, s, draw.chance(4));
                }
                break;
            }
            case 2:
                if (f.fieldBc)
                    addField(f, "bc", {sB, sC}, false);
                else
                    addSignal(f, sB, neg);
                break;
            case 3: addSignal(f, sOe, neg); break;
            case 4:
                if (!f.fieldBc) addSignal(f, sC, neg);
                break;
            case 5: addSignal(f, sY, neg); break;
            case 6: addSignal(f, sZ, neg); break;
            case 7: addSignal(f, sW, neg); break;
            case 8:
                if (draw.chance(2)) {
                    addField(f, "q", {sQ1, sQ0}, true);
                } else {
                    addSignal(f, sQ0, draw.chance(4));
                    addSignal(f, sQ1, draw.chance(4));
                }
                break;
            }
        }
        int at = 0;
        for (Item& it : f.items) {
            if (it.type == Item::Pad)
                at += it.pad;
            else if (it.type == Item::Text)
                at += int(it.word.size());
            else
                for (int c : it.columns) f.columns[size_t(c)].at = at++;
        }
    }

    // VARs over plain columns: one of inputs (the clock among them), one of
    // outputs.
    void vars(SiFile& f) {
        for (bool outputs : {false, true}) {
            std::vector<int> sigs;
            for (const Column& c : f.columns) {
                const Kind k = kindOfSig(dev, c.sig);
                if (c.neg || (k == Kind::Comb || k == Kind::Reg) != outputs) continue;
                if (draw.chance(2)) sigs.push_back(c.sig);
            }
            if (sigs.empty()) continue;
            draw.shuffle(sigs);
            if (sigs.size() > 4) sigs.resize(4);
            f.vars.push_back({outputs ? "outs" : "ins", sigs, outputs});
        }
    }

    // A test value for a column; R only where the column's value is its
    // pin's level (the page does not say which of the two R draws).
    char value(Kind k, bool preload, bool pinSense = true) {
        const char v = drawValue(k, preload);
        return v == 'R' && (!pinSense || !randomValues) ? (draw.chance(2) ? '0' : '1') : v;
    }
    char drawValue(Kind k, bool preload) {
        if (preload) {
            switch (k) {
            case Kind::Clock: return 'P';
            case Kind::Input: return draw.chance(2) ? '0' : '1';
            case Kind::Comb: return flags.refused && draw.chance(6) ? draw.pickOf("HL") : draw.pickOf("X*N");
            case Kind::Reg: return draw.chance(2) ? '0' : '1';
            }
        }
        switch (k) {
        case Kind::Clock:
            if (flags.refusedClock && draw.chance(8)) return draw.pickOf("HL");
            if (draw.chance(25)) return 'X';
            return draw.pickOf("0011CCCCKKR");
        case Kind::Input:
            if (flags.refused && draw.chance(12)) return draw.pickOf("CKHL");
            if (draw.chance(20)) return 'X';
            return draw.pickOf("0001111R");
        case Kind::Comb:
            if (draw.chance(10)) return draw.pickOf("Z01");
            return draw.pickOf("HHHLLLX*N");
        case Kind::Reg:
            if (flags.refused && draw.chance(10)) return draw.pickOf("01");
            if (draw.chance(10)) return 'Z';
            return draw.pickOf("HHHLLLX*N");
        }
        return '*';
    }

    // A vector line: its values and its text, a field given a quoted value
    // at times.
    Stmt vectorLine() {
        const SiFile& f = *file_;
        Stmt s{Stmt::Vec};
        const bool preload = flags.preload && draw.chance(10);
        s.row.resize(f.columns.size());
        for (size_t c = 0; c < f.columns.size(); ++c)
            s.row[c] = value(kindOf(f, c), preload, f.columns[c].neg == dev.sigs[size_t(f.columns[c].sig)].low);
        wide.clear();
        s.text = lineText(f, s.row, true);
        s.wide = wide;
        return s;
    }

    std::string lineText(const SiFile& f, std::vector<char>& row, bool quotes) {
        std::string text;
        for (const Item& it : f.items) {
            if (it.type == Item::Pad || it.type == Item::Text) continue;
            if (!text.empty() && draw.chance(2)) text += ' ';
            if (quotes && it.type == Item::Field && it.pad != -1 && draw.chance(2)) {
                text += quoted(it, row);
                continue;
            }
            for (int c : it.columns) text += row[size_t(c)];
        }
        return text;
    }

    // A quoted value over a field: a number of its width in the base, or a
    // letter repeated; the field's values made to agree.
    std::string quoted(const Item& it, std::vector<char>& row) {
        const size_t w = it.columns.size();
        const bool preload = row[size_t(file_->columns[0].sig == sClk ? 0 : 0)] == 'P' || isPreload(row);
        long n = draw.below(1 << w);
        std::string letter;
        if (!it.outputs)
            letter = draw.chance(5) ? "X" : "";
        else if (!preload)
            letter = draw.chance(4) ? std::string(1, draw.pickOf("HLX*")) : "";
        const char q = it.outputs && !preload ? '"' : '\'';
        // wider than the field: error 13, the field takes the low bits
        if (letter.empty() && flags.wide && draw.chance(8)) {
            n += long(1 + draw.below(3)) << w;
            wide.push_back(q + inBase(n, file_->base) + q);
        }
        for (size_t m = 0; m < w; ++m) {
            const bool bit = (n >> (w - 1 - m)) & 1;
            char v = !letter.empty() ? letter[0] : (q == '"' ? (bit ? 'H' : 'L') : (bit ? '1' : '0'));
            row[size_t(it.columns[m])] = v;
        }
        return std::string(1, q) + (letter.empty() ? inBase(n, file_->base) : letter) + q;
    }
    bool isPreload(const std::vector<char>& row) const {
        for (size_t c = 0; c < row.size(); ++c)
            if (file_->columns[c].sig == sClk) return row[c] == 'P';
        return false;
    }

    Expr expr(int levels) {
        Expr e;
        if (levels == 0 || draw.chance(3)) {
            std::vector<std::string> names;
            if (inMacro) names.push_back("arg");
            for (int i = 0; i < indexes && !inMacro; ++i) names.push_back(std::string(1, char('i' + i)));
            if (!names.empty() && draw.chance(2)) {
                e.type = Expr::Name;
                e.name = draw.pick(names);
            } else {
                e.value = draw.below(6);
            }
            return e;
        }
        e.type = Expr::Op;
        e.op = draw.pickOf("+-*/&#$");
        e.paren = draw.chance(2);
        e.args = {expr(levels - 1), expr(levels - 1)};
        // no quotient by zero, no difference below zero
        if (e.op == '/') e.args[1] = num(1 + draw.below(3));
        if (e.op == '-') e.args[0] = num(6 + draw.below(4));
        if (e.op == '-' && e.args[1].type == Expr::Op) e.args[1] = num(draw.below(6));
        return e;
    }

    Cond condition() {
        const SiFile& f = *file_;
        Cond c;
        std::vector<std::vector<int>> lists;
        for (const Column& col : f.columns) {
            const Kind k = kindOfSig(dev, col.sig);
            // not w, disabled half the time
            if (col.neg || col.sig == sW || ((k == Kind::Comb || k == Kind::Reg) && !flags.simulatedConditions))
                continue;
            lists.push_back({col.sig});
        }
        lists.push_back({sA3, sA2, sA1, sA0});
        if (flags.simulatedConditions) lists.push_back({sQ1, sQ0});
        c.sigs = draw.pick(lists);
        const bool quoted = c.sigs.size() > 1 && draw.chance(2);
        static const std::vector<std::string> ops = {"=", "#", "<", ">", "<=", ">="};
        c.op = quoted ? draw.pick(ops) : draw.chance(2) ? "=" : "#";
        std::string value;
        if (quoted) {
            c.number = draw.below(1 << c.sigs.size());
            const bool outputs = kindOfSig(dev, c.sigs[0]) == Kind::Reg;
            value = std::string(1, outputs ? '"' : '\'') + inBase(c.number, f.base) + (outputs ? '"' : '\'');
        } else {
            for (int s : c.sigs) {
                const Kind k = kindOfSig(dev, s);
                c.letters += k == Kind::Comb || k == Kind::Reg ? draw.pickOf("HL") : draw.pickOf("01");
            }
            value = c.letters;
        }
        std::string list;
        if (c.sigs.size() == 4)
            list = "a";
        else if (c.sigs.size() == 2)
            list = "q";
        else
            list = dev.sigs[size_t(c.sigs[0])].name;
        c.text = list + " " + c.op + " " + value;
        return c;
    }

    // A block of n statements, nested at most three deep.
    std::vector<Stmt> block(int n) {
        std::vector<Stmt> out;
        const SiFile& f = *file_;
        for (int k = 0; k < n; ++k) {
            const int what = draw.below(depth >= 2 ? 9 : 15);
            switch (what) {
            case 0:
            case 1:
            case 2:
            case 3: out.push_back(vectorLine()); break;
            case 4: {
                Stmt r{Stmt::Repeat};
                r.n = draw.below(4);
                if (!flags.repeat0 && r.n == 0) r.n = 1;
                r.text = "$REPEAT " + std::to_string(r.n) + ";";
                out.push_back(r);
                out.push_back(vectorLine());
                break;
            }
            case 5:
            case 6:
                if (!flags.out || f.vars.empty()) break;
                setOrComp(out);
                break;
            case 7:
                if (!flags.out) break;
                out.push_back(Stmt{Stmt::Out, "$OUT;"});
                break;
            case 8:
                switch (draw.below(6)) {
                case 0: out.push_back(Stmt{Stmt::SimOff, "$SIMOFF;"}); break;
                case 1: out.push_back(Stmt{Stmt::SimOn, "$SIMON;"}); break;
                case 2: {
                    Stmt t{Stmt::Trace};
                    t.n = draw.below(3);
                    t.text = "$TRACE " + std::to_string(t.n) + ";";
                    out.push_back(t);
                    break;
                }
                case 3: out.push_back(Stmt{Stmt::Msg, "$MSG \"a message\";"}); break;
                default:
                    if (!file_->macro || inMacro) break;
                    Stmt c{Stmt::Call};
                    c.n = draw.below(4);
                    c.text = "$CALL mac(" + std::to_string(c.n) + ");";
                    out.push_back(c);
                }
                break;
            default: {
                // no nested FOR past two indexes or in the macro, no loop
                // that R could end
                const int kind = what % 4;
                if ((kind == 0 && (indexes >= 2 || inMacro)) || (kind >= 2 && randomValues)) continue;
                ++depth;
                Stmt s{Stmt::For};
                if (kind == 0) {
                    s.index = std::string(1, char('i' + indexes));
                    s.from = draw.below(3);
                    s.to = draw.below(3);
                    ++indexes;
                    s.body = block(1 + draw.below(3));
                    --indexes;
                    s.text = "$FOR " + s.index + " = " + std::to_string(s.from) + ".." + std::to_string(s.to) + ":";
                } else {
                    s.type = kind == 1 ? Stmt::If : kind == 2 ? Stmt::While : Stmt::Do;
                    s.cond = condition();
                    s.body = block(1 + draw.below(kind == 1 ? 3 : 2));
                    if (kind == 1 && draw.chance(2)) s.other = block(1 + draw.below(3));
                    s.text = kind == 1   ? "$IF " + s.cond.text + ":"
                             : kind == 2 ? "$WHILE " + s.cond.text + ":"
                                         : "$UNTIL " + s.cond.text + ";";
                }
                --depth;
                out.push_back(std::move(s));
            }
            }
        }
        return out;
    }

    void setOrComp(std::vector<Stmt>& out) {
        const SiFile& f = *file_;
        const int v = draw.below(int(f.vars.size()));
        const Var& var = f.vars[size_t(v)];
        const size_t w = var.sigs.size();
        if (draw.chance(2)) {
            Stmt c{Stmt::Comp};
            c.var = v;
            // kept within the group's width by an AND with its mask
            const Expr mask = num((1L << w) - 1);
            c.expr.type = Expr::Op;
            c.expr.op = '&';
            c.expr.paren = draw.chance(2);
            c.expr.args = {expr(2), mask};
            c.text = "$COMP " + var.name + " = " + exprText(c.expr) + ";";
            out.push_back(c);
            return;
        }
        Stmt s{Stmt::Set};
        s.var = v;
        if (draw.chance(3)) {
            const long n = draw.below(1 << w);
            const char q = var.outputs ? '"' : '\'';
            for (size_t m = 0; m < w; ++m) {
                const bool bit = (n >> (w - 1 - m)) & 1;
                s.set.push_back(var.outputs ? (bit ? 'H' : 'L') : (bit ? '1' : '0'));
            }
            s.text = "$SET " + var.name + " = " + q + inBase(n, f.base) + q + ";";
        } else {
            std::string letters;
            for (int sig : var.sigs) letters += value(kindOfSig(dev, sig), false, !dev.sigs[size_t(sig)].low);
            s.set.assign(letters.begin(), letters.end());
            s.text = "$SET " + var.name + " = " + letters + ";";
        }
        out.push_back(s);
    }

    static void renderBlock(std::ostringstream& o, const std::vector<Stmt>& stmts) {
        for (const Stmt& s : stmts) {
            switch (s.type) {
            case Stmt::For:
            case Stmt::If:
            case Stmt::While:
                o << s.text << "\n";
                renderBlock(o, s.body);
                if (!s.other.empty()) {
                    o << "$ELSE:\n";
                    renderBlock(o, s.other);
                }
                o << (s.type == Stmt::For ? "$ENDF;\n" : s.type == Stmt::If ? "$ENDIF;\n" : "$ENDW;\n");
                break;
            case Stmt::Do:
                o << "$DO:\n";
                renderBlock(o, s.body);
                o << s.text << "\n";
                break;
            default: o << s.text << "\n";
            }
        }
    }

    std::string render(const SiFile& f, const std::string& head) {
        std::ostringstream o;
        o << head;
        if (f.base != "hex" || draw.chance(2)) o << "BASE: " << f.base << ";\n";
        if (f.fieldBc) o << "FIELD bc = [b, c];\n";
        o << "ORDER: ";
        bool first = true;
        for (const Item& it : f.items) {
            o << (first ? "" : ", ");
            first = false;
            if (it.type == Item::Pad)
                o << "%" << it.pad;
            else if (it.type == Item::Text)
                o << "\"" << it.word << "\"";
            else
                o << it.word;
        }
        o << ";\n";
        for (const Var& v : f.vars) {
            o << "VAR " << v.name << " = ";
            for (size_t m = 0; m < v.sigs.size(); ++m) o << (m ? ", " : "") << dev.sigs[size_t(v.sigs[m])].name;
            o << ";\n";
        }
        o << "VECTORS:\n";
        renderBlock(o, {f.stmts.front()});
        if (f.macro) {
            o << "$MACRO mac(arg);\n";
            renderBlock(o, f.macroBody);
            o << "$MEND;\n";
        }
        renderBlock(o, std::vector<Stmt>(f.stmts.begin() + 1, f.stmts.end()));
        return o.str();
    }

    const Device& dev;
    Draw draw;
    Flags flags;
    SiFile* file_ = nullptr;
    int depth = 0, indexes = 0;
    bool inMacro = false;
    std::vector<std::string> wide;  // of the line being drawn
    // R in a file without WHILE and DO: the page does not say how R
    // draws, so a loop that R ends could end anywhere.
    bool randomValues = false;
};

// ---- the run read back ----

struct SimRun {
    int status = 0;
    std::vector<std::string> lines;                  // the vector lines, after "nnnn: "
    std::vector<std::vector<std::string>> messages;  // messages 19 and 21 under each
    std::vector<int> numbers;
    std::vector<std::string> pins;  // the V fields
    std::string failedLine;         // "N of M vectors failed, ..." or empty
    std::string fatal;              // a message on the output
    std::vector<int> fuses;         // the fuse map of the JEDEC file
    std::multiset<std::string> wide;  // the messages 13 of the listing
};

bool isVectorLine(const std::string& line) {
    return line.size() >= 6 && std::all_of(line.begin(), line.begin() + 4, ::isdigit) && line.compare(4, 2, ": ") == 0;
}

}  // namespace

class SimLanguage : public SimCompileTest, public testing::WithParamInterface<int> {
protected:
    SimLanguage() : SimCompileTest(KESTA3_PATH, "KestaProc", "kesta") {}

    static Flags flags() {
        Flags f;
        const char* env = std::getenv("VORN_SIM_LEAVE_OUT");
        std::string list = env ? env : "";
        std::istringstream words(list);
        for (std::string w; std::getline(words, w, ',');) {
            if (w == "out")
                f.out = false;
            else if (w == "refused")
                f.refused = false;
            else if (w == "refused-clock")
                f.refusedClock = false;
            else if (w == "preload")
                f.preload = false;
            else if (w == "repeat0")
                f.repeat0 = false;
            else if (w == "simulated-conditions")
                f.simulatedConditions = false;
            else if (w == "wide")
                f.wide = false;
            else if (!w.empty())
                ADD_FAILURE() << "VORN_SIM_LEAVE_OUT: no construct " << w;
        }
        return f;
    }
    static uint32_t seed() {
        const char* env = std::getenv("VORN_SIM_SEED");
        return env && *env ? uint32_t(std::strtoul(env, nullptr, 0)) : 20261218;
    }
    static int files() {
        const char* env = std::getenv("VORN_SIM_FILES");
        return env && *env ? std::atoi(env) : 75;
    }

    SimRun read(int status, const std::string& jedName) {
        SimRun r;
        r.status = status;
        // a run that went on far past the model (to the bound of vectors)
        // is read only so far
        std::string text = readFile(dir / "design.so");
        if (text.size() > (4u << 20)) text.resize(4u << 20);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("[0013sa]", 0) == 0) {
                r.wide.insert(line);
            } else if (isVectorLine(line)) {
                r.numbers.push_back(std::stoi(line.substr(0, 4)));
                r.lines.push_back(line.substr(6));
                r.messages.emplace_back();
            } else if (!r.lines.empty() && (line.rfind("[0019sa]", 0) == 0 || line.rfind("[0021sa]", 0) == 0)) {
                r.messages.back().push_back(line);
            }
        }
        for (const std::string& m : simLog)
            if (m.find(" vectors failed, listed in ") != std::string::npos ||
                m.find(" vector failed, listed in ") != std::string::npos)
                r.failedLine = m.substr(0, m.find(", listed in "));
            else if (m.find("sa] ") != std::string::npos && m.find("[0013sa]") == std::string::npos && r.fatal.empty())
                r.fatal = m;
        const std::string jed = readFile(dir / jedName);
        r.pins = readVectorFields(jed).vectors;
        r.fuses = jedReadFuses(jed).fuses;
        return r;
    }

    // The listing's first lines from its column heads on (the input stands
    // above them).
    std::string listingHead(int lines) const {
        std::string text = readFile(dir / "design.so");
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        size_t at = text.find("\n=");
        at = at == std::string::npos ? 0 : at + 1;
        size_t end = at;
        for (int i = 0; i < lines && end != std::string::npos; ++i) end = text.find('\n', end + 1);
        return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }

    // The first difference between the run and the model, or "".
    static std::string differs(const Outcome& m, const SimRun& r) {
        std::ostringstream d;
        if (!r.fatal.empty()) return "the run stopped: " + r.fatal;
        size_t failed = 0;
        for (size_t v = 0; v < m.vectors.size() || v < r.lines.size(); ++v) {
            if (v >= r.lines.size()) return "vector " + std::to_string(v + 1) + " missing from the listing";
            if (v >= m.vectors.size())
                return "vector " + std::to_string(v + 1) + " listed, the model has " +
                       std::to_string(m.vectors.size()) + ": " + r.lines[v];
            const Expected& e = m.vectors[v];
            const std::string& line = r.lines[v];
            std::string want;
            for (const std::string& s : e.line) want += s.empty() ? "?" : s.size() == 1 ? s : "[" + s + "]";
            if (r.numbers[v] != int(v + 1))
                return "vector " + std::to_string(v + 1) + " numbered " + std::to_string(r.numbers[v]);
            bool same = line.size() == e.line.size();
            for (size_t c = 0; same && c < line.size(); ++c)
                same = e.line[c].empty() || e.line[c].find(line[c]) != std::string::npos;
            if (!same) return "vector " + std::to_string(v + 1) + " listed " + line + ", the model: " + want;
            std::vector<std::string> got = r.messages[v];
            std::sort(got.begin(), got.end());
            const std::vector<std::string> expected(e.messages.begin(), e.messages.end());
            if (got != expected) {
                d << "vector " << v + 1 << " (" << line << ") has the messages " << testing::PrintToString(got)
                  << ", the model " << testing::PrintToString(expected);
                return d.str();
            }
            if (!expected.empty()) ++failed;
            if (v >= r.pins.size()) return "vector " + std::to_string(v + 1) + " has no V field";
            const std::string& pins = r.pins[v];
            std::string wantPins;
            for (const std::string& s : e.pins) wantPins += s.empty() ? "?" : s.size() == 1 ? s : "[" + s + "]";
            same = pins.size() == e.pins.size();
            for (size_t p = 0; same && p < pins.size(); ++p)
                same = e.pins[p].empty() || e.pins[p].find(pins[p]) != std::string::npos;
            if (!same)
                return "vector " + std::to_string(v + 1) + " (" + line + ") has the V field " + pins + ", the model " +
                       wantPins;
        }
        if (r.pins.size() != m.vectors.size())
            return std::to_string(r.pins.size()) + " V fields for " + std::to_string(m.vectors.size()) + " vectors";
        // "N of M vectors failed" (the plural aside)
        const std::string count =
            failed ? std::to_string(failed) + " of " + std::to_string(m.vectors.size()) + " vector" : "";
        if (r.failedLine.compare(0, count.size(), count) != 0 || (count.empty() && !r.failedLine.empty()))
            return "the run says \"" + r.failedLine + "\", the model \"" + count + "(s) failed\"";
        if (r.wide != m.wide)
            return "the listing has the messages " + testing::PrintToString(r.wide) + ", the model " +
                   testing::PrintToString(m.wide);
        if ((r.status == 0) != (failed == 0 && m.wide.empty()))
            return "the run ends " + std::to_string(r.status) + " with " + std::to_string(failed) + " vectors failed";
        return "";
    }
};

// Every file drawn for the device: the model's vectors, messages, count and
// V fields are the run's.
TEST_P(SimLanguage, RandomInputsAgreeWithThePage) {
    const Device& dev = devices()[size_t(GetParam())];
    const Flags leave = flags();
    const uint32_t s = seed() + uint32_t(GetParam());
    std::printf("seed %u (VORN_SIM_SEED=%u) on %s\n", s, seed(), dev.name.c_str());
    const std::string head = header("lang", "L-1");
    ASSERT_TRUE(compileText(designText(dev, head), "ja")) << testing::PrintToString(log);
    const std::string jedName = "lang.jed";
    const std::string original = readFile(dir / jedName);
    const std::vector<int> fuses = jedReadFuses(original).fuses;
    Generator gen(dev, s, leave);
    int compared = 0, dropped = 0, open = 0, failures = 0;
    for (int n = 0; compared < files() && n < files() * 20; ++n) {
        SiFile f = gen.file(head);
        // R drawn here before the run; the run draws its own
        const Outcome first =
            Model(dev, f, [](size_t v, size_t c) { return "01"[(v * 7 + c * 13 + v / 3) % 2]; }).run();
        if (first.vague) {
            if (std::getenv("VORN_SIM_WHY")) std::printf("drawn again: %s\n", first.why.c_str());
            ++dropped;
            continue;
        }
        writeFile(dir / jedName, original);
        reloadSim();
        const int status = simulateWith(f.text, "lj", "&");
        SimRun r = read(status, jedName);
        // R takes the value the run drew
        const Outcome m = Model(dev, f, [&](size_t v, size_t c) {
                              const size_t at = size_t(f.columns[c].at);
                              return v < r.lines.size() && at < r.lines[v].size() ? r.lines[v][at] : '0';
                          }).run();
        if (m.vague) {
            ++open;
            continue;
        }
        ++compared;
        std::string diff = differs(m, r);
        if (diff.empty() && r.fuses != fuses) diff = "the fuse map of the JEDEC file changed";
        if (!diff.empty() && std::getenv("VORN_SIM_KEEP")) {
            // the design and the input kept for a run by hand
            const std::filesystem::path keep =
                std::string(std::getenv("VORN_SIM_KEEP")) + "/" + dev.name + "-" + std::to_string(n);
            std::filesystem::create_directories(keep);
            writeFile(keep / "lang.pld", designText(dev, head));
            writeFile(keep / "lang.si", f.text);
        }
        if (!diff.empty()) {
            ADD_FAILURE() << "file " << n << " of seed " << s << " on " << dev.name << ": " << diff << "\n"
                          << f.text << "--- listing\n"
                          << listingHead(40) << "--- output\n"
                          << testing::PrintToString(simLog);
            // a simulator that differs may run each loop to its bound: three
            // files tell enough
            if (++failures == 3) break;
        }
    }
    if (failures == 3) std::printf("stopped at the third file that differs\n");
    std::printf("%d files compared, %d drawn again (a result the page leaves open), %d open by R, %d differ\n",
                compared, dropped, open, failures);
}

INSTANTIATE_TEST_SUITE_P(Devices, SimLanguage, testing::Range(0, 4),
                         [](const testing::TestParamInfo<int>& p) { return devices()[size_t(p.param)].name; });
