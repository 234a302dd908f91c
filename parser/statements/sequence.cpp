// State machines. While a block is read, every transition (present state,
// NEXT part, OUT part, the intermediate of its IF) is recorded; at the
// closing brace each transition becomes one APPEND statement per register
// input of the state bits and of its outputs, which the parser reads back
// one after the other (".nsq" between transitions, ".esq" at the end).
#include "sequence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine.h"
#include "equation.h"
#include "errors.h"
#include "library.h"
#include "ranges.h"
#include "reader/keywords.h"
#include "reader/numbers.h"
#include "reader/options.h"
#include "reader/symtab.h"
#include "table.h"

namespace {

constexpr int codeWiderThanList = 24;
constexpr int codeInvalidPresent = 27;
constexpr int codeInvalidNextNumber = 28;
constexpr int codeInvalidFlipFlop = 29;
constexpr int codeInvalidNext = 32;
constexpr int codeAsyncDefaults = 33;
constexpr int codeSyncDefaults = 34;
constexpr int codeUnconditional = 35;
constexpr int codeNoStateMachines = 36;
constexpr int codeDuplicatePresent = 37;
constexpr int codeStatesOnBits = 53;
constexpr int codeBadNextKind = 1037;
constexpr int codeBadOutKind = 1038;
constexpr int codeNoOutputs = 1039;

constexpr uint32_t allOnes = 0xFFFFFFFFu;

struct SequenceState {
    SeqMachine m;
    int conditionCounter = 0;  // numbers the ".in" intermediates, per call
};
SequenceState seq;
SeqMachine& m = seq.m;

SeqTransition& trans(int i) { return poolArrays.trans[i]; }
// The transition being read: the slot after the recorded ones.
SeqTransition& current() {
    while (m.count >= poolArrays.transCap) seqTransGrow();
    return trans(m.count);
}

void add(TokenList* out, int code) { tokListAppend(tokNewKeyword(code), out); }

void take(TokenList* dst, TokenList* src) {
    tokListJoin(dst, src);
    tokListClearHead(src);
    tokListRelease(src);
}

// Moves the nodes of the work list into a list of their own and pops it.
TokenList* takeWorkList() {
    TokenList* kept = tokListCopyHead(wsTop());
    kept->flags = 0;
    tokListClearHead(wsTop());
    wsPop();
    return kept;
}

void appendHex(TokenList* out, uint32_t value) { rngAppendNumber(out, NumberPair{value, 0}, 16); }

// The array and lists of the last machine, which may have been left by a
// statement that a syntax error ended.
void releaseMachine() {
    if (poolArrays.trans)
        for (int i = 0; i <= m.count && i < poolArrays.transCap; ++i) tokListFree(trans(i).outputs);
    std::free(poolArrays.trans);
    poolArrays.trans = nullptr;
    poolArrays.transCap = 0;
    tokListFree(m.stateBits);
    m = SeqMachine{};
    rngNoteGeneratedMachine(false);
}

void beginMachine(TokenNode* token, bool condition) {
    tokFree(token);
    releaseMachine();
    seqTransGrow();
    m.condition = condition;
    m.presentSeen = condition;
    numSetBase(tcHex);
}

void beginTyped(TokenNode* token, int equations, SeqDescriptor d0, SeqDescriptor d1 = {}) {
    beginMachine(token, false);
    m.nextCount = m.regCount = equations;
    m.desc[0] = d0;
    m.desc[1] = d1;
}

// The IF's expression ends at its NEXT or OUT: a vector comparison in it is
// completed for its own intermediate, not for the next statement's target.
void endCondition() {
    if (!m.conditionOpen) return;
    m.conditionOpen = false;
    stmtEndExpression(nullptr);
}

// NEXT and OUT have kind 1, their DEFAULTs kind 5: the unconditional ones.
static_assert(seqOut == seqNext && seqDefaultOut == seqDefaultNext);
bool unconditional(int kind) { return kind == seqNext || kind == seqDefaultNext; }

// The recorded transitions of a present state.
const std::vector<int>& transitionsOf(uint32_t ps) {
    static const std::vector<int> none;
    auto it = m.byPresent.find(ps);
    return it == m.byPresent.end() ? none : it->second;
}

// A second unconditional NEXT (next) or OUT of the present state.
void checkUnconditional(int kind, bool next) {
    for (int i : transitionsOf(m.present)) {
        const SeqTransition& t = trans(i);
        const int earlier = next ? t.nextKind : t.outKind;
        if (!unconditional(earlier)) continue;
        const bool defaults = kind == seqDefaultNext && earlier == seqDefaultNext;
        errQueue(defaults ? (next ? codeSyncDefaults : codeAsyncDefaults) : codeUnconditional,
                 numHexText(m.present).c_str());
        return;
    }
}

// The kind of the transition's next state or of its outputs (field), from
// the keyword that gives it.
void setKind(TokenNode* token, int kind, uint8_t SeqTransition::*field) {
    tokFree(token);
    endCondition();
    // A base prefix of the condition ends with it: a state number is
    // hexadecimal unless it has a prefix of its own.
    numSetBase(tcHex);
    SeqTransition& t = current();
    if (unconditional(kind) && t.*field != kind) checkUnconditional(kind, field == &SeqTransition::nextKind);
    t.*field = static_cast<uint8_t>(kind);
}

// The one number of a present or next state, and the base back to hex. A
// number with bits above the state bits is cut by the match of its state,
// so it has warning 24 here.
uint32_t stateNumber(int code) {
    TokenList* numbers = numList();
    if (numbers->count != 1) errQueue(code, nullptr);
    const TokenNode* first = numbers->first;
    uint32_t value = first && (first->flags & tokNum) && first->value.num ? first->value.num->value : 0;
    if (value && m.stateBits && rngWiderThanList(m.stateBits, NumberPair{value, 0}))
        errQueueWarning(codeWiderThanList, nullptr);
    numListEmpty();
    numSetBase(tcHex);
    return value;
}

bool hasPresent(uint32_t state) { return m.byPresent.count(state) != 0; }

// The bit of a list item: its index in a list of several when it has one
// below 32, else its position counted from the last item (as an assignment
// of a number to the list gives them).
int itemBit(const TokenNode* t, int position, int items) {
    if (items > 1) {
        long index = symIndexOf(tokText(t));
        if (index >= 0 && index < 32) return static_cast<int>(index);
    }
    return position < 32 ? position : -1;
}

int itemCount(const TokenList* list) {
    int n = 0;
    for (const TokenNode* t = list ? list->first : nullptr; t; t = t->next)
        if (t->tok != tcExtMarker) ++n;
    return n;
}

// A copy of a variable list with every item extended by ext (items that
// have an extension keep theirs), negations dropped when asked.
TokenList* extended(const TokenList* vars, const char* ext, bool plain) {
    TokenList* copy = tokListCopy(vars);
    copy->flags = 0;
    if (plain)
        for (TokenNode* t = copy->first; t; t = t->next) t->flags &= static_cast<uint8_t>(~tokPol);
    if (ext && *ext) {
        TokenNode* marker = tokNewText(ext, tcExtMarker);
        tokListInsertAfterItems(marker, tcExtMarker, copy);
        tokFree(marker);
    }
    return copy;
}

// "[" vars "]" of a list built for the statement; the list is freed.
void appendBracketed(TokenList* out, TokenList* vars) {
    take(out, tblVarList(vars));
    tokListFree(vars);
}

// With option o the state bit that stands for ps: the one whose bit is the
// lowest set bit of ps, with its extension marker; null when none does
// (state 0, or a bit beyond the list).
TokenList* oneHotBit(uint32_t ps) {
    if (ps == 0) return nullptr;
    int low = 0;
    while (!((ps >> low) & 1)) ++low;
    const int items = itemCount(m.stateBits);
    int position = items;
    for (const TokenNode* t = m.stateBits ? m.stateBits->first : nullptr; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        if (itemBit(t, --position, items) != low) continue;
        TokenList* bit = tokListNew();
        tokListAppend(tokCopy(t), bit);
        if (t->next && t->next->tok == tcExtMarker) tokListAppend(tokCopy(t->next), bit);
        return bit;
    }
    return nullptr;
}

void appendName(TokenList* out, const SymbolNode* s) { tokListAppend(tokNewText(s->name, tcIdent), out); }

// "&" "!" "(" the conditions joined by "#" ")", with 'h'0 for none.
void appendNoneOf(TokenList* out, const std::vector<const SymbolNode*>& conditions) {
    add(out, tcAnd);
    add(out, tcNot);
    add(out, tcOpenParen);
    for (size_t i = 0; i < conditions.size(); ++i) {
        if (i) add(out, tcOr);
        appendName(out, conditions[i]);
    }
    if (conditions.empty()) appendHex(out, 0);
    add(out, tcCloseParen);
}

// The conditions of the transitions of state ps that pass the test.
template <class Test>
std::vector<const SymbolNode*> conditionsOf(uint32_t ps, Test test) {
    std::vector<const SymbolNode*> out;
    for (int i : transitionsOf(ps)) {
        const SeqTransition& t = trans(i);
        if (t.condition && test(t)) out.push_back(t.condition);
    }
    return out;
}

// The default term of a DEFAULT NEXT: none of the IF ... NEXT conditions of
// its state holds. It is the same wherever the DEFAULT stands among the IFs
// of its state; a state without IF ... NEXT has it only once such a
// transition has been generated before it.
void appendDefaultNext(TokenList* out, uint32_t ps) {
    auto conditions =
        conditionsOf(ps, [](const SeqTransition& t) { return t.nextKind == seqIfNext || t.outKind == seqIfNextOut; });
    if (conditions.empty() && !m.ifNextGenerated) return;
    appendNoneOf(out, conditions);
}

// A DEFAULT OUT: none of the IF ... OUT conditions of its state holds.
void appendDefaultOut(TokenList* out, uint32_t ps) {
    appendNoneOf(out, conditionsOf(ps, [](const SeqTransition& t) { return t.outKind == seqIfOut; }));
}

// The statements of the transition at the cursor: how many of each phase.
void setUp() {
    const SeqTransition& t = trans(m.cursor);
    m.nextDone = m.regDone = m.combDone = 0;
    m.nextLimit = m.regLimit = m.combLimit = 0;
    if (t.nextKind > 6) errFatal(codeBadNextKind, nullptr);
    if (t.nextKind != seqNoNext) m.nextLimit = m.nextCount;
    switch (t.outKind) {
    case seqNoOut: break;
    case seqOut:
    case seqIfOut:
    case seqDefaultOut: m.combLimit = 1; break;
    case seqNextOut:
    case seqIfNextOut:
    case seqDefaultNextOut: m.regLimit = m.regCount; break;
    default: errFatal(codeBadOutKind, nullptr);
    }
}

// The next statement of the transition in front of the parser, or ".nsq"
// after its last.
void emit() {
    TokenList* s = nullptr;
    if (m.nextDone < m.nextLimit)
        s = seqNextStateEquation(m.cursor, m.desc[m.nextDone++]);
    else if (m.regDone < m.regLimit)
        s = seqOutputEquation(m.cursor, m.desc[m.regDone++]);
    else if (m.combDone < m.combLimit) {
        ++m.combDone;
        s = seqOutputEquation(m.cursor, m.desc[3]);
    }
    if (s)
        rngPutInFront(prsPending(), s);
    else
        prsPutBack(tokNewKeyword(tcNsq));
}

void startTransition() {
    if (m.cursor >= m.count) {
        prsPutBack(tokNewKeyword(tcEsq));
        return;
    }
    setUp();
    emit();
}

}  // namespace

