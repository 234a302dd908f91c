// The row index of the frame being built. A row related to a term in the
// ways the term algebra looks for is either of the same literal count (then
// equal, or the same variables with one polarity turned: its hash is the
// term's, or the term's with one literal turned) or of another count (then
// one holds the other, which the signatures show); only the rows of other
// counts are walked, by their signatures.
#include "termindex.h"

#include <algorithm>

#include "terms.h"

namespace {

// One random word per literal: variable v in polarity p.
uint64_t literalWord(int v, int p) {
    uint64_t x = uint64_t(v) * 2 + uint64_t(p) + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

uint64_t turnWord(int v) { return literalWord(v, 0) ^ literalWord(v, 1); }

// The words the comparisons read: those in use, or every variable word.
template <class Visit>
void forEachWord(const BuildFrame& f, Visit visit) {
    if (!f.usedWords.empty()) {
        for (int w : f.usedWords) visit(w);
    } else {
        for (int w = 1; w < f.ptbase; ++w) visit(w);
    }
}

// Each literal of a row: its variable and polarity bit.
template <class Visit>
void forEachLiteral(const BuildFrame& f, int row, Visit visit) {
    const uint16_t* dat = f.dat(row);
    const uint16_t* pol = f.pol(row);
    forEachWord(f, [&](int w) {
        for (unsigned bits = dat[w]; bits; bits &= bits - 1) {
            const int b = __builtin_ctz(bits);
            visit((w - 1) * 16 + b, (pol[w] >> b) & 1);
        }
    });
}

RowKey keyOf(const BuildFrame& f, int row) {
    RowKey k;
    forEachLiteral(f, row, [&](int v, int p) {
        const uint64_t z = literalWord(v, p);
        k.hash ^= z;
        k.signature |= uint64_t(1) << (z >> 58);
        ++k.length;
    });
    return k;
}

size_t homeOf(const TermIndex& x, uint64_t hash) { return size_t(hash) & (x.byHash.size() - 1); }

void placeHash(TermIndex& x, uint64_t hash, int row) {
    size_t at = homeOf(x, hash);
    while (x.byHash[at].row >= 0) at = (at + 1) & (x.byHash.size() - 1);
    x.byHash[at] = HashSlot{hash, row};
}

void insertHash(TermIndex& x, uint64_t hash, int row) {
    if (2 * (x.taken + 1) > x.byHash.size()) {
        std::vector<HashSlot> old;
        old.swap(x.byHash);
        x.byHash.assign(old.empty() ? 64 : 2 * old.size(), HashSlot{});
        for (const HashSlot& s : old)
            if (s.row >= 0) placeHash(x, s.hash, s.row);
    }
    placeHash(x, hash, row);
    ++x.taken;
}

// Takes the row out and moves up the later places of its run that would
// otherwise no longer be reached from their home.
void eraseHash(TermIndex& x, uint64_t hash, int row) {
    if (x.byHash.empty()) return;
    const size_t mask = x.byHash.size() - 1;
    size_t at = homeOf(x, hash);
    while (x.byHash[at].row >= 0 && x.byHash[at].row != row) at = (at + 1) & mask;
    if (x.byHash[at].row < 0) return;
    for (size_t next = (at + 1) & mask; x.byHash[next].row >= 0; next = (next + 1) & mask) {
        const size_t home = homeOf(x, x.byHash[next].hash);
        // The entry at next may move to the gap when its home is not in
        // the cyclic range (at, next].
        const bool reached = at <= next ? (home > at && home <= next) : (home > at || home <= next);
        if (!reached) {
            x.byHash[at] = x.byHash[next];
            at = next;
        }
    }
    x.byHash[at] = HashSlot{};
    --x.taken;
}

void insertKey(TermIndex& x, int row, RowKey k) {
    insertHash(x, k.hash, row);
    std::vector<GroupEntry>& group = x.byLength[k.length];
    k.slot = int(group.size());
    group.push_back(GroupEntry{k.signature, row});
    x.keys[size_t(row)] = k;
}

void removeKey(TermIndex& x, int row) {
    const RowKey& k = x.keys[size_t(row)];
    eraseHash(x, k.hash, row);
    auto g = x.byLength.find(k.length);
    if (g != x.byLength.end()) {
        std::vector<GroupEntry>& group = g->second;
        const GroupEntry moved = group.back();
        group[size_t(k.slot)] = moved;
        x.keys[size_t(moved.row)].slot = k.slot;
        group.pop_back();
        if (group.empty()) x.byLength.erase(g);
    }
}

}  // namespace

void tidxReset(TermIndex& index) { index = TermIndex{}; }

void tidxTruncate(BuildFrame& f, int rows) {
    TermIndex& x = f.index;
    while (x.rows > rows) removeKey(x, --x.rows);
}

void tidxSync(BuildFrame& f) {
    TermIndex& x = f.index;
    const int rows = f.header.cnt;
    tidxTruncate(f, rows);
    if (x.keys.size() < size_t(rows)) x.keys.resize(size_t(f.capacity > rows ? f.capacity : rows));
    for (; x.rows < rows; ++x.rows) insertKey(x, x.rows, keyOf(f, x.rows));
}

void tidxRebuild(BuildFrame& f) {
    tidxReset(f.index);
    tidxSync(f);
}

void tidxUpdate(BuildFrame& f, int row) {
    TermIndex& x = f.index;
    if (row < 0 || row >= x.rows) return;
    removeKey(x, row);
    insertKey(x, row, keyOf(f, row));
}

const std::vector<int>& tidxCandidates(BuildFrame& f, int row, int first, int last) {
    TermIndex& x = f.index;
    std::vector<int>& found = x.found;
    found.clear();
    const RowKey k = row < x.rows ? x.keys[size_t(row)] : keyOf(f, row);
    auto take = [&](int r) {
        if (r != row && r >= first && r <= last) found.push_back(r);
    };
    auto takeHash = [&](uint64_t h) {
        if (x.byHash.empty()) return;
        for (size_t at = homeOf(x, h); x.byHash[at].row >= 0; at = (at + 1) & (x.byHash.size() - 1))
            if (x.byHash[at].hash == h) take(x.byHash[at].row);
    };
    takeHash(k.hash);
    forEachLiteral(f, row, [&](int v, int) { takeHash(k.hash ^ turnWord(v)); });
    // A row holding another has more literals, and every bit of its signature.
    for (const auto& [length, group] : x.byLength) {
        if (length == k.length) continue;
        const uint64_t inner = length < k.length ? ~k.signature : 0;
        const uint64_t outer = length < k.length ? 0 : k.signature;
        for (const GroupEntry& e : group)
            if ((e.signature & inner) == 0 && (e.signature & outer) == outer) take(e.row);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}
