// Devices of several modes: the mode a section took and why, and the checks
// that keep one output cell to one use and the clock and /OE pins of a
// registered mode out of the equations.
#include "modes.h"

#include <cstring>

#include "errors.h"
#include "expressions/sop.h"
#include "mapping.h"
#include "output.h"
#include "reader/messages.h"

namespace {

constexpr int extEnable = 2;     // cell type of an output enable
constexpr int extEnablePin = 17; // connection peer: the pin that enables a register
constexpr int itypeClock = 5, itypeEnablePin = 9;

struct ModeState {
    std::string base;    // the device the section named, when a variant was taken
    std::string chosen;  // the variant the section settled on
    int kind = 0;
    VariantAsk asked;
    // A mode device named by the design: the part whose variant it is.
    bool partSought = false;
    std::string part;    // none: the device is no mode of a part
    int partKind = 0;    // the kind of the part's variant record naming it
    DeviceRecord partDevice;
};
ModeState mode;

bool assigned(const SymbolEntry& s) { return s.flags & tfLhsv; }
bool read(const SymbolEntry& s) { return s.flags & tfRhsv; }
bool isRegisterType(int type) { return type == 1 || (type >= 8 && type <= 11); }

const char* modeName(int kind) {
    switch (kind) {
    case 1: return "registered mode";
    case 2:
    case 3: return "complex mode";
    case 4: return "simple mode";
    default: return nullptr;
    }
}

std::string askText(VariantAsk::Why why, const std::string& name, int pinNumber) {
    const std::string pin = " (pin " + std::to_string(pinNumber) + ")";
    switch (why) {
    case VariantAsk::reg: return "the register " + name + pin;
    case VariantAsk::enable: return "the output enable " + name + pin;
    case VariantAsk::input: return "the input " + name + pin + ", which simple mode cannot read";
    case VariantAsk::undriven: return "the input " + name + pin + ", which simple mode drives";
    case VariantAsk::readBack: return "the output " + name + pin + " read back";
    case VariantAsk::readBackOnly: return "the output " + name + pin + " read back, which complex mode cannot";
    case VariantAsk::inputNotComplex: return "the input " + name + pin + ", which complex mode cannot read";
    case VariantAsk::control: return "the input " + name + pin + ", which registered mode keeps for its clock or /OE";
    case VariantAsk::other: return name + pin;
    case VariantAsk::nothing: return "no register, output enable or read-back";
    default: return "";
    }
}

std::string askText(const VariantAsk& a) {
    std::string text = askText(a.why, a.name, a.pin);
    if (a.with != VariantAsk::none) text += ", and " + askText(a.with, a.withName, a.withPin);
    return text;
}

// The part whose mode the section's device is (a variant record of another
// device names it), looked up once a section; false when it is none or the
// section came to it from that part.
bool modeOfPart() {
    if (!mode.base.empty()) return false;
    if (!mode.partSought) {
        mode.partSought = true;
        LibraryContext scan;
        scan.stream = secDevice().lib.stream;
        int kind = 0;
        if (libFindVariantOwner(secDevice().name.c_str(), scan, kind)) {
            mode.part = scan.entry.part;
            mode.partKind = kind;
            mode.partDevice = std::move(scan.device);
        }
        scan.stream = nullptr;  // the section's stream, not the scan's
    }
    return !mode.part.empty() && modeName(mode.partKind);
}

// The remark of the part's table: the mode, what it lacks, and the part
// that chooses a mode that has it.
std::string remark(int which, const std::string& what) {
    std::string text = vbModeRemarks[which];
    auto put = [&](const std::string& key, const std::string& value) {
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    };
    put("{mode}", modeName(mode.partKind));
    put("{what}", what);
    put("{part}", mode.part);
    return text;
}

bool partHasColumn(int pin) {
    for (const InputRecord& in : mode.partDevice.inputs)
        if (in.pin == pin && (in.tcol != 0 || in.ccol != 0)) return true;
    return false;
}

// Why the mode device cannot take the symbol, where the part can: empty
// when it is no mode of a part or the part lacks the same.
std::string lacking(int code, const SymbolEntry& s) {
    if (!modeOfPart()) return "";
    switch (code) {
    case vbCodeUnknownExt:
    case vbCodeInvalidUsage:
        if (s.ext[0] != '\0' && s.ext[0] != ' ' && mode.partDevice.extensionCode(s.ext) >= 0)
            return remark(vbRemarkExtension, s.ext);
        return "";
    case vbCodeInvalidInput:
        if (!secInput(s.lin)) return partHasColumn(s.pin) ? remark(vbRemarkColumn, std::to_string(s.pin)) : "";
        return mapMaps().noFeedback.test(s.pin) ? remark(vbRemarkReadBack, "") : "";
    default: return "";
    }
}

// Whether the device connects the cell to a peer of the type on the pin;
// owner -1: any owner.
bool connected(const CellRecord& c, int type, int pin, int owner) {
    const DeviceRecord& dev = secDevice().dev();
    ConnectionProbe probe{c.cid, c.pin, c.type};
    while (libFindConnection(dev, probe) >= 0) {
        probe.lastPeer = -1;
        while (libFindConnectionPeer(dev, type, pin, probe) >= 0)
            if (owner < 0 || dev.connections[size_t(probe.lastPeer)].owner == owner) return true;
    }
    return false;
}

// The role of a pin that no equation of the device reads: its input record
// is the registers' clock or /OE pin without a column, and no cell of the
// device takes it in its equation (clock or enable cells). 0 when none.
int reservedRole(const InputRecord* in) {
    if (!in || in->tcol != 0 || in->ccol != 0) return 0;
    if (in->itype != itypeClock && in->itype != itypeEnablePin) return 0;
    for (const CellRecord& c : secDevice().dev().cells) {
        const int t = c.type;
        if (in->itype == itypeClock && (t == 42 || t == 44 || t == 67)) return 0;
        if (in->itype == itypeEnablePin && (t == 43 || t == 62 || t == 63)) return 0;
    }
    return in->itype;
}

}  // namespace

