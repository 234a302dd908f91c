// The v5000 routing: the macrocell table as delivered, the modes that give
// an output more rows, the rows taken term by term, the term rows of 80 or
// 184 fuses, and the configuration fuses that the partners' words become.
#include "v5000.h"

#include <algorithm>

#include "errors.h"
#include "road/fusemap.h"
#include "program.h"
#include "road/messages.h"
#include "road/orterms.h"
#include "output.h"

namespace {

// The table by runs: pins and first local fuses advance by their steps
// from record to record of a run.
struct Run {
    // Each field fills the record field of the same name, except records (how many records the run
    // yields), the two steps, and fuse, which becomes firstLocal. Fuse and its step are 64-bit so
    // that a negative step is multiplied before the cast back to 32 bits.
    int records;
    int pin, pinStep;
    uint16_t kind;
    uint32_t quadrant, local, global, mode;
    int64_t fuse, fuseStep;
    uint32_t config;
};
// The runs expand to 240 records in this order. For example, {13, 157, -1, ...} yields pins 157
// down to 145 with first local fuses 95680, 96480 and on by 800, and {6, 69, 1, ..., 156544, -320,
// 1} yields pins 69 to 74 with fuses 156544, 156224 and so on. The first four runs have quadrant
// 5, no rows and fuse 0.
const Run runs[] = {
    {2, 1, 1, 0, 5, 0, 0, 0, 0, 0, 1},  // records 0-7: no rows
    {2, 68, -2, 0, 5, 0, 0, 0, 0, 0, 1},
    {2, 32, 2, 0, 5, 0, 0, 0, 0, 0, 1},
    {2, 35, 1, 0, 5, 0, 0, 0, 0, 0, 1},
    {12, 4, 1, 13, 0, 3, 2, 0, 95920, 800, 2},  // records 8-59: the pins' macrocells
    {1, 17, 1, 13, 0, 3, 2, 0, 105520, 800, 2},
    {2, 18, 1, 13, 1, 3, 2, 0, 106320, 800, 2},
    {11, 21, 1, 13, 1, 3, 2, 0, 107920, 800, 2},
    {12, 38, 1, 13, 2, 3, 2, 0, 116720, 800, 2},
    {1, 51, 1, 13, 2, 3, 2, 0, 126320, 800, 2},
    {2, 52, 1, 13, 3, 3, 2, 0, 127120, 800, 2},
    {11, 55, 1, 13, 3, 3, 2, 0, 128720, 800, 2},
    {6, 69, 1, 5, 0, 4, 1, 2, 156544, -320, 1},  // records 60-83
    {6, 75, 1, 5, 1, 4, 1, 2, 156864, 320, 1},
    {6, 81, 1, 5, 2, 4, 1, 2, 160384, -320, 1},
    {6, 87, 1, 5, 3, 4, 1, 2, 160704, 320, 1},
    {13, 93, 1, 4, 0, 3, 1, 1, 105760, -800, 1},  // records 84-135: partners k - 76
    {13, 106, 1, 4, 1, 3, 1, 1, 106560, 800, 1},
    {13, 119, 1, 4, 2, 3, 1, 1, 126560, -800, 1},
    {13, 132, 1, 4, 3, 3, 1, 1, 127360, 800, 1},
    {13, 157, -1, 4, 0, 3, 1, 1, 95680, 800, 1},  // records 136-187: partners k - 128
    {13, 158, 1, 4, 1, 3, 1, 1, 106080, 800, 1},
    {13, 183, -1, 4, 2, 3, 1, 1, 116480, 800, 1},
    {13, 184, 1, 4, 3, 3, 1, 1, 126880, 800, 1},
    {13, 209, -1, 5, 0, 3, 2, 5, 95920, 800, 1},  // records 188-239: partners k - 180
    {13, 210, 1, 5, 1, 3, 2, 5, 106320, 800, 1},
    {13, 235, -1, 5, 2, 3, 2, 5, 116720, 800, 1},
    {13, 236, 1, 5, 3, 3, 2, 5, 127120, 800, 1},
};

// This pin marks the extra record that delivered() appends; record() and v5kFind stop one short of
// the table's end, so it is never returned.
constexpr uint16_t terminatorPin = 65534;
// Partners reach this range by fixed offsets: records 84-135 minus 76, 136-187 minus 128 and
// 188-239 minus 180 all land on 8-59.
constexpr int pairedFirst = 8, pairedLast = 59;  // the records partners write into
// Bit 0 of a record's config word goes to its first fuse, bit 1 to the fourth (f + 3).
constexpr uint32_t configFuse = 162624;          // 9 fuses per paired record
constexpr uint8_t ckindNotProgrammed = 3;

// Rebuilds the same 240 records plus the terminator on every call, so counts, modes and config
// words changed by one section are gone for the next.
std::vector<V5kRecord> delivered() {
    std::vector<V5kRecord> t;
    for (const Run& r : runs)
        for (int i = 0; i < r.records; ++i)
            t.push_back({uint16_t(r.pin + r.pinStep * i), r.kind, r.quadrant, r.local, r.global, r.mode,
                         uint32_t(r.fuse + r.fuseStep * i), r.config});
    t.push_back({terminatorPin, 65535, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u});
    return t;
}

struct V5kState {
    std::vector<V5kRecord> table;  // the current section's copy
};
// Every function below shares this state. It is empty after v5kReset, so record() returns null and
// v5kFind returns -1 until v5kRestore fills it.
V5kState v5k;

// A negative index gives null, so record(v5kFind(pin)) needs no separate check for a pin the table
// lacks.
V5kRecord* record(int index) {
    return index >= 0 && size_t(index) + 1 < v5k.table.size() ? &v5k.table[size_t(index)] : nullptr;
}
// A record that partners write into.
V5kRecord* paired(int index) { return index >= pairedFirst && index <= pairedLast ? record(index) : nullptr; }

const CellRecord* cellAt(const DeviceRecord& d, int index) { return fuseCellAt(d, index); }
const InputRecord* inputAt(const DeviceRecord& d, int index) {
    return index >= 0 && size_t(index) < d.inputs.size() ? &d.inputs[size_t(index)] : nullptr;
}
const SymbolEntry* symbolAt(const SectionContext& sec, int index) {
    return index >= 0 && index < sec.symbolCount() ? &sec.entries[size_t(index)] : nullptr;
}
const CellRecord* termCell(const LibraryContext& lib, const SymbolEntry& s) {
    return s.lptcell >= 0 ? cellAt(lib.device, s.lptcell) : nullptr;
}

bool deleted(const FrameRecord& f, int t) { return (f.kind(size_t(t)) & ptTermDeleted) != 0; }

// Either pseudo-variable: the term is a constant.
bool constantTerm(const FrameTerm& term) {
    return term.test(TermVector::dat, tfColFalse) || term.test(TermVector::dat, tfColTrue);
}
// True when the false column appears with its pol bit set, or the true column with its pol bit
// clear; v5kProgramTerm then fills the row with 0 instead of 1.
bool alwaysFalse(const FrameTerm& term) {
    return (term.test(TermVector::dat, tfColFalse) && term.test(TermVector::pol, tfColFalse)) ||
           (term.test(TermVector::dat, tfColTrue) && !term.test(TermVector::pol, tfColTrue));
}

// Whether every fuse of the row lies inside the map.
bool inMap(int64_t first, int width) { return first >= 0 && first + width <= int64_t(fuseCount()); }

}  // namespace

