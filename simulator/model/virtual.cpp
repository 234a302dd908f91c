// Lookups of the virtual-device build. Every search walks the symbol table
// for symbols of the same name: Q.ck clocks Q.d because both are named Q.
// Pseudo-signals stand in where the design names none: "_CLOCK" for a
// register without clock, "_COE" for an enable pin.
#include "virtual.h"

#include <algorithm>
#include <cstring>

#include "engine.h"
#include "errors.h"
#include "front/messages.h"
#include "model.h"
#include "signals.h"

namespace {

// Maps a symbol's extension text to its code; vrtExtensionCode gives 0 both for the empty
// extension and for any text not in the table.
struct ExtensionCode {
    const char* text;
    int code;
};
// Searched in order, exact comparison.
const ExtensionCode extensionTable[] = {
    {"", 0},       {"d", 1},      {"l", 28},     {"j", 10},     {"k", 11},      {"s", 8},      {"r", 9},
    {"t", 27},     {"dq", 23},    {"lq", 24},    {"ap", 5},     {"ar", 7},      {"sp", 3},     {"sr", 6},
    {"ck", 15},    {"oe", 2},     {"ca", 13},    {"pr", 16},    {"ce", 31},     {"le", 29},    {"obs", 32},
    {"byp", 19},   {"dfb", 34},   {"lfb", 35},   {"tfb", 36},   {"io", 37},     {"int", 38},   {"ckmux", 42},
    {"oemux", 43}, {"tec", 45},   {"armux", 62}, {"lemux", 44}, {"imux", 48},   {"t1", 49},    {"t2", 50},
    {"iod", 51},   {"iol", 52},   {"iot", 53},   {"iock", 58},  {"ioar", 54},   {"ioap", 55},  {"iosr", 56},
    {"iosp", 57},  {"apmux", 63},
};

// vrtPseudoKind returns the kind of a name in this table, and 0 for any other name.
struct PseudoSignal {
    const char* name;
    int kind;
};
const PseudoSignal pseudoSignals[] = {{"_CLOCK", 5}, {"_GND", 2}, {"_VCC", 3}, {"_VEE", 4}, {"_COE", 9}};

// Register extension codes: a design that carries one has registers.
constexpr int registerCodes[] = {1, 8, 9, 10, 11, 22, 23, 24, 27, 28, 34, 35, 36, 49, 50, 51, 52, 53};
// Clocks, clock enables, clock and latch multiplexers and I/O clocks.
constexpr int clockCodes[] = {15, 31, 42, 44, 58};

// The next input number vrtFreshInput hands out. vrtStartFreshInputs must set it first, to one
// past the highest input number in the symbol table; for inputs 0 and 3 it starts at 4, so fresh
// numbers never collide with the design's own.
int16_t nextInput = 0;

// A writable entry, so this file can set a symbol's pin, input and cell numbers.
SymbolEntry* symbol(int s) { return const_cast<SymbolEntry*>(archSymbol(s)); }

// False when there is no symbol at s.
bool named(int s, const char* name) {
    const SymbolEntry* e = archSymbol(s);
    return e && std::strcmp(e->name, name) == 0;
}

template <size_t N>
bool among(int v, const int (&list)[N]) {
    for (int x : list)
        if (v == x) return true;
    return false;
}

// The first used symbol of that name, -1 when there is none.
int usedPseudo(const char* name) {
    // Scans in index order, so the lowest-numbered match wins, and unused symbols of that name are
    // skipped.
    for (int t = 0; t < archSignalCount(); ++t)
        if (named(t, name) && vrtUsed(t)) return t;
    return -1;
}

// The term frame of a symbol's own cell number, or null.
const CellSlot* frameOf(int s) {
    const SymbolEntry* e = archSymbol(s);
    const EngineModel& m = engModel();
    // Null when the symbol has no cell, its cell lies beyond the model's cells, or the slot is
    // unused or has an empty term body.
    if (!e || e->lcell < 0 || static_cast<size_t>(e->lcell) >= m.cells.size()) return nullptr;
    const CellSlot& slot = m.cells[static_cast<size_t>(e->lcell)];
    return slot.used && !slot.frame.body.empty() ? &slot : nullptr;
}

// The width the row accessors take is a third of the model's words per row.
int termWidth() { return static_cast<int>(engModel().rowWords / 3); }

bool datBit(const uint16_t* term, int width, int c) { return tfTestBit(tfRowDat(term, width), c); }
bool polBit(const uint16_t* term, int width, int c) { return tfTestBit(tfRowPol(term, width), c); }

// The lowest literal column of a term, -1 for none.
int firstLiteralOf(const uint16_t* term, int width) {
    // Columns stop at the signal count or at (width - 1) * 16 bits, whichever is fewer; width 4
    // allows at most 48. A column number is used directly as a symbol index.
    const int columns = std::min(archSignalCount(), (width - 1) * 16);
    for (int c = 0; c < columns; ++c)
        if (datBit(term, width, c)) return c;
    return -1;
}

}  // namespace

