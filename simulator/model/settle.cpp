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
// internal error. The cells that read it compare their done marks with what
// they saw when they next look.
inline void markSettled(int s, int error) {
    const int column = engSig.fbColumn[s];
    if (!engHasColumn(engSig.fbCols, column)) return;
    if (column == 0) {
        errReport(error, "");
        return;
    }
    if (size_t(column >> 4) < engSet.fbDone.size()) engSet.fbDone[size_t(column >> 4)] |= uint16_t(1u << (column & 15));
}

// The cell-side evaluation of one signal: its unsettled flag.
inline int evalCell(int s, int phase) {
    const SignalView& v = mdlView(s);
    if (!v.assigned || !engHasSignal(s)) return 0;
    const int8_t before = engSig.out[s];
    int result;
    if (!v.cellEval) {
        engSig.out[s] = engSig.cur[s];
        result = engSig.unstable[s];
    } else {
        result = v.cellEval(s, phase);
    }
    if (result != 0 && engSig.out[s] == before && engSig.out[s] != vX) result = 0;
    return result;
}

// Evaluates term j of the slot; true when its value or its decided mark
// changed. A known false literal on a column that is no feedback makes the
// term L and decided whatever its other columns hold: the first such column
// is kept as the term's witness.
bool evalTerm(const EngineModel& model, const CellSlot& slot, int j, int w) {
    const uint16_t* var = slot.frame.row(static_cast<size_t>(j));
    const uint16_t* dat = var + w;
    const uint16_t* pol = dat + w;
    const int t = slot.first + j;
    int8_t& val = engSet.ptVal[t];
    int8_t& decided = engSet.ptDecided[t];
    int32_t& witness = engSet.ptWitness[t];
    const int8_t valBefore = val, decidedBefore = decided;
    witness = -1;
    if (const int8_t force = model.ptForce[t]) {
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
            if (!m) continue;   // no literal in this word: nothing to add
            const uint16_t x = engSig.colX[k - 1], valid = engSig.colValid[k - 1], one = engSig.colOne[k - 1];
            const uint16_t fb = engSig.fbCols[k - 1], done = engSet.fbDone[k - 1];
            const uint16_t u = m & (x | uint16_t(~valid));
            const uint16_t tr = m & uint16_t(~u) & uint16_t(~(one ^ pol[k]));
            if (tr != m) allTrue = false;
            if (uint16_t(u | tr) != m) anyFalse = true;
            const uint16_t relevant = (m & uint16_t(~fb)) | (m & fb & done);
            if (relevant & uint16_t(~tr) & uint16_t(~u)) decidedFalse = true;
            if (m & fb & uint16_t(~done)) fbComplete = false;
            const uint16_t falseHere = m & uint16_t(~fb) & uint16_t(~tr) & uint16_t(~u);
            if (witness < 0 && falseHere) witness = (k - 1) * 16 + __builtin_ctz(falseHere);
        }
        val = anyFalse ? vL : allTrue ? vH : vX;
        decided = decidedFalse || fbComplete ? 1 : 0;
    }
    if (engSet.traceLevel == 3) lstTraceSignals(var, dat, pol, val, 0);
    return val != valBefore || decided != decidedBefore;
}

// The outputs whose cell-side routines read a signal that a pass evaluates
// after them: they saw its value from before, and when it changes they must
// be evaluated again before anything counts as settled.
void buildLateReaders() {
    std::vector<int> position(size_t(std::max(engSig.count, 0)), -1);
    int next = 0;
    for (const size_t c : engSet.termCells)
        for (const int o : engSet.plans[c].owners) position[size_t(o)] = next++;
    std::vector<std::vector<int>> late(position.size());
    for (const size_t c : engSet.termCells)
        for (const int r : engSet.plans[c].owners) {
            const SignalView& v = mdlView(r);
            if (!v.assigned || !v.cellEval) continue;
            for (const int s : mdlCellReads(r))
                if (s < engSig.count && position[size_t(s)] > position[size_t(r)]) late[size_t(s)].push_back(r);
        }
    engSet.lateFirst.assign(position.size() + 1, 0);
    engSet.lateReaders.clear();
    for (size_t s = 0; s < late.size(); ++s) {
        engSet.lateFirst[s] = static_cast<uint32_t>(engSet.lateReaders.size());
        engSet.lateReaders.insert(engSet.lateReaders.end(), late[s].begin(), late[s].end());
    }
    engSet.lateFirst[late.size()] = static_cast<uint32_t>(engSet.lateReaders.size());
    engSet.lateSignals.clear();
    for (size_t s = 0; s < late.size(); ++s)
        if (!late[s].empty()) engSet.lateSignals.push_back(static_cast<int>(s));
    engSet.lateSeen.assign(engSet.lateSignals.size(), 0);
}

