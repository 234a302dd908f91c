// The programming of a section's fuse map from its OR-term chains: row by
// row through the product-term cells, with the family routing where a
// family has its own (the xl78c800's buried rows, the v5000 quadrants, the
// ep312/ep324 groups, the max5 expanders, the v2500b steering and the
// PROM-decoded outputs).
#include "program.h"

#include <algorithm>
#include <string>

#include "errors.h"
#include "road/expanders.h"
#include "road/jedec.h"
#include "road/messages.h"
#include "road/orterms.h"
#include "road/pinbind.h"
#include "routing.h"
#include "v5000.h"
#include "xl78c800.h"

namespace {

FuseState& fuse() { return fuseBuildState(); }

constexpr uint8_t ctypePin = '%';      // input read through its own output cell
constexpr uint8_t ctypeInternal = '&'; // internal feedback
constexpr uint8_t ckindNotProgrammed = 3;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

const CellRecord* cellAt(const DeviceRecord& d, int index) {
    return index > 0 && size_t(index) < d.cells.size() ? &d.cells[size_t(index)] : nullptr;
}

// A column of a row from the device record; outside the row is fatal 1028.
int column(int col, int width) {
    if (col >= width) errFatal(1028, std::to_string(col).c_str());
    return col;
}

// The polarity classes that are the same configuration with the other sense.
int otherPol(int pol) {
    switch (pol) {
    case 1: return 6;
    case 6: return 1;
    case 2: return 7;
    case 7: return 2;
    default: return pol;
    }
}

// The cell beside the symbol's cell for an input of ctype '$', '"' or '#':
// same cid, pin and pol (or the pol of the other sense) and the given type.
const CellRecord* companionCell(const DeviceRecord& d, const CellRecord& cell, int type) {
    for (int pol : {int(cell.pol), otherPol(cell.pol)})
        for (const CellRecord& c : d.cells)
            if (c.cid == cell.cid && c.pin == cell.pin && c.pol == pol && c.type == type) return &c;
    return nullptr;
}


constexpr uint8_t ckindPromDecoded = 255;

void blowRange(uint32_t first, int count) {
    for (int i = 0; i < count; ++i) fuseSet(first + uint32_t(i), 1);
}

// Whether terms of the frame that are not deleted follow term t.
bool termsAfter(const FrameRecord& f, int t) {
    for (int k = t + 1; k < f.count(); ++k)
        if (!(f.kind(size_t(k)) & ptTermDeleted)) return true;
    return false;
}

// A row of a PROM-decoded output goes to the PROM map, column by column.
void promWriteRow(const uint8_t* image, uint32_t row, int width) {
    for (int i = 0; i < width; ++i) promSet(int(row) + i, image[i]);
}

struct ChainContext {
    LibraryContext* lib;
    SectionContext* sec;
};

// One max5 expander term: programmed into the row the pool gives.
void programExpanderTerm(void* context, FrameRecord& frame, int term, uint32_t row) {
    auto* c = static_cast<ChainContext*>(context);
    fuse().cursor.row = row;
    fuseProgramTerm(*c->lib, *c->sec, frame.term(size_t(term)), 0, frame.owner);
    fuseProgramOwners(*c->lib, *c->sec, frame.term(size_t(term)));
}

}  // namespace

