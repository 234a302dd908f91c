// Signal declarations. Each statement ends with its variable list on the
// work list and its numbers in the number list; the action empties and
// pops both and returns to hexadecimal, the base the statement left.
#include "signals.h"

#include <cstring>
#include <string>

#include "engine.h"
#include "errors.h"
#include "library.h"
#include "pass.h"
#include "reader/keywords.h"
#include "reader/numbers.h"
#include "reader/symtab.h"
#include "targets.h"

namespace {

constexpr int codeInvalidNumber = 2;
constexpr int codeInvalidMinLevel = 31;
constexpr int codeInvalidDemorgan = 46;
constexpr int codeInvalidRegisterSelect = 51;
constexpr int codeEmptyPinList = 1004;
constexpr int codeEmptyNodeList = 1025;
constexpr int codeEmptyLevelList = 1046;
constexpr uint32_t pinLimit = 0xFFFF;

struct SignalState {
    int nodes = 0;       // NODE variables numbered so far (per call, not per block)
    int highestMin = 0;  // highest level of the MIN statements
};
SignalState sig;

bool modeFlagOne() {
    const char* m = passArg(argModeFlag);
    return m && std::strcmp(m, "1") == 0;
}

// The statement's variable list; none where error 7 refused it and the
// grammar read on: an empty "[]", or no list at all (DEMORGAN and
// REGISTER_SELECT read on past a refused list). The statement then
// declares nothing. Empty without a refused token is a fault of the program.
const TokenList* statementVars(int emptyCode) {
    const TokenList* vars = wsDepth() > 0 ? wsTop() : nullptr;
    if (vars && vars->first) return vars;
    if (!prsStatementRefused()) errFatal(emptyCode, nullptr);
    return nullptr;
}

void endStatement() {
    numListEmpty();
    if (wsDepth() > 0) wsDiscard();
    numSetBase(tcHex);
}

// PIN and PINNODE: the variables take the numbers in list order.
void assignPins(uint8_t type) {
    const TokenList* vars = statementVars(codeEmptyPinList);
    if (!vars) {
        endStatement();
        return;
    }
    tgtSetTargets(vars, false, true, false, false);
    const TokenList* numbers = numList();
    const int count = numbers->count, targets = tgtCount();
    const bool modeOne = modeFlagOne();
    if (count != targets && !modeOne) tgtSizeMismatch(count, targets);
    const TokenNode* n = numbers->first;
    for (int i = 0; i < targets; ++i) {
        SymbolNode* s = tgtTarget(i);
        if (n) {
            const uint32_t pin = n->value.num ? n->value.num->value : 0;
            // Pin and node numbers are 16 bits wide; a larger one is no pin.
            if (pin > pinLimit) errQueue(codeInvalidNumber, std::to_string(pin).c_str());
            s->pin = static_cast<uint16_t>(pin);
            s->type = type;
            s->declLine = static_cast<uint32_t>(errLine());
            n = n->next;
        } else if (modeOne) {
            s->pin = 0;
            s->type = type;
        }
    }
    endStatement();
}

// The level of a MIN, DEMORGAN or REGISTER_SELECT statement, when it lies
// in 0..highest; each variable of the list is a target (inserted quietly).
bool statementLevel(int highest, int code, uint32_t* level) {
    const TokenList* vars = statementVars(codeEmptyLevelList);
    if (!vars) return false;
    tgtSetTargets(vars, true, false, false, false);
    const TokenNode* first = numList()->first;
    const uint32_t value = first && first->value.num ? first->value.num->value : uint32_t(-1);
    if (value > uint32_t(highest)) {
        errQueue(code, nullptr);
        return false;
    }
    *level = value;
    return true;
}

}  // namespace

void sigReset() { sig = SignalState{}; }
int sigHighestMinLevel() { return sig.highestMin; }

void pinKeyword(TokenNode* token) {
    tokFree(token);
    numSetBase(tcDecimal);
    wsPush();
}

void pinAssign() { assignPins(symPin); }
void pinNodeAssign() { assignPins(symNode); }

void nodeAssign() {
    const TokenList* vars = statementVars(codeEmptyNodeList);
    if (!vars) {
        if (wsDepth() > 0) wsDiscard();
        return;
    }
    tgtSetTargets(vars, false, true, false, false);
    SymbolTable* block = symCurrentBlock();
    LibraryContext* device = libLoadDevice();
    if (block) block->device = device;
    const int npins = device ? device->device.general.npins : 0;
    for (int i = 0; i < tgtCount(); ++i) {
        SymbolNode* s = tgtTarget(i);
        s->pin = static_cast<uint16_t>(npins + 1 + sig.nodes++);
        s->type = symNode;
        s->declLine = static_cast<uint32_t>(errLine());
    }
    wsDiscard();
}

// The levels of several MIN statements on one signal are OR-ed as well;
// where they would make a level past 4, the later statement is refused,
// naming the signal and both levels, and the earlier level stays.
void minAssign() {
    uint32_t level;
    if (statementLevel(4, codeInvalidMinLevel, &level)) {
        for (int i = 0; i < tgtCount(); ++i) {
            SymbolNode* s = tgtTarget(i);
            const uint32_t had = s->flags & symMinLevel;
            if ((s->flags & symMinGiven) && (had | level) > 4) {
                errQueue(codeInvalidMinLevel, (std::to_string(had) + " and " + std::to_string(level) + ":  " +
                                               errSymbolText(s->name, symExt(s)))
                                                  .c_str());
                continue;
            }
            s->flags |= static_cast<uint8_t>((level & symMinLevel) | symMinGiven);
        }
        if (int(level) > sig.highestMin) sig.highestMin = int(level);
    }
    endStatement();
}

// The levels of several statements on one signal are OR-ed: 1 and 2 would
// make 3, which is no level, so the later statement is refused as a 3
// written in it is, naming the signal; the earlier level stays.
void demorganAssign() {
    uint32_t level;
    if (statementLevel(2, codeInvalidDemorgan, &level))
        for (int i = 0; i < tgtCount(); ++i) {
            SymbolNode* s = tgtTarget(i);
            if (((s->demorg | level) & symDemorgLevel) > 2) {
                errQueue(codeInvalidDemorgan, ("1 and 2:  " + errSymbolText(s->name, symExt(s))).c_str());
                continue;
            }
            s->demorg |= static_cast<uint8_t>(level | symDemorgGiven);
        }
    endStatement();
}

void regSelectAssign() {
    uint32_t level;
    if (statementLevel(5, codeInvalidRegisterSelect, &level))
        for (int i = 0; i < tgtCount(); ++i) tgtTarget(i)->ff = static_cast<uint16_t>(level);
    endStatement();
}
