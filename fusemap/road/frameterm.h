// One term of a term frame, held sparse: its three control words and only
// the words of its vectors that carry a bit, so that a section's frames take
// memory by their owners and literals, not by the symbols of the section.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// The three vectors of a term: its owners, its literals and their senses.
enum class TermVector : uint8_t { var = 0, dat = 1, pol = 2 };

// Word `index` (1 and up: columns 16 * (index - 1) on) of the three vectors.
struct TermWord {
    uint32_t index = 0;
    uint16_t vec[3] = {};  // var, dat, pol
};

struct FrameTerm {
    uint16_t control[3] = {};     // word 0 of var, dat and pol; dat's is the term kind
    std::vector<TermWord> words;  // ascending index; a word once held stays, zero or not

    uint16_t kind() const { return control[1]; }
    uint16_t& kind() { return control[1]; }

    bool test(TermVector v, unsigned col) const;
    void set(TermVector v, unsigned col, bool on);
    // Calls fn(col) for each column below `limit` set in v, in column order;
    // a fn that returns false ends the walk. fn may change bits of the other
    // vectors of the term.
    template <typename F>
    void forEach(TermVector v, int limit, F fn) const;
    // The columns below `limit` set in v; the first of them, -1 none.
    int count(TermVector v, int limit) const;
    int first(TermVector v, int limit) const;

    // Both terms have the same literals in the same senses (word 0 aside).
    bool sameLiterals(const FrameTerm& other) const;
    // The owners of the other term join this one's (word 0 aside).
    void addOwners(const FrameTerm& other);

    // The term as the file holds it: `width` words of var, dat and pol.
    void toWords(uint16_t* row, size_t width) const;
    static FrameTerm fromWords(const uint16_t* row, size_t width);

private:
    size_t position(uint32_t index) const;  // first word at or after index
};

template <typename F>
void FrameTerm::forEach(TermVector v, int limit, F fn) const {
    const int which = int(v);
    for (size_t k = 0; k < words.size(); ++k) {
        const uint32_t index = words[k].index;
        const long long base = 16LL * (long long)(index - 1);
        if (base >= limit) return;
        unsigned bits = words[k].vec[which];
        while (bits != 0) {
            const int col = int(base) + std::countr_zero(bits);
            if (col >= limit) return;
            bits &= bits - 1;
            if constexpr (std::is_same_v<std::invoke_result_t<F, int>, bool>) {
                if (!fn(col)) return;
            } else {
                fn(col);
            }
        }
        // fn may have added words before this one
        if (k >= words.size() || words[k].index != index) k = position(index);
    }
}
