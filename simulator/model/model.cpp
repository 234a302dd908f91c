// The feature table and the set-up of the macrocell model. The set-up gives
// every signal its model record and state blocks in a first pass, then runs
// each feature's initialisation twice so that every routine sees the blocks
// the others filled. The routines only search and store slots: a signal
// index, -1 for none, or a kind code.
#include "model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine.h"
#include "errors.h"
#include "evaluate.h"
#include "front/messages.h"
#include "front/run.h"
#include "lookups.h"
#include "signals.h"
#include "virtual.h"

ModelState mdl;

namespace {

// The connection types searched.
enum ConnType {
    ctOe = 2, ctSp = 3, ctAp = 5, ctSr = 6, ctAr = 7, ctCk = 15, ctOePin = 17, ctAp2 = 18, ctOe3 = 20,
    ctXr = 26, ctLe = 29, ctXr2 = 47, ctIoAr = 54, ctIoAp = 55, ctIoSr = 56, ctIoSp = 57, ctIoCk = 58
};
// Cell types looked for on the same macrocell.
enum CellType {
    cellR = 9, cellK = 11, cellCe = 31, cellCkPt = 42, cellOePt = 43, cellLePt = 44, cellArPt = 62, cellApPt = 63
};
constexpr int kindRise = 15, kindFall = 39, kindLatchHigh = 29, kindLatchLow = 30;
constexpr int kindEnablePin = 17, kindReset = 7, kindPreset = 5;

// Indexes mdl.models without a range check, so s must lie below the count mdlSetUp sized it to,
// which is archSignalCount().
SignalModel& model(int s) { return mdl.models[s]; }
// find seeds from the input record when its ctype is 23, 24, 51 or 52 and otherwise from the cell;
// findIn seeds only from the input record. Both return -1 when nothing is connected.
int find(int s, int type) { return archFindConnected(s, type); }
int findIn(int s, int type) { return archFindConnectedFromInput(s, type); }

bool oneOf(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (v == x) return true;
    return false;
}

// A routine serves only the codes listed; its error names it by the text
// of its own code.
void checkCell(int s, std::initializer_list<int> codes, int error, int own) {
    // The context is the text of the code `own`, not of the signal's code: mdlInitContext gives
    // the virtual-device text or the routine name.
    if (!oneOf(model(s).cellCode, codes)) errFatal(error, mdlInitContext(own));
}
void checkInput(int s, std::initializer_list<int> codes, int own) {
    if (!oneOf(model(s).inCode, codes)) errFatal(1029, mdlInitContext(own));
}

// A block of the size the feature needs, even when the record was made
// before the signal's code was known.
std::vector<int32_t>& block(std::vector<int32_t>& b, int code) {
    // stateSize is in bytes, so code 1 with 56 gives 14 int32 slots, one per role name of `d`. The
    // block only grows, padding with zeros. Codes reach this only after checkedCode has bounded
    // them.
    const size_t slots = featureTable[code].stateSize / 4;
    if (b.size() < slots) b.resize(slots, 0);
    return b;
}
std::vector<int32_t>& cellBlock(int s) { return block(model(s).cellState, model(s).cellCode); }
std::vector<int32_t>& inBlock(int s) { return block(model(s).inState, model(s).inCode); }

void markClock(int clk) {
    // Only indices above 0 that the engine holds are marked, so both -1 and signal 0 are passed
    // over.
    if (clk > 0 && engHasSignal(clk)) engSig.isClock[clk] = 1;
}

int polClass(int s) {
    const CellRecord* c = archCell(s);
    return c ? c->pol : -1;
}

// Enable block: an enable product term on the macrocell gives the enable pin
// or the enabling signal; else the oe and enable-pin connections.
void enableBlock(int s, int from, std::vector<int32_t>& b, int oeSig, int oePin, int oe3) {
    // The product term and the oe and enable-pin connections are searched from `from`, which
    // initIod sets to its data signal; oe3 is searched from s. A control of kind kindEnablePin
    // fills the pin slot and clears the signal slot; any other kind does the reverse. A negative
    // oe3 means the block has no such slot.
    const int pt = archFindOtherCellOfType(from, cellOePt);
    if (pt >= 0) {
        const ArchControl c = archPtEnable(from, pt);
        b[oePin] = c.kind == kindEnablePin ? c.signal : -1;
        b[oeSig] = c.kind == kindEnablePin ? -1 : c.signal;
    } else {
        b[oeSig] = find(from, ctOe);
        b[oePin] = find(from, ctOePin);
    }
    if (oe3 >= 0) b[oe3] = find(s, ctOe3);
}

// Control block: synchronous and asynchronous resets and presets.
void controlBlock(int s, std::vector<int32_t>& b, int srst, int arst, int spre, int apre, bool apre18) {
    // Callers pass slot numbers in the order sr, ar, sp, ap; most pass 8, 6, 9, 7, which puts ar
    // at 6, ap at 7, sr at 8 and sp at 9 as the role tables name them.
    b[srst] = find(s, ctSr);
    b[arst] = find(s, ctAr);
    b[spre] = find(s, ctSp);
    b[apre] = find(s, ctAp);
    // ctAp2 is tried only when apre18 is set and ctAp found nothing.
    if (apre18 && b[apre] == -1) b[apre] = find(s, ctAp2);
}

// The falling-edge rule of a clock found by connection: its cell's pol class 6.
int clockKindOf(int clk, int plain, int inverted) {
    const SymbolEntry* e = archSymbol(clk);
    // A clock at cell index 0 or without a cell keeps the plain kind. In initD a clock whose cell
    // has pol class 6 gets kindFall (39), otherwise kindRise (15).
    return (e && e->lcell > 0 && polClass(clk) == 6) ? inverted : plain;
}

// The I/O T register and the I/O latch of a virtual device are clocked by
// the iock symbol of their name.
bool ioClock(int s) { return model(s).inCode == 53 || model(s).inCode == 52; }

// vrtResolveClock reworks the clock and kind pair in locals, and both values are stored back into
// their slots.
void resolveClock(std::vector<int32_t>& b, int clk, int kind) {
    int c = b[clk], k = b[kind];
    vrtResolveClock(c, k);
    b[clk] = c;
    b[kind] = k;
}

// Clock block: a clock product term on the macrocell, else the clock
// connection (with the pol-6 rule where asked).
void clockBlock(int s, std::vector<int32_t>& b, int clk, int kind, bool pol6) {
    // A clock product term on another cell of the same macrocell takes precedence. Without one,
    // the connection is ctIoCk on a virtual device's I/O T register or I/O latch and ctCk
    // otherwise, and pol6 decides whether the rising kind can turn falling.
    const int pt = archFindOtherCellOfType(s, cellCkPt);
    if (pt >= 0) {
        const ArchControl c = archPtClock(s, pt);
        b[clk] = c.signal;
        b[kind] = c.kind;
    } else {
        b[clk] = find(s, simVirtual() && ioClock(s) ? ctIoCk : ctCk);
        b[kind] = pol6 ? clockKindOf(b[clk], kindRise, kindFall) : kindRise;
        if (simVirtual()) resolveClock(b, clk, kind);
    }
}

// The latch enable: a latch-enable product term, else the le connection
// (active low by the pol-6 rule where asked), else the clock connection.
void latchEnable(int s, int pt, std::vector<int32_t>& b, int clk, int kind, bool pol6) {
    // The kind of a product-term latch enable comes from the term's first literal: 29 for a true
    // literal, 30 for a complemented one.
    if (pt >= 0) {
        const ArchControl c = archPtLatch(s, pt);
        b[clk] = c.signal;
        b[kind] = c.kind;
        return;
    }
    b[clk] = find(s, ctLe);
    b[kind] = pol6 ? clockKindOf(b[clk], kindLatchHigh, kindLatchLow) : kindLatchHigh;
    // On a virtual device the tfDpol flag of the found symbol replaces the pol-6 rule. When
    // nothing was found, archSymbol(-1) is null and the kind stays kindLatchHigh.
    if (simVirtual()) {
        const SymbolEntry* e = archSymbol(b[clk]);
        b[kind] = e && (e->flags & tfDpol) ? kindLatchLow : kindLatchHigh;
    }
    // When there is no le connection the register is clocked like an edge register, so the kind is
    // reset to kindRise.
    if (b[clk] == -1) {
        b[clk] = find(s, simVirtual() && ioClock(s) ? ctIoCk : ctCk);
        b[kind] = kindRise;
    }
}

// A feedback without an owning cell on its pin and cid stops set-up with smFeedback and the
// symbol's name. A found owner is recorded in the model for the dump.
int ownerOf(int s) {
    const int o = archFindOwner(s);
    if (o < 0) {
        const SymbolEntry* e = archSymbol(s);
        errFatal(smFeedback, e ? e->name : "");
    }
    model(s).owner = o;
    return o;
}

// ---- initialisation per feature ----

void initComb(int s) {
    // Slot 0 (d) is the output itself, and the enables fill slots 1 to 3.
    checkCell(s, {0, 13, 48}, 1029, 0);
    auto& b = cellBlock(s);
    b[0] = s;
    enableBlock(s, s, b, 1, 2, 3);
}

// The block a cell-side D, T or latch register starts with: the register
// its own data and holder (slots 0 and 1), the enable (2 to 4) and the
// reset and preset (6 to 9); with a clock enable, that at slot 2 and the
// others one slot higher.
std::vector<int32_t>& registerBlock(int s, std::initializer_list<int> codes, int own, bool clockEnable = false) {
    // With clockEnable the offsets become ce at 2, enables at 3 to 5, ar 7, ap 8, sr 9 and sp 10,
    // matching the `de` roles. The ap slot can fall back to ctAp2.
    checkCell(s, codes, 1030, own);
    auto& b = cellBlock(s);
    b[0] = b[1] = s;
    const int k = clockEnable ? 1 : 0;
    if (clockEnable) b[2] = archFindCellOfType(s, cellCe);
    enableBlock(s, s, b, 2 + k, 3 + k, 4 + k);
    controlBlock(s, b, 8 + k, 6 + k, 9 + k, 7 + k, true);
    return b;
}

void initD(int s) {
    auto& b = registerBlock(s, {1, 21}, 1);
    // The xr slot takes ctXr first and ctXr2 only when ctXr finds nothing.
    b[13] = find(s, ctXr);
    if (b[13] == -1) b[13] = find(s, ctXr2);
    // On p7c330 the product-term clock search is skipped, so the connection path below is used.
    const int pt = mdl.devP7c330 ? -1 : archFindOtherCellOfType(s, cellCkPt);
    if (pt >= 0) {
        const ArchControl c = archPtClock(s, pt);
        b[10] = c.signal;
        b[12] = c.kind;
        b[11] = -1;   // a clock product term is the only clock, on every family
    } else {
        b[10] = find(s, ctCk);
        b[12] = clockKindOf(b[10], kindRise, kindFall);
        // The second clock is the next ctCk peer after the first one. It is searched only on the
        // dual-clock families (names starting p1016 or p1020).
        b[11] = mdl.famDualClock ? archFindSecondConnected(s, ctCk) : -1;
        if (simVirtual()) resolveClock(b, 10, 12);
    }
    // Slot 10 holds the clock on both paths, so the engine's clock flag follows whichever path
    // won.
    markClock(b[10]);
}

void initDe(int s) {
    // With the de layout, slot 11 is the clock, 12 its kind and 13 xr.
    auto& b = registerBlock(s, {22}, 22, true);
    b[13] = find(s, ctXr);
    clockBlock(s, b, 11, 12, false);
    markClock(b[11]);
}

void initT(int s) {
    // With the `t` layout, slot 10 is the clock, 11 its kind and 12 xr. The latch below uses the
    // same layout, with slot 10 holding its enable.
    auto& b = registerBlock(s, {27}, 27);
    b[12] = find(s, ctXr);
    clockBlock(s, b, 10, 11, false);
    markClock(b[10]);
}

void initLatch(int s) {
    auto& b = registerBlock(s, {28}, 28);
    b[12] = find(s, ctXr);
    latchEnable(s, archFindOtherCellOfType(s, cellLePt), b, 10, 11, true);
}

void initSr(int s) {
    // The layout is d, partner, q: slot 1 is the type-cellR cell at the same pin, which must exist
    // or set-up stops with 1038.
    checkCell(s, {8}, 1030, 8);
    auto& b = cellBlock(s);
    b[0] = s;
    b[1] = archFindCellOfType(s, cellR);
    if (b[1] < 0) errFatal(1038, mdlInitContext(8));
    b[2] = s;
    enableBlock(s, s, b, 3, 4, -1);
    controlBlock(s, b, 8, 6, 9, 7, false);
    // The oepin slot is cleared and refilled by only one of three cases. With a set-reset pair,
    // ctAp2 fills an empty ap slot, or else an empty ar slot; otherwise the oepin slot comes from
    // the ctOePin connection, replacing what enableBlock wrote.
    b[4] = -1;
    if (mdl.hasSetResetPair && b[7] == -1)
        b[7] = find(s, ctAp2);
    else if (mdl.hasSetResetPair && b[6] == -1)
        b[6] = find(s, ctAp2);
    else
        b[4] = find(s, ctOePin);
    clockBlock(s, b, 10, 11, false);
    markClock(b[10]);
}

void initJk(int s) {
    checkCell(s, {10}, 1030, 10);
    auto& b = cellBlock(s);
    b[0] = s;
    b[1] = archFindCellOfType(s, cellK);
    // The context of error 1039 is given only on a virtual device.
    if (b[1] < 0) errFatal(1039, simVirtual() ? mdlInitContext(10) : "");
    b[2] = s;
    enableBlock(s, s, b, 3, 4, -1);
    int pt = archFindOtherCellOfType(s, cellArPt);
    if (pt >= 0) {
        const ArchControl c = archPtReset(s, pt);
        // Only a reset term of kind kindReset is kept; kinds 40 and 41 leave the slot at -1. The
        // preset below follows the same rule with kindPreset.
        b[6] = c.kind == kindReset ? c.signal : -1;
    } else {
        // The ar connection is searched only when another assigned cell of type code ctAr sits at
        // the pin; otherwise the slot is -1.
        b[6] = archFindOtherCellOfType(s, ctAr) >= 0 ? find(s, ctAr) : -1;
    }
    pt = archFindOtherCellOfType(s, cellApPt);
    if (pt >= 0) {
        const ArchControl c = archPtPreset(s, pt);
        b[7] = c.kind == kindPreset ? c.signal : -1;
    } else {
        b[7] = archFindOtherCellOfType(s, ctAp) >= 0 ? find(s, ctAp) : -1;
    }
    b[8] = find(s, ctSr);
    b[9] = find(s, ctSp);
    clockBlock(s, b, 10, 11, false);
    markClock(b[10]);
}

// The clock of an input register: a clock product term on its pin, else the
// clock connection.
void inputClock(int s, std::vector<int32_t>& b, int clk, int kind) {
    // The product term is searched among the cells at the pin of the input record. The fallback
    // connection keeps kindRise unless a virtual device resolves it.
    const int pt = archFindCellOfTypeFromInput(s, cellCkPt);
    if (pt >= 0) {
        const ArchControl c = archPtClock(s, pt);
        b[clk] = c.signal;
        b[kind] = c.kind;
    } else {
        b[clk] = find(s, ctCk);
        b[kind] = kindRise;
        if (simVirtual()) resolveClock(b, clk, kind);
    }
}

void initDi(int s) {
    checkInput(s, {23}, 23);
    auto& b = inBlock(s);
    b[0] = b[1] = s;
    // The `di` layout puts the clock at 10 and its kind at 12, leaving slot 11 unnamed.
    inputClock(s, b, 10, 12);
    markClock(b[10]);
    controlBlock(s, b, 8, 6, 9, 7, false);
}

void initLq(int s) {
    checkInput(s, {24}, 24);
    auto& b = inBlock(s);
    b[0] = b[1] = s;
    // Input latches do not apply the pol-6 rule, so a connected enable is kindLatchHigh.
    latchEnable(s, archFindCellOfTypeFromInput(s, cellLePt), b, 10, 11, false);
    controlBlock(s, b, 8, 6, 9, 7, false);
}

// The register feedbacks keep a register of their own only when their
// macrocell output is not the matching register.
void initFeedback(int s, int code, int matching) {
    checkInput(s, {code}, code);
    auto& b = inBlock(s);
    const int o = ownerOf(s);
    // When the owner's cell already is the matching register, the feedback keeps no register of
    // its own; only the slots cleared below are written. Otherwise the feedback takes the owner's
    // data (owner slot 0) and itself as q. It is then rebound to its macrocell's cell of the
    // matching type, so that the control and clock searches seed from that cell.
    if (model(o).cellCode != matching) {
        b[0] = mdlSlot(model(o).cellState, 0);
        b[1] = s;
        archRebindCell(s, matching);
        controlBlock(s, b, 8, 6, 9, 7, false);
        if (code == 35)
            latchEnable(s, archFindOtherCellOfType(s, cellLePt), b, 10, 11, false);
        else
            clockBlock(s, b, 10, code == 34 ? 12 : 11, false);
    }
    // dfb clears its unnamed slot 13; lfb and tfb clear slot 12. Slots 2 to 4 are cleared for all
    // three codes.
    if (code == 34) {
        markClock(b[10]);
        b[13] = -1;
    } else {
        b[12] = -1;
    }
    b[2] = b[3] = b[4] = -1;
}
// Each feedback is paired with the cell code of its register: 34 with 1, 35 with 28 and 36 with
// 27.
void initDfb(int s) { initFeedback(s, 34, 1); }
void initLfb(int s) { initFeedback(s, 35, 28); }
void initTfb(int s) { initFeedback(s, 36, 27); }

void initIo(int s) {
    checkInput(s, {37}, 37);
    auto& b = inBlock(s);
    const int o = ownerOf(s);
    // An owner with code 0 already holds d, oe, oepin and oe3, which are copied; a virtual device
    // copies three and clears oe3. A registered owner gives its register holder as data, and the
    // enables are searched after rebinding to the macrocell's code-0 cell.
    if (model(o).cellCode == 0) {
        for (int i = 0; i < (simVirtual() ? 3 : 4); ++i) b[i] = mdlSlot(model(o).cellState, i);
        if (simVirtual()) b[3] = -1;   // no third enable by name
    } else {
        b[0] = mdlRegisterHolder(o);
        archRebindCell(s, 0);
        b[1] = find(s, ctOe);
        b[2] = find(s, ctOePin);
        b[3] = find(s, ctOe3);
    }
    // The owner, not the I/O input, is set to model kind 3.
    model(o).modelKind = 3;
}

void initInt(int s) {
    checkInput(s, {38}, 38);
    auto& b = inBlock(s);
    const int o = ownerOf(s);
    // The internal feedback reads only the owner's data slot; its enables stay unset.
    b[0] = mdlSlot(model(o).cellState, 0);
    b[1] = b[2] = b[3] = -1;
}

// A negative cellCode matches any code. The search runs over models in index order, so the lowest
// index at the pin wins.
int firstAtPin(int pin, int cellCode) {
    for (int t = 0; t < int(mdl.models.size()); ++t)
        if (mdl.models[t].pin == pin && (cellCode < 0 || mdl.models[t].cellCode == cellCode)) return t;
    return -1;
}

void initCounter(int s) {
    checkInput(s, {46}, 46);
    // The counter exists only on f507, and its pin must be 33 to 38.
    if (!mdl.devF507) errFatal(1030, "f507");
    auto& b = inBlock(s);
    b[0] = s;
    // Slots 1 to 4 hold the first models at pins 39 to 42; pins 40 and 42 must also carry cell
    // code 8. Any of these slots can be -1.
    b[1] = firstAtPin(39, -1);
    b[2] = firstAtPin(40, 8);
    b[3] = firstAtPin(41, -1);
    b[4] = firstAtPin(42, 8);
    inputClock(s, b, 5, 6);
    b[7] = 6;
    const int pin = model(s).pin;
    if (pin < 33 || pin > 38) errFatal(1030, "pn");
    // The pin picks the counter bit: pin 35 gives bit 2 and sets mdl.counter[2] = s. Slot 7 stores
    // 6.
    b[8] = pin - 33;
    mdl.counter[b[8]] = s;
}

// I/O registers: the data is the macrocell output's data, or its register
// when the output is registered.
int ioData(int s, int o) {
    // Only the registered case rebinds the signal, to its macrocell's code-0 cell.
    // mdlRegisterHolder then names the owner's q slot.
    if (model(o).cellCode == 0) return mdlSlot(model(o).cellState, 0);
    archRebindCell(s, 0);
    return mdlRegisterHolder(o);
}

void ioControls(int s, std::vector<int32_t>& b) {
    // These slots follow the `iod` roles: ar 5, ap 6 (ctAp2 as fallback), sr 7, sp 8 and xr 11.
    b[5] = find(s, ctAr);
    b[6] = find(s, ctAp);
    if (b[6] == -1) b[6] = find(s, ctAp2);
    b[7] = find(s, ctSr);
    b[8] = find(s, ctSp);
    b[11] = find(s, ctXr);
}

void initIod(int s) {
    checkInput(s, {51}, 51);
    auto& b = inBlock(s);
    // Slot 0 is set to s here and then replaced by ioData, while slot 1 stays s.
    b[0] = b[1] = s;
    const int o = ownerOf(s);
    b[0] = ioData(s, o);
    enableBlock(s, b[0], b, 2, 3, -1);
    b[4] = find(s, ctOe3);
    // Resets and presets come from connections seeded at the input record with the I/O connection
    // types. Only ap falls back to ctAp2, searched the usual way.
    b[7] = findIn(s, ctIoSr);
    b[5] = findIn(s, ctIoAr);
    b[8] = findIn(s, ctIoSp);
    b[6] = findIn(s, ctIoAp);
    if (b[6] == -1) b[6] = find(s, ctAp2);
    b[11] = find(s, ctXr);
    // A clock product term at the input record's pin wins, then one on another cell of the
    // macrocell. After that the fallback is ctIoCk on a virtual device, or otherwise ctCk from the
    // input with the pol-6 rule and then ctIoCk.
    int pt = archFindCellOfTypeFromInput(s, cellCkPt);
    const bool onInput = pt >= 0;
    if (!onInput) pt = archFindOtherCellOfType(s, cellCkPt);
    if (pt >= 0) {
        const ArchControl c = archPtClock(s, pt);
        b[9] = c.signal;
        b[10] = c.kind;
    } else if (simVirtual()) {
        b[9] = find(s, ctIoCk);
        b[10] = kindRise;
        resolveClock(b, 9, 10);
    } else {
        b[9] = findIn(s, ctCk);
        b[10] = clockKindOf(b[9], kindRise, kindFall);
        if (b[9] == -1) {
            b[9] = findIn(s, ctIoCk);
            b[10] = kindRise;
        }
    }
    // The clock is marked unless it came from the input-side product term.
    if (!onInput) markClock(b[9]);
    model(o).modelKind = 3;
}

void initIot(int s) {
    checkInput(s, {53}, 53);
    auto& b = inBlock(s);
    b[0] = b[1] = s;
    const int o = ownerOf(s);
    b[0] = ioData(s, o);
    enableBlock(s, s, b, 2, 3, 4);
    ioControls(s, b);
    // Unlike the iod routine, the T register takes its clock from clockBlock with the pol-6 rule.
    clockBlock(s, b, 9, 10, true);
    markClock(b[9]);
    model(o).modelKind = 3;
}

// Flip-flop mode: its routines only check the code.
void initMode(int s) { checkCell(s, {12}, 1030, 12); }

void initIol(int s) {
    checkInput(s, {52}, 52);
    auto& b = inBlock(s);
    b[1] = s;
    const int o = ownerOf(s);
    b[0] = ioData(s, o);
    enableBlock(s, s, b, 2, 3, 4);
    ioControls(s, b);
    // The I/O latch keeps its enable at slot 9 and its kind at slot 10, applying the pol-6 rule.
    latchEnable(s, archFindOtherCellOfType(s, cellLePt), b, 9, 10, true);
}

// The polarity of an output and of its feedback.
void polarity(int s, SignalModel& m, const CellRecord& cell) {
    // A device-independent compile takes polarity from the symbol flags. When tfLpol and tfDpol
    // agree, both polarities are 1. When they differ, the output gets 0, and the feedback gets 0
    // only for code 27.
    if (archDesign().deviceIndependent) {
        const uint8_t f = archSymbol(s)->flags;
        if (bool(f & tfLpol) == bool(f & tfDpol)) {
            m.outPol = m.fbPol = 1;
        } else {
            m.outPol = 0;
            m.fbPol = m.cellCode == 27 ? 0 : 1;
        }
        return;
    }
    // Classes 8 and above, which no table names, count as non-inverting.
    m.outPol = oneOf(cell.pol, {0, 1, 5, 6}) ? 0 : 1;
    // A cell whose fbcp is 0 keeps a non-inverting feedback (fbPol 1).
    m.fbPol = cell.fbcp == 0 ? 1 : 0;
}

int checkedCode(int code) {
    // A code past the feature table stops set-up with 1026. The module text is given only on a
    // virtual device.
    if (code >= mdlFeatureCount) errFatal(1026, simVirtual() ? "module MACINIT1" : "");
    return code;
}

bool startsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// The input side runs when the input record has a nonzero ctype; otherwise the cell side runs,
// except for a symbol that is used but not assigned. In the second pass, an input record at index
// 0 counts as none, so such a symbol falls through to its cell. Codes whose entry has no init are
// skipped.
void runInit(int s, bool inputZeroIsNone) {
    const SymbolEntry* e = archSymbol(s);
    const InputRecord* in = archInput(s);
    if (in && inputZeroIsNone && e->lin == 0) in = nullptr;
    if (in && in->ctype != 0) {
        if (featureTable[in->ctype].init) featureTable[in->ctype].init(s);
    } else if (archCell(s) && !archUsedNotAssigned(s)) {
        const int code = archCell(s)->type;
        if (featureTable[code].init) featureTable[code].init(s);
    }
}

// Only the first symbol of the same name with extension "d" is looked at; it records s as its
// bypass. The loop stops there whether or not the engine holds that symbol.
void bypass(int s) {
    const SymbolEntry* e = archSymbol(s);
    for (int t = 0; t < archSignalCount(); ++t) {
        const SymbolEntry* d = archSymbol(t);
        if (std::strcmp(d->name, e->name) == 0 && std::strcmp(d->ext, "d") == 0) {
            if (engHasSignal(t)) engSig.bypassOf[t] = s;
            return;
        }
    }
}

// Role names of the slots of each feature, for the dump ("" unused).
const char* const* slotRoles(int code, int& count) {
    static const char* const comb[] = {"d", "oe", "oepin", "oe3"};
    static const char* const d[] = {"d", "q", "oe", "oepin", "oe3", "", "ar", "ap", "sr", "sp", "ck", "ck2", "ckkind", "xr"};
    static const char* const de[] = {"d", "q", "ce", "oe", "oepin", "oe3", "", "ar", "ap", "sr", "sp", "ck", "ckkind", "xr"};
    static const char* const t[] = {"d", "q", "oe", "oepin", "oe3", "", "ar", "ap", "sr", "sp", "ck", "ckkind", "xr"};
    static const char* const sr[] = {"d", "partner", "q", "oe", "oepin", "", "ar", "ap", "sr", "sp", "ck", "ckkind"};
    static const char* const di[] = {"d", "q", "", "", "", "", "ar", "ap", "sr", "sp", "ck", "", "ckkind"};
    static const char* const lq[] = {"d", "q", "", "", "", "", "ar", "ap", "sr", "sp", "ck", "ckkind"};
    static const char* const dfb[] = {"d", "q", "", "", "", "", "ar", "ap", "sr", "sp", "ck", "", "ckkind"};
    static const char* const tfb[] = {"d", "q", "", "", "", "", "ar", "ap", "sr", "sp", "ck", "ckkind", "xr"};
    static const char* const io[] = {"d", "oe", "oepin", "oe3"};
    static const char* const in[] = {"d"};
    static const char* const cnt[] = {"d", "clr1", "clr2", "clr3", "clr4", "ck", "ckkind", "bits", "bit"};
    static const char* const iod[] = {"d", "q", "oe", "oepin", "oe3", "ar", "ap", "sr", "sp", "ck", "ckkind", "xr"};
    struct Roles {
        int code;
        const char* const* names;
        int count;
    };
    // Several codes share one layout: 13 and 48 use comb, 21 uses d, 28 uses t, 10 uses sr, 35
    // uses lq, and 52 and 53 use iod. A code not listed gets a count of 0.
    static const Roles table[] = {
        {0, comb, 4}, {13, comb, 4}, {48, comb, 4}, {1, d, 14}, {21, d, 14}, {22, de, 14}, {27, t, 13},
        {28, t, 13}, {8, sr, 12}, {10, sr, 12}, {23, di, 13}, {24, lq, 12}, {34, dfb, 13}, {35, lq, 12},
        {36, tfb, 13}, {37, io, 4}, {38, in, 1}, {46, cnt, 9}, {51, iod, 12}, {52, iod, 12}, {53, iod, 12}};
    for (const Roles& r : table)
        if (r.code == code) {
            count = r.count;
            return r.names;
        }
    count = 0;
    return nullptr;
}

std::string signalName(int s) {
    // -1 prints as "-" and an index with no symbol prints as "#" and its number. Otherwise the
    // name is printed with "." and the extension when there is one.
    if (s == -1) return "-";
    const SymbolEntry* e = archSymbol(s);
    if (!e) return '#' + std::to_string(s);
    std::string n = e->name;
    if (e->ext[0]) n += std::string(".") + e->ext;
    return n;
}

void dumpBlock(std::string& out, const char* side, int code, const std::vector<int32_t>& b) {
    if (b.empty()) return;
    int count = 0;
    const char* const* roles = slotRoles(code, count);
    out += "    ";
    out += side;
    for (int i = 0; i < count; ++i) {
        if (!roles[i][0]) continue;
        // Kind, bits and bit slots hold numbers, not signals, so they print as integers; unnamed
        // slots are skipped.
        const bool isKind = std::strstr(roles[i], "kind") || std::strcmp(roles[i], "bit") == 0 ||
                            std::strcmp(roles[i], "bits") == 0;
        out += std::string(" ") + roles[i] + "=" + (isKind ? std::to_string(b[i]) : signalName(b[i]));
    }
    out += "\n";
}

}  // namespace

