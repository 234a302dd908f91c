// The xl78c800's product terms. An output's row is a set of column
// connections: a term of one literal connects the signal's own column, a
// longer term is built in the row of a free buried cell, whose feedback
// column the output then connects; a second output with the same term finds
// that row and connects the same column.
#include "xl78c800.h"

#include <algorithm>
#include <vector>

#include "errors.h"
#include "road/fusemap.h"
#include "program.h"
#include "road/messages.h"
#include "routing.h"

namespace {

constexpr uint8_t cellTypeShared = 13;  // its literal clears the true column only

// One literal of a term: the input it reads, its sense as the term gives it
// (before the pol bit becomes the effective sense).
struct Literal {
    const InputRecord* in;
    bool positive;
    bool sharedCell;
};

struct TermLiterals {
    int count = 0;  // literals of the term, with or without an input record
    std::vector<Literal> read;
};


TermLiterals readLiterals(LibraryContext& lib, SectionContext& sec, FrameTerm& term, int alternate) {
    TermLiterals t;
    term.forEach(TermVector::dat, sec.symbolCount(), [&](int i) {
        ++t.count;
        int invert = 0;
        const InputRecord* in = fuseLiteralInput(lib, sec, i, alternate, &invert);
        if (!in) return;
        const CellRecord* cell = fuseCellAt(lib.device, sec.entries[size_t(i)].lcell);
        const bool positive = term.test(TermVector::pol, unsigned(i));
        const bool shared = cell && cell->type == cellTypeShared;
        if (!shared) term.set(TermVector::pol, unsigned(i), positive != bool(invert));
        t.read.push_back(Literal{in, positive, shared});
    });
    return t;
}

// The row image of a term built in a row: a true literal leaves its true
// column and connects (0) its complement column, a complemented one the
// other way round.
void fillImage(const TermLiterals& t, uint8_t* image, int width) {
    std::fill(image, image + width, uint8_t(1));
    for (const Literal& l : t.read) {
        const int tc = fuseColumn(l.in->tcol, width);
        if (l.sharedCell) {
            image[tc] = 0;
            continue;
        }
        const int cc = fuseColumn(l.in->ccol, width);
        image[tc] = l.positive ? 1 : 0;
        image[cc] = l.positive ? 0 : 1;
    }
}

bool rowInMap(uint32_t row, int width) { return uint64_t(row) + uint64_t(width) <= fuseCount(); }

// A term of the constant columns only programs the current row: all 0 when
// it is never true, all 1 when it always is. True when the term was one.
bool constantTerm(LibraryContext& lib, SectionContext& sec, const FrameTerm& term, int owner) {
    const bool has0 = term.test(TermVector::dat, tfColFalse), has1 = term.test(TermVector::dat, tfColTrue);
    if (!has0 && !has1) return false;
    const FuseCursor& c = fuseState().cursor;
    if (!rowInMap(c.row, c.width)) return true;
    const bool never = (has0 && term.test(TermVector::pol, tfColFalse)) || (has1 && !term.test(TermVector::pol, tfColTrue));
    const std::vector<uint8_t> image(size_t(c.width), never ? 0 : 1);
    fuseProgramRow(lib, sec, image.data(), c.row, c.width, owner);
    return true;
}

}  // namespace

bool xlBuriedEntry(const LibraryContext& lib, const SectionContext& sec, const OrTermEntry& entry) {
    if (entry.symbol < 0 || entry.symbol >= sec.symbolCount() || entry.count < 1) return false;
    const SymbolEntry& s = sec.entries[size_t(entry.symbol)];
    const CellRecord* cell = fuseCellAt(lib.device, s.lcell);
    return s.lptcell >= 0 && cell && (cell->type == 64 || cell->type == 0) && cell->pin > lib.device.general.npins &&
           cell->prim != 0;
}

void xlProgramTerm(LibraryContext& lib, SectionContext& sec, FrameRecord& frame, int term, int alternate) {
    const SymbolEntry& owner = sec.entries[size_t(frame.owner)];
    const CellRecord* cell = fuseCellAt(lib.device, owner.lcell);
    FrameTerm& t = frame.term(size_t(term));
    if (frame.count() == 1 && cell && (cell->pol == 6 || cell->pol == 7)) {
        xlSingleTerm(lib, sec, t, alternate, frame.owner);
        return;
    }
    const uint32_t base = fuseState().cursor.base;
    const int col = xlTermColumn(lib, sec, t, alternate, frame.owner);
    if (col >= 0 && base < fuseCount()) rtSetFuse(uint32_t(col) + base, 0);
}

