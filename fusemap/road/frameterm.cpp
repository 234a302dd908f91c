// The sparse term of a frame: bit tests and changes by column, the walks
// over the set columns, the comparison and owner merging of two terms, and
// the conversion to and from the dense vectors of the file.
#include "frameterm.h"

#include <algorithm>

namespace {

// Word 0 of each vector holds the control word, so column data starts at word 1: column 37 lies in
// word (37 >> 4) + 1 = 3, and bitOf gives bit 37 & 15 = 5 of it.
uint32_t wordOf(unsigned col) { return (col >> 4) + 1; }
uint16_t bitOf(unsigned col) { return uint16_t(1u << (col & 15)); }

}  // namespace

// A binary search that relies on words staying in ascending index; it returns words.size() when
// every index is below the one sought.
size_t FrameTerm::position(uint32_t index) const {
    auto it = std::lower_bound(words.begin(), words.end(), index,
                               [](const TermWord& w, uint32_t i) { return w.index < i; });
    return size_t(it - words.begin());
}

bool FrameTerm::test(TermVector v, unsigned col) const {
    const uint32_t index = wordOf(col);
    const size_t k = position(index);
    return k < words.size() && words[k].index == index && (words[k].vec[int(v)] & bitOf(col)) != 0;
}

// Clearing a bit of a word that is not held changes nothing. A word that is cleared to zero stays
// in the list. A new word is inserted at its search position, which keeps the indexes ascending.
void FrameTerm::set(TermVector v, unsigned col, bool on) {
    const uint32_t index = wordOf(col);
    const size_t k = position(index);
    if (k < words.size() && words[k].index == index) {
        uint16_t& w = words[k].vec[int(v)];
        w = on ? uint16_t(w | bitOf(col)) : uint16_t(w & ~bitOf(col));
        return;
    }
    if (!on) return;
    TermWord w;
    w.index = index;
    w.vec[int(v)] = bitOf(col);
    words.insert(words.begin() + std::ptrdiff_t(k), w);
}

// The lambda returns nothing, so forEach walks every set column below limit.
int FrameTerm::count(TermVector v, int limit) const {
    int n = 0;
    forEach(v, limit, [&](int) { ++n; });
    return n;
}

// Returning false ends the walk at the first set column, so found holds the lowest column, or -1
// when none is set.
int FrameTerm::first(TermVector v, int limit) const {
    int found = -1;
    forEach(v, limit, [&](int col) {
        found = col;
        return false;
    });
    return found;
}

// Only dat and pol (vec[1], vec[2]) are compared; owners are ignored. Words are never dropped once
// held, so two equal terms can differ in empty words, and those are skipped on both sides.
bool FrameTerm::sameLiterals(const FrameTerm& other) const {
    // Words holding neither a literal nor a sense are skipped on both sides.
    auto skip = [](const std::vector<TermWord>& w, size_t k) {
        while (k < w.size() && w[k].vec[1] == 0 && w[k].vec[2] == 0) ++k;
        return k;
    };
    size_t a = skip(words, 0), b = skip(other.words, 0);
    while (a < words.size() && b < other.words.size()) {
        const TermWord &x = words[a], &y = other.words[b];
        if (x.index != y.index || x.vec[1] != y.vec[1] || x.vec[2] != y.vec[2]) return false;
        a = skip(words, a + 1);
        b = skip(other.words, b + 1);
    }
    return a == words.size() && b == other.words.size();
}

// Only the var words of the other term are merged, OR-ed into a matching word or inserted at its
// sorted position; words without owners add nothing.
void FrameTerm::addOwners(const FrameTerm& other) {
    for (const TermWord& w : other.words) {
        if (w.vec[0] == 0) continue;
        const size_t k = position(w.index);
        if (k < words.size() && words[k].index == w.index) {
            words[k].vec[0] = uint16_t(words[k].vec[0] | w.vec[0]);
        } else {
            TermWord n;
            n.index = w.index;
            n.vec[0] = w.vec[0];
            words.insert(words.begin() + std::ptrdiff_t(k), n);
        }
    }
}

// The row must hold 3 * width words: var, then dat, then pol, each width long with the control
// word first. Held words at index width or above are dropped.
void FrameTerm::toWords(uint16_t* row, size_t width) const {
    std::fill(row, row + 3 * width, uint16_t(0));
    for (int v = 0; v < 3; ++v) row[size_t(v) * width] = control[v];
    for (const TermWord& w : words)
        if (w.index < width)
            for (int v = 0; v < 3; ++v) row[size_t(v) * width + w.index] = w.vec[v];
}

// Scanning starts at 1 because word 0 is the control word. A column word that is zero in all three
// vectors is not stored, which keeps the term sparse.
FrameTerm FrameTerm::fromWords(const uint16_t* row, size_t width) {
    FrameTerm t;
    for (int v = 0; v < 3; ++v) t.control[v] = row[size_t(v) * width];
    for (size_t i = 1; i < width; ++i) {
        const uint16_t var = row[i], dat = row[width + i], pol = row[2 * width + i];
        if ((var | dat | pol) == 0) continue;
        TermWord w;
        w.index = uint32_t(i);
        w.vec[0] = var;
        w.vec[1] = dat;
        w.vec[2] = pol;
        t.words.push_back(w);
    }
    return t;
}
