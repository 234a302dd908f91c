// Conditions, loops and OUT of the '$' lines. A statement acts as it is
// read: IF and WHILE push a frame whose condition decides whether the
// statements inside take effect; DO, WHILE and FOR note a position of the
// input, and UNTIL, ENDW and ENDF move the input back there to read the body
// again. Inside a frame that does not take effect every statement is read
// without its effect, and its loops end at their closing statement.
#include "control.h"

#include <cstring>
#include <string>
#include <vector>

#include "actions.h"
#include "callouts.h"
#include "errors.h"
#include "lists.h"
#include "macros.h"
#include "messages.h"
#include "order.h"
#include "parse.h"
#include "source.h"
#include "strstore.h"
#include "tables.h"
#include "variables.h"

namespace {

enum FrameKind : uint8_t { frameIf = 0, frameDo = 1, frameWhile = 2, frameFor = 3 };

// Relation bits of a condition.
enum : uint8_t { relEqual = 1, relNotEqual = 2, relLess = 4, relGreater = 8 };

struct Frame {
    FrameKind kind = frameIf;
    bool active = true;
    // IF, DO and WHILE
    bool elseSeen = false;
    int count = 0;           // condition signals
    bool result = true;
    uint32_t compare = 0;    // the quoted number compared with
    uint32_t position = 0;   // DO: after its ':'; WHILE: its '$'
    int vectors = 0;         // DO, WHILE: vectors simulated when the pass began
    // FOR
    ForLoop loop;
};

// The condition being read.
struct Scratch {
    bool numeric = false;    // a quoted number is compared
    bool levels = false;     // it was written between double quotes
    uint8_t relation = 0;
    const ForLoop* index = nullptr;  // the condition compares a loop index
    std::vector<uint16_t> values;    // one value code per condition signal
    long expansions = 0;             // variables expanded into their members
};

struct ControlState {
    std::vector<Frame> frames;  // innermost last
    Scratch cond;
    long passes = 0;  // loop bodies read again in this run
};
ControlState ctl;

// Members that lead back to their variable would expand for ever.
constexpr long expansionLimit = 65536;

bool isName(const SimToken* tok) { return tok && (tok->code == tcIdent || tok->code == tcIndexed); }
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

Frame* innermost() { return ctl.frames.empty() ? nullptr : &ctl.frames.back(); }

Frame& nestPush(FrameKind kind) {
    if (static_cast<int>(ctl.frames.size()) >= ctlMaxDepth) errFatal(smMemory, "too many nested statements");
    bool active = true;
    if (const Frame* parent = innermost()) {
        if (!parent->active)
            active = false;
        else if (parent->kind == frameIf || parent->kind == frameWhile)
            active = parent->result;
    }
    ctl.frames.reserve(ctlMaxDepth);  // loops keep pointers to their frames
    Frame& f = ctl.frames.emplace_back();
    f.kind = kind;
    f.active = active;
    f.vectors = ordState().vectors;
    return f;
}

void nestPop() {
    if (ctl.frames.empty()) errFatal(1002, saActions);
    ctl.frames.pop_back();
}

void clearScratch() {
    ctl.cond.numeric = ctl.cond.levels = false;
    ctl.cond.relation = 0;
    ctl.cond.index = nullptr;
    ctl.cond.values.clear();
    ctl.cond.expansions = 0;
}

// The frame the condition being read belongs to.
Frame* condFrame() {
    Frame* f = innermost();
    return f && f->kind != frameFor ? f : nullptr;
}

// a REL b by the relation bits; any other relation is fatal 9 with the text.
bool relate(uint32_t a, uint32_t b, const char* bad) {
    switch (ctl.cond.relation) {
    case relEqual: return a == b;
    case relNotEqual: return a != b;
    case relLess: return a < b;
    case relLess | relEqual: return a <= b;
    case relGreater: return a > b;
    case relGreater | relEqual: return a >= b;
    default: errFatal(smSyntax, bad);
    }
}

// The value codes a letter of a condition may name.
uint16_t conditionCode(char c) {
    static const char letters[] = "01CHKLNPXZ";
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 0 || !std::strchr(letters, c)) return 0;
    const TableEntry* e = lexFindInTable(lexValues, lexValueCount, static_cast<unsigned char>(c));
    return e ? e->code : 0;
}

