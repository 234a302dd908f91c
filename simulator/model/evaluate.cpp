// Evaluation of the macrocell features over the engine's per-signal arrays.
// A control is active only when its signal's current value is exactly H; a
// slot of -1 names no signal. The registers share one pattern: without a
// clock edge (phases 1 to 3) the asynchronous controls act; at an edge
// (phases 2 and 3) the controls act in their order of priority, else the
// data is loaded; then the output buffer drives the pin and the feedback.
#include "evaluate.h"

#include <cstring>
#include <optional>
#include <vector>

#include "errors.h"
#include "front/order.h"
#include "front/run.h"
#include "lookups.h"
#include "model.h"
#include "signals.h"
#include "virtual.h"

namespace {

using Block = std::vector<int32_t>;

// Computes each macrocell feature's next register, latch, counter or pin value from the engine's
// per-signal arrays, and writes the pin value to engSig.out and the read-back value to a column.
// Each public routine first checks the signal's feature code through served or registerOf, then
// reads that feature's block of slots through blockOf. It applies asynchronous controls or clocked
// loads by phase and passes the result through mdlOutputBuffer. That buffer applies polarity and
// the mdlTristate enables, then decides what the feedback column receives. Cell-side routines keep
// state in engSig.reg of a holder signal, and input-side ones use inReg or read the register of
// the owner they feed back. simVirtual and the general record switch many of the polarity and
// drive rules.
bool valid(int s) { return engHasSignal(s); }
// A slot naming no signal reads as vNone, which knownOr and writeColumn later turn into X.
int8_t curOf(int s) { return valid(s) ? engSig.cur[s] : vNone; }
inline bool act(int s) { return valid(s) && engSig.cur[s] == vH; }
// A slot naming no signal has flag 0, so a missing control never reports itself unsettled.
inline int unstableOf(int s) { return valid(s) ? engSig.unstable[s] : 0; }
int slot(const Block& b, int i) { return mdlSlot(b, i); }
bool oneOfCodes(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (v == x) return true;
    return false;
}
// knownOr turns every value other than L, H and X, such as Z or vNone, into X, so writeColumn only
// ever hands a column L, H or X.
bool isKnown(int8_t v) { return v == vL || v == vH || v == vX; }
int8_t knownOr(int8_t v) { return isKnown(v) ? v : vX; }

const GeneralRecord noDevice;
// Routines call general() rather than mdl.general, so a missing device record yields the fields of
// the default-constructed noDevice instead of a null dereference.
const GeneralRecord& general() { return mdl.general ? *mdl.general : noDevice; }

// Serves only the codes listed; another code is a fatal internal error named
// by the text of the routine's own code.
inline const SignalModel& served(int s, bool inputSide, std::initializer_list<int> codes, int error, int own) {
    // The model is returned only when it exists, s is a signal, and the side's code (inCode on the
    // input side, cellCode otherwise) is listed; registerOf passes the routine's own code both as
    // the only listed code and as the error context.
    const SignalModel* m = mdlModel(s);
    if (m && valid(s)) {
        const int code = inputSide ? m->inCode : m->cellCode;
        for (int c : codes)
            if (c == code) return *m;
    }
    errFatal(error, mdlEvalContext(own));
}

// The block of a feature, sized as the table says whatever the record holds.
const Block& blockOf(const SignalModel& m, bool inputSide) {
    static Block empty;
    const Block& b = inputSide ? m.inState : m.cellState;
    // need counts 4-byte entries, so a stateSize of 56 asks for 14 slots. A shorter record gets
    // one shared static block refilled with -1 on each such call, so every slot names no signal.
    const size_t need = featureTable[inputSide ? m.inCode : m.cellCode].stateSize / 4;
    if (b.size() < need) {
        empty.assign(need, -1);
        return empty;
    }
    return b;
}

// The T toggle: L holds, H complements (X stays X), X gives X.
int8_t toggle(int8_t t, int8_t held) {
    if (t == vL) return held;
    if (t == vH) return valComplement(held);
    if (t == vX) return vX;
    // Any other value at T, such as vNone from a slot with no signal, also holds.
    return held;
}

// The output polarity rule of the register data and the T register.
bool invertsData(int s) {
    const SignalModel* m = mdlModel(s);
    const int outinv = general().outinv;
    // Example: outPol 0 with outinv 1 inverts, outPol 0 with outinv 0 does not, and a nonzero
    // outPol inverts only with outinv 2; a missing model never inverts.
    return m && ((m->outPol == 0 && outinv == 1) || (m->outPol != 0 && outinv == 2));
}

// The asynchronous part of a cell-side register: the first control that
// acts sets the register, and the flag is that control's; else the flag of
// the register holder.
struct Control {
    int signal;
    int8_t value;
};
inline int asyncPart(int8_t& reg, int q, std::initializer_list<Control> controls) {
    // List order is priority: the first active control sets the register and supplies the flag,
    // and with none active the register is unchanged.
    for (const Control& c : controls)
        if (act(c.signal)) {
            reg = c.value;
            return unstableOf(c.signal);
        }
    return unstableOf(q);
}
// The synchronous part: the first control that acts, else false.
inline bool controlsAct(int8_t& reg, std::initializer_list<Control> controls) {
    // List order is priority, so a reset listed before a preset wins when both act, unless
    // bothUnknown or the famSetResetD rule handled that case first.
    for (const Control& c : controls)
        if (act(c.signal)) {
            reg = c.value;
            return true;
        }
    return false;
}

int8_t& regOf(int q) { return engSig.reg[q]; }

// On a virtual device a reset and a preset active together leave the
// register unknown.
bool bothUnknown(int8_t& reg, int arst, int apre) {
    // Off virtual devices this never fires, and the reset-first order of the control lists decides
    // instead.
    if (!simVirtual() || !act(arst) || !act(apre)) return false;
    reg = vX;
    return true;
}

bool fpgaMode() { return general().fpga != 0; }

// A register routine's start: the model of its own code (another is fatal
// 1031), its block, the register holder (slot 1 unless another is named)
// and the data input (slot 0). None when the holder is no signal: the
// routine does nothing.
struct Register {
    const SignalModel& m;
    const Block& b;
    int q, d;
    // reg refers into engSig.reg of the holder q, so writes through it update the holder directly.
    int8_t& reg;
};
std::optional<Register> registerOf(int s, int code, bool inputSide, int holder = 1) {
    const SignalModel& m = served(s, inputSide, {code}, 1031, code);
    const Block& b = blockOf(m, inputSide);
    const int q = slot(b, holder);
    // A holder that is -1 or otherwise no signal ends the routine, and each caller then returns 0.
    if (!valid(q)) return std::nullopt;
    // d always comes from slot 0 whatever the holder slot.
    return Register{m, b, q, slot(b, 0), regOf(q)};
}

// A cell-side register whose reset and preset (the slots named) act
// together on a virtual device is unknown: its output is buffered from it
// (with the mode and the slots of polarity, enable and select, -1 none) and
// the routine ends.
bool unknownTogether(int s, const Register& r, int reset, int preset, int mode, int pol, int oe, int sel = -1) {
    if (!bothUnknown(r.reg, slot(r.b, reset), slot(r.b, preset))) return false;
    // The buffer gets the register already set to X, and the caller returns 0 without any clocked
    // evaluation.
    engSig.out[s] = mdlOutputBuffer(s, mode, r.reg, slot(r.b, pol), slot(r.b, oe), sel < 0 ? -1 : slot(r.b, sel));
    return true;
}

// The level a vector drives at a signal's pin: on a virtual device by the
// signal's name.
int8_t pinDrive(int s, int pin) { return simVirtual() ? mdlPinDriveByName(s) : mdlPinDrive(pin); }

void writeColumn(int8_t v, int column) { engSetColumn(knownOr(v), column); }

}  // namespace

