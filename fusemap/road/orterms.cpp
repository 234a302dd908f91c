// The OR-term table of a section: one chain of frames per product-term cell
// id, in symbol order; the merging of identical terms within a chain; the
// term-limit check with the two-array split of cells that feed an XOR.
#include "orterms.h"

#include <algorithm>
#include <new>

#include "errors.h"
#include "expanders.h"
#include "messages.h"

namespace {

// Every caller checks lptcell >= 0 before this index is taken.
const CellRecord& ptCell(const LibraryContext& lib, const SymbolEntry& s) {
    return lib.device.cells[size_t(s.lptcell)];
}

bool deleted(const FrameRecord& f, int t) { return (f.kind(size_t(t)) & ptTermDeleted) != 0; }

// A frame that keeps an exclusive-or: its terms are not moved.
bool holdsGroupEnd(const FrameRecord& f) {
    for (int t = 0; t < f.count(); ++t)
        if (f.kind(size_t(t)) & ptTermGroupEnd) return true;
    return false;
}

// A deleted term on either side never matches, so a dropped term is never merged again.
bool identical(const FrameRecord& a, int ta, const FrameRecord& b, int tb) {
    if (deleted(a, ta) || deleted(b, tb)) return false;
    return a.term(size_t(ta)).sameLiterals(b.term(size_t(tb)));
}

// Moves group 1 of the frame before group 0: the XOR's two operands change
// arrays. Deleted terms are dropped.
void swapGroups(OrTermEntry& entry, FrameRecord& f) {
    const int cnt = f.count();
    const int end0 = ptFirstGroupEnd(f);
    std::vector<FrameTerm> out;
    int n = 0;
    auto put = [&](int t, uint16_t set, uint16_t clear) {
        try {
            out.push_back(f.term(size_t(t)));
        } catch (const std::bad_alloc&) {
            errOutOfMemory("creating bit map");
        }
        uint16_t& kind = out.back().kind();
        kind = uint16_t((kind | set) & ~clear);
        ++n;
    };
    int last1 = -1;
    for (int t = end0 + 1; t < cnt; ++t)
        if (!deleted(f, t)) last1 = t;
    // With five live terms and end0 1 the new order is 2, 3, 4, 0, 1: term 4 takes the group-end
    // bit and loses ptTermPresent as the first group's end, and term 1 loses its group-end bit.
    for (int t = end0 + 1; t < cnt; ++t) {
        if (deleted(f, t)) continue;
        if (t == last1)
            put(t, ptTermGroupEnd, ptTermPresent);
        else
            put(t, ptTermPresent, 0);
    }
    for (int t = 0; t <= end0 && t < cnt; ++t) {
        if (deleted(f, t)) continue;
        put(t, ptTermPresent, t == end0 ? ptTermGroupEnd : 0);
    }
    // The frame's last term is the last row.
    if (n > 0) out.back().kind() &= uint16_t(~ptTermPresent);
    std::move(out.begin(), out.end(), f.terms.begin());
    // Deleted terms are not copied, so cnt - n of them leave both the frame and the chain total.
    entry.count -= uint32_t(cnt - n);
    f.header.cnt = uint16_t(n);
}

// The two arrays of a cell that feeds an XOR: x terms in the first, the rest
// of `ptmax` in the second.
void checkTwoArrays(SectionContext& sec, LibraryContext& lib, OrTermEntry& entry, const CellRecord& cell) {
    FrameRecord& f = *entry.first;
    const int x = cell.xorterms;
    const int second = int(cell.ptmax) - x;
    // Live terms are counted per group; a second group end is reported under code 1013, printed as
    // a program error, and later terms stay in group 1.
    int count[2] = {0, 0}, group = 0;
    for (int t = 0; t < f.count(); ++t) {
        const uint16_t ctl = f.kind(size_t(t));
        if (!(ctl & ptTermDeleted)) ++count[group];
        if (ctl & ptTermGroupEnd) {
            if (group == 1)
                errReport(1013, "");
            else
                group = 1;
        }
    }
    // With xorterms 4 and ptmax 12 the arrays take 4 and 8: counts {3, 7} fit as they are, {7, 3}
    // fit after swapGroups, and {6, 6} fit neither way.
    if (count[0] <= x && count[1] <= second) return;
    if (count[0] <= second && count[1] <= x) {
        swapGroups(entry, f);
        return;
    }
    // For max5 families and in mode one the overflow is neither reported nor flagged.
    if (sec.family.max5 || vcModeOne()) return;
    const int holds[2] = {x, second};
    vcReportTwoArrayTerms(sec.entries[size_t(entry.symbol)], count, holds);
    sec.limitExceeded = true;
}

}  // namespace