const SeqMachine& seqMachine() { return m; }

void seqReset() {
    // The pools have been reset with the call: nothing is freed here.
    seq = SequenceState{};
}

void seqUseDevice(const LibraryContext* device) {
    const GeneralRecord& g = device->device.general;
    if (g.seqnext == 0 || g.seqregs == 0)
        errFatal(codeNoStateMachines, device->hasEntry ? device->entry.part.c_str() : libDeviceName());
    // A record may give more equations than there are descriptors.
    m.nextCount = std::min<int>(g.seqnext, 2);
    m.regCount = std::min<int>(g.seqregs, 2);
    const uint8_t kinds[2] = {g.seqkind1, g.seqkind2};
    for (int k = 0; k < 2; ++k) {
        const char* ext = libFindExtensionIn(device, kinds[k]);
        const char* text = ext ? strIntern(ext) : nullptr;
        m.desc[k] = SeqDescriptor{kinds[k], text ? text : ""};
    }
}

// Untyped SEQUENCE and CONDITION mark the run for the match warnings.
void seqBegin(TokenNode* token) {
    beginMachine(token, false);
    seqUseDevice(libLoadDevice());
    rngNoteStateMachine();
}
void seqBeginD(TokenNode* token) { beginTyped(token, 1, {1, "d"}); }
void seqBeginJK(TokenNode* token) { beginTyped(token, 2, {10, "j"}, {11, "k"}); }
void seqBeginRS(TokenNode* token) { beginTyped(token, 2, {8, "s"}, {9, "r"}); }
void seqBeginT(TokenNode* token) { beginTyped(token, 1, {27, "t"}); }
void seqBeginCondition(TokenNode* token) {
    beginMachine(token, true);
    libLoadDevice();
    rngNoteStateMachine();
}