// ---- value tables ----

int8_t mdlNor(int8_t a, int8_t b) {
    // Read with rows and columns in the order L, H, X, this is NOR: L with L gives H, any H gives
    // L, and the rest gives X.
    static const int8_t t[3][3] = {{vH, vL, vX}, {vL, vL, vL}, {vX, vL, vX}};
    return t[valIndex(a)][valIndex(b)];
}

int8_t mdlNotAnd(int8_t a, int8_t b) {
    // a at L passes b through, a at H gives L, and a at X gives L only when b is L.
    static const int8_t t[3][3] = {{vL, vH, vX}, {vL, vL, vL}, {vL, vX, vX}};
    return t[valIndex(a)][valIndex(b)];
}

int8_t mdlBuffer(int8_t value, int8_t enable) {
    // An enable at L gives Z whatever the value, an enable at H passes the value, and an enable at
    // X gives X.
    static const int8_t t[3][3] = {{vZ, vL, vX}, {vZ, vH, vX}, {vZ, vX, vX}};
    return t[valIndex(value)][valIndex(enable)];
}

namespace {
// -1 marks values outside L, H and X, which both next-state functions treat as hold.
int lhx(int8_t v) { return v == vL ? 0 : v == vH ? 1 : v == vX ? 2 : -1; }
// X unless the held value is the one at which both possible outcomes agree.
int8_t whenHeld(int8_t held, int8_t level, int8_t v) { return held == level ? v : vX; }
}  // namespace

int8_t mdlSrNext(int8_t s, int8_t r, int8_t q) {
    const int i = lhx(s), j = lhx(r);
    if (i < 0 || j < 0) return q;
    // Rows are S and columns R, each in L, H, X order; built per call because it depends on q.
    // Example: S at X and R at L give H from held H, since set and hold agree, but X from held L.
    const int8_t t[3][3] = {{q, vL, whenHeld(q, vL, vL)}, {vH, vX, vX}, {whenHeld(q, vH, vH), vX, vX}};
    return t[i][j];
}

int8_t mdlJkNext(int8_t jv, int8_t kv, int8_t q) {
    const int i = lhx(jv), j = lhx(kv);
    if (i < 0 || j < 0) return q;
    // J and K both H complement the held value. J at H with K at X gives H only from held L, where
    // set and toggle agree, and J at X with K at H gives L only from held H.
    const int8_t t[3][3] = {{q, vL, whenHeld(q, vL, vL)},
                            {vH, valComplement(q), whenHeld(q, vL, vH)},
                            {whenHeld(q, vH, vH), whenHeld(q, vH, vL), vX}};
    return t[i][j];
}

// ---- clocks and pins ----

bool mdlEdge(int s, int kind) {
    if (!valid(s)) return false;
    const int8_t p = engSig.prev[s], c = engSig.cur[s];
    // Kind 15 is an L to H step from prev to cur and kind 39 an H to L step; any other kind never
    // counts.
    return (kind == 15 && p == vL && c == vH) || (kind == 39 && p == vH && c == vL);
}

bool mdlLevel(int s, int kind) {
    if (!valid(s)) return false;
    // A current value of 0 falls back to the vector's drive; kinds 29 and 15 are open at H, and
    // kinds 30 and 39 at L.
    const int8_t v = engSig.cur[s] ? engSig.cur[s] : engSig.drive[s];
    return (v == vH && (kind == 29 || kind == 15)) || (v == vL && (kind == 30 || kind == 39));
}

