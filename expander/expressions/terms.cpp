// Term algebra over the rows of the frame being built. A term is three
// bit-vectors: `var` its owners, `dat` its variables, `pol` set for the
// uncomplemented ones; word 0 of each is a control word (in `dat` the row
// kind), the variables begin at word 1.
#include "terms.h"

#include <algorithm>
#include <cstdlib>

#include "errors.h"
#include "reader/exprpool.h"

namespace {

bool holds(const uint16_t* vec, int v) { return tfTestBit(vec, unsigned(v)); }

// The part bounds of a row: with a group end, rows up to it form the first
// part and the later rows the second.
void partOf(const BuildFrame& f, int row, int rows, int* first, int* last) {
    *first = 0;
    *last = rows - 1;
    // Without a group end (-1) the part is every row. With groupEnd 3 and 6 rows, row 2 gets 0..3
    // and row 5 gets 4..5; `last` may pass the row count when groupEnd does, so callers clamp it.
    if (f.groupEnd < 0) return;
    if (row <= f.groupEnd) *last = f.groupEnd;
    else *first = f.groupEnd + 1;
}

void copyRow(BuildFrame& f, int to, int from) {
    if (to == from) return;
    frmCopyTerm(f.var(to), f.dat(to), f.pol(to), f.var(from), f.dat(from), f.pol(from), f.ptbase);
}

void clearRow(BuildFrame& f, int row) { termClear(f.var(row), f.dat(row), f.pol(row), f.ptbase); }

}  // namespace

// header.nvar must be set before the call, since ptbase, and with it the stride of var, dat and
// pol per row, is taken from it.
void frmAlloc(BuildFrame& f, int mempts) {
    f.ptbase = int(tfPtbase(f.header.nvar));
    f.stride = 3 * f.ptbase;
    if (mempts < 10) errFatal(1027, nullptr);
    f.capacity = mempts;
    f.matrix = static_cast<uint16_t*>(poolAlloc(size_t(f.capacity) * f.stride, sizeof(uint16_t)));
    if (!f.matrix) errOutOfMemory("frame allocation");
    f.cursor = 0;
    f.groupEnd = -1;
    // One entry, word 1, when there are variable words; wordUsed[1] is set to match, so
    // frmNoteVariable never inserts word 1 a second time.
    f.usedWords.assign(f.ptbase > 1 ? 1 : 0, 1);
    tidxReset(f.index);
    f.wordUsed.assign(size_t(f.ptbase), false);
    if (f.ptbase > 1) f.wordUsed[1] = true;
}

void frmNoteVariable(BuildFrame& f, int v) {
    // Variable v sits in word v/16 + 1, after the control word: v = 35 gives word 3. Nothing is
    // noted when usedWords is empty (every word is compared anyway), past the end, or already
    // listed; upper_bound keeps the list ascending.
    const size_t w = size_t(v >> 4) + 1;
    if (f.usedWords.empty() || w >= f.wordUsed.size() || f.wordUsed[w]) return;
    f.wordUsed[w] = true;
    f.usedWords.insert(std::upper_bound(f.usedWords.begin(), f.usedWords.end(), int(w)), int(w));
}

// The matrix is replaced and the old one freed, so any row pointer taken from var(), dat() or
// pol() before the call no longer points into the frame.
void frmGrow(BuildFrame& f) {
    size_t words = size_t(f.capacity) * f.stride;
    auto* grown = static_cast<uint16_t*>(poolAlloc(2 * words, sizeof(uint16_t)));
    if (!grown) errOutOfMemory("frame reallocation");
    for (size_t i = 0; i < words; ++i) grown[i] = f.matrix[i];
    std::free(f.matrix);
    f.matrix = grown;
    f.capacity *= 2;
}

void frmFree(BuildFrame& f) {
    tidxReset(f.index);
    std::free(f.matrix);
    f.matrix = nullptr;
    f.capacity = 0;
}

// Only the first cnt rows are copied; spare rows past the count are left out.
TermFrame frmRecord(const BuildFrame& f) {
    TermFrame t;
    t.header = f.header;
    t.body.assign(f.matrix, f.matrix + size_t(f.header.cnt) * f.stride);
    return t;
}

void termClear(uint16_t* var, uint16_t* dat, uint16_t* pol, int words) {
    for (int i = 0; i < words; ++i) var[i] = dat[i] = pol[i] = 0;
}

void termSetOnly(uint16_t* dat, uint16_t* pol, int variable, int words) {
    for (int i = 1; i < words; ++i) dat[i] = pol[i] = 0;
    tfSetBit(dat, unsigned(variable));
    tfSetBit(pol, unsigned(variable));
}

void frmCopyTerm(uint16_t* dvar, uint16_t* ddat, uint16_t* dpol, const uint16_t* svar, const uint16_t* sdat,
                 const uint16_t* spol, int words) {
    for (int i = 0; i < words; ++i) {
        dvar[i] = svar[i];
        ddat[i] = sdat[i];
        dpol[i] = spol[i];
    }
}