// Feature code: state size, routines, kesta's names of the routines, the
// virtual-device build's texts. Codes that share a routine share its texts.
const FeatureEntry featureTable[mdlFeatureCount] = {
    /*  0 */ {20, initComb, mdlEvalComb, "", "", "combinatorial output initialization", "combinatorial output evaluation"},
    /*  1 */ {56, initD, mdlEvalD, "d", "df", "d-type output initialization", "d-type output evaluation"},
    {}, {}, {}, {}, {}, {},
    /*  8 */ {48, initSr, mdlEvalSr, "sr", "sr", "sr-type output initialization", "sr-type output evaluation"},
    {},
    /* 10 */ {48, initJk, mdlEvalJk, "jk", "jk", "jk-type output initialization", "jk-type output evaluation"},
    {},
    /* 12 */ {56, initMode, mdlEvalMode, "flip-flop mode", "flip-flop mode", "flip-flop mode output initialization",
              "flip-flop mode output evaluation"},
    /* 13 */ {20, initComb, mdlEvalComb, "", "", "combinatorial output initialization", "combinatorial output evaluation"},
    {}, {}, {}, {}, {}, {}, {},
    /* 21 */ {56, initD, mdlEvalDt, "d", "dt", "d-type output initialization", "d-type set-reset output evaluation"},
    /* 22 */ {56, initDe, mdlEvalDe, "de", "de", "d-type clock-enable output initialization",
              "d-type clock-enable output evaluation"},
    /* 23 */ {56, initDi, mdlEvalDi, "di", "di", "d-type input initialization", "d-type input evaluation"},
    /* 24 */ {52, initLq, mdlEvalDl, "lq", "dl", "latched input initialization", "latched input evaluation"},
    {}, {},
    /* 27 */ {52, initT, mdlEvalT, "t", "tf", "t-type output initialization", "t-type output evaluation"},
    /* 28 */ {52, initLatch, mdlEvalLatch, "L", "lt", "latch output initialization", "latch output evaluation"},
    {}, {}, {}, {}, {},
    /* 34 */ {56, initDfb, mdlEvalDfb, "dfb", "dfb", "d-type feedback initialization", "d-type feedback evaluation"},
    /* 35 */ {52, initLfb, mdlEvalLfb, "lfb", "lfb", "latch feedback initialization", "latch feedback evaluation"},
    /* 36 */ {52, initTfb, mdlEvalTfb, "tfb", "tfb", "t-type feedback initialization", "t-type feedback evaluation"},
    /* 37 */ {20, initIo, mdlEvalIo, "io", "io", "io feedback initialization", "io feedback evaluation"},
    /* 38 */ {20, initInt, mdlEvalInt, "int", "int", "internal feedback initialization", "internal feedback evaluation"},
    {}, {}, {}, {}, {}, {}, {},
    /* 46 */ {36, initCounter, mdlEvalCounter, "cnt_1", "cnt2", "counter input initialization", "counter input evaluation"},
    {},
    /* 48 */ {20, initComb, mdlEvalComb, "", "", "combinatorial output initialization", "combinatorial output evaluation"},
    {}, {},
    /* 51 */ {48, initIod, mdlEvalIod, "iod", "iod", "iod feedback initialization", "iod feedback evaluation"},
    /* 52 */ {48, initIol, mdlEvalIol, "iol", "iol", "iol feedback initialization", "iol feedback evaluation"},
    /* 53 */ {48, initIot, mdlEvalIot, "iot", "iot", "iot feedback initialization", "iot feedback evaluation"},
};

