// The sparse term of a frame: the file's row read into it and written back
// word for word, the bit tests and changes by column, the walks over the set
// columns and the comparison and owner merging of two terms.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "road/frameterm.h"
#include "road/vcread.h"

namespace {

// A row of `width` words a vector with the given words set: {word, value}
// over the 3 * width words of var, dat and pol.
std::vector<uint16_t> rowOf(size_t width, std::initializer_list<std::pair<size_t, uint16_t>> set) {
    std::vector<uint16_t> row(3 * width, 0);
    for (auto [at, value] : set) row[at] = value;
    return row;
}

std::vector<uint8_t> bytesOf(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(uint8_t(w & 0xff));
        bytes.push_back(uint8_t(w >> 8));
    }
    return bytes;
}

std::vector<uint16_t> wordsOf(const FrameTerm& t, size_t width) {
    std::vector<uint16_t> out(3 * width, 0xffff);
    t.toWords(out.data(), width);
    return out;
}

std::vector<int> columns(const FrameTerm& t, TermVector v, int limit) {
    std::vector<int> cols;
    t.forEach(v, limit, [&](int c) { cols.push_back(c); });
    return cols;
}

// Rows as the file holds them, read and written back unchanged: control
// words, words at the edges of the reader's 32-word blocks and in the tail
// after the last block, words set in one vector only.
TEST(FrameTerm, RowsReadFromTheFileAreWrittenBackWordForWord) {
    struct Case {
        const char* what;
        size_t width;
        std::vector<uint16_t> row;
        size_t words;  // held
    } cases[] = {
        {"no columns", 1, rowOf(1, {{0, 1}, {1, 2}, {2, 3}}), 0},
        {"one word", 2, rowOf(2, {{1, 0x8000}, {2, 1}, {3, 0x0003}, {5, 0x0001}}), 1},
        {"all zero", 40, rowOf(40, {}), 0},
        {"block edges", 40, rowOf(40, {{31, 0x0100}, {32, 0x4000}, {63, 7}, {64, 9}, {119, 0x8001}}), 5},
        {"the three vectors of one word", 40, rowOf(40, {{17, 1}, {57, 2}, {97, 4}}), 1},
        {"tail words", 45, rowOf(45, {{40, 0x1234}, {134, 0xffff}, {44, 5}}), 2},
        {"control words only", 100, rowOf(100, {{0, 0xffff}, {100, 0x0007}, {200, 0x8000}}), 0},
        {"a wide section", 3751, rowOf(3751, {{1, 0x0001}, {3750, 0x8000}, {3751 + 1, 0x0003}, {2 * 3751 + 1, 0x0001}}), 2},
    };
    for (const Case& c : cases) {
        const FrameTerm fromWords = FrameTerm::fromWords(c.row.data(), c.width);
        EXPECT_EQ(fromWords.words.size(), c.words) << c.what;
        EXPECT_EQ(wordsOf(fromWords, c.width), c.row) << c.what;
        FrameTerm read;
        read.words.resize(3);  // what a term held before is replaced
        frmDecodeTerm(bytesOf(c.row).data(), c.width, read);
        EXPECT_EQ(read.words.size(), c.words) << c.what;
        EXPECT_EQ(wordsOf(read, c.width), c.row) << c.what;
        EXPECT_EQ(read.kind(), c.row[c.width]) << c.what;
    }
}