// Word 0, the control word, is not looked at.
bool termIsOnly(const uint16_t* dat, uint16_t value, int words) {
    if (dat[1] != value) return false;
    for (int i = 2; i < words; ++i)
        if (dat[i]) return false;
    return true;
}

namespace {

// The comparison over the words that forEachWord hands out; n of them.
template <class Words>
TermMatch compareOver(const uint16_t* adat, const uint16_t* apol, const uint16_t* bdat, const uint16_t* bpol, int n,
                      Words forEachWord) {
    // Per word: aInB/bInA count words where one side's variables are all in the other's, and the
    // *Equal counts those where the shared variables also agree in polarity. diffs counts polarity
    // differences in words with the same variables, stopping at 2. So a = x1 x2', b = x1 x2 gives
    // result 3 on x2, and a = x1, b = x1 x2 gives result 2, direction 1.
    int aInB = 0, aInBEqual = 0, bInA = 0, bInAEqual = 0, sameVars = 0, diffs = 0;
    TermMatch m;
    forEachWord([&](int w) {
        uint16_t e = adat[w] & bdat[w];
        uint16_t x = apol[w] ^ bpol[w];
        if (e == adat[w]) {
            ++aInB;
            if ((x & e) == 0) ++aInBEqual;
        }
        if (e == bdat[w]) {
            ++bInA;
            if ((x & e) == 0) ++bInAEqual;
        }
        if (adat[w] == bdat[w]) {
            ++sameVars;
            if (diffs < 2 && apol[w] != bpol[w]) {
                for (int bit = 0; bit < 16 && diffs < 2; ++bit) {
                    if ((x >> bit) & 1) {
                        ++diffs;
                        m.variable = (w - 1) * 16 + bit;
                    }
                }
            }
        }
    });
    if (sameVars == n && diffs < 2) {
        m.result = diffs == 1 ? 3 : 1;
        if (diffs == 0) m.variable = -1;
        return m;
    }
    // Two or more polarity differences fall through to the subset tests, which fail on those same
    // bits, so the result stays 0; the variable noted for the second difference is dropped here.
    m.variable = -1;
    if (aInB == n && aInBEqual == n) {
        m.result = 2;
        m.direction = 1;
    } else if (bInA == n && bInAEqual == n) {
        m.result = 2;
        m.direction = 0;
    }
    return m;
}

}  // namespace

TermMatch termCompare(const uint16_t* adat, const uint16_t* apol, const uint16_t* bdat, const uint16_t* bpol,
                      int words) {
    // n is words-1 because word 0 is control and never compared.
    return compareOver(adat, apol, bdat, bpol, words - 1, [words](auto visit) {
        for (int w = 1; w < words; ++w) visit(w);
    });
}

TermMatch termCompareWords(const uint16_t* adat, const uint16_t* apol, const uint16_t* bdat, const uint16_t* bpol,
                           const std::vector<int>& words) {
    return compareOver(adat, apol, bdat, bpol, int(words.size()), [&words](auto visit) {
        for (int w : words) visit(w);
    });
}

// Stored row r is `a` and the cursor row c is `b`. Direction 1 means r already covers c, so only c
// is cleared; direction 0 means c covers r, so c is copied over r.
int termFindMatch(int merge, BuildFrame& f) {
    int rows = f.header.cnt;
    if (rows == 0) return -1;
    int c = f.cursor;
    int first, last;
    partOf(f, c, rows, &first, &last);
    if (last > rows - 1) last = rows - 1;
    f.lastResult = 0;
    // The first related row decides; the index lists every row that can be
    // related, so the others need no comparison.
    auto tryRow = [&](int r) {
        TermMatch m = f.usedWords.empty() ? termCompare(f.dat(r), f.pol(r), f.dat(c), f.pol(c), f.ptbase)
                                          : termCompareWords(f.dat(r), f.pol(r), f.dat(c), f.pol(c), f.usedWords);
        // With merge nonzero an opposite-polarity row is skipped and not recorded, so lastResult
        // stays 0 unless a row was used.
        if (m.result != 3 || merge == 0) f.lastResult = m.result;
        if (m.result == 1) {
            clearRow(f, c);
        } else if (m.result == 2) {
            if (m.direction == 0) {
                copyRow(f, r, c);
                f.dat(r)[0] |= tfRowNext;
                tidxUpdate(f, r);
            }
            clearRow(f, c);
        } else if (m.result == 3 && merge == 0) {
            if (!holds(f.dat(r), m.variable)) errReport(1028, nullptr);
            tfClearBit(f.dat(r), unsigned(m.variable));
            tfClearBit(f.pol(r), unsigned(m.variable));
            // Merging x3 with x3' empties the row, which then becomes the true constant: x·y +
            // x·y' = x, and here x is 1.
            if (termIsOnly(f.dat(r), 0, f.ptbase)) {
                tfSetBit(f.dat(r), tfColTrue);
                tfSetBit(f.pol(r), tfColTrue);
            }
            tidxUpdate(f, r);
            clearRow(f, c);
        } else {
            return false;
        }
        // Only has an effect when c is an indexed row, as in termMergeAll; a cursor on the row
        // past the count is outside the index and skipped.
        tidxUpdate(f, c);
        return true;
    };
    errProgress();
    if (merge == 0) {
        // The sync takes in the rows stored since the last call. The candidates come sorted and
        // limited to first..last, so the first one that decides is the one a scan would find.
        tidxSync(f);
        for (int r : tidxCandidates(f, c, first, last))
            if (tryRow(r)) return r;
        return -1;
    }
    // With merge nonzero every row of the part except the cursor is compared, in row order.
    for (int r = first; r <= last; ++r)
        if (r != c && tryRow(r)) return r;
    return -1;
}