bool mdlEdgeOrLow(int s, int kind) {
    // Serves the second clock of a register: it takes part when it edges too or has stayed L
    // across the step.
    return mdlEdge(s, kind) || (valid(s) && engSig.prev[s] == vL && engSig.cur[s] == vL);
}

int8_t mdlPinDrive(int pin) {
    // Only the first pin test listed for this pin decides.
    for (const PinTest& t : engSig.pinTests)
        if (t.pin == pin) {
            if (t.test != tokDrive0 && t.test != tokDrive1) return vX;
            // Example: a drive-0 test with polMatch 0 gives H and with polMatch nonzero gives L; a
            // drive-1 test gives the reverse.
            const bool high = (t.test == tokDrive1) == (t.polMatch != 0);
            return high ? vH : vL;
        }
    return vX;
}

int8_t mdlPinDriveByName(int s) {
    const SymbolEntry* e = mdlView(s).symbol;
    if (!e) return vX;
    // Entries of other names, refused ones and tests other than drive-0 and drive-1 are skipped,
    // and the first remaining entry decides.
    for (int i = 0; i < ordCount(); ++i) {
        const OrderEntry& o = ordEntry(i);
        if (!archSameName(o.symbol, e)) continue;
        if (o.refused || (o.test != tokDrive0 && o.test != tokDrive1)) continue;
        // tfDpol on the entry's symbol inverts, so a drive-1 test with the flag set gives L.
        const bool high = (o.test == tokDrive1) != bool(o.symbol->flags & tfDpol);
        return high ? vH : vL;
    }
    return vX;
}

int8_t mdlDValue(int s, int d) {
    const int8_t v = curOf(d);
    // The invertsData rule is applied to the raw current value, which is vNone when d is no
    // signal.
    return invertsData(s) ? valComplement(v) : v;
}

// ---- output buffer ----

int8_t mdlTristate(int s, int8_t p, int e1, int e2, int e3) {
    (void)s;
    const GeneralRecord& g = general();
    // e starts at H, so a buffer with no valid enable slot always drives; the branches are tried
    // in order and the first whose slot is valid sets e.
    int8_t e = vH;
    if (valid(e3)) {
        // e3 pairs with e1 if that is a signal, else with e2, and reads X as its partner when
        // neither is.
        const int other = valid(e1) ? e1 : e2;
        const int8_t o = valid(other) ? engSig.cur[other] : vX;
        // typcoe 2 combines by NOR and typcoe 3 by (NOT e3) AND other; any other typcoe reports
        // 1035 and, if that call returns, e stays H.
        if (g.typcoe == 2)
            e = mdlNor(engSig.cur[e3], o);
        else if (g.typcoe == 3)
            e = mdlNotAnd(engSig.cur[e3], o);
        else
            errReport(1035, "");
    } else if (valid(e1) && simVirtual()) {
        const SignalView& v = mdlView(e1);
        const InputRecord* in = v.input;
        const SymbolEntry* en = v.symbol;
        e = engSig.cur[e1];
        // Each later test overwrites the earlier ones. Non-fpga devices force L for itype 2 and H
        // for itype 3, while fpga devices match the symbol names _gnd and _vcc.
        if (v.hasInput && !fpgaMode() && in && in->itype == 2) e = vL;
        if (v.hasInput && !fpgaMode() && in && in->itype == 3) e = vH;
        if (v.hasInput && fpgaMode() && std::strcmp(en->name, "_gnd") == 0) e = vL;
        if (v.hasInput && fpgaMode() && std::strcmp(en->name, "_vcc") == 0) e = vH;
    } else if (valid(e2) && simVirtual()) {
        const SignalView& v = mdlView(e2);
        // The virtual e2 reads the vector's drive rather than the current value, complemented when
        // the symbol has tfDpol.
        e = engSig.drive[e2];
        if (v.hasInput && (v.symbol->flags & tfDpol)) e = valComplement(e);
    } else if (valid(e1)) {
        const SignalView& v = mdlView(e1);
        const InputRecord* in = v.input;
        if (!in) {
            const CellRecord* c = v.cell;
            e = engSig.cur[e1];
            // Without an input record, cell pol values 0, 1, 5 and 6 complement the enable.
            if (c && (c->pol == 0 || c->pol == 1 || c->pol == 5 || c->pol == 6)) e = valComplement(e);
        } else if (in->itype == 2) {
            e = vL;
        } else if (in->itype == 3) {
            e = vH;
        } else {
            e = engSig.cur[e1];
        }
    } else if (valid(e2)) {
        // The non-virtual e2 also reads the drive: it is taken as is for typcoe 4 and complemented
        // otherwise.
        e = g.typcoe == 4 ? engSig.drive[e2] : valComplement(engSig.drive[e2]);
    }
    return mdlBuffer(p, e);
}

// These are exactly the codes of the D, DT, DE, T and latch routines, the ones that pass f 1 to
// mdlOutputBuffer.
int mdlRegisterFlag(int cellCode) { return oneOfCodes(cellCode, {1, 21, 22, 27, 28}) ? 1 : 0; }

bool mdlBufferInverts(int s, int f) {
    const SignalModel* m = mdlModel(s);
    if (!m) return false;
    const GeneralRecord& g = general();
    // outPol 0 inverts when outinv is 0 or 2 or f is not 1, so outinv 1 with f 1 does not invert.
    // A nonzero outPol inverts only for outinv 2 with f 1.
    return (m->outPol == 0 && !(g.outinv != 0 && g.outinv != 2 && f == 1)) || (m->outPol != 0 && g.outinv == 2 && f == 1);
}

