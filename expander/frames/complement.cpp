// Frame complement: a row cursor per input row picks one literal of it; the
// cursors advance like an odometer from the last row, and every combination
// that does not contradict itself becomes an output row.
#include "complement.h"

#include <cstdlib>

#include "errors.h"
#include "reader/exprpool.h"
#include "frames.h"

namespace {

// The variable currently picked from one input row (-1 for none) and pointers into that row's
// vectors.
struct RowCursor {
    int cursor;
    const uint16_t* var;
    const uint16_t* dat;
    const uint16_t* pol;
};

}  // namespace

// Returns the lowest variable above `after` that is set in the vector, or -1; bits run over
// (words-1)*16 variables.
int cmpNextVar(const uint16_t* dat, int words, int after) {
    for (int v = after + 1; v < (words - 1) * 16; ++v)
        if (tfTestBit(dat, unsigned(v))) return v;
    return -1;
}

int cmpOwner(const uint16_t* var, int words) { return cmpNextVar(var, words, -1); }

void cmpFrame(const DeviceRecord& device, BuildFrame& in) {
    // cmpInit
    int rows = in.header.cnt;
    int words = in.ptbase;
    // One cursor per input row, plus one spare, so a frame of no rows still gets a block.
    auto* cursors = static_cast<RowCursor*>(poolAlloc(size_t(rows) + 1, sizeof(RowCursor)));
    if (!cursors) errOutOfMemory("DeMorgan initialization");
    for (int r = 0; r < rows; ++r) {
        cursors[r] = RowCursor{-1, in.var(r), in.dat(r), in.pol(r)};
        cursors[r].cursor = cmpNextVar(cursors[r].dat, words, -1);
    }
    BuildFrame out;
    out.header.nvar = in.header.nvar;
    out.header.ptmax = in.header.ptmax;
    out.header.fflags = in.header.fflags;
    out.header.xorflag = in.header.xorflag;
    // The header is copied first because frmAlloc takes ptbase from nvar.
    frmAlloc(out, device.general.mempts);

    // cmpExpand
    bool done = rows == 0;
    while (!done) {
        uint16_t* var = out.var(out.cursor);
        uint16_t* dat = out.dat(out.cursor);
        uint16_t* pol = out.pol(out.cursor);
        // Every output row gets row 0's lowest owner; a row 0 without an owner stops (1031) after
        // the buffers are freed.
        int owner = cmpOwner(cursors[0].var, words);
        if (owner < 0) {
            std::free(cursors);
            frmFree(out);
            errFatal(1031, nullptr);
        }
        tfSetBit(var, unsigned(owner));
        bool dropped = false;
        // Each picked literal is added complemented: x gives x' (pol left clear). For example,
        // picks x1 and x1' drop the combination as x1'·x1 = 0, while picks x2 and x1' give x2'·x1.
        // A repeat of the same literal adds nothing, and a row with no variable drops the
        // combination.
        for (int r = 0; r < rows && !dropped; ++r) {
            int v = cursors[r].cursor;
            bool positive = v >= 0 && tfTestBit(cursors[r].pol, unsigned(v));
            if (v < 0 || (tfTestBit(dat, unsigned(v)) && tfTestBit(pol, unsigned(v)) == positive)) {
                dropped = true;
            } else if (!tfTestBit(dat, unsigned(v))) {
                tfSetBit(dat, unsigned(v));
                if (!positive) tfSetBit(pol, unsigned(v));
            }
        }
        if (dropped) {
            termClear(var, dat, pol, words);
        } else if (!(frmLevel() != 0 && out.header.cnt > 0 && termFindMatch(0, out) >= 0)) {
            dat[0] |= tfRowNext;
            ++out.header.cnt;
            ++out.cursor;
            // Growing while one row is still spare keeps the cursor row inside the matrix.
            if (out.header.cnt >= out.capacity - 1) frmGrow(out);
        }
        // The next combination, from the last row backwards.
        int r = rows - 1;
        for (; r >= 0; --r) {
            int next = cmpNextVar(cursors[r].dat, words, cursors[r].cursor);
            if (next >= 0) {
                cursors[r].cursor = next;
                break;
            }
            int first = cmpNextVar(cursors[r].dat, words, -1);
            if (first < 0) {
                std::free(cursors);
                frmFree(out);
                errFatal(1032, nullptr);
            }
            cursors[r].cursor = first;
        }
        done = r < 0;
    }

    // cmpFinish
    if (out.header.cnt > 0) out.dat(out.header.cnt - 1)[0] = tfRowLast;
    std::free(cursors);
    // The input's own matrix and index are given up, and the output's matrix takes their place;
    // groupEnd is reset because output rows have no group.
    frmFree(in);
    in.matrix = out.matrix;
    in.capacity = out.capacity;
    in.ptbase = out.ptbase;
    in.stride = out.stride;
    in.cursor = out.cursor;
    in.header.cnt = out.header.cnt;
    in.groupEnd = -1;
    if (frmLevel() != 0) termMergeAll(in);
}
