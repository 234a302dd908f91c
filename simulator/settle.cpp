// Product-term evaluation and settling. A column reads X when its colX bit
// is set or its colValid bit clear, else H or L by colOne; a term is decided
// once a literal that cannot change any more is false, or once every
// feedback it reads has been brought up to date in this settling.
#include "settle.h"

#include "engine.h"
#include "errors.h"
#include "lookups.h"
#include "messages.h"
#include "model.h"
#include "order.h"
#include "driver.h"
#include "signals.h"
#include "virtual.h"
#include "solist.h"
#include "statements.h"

SettleState engSet;

namespace {

constexpr uint16_t rowGroupEnd = 2;   // the row closes the first group of an exclusive OR
constexpr int archTwoPasses = 3;      // devices whose cells are passed over twice an iteration

int termWords() { return static_cast<int>(engModel().rowWords / 3); }

bool oneOf(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (v == x) return true;
    return false;
}

// A settled feedback column joins fbDone; a column 0 there is the given
// internal error.
void markSettled(int s, int error) {
    const int column = engSig.fbColumn[s];
    if (!engHasColumn(engSig.fbCols, column)) return;
    if (column == 0) {
        errReport(error, "");
        return;
    }
    engAddColumn(engSet.fbDone, column);
}

void evalTerm(const CellSlot& slot, int j, int w) {
    const uint16_t* var = slot.frame.row(static_cast<size_t>(j));
    const uint16_t* dat = var + w;
    const uint16_t* pol = dat + w;
    const int t = slot.first + j;
    for (int k = 1; k < w; ++k) engSet.ownerSet[k - 1] |= var[k];
    int8_t& val = engSet.ptVal[t];
    int8_t& decided = engSet.ptDecided[t];
    if (const int8_t force = engModel().ptForce[t]) {
        val = force;
        decided = 1;
    } else if (((dat[1] & 1) && !(pol[1] & 1)) || ((dat[1] & 2) && (pol[1] & 2))) {
        val = vH;   // constant 1: column 0 complemented or column 1 true
        decided = 1;
    } else if (dat[1] & 3) {
        val = vL;
        decided = 1;
    } else {
        bool anyFalse = false, allTrue = true, decidedFalse = false, fbComplete = true;
        for (int k = 1; k < w; ++k) {
            const uint16_t m = dat[k];
            const uint16_t x = engSig.colX[k - 1], valid = engSig.colValid[k - 1], one = engSig.colOne[k - 1];
            const uint16_t fb = engSig.fbCols[k - 1], done = engSet.fbDone[k - 1];
            const uint16_t u = m & (x | uint16_t(~valid));
            const uint16_t tr = m & uint16_t(~u) & uint16_t(~(one ^ pol[k]));
            if (tr != m) allTrue = false;
            if (uint16_t(u | tr) != m) anyFalse = true;
            const uint16_t relevant = (m & uint16_t(~fb)) | (m & fb & done);
            if (relevant & uint16_t(~tr) & uint16_t(~u)) decidedFalse = true;
            if (m & fb & uint16_t(~done)) fbComplete = false;
        }
        val = anyFalse ? vL : allTrue ? vH : vX;
        decided = decidedFalse || fbComplete ? 1 : 0;
    }
    if (stmtTraceLevel() == 3) lstTraceSignals(var, dat, pol, val, 0);
}

// The OR of the terms owned by column o, split at a group end into the two
// operands of an exclusive OR; sets cur and unstable of the owner.
void orOwner(const CellSlot& slot, int o, int w) {
    struct Group {
        bool any = false, high = false, unknown = false, undecided = false;
        bool highDecided = false;   // some H term is decided
    } g[2];
    int group = 0;
    bool twoGroups = false;
    for (int j = 0; j < slot.cnt; ++j) {
        const uint16_t* var = slot.frame.row(static_cast<size_t>(j));
        if (!tfTestBit(var, static_cast<unsigned>(o))) continue;
        const int t = slot.first + j;
        const int8_t v = engSet.ptVal[t];
        const bool decided = engSet.ptDecided[t] != 0;
        Group& cur = g[group];
        cur.any = true;
        if (v == vH) {
            cur.high = true;
            if (decided) cur.highDecided = true;
        } else if (v != vL) {
            cur.unknown = true;
        }
        if (!decided) cur.undecided = true;
        if (var[w] & rowGroupEnd) {
            if (twoGroups) errFatal(1023, "");
            twoGroups = true;
            group = 1;
        }
    }
    auto value = [](const Group& x) { return x.high ? vH : x.unknown ? vX : vL; };
    auto unsettled = [&](const Group& x) {
        return (value(x) != vH && x.undecided) || (x.high && !x.highDecided);
    };
    int8_t v = value(g[0]);
    if (twoGroups) {
        const int8_t second = value(g[1]);
        v = v == vL ? second : v == vX ? vX : valComplement(second);
    }
    engSig.cur[o] = v;
    engSig.unstable[o] = unsettled(g[0]) || (twoGroups && unsettled(g[1])) ? 1 : 0;
}

// Message 20 for each ORDER signal whose value still depends on undecided terms.
void reportUnstable() {
    for (int i = 0; i < ordCount(); ++i) {
        const OrderEntry& e = ordEntry(i);
        if (engHasSignal(e.sym) && engSig.unstable[e.sym]) errQueueAt(smUnstable, e.col, e.symbol ? e.symbol->name : "");
    }
}

}  // namespace