// A quoted number of the current base as the compare value.
void compareNumber(const char* text) {
    if (ctl.cond.index) errFatal(smSyntax, "unsigned decimal value expected");
    if (Frame* f = condFrame()) f->compare = strToValue(text, simCallouts().numberBase());
}

// The letters compared with the signals' values, or a decimal with a loop index.
void compareLetters(const char* text) {
    Frame* f = condFrame();
    if (!f || !f->active) return;
    if (ctl.cond.index) {
        uint32_t n = 0;
        if (!varDecimal(text, 0xffff, &n)) errFatal(smSyntax, "bad value in condition");
        f->result = relate(ctl.cond.index->current, n, "bad condition");
        return;
    }
    const std::string t = text ? text : "";
    if (static_cast<int>(t.size()) != f->count) errFatal(smSyntax, "bad field width in condition");
    bool equal = true;
    for (size_t i = 0; i < t.size(); ++i) {
        const uint16_t code = conditionCode(t[i]);
        if (code == 0) errFatal(smTestValue, std::string(1, t[i]).c_str());
        if (i >= ctl.cond.values.size() || ctl.cond.values[i] != code) equal = false;
    }
    if (ctl.cond.relation == relEqual)
        f->result = equal;
    else if (ctl.cond.relation == relNotEqual)
        f->result = !equal;
    else
        errFatal(smSyntax, "bad condition");
}

// At the condition's end: the signals' values as a number against a
// quoted number; a letters comparison has set the result already.
void conditionTest(Frame& f) {
    if (!ctl.cond.numeric || ctl.cond.index) return;
    uint32_t value = 0;
    for (uint16_t code : ctl.cond.values) value = varShiftBit(value, code, "bad value in condition");
    f.result = relate(value, f.compare, "condition");
}

// A condition reads simulated values, which only a simulated vector changes:
// a pass through a loop's body without one would repeat for ever.
void nextPass(Frame& f) {
    if (ordState().vectors == f.vectors) errFatal(smSyntax, "endless loop");
    f.vectors = ordState().vectors;
}

Frame* expectFrame(FrameKind kind, const char* misplaced) {
    Frame* f = innermost();
    if (!f || f->kind != kind) errFatal(smSyntax, misplaced);
    return f;
}

// The '$' that begins the WHILE statement whose keyword ends before pos.
uint32_t dollarBefore(uint32_t pos) {
    const uint32_t at = pos >= 5 ? pos - 5 : 0;  // the keyword's first character
    uint32_t dollar = 0;
    return srcFindBackOnLine(at, '$', &dollar) ? dollar : at;
}

// A value of FOR: a decimal of 16 bits, or the argument it names.
uint16_t loopValue(const SimToken* tok) {
    const char* text = tok ? tok->text : nullptr;
    if (text)
        if (const MacroArg* arg = macArgument(text)) text = arg->text.c_str();
    uint32_t v = 0;
    if (!varDecimal(text, 0xffff, &v)) errFatal(smSyntax, "unsigned decimal value expected");
    return static_cast<uint16_t>(v);
}

ForLoop* openLoop() {
    Frame* f = innermost();
    return f && f->kind == frameFor ? &f->loop : nullptr;
}

}  // namespace

void ctlReset() {
    ctl = ControlState{};
    varReset();
    macReset();
}

void ctlOrderReset() {
    ctl.frames.clear();
    clearScratch();
    varClear();
    macClear();
}

bool stmtActive() {
    const Frame* f = innermost();
    if (!f) return true;
    if (!f->active) return false;
    if (f->kind == frameIf || f->kind == frameWhile) return f->result;
    return true;
}