namespace {
// A code outside the table gets a default-built entry instead of reading past the array.
const FeatureEntry& entryOf(int code) {
    static const FeatureEntry none;
    return code >= 0 && code < mdlFeatureCount ? featureTable[code] : none;
}
}  // namespace

const char* mdlInitContext(int code) { return simVirtual() ? entryOf(code).initText : entryOf(code).initName; }
const char* mdlEvalContext(int code) { return simVirtual() ? entryOf(code).evalText : entryOf(code).evalName; }

void mdlReset() { mdl = ModelState{}; }

// For codes 8 to 11 q is at slot 2, after the partner slot; every other code keeps q at slot 1.
// For example, initSr sets slot 2 to the register itself.
int mdlRegisterHolder(int o) {
    const SignalModel* m = mdlModel(o);
    if (!m) return -1;
    return mdlSlot(m->cellState, oneOf(m->cellCode, {8, 9, 10, 11}) ? 2 : 1);
}

namespace {

// A register Q.d beside a Q.ce is a D register with clock enable.
int virtualCellCode(int s) {
    // Only code 1 can change: it becomes 22 when another symbol of the same name has code 31.
    const int code = vrtSymbolCode(s);
    if (code != 1) return code;
    for (int t = 0; t < archSignalCount(); ++t)
        if (t != s && archSameName(t, s) && vrtSymbolCode(t) == 31)
            return 22;
    return code;
}

void virtualPolarity(int s, SignalModel& m) {
    const uint8_t f = archSymbol(s)->flags;
    // On an fpga virtual device the output polarity follows tfLpol alone and the feedback does not
    // invert. Otherwise agreeing flags give 1 and 1. Disagreeing flags give output 0 and feedback
    // 0 for the register codes listed, and for the rest the feedback follows tfDpol.
    if (engModel().fpga) {
        m.outPol = (f & tfLpol) ? 0 : 1;
        m.fbPol = 1;
    } else if (bool(f & tfLpol) == bool(f & tfDpol)) {
        m.outPol = m.fbPol = 1;
    } else {
        m.outPol = 0;
        m.fbPol = oneOf(m.cellCode, {1, 8, 9, 10, 11, 27, 28}) ? 0 : ((f & tfDpol) ? 0 : 1);
    }
}

// The initialisation of a virtual device's symbol: the input side for a
// used symbol with an input record, else the cell side (in the last pass
// only for an assigned symbol). A used output without input feature is
// initialised on its cell side, so that its data names the output itself.
void runVirtualInit(int s, bool lastPass) {
    const SignalModel& m = model(s);
    // In the last pass a symbol with input index 0 counts as having no input.
    const bool input = vrtHasInput(s) && !(lastPass && archSymbol(s)->lin == 0);
    if (input && vrtUsed(s) && m.inCode != 0) {
        if (featureTable[m.inCode].init) featureTable[m.inCode].init(s);
        return;
    }
    if (!vrtHasCell(s) || (lastPass && !archAssigned(s))) return;
    // A used, unassigned symbol with an input is not initialised on its cell side.
    if (input && vrtUsed(s) && !archAssigned(s)) return;
    if (featureTable[m.cellCode].init) featureTable[m.cellCode].init(s);
}

void virtualSetUp() {
    for (int s = 0; s < archSignalCount(); ++s) {
        SignalModel& m = model(s);
        const SymbolEntry* e = archSymbol(s);
        // An input symbol that also has a cell and is either assigned or unused becomes model kind
        // 3 and gets a feedback column. A used, unassigned one stops after its input side.
        if (vrtHasInput(s)) {
            const int code = checkedCode(vrtSymbolCode(s));
            m.modelKind = 1;
            m.hasFeature = 1;
            m.inCode = uint16_t(code);
            m.pin = e->pin;
            m.outPol = m.fbPol = 1;
            if (code != 0 && featureTable[code].stateSize) m.inState.assign(featureTable[code].stateSize / 4, 0);
            if (vrtHasCell(s) && (archAssigned(s) || !vrtUsed(s))) {
                m.modelKind = 3;
                engAddColumn(engSig.fbCols, s);
            }
            if (archUsedNotAssigned(s)) continue;
        }
        if (!vrtHasCell(s)) continue;
        if (m.modelKind != 3) m.modelKind = 2;
        const int code = checkedCode(virtualCellCode(s));
        m.hasFeature = 1;
        m.cellCode = uint16_t(code);
        m.pin = e->pin;
        virtualPolarity(s, m);
        m.assigned = (e->flags & tfLhsv) ? 1 : 0;
        if (std::strcmp(e->ext, "byp") == 0) bypass(s);
        if (featureTable[code].stateSize) m.cellState.assign(featureTable[code].stateSize / 4, 0);
    }
    // The two passes run in symbol order. For example, initIo copies slots from an owner whose
    // routine may come later in that order.
    for (int s = 0; s < archSignalCount(); ++s) runVirtualInit(s, false);
    for (int s = 0; s < archSignalCount(); ++s) runVirtualInit(s, true);
}

}  // namespace