// A signal read by outputs evaluated before it changed: those outputs are
// no longer settled, so their feedback columns leave fbDone (the terms that
// read them are undecided until they are evaluated again).
void unsettleLateReaders(int s) {
    for (uint32_t i = engSet.lateFirst[size_t(s)]; i < engSet.lateFirst[size_t(s) + 1]; ++i) {
        const int column = engSig.fbColumn[engSet.lateReaders[i]];
        if (column > 0 && size_t(column >> 4) < engSet.fbDone.size())
            engSet.fbDone[size_t(column >> 4)] &= uint16_t(~(1u << (column & 15)));
    }
}

// After a pass over the cells: true when a signal read by outputs evaluated
// before it took another value in the pass than the one they saw. Not yet
// evaluated in this vector (0), it is no value they relied on: the
// vector's next settling evaluates them with it.
bool lateReadersStale() {
    bool stale = false;
    for (size_t k = 0; k < engSet.lateSignals.size(); ++k) {
        const int s = engSet.lateSignals[k];
        const int8_t seen = engSet.lateSeen[k];
        if (seen != 0 && seen != engSig.cur[size_t(s)]) {
            unsettleLateReaders(s);
            stale = true;
        }
    }
    return stale;
}

// The plans of every cell: the owner columns (below the signal count) with
// their terms in frame order, and the columns the terms read, each cell
// registered as a reader of those columns.
void buildPlans() {
    const EngineModel& model = engModel();
    const int w = termWords();
    const size_t words = w > 1 ? size_t(w - 1) : 0;
    engSet.plans.assign(model.cells.size(), CellPlan{});
    engSet.changed.assign(words, 0);
    engSet.termWords = w;
    engSet.termCells.clear();
    for (size_t c = 0; c < model.cells.size(); ++c) {
        const CellSlot& slot = model.cells[c];
        CellPlan& plan = engSet.plans[c];
        if (!slot.used || slot.cnt == 0) continue;
        engSet.termCells.push_back(c);
        plan.reads.assign(words, 0);
        plan.seenDone.assign(words, 0);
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
        plan.ownerValue.assign(plan.owners.size(), 0);
        plan.ownerUnstable.assign(plan.owners.size(), 0);
        for (size_t k = 0; k < words; ++k)
            if (plan.reads[k]) plan.readWords.push_back(static_cast<uint16_t>(k));
    }
    buildLateReaders();
    ColumnReaders& readers = engSig.readers;
    const size_t columns = words * 16;
    readers = ColumnReaders{};
    readers.words = words;
    readers.changed.assign(words * model.cells.size(), 0);
    readers.touched.assign(model.cells.size(), 0);
    readers.first.reserve(columns + 1);
    for (size_t col = 0; col < columns; ++col) {
        readers.first.push_back(static_cast<uint32_t>(readers.cells.size()));
        for (size_t c = 0; c < model.cells.size(); ++c) {
            const std::vector<uint16_t>& reads = engSet.plans[c].reads;
            if (!reads.empty() && ((reads[col >> 4] >> (col & 15)) & 1))
                readers.cells.push_back(static_cast<uint32_t>(c));
        }
    }
    readers.first.push_back(static_cast<uint32_t>(readers.cells.size()));
}

// Marks in engSet.changed the read columns of the cell whose state changed
// since its terms last looked (as the column readers noted) and those whose
// done mark differs from what they saw, and takes both as seen; true when
// any did. Only the words it reads are marked.
bool columnsChanged(CellPlan& plan, size_t cell) {
    ColumnReaders& readers = engSig.readers;
    const bool touched = readers.touched[cell] != 0;
    uint16_t* noted = readers.changed.data() + cell * readers.words;
    bool any = false;
    for (const uint16_t k : plan.readWords) {
        const uint16_t done = engSet.fbDone[k] & plan.reads[k];
        uint16_t c = uint16_t(done ^ plan.seenDone[k]);
        plan.seenDone[k] = done;
        if (touched) {
            c = uint16_t(c | (noted[k] & plan.reads[k]));
            noted[k] = 0;
        }
        engSet.changed[k] = c;
        any = any || c != 0;
    }
    readers.touched[cell] = 0;
    return any;
}

// Whether a term of the plan reading these columns reads one of the changed ones.
bool readsChanged(const CellPlan& plan, const uint16_t* reads) {
    for (const uint16_t k : plan.readWords)
        if (reads[k] & engSet.changed[k]) return true;
    return false;
}

// Whether term t stays L and decided: its witness column did not change.
bool staysFalse(int t) {
    const int32_t c = engSet.ptWitness[static_cast<size_t>(t)];
    return c >= 0 && !((engSet.changed[static_cast<size_t>(c >> 4)] >> (c & 15)) & 1);
}