void modeReset() { mode = ModeState{}; }

void modeNoteVariant(const std::string& from, const VariantRecord& v) {
    if (mode.base.empty()) mode.base = from;
    mode.chosen = v.name;
    mode.kind = v.kind;
    mode.asked = mapVariantAsk(v.kind);
}

void modeReportSymbol(int code, const SymbolEntry& s, bool withPin) {
    const std::string why = lacking(code, s);
    if (why.empty()) {
        if (withPin)
            errReportSymbolPin(code, s);
        else
            errReportSymbol(code, s);
        return;
    }
    if (withPin) errSetPin(s.pin);
    errReport(code, (sopSymbolText(s) + " (" + why + ")").c_str());
    errSetPin(-1);
}

void modeReportNoMode(const VariantAsk& needs, const VariantAsk& kept) {
    const MessageLine at(needs.line);
    errSetPin(needs.pin);
    errReport(vbCodeNoMode, (askText(needs) + "; " + askText(kept)).c_str());
    errSetPin(-1);
    errFatal(-1, nullptr);
}

void modeCheckDrivenPins(const ExpandContext& ctx) {
    if (secModeOne() || !secDevice().dev().variants.empty()) return;
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& s = ctx.symbols[size_t(i)];
        const CellRecord* c = secCell(s.lcell);
        // A declared pin that nothing reads or writes, on a combinational
        // cell with no enable and no input: the cell drives it.
        if (s.type != 2 || s.ext[0] != '\0' || (s.flags & (tfLhsv | tfRhsv)) || s.lin >= 0) continue;
        if (!c || !c->prim || c->type != 0 || secDevice().dev().findCell(s.pin, extEnable) >= 0) continue;
        // A pin of a mode device that the part would leave an input.
        if (mapPinWritten(ctx, s.pin) || !modeOfPart() || !partHasColumn(s.pin)) continue;
        const std::string text = sopSymbolText(s) + " (" + remark(vbRemarkDriven, std::to_string(s.pin)) + ")";
        const MessageLine at(secDeclLine(s));
        errWarn(vbCodeDrivenPin, text.c_str());
    }
}

