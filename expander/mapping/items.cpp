// Derived items of pass B: found through the connections of each deriving
// cell, checked against the design's own equations, and given their frames.
#include "items.h"

#include <cstring>
#include <new>

#include "emit.h"
#include "errors.h"
#include "mapping.h"
#include "reader/messages.h"
#include "nodemap.h"

namespace {

constexpr int codeTooManyItems = 1003;
constexpr int codeNoTermCell = 1004;
constexpr int codeNoItemTermCell = 1006;
constexpr int codeNoExtension = 1007;
constexpr int deriveKey = 1;

struct ItemState {
    int itemLimit = 0;
    // Indexed by dkind - 4: the first item of each bank kind fixes its cell type, and later items
    // must match it.
    int bankKind[4] = {-1, -1, -1, -1};  // kinds 4 to 7: the cell type the first item fixed
};
ItemState is;

}  // namespace

void itmReset() { is = ItemState{}; }

void itmCreate(ExpandContext& ctx) {
    const DeviceState& device = secDevice();
    // The vector holds one entry more than the limit, since itmAdd fills a slot before deciding
    // whether to count it.
    is.itemLimit = device.general().ndflts + 1;
    try {
        ctx.items.assign(size_t(is.itemLimit) + 1, SymbolEntry{});
    } catch (const std::bad_alloc&) {
        errOutOfMemory("symbol table");
    }
    ctx.itemCount = 0;
    // On ep1800 only assigned symbols derive items; elsewhere an assigned or a read symbol does.
    const bool ep1800 = device.name == "ep1800";
    for (int i = 0; i < ctx.nsym; ++i) {
        const SymbolEntry& s = ctx.symbols[i];
        const CellRecord* c = secCell(s.lcell);
        if (!c || c->derive == 0) continue;
        const bool assigned = s.flags & tfLhsv, used = s.flags & tfRhsv;
        if (ep1800 ? !assigned : !(assigned || used)) continue;
        // A symbol that is only read does not derive items on a pin that mapCheckUsage already
        // marked as assigned, so that check must run first.
        if (!assigned && mapMaps().assignedPin.test(s.pin)) continue;
        ConnectionProbe probe = libCellProbe(s.lcell, deriveKey);
        while (libFindConnection(device.dev(), probe) >= 0) {
            // Each connection of the cell under the derive key is scanned again from its first
            // peer, and each peer gives one call of itmAdd.
            probe.lastPeer = -1;
            while (libFindConnectionPeerByKey(device.dev(), probe) >= 0) itmAdd(ctx, s, probe);
        }
    }
}

void itmAdd(ExpandContext& ctx, const SymbolEntry& s, const ConnectionProbe& probe) {
    if (ctx.itemCount >= is.itemLimit) {
        errReport(codeTooManyItems, nullptr);
        return;
    }
    if (s.lptcell == -1) {
        errReport(codeNoTermCell, nullptr);
        return;
    }
    // A symbol at DeMorgan level 2 derives no item.
    if (s.demorg == 2) return;
    const DeviceRecord& dev = secDevice().dev();
    const ConnectionRecord& peer = dev.connections[probe.lastPeer];
    int b = -1;
    // A peer of type 19 on pin 0 derives from the source's own cell; otherwise the item's cell is
    // the deriving cell (dkind nonzero) with the peer's cid, pin and type.
    if (peer.type == 19 && peer.pin == 0) {
        b = s.lcell;
    } else {
        for (size_t i = 0; i < dev.cells.size(); ++i) {
            const CellRecord& c = dev.cells[i];
            if (c.dkind != 0 && c.cid == peer.owner && c.pin == peer.pin && c.type == peer.type) {
                b = static_cast<int>(i);
                break;
            }
        }
    }
    const CellRecord* cell = secCell(b);
    if (!cell) return;
    SymbolEntry& item = ctx.items[ctx.itemCount];
    item = SymbolEntry{};
    // The name is cut to fit the field.
    std::memcpy(item.name, s.name, strnlen(s.name, sizeof item.name - 1));  // the rest stays 0
    item.pin = s.pin;
    item.type = 8;
    item.flags = s.flags & tfLhsv;
    // The item's column: nsym plus its index, the same column itmFrames gives its frame.
    item.ord = static_cast<uint16_t>(ctx.nsym + ctx.itemCount);
    item.lin = -1;
    item.lcell = static_cast<int16_t>(b);
    item.extcode = cell->type;
    item.lptcell = static_cast<int16_t>(libFindCellByCidType(14, cell->cid));
    if (item.lptcell < 0) {
        errReportSymbol(codeNoItemTermCell, s);
        return;
    }
    if (cell->type != 0) {
        const ExtensionRecord* e = libExtensionByCode(cell->type);
        if (!e) {
            errReportSymbol(codeNoExtension, s);
            return;
        }
        std::strncpy(item.ext, e->name.c_str(), sizeof item.ext - 1);
    }
    // An output enable is skipped when the design names an oemux extension for the same name.
    if (std::strcmp(item.ext, "oe") == 0 && nmapNameHasExt(ctx, item.name, "oemux", nullptr)) return;
    bool add = false;
    switch (cell->dkind) {
    case 1:
    case 2:
        // dkind 1 and 2 are added only when no design symbol already has a cell on the same pin,
        // of the same type and fuse. For ckind 1 there must also be none in the same cell.
        add = mapFindSamePinCell(ctx, item) == -1 && (cell->ckind != 1 || mapFindSameCell(ctx, item) == -1);
        break;
    case 3:
        if (mapFindSamePinCell(ctx, item) == -1) errWarnSymbol(vbCodeNoExpression, item);
        break;
    case 4:
    case 5:
    case 6:
    case 7: {
        // Bank kinds 4 to 7 are never added; they only check that the bank's cell types agree.
        int& kind = is.bankKind[cell->dkind - 4];
        if (kind == -1)
            kind = cell->type;
        else if (kind != cell->type)
            errReportSymbol(vbCodeBankMix, item);
        break;
    }
    case 8:
        if (!mapMaps().cellUsed.test(b)) errReportSymbol(vbCodeNoExpression, item);
        break;
    case 9: {
        const CellRecord* own = secCell(s.lcell);
        const bool used = mapMaps().cellUsed.test(b);
        // When the source's cell is not type 21, a used target cell is an error and an unused one
        // is claimed in sharedCell, which gives the item a true row in frmDerivedTerms. Type 21
        // adds the item only when the cell is unused.
        if (own && own->type != 21) {
            if (used) {
                errReportSymbol(vbCodeNoExprAllowed, item);
            } else {
                mapMaps().sharedCell.set(b);
                add = true;
            }
        } else {
            add = !used;
        }
        break;
    }
    default: add = true; break;
    }
    // A rejected item stays in slot itemCount, and the next item overwrites it.
    if (add) ++ctx.itemCount;
}

void itmFrames(ExpandContext& ctx) {
    // Items have no tree. polarityChoice is cleared so that mapPolarity, with no NOT at the root,
    // sets it anew for each item.
    ctx.root = nullptr;
    for (int k = 0; k < ctx.itemCount; ++k) {
        ctx.target = &ctx.items[k];
        ctx.column = ctx.nsym + k;
        ctx.polarityChoice = 0;
        mapPolarity(ctx, false);
        emitFrame(ctx);
    }
}