void v5kReset() { v5k = V5kState{}; }
void v5kRestore() { v5k.table = delivered(); }

int v5kFind(int pin) {
    for (size_t i = 0; i + 1 < v5k.table.size(); ++i)
        if (v5k.table[i].pin == pin) return int(i);
    return -1;
}

int v5kQuadrant(int pin) {
    const V5kRecord* r = record(v5kFind(pin));
    return r ? int(r->quadrant) : 5;
}

// Gives 1 for an unknown owner or a constant term and 0 for a term cell that is one row of global
// width. Otherwise it gives 0 once any literal's true or complement column is 80 or above. A
// literal without an input record is skipped, with 1008 when reporting. The scan goes on after a
// 0, so later quadrant warnings still print.
int v5kNeedsLocal(LibraryContext& lib, SectionContext& sec, const FrameTerm& term, int owner, bool report) {
    const DeviceRecord& d = lib.device;
    const SymbolEntry* o = symbolAt(sec, owner);
    if (!o) return 1;
    const CellRecord* pt = termCell(lib, *o);
    if (pt && pt->ptmax == 1 && pt->jwidth == v5kGlobalWidth) return 0;
    if (constantTerm(term)) return 1;
    const int ownQuadrant = v5kQuadrant(o->pin);
    int local = 1;
    term.forEach(TermVector::dat, sec.symbolCount(), [&](int i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        const InputRecord* in = s.lin >= 0 ? inputAt(d, s.lin) : nullptr;
        if (!in) {
            if (report) vcReportSymbol(1008, s);
            return;
        }
        if (in->tcol >= v5kLocalWidth || in->ccol >= v5kLocalWidth) {
            local = 0;
            return;
        }
        const int q = v5kQuadrant(in->pin);
        // A literal from another quadrant only warns and does not make the term global; pins
        // outside the table (quadrant 5) never warn.
        if (report && q != 5 && q != ownQuadrant)
            wpMsgPrintf("warning:  %s.%s  %s.%s in different quadrant\n", o->name, o->ext, s.name, s.ext);
    });
    return local;
}

