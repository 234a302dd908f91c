// Pass B's device load and node map: pins and nodes tied to input records
// and cells, buried nodes numbered, relative node numbers resolved.
#include "nodemap.h"

#include <cstring>
#include <new>

#include "errors.h"
#include "items.h"
#include "mapping.h"
#include "modes.h"
#include "reader/messages.h"
#include "pass.h"

namespace {

// Error code that nmapBuried reports when a relative node index lies past the device's node count.
constexpr int codeNodeIndex = 1026;
// The low 12 bits of such a pin are the index: pin 0x1003 is node 3 of the block.
constexpr int relativeNode = 0x1000;  // pins from here are node indexes relative to the node block

// Pairs a node symbol (type 9) with the buried symbol (type 10) of the same relative index,
// whichever comes first; entries are indexes into ctx.symbols and -1 means unclaimed.
struct NodeMapState {
    std::vector<int> nodeOwner;  // relative index -> the node symbol that claimed it
    std::vector<int> nodeSlot;   // relative index -> the buried node given it
};
// Lives across sections until nmapReset; nmapBuild resizes and refills both vectors for each
// section.
NodeMapState nm;

// In mode one a miss answers 0, so callers that test a result with > 0 treat record 0 as absent
// too.
int notFound() { return secModeOne() ? 0 : -1; }

const DeviceRecord& dev() { return secDevice().dev(); }

// Pointer difference; s must be an element of ctx.symbols or the index is meaningless.
int indexOf(const ExpandContext& ctx, const SymbolEntry& s) { return static_cast<int>(&s - ctx.symbols.data()); }

// Linear scan used by nmapBuried to skip numbers some symbol already holds.
bool anyHasPin(const ExpandContext& ctx, int pin) {
    for (int i = 0; i < ctx.nsym; ++i)
        if (ctx.symbols[i].pin == pin) return true;
    return false;
}

// The extension code of a symbol; error 11 when it is unknown.
bool extCode(SymbolEntry& s) {
    const int code = nmapExtCode(s.ext, secDevice());
    s.extcode = static_cast<uint16_t>(code);
    // nmapExtCode gives -1 for an unknown extension, which as uint16_t is 0xFFFF, so bit 15 marks
    // the failure while the code is still stored.
    if (s.extcode & 0x8000) {
        modeReportSymbol(vbCodeUnknownExt, s, false);
        return false;
    }
    return true;
}

// The output-enable test of the g20xv10's cells.
bool enableTest(const ExpandContext& ctx, int pin, int code) {
    // Code 1 passes when no symbol on the pin carries OE; any other code passes when one carries
    // OEMUX.
    if (code == 1) return !nmapPinHasExt(ctx, pin, "OE", "oe");
    return nmapPinHasExt(ctx, pin, "OEMUX", "oemux");
}

// Clears the polarity flag for cells of polarity 4 or 5, and in mode one for the listed extension
// codes as well.
void adjustDpol(SymbolEntry& s) {
    const CellRecord* c = secCell(s.lcell);
    if (c && (c->pol == 4 || c->pol == 5)) s.flags &= ~tfDpol;
    if (secModeOne()) {
        switch (s.extcode) {
        case 2: case 3: case 5: case 6: case 7: case 42: case 43: case 44: case 67: s.flags &= ~tfDpol; break;
        default: break;
        }
    }
}

}  // namespace

void nmapReset() { nm = NodeMapState{}; }

bool nmapPinHasExt(const ExpandContext& ctx, int pin, const char* ext1, const char* ext2) {
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& e = ctx.symbols[i];
        if (e.pin == pin && (std::strcmp(e.ext, ext1) == 0 || (ext2 && std::strcmp(e.ext, ext2) == 0))) return true;
    }
    return false;
}

bool nmapNameHasExt(const ExpandContext& ctx, const char* name, const char* ext1, const char* ext2) {
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& e = ctx.symbols[i];
        if (std::strcmp(e.name, name) == 0 &&
            (std::strcmp(e.ext, ext1) == 0 || (ext2 && std::strcmp(e.ext, ext2) == 0)))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- searches

int libFindInputEx(int pin, int code, int flag) {
    // Two passes: first pin, code and select key must all match; the second drops the key, so flag
    // 1 with only a key-0 record still finds that record.
    const auto& t = dev().inputs;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].pin == pin && t[i].ctype == code && t[i].selkey == flag) return static_cast<int>(i);
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].pin == pin && t[i].ctype == code) return static_cast<int>(i);
    return notFound();
}

int libFindInput(int pin, int code) {
    const auto& t = dev().inputs;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].pin == pin && t[i].selkey == code) return static_cast<int>(i);
    return notFound();
}

int libFindCellByPinType(int pin, int code) {
    const auto& t = dev().cells;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].pin == pin && t[i].type == code) return static_cast<int>(i);
    return notFound();
}

int libFindCellByPinTypePol1(int pin, int code) {
    const auto& t = dev().cells;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].pin == pin && t[i].type == code && t[i].pol == 1) return static_cast<int>(i);
    // Unlike the other searches, a miss is -1 even in mode one.
    return -1;
}