void mdlSetUp() {
    if (simVirtual()) {
        // Models are rebuilt from scratch and the engine's bypass marks are cleared before
        // bypass() sets them again.
        mdl.models.assign(archSignalCount(), SignalModel{});
        for (int s = 0; s < engSig.count; ++s) engSig.bypassOf[s] = 0;
        virtualSetUp();
        mdlResolve();
        return;
    }
    const std::string& name = archDesign().deviceName;
    mdl.models.assign(archSignalCount(), SignalModel{});
    // The device flags come from the exact device name or its prefix and steer individual
    // routines: initD's clock search, initCounter's check and the second clock.
    mdl.devP7c330 = name == "p7c330";
    mdl.devV750 = name == "v750";
    mdl.devF507 = name == "f507";
    mdl.famDualClock = startsWith(name, "p1016") || startsWith(name, "p1020");
    mdl.famSetResetD = !mdl.famDualClock && (name == "p7c331" || name == "p7c330" || startsWith(name, "mach"));
    // A counter bit with no counter input stays at -1.
    for (int& bit : mdl.counter) bit = -1;
    for (int s = 0; s < engSig.count; ++s) engSig.bypassOf[s] = 0;

    bool cellSetReset = false, inputSetReset = false;
    for (int s = 0; s < archSignalCount(); ++s) {
        SignalModel& m = model(s);
        const SymbolEntry* e = archSymbol(s);
        if (const InputRecord* in = archInput(s)) {
            const int code = checkedCode(in->ctype);
            m.modelKind = 1;
            m.hasFeature = 1;
            m.inCode = uint16_t(code);
            m.pin = in->pin;
            if (code != 0 && featureTable[code].stateSize) m.inState.assign(featureTable[code].stateSize / 4, 0);
            // itype 14 on any input, together with a cell of type 5 or 7, sets hasSetResetPair
            // below. initSr consults that flag.
            if (in->itype == 14) inputSetReset = true;
            if (archUsedNotAssigned(s)) continue;
            // Inputs of these itypes that are not used-unassigned become model kind 3 and get a
            // feedback column. A used, unassigned input skips its cell entirely.
            if (oneOf(in->itype, {7, 11, 16, 23})) {
                m.modelKind = 3;
                engAddColumn(engSig.fbCols, s);
            }
        }
        const CellRecord* cell = archCell(s);
        if (!cell) continue;
        if (m.modelKind != 3) m.modelKind = 2;
        const int code = checkedCode(cell->type);
        if (code == 5 || code == 7) cellSetReset = true;
        m.hasFeature = 1;
        m.cellCode = uint16_t(code);
        m.pin = cell->pin;
        m.cid = cell->cid;
        polarity(s, m, *cell);
        m.assigned = (e->flags & tfLhsv) ? 1 : 0;
        if (std::strcmp(e->ext, "byp") == 0) bypass(s);
        if (featureTable[code].stateSize) m.cellState.assign(featureTable[code].stateSize / 4, 0);
    }
    mdl.hasSetResetPair = cellSetReset && inputSetReset;

    // Set-up needs both init passes before mdlResolve builds the views.
    for (int s = 0; s < archSignalCount(); ++s) runInit(s, false);
    for (int s = 0; s < archSignalCount(); ++s) runInit(s, true);
    mdlResolve();
}

