// Register-type conversion: the equations written for each described and
// selected flip-flop type, the added and hidden inputs, the device check and
// the failures; and, for every conversion, that the written inputs drive the
// selected flip-flop to the next state the described one would reach.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sstream>

#include "errors.h"
#include "output/regconv.h"
#include "pass.h"
#include "vb_support.h"

namespace {

using Inputs = std::vector<std::pair<const char*, const char*>>;

// The register q (pin 19) with its inputs fed by a (pin 2) and b (pin 3).
class RegConv : public VbTest {
protected:
    // Starts again from a fresh state, then declares the design.
    void registerDesign(const Inputs& inputs, int level) {
        TearDown();
        SetUp();
        allHeaderItems();
        declare("a", 2);
        declare("b", 3);
        declare("q", 19);
        for (const auto& [input, expr] : inputs) assign(input, expr);
        symbol("q")->ff = static_cast<uint16_t>(level);
    }
};

TEST(RegConvCodes, KindsLettersAndTwins) {
    EXPECT_EQ(extRegKind("d"), 1);
    EXPECT_EQ(extRegKind("t"), 27);
    EXPECT_EQ(extRegKind("j"), 10);
    EXPECT_EQ(extRegKind("k"), 11);
    EXPECT_EQ(extRegKind("r"), 9);
    EXPECT_EQ(extRegKind("s"), 8);
    EXPECT_EQ(extRegKind("oe"), 0);
    EXPECT_EQ(extRegKind(""), 0);
    EXPECT_EQ(extRegKind("t1"), 0);
    EXPECT_STREQ(ffExtensionLetter(1), "d");
    EXPECT_STREQ(ffExtensionLetter(2), "t");
    EXPECT_STREQ(ffExtensionLetter(3), "j");
    EXPECT_STREQ(ffExtensionLetter(4), "s");
    EXPECT_STREQ(ffExtensionLetter(0), "");
    EXPECT_EQ(regConvMakeCode("t", 0x83), 0x1B03);
    EXPECT_EQ(regConvMakeCode("oe", 2), 0x0002);
    for (uint16_t c : {0x0103, 0x0104, 0x0105, 0x1B03, 0x1B04, 0x1B05}) EXPECT_TRUE(regConvHasTwin(c)) << c;
    for (uint16_t c : {0x0102, 0x1B01, 0x0801, 0x0A02, 0x0005, 0x0000}) EXPECT_FALSE(regConvHasTwin(c)) << c;
}

struct Case {
    const char* what;
    Inputs inputs;  // register inputs of q and their expressions
    int level;                                                // REGISTER_SELECT q = level
    const char* expected;                                     // the equations of q's inputs
};

// Signals: a (pin 2) and b (pin 3) feed the inputs of the register q (pin 19).
const Case cases[] = {
    {"D as T", {{"q.d", "a"}}, 2, "eq q.t = ( ( a ) $ ( q ) )\n"},
    {"T as D", {{"q.t", "a"}}, 1, "eq q.d = ( ( a ) $ ( q ) )\n"},
    {"D as JK", {{"q.d", "a"}}, 3, "eq q.j = ( a )\neq q.k = !( a )\n"},
    {"D as SR", {{"q.d", "a"}}, 4, "eq q.r = !( a )\neq q.s = ( a )\n"},
    {"T as JK", {{"q.t", "a"}}, 3, "eq q.j = ( a )\neq q.k = ( a )\n"},
    {"T as SR", {{"q.t", "a"}}, 4, "eq q.r = ( ( a ) & ( q ) )\neq q.s = ( ( a ) & !( q ) )\n"},
    {"JK as D", {{"q.j", "a"}, {"q.k", "b"}}, 1,
     "eq q.d = ( ( ( a ) & !q ) # ( ( a ) & !( b ) ) # ( !( b ) & q ) )\neq .q.k = ( b )\n"},
    {"JK as T", {{"q.j", "a"}, {"q.k", "b"}}, 2,
     "eq .q.k = ( b )\neq q.t = ( ( ( a ) & ( b ) ) # ( !( a ) & ( b ) & q ) # ( ( a ) & !( b ) & !q ) )\n"},
    {"SR as D", {{"q.s", "a"}, {"q.r", "b"}}, 1,
     "eq q.d = ( ( a ) # ( !( b ) & ( q ) ) )\neq .q.s = ( a )\n"},
    {"SR as T", {{"q.s", "a"}, {"q.r", "b"}}, 2,
     "eq .q.s = ( a )\neq q.t = ( ( ( a ) & !q ) # ( ( b ) & q ) )\n"},
    {"D as D and T", {{"q.d", "a"}}, 5, "eq q.d = ( a )\neq q.t = ( ( a ) $ ( q ) )\n"},
    {"T as D and T", {{"q.t", "a"}}, 5, "eq q.d = ( ( a ) $ ( q ) )\neq q.t = ( a )\n"},
    {"JK without K", {{"q.j", "a"}}, 1, "eq q.d = ( ( ( a ) & !q ) # ( ( a ) & !( 0 ) ) # ( !( 0 ) & q ) )\n"},
    {"no conversion", {{"q.d", "a"}}, 0, "eq q.d = ( a )\n"},
    {"D as D", {{"q.d", "a"}}, 1, "eq q.d = ( a )\n"},
    {"JK as JK", {{"q.j", "a"}, {"q.k", "b"}}, 3, "eq q.j = ( a )\neq q.k = ( b )\n"},
    {"SR as SR", {{"q.s", "a"}, {"q.r", "b"}}, 4, "eq q.r = ( b )\neq q.s = ( a )\n"},
};

// The equations of q's inputs, in the order written.
std::string inputEquations(const std::string& dump) {
    std::string ordered;
    std::istringstream in(dumpLines(dump, "eq"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("eq q.", 0) == 0 || line.rfind("eq .q", 0) == 0) ordered += line + "\n";
    return ordered;
}

TEST_F(RegConv, EquationsByCode) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registerDesign(c.inputs, c.level);
        VbContents vb = write();
        EXPECT_EQ(inputEquations(vbFormatText(vb)), c.expected);
        EXPECT_TRUE(messages().empty());
        // The header counts the added inputs.
        size_t records = 0;
        for (const SymbolRecord& s : vb.sections[0].symbols) records += s.type != 6 && s.type != 7;
        EXPECT_EQ(vb.sections[0].header.nsym, records + 3);
    }
}