void modeReportListing() {
    FILE* listing = errListing();
    if (!listing || mode.base.empty()) return;
    std::string line = "Device " + mode.base + " as " + mode.chosen;
    if (const char* name = modeName(mode.kind)) line += std::string(", ") + name;
    const std::string why = askText(mode.asked);
    if (!why.empty()) line += ": " + why;
    wpMsgFprintf(listing, "%s\n", line.c_str());
}

void modeCheckOneUse(ExpandContext& ctx) {
    if (secModeOne()) return;
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& s = ctx.symbols[size_t(i)];
        const CellRecord* c = secCell(s.lcell);
        if (!c || !assigned(s)) continue;
        for (int j = 0; j < i; ++j) {
            const SymbolEntry& t = ctx.symbols[size_t(j)];
            const CellRecord* d = secCell(t.lcell);
            if (!d || !assigned(t) || t.pin != s.pin || d->cid == c->cid || !c->prim || !d->prim) continue;
            // One macrocell's register and its combinational output: the
            // message names the equation written second.
            if (isRegisterType(c->type) != isRegisterType(d->type) && (c->type == 0 || d->type == 0)) {
                const SymbolEntry& second = secAssignLine(t) > secAssignLine(s) ? t : s;
                const MessageLine at(secAssignLine(second));
                errReportSymbolPin(vbCodeOneUse, second);
                break;
            }
        }
        if (c->type != extEnable) continue;
        // An enable for the pin's register, which the device enables by a pin.
        for (int j = 0; j < ctx.nsym; ++j) {
            const SymbolEntry& o = ctx.symbols[size_t(j)];
            const CellRecord* d = secCell(o.lcell);
            if (j == i || !d || !assigned(o) || o.pin != s.pin || !d->prim || !isRegisterType(d->type)) continue;
            if (connected(*d, extEnable, s.pin, c->cid)) continue;
            bool byPin = false;
            for (const InputRecord& in : secDevice().dev().inputs)
                byPin = byPin || (in.itype == itypeEnablePin && connected(*d, extEnablePin, in.pin, -1));
            if (byPin) {
                const MessageLine at(secAssignLine(s));
                errReportSymbolPin(vbCodeRegisterEnable, s);
                break;
            }
        }
    }
}

void modeCheckReservedPins(ExpandContext& ctx) {
    if (secModeOne()) return;
    bool reservedRead = false;
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& s = ctx.symbols[size_t(i)];
        const int role = reservedRole(secInput(s.lin));
        if (role == 0 || s.ext[0] != '\0') continue;
        if (read(s)) {
            const MessageLine at(secReadLine(s));
            errReportSymbolPin(vbCodeReservedPin, s);
            reservedRead = true;
            continue;
        }
        // Declared for another role: an active-low clock, an active-high enable.
        const bool low = s.flags & tfDpol;  // declared with !
        if (role == itypeClock ? !low : low) continue;
        const std::string text = sopSymbolText(s) + " (pin " + std::to_string(s.pin) +
                                 (role == itypeClock ? ": the clock, rising edge)" : ": the registers' /OE, low enables)");
        const MessageLine at(secDeclLine(s));
        errWarn(vbCodeReservedName, text.c_str());
    }
    if (!reservedRead || mode.asked.why != VariantAsk::readBackOnly) return;
    // The read-back that took the design into this mode cannot have it:
    // the message names the first equation that reads the output.
    const MessageLine at(mode.asked.line);
    errSetPin(mode.asked.pin);
    errReport(vbCodeReadBackMode, mode.asked.name.c_str());
    errSetPin(-1);
}