// Deleted terms are skipped even when they carry the group-end bit; with no group end, group 0
// takes the whole frame.
int ptFirstGroupEnd(const FrameRecord& frame) {
    for (int t = 0; t < frame.count(); ++t) {
        const uint16_t ctl = frame.kind(size_t(t));
        if (!(ctl & ptTermDeleted) && (ctl & ptTermGroupEnd)) return t;
    }
    return frame.count();
}

void ptBuildOrTable(SectionContext& sec, LibraryContext& lib) {
    const uint16_t ncell = lib.device.general.ncell;
    sec.orTable.clear();
    try {
        sec.orTable.assign(ncell, OrTermEntry{});
    } catch (const std::bad_alloc&) {
        errOutOfMemory("creating bit map");
    }
    auto inChain = [&](int i) { return sec.entries[size_t(i)].lptcell >= 0 && sec.frameOf(i); };
    // Each symbol's successor in the chain of its cid, found from the end.
    std::vector<int> next, later;
    try {
        next.assign(size_t(std::max(sec.nsym, 0)), -1);
        later.assign(ncell, -1);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("creating bit map");
    }
    // Walking backwards leaves later[cid] at the lowest index seen so far, so next[i] is the
    // following symbol of the same cid: symbols 3, 7 and 9 on one cid give next 7, 9 and -1.
    for (int i = sec.nsym - 1; i >= 0; --i) {
        if (!inChain(i)) continue;
        const int cid = ptCell(lib, sec.entries[size_t(i)]).cid;
        // An out-of-range cid is left out of the chains here and reported as 1014 in the forward
        // pass.
        if (cid >= ncell) continue;
        next[size_t(i)] = later[size_t(cid)];
        later[size_t(cid)] = i;
    }
    for (int i = 0; i < sec.nsym; ++i) {
        if (!inChain(i)) continue;
        FrameRecord& f = *sec.frameOf(i);
        f.next = nullptr;
        f.owner = i;
        const int cid = ptCell(lib, sec.entries[size_t(i)]).cid;
        if (cid >= ncell) {
            errReport(1014, "");
            continue;
        }
        f.header.cell = uint16_t(cid);
        OrTermEntry& e = sec.orTable[size_t(cid)];
        // The lowest-index symbol heads the chain and starts the total; each successor adds its
        // count once, when its predecessor links it.
        if (!e.first) e = OrTermEntry{f.header.cnt, &f, i};
        if (const int j = next[size_t(i)]; j >= 0) {
            FrameRecord& g = *sec.frameOf(j);
            f.next = &g;
            g.next = nullptr;
            g.header.cell = uint16_t(cid);
            e.count += g.header.cnt;
        }
    }
}