int ctlDepth() { return static_cast<int>(ctl.frames.size()); }

const ForLoop* ctlFindLoop(const char* name) {
    for (size_t i = ctl.frames.size(); i-- > 0;)
        if (ctl.frames[i].kind == frameFor && same(ctl.frames[i].loop.index, name)) return &ctl.frames[i].loop;
    return nullptr;
}

// Every body read again counts against the run's limit: loops (and macro
// calls) that do end but would run for hours are stopped as if they did not.
void ctlCountPass() {
    if (++ctl.passes > ctlMaxPasses) errFatal(smSyntax, "endless loop");
}

void ctlClearNumericFlags() { ctl.cond.numeric = ctl.cond.levels = false; }
bool ctlLevelsQuote() { return ctl.cond.levels; }

// Conditions
void actIfBegin(SimToken*&) {
    clearScratch();
    nestPush(frameIf);
}

void actWhileBegin(SimToken*&) {
    clearScratch();
    Frame& f = nestPush(frameWhile);
    f.result = false;
    f.position = dollarBefore(srcTell());
}

void actUntilBegin(SimToken*&) {
    clearScratch();
    Frame* f = expectFrame(frameDo, "misplaced UNTIL");
    f->count = 0;
    f->compare = 0;
    f->result = false;
}

// Inside a frame that does not take effect the elements are not looked up.
void actCondElement(SimToken*& tok) {
    Frame* f = condFrame();
    if (!f || !f->active || !isName(tok)) return;
    const char* name = tok->text;
    if (const MacroArg* arg = macArgument(name)) {
        if (arg->code != tcValue) errFatal(smSyntax, "wrong value for argument in macro call");
        name = strIntern(arg->text.c_str());
    }
    const bool positive = (tok->flags & tokPositive) != 0;
    if (const OrderEntry* column = varColumn(name)) {
        ++f->count;
        uint16_t code = column->simulated;
        if (positive != varOrderPositive(*column)) code = varExchange(code);
        ctl.cond.values.push_back(code);
        return;
    }
    if (const Variable* v = varFind(name)) {
        if (++ctl.cond.expansions > expansionLimit) errFatal(smSyntax, name);
        SimList* members = varCopyMembers(*v, !positive);
        prsPutListBack(members);
        tokListFreeHead(members);
        return;
    }
    if (const ForLoop* loop = ctlFindLoop(name)) {
        ctl.cond.index = loop;
        return;
    }
    // A signal of the design has no value to test unless ORDER gives it a
    // column; unknown symbol is for names the design does not have.
    if (simCallouts().findSignal(name) >= 0) errFatal(smSyntax, (std::string("not in ORDER: ") + name).c_str());
    errFatal(smUnknownSymbol, name);
}

void actCondRelation(SimToken*& tok) {
    if (!tok) return;
    switch (tok->code) {
    case tcEquals: ctl.cond.relation |= relEqual; break;
    case tcHash: ctl.cond.relation |= relNotEqual; break;
    case tcLess: ctl.cond.relation |= relLess; break;
    case tcGreater: ctl.cond.relation |= relGreater; break;
    default: break;
    }
}

// Also SET's quoted number.
void actCondQuote(SimToken*& tok) {
    ctl.cond.numeric = true;
    ctl.cond.levels = tok && tok->code == tcDQuote;
}

void actCondNumber(SimToken*& tok) {
    if (tok && tok->code == tcValue) compareNumber(tok->text);
}

void actCondQuoteEnd(SimToken*&) {}

void actCondLetters(SimToken*& tok) {
    if (!tok || tok->code != tcValue) return;
    if (const MacroArg* arg = macArgument(tok->text)) {
        if (arg->code == tcQuote || arg->code == tcDQuote) {
            ctl.cond.numeric = true;
            ctl.cond.levels = arg->code == tcDQuote;
            compareNumber(arg->text.c_str());
            return;
        }
        compareLetters(arg->text.c_str());
        return;
    }
    compareLetters(tok->text);
}