// The rules of the signal's buffer (its view) are resolved once per load.
int8_t mdlOutputBuffer(int s, int f, int8_t v, int e1, int e2, int e3) {
    const SignalModel* m = mdlModel(s);
    if (!m || !valid(s)) return vX;
    const SignalView& view = mdlView(s);
    // bufVal keeps the value as given, before polarity and enables.
    engSig.bufVal[s] = v;
    // bufferInverts is indexed by whether f is 1.
    int8_t p = view.bufferInverts[f == 1] ? valComplement(v) : v;
    // A virtual device of fpga kind 10 shows an inverted T register inverted.
    if (view.showsInverted) p = valComplement(p);
    const int8_t r = mdlTristate(s, p, e1, e2, e3);
    const int column = engSig.fbColumn[s];
    // Column 0 means no feedback column, so only the pin value is returned.
    if (column == 0) return r;

    const int itype = view.bufferItype;
    // A floating pin reads back H for the registers that pass f 1 and X for all others.
    const int8_t floating = f == 1 ? vH : vX;
    int8_t c;
    // For bufferItype 7 and 16 an enabled pin reads back its own value, and a tristated pin that
    // the vector drives to L or H returns without touching the column.
    if (itype == 7 || itype == 16) {
        c = r;
        if (r == vZ) {
            if (engSig.drive[s] == vL || engSig.drive[s] == vH) return r;   // the vector drives the pin
            c = floating;
        }
    } else if ((itype == 11 || itype == 23) && m->cellCode == 0) {
        c = r;
        if (r == vZ) {
            // A combinatorial cell (cellCode 0) of itype 11 or 23 leaves its column alone when
            // tristated, unless zMark is set for it.
            if (!engSig.zMark[s]) return r;
            c = floating;
        }
    } else if (itype == 11 || itype == 23) {
        // Other cells of those itypes read back the value before enables, made known; cellCode 13
        // always reads back X.
        c = m->cellCode == 13 ? vX : knownOr(p);
    } else {
        // Any other itype reads back the pre-enable value, with vNone as X.
        c = p == vNone ? vX : p;
    }
    if (view.feedbackInverts) c = valComplement(c);
    engSetColumn(c, column);
    return r;
}

// ---- cell-side registers ----

int mdlEvalD(int s, int phase) {
    const auto r = registerOf(s, 1, false);
    // Slots 6 and 7 are reset and preset; unknownTogether buffers with f 1 and the enables of
    // slots 2 and 3.
    if (!r || unknownTogether(s, *r, 6, 7, 1, 2, 3)) return 0;
    const auto& [m, b, q, d, reg] = *r;
    int flag = 0;
    // On families with famSetResetD, reset and preset active together load the data at any phase.
    if (mdl.famSetResetD && act(slot(b, 6)) && act(slot(b, 7))) {
        reg = mdlDValue(s, d);
    } else {
        // regOld keeps the value before this evaluation, and pinLevel and virtualData of I/O
        // registers read it.
        engSig.regOld[q] = reg;
        // Slot 12 holds an edge kind number rather than a signal, and a clk2 of -1 means a single
        // clock.
        const int clk = slot(b, 10), clk2 = slot(b, 11), kind = slot(b, 12);
        // With two clocks, an edge needs one clock to edge while the other edges too or stays L.
        const bool edge = clk2 == -1 ? mdlEdge(clk, kind)
                                     : (mdlEdge(clk, kind) && mdlEdgeOrLow(clk2, kind)) ||
                                           (mdlEdgeOrLow(clk, kind) && mdlEdge(clk2, kind));
        if (!edge && phase >= 1 && phase <= 3) {
            // In phases 1 to 3 without an edge, reset sets L, preset sets H, and slot 13 acts as a
            // further reset. In phase 0 neither path runs.
            flag = asyncPart(reg, q, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 13), vL}});
        } else if (edge && (phase == 2 || phase == 3)) {
            // At an edge the order is reset, preset, slot 9 setting H, slot 8 setting L, then slot
            // 13; the data loads only when none acts, and the flag stays 0.
            if (!controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 9), vH}, {slot(b, 8), vL},
                                   {slot(b, 13), vL}}))
                reg = mdlDValue(s, d);
        }
    }
    const int by = engSig.bypassOf[s];
    // A nonzero bypass signal at H loads the data last, overriding the controls whatever the
    // phase.
    if (by != 0 && act(by)) reg = mdlDValue(s, d);
    engSig.out[s] = mdlOutputBuffer(s, 1, reg, slot(b, 2), slot(b, 3), -1);
    return flag;
}

int mdlEvalDt(int s, int phase) {
    const auto r = registerOf(s, 21, false);
    if (!r) return 0;
    const auto& [m, b, q, d, reg] = *r;
    int flag = 0;
    // A single clock in slot 10 with its kind in slot 12; regOld is not saved here.
    const bool edge = mdlEdge(slot(b, 10), slot(b, 12));
    // Reset and preset active together load the data on either path and report the data's
    // unsettled flag, ahead of every control.
    const bool both = act(slot(b, 6)) && act(slot(b, 7));
    if (!edge && phase >= 1 && phase <= 3) {
        if (both) {
            reg = mdlDValue(s, d);
            flag = unstableOf(d);
        } else {
            flag = asyncPart(reg, q, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 13), vL}});
        }
    } else if (edge && (phase == 2 || phase == 3)) {
        if (both) {
            reg = mdlDValue(s, d);
            flag = unstableOf(d);
        } else if (!controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 13), vL}})) {
            reg = mdlDValue(s, d);
        }
    }
    // This buffer has three enables, slots 2 to 4.
    engSig.out[s] = mdlOutputBuffer(s, 1, reg, slot(b, 2), slot(b, 3), slot(b, 4));
    return flag;
}