void ptMergeTerms(SectionContext& sec, LibraryContext& lib) {
    // Devices of arch 1 keep their terms unmerged, and mergedTerms keeps its earlier value.
    if (lib.device.general.arch == 1) return;
    sec.mergedTerms = 0;
    for (OrTermEntry& e : sec.orTable) {
        if (!e.first || e.symbol < 0) continue;
        const SymbolEntry& head = sec.entries[size_t(e.symbol)];
        const bool orColumns = head.lptcell >= 0 && ptCell(lib, head).orcols != 0;
        for (FrameRecord* f1 = e.first; f1; f1 = f1->next) {
            // Frames holding an XOR group end are neither merged from nor into, and only frames
            // with the same ptbase are compared.
            if (!f1->next || f1->count() < 1 || holdsGroupEnd(*f1)) continue;
            const size_t w = f1->ptbase;
            for (FrameRecord* f2 = f1->next; f2; f2 = f2->next) {
                if (f2->count() < 1 || holdsGroupEnd(*f2) || f2->ptbase != w) continue;
                for (int t1 = 0; t1 < f1->count(); ++t1) {
                    if (deleted(*f1, t1)) continue;
                    for (int t2 = 0; t2 < f2->count(); ++t2) {
                        // On a match t1 takes the owners of f2's term, which is dropped by moving
                        // f2's last term into its slot and shrinking the count by one.
                        if (!identical(*f1, t1, *f2, t2)) continue;
                        --e.count;
                        f1->term(size_t(t1)).addOwners(f2->term(size_t(t2)));
                        // the last term takes the place of the merged one
                        const int last = f2->count() - 1;
                        if (t2 != last) f2->term(size_t(t2)) = f2->term(size_t(last));
                        f2->term(size_t(t2)).kind() |= ptTermPresent;
                        f2->header.cnt = uint16_t(last);
                        // Keeps ptTermPresent off the new last row, so the frame still ends where
                        // its count says.
                        if (last > 0) f2->term(size_t(last - 1)).kind() &= uint16_t(~ptTermPresent);
                        if (orColumns) ++sec.mergedTerms;
                    }
                }
            }
            // Rewritten on every pass that reaches here, so it ends with the total of the last
            // OR-column chain that had a frame to compare.
            if (orColumns) sec.lastChainCount = e.count;
        }
    }
}

void ptCheckLimits(SectionContext& sec, LibraryContext& lib) {
    sec.limitExceeded = false;
    const DeviceRecord& dev = lib.device;
    const bool report = !vcModeOne();
    auto hasSymbol = [&](const OrTermEntry& e) { return e.symbol >= 0 && sec.entries[size_t(e.symbol)].lptcell >= 0; };
    // Cells that share their pin with another output.
    for (const OrTermEntry& e : sec.orTable) {
        if (!hasSymbol(e)) continue;
        const SymbolEntry& s = sec.entries[size_t(e.symbol)];
        const CellRecord& cell = ptCell(lib, s);
        const int kind = cell.ckind;
        if (!(kind & 0x8) || cell.link == 0) continue;
        const SymbolEntry* other = nullptr;
        for (const OrTermEntry& o : sec.orTable) {
            if (o.symbol < 0) continue;
            const SymbolEntry& t = sec.entries[size_t(o.symbol)];
            // Only the first entry at the linked pin with extcode 0 or 1 is considered; error 13
            // needs bit 0x4 of the cell kind and extcode 1 on that entry.
            if (t.pin == cell.link && (t.extcode == 1 || t.extcode == 0)) {
                other = &t;
                break;
            }
        }
        if (other && (kind & 0x4) && other->extcode == 1 && report) vcReportSymbol(vcmsg::conflictingUse, s);
    }
    for (OrTermEntry& e : sec.orTable) {
        if (!hasSymbol(e)) continue;
        const SymbolEntry& s = sec.entries[size_t(e.symbol)];
        const CellRecord& cell = ptCell(lib, s);
        // The two-array check runs before the arch 4 skip, and a swap there drops deleted terms,
        // lowering e.count before the limit test.
        if (cell.xorterms > 0 && e.first) checkTwoArrays(sec, lib, e, cell);
        if (dev.general.arch == 4) continue;
        // A ptmax of 0 means no limit, and a count equal to ptmax still fits.
        if (cell.ptmax == 0 || !report || cell.ptmax >= e.count) continue;
        if (sec.family.max5) {
            // For max5 the surplus goes to the expander request instead of being reported.
            xpRequest(s.pin, e.count);
            continue;
        }
        if (dev.general.arch == 3)
            errReport(vcmsg::tooManyTerms, "OR Arrays");
        else
            vcReportTerms(s, int(e.count), int(cell.ptmax));
        sec.limitExceeded = true;
    }
}