TEST_F(RegConv, HiddenAndAddedInputs) {
    registerDesign({{"q.j", "a"}, {"q.k", "b"}}, 1);
    const std::string d = dump();
    // q.j became q.d (JK as D, low byte 1); q.k became the intermediate .q.
    EXPECT_NE(d.find("\"q\" \"d\" pin 19 type 5 flags 0x41 demorg 0 ff 1"), std::string::npos) << d;
    EXPECT_NE(d.find("\".q\" \"k\" pin 19 type 3 flags 0x41 demorg 0 ff 0"), std::string::npos) << d;
    EXPECT_NE(d.find("\"q\" \"\" pin 19 type 2 flags 0x01 demorg 0 ff 0"), std::string::npos) << d;
    registerDesign({{"q.d", "a"}}, 5);
    const std::string both = dump();
    EXPECT_NE(both.find("\"q\" \"d\" pin 19 type 5 flags 0x41 demorg 0 ff 5"), std::string::npos) << both;
    EXPECT_NE(both.find("\"q\" \"t\" pin 19 type 5 flags 0x41 demorg 0 ff 2"), std::string::npos) << both;
}

// Between JK and SR, and from either to D and T at once, there is no
// formula: the register stays as described.
TEST_F(RegConv, TwoInputRegistersWithoutAFormula) {
    struct Case {
        const char* j;
        const char* k;
        int level;
    };
    for (const Case& c : {Case{"q.j", "q.k", 4}, Case{"q.j", "q.k", 5}, Case{"q.s", "q.r", 3}, Case{"q.s", "q.r", 5}}) {
        SCOPED_TRACE(std::string(c.j) + " level " + std::to_string(c.level));
        registerDesign({{c.j, "a"}, {c.k, "b"}}, c.level);
        const std::string eqs = inputEquations(dump());
        EXPECT_NE(eqs.find(std::string("eq ") + c.j + " = ( a )"), std::string::npos) << eqs;
        EXPECT_NE(eqs.find(std::string("eq ") + c.k + " = ( b )"), std::string::npos) << eqs;
        EXPECT_EQ(messages(), std::vector<std::string>{"[0050va] Please note: invalid register type conversion: q"});
    }
}