int mdlEvalDe(int s, int phase) {
    const auto r = registerOf(s, 22, false);
    if (!r || unknownTogether(s, *r, 7, 8, 1, 3, 4)) return 0;
    const auto& [m, b, q, d, reg] = *r;
    int flag = 0;
    engSig.regOld[q] = reg;
    // A node (pin above npins) of an inverting device resets high.
    const bool node = !simVirtual() && general().outinv == 2 && m.pin > general().npins;
    const bool edge = mdlEdge(slot(b, 11), slot(b, 12));
    if (!edge && phase >= 1 && phase <= 3) {
        // On such a node the asynchronous reset sets H and the preset sets L, whatever outPol.
        flag = asyncPart(reg, q, {{slot(b, 7), node ? vH : vL}, {slot(b, 8), node ? vL : vH}, {slot(b, 13), vL}});
    } else if (edge && (phase == 2 || phase == 3)) {
        // At the edge the swap also needs outPol 0, so a node with nonzero outPol keeps reset L
        // and preset H.
        const bool flip = node && m.outPol == 0;
        if (!controlsAct(reg, {{slot(b, 7), flip ? vH : vL}, {slot(b, 8), flip ? vL : vH}, {slot(b, 10), vH},
                               {slot(b, 9), vL}, {slot(b, 13), vL}})) {
            // Slot 2 is the clock enable: with none, every edge loads; H loads and L holds.
            const int ce = slot(b, 2);
            if (ce == -1 || !valid(ce)) {
                reg = mdlDValue(s, d);
            } else {
                // Any other enable value degrades the register, keeping L and turning everything
                // else to X; on virtual devices only X does so and other values hold. Example:
                // held H with enable X gives X.
                const int8_t e = engSig.cur[ce];
                if (e == vH)
                    reg = mdlDValue(s, d);
                else if (e != vL && (e == vX || !simVirtual()))
                    reg = reg == vL ? vL : vX;
            }
        }
    }
    engSig.out[s] = mdlOutputBuffer(s, 1, reg, slot(b, 3), slot(b, 4), -1);
    return flag;
}

int mdlEvalT(int s, int phase) {
    const auto r = registerOf(s, 27, false);
    if (!r || unknownTogether(s, *r, 6, 7, 1, 2, 3)) return 0;
    const auto& [m, b, q, d, reg] = *r;
    int flag = 0;
    engSig.regOld[q] = reg;
    // Clock in slot 10 with its kind in slot 11; here slot 12 is a third reset, not a kind.
    const bool edge = mdlEdge(slot(b, 10), slot(b, 11));
    if (!edge && phase >= 1 && phase <= 3) {
        flag = asyncPart(reg, q, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 12), vL}});
    } else if (edge && (phase == 2 || phase == 3)) {
        if (!controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 9), vH}, {slot(b, 8), vL},
                               {slot(b, 12), vL}})) {
            // After the toggle, a known result is complemented under the invertsData rule.
            reg = toggle(curOf(d), reg);
            if (reg != vX && invertsData(s)) reg = valComplement(reg);
        }
    }
    engSig.out[s] = mdlOutputBuffer(s, 1, reg, slot(b, 2), slot(b, 3), -1);
    return flag;
}

int mdlEvalLatch(int s, int phase) {
    const auto r = registerOf(s, 28, false);
    if (!r || unknownTogether(s, *r, 6, 7, 1, 2, 3, 4)) return 0;
    const auto& [m, b, q, d, reg] = *r;
    int flag = 0;
    engSig.regOld[q] = reg;
    // Only phases 1 to 3 act, and phase 0 refreshes the output alone.
    if (phase >= 1 && phase <= 3) {
        // A closed latch obeys only the asynchronous controls, while an open latch is transparent
        // to the data unless a control acts, in each of phases 1 to 3.
        if (!mdlLevel(slot(b, 10), slot(b, 11))) {
            flag = asyncPart(reg, q, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 12), vL}});
        } else if (!controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 9), vH}, {slot(b, 8), vL},
                                      {slot(b, 12), vL}})) {
            reg = mdlDValue(s, d);
        }
    }
    engSig.out[s] = mdlOutputBuffer(s, 1, reg, slot(b, 2), slot(b, 3), slot(b, 4));
    return flag;
}

namespace {

// SR and JK: slot 1 the second input, slot 2 the register holder.
int twoInput(int s, int phase, int code, int8_t (*next)(int8_t, int8_t, int8_t)) {
    // Slots 0 and 1 feed S/J and R/K, and the register lives in the holder of slot 2.
    const auto r = registerOf(s, code, false, 2);
    if (!r || unknownTogether(s, *r, 6, 7, 0, 3, 4)) return 0;
    const auto& [m, b, q, d, reg] = *r;
    int flag = 0;
    // regOld is kept only on virtual devices.
    if (simVirtual()) engSig.regOld[q] = reg;
    const bool edge = mdlEdge(slot(b, 10), slot(b, 11));
    if (!edge && phase >= 1 && phase <= 3) {
        // These registers have no third reset slot.
        flag = asyncPart(reg, q, {{slot(b, 6), vL}, {slot(b, 7), vH}});
    } else if (edge && (phase == 2 || phase == 3)) {
        if (!controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 9), vH}, {slot(b, 8), vL}}))
            reg = next(curOf(slot(b, 0)), curOf(slot(b, 1)), reg);
    }
    // f 0 places these outside mdlRegisterFlag's codes, so a floating pin reads back X.
    engSig.out[s] = mdlOutputBuffer(s, 0, reg, slot(b, 3), slot(b, 4), -1);
    return flag;
}

}  // namespace