bool fuseBuild(SectionContext& sec, LibraryContext& lib) {
    const DeviceRecord& d = lib.device;
    if (d.general.arch == 8 || d.general.arch == 9 || vcModeOne()) return false;
    if (sec.fuseMapBuilt) return fuse().built;
    sec.fuseMapBuilt = true;
    fuse().built = false;
    fuseInit(d, std::span<const SymbolEntry>(sec.entries.data(), size_t(sec.symbolCount())),
             jedHeaderText(sec.texts, 1), sec.isProm);
    // The xl78c800's buried cells take their rows before any output's term
    // looks for a free one.
    std::vector<bool> programmed(sec.orTable.size(), false);
    if (sec.family.xl78c800)
        for (size_t k = 0; k < sec.orTable.size(); ++k)
            if (xlBuriedEntry(lib, sec, sec.orTable[k])) {
                fuseProgramEntry(lib, sec, sec.orTable[k]);
                programmed[k] = true;
            }
    if (sec.family.ep1800) pinCheckAllLocalFeedback(lib, sec);
    if (sec.family.v5000) v5kRoute(lib, sec);
    for (size_t k = 0; k < sec.orTable.size(); ++k) {
        if (programmed[k]) continue;
        const OrTermEntry& e = sec.orTable[k];
        // A PROM-decoded output: its terms go to a clear PROM map, which is
        // then decoded into the output's fuses.
        const SymbolEntry* s = e.symbol >= 0 && e.symbol < sec.symbolCount() ? &sec.entries[size_t(e.symbol)] : nullptr;
        const CellRecord* pt = s && s->lptcell >= 0 ? cellAt(d, s->lptcell) : nullptr;
        const bool decode = sec.isProm && pt && pt->ckind == ckindPromDecoded;
        if (decode) {
            fuse().prom.assign(fuse().prom.size(), '0');
            fuse().promMode = true;
        }
        if (!sec.family.v5000 && s && s->lptcell >= 0 && e.count >= 1) fuseProgramEntry(lib, sec, e);
        if (decode) {
            promDecode(pt->ofuse);
            fuse().promMode = false;
        }
    }
    fuseInputConfig(lib, sec);
    if (sec.family.v2500b) rtV2500b(sec, lib);
    fusePatch();
    fuse().built = true;
    return true;
}

void fuseProgramEntry(LibraryContext& lib, SectionContext& sec, const OrTermEntry& entry) {
    const DeviceRecord& d = lib.device;
    const GeneralRecord& g = d.general;
    const SymbolEntry& sym = sec.entries[size_t(entry.symbol)];
    const CellRecord* pt = cellAt(d, sym.lptcell);
    if (!pt || pt->jwidth == 0) return;
    FuseCursor& c = fuse().cursor;
    c = FuseCursor{};
    const int x = pt->xorterms;
    c.andCols = pt->jwidth;
    c.orCols = pt->orcols;
    c.row = pt->ajnum;
    c.second = sec.isProm ? pt->ajnum : uint32_t(c.andCols + c.orCols) * uint32_t(x) + pt->ajnum;
    if (sec.family.xl78c800) {
        // an output row of column connections, none made yet
        blowRange(pt->ajnum, c.andCols);
        c.base = pt->ajnum;
    }
    switch (g.arch) {
    case 0: c.width = c.andCols; break;
    case 1:
    case 2:
        c.width = c.andCols;
        c.orPtr = pt->ofuse;
        break;
    default: c.width = c.andCols + c.orCols; break;
    }

    ChainContext chain{&lib, &sec};
    const CellRecord* outCell = cellAt(d, sym.lcell);
    const bool routed = sec.family.ep3xx && outCell && outCell->prim != 0;
    for (FrameRecord* f = entry.first; f; f = f->next) {
        fuseCellConfig(lib, sec, f->owner);
        if (f->count() == 0) continue;
        int alternate = 0;
        if (pt->ckind == ckindNotProgrammed) {
            if (!startsWith(sec.part, "f502")) {
                // counted, not programmed: every term, so that a frame of
                // several terms agrees with the chain's count
                for (int t = 0; t < f->count(); ++t)
                    if (!(f->kind(size_t(t)) & ptTermDeleted)) ++c.terms;
                continue;
            }
            alternate = 1;
        }
        if (x > 0 && ptFirstGroupEnd(*f) > x) c.row = c.second;
        const bool grouped = routed && rtGroupStart(outCell->pin, &c.row);
        if (sec.family.max5 && entry.count >= 4) {
            xpProgramChain(sec, g, *f, &c.row, c.width, &c.terms, programExpanderTerm, &chain, blowRange);
            continue;
        }
        for (int t = 0; t < f->count(); ++t) {
            const uint16_t kind = f->kind(size_t(t));
            if (!(kind & ptTermDeleted)) {
                ++c.terms;
                if (sec.family.xl78c800)
                    xlProgramTerm(lib, sec, *f, t, alternate);
                else
                    fuseProgramTerm(lib, sec, f->term(size_t(t)), alternate, f->owner);
                fuseProgramOwners(lib, sec, f->term(size_t(t)));
                c.row += uint32_t(c.width);
                c.orPtr += uint32_t(c.orCols);
                if (grouped) rtGroupTerm(&c.row, termsAfter(*f, t));
            }
            if ((kind & ptTermGroupEnd) && !sec.isProm) c.row = c.second;
        }
        rtGroupEnd();
    }
    if (uint32_t(c.terms) != entry.count) errFatal(1006, "");

    // Option d on arch 3: the rows the chain left unused are all 1.
    if (c.orCols > 0 && vcOptions.has(opt::dFlag) && g.arch == 3) {
        for (uint32_t r = entry.count; r < pt->ptmax; ++r, c.row += uint32_t(c.width))
            for (int i = 0; i < c.width; ++i) fuseSet(c.row + uint32_t(i), 1);
    }
}

