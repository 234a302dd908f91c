// An index over the stored rows of the frame being built, so that finding
// the rows a new term may match costs a few look-ups instead of a scan of
// every row: rows are hashed by their literals and grouped by their literal
// count. The index only narrows the search; the term algebra still compares
// each candidate, in row order, as it would in a scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

struct BuildFrame;

// What the index holds of one row: the hash of its literals (the XOR of one
// random word per literal, so that turning one literal round is one XOR),
// a 64-bit signature with a bit per literal (a row holding every literal of
// another has every bit of its signature), and its literal count.
struct RowKey {
    uint64_t hash = 0;
    uint64_t signature = 0;
    int length = 0;
    int slot = -1;  // the row's place in its length group
};

// One place of the hash table (open addressing, linear probing): a row and
// its hash, row -1 when free.
struct HashSlot {
    uint64_t hash = 0;
    int row = -1;
};

struct GroupEntry {
    uint64_t signature = 0;
    int row = -1;
};

struct TermIndex {
    int rows = 0;                 // rows 0 to rows-1 are indexed
    std::vector<RowKey> keys;     // by row
    std::vector<HashSlot> byHash; // a power of two of places, at most half taken
    size_t taken = 0;
    // The rows of each literal count with their signatures, walked in a row.
    std::map<int, std::vector<GroupEntry>> byLength;
    std::vector<int> found;       // the candidates of the last look-up
};

void tidxReset(TermIndex& index);
// Indexes the rows up to the frame's count that are not indexed yet; rows
// beyond the count are dropped.
void tidxSync(BuildFrame& f);
// Indexes the frame's rows afresh.
void tidxRebuild(BuildFrame& f);
// The row changed: its key is taken again from its words (an indexed row only).
void tidxUpdate(BuildFrame& f, int row);
// Drops the rows from `rows` on.
void tidxTruncate(BuildFrame& f, int rows);
// The indexed rows in first..last, other than `row`, that may be equal to
// the row, differ from it in the polarity of one variable, or hold all the
// literals of it or it all of theirs; ascending, in index.found. A row not
// listed compares as unrelated.
const std::vector<int>& tidxCandidates(BuildFrame& f, int row, int first, int last);
