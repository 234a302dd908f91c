// Device mapping of pass B: resource maps, polarity, variants and the usage
// checks of pins, inputs and cells.
#include "mapping.h"

#include <cstring>
#include <strings.h>
#include <new>
#include <string>

#include "errors.h"
#include "expressions/sop.h"
#include "modes.h"
#include "output.h"
#include "reader/messages.h"

namespace {

constexpr int codeVariantKind = 1033;

struct MapState {
    ResourceMaps maps;
    int kind1Count = 0, kind2Count = 0, kind3Count = 0, kind5Count = 0;
    VariantAsk asked[6];  // by variant kind: the first symbol that counted for it
    VariantAsk notComplex;  // the first input only read through a column of itype 11
    VariantAsk control;     // the first read of a pin that clocks or enables the registers
    // Per pin or node: the symbol whose .ar (.sp) equation resets (presets)
    // the register there, its own or another's through a shared row; -1.
    std::vector<int> resetBy, presetBy;
};
MapState ms;

bool isFlipFlopType(int type) { return type >= 8 && type <= 11; }
bool isPinOrNodeType(int type) {
    const int t = type & 0x0F;
    return t == 2 || t == 5 || t == 9 || t == 10;
}

}  // namespace

void BitMap::alloc(size_t n) { words.assign(n / 16 + 3, 0); }

bool BitMap::test(long k) const {
    if (k < 0) return false;
    const size_t w = size_t(k >> 4) + 1;
    return w < words.size() && ((words[w] >> (k & 15)) & 1);
}

void BitMap::set(long k) {
    if (k < 0) return;
    const size_t w = size_t(k >> 4) + 1;
    if (w < words.size()) words[w] |= uint16_t(1u << (k & 15));
}

ResourceMaps& mapMaps() { return ms.maps; }

void mapReset() { ms = MapState{}; }

void mapFreeMaps() { ms.maps = ResourceMaps{}; }

void mapAllocMaps(ExpandContext& ctx, const DeviceState& device) {
    ResourceMaps& m = ms.maps;
    try {
        // Derived items take the columns after the symbol entries.
        m.builtMap.alloc(size_t(ctx.nsym) + device.general().ndflts + 2);
        m.ffCount.assign(size_t(device.pinLimit) + 1, 0);
        m.inputUsed.alloc(device.dev().inputs.size());
        m.cellUsed.alloc(device.dev().cells.size());
        m.sharedCell.alloc(device.dev().cells.size());
        m.assignedPin.alloc(size_t(device.pinLimit));
        m.noFeedback.alloc(size_t(device.pinLimit));
    } catch (const std::bad_alloc&) {
        errOutOfMemory("bit maps");
    }
}

int mapPolarityClass(int pol) {
    switch (pol) {
    case 1:
    case 5: return 0;
    case 3:
    case 6:
    case 7: return 2;
    default: return 1;
    }
}

bool mapIsOutputFunction(const SymbolEntry& s) {
    if (!isPinOrNodeType(s.type)) return false;
    static const char* const functions[] = {"", "d", "t", "l", "j", "k", "r", "s"};
    for (const char* f : functions)
        if (std::strcmp(s.ext, f) == 0) return true;
    return false;
}

void mapPolarityPrepass(ExpandContext& ctx) {
    if (secModeOne()) return;
    for (int i = 0; i < ctx.nsym; ++i) {
        SymbolEntry& s = ctx.symbols[i];
        const CellRecord* c = secCell(s.lcell);
        if (!c || !mapIsOutputFunction(s)) continue;
        const int cls = mapPolarityClass(c->pol);
        if (cls == 2) continue;
        const int dpol = (s.flags & tfDpol) ? 1 : 0, lpol = (s.flags & tfLpol) ? 1 : 0;
        s.demorg = (s.lptcell != -1 && cls == (dpol ^ lpol)) ? 1 : 0;
    }
}