// For each non-empty frame, t counts live terms and g counts those needing a global row. The
// branches are tried in order, so a pin cell's small cases apply even when its current rows would
// do. Example: a pin cell with g = 3 and t = 7 misses both pin cases and fails 2 >= 3 against two
// delivered global rows, so it takes mode 3.
void v5kAllocate(LibraryContext& lib, SectionContext& sec, const OrTermEntry& entry) {
    const DeviceRecord& d = lib.device;
    for (FrameRecord* f = entry.first; f; f = f->next) {
        const SymbolEntry* o = symbolAt(sec, f->owner);
        if (!o || f->count() == 0) continue;
        const CellRecord* pt = termCell(lib, *o);
        if (pt && pt->ckind == ckindNotProgrammed) continue;
        int g = 0, t = 0;
        for (int k = 0; k < f->count(); ++k) {
            if (deleted(*f, k)) continue;
            ++t;
            if (!v5kNeedsLocal(lib, sec, f->term(size_t(k)), f->owner, false)) ++g;
        }
        const int k = v5kFind(o->pin);
        V5kRecord* r = record(k);
        if (!r) continue;
        const CellRecord* c = cellAt(d, o->lcell);
        const bool pinCell = c && c->type != 0 && c->pin < 66;
        if (pinCell && g < 2 && t < 5) {
            // Three local rows of 80 make 240, so the local rows now start three rows earlier: pin
            // 4's 95920 becomes 95680.
            r->firstLocal -= 240;
            r->mode = 1;
            r->global = 1;
            r->local = 3;
        } else if (pinCell && g == 2 && t < 10) {
            r->global = 3;
            r->local = 6;
            r->mode = 3;
            r->config = 0;
            r->firstLocal -= 240;
        } else if (int64_t(r->global) >= g && int64_t(r->global) + int64_t(r->local) >= t) {
            // the rows it has are enough
        } else {
            // Only a pin below 68 keeps this word itself. For other records, paired(k - 128) is
            // non-null only for records 136-187 (pins 145-196); the rest change no word.
            uint32_t config;
            if (g < 4 && t <= 9) {
                r->global = 3;
                r->local = 6;
                r->mode = 3;
                r->firstLocal -= 240;
                config = 0;
            } else {
                r->global = 4;
                r->local = 9;
                r->mode = 4;
                if (r->pin < 68) r->firstLocal -= 240;
                config = 2;
            }
            // A buried macrocell's word is its partner's.
            if (r->pin < 68)
                r->config = config;
            else if (V5kRecord* p = paired(k - 128))
                p->config = config;
        }
    }
}