TEST_F(RegConv, LevelTheDeviceLacks) {
    registerDesign({{"q.d", "a"}}, 4);
    device.registerLevels = {1, 2, 3};  // no SR flip-flops
    EXPECT_EQ(inputEquations(dump()), "eq q.d = ( a )\n");
    EXPECT_EQ(messages(), std::vector<std::string>{"[0050va] Please note: invalid register type conversion: q"});
    EXPECT_EQ(errCount(), 0);
}

// A REGISTER_SELECT on q converts q's inputs only, not those of q2.
TEST_F(RegConv, OnlyTheNamedSignal) {
    registerDesign({{"q.d", "a"}}, 2);
    declare("q2", 18);
    declare("qq", 17);
    assign("q2.d", "b");
    assign("qq.d", "a");
    const std::string eqs = dumpLines(dump(), "eq");
    EXPECT_EQ(eqs, "eq q.t = ( ( a ) $ ( q ) )\neq q2.d = ( b )\neq qq.d = ( a )\n");
}

TEST_F(RegConv, SelectOnTheInputItself) {
    registerDesign({{"q.d", "a"}}, 0);
    symbol("q.d")->ff = 2;  // REGISTER_SELECT q.d = 2
    EXPECT_EQ(inputEquations(dump()), "eq q.t = ( ( a ) $ ( q ) )\n");
}

TEST_F(RegConv, WithoutTheRegisterOutputIsFatal) {
    allHeaderItems();
    declare("a", 2);
    assign("r.d", "a");  // no plain r
    symbol("r.d")->ff = 2;
    EXPECT_THROW(vbWritePath("VBtest", {}), PassFatal);
    EXPECT_EQ(messages().back(), "[1050va] program error:  symbol table corrupted");
}

// With DeMorgan level 2 the input has a twin; the conversion takes the
// input and makes the twin the hidden other input.
TEST_F(RegConv, WithDemorganTwins) {
    registerDesign({{"q.d", "a"}}, 2);
    device.cells[{19, 1}] = 3;  // q.d on a cell of programmable polarity
    symbol("q.d")->demorg = 0x82;
    const std::string d = dump();
    EXPECT_EQ(inputEquations(d), "eq q.t = ( ( a ) $ ( q ) )\neq .q$demorg.d = ( a )\n");
    EXPECT_NE(d.find("\".q$demorg\" \"d\" pin 19 type 3 flags 0x41 demorg 2 ff 0"), std::string::npos) << d;
}

// ---- The written inputs against the flip-flops' behaviour.

// Evaluates an equation's tokens: a negated group binds tightest, then AND,
// OR, XOR, as pass B reads them.
struct Evaluator {
    const std::vector<TokenRecord>& t;
    std::function<bool(uint32_t)> var;
    size_t i = 0;
    bool at(uint8_t tok) const { return i < t.size() && t[i].tok == tok; }
    bool primary() {
        if (at(vbTokOpen)) {
            const bool neg = t[i].flags & vbFlagPol;
            ++i;
            bool v = xorExpr();
            EXPECT_TRUE(at(vbTokClose));
            ++i;
            return neg ? !v : v;
        }
        const TokenRecord& r = t[i++];
        bool v = r.tok == vbTokVariable ? var(r.value) : r.value != 0;
        return r.flags & vbFlagPol ? !v : v;
    }
    bool andExpr() {
        bool v = primary();
        while (at(vbTokAnd)) {
            ++i;
            v = primary() && v;
        }
        return v;
    }
    bool orExpr() {
        bool v = andExpr();
        while (at(vbTokOr)) {
            ++i;
            v = andExpr() || v;
        }
        return v;
    }
    bool xorExpr() {
        bool v = orExpr();
        while (at(vbTokXor)) {
            ++i;
            v = orExpr() != v;
        }
        return v;
    }
};