bool mapPolarity(ExpandContext& ctx, bool rootIsNot) {
    SymbolEntry& t = *ctx.target;
    bool flip = false;
    if ((t.type & 0x0F) == 3 && (t.flags & tfLpol)) flip = !flip;
    const CellRecord* cell = secCell(t.lcell);
    if (!cell || t.lptcell == -1) return flip;
    const bool modeOne = secModeOne();
    int a = mapPolarityClass(cell->pol);
    bool programmable = a == 2;
    int b;
    if (modeOne) {
        programmable = true;
        b = mapIsOutputFunction(t) ? 1 : 0;
        a = b ? 2 : 1;
    } else {
        b = cell->prim;
    }
    const int d = (t.flags & tfDpol) ? 0 : 1;
    const int c = (t.flags & tfLpol) ? 0 : 1;
    // A DeMorgan level flips the root whatever it is, and pass C then takes
    // the cell of the other polarity than the choice names.
    const bool forced = t.demorg > 0 && programmable;
    ctx.polarityChoice = 0;
    if (a == 2) {
        // A NOT at the root asks for the choice that moves it into the cell;
        // a forced flip moves it anyway and needs the choice of a flipped root.
        const int x = (rootIsNot && !modeOne && !forced) ? 0 : 1;
        const int y = b == 0 ? c : (c == d ? 1 : 0);
        ctx.polarityChoice = x == y ? 1 : 0;
        a = ctx.polarityChoice;
    }
    if (isFlipFlopType(cell->type) && (d ^ a ^ c) == 0) errWarnSymbol(vbCodeDeMorgan, t);
    if (forced) {
        if (t.demorg == 1 || t.demorg == 2) flip = !flip;
        return flip;
    }
    if (b == 0) {
        if (a ^ c) {
            flip = !flip;
            t.demorg = 1;
        } else {
            t.demorg = 0;
        }
    } else if ((a ^ d ^ c) == 0) {
        flip = !flip;
        t.demorg = 1;
    }
    return flip;
}

void mapResetCounts() {
    ms.kind1Count = ms.kind2Count = ms.kind3Count = ms.kind5Count = 0;
    for (VariantAsk& a : ms.asked) a = VariantAsk{};
    ms.notComplex = ms.control = VariantAsk{};
}

namespace {

// The first symbol of the section that asks for a variant kind, and how.
void note(VariantAsk& a, const SymbolEntry& s, VariantAsk::Why why) {
    if (a.why != VariantAsk::none) return;
    a.why = why;
    a.name = sopSymbolText(s);
    a.pin = s.pin;
    a.line = secReadLine(s);
    if (a.line == 0) a.line = secDeclLine(s);
}

void ask(int kind, const SymbolEntry& s, VariantAsk::Why why) { note(ms.asked[size_t(kind)], s, why); }

bool isRegisterCellType(int type) { return type == 1 || isFlipFlopType(type); }

// Whether the pin clocks or enables a register of the device: a peer in the
// connection group of a register cell.
bool controlsRegisters(int pin) {
    const std::vector<ConnectionRecord>& rows = secDevice().dev().connections;
    for (const ConnectionRecord& peer : rows) {
        if (peer.pin != pin || peer.role == 0) continue;
        for (const ConnectionRecord& r : rows)
            if (r.group == peer.group && r.role == 0 && isRegisterCellType(r.type) && r.pin != pin) return true;
    }
    return false;
}

const VariantRecord* variantOfKind(int kind) {
    for (const VariantRecord& v : secDevice().dev().variants)
        if (v.kind == kind) return &v;
    return nullptr;
}

}  // namespace

void mapCountKinds(const SymbolEntry& s) {
    const CellRecord* c = secCell(s.lcell);
    const InputRecord* in = secInput(s.lin);
    const bool assigned = s.flags & tfLhsv, read = s.flags & tfRhsv;
    // A pin only read through a column that some variants lack (itype 7,
    // an I/O pin) asks for a variant that reads I/O pins.
    if (!assigned && read && in && in->itype == 7 && s.ext[0] == '\0') {
        ++ms.kind3Count;
        ask(3, s, VariantAsk::input);
    }
    if (read && s.ext[0] == '\0' && !secDevice().dev().variants.empty()) {
        // An input on a column that only the variants without I/O columns
        // and the one with registers have (itype 11) ...
        if (!assigned && in && in->itype == 11) note(ms.notComplex, s, VariantAsk::inputNotComplex);
        // ... and a pin that the variant with registers keeps for them.
        if (!c && controlsRegisters(s.pin)) note(ms.control, s, VariantAsk::control);
    }
    if (!c || !assigned) return;
    switch (c->type) {
    case 0:
        if (!in || !read) break;
        // An output read back through a column that only the variant with
        // registers has (itype 11) asks for that variant.
        if (in->itype == 11) {
            ++ms.kind1Count;
            ask(1, s, VariantAsk::readBackOnly);
        } else {
            ++ms.kind3Count;
            ask(3, s, VariantAsk::readBack);
        }
        break;
    case 1:
        ++ms.kind1Count;
        ask(1, s, VariantAsk::reg);
        break;
    case 2:
        ++ms.kind2Count;
        ask(2, s, VariantAsk::enable);
        break;
    case 43:
        ++ms.kind5Count;
        ask(5, s, VariantAsk::other);
        break;
    default: break;
    }
}