// The views are rebuilt per signal from the models and the device. A missing device yields a
// default general record, so the fpga and intpol tests read defaults.
void mdlResolve() {
    const ArchDesign& d = archDesign();
    mdl.general = d.device ? &d.device->general : nullptr;
    static const GeneralRecord noDevice;
    const GeneralRecord& g = mdl.general ? *mdl.general : noDevice;
    mdl.views.assign(mdl.models.size(), SignalView{});
    mdl.inputSide.clear();
    for (int s = 0; s < int(mdl.views.size()); ++s) {
        SignalView& v = mdl.views[size_t(s)];
        const SignalModel& m = mdl.models[size_t(s)];
        const FeatureEntry& cell = featureTable[m.cellCode];
        v.assigned = m.assigned != 0;
        // A cell is evaluated only when its feature has state, an eval routine and a filled block.
        // An input side with the same conditions is queued in inputSide in index order.
        if (cell.stateSize != 0 && cell.eval && !m.cellState.empty()) v.cellEval = cell.eval;
        if (m.inCode != 0 && !m.inState.empty() && featureTable[m.inCode].eval) mdl.inputSide.push_back(s);
        v.symbol = archSymbol(s);
        v.input = archInput(s);
        v.cell = archCell(s);
        v.pinInput = v.input;
        // A signal without its own input record borrows the first device input at its pin, if the
        // pin is nonzero.
        if (!v.pinInput && v.symbol && v.symbol->pin != 0 && d.device)
            for (const InputRecord& in : d.device->inputs)
                if (in.pin == v.symbol->pin) {
                    v.pinInput = &in;
                    break;
                }
        v.itype = v.pinInput ? v.pinInput->itype : -1;
        v.ioPartner = archFindInputOfType(s, 37);
        v.hasInput = vrtHasInput(s);
        v.bufferInverts[0] = mdlBufferInverts(s, 0);
        v.bufferInverts[1] = mdlBufferInverts(s, 1);
        v.showsInverted = simVirtual() && g.fpga == 10 && m.cellCode == 27 && m.outPol == 0;
        v.bufferItype = v.input ? v.input->itype : -1;
        // On a virtual device, fitted outside, pinless or without an input record, the buffer
        // itype is 7 for codes 0, 37, 51 and 52 and 11 otherwise.
        if (simVirtual() && (g.fpga != 0 || m.pin == 0 || !v.input))
            v.bufferItype = oneOf(m.cellCode, {0, 37, 51, 52}) ? 7 : 11;
        // Internal feedback (code 38) does not invert when intpol is 1, whatever fbPol says.
        v.feedbackInverts = m.fbPol != 1 && !(m.cellCode == 38 && g.intpol == 1);
    }
}