void seqStateVars() {
    tokListFree(m.stateBits);
    m.stateBits = takeWorkList();
}

void seqPresentState() {
    const uint32_t ps = stateNumber(codeInvalidPresent);
    numSetBitContext(false);
    if (hasPresent(ps)) {
        errQueue(codeDuplicatePresent, numHexText(ps).c_str());
    } else if (m.stateBits) {
        // The state's match tests only the bits the state bits stand for:
        // two states that agree there would be one state.
        const uint32_t bits = rngListMask(m.stateBits);
        for (int i = 0; i < m.count; ++i) {
            const uint32_t other = trans(i).present;
            if (other == ps || ((other ^ ps) & bits) != 0) continue;
            errQueue(codeStatesOnBits, (numHexText(other) + " and 'h'" + numHexText(ps)).c_str());
            break;
        }
    }
    m.present = ps;
    m.presentSeen = true;
}

// The IF's expression becomes the equation of a new intermediate ".in<n>".
void seqIfCondition(TokenNode* token) {
    tokFree(token);
    char name[24];
    std::snprintf(name, sizeof name, ".in%d", seq.conditionCounter++);
    wsPush();
    tokListAppend(tokNewText(name, tcIdent), wsTop());
    stmtTargets();
    SymbolTable* block = symCurrentBlock();
    current().condition = block ? symInsert(name, nullptr, true, block) : nullptr;
    m.conditionOpen = true;
}