bool mapPinWritten(const ExpandContext& ctx, int pin) {
    for (int i = 0; i < ctx.nsym; ++i)
        if (ctx.symbols[size_t(i)].pin == pin && (ctx.symbols[size_t(i)].flags & tfLhsv)) return true;
    return false;
}

void mapCountUnwritten(const ExpandContext& ctx) {
    if (secDevice().dev().variants.empty()) return;
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& s = ctx.symbols[size_t(i)];
        const InputRecord* in = secInput(s.lin);
        if (s.type != 2 || s.ext[0] != '\0' || (s.flags & (tfLhsv | tfRhsv)) || !in || in->itype != 7) continue;
        if (mapPinWritten(ctx, s.pin)) continue;
        ++ms.kind3Count;
        ask(3, s, VariantAsk::undriven);
    }
}

VariantAsk mapVariantAsk(int kind) {
    if (kind == 4) {
        VariantAsk nothing;
        nothing.why = VariantAsk::nothing;
        return nothing;
    }
    return kind >= 1 && kind <= 5 ? ms.asked[size_t(kind)] : VariantAsk{};
}

const VariantRecord* mapChooseVariant() {
    const VariantRecord* chosen = nullptr;
    int best = 0;
    for (const VariantRecord& v : secDevice().dev().variants) {
        bool usable;
        switch (v.kind) {
        case 1: usable = ms.kind1Count > 0; break;
        case 2: usable = ms.kind2Count > 0; break;
        case 3: usable = ms.kind3Count > 0; break;
        case 4: usable = true; break;
        case 5: usable = ms.kind5Count > 0; break;
        default: errFatal(codeVariantKind, nullptr);
        }
        if (usable && v.prio >= best) {
            chosen = &v;
            best = v.prio;
        }
    }
    if (!chosen || (chosen->kind != 2 && chosen->kind != 3) || ms.notComplex.why == VariantAsk::none) return chosen;
    // The variant chosen cannot read an input the design reads: the one
    // with registers reads every pin, told with both needs.
    const VariantRecord* registered = variantOfKind(1);
    if (!registered) return chosen;
    const VariantAsk& other = ms.asked[size_t(chosen->kind)];
    VariantAsk both = ms.notComplex;
    both.with = other.why;
    both.withName = other.name;
    both.withPin = other.pin;
    ms.asked[1] = both;
    // That variant keeps a pin the design reads: no variant holds it.
    if (ms.control.why != VariantAsk::none) modeReportNoMode(both, ms.control);
    return registered;
}

void mapCheckUsage(ExpandContext& ctx, SymbolEntry& s) {
    ResourceMaps& m = ms.maps;
    const DeviceState& device = secDevice();
    // A second signal on an I/O pin takes both its input and its cell: one
    // message says so.
    bool redeclared = false;
    if (s.lin != -1 && s.pin != 0 && device.general().arch != 9 && s.demorg != 2 && s.ext[0] == '\0') {
        if (m.inputUsed.test(s.lin)) {
            s.lin = -1;
            errReportSymbolPin(vbCodeRedeclared, s);
            redeclared = true;
        } else {
            m.inputUsed.set(s.lin);
        }
    }
    if (s.lcell == -1) return;
    if (!secModeOne() && s.demorg != 2) {
        if (m.cellUsed.test(s.lcell)) {
            s.lcell = -1;
            if (!redeclared) errReportSymbolPin(vbCodeRedeclared, s);
            return;
        }
        m.cellUsed.set(s.lcell);
    }
    const CellRecord* c = secCell(s.lcell);
    if (!c || !(s.flags & tfLhsv)) return;
    m.assignedPin.set(s.pin);
    if (isFlipFlopType(c->type) && s.pin < m.ffCount.size()) ++m.ffCount[s.pin];
    const int fballow = device.general().fballow;
    if (fballow != 0 && c->prim != 0 && fballow != c->type) m.noFeedback.set(s.pin);
}