// The list holds each signal the cell block names, in slot order, without duplicates, without s
// and without -1. Kind and bit slots are skipped because they hold numbers.
std::vector<int> mdlCellReads(int s) {
    std::vector<int> reads;
    const SignalModel* m = mdlModel(s);
    if (!m || m->cellState.empty()) return reads;
    int count = 0;
    const char* const* roles = slotRoles(m->cellCode, count);
    for (int i = 0; i < count && size_t(i) < m->cellState.size(); ++i) {
        const char* role = roles[i];
        if (!role[0] || std::strstr(role, "kind") || std::strncmp(role, "bit", 3) == 0) continue;
        const int t = m->cellState[size_t(i)];
        if (t >= 0 && t != s && std::find(reads.begin(), reads.end(), t) == reads.end()) reads.push_back(t);
    }
    return reads;
}

// Each signal with a feature gets a summary line, then its cell and input blocks by role, then its
// bypass when set.
std::string mdlDump() {
    std::string out;
    for (int s = 0; s < int(mdl.models.size()); ++s) {
        const SignalModel& m = mdl.models[s];
        if (!m.hasFeature) continue;
        char line[200];
        std::snprintf(line, sizeof line, "%d %s: kind %d pin %d cell %d in %d cid %d outpol %d fbpol %d", s,
                      signalName(s).c_str(), m.modelKind, m.pin, m.cellCode, m.inCode, m.cid, m.outPol, m.fbPol);
        out += line;
        if (m.assigned) out += " assigned";
        if (engHasSignal(s) && engSig.isClock[s]) out += " clock";
        if (engHasColumn(engSig.fbCols, s)) out += " pin-feedback";
        if (m.owner >= 0) out += " owner " + signalName(m.owner);
        out += "\n";
        dumpBlock(out, "cell", m.cellCode, m.cellState);
        dumpBlock(out, "input", m.inCode, m.inState);
        if (engHasSignal(s) && engSig.bypassOf[s]) out += "    bypass " + signalName(engSig.bypassOf[s]) + "\n";
    }
    if (mdl.hasSetResetPair) out += "set-reset pair\n";
    return out;
}