// The counters hold the rows left, so c is the count after taking one. In a delivered mode-0
// record, the local rows are first, first + 80 and first + 160, and the global rows are a + 184
// and a + 368. In mode 3, local rows run from first to first + 400 and global rows from a to a +
// 368.
int64_t v5kTakeRow(LibraryContext& lib, SectionContext& sec, int owner, int* local) {
    const SymbolEntry* o = symbolAt(sec, owner);
    V5kRecord* r = o ? record(v5kFind(o->pin)) : nullptr;
    if (!r) errFatal(1026, "");
    bool global;
    int64_t c;
    if (*local == 1 && r->local > 0) {
        global = false;
        c = --r->local;
    } else if (r->global > 0) {
        global = true;
        *local = 0;
        c = --r->global;
    } else {
        vcReportSymbol(vcmsg::tooManyTerms, *o);
        return -1;
    }
    const CellRecord* pt = termCell(lib, *o);
    const int64_t a = pt ? pt->ajnum : 0, first = r->firstLocal;
    // The rows of each mode, by the count left: the global ones from the
    // term cell's first row (modes 1 and 2 have that one only), the local
    // ones from the record's first local fuse.
    static const int64_t globalBase[] = {2, 0, 0, 2, 3, 1}, localBase[] = {2, 2, 3, 5, 8, 2};
    const int mode = r->mode < 6 ? int(r->mode) : 0;
    // In modes 1 and 2, every global term gets the term cell's own first row; modes 6 and up
    // already fell back to mode 0's bases.
    if (global) return mode == 1 || mode == 2 ? a : a + v5kGlobalWidth * (globalBase[mode] - c);
    return first + v5kLocalWidth * (localBase[mode] - c);
}

void v5kProgramTerm(LibraryContext& lib, SectionContext& sec, const FrameTerm& term, int owner, int64_t first,
                    int local) {
    const DeviceRecord& d = lib.device;
    const int width = local == 1 ? v5kLocalWidth : v5kGlobalWidth;
    // A row that would run past the map is dropped without a message.
    if (!inMap(first, width)) return;
    const uint32_t f = uint32_t(first);
    uint8_t image[v5kGlobalWidth];
    std::fill(image, image + width, uint8_t(alwaysFalse(term) ? 0 : 1));
    if (constantTerm(term)) {
        fuseProgramRow(lib, sec, image, f, width, owner);
        return;
    }
    term.forEach(TermVector::dat, sec.symbolCount(), [&](int i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        if (!inputAt(d, s.lin)) return;  // reported when the row was chosen
        int invert = 0;
        const InputRecord* in = fuseLiteralInput(lib, sec, i, 0, &invert);
        const int t = fuseColumn(in->tcol, width), c = fuseColumn(in->ccol, width);
        // The pol bit flipped by the input's invert gives the effective sense: 1 writes 0 to the
        // true column and 1 to the complement, and 0 does the reverse.
        const int effective = (term.test(TermVector::pol, unsigned(i)) ? 1 : 0) ^ invert;
        image[t] = effective ? 0 : 1;
        image[c] = effective ? 1 : 0;
    });
    fuseProgramRow(lib, sec, image, f, width, owner);
}