TEST(FrameTerm, BitsByColumn) {
    FrameTerm t;
    t.set(TermVector::dat, 40, true);
    t.set(TermVector::dat, 3, true);
    t.set(TermVector::pol, 3, true);
    t.set(TermVector::var, 17, true);
    t.set(TermVector::pol, 90, false);  // nothing to clear: no word is added
    ASSERT_EQ(t.words.size(), 3u);
    EXPECT_EQ(t.words[0].index, 1u);
    EXPECT_EQ(t.words[1].index, 2u);
    EXPECT_EQ(t.words[2].index, 3u);
    EXPECT_TRUE(t.test(TermVector::dat, 3));
    EXPECT_TRUE(t.test(TermVector::pol, 3));
    EXPECT_FALSE(t.test(TermVector::var, 3));
    EXPECT_FALSE(t.test(TermVector::dat, 41));
    EXPECT_FALSE(t.test(TermVector::dat, 1000));
    t.set(TermVector::pol, 3, false);
    EXPECT_FALSE(t.test(TermVector::pol, 3));
    EXPECT_TRUE(t.test(TermVector::dat, 3));

    EXPECT_EQ(columns(t, TermVector::dat, 100), (std::vector<int>{3, 40}));
    EXPECT_EQ(columns(t, TermVector::dat, 40), (std::vector<int>{3}));  // the limit is not reached
    EXPECT_EQ(columns(t, TermVector::var, 100), (std::vector<int>{17}));
    EXPECT_EQ(t.count(TermVector::dat, 100), 2);
    EXPECT_EQ(t.first(TermVector::dat, 100), 3);
    EXPECT_EQ(t.first(TermVector::dat, 3), -1);
    EXPECT_EQ(t.first(TermVector::pol, 100), -1);
    // A walk that asks to stop stops; one that changes the other vectors,
    // before or after its column, goes on over the columns it had.
    std::vector<int> seen;
    t.forEach(TermVector::dat, 100, [&](int c) {
        seen.push_back(c);
        return false;
    });
    EXPECT_EQ(seen, (std::vector<int>{3}));
    FrameTerm u;
    for (unsigned c : {20u, 50u, 80u}) u.set(TermVector::dat, c, true);
    seen.clear();
    u.forEach(TermVector::dat, 100, [&](int c) {
        seen.push_back(c);
        u.set(TermVector::var, unsigned(c) - 18, true);  // a word before this one
        u.set(TermVector::pol, unsigned(c) + 40, true);  // one after
    });
    EXPECT_EQ(seen, (std::vector<int>{20, 50, 80}));
    EXPECT_EQ(columns(u, TermVector::var, 200), (std::vector<int>{2, 32, 62}));
    EXPECT_EQ(columns(u, TermVector::pol, 200), (std::vector<int>{60, 90, 120}));
}

TEST(FrameTerm, LiteralsComparedAndOwnersMerged) {
    const size_t w = 5;
    // Same literals; b has other owners and a word holding owners only.
    const std::vector<uint16_t> a = rowOf(w, {{0, 9}, {1, 0x0001}, {6, 0x0300}, {11, 0x0100}, {9, 0x0002}});
    const std::vector<uint16_t> b = rowOf(w, {{1, 0x0004}, {4, 0x0010}, {6, 0x0300}, {11, 0x0100}, {9, 0x0002}});
    const std::vector<uint16_t> c = rowOf(w, {{6, 0x0300}, {11, 0x0000}, {9, 0x0002}});  // one sense differs
    const std::vector<uint16_t> d = rowOf(w, {{6, 0x0300}, {11, 0x0100}});               // one literal fewer
    const FrameTerm ta = FrameTerm::fromWords(a.data(), w), tb = FrameTerm::fromWords(b.data(), w);
    EXPECT_TRUE(ta.sameLiterals(tb));
    EXPECT_TRUE(tb.sameLiterals(ta));
    EXPECT_FALSE(ta.sameLiterals(FrameTerm::fromWords(c.data(), w)));
    EXPECT_FALSE(ta.sameLiterals(FrameTerm::fromWords(d.data(), w)));
    FrameTerm zero = FrameTerm::fromWords(d.data(), w);
    zero.set(TermVector::var, 60, true);
    zero.set(TermVector::var, 60, false);  // a word of nothing stays held, and counts for nothing
    EXPECT_TRUE(zero.sameLiterals(FrameTerm::fromWords(d.data(), w)));

    FrameTerm merged = ta;
    merged.addOwners(tb);
    EXPECT_EQ(wordsOf(merged, w), rowOf(w, {{0, 9}, {1, 0x0005}, {4, 0x0010}, {6, 0x0300}, {11, 0x0100}, {9, 0x0002}}));
}

}  // namespace