int libFindCellByCidType(int type, int cid) {
    const auto& t = dev().cells;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].cid == cid && t[i].type == type) return static_cast<int>(i);
    return notFound();
}

const ExtensionRecord* libExtensionByCode(int code) { return dev().findExtension(code); }

// An unknown cell leaves type, pin and owner at their defaults; group is 0xFFFF in every case.
ConnectionProbe libCellProbe(int cell, int key) {
    ConnectionProbe p;
    if (const CellRecord* c = secCell(cell)) {
        p.type = c->type;
        p.pin = c->pin;
        p.owner = c->cid;
    }
    p.key = key;
    p.group = 0xFFFF;
    return p;
}

// ---------------------------------------------------------------- device

void nmapLoadDevice(ExpandContext& ctx, DeviceState& device, const std::string& name) {
    LibraryContext& lib = device.lib;
    // Cleared before the lookup so no record of an earlier device survives a new load.
    lib.device = DeviceRecord{};
    lib.loaded = false;
    if (!libFindDevice(name.c_str(), lib)) errFatal(vbCodeNoDevice, name.c_str());
    if (!libReadDevice(lib)) errFatal(vbCodeBadLibrary, name.c_str());
    const GeneralRecord& g = device.general();
    if (g.devrev == 0) errFatal(vbCodeNotSupported, name.c_str());
    if (g.arch == 8 || g.arch == 9) {
        // A static array gives passSetArg writable text that outlives this call.
        static char one[] = "1";
        passSetArg(argModeFlag, one);
    }
    // Pins number 1..npins, nodes follow; with 24 pins and 10 nodes pinLimit is 35, so nmapBuild
    // accepts pins up to 34.
    device.nodeCount = g.nbregs + g.nbcas + g.nbcoms + g.nbins;
    device.pinLimit = g.npins + device.nodeCount + 1;
}