// Nothing is programmed when the chain's first symbol has no term cell or one of width 0. Each
// frame's cell configuration is written even when the frame is empty. The owner cell's pin range
// then picks a partner word to change, and each live term is counted and written to a row unless
// it is skipped.
void v5kProgramEntry(LibraryContext& lib, SectionContext& sec, const OrTermEntry& entry) {
    const DeviceRecord& d = lib.device;
    const SymbolEntry* first = symbolAt(sec, entry.symbol);
    const CellRecord* chainCell = first ? termCell(lib, *first) : nullptr;
    if (!chainCell || chainCell->jwidth == 0) return;
    uint32_t terms = 0;
    for (FrameRecord* f = entry.first; f; f = f->next) {
        fuseCellConfig(lib, sec, f->owner);
        const SymbolEntry* o = symbolAt(sec, f->owner);
        if (!o || f->count() == 0) continue;
        // The partner's configuration word.
        const int k = v5kFind(o->pin);
        const CellRecord* c = cellAt(d, o->lcell);
        const int p = c ? c->pin : 0;
        // Pins 197 and up set the whole word to 1, pins 93-144 clear bit 1, and pins 145-196 set
        // bit 0; the range comes from the cell's pin, the offset from the record of the symbol's
        // pin.
        if (k >= 0 && p >= 197) {
            if (V5kRecord* r = paired(k - 180)) r->config = 1;
        } else if (k >= 0 && p >= 93 && p <= 144) {
            if (V5kRecord* r = paired(k - 76)) r->config &= ~2u;
        } else if (k >= 0 && p >= 145 && p <= 196) {
            if (V5kRecord* r = paired(k - 128)) r->config |= 1u;
        }
        const CellRecord* pt = termCell(lib, *o);
        if (!pt) continue;
        for (int t = 0; t < f->count(); ++t) {
            if (deleted(*f, t)) continue;
            ++terms;
            // counted, not programmed
            if (pt->ckind == ckindNotProgrammed) continue;
            const FrameTerm& term = f->term(size_t(t));
            int local = v5kNeedsLocal(lib, sec, term, f->owner);
            if (local == 0 && pt->jwidth == v5kLocalWidth) {
                vcReportSymbol(vcmsg::globalInLocal, *o);
                continue;
            }
            // A single-row term cell uses its own first row, at the width v5kNeedsLocal chose.
            const int64_t row = pt->ptmax == 1 ? int64_t(pt->ajnum) : v5kTakeRow(lib, sec, f->owner, &local);
            if (row != -1) v5kProgramTerm(lib, sec, term, f->owner, row, local);
        }
    }
    // Terms skipped for ckind 3 or for a global term in a local cell still count; only deleted
    // terms are left out.
    if (terms != entry.count) errFatal(1006, "");
}

// Walks from pin 4's record (record 8) while pins stay below 66, which ends before pin 69's record
// 60. Record 8 writes fuses 162624 and 162627; record 59 writes 163083 and 163086.
void v5kConfigFuses(LibraryContext& /*lib*/) {
    const int from = v5kFind(4);
    if (from < 0) return;
    uint32_t f = configFuse;
    for (int k = from; record(k) && v5k.table[size_t(k)].pin < 66; ++k, f += 9) {
        const uint32_t config = v5k.table[size_t(k)].config;
        // The second fuse of the last record falls one past the map.
        if (f < fuseCount()) fuseSet(f, config & 1);
        if (f + 3 < fuseCount()) fuseSet(f + 3, (config >> 1) & 1);
    }
}

// Entries without a symbol, term cell or terms get pin -1 and fall in no step. Several passes
// write the words of records 8-59, and a later pass overwrites an earlier one, so the config fuses
// come only after all four passes.
void v5kRoute(LibraryContext& lib, SectionContext& sec) {
    const DeviceRecord& d = lib.device;
    auto pinOf = [&](const OrTermEntry& e) -> int {
        const SymbolEntry* s = symbolAt(sec, e.symbol);
        return s && s->lptcell >= 0 && e.count >= 1 ? int(s->pin) : -1;
    };
    auto routed = [&](const OrTermEntry& e) {
        const CellRecord* c = cellAt(d, sec.entries[size_t(e.symbol)].lcell);
        return c && c->prim != 0;
    };
    // The node macrocells first, the pins' own after the buried ones.
    struct Step {
        int from, to;  // pins
        bool allocate;
    } steps[] = {{69, 144, false}, {145, 196, true}, {0, 68, true}, {197, 65535, false}};
    for (const Step& st : steps) {
        for (const OrTermEntry& e : sec.orTable) {
            const int pin = pinOf(e);
            if (pin < st.from || pin > st.to) continue;
            if (st.allocate && routed(e)) v5kAllocate(lib, sec, e);
            v5kProgramEntry(lib, sec, e);
        }
    }
    v5kConfigFuses(lib);
}
