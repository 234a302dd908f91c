// The faster forms of the term algebra against the plain ones they replace:
// absorption by literal sets against the pairwise comparison of every two
// terms, and the comparison over the words in use against the one over
// every word, on random terms.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "exprpool.h"
#include "nodecodes.h"
#include "pushdown.h"
#include "sop.h"
#include "terms.h"
#include "treetest.h"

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

}  // namespace