void seqNextKind(TokenNode* token, int kind) { setKind(token, kind, &SeqTransition::nextKind); }
void seqOutKind(TokenNode* token, int kind) { setKind(token, kind, &SeqTransition::outKind); }

void seqNextState() { current().next = stateNumber(codeInvalidNextNumber); }

void seqOutputVars() {
    SeqTransition& t = current();
    TokenList* vars = takeWorkList();
    if (!t.outputs)
        t.outputs = vars;
    else
        take(t.outputs, vars);
}

void seqEndTransition(TokenNode* token) {
    tokFree(token);
    endCondition();
    if (!m.presentSeen) {
        errQueue(codeInvalidPresent, nullptr);
        m.present = 0;
    }
    current().present = m.present;
    m.byPresent[m.present].push_back(m.count);
    ++m.count;
}

void seqEndBlock(TokenNode* token) {
    tokFree(token);
    endCondition();
    for (int i = 0; i < m.count; ++i) {
        const SeqTransition& t = trans(i);
        if (t.nextKind != seqNoNext && !hasPresent(t.next)) errQueue(codeInvalidNext, numHexText(t.next).c_str());
    }
    m.cursor = 0;
    rngNoteGeneratedMachine(true);
    startTransition();
}

void seqEmitNext() { emit(); }

