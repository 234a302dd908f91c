// The frame being built and the term algebra over its rows: allocation and
// growth of the term matrix, clearing, copying and comparing terms, finding
// a stored term that absorbs or merges with a new one, merging all terms,
// and collapsing constant terms.
#pragma once

#include <cstdint>
#include <vector>

#include "termframe.h"
#include "termindex.h"

// A frame in memory: the header, `capacity` rows of three vectors (`var`,
// `dat`, `pol`, `ptbase` words each), the cursor on the current term, and
// the group-end row of a kept exclusive-or (-1: none).
struct BuildFrame {
    FrameHeader header;
    uint16_t* matrix = nullptr;
    int capacity = 0;
    int ptbase = 0;
    int stride = 0;
    int cursor = 0;
    int groupEnd = -1;
    int lastResult = 0;  // what the last termFindMatch found (0 nothing)
    // The words of `dat` that may hold a bit, in order (word 1, which holds
    // the constants, always): the comparisons skip the others, all zero in
    // every row. Empty: every word.
    std::vector<int> usedWords;
    std::vector<bool> wordUsed;
    // The stored rows by their literals, for termFindMatch and termMergeAll.
    TermIndex index;

    uint16_t* var(int row) const { return matrix + size_t(row) * stride; }
    uint16_t* dat(int row) const { return var(row) + ptbase; }
    uint16_t* pol(int row) const { return var(row) + 2 * ptbase; }
};

// The matrix for `mempts` rows (fatal 1027 below 10; fatal 17 "frame
// allocation"); the cursor on row 0.
void frmAlloc(BuildFrame& f, int mempts);
// Notes that rows may hold variable v (see usedWords).
void frmNoteVariable(BuildFrame& f, int v);
// Doubles the rows (fatal 17 "frame reallocation"); the new rows are zero.
void frmGrow(BuildFrame& f);
void frmFree(BuildFrame& f);
// The header and the first cnt rows as a frame record.
TermFrame frmRecord(const BuildFrame& f);

void termClear(uint16_t* var, uint16_t* dat, uint16_t* pol, int words);
// Words 1 and up of dat and pol zero, then the variable set in both.
void termSetOnly(uint16_t* dat, uint16_t* pol, int variable, int words);
void frmCopyTerm(uint16_t* dvar, uint16_t* ddat, uint16_t* dpol, const uint16_t* svar, const uint16_t* sdat,
                 const uint16_t* spol, int words);
// Word 1 equals value and every later word is 0.
bool termIsOnly(const uint16_t* dat, uint16_t value, int words);

struct TermMatch {
    int result = 0;     // 0 none, 1 identical, 2 one covers the other, 3 one opposite polarity
    int direction = 0;  // result 2: 1 the stored term covers the new one
    int variable = -1;  // result 3: the variable of opposite polarity
};
TermMatch termCompare(const uint16_t* adat, const uint16_t* apol, const uint16_t* bdat, const uint16_t* bpol,
                      int words);
// The same over the listed words only, every other word being 0 in both.
TermMatch termCompareWords(const uint16_t* adat, const uint16_t* apol, const uint16_t* bdat, const uint16_t* bpol,
                           const std::vector<int>& words);

// Compares the term at the cursor with the stored rows of its part, the
// first related row in row order deciding: an identical or covered term is
// cleared, a covering one replaces the stored row, and with merge 0 a term
// of one opposite literal merges into the stored row. The row index, or -1.
// With merge 0 the rows are found through the frame's index, which takes in
// the rows stored since the last call; a stored row changed other than
// through these routines needs tidxRebuild.
int termFindMatch(int merge, BuildFrame& f);
// Merges and absorbs among all rows until a pass merges nothing (the index
// is built afresh first).
void termMergeAll(BuildFrame& f);
// x & 1 = x; a true row makes the frame 1; a frame of false rows keeps one.
void frmCollapse(BuildFrame& f);