const CellRecord* fuseCellAt(const DeviceRecord& d, int index) { return cellAt(d, index); }
int fuseColumn(int col, int width) { return column(col, width); }

const InputRecord* fuseLiteralInput(LibraryContext& lib, SectionContext& sec, int column, int alternate, int* invert) {
    const DeviceRecord& d = lib.device;
    const SymbolEntry& s = sec.entries[size_t(column)];
    const CellRecord* cell = cellAt(d, s.lcell);
    *invert = (s.flags & tfDpol) ? 1 : 0;
    if (cell && cell->fbcp) *invert ^= 1;
    if (s.lin < 0 || size_t(s.lin) >= d.inputs.size()) {
        vcReportSymbol(1008, s);
        return nullptr;
    }
    const InputRecord* in = &d.inputs[size_t(s.lin)];
    if (alternate)
        for (const InputRecord& r : d.inputs)
            if (r.pin == in->pin) in = &r;
    switch (in->ctype) {
    case ctypePin:
        if (cell && cell->fbcp) *invert ^= 1;
        if (sec.family.max5) xpRelease(sec, in->pin);
        break;
    case ctypeInternal:
        if (d.general.intpol == 1) *invert = 0;
        break;
    case '$':
    case '"':
    case '#':
        if (cell) {
            const int type = in->ctype == '$' ? 27 : in->ctype == '"' ? 1 : 28;
            const CellRecord* other = companionCell(d, *cell, type);
            if (other && other->fbcp) *invert ^= 1;
        }
        break;
    case 0:
        if (sec.family.max5 && in->itype == 7) xpRelease(sec, in->pin);
        break;
    default: break;
    }
    return in;
}

void fuseProgramTerm(LibraryContext& lib, SectionContext& sec, FrameTerm& term, int alternate, int owner) {
    const DeviceRecord& d = lib.device;
    FuseCursor& c = fuse().cursor;
    const int width = c.width;
    if (width > fuseMaxRowWidth) errFatal(1025, "");
    if (c.row >= fuse().nfuses) return;
    uint8_t image[fuseMaxRowWidth];
    for (int i = 0; i < width; ++i) image[i] = 1;

    const bool has0 = term.test(TermVector::dat, tfColFalse), has1 = term.test(TermVector::dat, tfColTrue);
    if (has0 || has1) {
        // always false: every column connected; always true: none (a
        // PROM-decoded output: every address)
        if ((has0 && term.test(TermVector::pol, tfColFalse)) || (has1 && !term.test(TermVector::pol, tfColTrue)))
            for (int i = 0; i < width; ++i) image[i] = 0;
        if (fuse().promMode)
            promWriteRow(image, c.row, width);
        else
            fuseProgramRow(lib, sec, image, c.row, width, owner);
        return;
    }

    const int nsym = sec.symbolCount();
    bool noRow = false;
    term.forEach(TermVector::dat, nsym, [&](int i) {
        const CellRecord* cell = cellAt(d, sec.entries[size_t(i)].lcell);
        int invert = 0;
        const InputRecord* in = fuseLiteralInput(lib, sec, i, alternate, &invert);
        if (!in) return true;
        // A PROM's input outside the row ends the term: it takes no row.
        if (sec.isProm && (in->tcol >= width || in->ccol >= width)) {
            noRow = true;
            return false;
        }
        if (cell && cell->type == 13) {
            image[column(in->tcol, width)] = 0;
            return true;
        }
        const bool effective = term.test(TermVector::pol, unsigned(i)) != bool(invert);
        const int t = column(in->tcol, width), f = column(in->ccol, width);
        image[t] = effective ? 0 : 1;
        image[f] = effective ? 1 : 0;
        term.set(TermVector::pol, unsigned(i), effective);
        return true;
    });
    if (noRow) {
        c.row -= uint32_t(width);
        return;
    }

    if (fuse().promMode) {
        promWriteRow(image, c.row, width);
        return;
    }
    fuseProgramRow(lib, sec, image, c.row, width, owner);
}