int mdlEvalSr(int s, int phase) { return twoInput(s, phase, 8, mdlSrNext); }
int mdlEvalJk(int s, int phase) { return twoInput(s, phase, 10, mdlJkNext); }

// ---- input registers ----

namespace {

// The D input register and the latched input: the register is inReg of the
// holder, loaded from what the vector drives into the input.
int inputRegister(int s, int phase, const SignalModel& m, bool latch) {
    const Block& b = blockOf(m, true);
    const int q = slot(b, 1), d = slot(b, 0);
    if (!valid(q) || !valid(d)) return 0;
    // The register is the holder's inReg, separate from its reg.
    int8_t& reg = engSig.inReg[q];
    // The virtual D input register takes what is driven at any edge of its clock.
    if (simVirtual() && !latch && (mdlEdge(slot(b, 10), 15) || mdlEdge(slot(b, 10), 39))) reg = engSig.inDrive[d];
    // bothUnknown sets X and ends the update; with famSetResetD, reset and preset together load
    // the driven input.
    if (bothUnknown(reg, slot(b, 6), slot(b, 7))) {
    } else if (mdl.famSetResetD && act(slot(b, 6)) && act(slot(b, 7))) {
        reg = engSig.inDrive[d];
    } else {
        // The latch tests the level of slot 10 with kind 11, and the register tests the edge of
        // slot 10 with the kind in slot 12.
        const bool open = latch ? mdlLevel(slot(b, 10), slot(b, 11)) : mdlEdge(slot(b, 10), slot(b, 12));
        if (!open && phase >= 1 && phase <= 3) {
            // Without an edge, reset and preset act in phases 1 to 3, and no unsettled flag is
            // reported.
            controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}});
        } else if (open && (phase == 2 || phase == 3)) {
            if (!controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 9), vH}, {slot(b, 8), vL}}))
                reg = engSig.inDrive[d];
        }
    }
    // The column written is the data input's, d, not that of s.
    writeColumn(reg, d);
    return 0;
}

// The register feedbacks: with the matching register as owner they read its
// state; otherwise they keep a register of their own.
int feedback(int s, int phase, const SignalModel& m, int matching, int kind) {
    const int o = m.owner;
    const SignalModel* om = mdlModel(o);
    if (!om) return 0;
    // matching is the owner's register code: 1 for the D, 28 for the latch and 27 for the T
    // feedback.
    const bool shared = om->cellCode == matching;
    // When shared, the owner's cell block gives the holder in slot 1, and its reg is read without
    // being evaluated here.
    const Block& b = shared ? blockOf(*om, false) : blockOf(m, true);
    const int q = slot(b, 1);
    if (!valid(q)) return 0;
    int8_t& reg = regOf(q);
    if (!shared) {
        const int d = slot(b, 0);
        const bool latch = kind == 35;
        // The D feedback's kind is in slot 12 and the T feedback's in slot 11, while the latch
        // feedback tests slot 10's level with kind 11.
        const bool open = latch ? mdlLevel(slot(b, 10), slot(b, 11))
                                : mdlEdge(slot(b, 10), slot(b, kind == 34 ? 12 : 11));
        // The T feedback and the open latch feedback act from phase 1 on.
        const int first = kind == 34 ? 2 : 1;
        // Only the T feedback has a third reset, slot 12; the -1 used elsewhere never acts.
        const int xr = kind == 36 ? slot(b, 12) : -1;
        if (!open && phase >= 1 && phase <= 3) {
            controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}, {xr, vL}});
        } else if (open && phase >= first && phase <= 3) {
            if (!controlsAct(reg, {{slot(b, 6), vL}, {slot(b, 7), vH}, {slot(b, 9), vH}, {slot(b, 8), vL}, {xr, vL}})) {
                if (kind == 36) {
                    reg = toggle(curOf(d), reg);
                    if (reg != vX && invertsData(s)) reg = valComplement(reg);
                } else {
                    // D and latch feedbacks load the data complemented when the owner's outPol is
                    // 0.
                    reg = om->outPol == 0 ? valComplement(curOf(d)) : curOf(d);
                }
            }
        }
    }
    // The fed-back value goes to inReg of the holder: the register, complemented unless the
    // owner's fbPol is 1.
    int8_t& in = engSig.inReg[q];
    in = om->fbPol != 1 ? valComplement(reg) : reg;
    // On devV750 the D feedback is inverted once more, and anything other than L, X included,
    // becomes L.
    if (kind == 34 && mdl.devV750) in = in == vL ? vH : vL;
    writeColumn(in, s);
    // The D feedback drives its own out at L.
    if (kind == 34) engSig.out[s] = vL;
    return 0;
}

}  // namespace

// Each checks its own input-side code with error 1031; the feedback routines also pass the owner
// code they share with and their kind.
int mdlEvalDi(int s, int phase) { return inputRegister(s, phase, served(s, true, {23}, 1031, 23), false); }
int mdlEvalDl(int s, int phase) { return inputRegister(s, phase, served(s, true, {24}, 1031, 24), true); }
int mdlEvalDfb(int s, int phase) { return feedback(s, phase, served(s, true, {34}, 1031, 34), 1, 34); }
int mdlEvalLfb(int s, int phase) { return feedback(s, phase, served(s, true, {35}, 1031, 35), 28, 35); }
int mdlEvalTfb(int s, int phase) { return feedback(s, phase, served(s, true, {36}, 1031, 36), 27, 36); }

// ---- I/O registers ----