void seqNextTransition(TokenNode* token) {
    tokFree(token);
    ++m.cursor;
    startTransition();
}

void seqFinish(TokenNode* token) {
    tokFree(token);
    releaseMachine();
    numSetBitContext(false);
}

uint32_t seqExcitation(int kind, uint32_t ps, uint32_t ns, const char* ext) {
    switch (kind) {
    case 1:
    case 21: return ns;
    case 8:
    case 10:
    case 22: return ~ps & ns;
    case 9:
    case 11: return ~ns & ps;
    case 27:
    case 31: return ps ^ ns;
    default: errQueue(codeInvalidFlipFlop, ext); return ns;
    }
}

uint32_t seqOutputValue(int kind, const TokenList* outputs, const char* ext) {
    uint32_t bits = 0;
    const int items = itemCount(outputs);
    int position = items;
    for (const TokenNode* t = outputs ? outputs->first : nullptr; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        const int bit = itemBit(t, --position, items);
        if (bit >= 0 && !(t->flags & tokPol)) bits |= 1u << bit;
    }
    switch (kind) {
    case 0:
    case 31: return allOnes;
    case 1:
    case 8:
    case 10:
    case 21:
    case 22:
    case 27: return bits;
    case 9:
    case 11: return ~bits;
    default: errQueue(codeInvalidFlipFlop, ext); return bits;
    }
}

TokenList* seqPresentTerm(uint32_t ps) {
    if (vaOptions.oneHot)
        if (TokenList* bit = oneHotBit(ps)) {
            TokenList* out = rngVarStream(bit, nullptr);
            tokListFree(bit);
            return out;
        }
    TokenList* out = tblVarList(m.stateBits);
    add(out, tcColon);
    appendHex(out, ps);
    return out;
}

TokenList* seqNextStateEquation(int i, const SeqDescriptor& d) {
    const SeqTransition& t = trans(i);
    TokenList* out = tokListNew();
    add(out, tcAppend);
    appendBracketed(out, extended(m.stateBits, d.ext, false));
    add(out, tcEquals);
    add(out, tcOdel);
    appendHex(out, seqExcitation(d.kind, t.present, t.next, d.ext));
    add(out, tcAnd);
    take(out, seqPresentTerm(t.present));
    if (t.nextKind == seqIfNext && t.condition) {
        add(out, tcAnd);
        appendName(out, t.condition);
    } else if (t.nextKind == seqDefaultNext) {
        appendDefaultNext(out, t.present);
    }
    if (t.nextKind == seqIfNext) m.ifNextGenerated = true;
    add(out, tcFdel);
    add(out, tcSemicolon);
    return out;
}

TokenList* seqOutputEquation(int i, const SeqDescriptor& d) {
    const SeqTransition& t = trans(i);
    if (!t.outputs) errFatal(codeNoOutputs, nullptr);
    TokenList* out = tokListNew();
    add(out, tcAppend);
    appendBracketed(out, extended(t.outputs, d.ext, true));
    add(out, tcEquals);
    add(out, tcOdel);
    appendHex(out, m.condition ? allOnes : seqOutputValue(d.kind, t.outputs, d.ext));
    if (m.stateBits) {
        add(out, tcAnd);
        take(out, seqPresentTerm(t.present));
    }
    switch (t.outKind) {
    case seqIfOut:
    case seqIfNextOut:
        if (t.condition) {
            add(out, tcAnd);
            appendName(out, t.condition);
        }
        break;
    case seqDefaultOut: appendDefaultOut(out, t.present); break;
    case seqDefaultNextOut: appendDefaultNext(out, t.present); break;
    default: break;
    }
    add(out, tcFdel);
    add(out, tcSemicolon);
    return out;
}
