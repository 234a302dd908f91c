// The faster forms of the term algebra against the plain ones they replace:
// absorption by literal sets against the pairwise comparison of every two
// terms, the comparison over the words in use against the one over every
// word, and the frame's row index against a scan of every row (the frame
// builder's adding of terms and the merging of all rows), on random terms.
#include <algorithm>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "errors.h"
#include "reader/exprpool.h"
#include "reader/nodecodes.h"
#include "expressions/pushdown.h"
#include "expressions/sop.h"
#include "expressions/terms.h"
#include "treetest.h"
#include "window.h"

namespace {

struct Literal {
    uintptr_t symbol;
    uint8_t flags;
    bool operator==(const Literal&) const = default;
};
struct PlainTerm {
    std::vector<Literal> literals;
    bool isFalse = false;
    bool removed = false;
};

bool holdsAll(const PlainTerm& a, const PlainTerm& b) {
    if (a.isFalse && !b.isFalse) return false;
    for (const Literal& l : a.literals)
        if (std::find(b.literals.begin(), b.literals.end(), l) == b.literals.end()) return false;
    return true;
}

// Every term against every other, in list order: the earlier of two equal
// terms stays, a term holding another goes, false terms go.
void plainAbsorb(std::vector<PlainTerm>& terms) {
    for (PlainTerm& r : terms) {
        if (r.isFalse) r.removed = true;
        if (r.removed) continue;
        for (PlainTerm& s : terms) {
            if (&s == &r || s.removed) continue;
            if (holdsAll(r, s)) {
                s.removed = true;
            } else if (holdsAll(s, r)) {
                r.removed = true;
                break;
            }
        }
    }
}

std::vector<PlainTerm> termList() {
    std::vector<PlainTerm> out;
    for (const ExprNode* t = sopTermHead(); t; t = asNode(t->right)) {
        PlainTerm p;
        for (const ExprNode* l = asNode(t->left); l; l = asNode(l->left)) {
            if (l->code == ncConst) p.isFalse = true;
            else p.literals.push_back({l->right, l->nflags});
        }
        p.removed = t->nflags & nfNegated;
        out.push_back(p);
    }
    return out;
}

class TermWork : public TreeTest {};

TEST_F(TermWork, AbsorptionKeepsWhatThePairwiseComparisonKeeps) {
    std::mt19937 random(53);
    for (int round = 0; round < 300; ++round) {
        // An OR of terms of up to four literals of a-e, some repeated, some
        // contradictory.
        std::string text;
        const int count = 1 + int(random() % 24);
        for (int t = 0; t < count; ++t) {
            std::string term;
            const int size = 1 + int(random() % 4);
            for (int l = 0; l < size; ++l)
                term += std::string(term.empty() ? "" : " & ") + (random() % 2 ? "!" : "") + char('a' + random() % 5);
            text += (text.empty() ? "" : " # ") + term;
        }
        sopReset();
        ExprNode* root = build(text);
        dmTransform(root, false);
        sopTerms(root);
        std::vector<PlainTerm> expected = termList();
        plainAbsorb(expected);
        sopAbsorb();
        const std::vector<PlainTerm> got = termList();
        ASSERT_EQ(got.size(), expected.size()) << text;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].removed, expected[i].removed) << text << " term " << i;
        sopFreeTerms();
        nodeFreeTree(root);
        nodePoolRelease();
    }
}

TEST_F(TermWork, ComparisonOverTheWordsInUseAgreesWithTheWholeVector) {
    std::mt19937 random(6);
    const int words = 9;
    for (int round = 0; round < 2000; ++round) {
        // Words 1, and two or three of the others, hold bits; the rest are 0.
        std::vector<int> used = {1};
        for (int w = 2; w < words; ++w)
            if (random() % 3 == 0) used.push_back(w);
        std::vector<uint16_t> a(2 * words), b(2 * words);
        for (int w : used) {
            const uint16_t common = uint16_t(random());
            a[w] = uint16_t(common | (random() % 4 == 0 ? random() : 0));
            b[w] = uint16_t(random() % 2 ? a[w] : common);
            a[words + w] = uint16_t(random()) & a[w];
            b[words + w] = uint16_t(random() % 2 ? a[words + w] ^ (random() % 3 == 0 ? 1u << (random() % 16) : 0u)
                                                   : random()) & b[w];
        }
        const TermMatch whole = termCompare(a.data(), a.data() + words, b.data(), b.data() + words, words);
        const TermMatch inUse = termCompareWords(a.data(), a.data() + words, b.data(), b.data() + words, used);
        EXPECT_EQ(inUse.result, whole.result) << round;
        EXPECT_EQ(inUse.direction, whole.direction) << round;
        EXPECT_EQ(inUse.variable, whole.variable) << round;
    }
}