void engSettleReset() { engSet = SettleState{}; }

void engSettleAlloc(int terms, int width) {
    engSet = SettleState{};
    engSet.ptVal.assign(static_cast<size_t>(terms), 0);
    engSet.ptDecided.assign(static_cast<size_t>(terms), 0);
    engSet.fbDone.assign(static_cast<size_t>(width), 0);
    engSet.ownerSet.assign(static_cast<size_t>(width), 0);
}

void engClearTerms() {
    std::fill(engSet.ptVal.begin(), engSet.ptVal.end(), 0);
    std::fill(engSet.ptDecided.begin(), engSet.ptDecided.end(), 0);
}

void engEvalTerms(int cell) {
    const CellSlot& slot = engModel().cells[static_cast<size_t>(cell)];
    const int w = termWords();
    std::fill(engSet.ownerSet.begin(), engSet.ownerSet.end(), 0);
    for (int j = 0; j < slot.cnt; ++j) evalTerm(slot, j, w);
}

bool engEvalCellOutputs(int cell, int phase) {
    const CellSlot& slot = engModel().cells[static_cast<size_t>(cell)];
    const int w = termWords();
    bool unsettled = false;
    for (int o = 0; o < engSig.count; ++o) {
        // A frame owns few columns: a word without owners is skipped whole.
        if ((o & 15) == 0 && static_cast<size_t>(o >> 4) < engSet.ownerSet.size() && engSet.ownerSet[size_t(o >> 4)] == 0) {
            o |= 15;
            continue;
        }
        if (!engHasColumn(engSet.ownerSet, o)) continue;
        orOwner(slot, o, w);
        if (engEvalCell(o, phase) < 1)
            markSettled(o, 1033);
        else
            unsettled = true;
    }
    return unsettled;
}

int engEvalCell(int s, int phase) {
    const SignalModel* m = mdlModel(s);
    if (!m || !m->assigned || !engHasSignal(s)) return 0;
    const int8_t before = engSig.out[s];
    const FeatureEntry& f = featureTable[m->cellCode];
    int result;
    if (f.stateSize == 0 || !f.eval || m->cellState.empty()) {
        engSig.out[s] = engSig.cur[s];
        result = engSig.unstable[s];
    } else {
        result = f.eval(s, phase);
    }
    if (result != 0 && engSig.out[s] == before && engSig.out[s] != vX) result = 0;
    return result;
}

void engMarkDone(int phase) {
    for (int s = 0; s < engSig.count; ++s)
        if (engEvalCell(s, phase) < 1) markSettled(s, 1034);
}

void engSettle(int phase) {
    const EngineModel& model = engModel();
    std::fill(engSet.fbDone.begin(), engSet.fbDone.end(), 0);
    const int passes = engDevice().general.arch == archTwoPasses ? 2 : 1;
    for (engSet.iterations = 1; engSet.iterations <= engSettleLimit; ++engSet.iterations) {
        bool unsettled = false;
        for (int pass = 0; pass < passes; ++pass)
            for (size_t c = 0; c < model.cells.size(); ++c) {
                const CellSlot& slot = model.cells[c];
                if (!slot.used || slot.cnt == 0) continue;
                engEvalTerms(static_cast<int>(c));
                if (engEvalCellOutputs(static_cast<int>(c), phase)) unsettled = true;
            }
        if (!unsettled) return;
        if (stmtTraceLevel() != 0) {
            engCompare(false);
            lstTraceVector();
        }
    }
    engSet.iterations = engSettleLimit;
    reportUnstable();
}

void engSetInputValue(int s, int value) {
    if (!engHasSignal(s)) return;
    if (simVirtual() && engModel().fpga) {
        if (vrtHasInput(s)) engSig.cur[s] = static_cast<int8_t>(value);
        return;
    }
    const InputRecord* in = archInput(s);
    if (in && oneOf(in->itype, {5, 9, 10, 12, 13, 14, 15, 16, 18, 22, 23, 24})) engSig.cur[s] = static_cast<int8_t>(value);
}