namespace {

// The level at the pin of an I/O register's macrocell output d.
int8_t pinLevel(int s, const Block& b, int8_t v) {
    const int d = slot(b, 0);
    if (!valid(d)) return vX;
    // A tristated pin reads the vector's drive at d, with vNone as X.
    if (mdlTristate(s, v, slot(b, 2), slot(b, 3), slot(b, 4)) == vZ)
        return engSig.drive[d] == vNone ? vX : engSig.drive[d];
    // A regOld of d not above 0 falls back to d's current out, made known.
    if (engSig.regOld[d] <= 0) return knownOr(engSig.out[d]);
    const SignalModel* dm = mdlModel(d);
    const int outinv = general().outinv;
    // Example: outPol 0 complements with outinv 0 or 2, and a nonzero outPol complements unless
    // outinv is 2.
    const bool invert = dm && ((dm->outPol == 0 && (outinv == 0 || outinv == 2)) || (dm->outPol != 0 && outinv != 2));
    return invert ? valComplement(engSig.regOld[d]) : engSig.regOld[d];
}

// The virtual form: an enabled pin gives the output's value before the
// evaluation (or its current one when it has none), inverted for an
// inverting output.
int8_t virtualData(const Block& b) {
    const int d = slot(b, 0);
    if (!valid(d)) return vX;
    int8_t v = engSig.regOld[d] > 0 ? engSig.regOld[d] : engSig.cur[d];
    const SignalModel* dm = mdlModel(d);
    if (dm && dm->outPol == 0) v = valComplement(v);
    return v;
}
int8_t virtualPinLevel(int s, const Block& b, int8_t v) {
    const int d = slot(b, 0);
    if (!valid(d)) return vX;
    // The tristate test mirrors pinLevel, but an enabled pin takes virtualData.
    if (mdlTristate(s, v, slot(b, 2), slot(b, 3), slot(b, 4)) == vZ)
        return engSig.drive[d] == vNone ? vX : engSig.drive[d];
    return virtualData(b);
}

int ioRegister(int s, int phase, int code, bool latch) {
    // Input-side code 51 or 52, with the holder in slot 1 and the data in slot 0.
    const auto start = registerOf(s, code, true);
    if (!start) return 0;
    const SignalModel& m = start->m;
    const Block& b = start->b;
    int8_t& reg = start->reg;
    bool open = false;
    // Reset is slot 5 and preset slot 6; in these two branches open stays false.
    if (bothUnknown(reg, slot(b, 5), slot(b, 6))) {
    } else if (mdl.famSetResetD && act(slot(b, 5)) && act(slot(b, 6))) {
        reg = mdlDValue(s, slot(b, 0));
    } else {
        // The pin level is taken before any change, and the current reg is the value whose enables
        // decide whether the pin is tristated.
        const int8_t data = simVirtual() ? virtualPinLevel(s, b, reg) : pinLevel(s, b, reg);
        // The clock is slot 9, with its kind or level kind in slot 10.
        open = latch ? mdlLevel(slot(b, 9), slot(b, 10)) : mdlEdge(slot(b, 9), slot(b, 10));
        if (!open && phase >= 1 && phase <= 3) {
            controlsAct(reg, {{slot(b, 5), vL}, {slot(b, 6), vH}});
        } else if (open && (phase == 2 || phase == 3)) {
            // Priority is reset 5, preset 6, slot 8 setting H, slot 7 setting L, and slot 11
            // setting L; otherwise the pin level loads.
            if (!controlsAct(reg, {{slot(b, 5), vL}, {slot(b, 6), vH}, {slot(b, 8), vH}, {slot(b, 7), vL},
                                   {slot(b, 11), vL}}))
                reg = data;
        }
    }
    if (simVirtual()) {
        // No pin check: the new value goes to the column, the register and the pin.
        writeColumn(reg, s);
        engSig.out[s] = reg;
        return 0;
    }
    // Off virtual devices, the register is then reconciled with the pin.
    const int8_t r = mdlTristate(s, reg, slot(b, 2), slot(b, 3), slot(b, 4));
    if (r == vZ) {
        const int8_t d = mdlPinDrive(m.pin);
        if (d == vL || d == vH) {
            // A pin driven outside a clocked load, or in phase 0, keeps reg and feeds it back;
            // during a load the driven level replaces reg.
            if (!open || phase == 0) {
                writeColumn(reg, s);
            } else {
                writeColumn(d, s);
                reg = d;
            }
        } else {
            // A tristated pin that the vector does not drive to L or H feeds back X.
            engSetColumnX(s);
        }
    } else {
        // An enabled output's value after the enables becomes both the column and the register.
        writeColumn(r, s);
        reg = r;
    }
    engSig.out[s] = r;
    return 0;
}

}  // namespace

int mdlEvalIod(int s, int phase) { return ioRegister(s, phase, 51, false); }
int mdlEvalIol(int s, int phase) { return ioRegister(s, phase, 52, true); }