// A null extension is code 0, as an empty or unknown one is.
int vrtExtensionCode(const char* ext) {
    if (!ext) return 0;
    for (const ExtensionCode& e : extensionTable)
        if (std::strcmp(e.text, ext) == 0) return e.code;
    return 0;
}

int vrtSymbolCode(int s) {
    const SymbolEntry* e = archSymbol(s);
    return e ? vrtExtensionCode(e->ext) : 0;
}

int vrtPseudoKind(const char* name) {
    for (const PseudoSignal& p : pseudoSignals)
        if (std::strcmp(p.name, name) == 0) return p.kind;
    return 0;
}

bool vrtHasCell(int s) {
    const SymbolEntry* e = archSymbol(s);
    return e && e->lcell >= 0;
}

bool vrtHasInput(int s) {
    const SymbolEntry* e = archSymbol(s);
    return e && e->lin >= 0;
}

bool vrtUsed(int s) {
    const SymbolEntry* e = archSymbol(s);
    return e && (e->flags & tfRhsv);
}

// Must run before any vrtFreshInput call of a build, or fresh numbers could repeat the design's
// own.
void vrtStartFreshInputs() {
    nextInput = 0;
    for (int s = 0; s < archSignalCount(); ++s)
        if (archSymbol(s)->lin >= nextInput) nextInput = static_cast<int16_t>(archSymbol(s)->lin + 1);
}

// Only a symbol without an input number gets one; a second call for the same symbol changes
// nothing.
void vrtFreshInput(int s) {
    SymbolEntry* e = symbol(s);
    if (e && e->lin < 0) e->lin = nextInput++;
}

// The first same-named symbol with a cell, an assignment and a model whose cell code has init set
// in the feature table; s itself can qualify.
int vrtFindOwner(int s) {
    for (int t = 0; t < archSignalCount(); ++t) {
        const SignalModel* m = mdlModel(t);
        if (archSameName(s, t) && vrtHasCell(t) && archAssigned(t) && m && featureTable[m->cellCode].init) return t;
    }
    return -1;
}

int vrtFindCellOfType(int s, int code) {
    for (int t = 0; t < archSignalCount(); ++t)
        if (archSameName(s, t) && vrtHasCell(t) && archAssigned(t) && vrtSymbolCode(t) == code) return t;
    return -1;
}

int vrtFindInputOfType(int s, int code) {
    for (int t = 0; t < archSignalCount(); ++t)
        if (archSameName(s, t) && vrtHasInput(t) && vrtSymbolCode(t) == code) return t;
    return -1;
}

// Same-named symbols other than s come first. Types 15 and 58 fall back to a used "_CLOCK" and
// type 17 to a used "_COE", which then gets an input number and has a model kind of 0 raised to 1;
// otherwise -1.
int vrtFindConnected(int s, int type) {
    for (int t = 0; t < archSignalCount(); ++t)
        if (t != s && archSameName(s, t) && vrtSymbolCode(t) == type) return t;
    if (type == 15 || type == 58) return usedPseudo("_CLOCK");
    if (type == 17) {
        const int coe = usedPseudo("_COE");
        if (coe >= 0) {
            vrtFreshInput(coe);
            if (mdl.models.size() > size_t(coe) && mdl.models[coe].modelKind == 0) mdl.models[coe].modelKind = 1;
        }
        return coe;
    }
    return -1;
}

