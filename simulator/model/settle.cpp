// Product-term evaluation and settling. A column reads X when its colX bit
// is set or its colValid bit clear, else H or L by colOne; a term is decided
// once a literal that cannot change any more is false, or once every
// feedback it reads has been brought up to date in this settling.
#include "settle.h"

#include "engine.h"
#include "errors.h"
#include "front/messages.h"
#include "front/order.h"
#include "front/run.h"
#include "lookups.h"
#include "model.h"
#include "signals.h"
#include "solist.h"
#include "statements.h"
#include "virtual.h"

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

// The plans of every cell: the owner columns (below the signal count) with
// their terms in frame order, and the columns the terms read.
void buildPlans() {
    const EngineModel& model = engModel();
    const int w = termWords();
    const size_t words = w > 1 ? size_t(w - 1) : 0;
    engSet.plans.assign(model.cells.size(), CellPlan{});
    engSet.changed.assign(words, 0);
    for (size_t c = 0; c < model.cells.size(); ++c) {
        const CellSlot& slot = model.cells[c];
        CellPlan& plan = engSet.plans[c];
        if (!slot.used || slot.cnt == 0) continue;
        plan.reads.assign(words, 0);
        plan.seen.assign(5 * words, 0);
        plan.termReads.reserve(words * slot.cnt);
        std::vector<uint16_t> owned(words, 0);
        for (int j = 0; j < slot.cnt; ++j) {
            const uint16_t* var = slot.frame.row(static_cast<size_t>(j));
            for (size_t k = 0; k < words; ++k) {
                owned[k] |= var[k + 1];
                plan.reads[k] |= var[w + 1 + k];
                plan.termReads.push_back(var[w + 1 + k]);
            }
        }
        for (int o = 0; o < engSig.count && size_t(o >> 4) < words; ++o) {
            if (!((owned[size_t(o >> 4)] >> (o & 15)) & 1)) continue;
            plan.owners.push_back(o);
            plan.ownerFirst.push_back(static_cast<uint32_t>(plan.ownerTerms.size()));
            for (int j = 0; j < slot.cnt; ++j)
                if (tfTestBit(slot.frame.row(static_cast<size_t>(j)), static_cast<unsigned>(o)))
                    plan.ownerTerms.push_back(static_cast<uint16_t>(j));
        }
        plan.ownerFirst.push_back(static_cast<uint32_t>(plan.ownerTerms.size()));
    }
}

// Marks in engSet.changed the read columns of the plan whose state differs
// from what its terms last saw, and takes the state as seen; true when any did.
bool columnsChanged(CellPlan& plan) {
    const size_t words = plan.reads.size();
    const uint16_t* now[5] = {engSig.colX.data(), engSig.colValid.data(), engSig.colOne.data(), engSig.fbCols.data(),
                              engSet.fbDone.data()};
    bool any = false;
    for (size_t k = 0; k < words; ++k) {
        const uint16_t r = plan.reads[k];
        uint16_t c = 0;
        for (size_t a = 0; a < 5; ++a) {
            uint16_t& seen = plan.seen[a * words + k];
            const uint16_t v = now[a][k] & r;
            c = uint16_t(c | (v ^ seen));
            seen = v;
        }
        engSet.changed[k] = c;
        any = any || c != 0;
    }
    return any;
}

// Whether a term reading these columns reads one of the changed ones.
bool readsChanged(const uint16_t* reads, size_t words) {
    for (size_t k = 0; k < words; ++k)
        if (reads[k] & engSet.changed[k]) return true;
    return false;
}

// The OR of the terms owned by the plan's owner i (column o), split at a
// group end into the two operands of an exclusive OR; sets cur and unstable
// of the owner.
void orOwner(const CellSlot& slot, const CellPlan& plan, size_t i, int o, int w) {
    struct Group {
        bool any = false, high = false, unknown = false, undecided = false;
        bool highDecided = false;   // some H term is decided
    } g[2];
    int group = 0;
    bool twoGroups = false;
    for (uint32_t e = plan.ownerFirst[i]; e < plan.ownerFirst[i + 1]; ++e) {
        const int j = plan.ownerTerms[e];
        const uint16_t* var = slot.frame.row(static_cast<size_t>(j));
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
}

void engEvalTerms(int cell) {
    if (engSet.plans.size() != engModel().cells.size()) buildPlans();
    const CellSlot& slot = engModel().cells[static_cast<size_t>(cell)];
    CellPlan& plan = engSet.plans[static_cast<size_t>(cell)];
    const int w = termWords();
    const size_t words = plan.reads.size();
    const bool changed = columnsChanged(plan);
    // Trace level 3 lists every term as it is evaluated.
    const bool all = !plan.current || stmtTraceLevel() == 3;
    plan.current = true;
    // A term holds its value while none of its columns changes; a stuck-at
    // fault, set between vectors, is taken at once.
    const int8_t* force = engModel().ptForce.data() + slot.first;
    if (!all && !changed) {
        for (int j = 0; j < slot.cnt; ++j)
            if (force[j]) evalTerm(slot, j, w);
        return;
    }
    const uint16_t* reads = plan.termReads.data();
    for (int j = 0; j < slot.cnt; ++j, reads += words)
        if (all || force[j] || readsChanged(reads, words)) evalTerm(slot, j, w);
}

bool engEvalCellOutputs(int cell, int phase) {
    const CellSlot& slot = engModel().cells[static_cast<size_t>(cell)];
    if (engSet.plans.size() != engModel().cells.size()) buildPlans();
    const CellPlan& plan = engSet.plans[static_cast<size_t>(cell)];
    const int w = termWords();
    bool unsettled = false;
    for (size_t i = 0; i < plan.owners.size(); ++i) {
        const int o = plan.owners[i];
        orOwner(slot, plan, i, o, w);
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