// The row search as a scan of every row of the part, in row order: what
// termFindMatch(0, f) does without its index.
int plainFindMatch(BuildFrame& f) {
    const int rows = f.header.cnt;
    if (rows == 0) return -1;
    const int c = f.cursor;
    int first = 0, last = rows - 1;
    if (f.groupEnd >= 0) {
        if (c <= f.groupEnd) last = std::min(f.groupEnd, rows - 1);
        else first = f.groupEnd + 1;
    }
    auto clear = [&](int r) { termClear(f.var(r), f.dat(r), f.pol(r), f.ptbase); };
    f.lastResult = 0;
    for (int r = first; r <= last; ++r) {
        if (r == c) continue;
        const TermMatch m = termCompareWords(f.dat(r), f.pol(r), f.dat(c), f.pol(c), f.usedWords);
        f.lastResult = m.result;
        if (m.result == 0) continue;
        if (m.result == 2 && m.direction == 0) {
            frmCopyTerm(f.var(r), f.dat(r), f.pol(r), f.var(c), f.dat(c), f.pol(c), f.ptbase);
            f.dat(r)[0] |= tfRowNext;
        } else if (m.result == 3) {
            tfClearBit(f.dat(r), unsigned(m.variable));
            tfClearBit(f.pol(r), unsigned(m.variable));
            if (termIsOnly(f.dat(r), 0, f.ptbase)) {
                tfSetBit(f.dat(r), tfColTrue);
                tfSetBit(f.pol(r), tfColTrue);
            }
        }
        clear(c);
        return r;
    }
    return -1;
}

// termMergeAll over plainFindMatch.
void plainMergeAll(BuildFrame& f) {
    auto copy = [&](int to, int from) {
        if (to != from) frmCopyTerm(f.var(to), f.dat(to), f.pol(to), f.var(from), f.dat(from), f.pol(from), f.ptbase);
    };
    bool merged = true;
    while (merged && f.header.cnt >= 2) {
        merged = false;
        for (f.cursor = 0; f.cursor < f.header.cnt;) {
            const int rows = f.header.cnt, c = f.cursor;
            int first = 0, last = rows - 1;
            if (f.groupEnd >= 0) {
                if (c <= f.groupEnd) last = f.groupEnd;
                else first = f.groupEnd + 1;
            }
            bool gone = tfTestBit(f.dat(c), tfColFalse) && last - first + 1 > 1;
            if (!gone) {
                gone = plainFindMatch(f) >= 0;
                if (gone && f.lastResult == 3) merged = true;
            }
            if (!gone) {
                ++f.cursor;
                continue;
            }
            const int lastRow = rows - 1;
            if (f.groupEnd >= 0 && c <= f.groupEnd) {
                copy(c, f.groupEnd);
                copy(f.groupEnd, lastRow);
                --f.groupEnd;
                if (f.groupEnd >= 0) f.dat(f.groupEnd)[0] |= tfRowNext;
            } else {
                copy(c, lastRow);
            }
            termClear(f.var(lastRow), f.dat(lastRow), f.pol(lastRow), f.ptbase);
            --f.header.cnt;
            if (c < f.header.cnt) f.dat(c)[0] |= tfRowNext;
            if (f.header.cnt > 0) f.dat(f.header.cnt - 1)[0] = tfRowLast;
        }
    }
    if (f.header.cnt > 0) f.dat(f.header.cnt - 1)[0] = tfRowLast;
    if (f.groupEnd >= 0 && f.groupEnd < f.header.cnt) f.dat(f.groupEnd)[0] = tfRowGroupEnd;
}

std::vector<uint16_t> rowsOf(const BuildFrame& f) {
    return std::vector<uint16_t>(f.matrix, f.matrix + size_t(f.header.cnt) * f.stride);
}