int xlTermColumn(LibraryContext& lib, SectionContext& sec, FrameTerm& term, int alternate, int owner) {
    const int width = fuseState().cursor.width;
    if (width > fuseMaxRowWidth) errFatal(1025, "");
    if (constantTerm(lib, sec, term, owner)) return -1;
    const TermLiterals t = readLiterals(lib, sec, term, alternate);
    if (t.count == 1) {
        if (t.read.empty()) return -1;
        const Literal& l = t.read.front();
        return l.positive || l.sharedCell ? l.in->tcol : l.in->ccol;
    }
    if (t.count == 0) return -1;
    uint8_t image[fuseMaxRowWidth];
    fillImage(t, image, width);
    const SymbolEntry& o = sec.entries[size_t(owner)];
    const CellRecord* cell = fuseCellAt(lib.device, o.lcell);
    const int col = xlPlaceRow(image, width, lib, cell ? cell->pin : 0);
    if (col < 0) vcReportSymbol(vcmsg::tooManyTerms, o);
    return col;
}

void xlSingleTerm(LibraryContext& lib, SectionContext& sec, FrameTerm& term, int alternate, int owner) {
    const DeviceRecord& d = lib.device;
    const FuseCursor& c = fuseState().cursor;
    if (c.width > fuseMaxRowWidth) errFatal(1025, "");
    const int lcell = sec.entries[size_t(owner)].lcell;
    const CellRecord* cell = fuseCellAt(d, lcell);
    const int partner = cell && cell->jwidth != 0 ? xlPartnerCell(d, lcell) : -1;
    if (partner >= 0 && d.cells[size_t(partner)].jwidth != 0) {
        // the term in the output's own row: the partner's polarity
        const CellRecord& p = d.cells[size_t(partner)];
        if (p.cfgval < 256)
            fuseSetBits(p.ajnum, p.cfgval, p.jwidth);
        else
            fuseSetBitsGap(p.ajnum, p.cfgval, p.jwidth);
    }
    if (constantTerm(lib, sec, term, owner)) return;
    const TermLiterals t = readLiterals(lib, sec, term, alternate);
    uint8_t image[fuseMaxRowWidth];
    fillImage(t, image, c.width);
    if (rowInMap(c.row, c.width)) fuseProgramRow(lib, sec, image, c.row, c.width, owner);
}

int xlPlaceRow(const uint8_t* image, int width, const LibraryContext& lib, int ownerPin) {
    const DeviceRecord& d = lib.device;
    uint8_t present[fuseMaxRowWidth];
    for (size_t k = 0; k < d.cells.size(); ++k) {
        const CellRecord& buried = d.cells[k];
        if (buried.pin <= d.general.npins || buried.type != 0 || buried.prim == 0 || buried.derive == 0 ||
            buried.pin == ownerPin)
            continue;
        for (size_t r = 0; r < d.cells.size(); ++r) {
            const CellRecord& row = d.cells[r];
            if (r == k || row.cid != buried.cid || !rowInMap(row.ajnum, width)) continue;
            // free: never written (a row of a term that is never true
            // also reads as the default)
            if (fuseReadRow(present, row.ajnum, width) && !fuseRowUsed(row.ajnum)) {
                fuseWriteRow(image, row.ajnum, width);
                return xlColumnOfPin(d, buried.pin);
            }
            if (std::equal(image, image + width, present)) return xlColumnOfPin(d, buried.pin);
        }
    }
    return -1;
}

int xlColumnOfPin(const DeviceRecord& device, int pin) {
    for (const InputRecord& in : device.inputs)
        if (in.pin == pin) return in.tcol;
    return -1;
}

int xlPartnerCell(const DeviceRecord& device, int cell) {
    if (cell < 0 || size_t(cell) >= device.cells.size()) return -1;
    const CellRecord& c = device.cells[size_t(cell)];
    for (size_t i = 0; i < device.cells.size(); ++i) {
        const CellRecord& p = device.cells[i];
        if (p.cid == c.cid && p.pin == c.pin && p.type == c.type && p.pol != c.pol) return int(i);
    }
    return -1;
}