namespace {

// The partner input of a two-input register's extension ("j" for "k", "s"
// for "r"), or nullptr for any other extension.
const char* twoInputPartner(const char* ext) {
    static const char* const pairs[][2] = {{"j", "k"}, {"k", "j"}, {"s", "r"}, {"r", "s"}};
    for (const auto& p : pairs)
        if (strcasecmp(ext, p[0]) == 0) return p[1];
    return nullptr;
}

// The device-independent target has no cells that tell a register's kind:
// a JK or SR register is known by its extensions, and one given a single
// input (y.j without y.k) can be neither fitted nor simulated.
void checkVirtualFlipFlops(ExpandContext& ctx) {
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& s = ctx.symbols[i];
        const char* partner = (s.flags & tfLhsv) ? twoInputPartner(s.ext) : nullptr;
        if (!partner) continue;
        bool given = false;
        for (int j = 0; j < ctx.nsym && !given; ++j) {
            const SymbolEntry& e = ctx.symbols[j];
            given = (e.flags & tfLhsv) && std::strcmp(e.name, s.name) == 0 && strcasecmp(e.ext, partner) == 0;
        }
        if (!given) errReportSymbol(vbCodeMissingFlipFlop, s);
    }
}

}  // namespace

void mapCheckFlipFlops(ExpandContext& ctx) {
    if (secDevice().general().arch == 9) {
        checkVirtualFlipFlops(ctx);
        return;
    }
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& s = ctx.symbols[i];
        const CellRecord* c = secCell(s.lcell);
        if (!c || !isFlipFlopType(c->type) || !(s.flags & tfLhsv)) continue;
        if (s.pin < ms.maps.ffCount.size() && ms.maps.ffCount[s.pin] == 1) errReportSymbol(vbCodeMissingFlipFlop, s);
    }
}

int mapExclusive(ExpandContext& ctx, SymbolEntry& target) {
    const CellRecord* c = secCell(target.lcell);
    if (!c) return 0;
    switch (c->ckind) {
    case 2: errReportSymbolPin(vbCodeOutputUsage, target); return 1;
    case 1: {
        int result = 0;
        const int k = mapFindSameCell(ctx, target);
        if (k != -1 && target.demorg == 0 && ms.maps.builtMap.test(k)) {
            errReportSymbolPin(vbCodeExcluded, target);
            result = 1;
        }
        ms.maps.builtMap.set(ctx.column);
        return result;
    }
    default: return 0;
    }
}

int mapFindSameCell(const ExpandContext& ctx, const SymbolEntry& target) {
    const CellRecord* t = secCell(target.lcell);
    if (!t) return -1;
    for (int i = 0; i < ctx.nsym; ++i) {
        const CellRecord* c = secCell(ctx.symbols[i].lcell);
        if (c && c->cid == t->cid && c->ofuse == t->ofuse) return i;
    }
    return -1;
}

int mapFindSamePinCell(const ExpandContext& ctx, const SymbolEntry& target) {
    const CellRecord* t = secCell(target.lcell);
    if (!t) return -1;
    for (int i = 0; i < ctx.nsym; ++i) {
        const CellRecord* c = secCell(ctx.symbols[i].lcell);
        if (c && c->pin == t->pin && c->type == t->type && c->ofuse == t->ofuse) return i;
    }
    return -1;
}

namespace {

bool isRegister(const SymbolEntry& s) { return mapIsOutputFunction(s) && s.ext[0] != '\0' && s.lcell != -1; }

// The code of an extension of the device, or -1.
int extensionCode(const char* name) {
    for (const ExtensionRecord& e : secDevice().dev().extensions)
        if (e.name == name) return e.code;
    return -1;
}

// For each register, the .ar (or .sp) equation that reaches it: the one on
// its own pin, else one on another pin whose control cell is the same cell
// (one row for every register), which is told.
void findControls(const ExpandContext& ctx, const char* ext, std::vector<int>& by) {
    const int code = extensionCode(ext);
    if (code < 0) return;
    const DeviceRecord& dev = secDevice().dev();
    auto controls = [&](int i, int pin) {
        const SymbolEntry& a = ctx.symbols[size_t(i)];
        return (a.flags & tfLhsv) && a.lcell != -1 && (a.extcode & 0xFF) == code && std::strcmp(a.ext, ext) == 0 &&
               (pin < 0 || a.pin == pin);
    };
    for (int r = 0; r < ctx.nsym; ++r) {
        const SymbolEntry& reg = ctx.symbols[size_t(r)];
        if (!isRegister(reg) || !(reg.flags & tfLhsv) || reg.pin >= by.size() || by[reg.pin] != -1) continue;
        for (int i = 0; i < ctx.nsym && by[reg.pin] == -1; ++i)
            if (controls(i, reg.pin)) by[reg.pin] = i;
        if (by[reg.pin] != -1) continue;
        const int own = dev.findCell(reg.pin, code);
        if (own < 0) continue;
        for (int i = 0; i < ctx.nsym; ++i) {
            const CellRecord* c = secCell(ctx.symbols[size_t(i)].lcell);
            if (!controls(i, -1) || !c || c->cid != dev.cells[size_t(own)].cid) continue;
            by[reg.pin] = i;
            const SymbolEntry& a = ctx.symbols[size_t(i)];
            const std::string text = std::string(reg.name) + " (" + sopSymbolText(a) + ")";
            errWarn(vbCodeSharedControl, text.c_str());
            break;
        }
    }
}

}  // namespace