void fuseProgramRow(const LibraryContext& lib, SectionContext& sec, const uint8_t* image, uint32_t row, int width,
                    int owner) {
    // Two owners of one row must ask for the same connections, whatever
    // their terms; on arch 3 a row also holds the OR connections that each
    // owner adds after its term, so a second owner's term is no conflict.
    const bool differs = fuseWriteTermRow(image, row, width);
    if (differs && !vcModeOne() && lib.device.general.arch != 3 && owner >= 0 && owner < sec.symbolCount())
        vcReportSymbol(vcmsg::conflictingUse, sec.entries[size_t(owner)]);
}

void fuseProgramOwners(LibraryContext& lib, SectionContext& sec, const FrameTerm& term) {
    const DeviceRecord& d = lib.device;
    const int arch = d.general.arch;
    if (arch == 0) return;
    FuseCursor& c = fuse().cursor;
    uint32_t base = 0;
    if (arch == 1 || arch == 2) {
        blowRange(c.orPtr, c.orCols);
        base = c.orPtr;
    } else if (arch == 3 || arch == 7 || arch == 8) {
        blowRange(c.row + uint32_t(c.andCols), c.orCols);
        base = c.row;
    }
    term.forEach(TermVector::var, sec.symbolCount(), [&](int i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        const CellRecord* pt = s.lptcell >= 0 ? cellAt(d, s.lptcell) : nullptr;
        if (s.lptcell < 0) {
            vcReportSymbol(1009, s);
            return;
        }
        const CellRecord* cell = cellAt(d, s.lcell);
        if (pt && pt->orcols != 0 && cell) fuseSet(cell->ofuse + base, 0);
    });
}

void fuseCellConfig(LibraryContext& lib, SectionContext& sec, int owner) {
    if (owner < 0 || owner >= sec.symbolCount()) return;
    const SymbolEntry& s = sec.entries[size_t(owner)];
    if (s.lcell < 0) {
        vcReportSymbol(1007, s);
        return;
    }
    const CellRecord* cell = cellAt(lib.device, s.lcell);
    if (!cell) return;
    if (cell->jwidth != 0) {
        if (cell->cfgval < 256)
            fuseSetBits(cell->ajnum, cell->cfgval, cell->jwidth);
        else
            fuseSetBitsGap(cell->ajnum, cell->cfgval, cell->jwidth);
    }
    if (cell->cfgcnt2 != 0) fuseSetBits(cell->cfgfuse2, cell->cfgval2, cell->cfgcnt2);
    if (cell->cbcnt != 0) rtConnectionBits(lib, sec, cell->cbfuse, owner, cell->cbcnt);
}

void fuseInputConfig(LibraryContext& lib, SectionContext& sec) {
    const DeviceRecord& d = lib.device;
    if (d.general.arch == 1) return;
    const int nsym = sec.symbolCount();
    for (int i = nsym - 1; i >= 0; --i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        if (s.lin < 0 || size_t(s.lin) >= d.inputs.size() || !(s.flags & tfRhsv)) continue;
        const InputRecord& in = d.inputs[size_t(s.lin)];
        if (in.cfgcnt == 0) continue;
        uint32_t value = in.cfgval;
        if (in.ctype == ctypePin && in.selkey == 255 && in.cfgcnt < 3) {
            bool registered = false;
            for (int k = 0; k < nsym; ++k)
                if (sec.entries[size_t(k)].pin == s.pin &&
                    (sec.entries[size_t(k)].extcode == 1 || sec.entries[size_t(k)].extcode == 22))
                    registered = true;
            if (!registered) value = value == 1 ? 0 : 1;
        }
        fuseSetBits(in.cfgfuse, value, in.cfgcnt);
    }
}