bool nextD(bool d, bool) { return d; }
bool nextT(bool t, bool q) { return t != q; }
bool nextJK(bool j, bool k, bool q) { return (j && !q) || (!k && q); }
bool nextSR(bool s, bool r, bool q) { return s || (!r && q); }

TEST_F(RegConv, ConversionsKeepTheBehaviour) {
    struct Described {
        const char* what;
        Inputs inputs;
        std::function<bool(bool a, bool b, bool q)> next;  // with a and b on its inputs
        bool sr;                                           // S and R both 1 is not a state
    };
    const Described described[] = {
        {"D", {{"q.d", "a"}}, [](bool a, bool, bool q) { return nextD(a, q); }, false},
        {"T", {{"q.t", "a"}}, [](bool a, bool, bool q) { return nextT(a, q); }, false},
        {"JK", {{"q.j", "a"}, {"q.k", "b"}}, [](bool a, bool b, bool q) { return nextJK(a, b, q); }, false},
        {"SR", {{"q.s", "a"}, {"q.r", "b"}}, [](bool a, bool b, bool q) { return nextSR(a, b, q); }, true},
    };
    for (const Described& d : described) {
        for (int level = 1; level <= 5; ++level) {
            SCOPED_TRACE(std::string(d.what) + " with level " + std::to_string(level));
            registerDesign(d.inputs, level);
            VbContents vb = write();
            const VbSection& sec = vb.sections[0];
            std::map<uint32_t, const SymbolRecord*> byOrd;
            for (const SymbolRecord& s : sec.symbols) byOrd[s.ord] = &s;
            // The equations of q's inputs that remain outputs, by extension.
            std::map<std::string, std::vector<TokenRecord>> eq;
            for (size_t i = 0; i < sec.tokens.size();) {
                const SymbolRecord* target = byOrd[sec.tokens[i].value];
                size_t end = i + 1;
                while (sec.tokens[end].tok != vbTokPend) ++end;
                if (target->name == "q") eq[target->ext].assign(sec.tokens.begin() + i + 1, sec.tokens.begin() + end);
                i = end + 1;
            }
            const bool unsupported = d.inputs.size() == 2 && level >= 3 && level != (d.sr ? 4 : 3);
            int checked = 0;
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    for (int q = 0; q < 2; ++q) {
                        if (d.sr && a && b) continue;
                        auto var = [&](uint32_t ord) {
                            const std::string& n = byOrd[ord]->name;
                            return n == "a" ? a != 0 : n == "b" ? b != 0 : q != 0;
                        };
                        auto value = [&](const char* ext) {
                            Evaluator e{eq.at(ext), var};
                            return e.xorExpr();
                        };
                        const bool want = d.next(a, b, q);
                        if (eq.count("d")) { EXPECT_EQ(value("d"), want) << "d, a=" << a << " b=" << b << " q=" << q; }
                        if (eq.count("t")) { EXPECT_EQ(nextT(value("t"), q), want) << "t, a=" << a << " b=" << b << " q=" << q; }
                        if (eq.count("j")) {
                            ASSERT_TRUE(eq.count("k"));
                            EXPECT_EQ(nextJK(value("j"), value("k"), q), want) << "jk, a=" << a << " b=" << b << " q=" << q;
                        }
                        if (eq.count("s")) {
                            ASSERT_TRUE(eq.count("r"));
                            EXPECT_FALSE(value("s") && value("r"));
                            EXPECT_EQ(nextSR(value("s"), value("r"), q), want) << "sr, a=" << a << " b=" << b << " q=" << q;
                        }
                        ++checked;
                    }
            const char* selected[] = {"", "d", "t", "j", "s", "d"};
            if (unsupported) {
                EXPECT_EQ(messages().size(), 1u);  // warning 50, the register stays as described
            } else {
                EXPECT_TRUE(eq.count(selected[level])) << "no input of the selected type";
                EXPECT_TRUE(messages().empty());
            }
            EXPECT_GT(checked, 0);
        }
    }
}

}  // namespace