TEST_F(TermWork, TheRowIndexFindsWhatAScanOfEveryRowFinds) {
    std::mt19937 random(60);
    for (int round = 0; round < 400; ++round) {
        // Terms of up to five literals over a few variables spread across
        // three words, so that equal terms, terms one literal apart and terms
        // holding others are frequent; some false and true rows; in some
        // rounds an exclusive-or's first group ends part of the way in.
        BuildFrame fast, plain;
        for (BuildFrame* f : {&fast, &plain}) {
            f->header.nvar = 48;
            frmAlloc(*f, 10);
        }
        const int pick[] = {2, 3, 5, 7, 16, 17, 30, 33, 40};
        const int spread = 3 + int(random() % 7);
        const int terms = 1 + int(random() % 60);
        const int groupAt = random() % 3 == 0 ? int(random() % terms) : -1;
        for (int t = 0; t < terms; ++t) {
            std::vector<std::pair<int, bool>> literals;
            const int kind = int(random() % 20);
            if (kind == 0) {
                literals.push_back({tfColFalse, true});
            } else {
                if (kind == 1) literals.push_back({tfColTrue, true});
                const int length = int(random() % 6);
                for (int l = 0; l < length; ++l) literals.push_back({pick[random() % spread], random() % 2 == 0});
            }
            for (BuildFrame* f : {&fast, &plain}) {
                if (t == groupAt) f->groupEnd = f->header.cnt;
                const int c = f->cursor;
                for (auto [v, positive] : literals) {
                    if (tfTestBit(f->dat(c), unsigned(v))) continue;  // the first polarity stays
                    tfSetBit(f->dat(c), unsigned(v));
                    if (positive) tfSetBit(f->pol(c), unsigned(v));
                    frmNoteVariable(*f, v);
                }
                tfSetBit(f->var(c), 47);
                const int found = f == &fast ? termFindMatch(0, *f) : plainFindMatch(*f);
                if (found >= 0) {
                    if (t == groupAt && f->groupEnd > 0) --f->groupEnd;  // the group's last term went
                    continue;
                }
                f->dat(c)[0] |= tfRowNext;
                ++f->header.cnt;
                ++f->cursor;
                if (f->header.cnt >= f->capacity) frmGrow(*f);
            }
            ASSERT_EQ(fast.header.cnt, plain.header.cnt) << round << " term " << t;
            ASSERT_EQ(rowsOf(fast), rowsOf(plain)) << round << " term " << t;
        }
        termMergeAll(fast);
        plainMergeAll(plain);
        EXPECT_EQ(fast.header.cnt, plain.header.cnt) << round;
        EXPECT_EQ(fast.groupEnd, plain.groupEnd) << round;
        EXPECT_EQ(rowsOf(fast), rowsOf(plain)) << round;
        frmFree(fast);
        frmFree(plain);
    }
}

// A second passes at every reading of this clock.
std::time_t clockNow = 0;
std::time_t runningClock() { return ++clockNow; }

TEST_F(TermWork, ALongFrameBuildTicksTheProgress) {
    // The rows of a frame are added without taking nodes from the pool:
    // the row search ticks by itself. Thirty terms, 29 searches (the first
    // term has no row to search) at seconds 2 to 30: ticks at 7, 13, 19 and
    // 25, each sending 106 twice.
    HWND status = CreateRecorder();
    errSetStatusWindow(status);
    errSetClock(runningClock);
    clockNow = 0;
    errProgressStart();
    BuildFrame f;
    f.header.nvar = 40;
    frmAlloc(f, 10);
    for (int t = 0; t < 30; ++t) {
        for (int v = 0; v < 5; ++v) {
            tfSetBit(f.dat(f.cursor), unsigned(2 + 5 * v + (t >> v) % 5));
            frmNoteVariable(f, 2 + 5 * v + (t >> v) % 5);
        }
        if (termFindMatch(0, f) >= 0) continue;
        ++f.header.cnt;
        ++f.cursor;
        if (f.header.cnt >= f.capacity) frmGrow(f);
    }
    errSetClock(nullptr);
    errProgressEnd();
    int ticks = 0;
    for (const MSG& m : RecordedMessages(status)) ticks += m.message == msgProgress;
    EXPECT_EQ(ticks, 8);
    EXPECT_EQ(output(), "._._\n");
    frmFree(f);
    errSetStatusWindow(nullptr);
    DestroyWindow(status);
}

}  // namespace