int mdlEvalIot(int s, int phase) {
    const auto r = registerOf(s, 53, true);
    if (!r) return 0;
    const auto& [m, b, q, d, reg] = *r;
    // Same reset and preset slots as ioRegister, with the clock in slot 9 and its kind in slot 10.
    if (bothUnknown(reg, slot(b, 5), slot(b, 6))) {
    } else if (mdl.famSetResetD && act(slot(b, 5)) && act(slot(b, 6))) {
        reg = mdlDValue(s, d);
    } else {
        const bool edge = mdlEdge(slot(b, 9), slot(b, 10));
        if (!edge && phase >= 1 && phase <= 3) {
            controlsAct(reg, {{slot(b, 5), vL}, {slot(b, 6), vH}});
        } else if (edge && (phase == 2 || phase == 3)) {
            const SignalModel* dm = mdlModel(d);
            // The T input is d's output: virtualData on virtual devices, otherwise d's current
            // value complemented for outPol 0.
            int8_t t = simVirtual() ? virtualData(b) : curOf(d);
            if (!simVirtual() && dm && dm->outPol == 0) t = valComplement(t);
            // If the enables of slots 2 to 4 would tristate that value, the vector's drive at d
            // toggles instead.
            if (mdlTristate(s, t, slot(b, 2), slot(b, 3), slot(b, 4)) == vZ) t = valid(d) ? engSig.drive[d] : vX;
            reg = toggle(t, reg);
        }
    }
    writeColumn(reg, s);
    engSig.out[s] = reg;
    return 0;
}

// ---- other features ----

int mdlEvalComb(int s, int phase) {
    const SignalModel& m = served(s, false, {0, 13, 48}, 1032, 0);
    // Phase 2, the clock edge, does nothing and returns flag 0.
    if (phase == 2) return 0;
    const Block& b = blockOf(m, false);
    // f 0, the value from slot 0, and enables in slots 1 to 3.
    engSig.out[s] = mdlOutputBuffer(s, 0, curOf(slot(b, 0)), slot(b, 1), slot(b, 2), slot(b, 3));
    // The flag is that of s itself, which served has already checked is a signal.
    return engSig.unstable[s];
}

int mdlEvalInt(int s, int phase) {
    (void)phase;
    const SignalModel& m = served(s, true, {38}, 1032, 38);
    const int d = slot(blockOf(m, true), 0);
    int8_t v = curOf(d);
    if (simVirtual()) {
        const SignalModel* om = mdlModel(m.owner);
        const GeneralRecord& g = general();
        // Virtual devices complement for an owner with outPol 0 when outinv is 1 or 2 and intpol
        // is 0.
        if (om && om->outPol == 0 && (g.outinv == 1 || g.outinv == 2) && g.intpol == 0) v = valComplement(v);
    }
    writeColumn(v, s);
    // The out of d is refreshed from its current value.
    if (valid(d)) engSig.out[d] = engSig.cur[d];
    return engSig.unstable[s];
}

int mdlEvalIo(int s, int phase) {
    (void)phase;
    const SignalModel& m = served(s, true, {37}, 1032, 37);
    const Block& b = blockOf(m, true);
    const int d = slot(b, 0);
    const SignalModel* om = mdlModel(m.owner);
    const int outinv = general().outinv;
    int8_t v;
    // A registered owner (nonzero cellCode) reads reg of d, complemented for outPol 0 with outinv
    // 0 or 2, or for nonzero outPol with outinv 2.
    if (om && om->cellCode != 0) {
        v = valid(d) ? engSig.reg[d] : vX;
        if ((om->outPol == 0 && (outinv == 0 || outinv == 2)) || (om->outPol != 0 && outinv == 2)) v = valComplement(v);
    } else {
        // A combinatorial or missing owner reads d's current value, complemented only for outPol
        // 0.
        v = curOf(d);
        if (om && om->outPol == 0) v = valComplement(v);
    }
    const int8_t r = mdlTristate(s, v, slot(b, 1), slot(b, 2), slot(b, 3));
    if (r == vZ) {
        // A tristated pin feeds back the vector's drive, found by name on virtual devices, or X
        // when that is not L or H.
        const int8_t pd = pinDrive(s, m.pin);
        writeColumn(pd == vL || pd == vH ? pd : vX, s);
    } else {
        writeColumn(r, s);
    }
    engSig.out[s] = r;
    return 0;
}

int mdlEvalCounter(int s, int phase) {
    (void)phase;
    const SignalModel& m = served(s, true, {46}, 1031, 46);
    const Block& b = blockOf(m, true);
    int8_t& reg = engSig.reg[s];
    // Every decision reads regPrev, for this bit and for the other bits alike.
    const int8_t held = engSig.regPrev[s];
    // The clock is slot 5 with its kind in slot 6; without an edge the bit holds.
    if (!mdlEdge(slot(b, 5), slot(b, 6))) {
        reg = held;
    } else if (act(slot(b, 1)) || act(slot(b, 3)) || (valid(slot(b, 2)) && engSig.regPrev[slot(b, 2)] == vH) ||
               (valid(slot(b, 4)) && engSig.regPrev[slot(b, 4)] == vH)) {
        // Clears act through slots 1 and 3 at their current value, and through slots 2 and 4 at a
        // previous register value of H.
        reg = vL;
    } else {
        bool counts = true;
        // Slot 8 gives the bit's position: none of the lower bits listed in mdl.counter, capped at
        // mdlCounterBits, may have been L. Example: position 2 with bits 0 and 1 at H toggles L to
        // H.
        const int bit = slot(b, 8);
        for (int i = 0; i < bit && i < mdlCounterBits; ++i)
            if (valid(mdl.counter[i]) && engSig.regPrev[mdl.counter[i]] == vL) counts = false;
        // A held value other than L or H while counting is fatal.
        if (!counts)
            reg = held;
        else if (held == vL)
            reg = vH;
        else if (held == vH)
            reg = vL;
        else
            errFatal(1031, "cnt_q");
    }
    // The new bit goes to both inReg and the column.
    engSig.inReg[s] = reg;
    writeColumn(reg, s);
    return 0;
}

int mdlEvalMode(int s, int phase) {
    (void)phase;
    // Only the code check runs, and no state changes.
    served(s, false, {12}, 1031, 12);
    return 0;
}