void actIfTest(SimToken*&) {
    Frame* f = condFrame();
    if (f && f->kind == frameIf && f->active) conditionTest(*f);
}

void actWhileTest(SimToken*&) {
    Frame* f = condFrame();
    if (f && f->kind == frameWhile && f->active) conditionTest(*f);
}

void actUntilTest(SimToken*&) {
    Frame* f = innermost();
    if (!f || f->kind != frameDo) errFatal(1030, saActions);
    if (!f->active)
        f->result = true;
    else
        conditionTest(*f);
    if (!f->result) {
        nextPass(*f);
        ctlCountPass();
        srcSeek(f->position);
        return;
    }
    nestPop();
}

// IF, ELSE, ENDIF
void actElse(SimToken*&) {
    Frame* f = innermost();
    if (!f || f->kind != frameIf || f->elseSeen) errFatal(smSyntax, "missplaced ELSE");
    f->result = !f->result;
    f->elseSeen = true;
}

void actEndif(SimToken*&) {
    expectFrame(frameIf, "missplaced ENDIF");
    nestPop();
}

// DO
void actDoBegin(SimToken*&) {
    Frame& f = nestPush(frameDo);
    f.position = srcTell();
}

// ENDW at the end of its line: the input goes back to the '$' of the WHILE,
// which is read again and pushes a new frame; the end of the line goes back
// for the '$' line's own end.
void actEndw(SimToken*& tok) {
    Frame* f = expectFrame(frameWhile, "misplaced ENDW");
    if (!f->active) f->result = false;
    if (f->result) {
        nextPass(*f);
        ctlCountPass();
        srcSeek(f->position);
    }
    nestPop();
    if (tok && tok->code == tcEol) {
        prsPutBack(tok);
        tok = nullptr;
    }
}

// FOR, ENDF
void actForBegin(SimToken*&) { nestPush(frameFor); }

void actForIndex(SimToken*& tok) {
    ForLoop* loop = openLoop();
    if (!loop || !isName(tok)) return;
    const char* name = tok->text;
    if (const MacroArg* arg = macArgument(name)) name = strIntern(arg->text.c_str());
    if (ctlFindLoop(name)) errFatal(smSyntax, "loop index variable already in use");
    loop->index = name;
}

void actForFrom(SimToken*& tok) {
    if (ForLoop* loop = openLoop()) loop->start = loop->current = loopValue(tok);
}

void actForTo(SimToken*& tok) {
    if (ForLoop* loop = openLoop()) {
        loop->end = loopValue(tok);
        loop->step = loop->start < loop->end ? 1 : -1;
    }
}

void actForBody(SimToken*&) {
    if (ForLoop* loop = openLoop()) loop->body = srcTell();
}

void actEndf(SimToken*&) {
    Frame* f = innermost();
    if (!f || f->kind != frameFor) errFatal(smSyntax, "misplaced ENDF");
    ForLoop& loop = f->loop;
    if (!f->active) loop.current = loop.end;
    if (loop.current == loop.end) {
        nestPop();
        return;
    }
    loop.current = static_cast<uint16_t>(loop.current + loop.step);
    ctlCountPass();
    srcSeek(loop.body);
}

// OUT: the columns' test values, as SET, COMP and the vector lines left
// them, are a vector of their own; they stay as they were, so every OUT
// tests what the input wrote.
void actOut(SimToken*&) {
    if (!stmtActive()) return;
    OrderState& ord = ordState();
    // A column that no vector line, SET or COMP has given a value yet has
    // nothing to simulate.
    for (int i = 0; i < ord.count; ++i)
        if (ordEntry(i).test == 0) errFatal(smInsufficient, nullptr);
    ord.values = ord.count;
    SimToken* end = tokMake(tcEol, nullptr);
    actVectorEnd(end);
    nodeFree(end);
}