// The OR of the terms owned by the plan's owner i, split at a group end into
// the two operands of an exclusive OR: its value and unstable flag.
void orOwner(const CellSlot& slot, CellPlan& plan, size_t i, int w) {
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
    plan.ownerValue[i] = v;
    plan.ownerUnstable[i] = unsettled(g[0]) || (twoGroups && unsettled(g[1])) ? 1 : 0;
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
    engSet.ptWitness.assign(static_cast<size_t>(terms), -1);
    engSet.fbDone.assign(static_cast<size_t>(width), 0);
}

namespace {

inline void evalTerms(const EngineModel& model, size_t cell) {
    const CellSlot& slot = model.cells[cell];
    CellPlan& plan = engSet.plans[cell];
    const int w = engSet.termWords;
    const size_t words = plan.reads.size();
    const bool changed = columnsChanged(plan, cell);
    // Trace level 3 lists every term as it is evaluated.
    const bool all = !plan.current || engSet.traceLevel == 3;
    plan.current = true;
    // A term holds its value while none of its columns changes; a stuck-at
    // fault, set between vectors, is taken at once.
    const int8_t* force = model.ptForce.data() + slot.first;
    if (!all && !changed) {
        if (model.anyForced)
            for (int j = 0; j < slot.cnt; ++j)
                if (force[j] && evalTerm(model, slot, j, w)) plan.orCurrent = false;
        return;
    }
    const uint16_t* reads = plan.termReads.data();
    for (int j = 0; j < slot.cnt; ++j, reads += words) {
        if (!all && !force[j] && (!readsChanged(plan, reads) || staysFalse(slot.first + j))) continue;
        if (evalTerm(model, slot, j, w)) plan.orCurrent = false;
    }
}

inline bool evalOutputs(const CellSlot& slot, CellPlan& plan, int phase) {
    const int w = engSet.termWords;
    bool unsettled = false;
    for (size_t i = 0; i < plan.owners.size(); ++i) {
        const int o = plan.owners[i];
        if (!plan.orCurrent) orOwner(slot, plan, i, w);
        engSig.cur[o] = plan.ownerValue[i];
        engSig.unstable[o] = plan.ownerUnstable[i];
        if (evalCell(o, phase) < 1)
            markSettled(o, 1033);
        else
            unsettled = true;
    }
    plan.orCurrent = true;
    return unsettled;
}

void ensurePlans(const EngineModel& model) {
    if (engSet.plans.size() != model.cells.size()) buildPlans();
}

}  // namespace

void engEvalTerms(int cell) {
    const EngineModel& model = engModel();
    ensurePlans(model);
    evalTerms(model, static_cast<size_t>(cell));
}

bool engEvalCellOutputs(int cell, int phase) {
    const EngineModel& model = engModel();
    ensurePlans(model);
    return evalOutputs(model.cells[static_cast<size_t>(cell)], engSet.plans[static_cast<size_t>(cell)], phase);
}

int engEvalCell(int s, int phase) { return evalCell(s, phase); }

void engMarkDone(int phase) {
    for (int s = 0; s < engSig.count; ++s)
        if (evalCell(s, phase) < 1) markSettled(s, 1034);
}

void engSettle(int phase) {
    const EngineModel& model = engModel();
    std::fill(engSet.fbDone.begin(), engSet.fbDone.end(), 0);
    engSet.traceLevel = stmtTraceLevel();
    ensurePlans(model);
    const int passes = engDevice().general.arch == archTwoPasses ? 2 : 1;
    for (engSet.iterations = 1; engSet.iterations <= engSettleLimit; ++engSet.iterations) {
        bool unsettled = false;
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t k = 0; k < engSet.lateSignals.size(); ++k)
                engSet.lateSeen[k] = engSig.cur[size_t(engSet.lateSignals[k])];
            for (const size_t c : engSet.termCells) {
                evalTerms(model, c);
                if (evalOutputs(model.cells[c], engSet.plans[c], phase)) unsettled = true;
            }
            // A later pass of the iteration evaluates the readers again. At
            // a clock phase (the virtual build's) a register evaluated again
            // would load twice: only ordinary settling goes round again.
            if (phase == 1 && lateReadersStale() && pass == passes - 1) unsettled = true;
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
        if (mdlView(s).hasInput) engSig.cur[s] = static_cast<int8_t>(value);
        return;
    }
    const InputRecord* in = mdlView(s).input;
    if (in && oneOf(in->itype, {5, 9, 10, 12, 13, 14, 15, 16, 18, 22, 23, 24})) engSig.cur[s] = static_cast<int8_t>(value);
}