// The control is the lowest literal of the first term in t's frame; its polarity picks the kind
// for clocks and latches. For reset, preset and enable a literal named "_GND" or "_VCC" gives kind
// 40 or 41 instead. With no frame, no terms or no literal the result is default-constructed. s is
// not read.
ArchControl vrtPtControl(int s, int t, VrtReader reader) {
    (void)s;
    const CellSlot* slot = frameOf(t);
    if (!slot || slot->cnt == 0) return {};
    const int width = termWidth();
    const uint16_t* term = slot->frame.row(0);
    const int c = firstLiteralOf(term, width);
    if (c < 0) return {};
    SymbolEntry* lit = symbol(c);
    const bool positive = polBit(term, width, c);
    ArchControl r{c, 0};
    switch (reader) {
    case vrtClock: r.kind = positive ? 15 : 39; break;
    case vrtLatch: r.kind = positive ? 29 : 30; break;
    case vrtReset:
    case vrtPreset:
    case vrtEnable: {
        const int plain = reader == vrtReset ? 7 : reader == vrtPreset ? 5 : 17;
        r.kind = std::strcmp(lit->name, "_GND") == 0 ? 40 : std::strcmp(lit->name, "_VCC") == 0 ? 41 : plain;
        break;
    }
    }
    // A pin is given only when the literal has none, so a pin the design set stays.
    if (lit->pin == 0) {
        if (reader == vrtClock) lit->pin = 1;
        if (reader == vrtLatch) lit->pin = 3;
        if (reader == vrtEnable) lit->pin = 2;
    }
    vrtFreshInput(c);
    return r;
}

// Takes the cell of the first assigned same-named symbol of that type; with none the cell stays as
// it was.
void vrtRebindCell(int s, int type) {
    SymbolEntry* e = symbol(s);
    if (!e) return;
    for (int t = 0; t < archSignalCount(); ++t)
        if (archAssigned(t) && archSameName(s, t) && vrtSymbolCode(t) == type) {
            e->lcell = archSymbol(t)->lcell;
            return;
        }
}

// An out-of-range clk returns with kind untouched. A used clock is kind 15, or 39 only for
// "_CLOCK" with inverted polarity.
void vrtResolveClock(int& clk, int& kind) {
    if (clk < 0 || clk >= archSignalCount()) return;
    SymbolEntry* e = symbol(clk);
    if (vrtUsed(clk)) {
        kind = named(clk, "_CLOCK") && (e->flags & tfDpol) ? 39 : 15;
        if (e->pin == 0) e->pin = 1;
    } else if (const CellSlot* slot = frameOf(clk)) {
        // The one literal of all the frame's terms, if there is exactly one.
        const int width = termWidth();
        // Counts literal occurrences over every term: two terms each holding literal 5 count 2, so
        // clk is not replaced and kind stays 15. Replacement needs a count of exactly 1, and a
        // literal without a pin or an FPGA model.
        int literal = -1, count = 0;
        bool positive = false;
        for (size_t j = 0; j < slot->cnt; ++j) {
            const uint16_t* term = slot->frame.row(j);
            const int columns = std::min(archSignalCount(), (width - 1) * 16);
            for (int c = 2; c < columns; ++c)   // columns 0 and 1 are the constants
                if (datBit(term, width, c)) {
                    ++count;
                    literal = c;
                    positive = polBit(term, width, c);
                }
        }
        SymbolEntry* lit = count == 1 ? symbol(literal) : nullptr;
        if (lit && (lit->pin == 0 || engModel().fpga)) {
            clk = literal;
            kind = positive ? 15 : 39;
            if (lit->pin == 0) lit->pin = 1;
            vrtFreshInput(literal);
        } else {
            kind = 15;
        }
    } else {
        kind = 15;
    }
    // Whatever clk ends up as is marked a clock when the engine has that signal.
    if (engHasSignal(clk)) engSig.isClock[clk] = 1;
}

bool vrtRegistersPresent() {
    for (int s = 0; s < archSignalCount(); ++s)
        if (among(vrtSymbolCode(s), registerCodes)) return true;
    return false;
}

// Walks runs of adjacent same-named symbols from index 2, so symbols 0 and 1 are never checked. A
// run with a clock code but no register code, such as Q.ck with Q.oe and no Q.d, draws one warning
// naming its first symbol.
void vrtCheckRegisterTypes() {
    const int n = archSignalCount();
    for (int first = 2; first < n;) {
        int end = first + 1;
        while (end < n && archSameName(first, end)) ++end;
        bool clocked = false, registered = false;
        for (int s = first; s < end; ++s) {
            clocked = clocked || among(vrtSymbolCode(s), clockCodes);
            registered = registered || among(vrtSymbolCode(s), registerCodes);
        }
        if (clocked && !registered) errWarn(smRegisterType, archSymbol(first)->name);
        first = end;
    }
}