int nmapExtCode(char* ext, const DeviceState& device) {
    // Empty or blank extension means none and is left untouched; otherwise the text is lower-cased
    // in the symbol itself, which is why later exact searches pass both spellings.
    if (ext[0] == '\0' || ext[0] == ' ') return 0;
    for (char* p = ext; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    const int code = device.dev().extensionCode(ext);
    if (code >= 0) return code;
    // On architecture 9 an unknown extension counts as none rather than failing.
    return device.general().arch == 9 ? 0 : -1;
}

// ---------------------------------------------------------------- node map

const VariantRecord* nmapBuild(ExpandContext& ctx, DeviceState& device) {
    const GeneralRecord& g = device.general();
    // Numbering cursors that nmapBuried advances: extension-13 buried nodes start after the
    // registers, the others right after the pins.
    device.firstBuried13 = g.nbregs + g.npins + 1;
    device.firstNode = g.npins + 1;
    mapResetCounts();
    ctx.items.clear();
    ctx.itemCount = 0;
    try {
        // nodeCount + 1 entries so that every index 0..nodeCount accepted by the range checks has
        // a slot.
        nm.nodeOwner.assign(device.nodeCount + 1, -1);
        nm.nodeSlot.assign(device.nodeCount + 1, -1);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("node map");
    }
    for (int i = 0; i < ctx.nsym; ++i) {
        SymbolEntry& s = ctx.symbols[i];
        // Pins (types 2 and 5) must fall below pinLimit; nodes and buried nodes go through the
        // relative-number pairing; every other symbol gets no input, cell or product-term record.
        switch (s.type) {
        case 2:
        case 5:
            if (s.pin >= device.pinLimit) {
                errReportSymbolPin(vbCodeInvalidUsage, s);
                errFatal(-1, nullptr);
            }
            nmapPin(ctx, s);
            break;
        case 9: nmapNode(ctx, s); break;
        case 10: nmapBuried(ctx, s); break;
        default: s.lin = s.lcell = s.lptcell = -1; break;
        }
        // A node whose buried partner never appeared still has a relative number here; it is
        // cleared to 0 before the kinds are counted.
        if (s.pin >= relativeNode) s.pin = 0;
        mapCountKinds(s);
    }
    mapCountUnwritten(ctx);
    modeCheckDrivenPins(ctx);
    // A pin or node read through the input record of one of its extensions.
    for (int i = 0; i < ctx.nsym; ++i) {
        SymbolEntry& s = ctx.symbols[i];
        if (s.type == 2 || s.type == 9) {
            // Later entries with the same name are the symbol's extensions; when the pin has an
            // input record for one, the last such match becomes lin, and record 0 is never taken.
            for (int j = i + 1; j < ctx.nsym; ++j) {
                const SymbolEntry& e = ctx.symbols[j];
                if (std::strcmp(e.name, s.name) != 0) continue;
                const int r = libFindInput(s.pin, e.extcode & 0xFF);
                if (r > 0) s.lin = static_cast<int16_t>(r);
            }
        }
        mapCheckUsage(ctx, s);
    }
    modeCheckOneUse(ctx);
    modeCheckReservedPins(ctx);
    // All usage errors are collected first, then the section stops before the flip-flop checks.
    if (errCount() != 0) errFatal(-1, nullptr);
    mapCheckFlipFlops(ctx);
    // Items are created only when no variant is needed; a chosen variant returns first.
    if (const VariantRecord* v = mapChooseVariant()) return v;
    itmCreate(ctx);
    return nullptr;
}

void nmapPin(ExpandContext& ctx, SymbolEntry& s) {
    // An unknown extension is reported, but the cell search still runs with the stored code.
    extCode(s);
    nmapFindCell(ctx, s);
}

void nmapNode(ExpandContext& ctx, SymbolEntry& s) {
    // Unlike a pin, a node with an unknown extension is not mapped further.
    if (!extCode(s)) return;
    if (s.pin < relativeNode) {
        nmapFindCell(ctx, s);
        return;
    }
    const int index = s.pin & 0xFFF;
    // Out of range, or a second node symbol on an index already claimed, is an error.
    if (index > secDevice().nodeCount || nm.nodeOwner[index] >= 0) {
        errReportSymbol(vbCodeNoNode, s);
        return;
    }
    // Buried node not seen yet: remember the owner, and nmapBuried will give it its number and
    // cell later.
    if (nm.nodeSlot[index] < 0) {
        nm.nodeOwner[index] = indexOf(ctx, s);  // placed with its buried node
        return;
    }
    s.pin = ctx.symbols[nm.nodeSlot[index]].pin;
    nmapFindCell(ctx, s);
}

void nmapBuried(ExpandContext& ctx, SymbolEntry& s) {
    DeviceState& device = secDevice();
    extCode(s);
    if (s.pin < relativeNode) {
        nmapFindCell(ctx, s);
        return;
    }
    const int index = s.pin & 0xFFF;
    if (index > device.nodeCount) {
        errReport(codeNodeIndex, nullptr);
        return;
    }
    int n;
    // A second buried symbol on the same index shares the number the first one got.
    if (nm.nodeSlot[index] >= 0) {
        n = ctx.symbols[nm.nodeSlot[index]].pin;
    } else {
        // Example: 24 pins, nbcas 0, index 3 gives 25 + 3 = 28; if a symbol already holds 28 the
        // loop moves on to 29.
        if (s.extcode == 13)
            n = device.firstBuried13++;
        else if (device.general().nbcas != 0)
            n = device.firstNode++;
        else
            n = device.firstNode + index;
        while (anyHasPin(ctx, n)) ++n;
    }
    s.pin = static_cast<uint16_t>(n);
    // Recorded so that a later node or buried symbol on this index takes the same number.
    nm.nodeSlot[index] = indexOf(ctx, s);
    nmapFindCell(ctx, s);
    // A node that claimed this index earlier is moved to the number and its cell is searched
    // again.
    if (nm.nodeOwner[index] >= 0) {
        SymbolEntry& node = ctx.symbols[nm.nodeOwner[index]];
        if (node.pin != n) {
            node.pin = static_cast<uint16_t>(n);
            nmapFindCell(ctx, node);
        }
    }
}

void nmapFindCell(ExpandContext& ctx, SymbolEntry& s) {
    const int code = s.extcode & 0xFF;
    // The select flag is 1 when some symbol on the pin has extension "d", steering
    // libFindInputEx's first pass.
    const int d = nmapPinHasExt(ctx, s.pin, "d", nullptr) ? 1 : 0;
    s.lin = static_cast<int16_t>(libFindInputEx(s.pin, code, d));
    s.lcell = static_cast<int16_t>(libFindCellByPinType(s.pin, code));
    // Only a found cell (> 0) of kind 4 whose name also carries a dq extension is redirected.
    if (const CellRecord* c = secCell(s.lcell); c && s.lcell > 0 && c->ckind == 4 &&
                                                nmapNameHasExt(ctx, s.name, "dq", "DQ")) {
        // The register's own cell lies a fixed step after the one of its pin.
        const int moved = s.lcell + c->link;
        s.lcell = static_cast<int16_t>(secCell(moved) ? moved : -1);
    }
    if (const CellRecord* c = secCell(s.lcell)) {
        // The product-term cell is the type-14 cell that shares the found cell's cid.
        s.lptcell = static_cast<int16_t>(libFindCellByCidType(14, c->cid));
        // On g20xv10 devices a cell with nonzero prim that passes the enable test takes the next
        // product-term cell and the polarity-1 cell of its pin, which may be -1.
        if (secDevice().name.compare(0, 7, "g20xv10") == 0 && c->prim != 0 && enableTest(ctx, c->pin, s.extcode)) {
            s.lptcell = static_cast<int16_t>(s.lptcell + 1);
            s.lcell = static_cast<int16_t>(libFindCellByPinTypePol1(c->pin, code));
        }
        // Polarity is adjusted only when a product-term cell was found.
        if (s.lptcell >= 0) adjustDpol(s);
    }
    // A symbol with neither an input record nor a cell cannot be used and stops the section.
    if (s.lin < 0 && s.lcell < 0) {
        modeReportSymbol(vbCodeInvalidUsage, s, true);
        errFatal(-1, nullptr);
    }
}