void mapCheckSharedControls(ExpandContext& ctx) {
    const size_t pins = size_t(secDevice().pinLimit) + 1;
    ms.resetBy.assign(pins, -1);
    ms.presetBy.assign(pins, -1);
    if (secModeOne()) return;
    findControls(ctx, "ar", ms.resetBy);
    findControls(ctx, "sp", ms.presetBy);
}

void mapCheckEnables(ExpandContext& ctx) {
    if (secModeOne()) return;
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& e = ctx.symbols[size_t(i)];
        if (!(e.flags & tfLhsv) || e.lcell == -1 || std::strcmp(e.ext, "oe") != 0 || e.pin == 0) continue;
        bool equation = false, drives = false;
        for (int j = 0; j < ctx.nsym && !equation; ++j) {
            const SymbolEntry& s = ctx.symbols[size_t(j)];
            if (s.pin != e.pin || std::strcmp(s.name, e.name) != 0) continue;
            equation = (s.flags & tfLhsv) && mapIsOutputFunction(s);
            const CellRecord* c = secCell(s.lcell);
            drives = drives || (s.ext[0] == '\0' && c && c->prim != 0);
        }
        if (equation || !drives) continue;
        const std::string text = std::string(e.name) + " (pin " + std::to_string(e.pin) + ")";
        const MessageLine at(secAssignLine(e));
        errWarn(vbCodeEnableOnly, text.c_str());
    }
}

void mapReportRegister(ExpandContext& ctx, bool rootIsNot, int demorgGiven) {
    const SymbolEntry& t = *ctx.target;
    const CellRecord* cell = secCell(t.lcell);
    if (secModeOne() || !cell || t.lptcell == -1 || !isRegister(t) || !(t.flags & tfLhsv)) return;
    // DeMorgan level 2 makes a pair of which pass C keeps one: not told.
    if (demorgGiven == 0x80 || (demorgGiven & 0x7F) == 2) return;
    // The pin shows the register or its complement: fixed by the cell, or,
    // for a programmable one, the setting pass C takes from the decision
    // (its active-low cell turns with a DeMorgan level given).
    const int cls = mapPolarityClass(cell->pol);
    const bool choice = ctx.polarityChoice != 0;
    // A fixed cell of class 0 shows the complement of its sum (the prepass
    // complements an equation written plain for it), class 1 the sum.
    const bool activeHigh = cls == 2 ? (cell->pol == 6 && demorgGiven != 0 ? !choice : choice) : cls == 1;
    // A device whose pins show /Q (outinv 2) has the polarity before its
    // register: the pin is the complement of Q whatever the polarity.
    const bool showsNotQ = secDevice().general().outinv == 2;
    auto level = [&](int q) { return q < 0 ? "X" : (q == 1) == (activeHigh && !showsNotQ) ? "H" : "L"; };
    const int pwrup = secDevice().general().pwrup;
    const int q = pwrup == 1 ? 0 : pwrup == 2 ? 1 : -1;
    const int reset = t.pin < ms.resetBy.size() ? ms.resetBy[t.pin] : -1;
    const int preset = t.pin < ms.presetBy.size() ? ms.presetBy[t.pin] : -1;
    // A NOT at the root turns the decision of a programmable cell: the
    // same function written without it gives the other levels, where the
    // polarity decides one (not where the pin shows /Q whatever it is).
    const bool levelFollows = !showsNotQ && (q >= 0 || reset >= 0 || preset >= 0);
    if (rootIsNot && cls == 2 && levelFollows) errWarnSymbol(vbCodeNotPolarity, t);
    FILE* listing = errListing();
    if (!listing) return;
    std::string line = "Register " + sopSymbolText(t) + " (pin " + std::to_string(t.pin) + "), active " +
                       (activeHigh ? "high" : "low") + ": power-up " + level(q);
    line += reset >= 0 ? std::string(", reset ") + level(0) + " (" + sopSymbolText(ctx.symbols[size_t(reset)]) + ")"
                       : std::string(", no reset");
    line += preset >= 0 ? std::string(", preset ") + level(1) + " (" + sopSymbolText(ctx.symbols[size_t(preset)]) + ")"
                        : std::string(", no preset");
    wpMsgFprintf(listing, "%s\n", line.c_str());
}