void termMergeAll(BuildFrame& f) {
    tidxRebuild(f);
    bool merged = true;
    // Another pass follows only after a merge (result 3): a merged row is shorter and may now
    // relate to rows already passed. Absorption alone does not restart.
    while (merged) {
        merged = false;
        if (f.header.cnt < 2) break;
        f.cursor = 0;
        while (f.cursor < f.header.cnt) {
            int rows = f.header.cnt;
            int c = f.cursor;
            int first, last;
            partOf(f, c, rows, &first, &last);
            bool gone;
            // A false row is dropped outright whenever its part holds another row.
            if (holds(f.dat(c), tfColFalse) && last - first + 1 > 1) {
                gone = true;
            } else {
                gone = termFindMatch(0, f) >= 0;
                if (gone && f.lastResult == 3) merged = true;
            }
            if (!gone) {
                ++f.cursor;
                continue;
            }
            int lastRow = rows - 1;
            int groupRow = -1;
            // Inside the first part the hole is filled from the group-end row, and the last row
            // takes the group-end place, so the first part stays contiguous. For example, with
            // groupEnd 2 and rows 0..5, removing row 1 moves row 2 to 1 and row 5 to 2, then
            // groupEnd becomes 1. The cursor does not move, so the moved row is compared next.
            if (f.groupEnd >= 0 && c <= f.groupEnd) {
                groupRow = f.groupEnd;
                copyRow(f, c, f.groupEnd);
                copyRow(f, f.groupEnd, lastRow);
                --f.groupEnd;
                if (f.groupEnd >= 0) f.dat(f.groupEnd)[0] |= tfRowNext;
            } else {
                copyRow(f, c, lastRow);
            }
            clearRow(f, lastRow);
            --f.header.cnt;
            // The dropped last row leaves the index before the refilled rows are keyed again; a
            // groupRow of -1, or c now equal to the count, is out of bounds and skipped.
            tidxTruncate(f, f.header.cnt);
            tidxUpdate(f, c);
            tidxUpdate(f, groupRow);
            if (c < f.header.cnt) f.dat(c)[0] |= tfRowNext;
            if (f.header.cnt > 0) f.dat(f.header.cnt - 1)[0] = tfRowLast;
        }
    }
    if (f.header.cnt > 0) f.dat(f.header.cnt - 1)[0] = tfRowLast;
    // This is set after the last-row mark, so a group end that is also the last row keeps the
    // group-end kind.
    if (f.groupEnd >= 0 && f.groupEnd < f.header.cnt) f.dat(f.groupEnd)[0] = tfRowGroupEnd;
}

void frmCollapse(BuildFrame& f) {
    int rows = f.header.cnt;
    if (rows == 0) return;
    int part = 0;
    int trueRow[2] = {-1, -1};
    bool falseRow[2] = {false, false};
    int falseRows = 0;
    bool groupMet = false;
    // One pass: the first pure true row of each part is noted; a true bit beside other literals is
    // cleared (x & 1 = x); false rows are counted. Rows after the group-end row count as part 1.
    for (int r = 0; r < rows; ++r) {
        uint16_t* dat = f.dat(r);
        uint16_t* pol = f.pol(r);
        if (dat[0] & 4) errReport(1024, nullptr);
        if (holds(dat, tfColTrue)) {
            if (termIsOnly(dat, 1u << tfColTrue, f.ptbase)) {
                if (trueRow[part] < 0) trueRow[part] = r;
            } else {
                tfClearBit(dat, tfColTrue);
                tfClearBit(pol, tfColTrue);
            }
        }
        if (holds(dat, tfColFalse)) {
            falseRow[part] = true;
            ++falseRows;
        }
        if (dat[0] & tfRowGroupEnd) {
            part = 1;
            groupMet = true;
        }
    }
    f.dat(rows - 1)[0] = tfRowLast;
    // With a kept group end no row is collapsed.
    if (groupMet) return;
    if (trueRow[0] >= 0) {
        int t = trueRow[0];
        // The true row is copied to row 0 first, so its owners in `var` stay, then only the true
        // bit is left in it.
        copyRow(f, 0, t);
        termSetOnly(f.dat(0), f.pol(0), tfColTrue, f.ptbase);
        f.dat(0)[0] = tfRowLast;
        f.header.cnt = 1;
    } else if (falseRow[0] && rows == 1) {
        // the one false row stays
    } else if (falseRows == rows) {
        f.header.cnt = 1;
        f.dat(0)[0] = tfRowLast;
    }
}
