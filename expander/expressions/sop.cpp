// Multiplying out an AND over sums of products: the ORs of an operand are
// collected in post-order, their parts become terms (or multiply the terms
// so far, one block of copies per disjunct), absorption keeps the earlier of
// equal terms, and the rebuilt OR tree lists the terms last first.
#include "sop.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "errors.h"
#include "reader/messages.h"
#include "reader/nodecodes.h"

namespace {

constexpr int codeTooManyTerms = 28;

struct SopState {
    bool hasTrueOr = false;
    int termCount = 0;
    int orCount = 0;
    ListCell* ors = nullptr;
    ExprNode* termHead = nullptr;
    ExprNode* termTail = nullptr;
    ExprNode* newHead = nullptr;
    ExprNode* newTail = nullptr;
    ExprNode* current = nullptr;
    std::string output;   // the output being expanded, for the messages
    int cellLimit = 0;    // the most terms the output's cell takes, 0: none
    const ExprNode* root = nullptr;  // the root of the output's expression
};
SopState sop;

// A multiplication whose terms no frame could hold stops the pass before
// the copies are made.
void checkProduct(long long terms, long long disjuncts) {
    const long long total = terms * disjuncts;
    if (total <= sopTermLimit) return;
    const std::string text = "product terms of " + sop.output + ": " + std::to_string(terms) + " x " +
                             std::to_string(disjuncts) + " = " + std::to_string(total) + ", more than " +
                             std::to_string(sopTermLimit);
    errFatal(vbCodeOutOfMemory, text.c_str());
}

bool orHasTrue(int code) {
    switch (code) {
    case 61: case 62: case 63: case 66: case 67: case 70: case 71: case 73: case 75: return true;
    default: return false;
    }
}

void collectWalk(ExprNode* n) {
    if (!n || nodeIsPosLiteral(n) || nodeIsConst(n)) return;
    if (n->code >= ncOr && n->code < ncOr + ncFamilySize) {
        ++sop.orCount;
        ListCell* c = cellNew();
        c->item = asField(n);
        c->next = sop.ors;
        sop.ors = c;
        if (orHasTrue(n->code)) sop.hasTrueOr = true;
    }
    collectWalk(nodeRightChild(n));
    collectWalk(nodeLeftChild(n));
}

void collectOrs(ExprNode* operand) {
    sop.hasTrueOr = false;
    sop.orCount = 0;
    sop.ors = nullptr;
    collectWalk(operand);
}

ListCell* takeOr() {
    ListCell* c = sop.ors;
    sop.ors = c->next;
    return c;
}

void dropOrs() {
    while (sop.ors) cellDelete(takeOr());
}

ExprNode* chainOf(const ExprNode* term) { return asNode(term->left); }
bool chainIsFalse(const ExprNode* term) { return chainOf(term) && chainOf(term)->code == ncConst; }

void freeChain(ExprNode* link) {
    while (link) {
        ExprNode* next = asNode(link->left);
        nodeDelete(link);
        link = next;
    }
}

void freeTermList(ExprNode* term) {
    while (term) {
        ExprNode* next = asNode(term->right);
        freeChain(chainOf(term));
        nodeDelete(term);
        term = next;
    }
}

ExprNode* copyTerm(const ExprNode* term) {
    ExprNode* t = nodeNew();
    t->code = ncOr;
    ExprNode* tail = nullptr;
    for (const ExprNode* l = chainOf(term); l; l = asNode(l->left)) {
        ExprNode* c = nodeNew();
        c->code = l->code;
        c->nflags = l->nflags;
        c->right = l->right;
        if (tail) tail->left = asField(c);
        else t->left = asField(c);
        tail = c;
    }
    return t;
}

// One part of an OR as a disjunct of the term being filled: an AND child
// (or a leaf the compaction left), a folded literal, or a false operand.
void addChildPart(ExprNode* child) {
    if (!child) return;
    if (ncFamily(child->code) == ncAnd) sopAddAnd(child);
    else if (child->code == ncLiteral) sopAddLiteral(asSymbol(child->right), child->nflags & nfNegated);
    else if (nodeIsFalse(child)) sopFalse();
}

void addFolded(OpKind kind, uintptr_t field) {
    if (kind == okPos || kind == okNeg) sopAddLiteral(asSymbol(field), kind == okNeg);
    else if (kind == okFalse) sopFalse();
}

// The parts of one OR node in their order; a child OR contributes nothing
// (it is in the list itself). withFalse: a false operand is a part too,
// taken after the other part (multiplication); otherwise it makes a false
// term only while the list is still empty.
template <class Part>
void orParts(ExprNode* n, bool withFalse, Part part) {
    OpKind r = ncRightKind(n->code), l = ncLeftKind(n->code);
    auto child = [&](uintptr_t field) {
        ExprNode* c = asNode(field);
        if (c && ncFamily(c->code) != ncOr) part([c] { addChildPart(c); });
    };
    auto literal = [&](OpKind k, uintptr_t field) { part([k, field] { addFolded(k, field); }); };
    auto falsePart = [&] {
        if (withFalse) part([] { sopFalse(); });
        else if (!sop.newHead) part([] { sopFalse(); });
    };
    bool rLit = r == okPos || r == okNeg, lLit = l == okPos || l == okNeg;
    if (r == okChild && l == okChild) {         // 51
        child(n->left);
        child(n->right);
    } else if (rLit && l == okChild) {          // 52, 53
        literal(r, n->right);
        child(n->left);
    } else if (r == okChild && lLit) {          // 54, 55
        literal(l, n->left);
        child(n->right);
    } else if (rLit && lLit) {                  // 56-59
        literal(r, n->right);
        literal(l, n->left);
    } else if (rLit && l == okFalse) {          // 64, 65
        literal(r, n->right);
        if (withFalse) falsePart();
    } else if (r == okFalse && lLit) {          // 68, 69
        literal(l, n->left);
        if (withFalse) falsePart();
    } else if (r == okFalse && l == okFalse) {  // 60
        falsePart();
        if (withFalse) falsePart();
    } else if (r == okFalse && l == okChild) {  // 72
        child(n->left);
        falsePart();
    } else if (r == okChild && l == okFalse) {  // 74
        child(n->right);
        falsePart();
    }
}

// A term of one literal or of none, replacing the term list.
void singleTerm() {
    sop.newHead = sop.newTail = nullptr;
    sopNewTerm();
    sop.termHead = sop.termTail = sop.newHead;
}

// A leaf for one literal of a chain.
ExprNode* leafOf(const ExprNode* link) {
    ExprNode* n = nodeNew();
    n->code = ncLiteral;
    n->nflags = link->nflags;
    n->right = link->right;
    return n;
}

OpKind kindOf(const ExprNode* link) { return (link->nflags & nfNegated) ? okNeg : okPos; }

// The AND tree of a chain, as dmMakeAnd would type it literal by literal
// (each later literal the left operand of a new AND over the tree so far),
// without the leaves that it would fold and give back.
ExprNode* andTreeOf(const ExprNode* chain) {
    if (!chain) return nullptr;
    const ExprNode* second = asNode(chain->left);
    if (!second) return leafOf(chain);
    ExprNode* tree = nodeNew();
    tree->code = uint8_t(ncCode(ncAnd, kindOf(chain), kindOf(second)));
    tree->right = chain->right;
    tree->left = second->right;
    for (const ExprNode* l = asNode(second->left); l; l = asNode(l->left)) {
        ExprNode* n = nodeNew();
        n->code = uint8_t(ncCode(ncAnd, okChild, kindOf(l)));
        n->left = l->right;
        n->right = asField(tree);
        tree = n;
    }
    return tree;
}

bool removed(const ExprNode* t) { return t->nflags & nfNegated; }
void markRemoved(ExprNode* t) { t->nflags |= nfNegated; }

}  // namespace

void sopReset() { sop = SopState{}; }

void sopSetOutput(const SymbolEntry* target, int cellTermLimit) {
    sop.output = target ? sopSymbolText(*target) : std::string();
    sop.cellLimit = cellTermLimit;
    sop.root = nullptr;
}

void sopSetRoot(const ExprNode* root) { sop.root = root; }

std::string sopSymbolText(const SymbolEntry& symbol) { return errSymbolText(symbol.name, symbol.ext); }

int sopCellTermLimit(const DeviceRecord& device, const SymbolEntry& target, const std::string& part, bool modeOne) {
    const GeneralRecord& g = device.general;
    if (modeOne || g.arch == 4 || g.arch == 5 || g.arch == 8 || g.arch == 9) return 0;
    if (target.lptcell < 0 || size_t(target.lptcell) >= device.cells.size()) return 0;
    int most = device.cells[size_t(target.lptcell)].ptmax;
    if (most == 0) return 0;
    // The max5 family lends a cell the terms of its expander pool.
    if (part.rfind("max5", 0) == 0) most += 2 * int(g.nffs);
    return most;
}
ExprNode* sopTermHead() { return sop.termHead; }
int sopTermCount() { return sop.termCount; }

void sopFreeTerms() {
    freeTermList(sop.termHead);
    sop.termHead = sop.termTail = nullptr;
    sop.termCount = 0;
}

void sopNewTerm() {
    checkProduct(sop.termCount + 1, 1);
    ExprNode* t = nodeNew();
    t->code = ncOr;
    if (sop.newTail) sop.newTail->right = asField(t);
    else sop.newHead = t;
    sop.newTail = t;
    ++sop.termCount;
    sop.current = t;
}

void sopAddLiteral(SymbolEntry* symbol, bool complemented) {
    ExprNode* t = sop.current;
    if (!t) return;
    ExprNode* head = chainOf(t);
    if (head && head->code == ncConst) return;
    uint8_t pol = complemented ? nfNegated : 0;
    for (ExprNode* l = head; l; l = asNode(l->left)) {
        if (l->right != asField(symbol)) continue;
        if (l->nflags == pol) return;
        sopFalse();
        return;
    }
    ExprNode* n = nodeNew();
    n->code = ncLiteral;
    n->nflags = pol;
    n->right = asField(symbol);
    n->left = t->left;
    t->left = asField(n);
}

void sopFalse() {
    ExprNode* t = sop.current;
    if (!t || chainIsFalse(t)) return;
    ExprNode* n = nodeNew();
    n->code = ncConst;
    n->left = t->left;
    t->left = asField(n);
}

void sopAddAnd(ExprNode* tree) {
    if (!tree) return;
    sopAddAnd(nodeRightChild(tree));
    sopAddAnd(nodeLeftChild(tree));
    OpKind r = ncRightKind(tree->code), l = ncLeftKind(tree->code);
    if (ncFamily(tree->code) != ncAnd) return;
    if (r == okFalse || l == okFalse) {
        sopFalse();
        return;
    }
    addFolded(r, tree->right);
    addFolded(l, tree->left);
}

void sopTerms(ExprNode* operand) {
    sop.newHead = sop.newTail = nullptr;
    sop.current = nullptr;
    collectOrs(operand);
    if (sop.hasTrueOr) {
        dropOrs();
        return;
    }
    if (sop.orCount > 0) {
        while (sop.ors) {
            ListCell* c = takeOr();
            orParts(asNode(c->item), false, [](auto fill) {
                sopNewTerm();
                fill();
            });
            cellDelete(c);
        }
    } else {
        sopNewTerm();
        addChildPart(operand);
    }
    sop.termHead = sop.newHead;
    sop.termTail = sop.newTail;
}

void sopMultiply(ExprNode* operand) {
    collectOrs(operand);
    if (sop.hasTrueOr) {
        dropOrs();
        return;
    }
    int n = sop.termCount;
    if (sop.orCount > 0) checkProduct(n, sop.orCount + 1);
    if (sop.orCount == 0) {
        for (ExprNode* t = sop.termHead; t; t = asNode(t->right)) {
            sop.current = t;
            sopAddAnd(operand);
        }
        return;
    }
    // k copies of the n terms, then disjunct j goes into block j.
    for (int copy = 0; copy < sop.orCount; ++copy) {
        ExprNode* t = sop.termHead;
        for (int i = 0; i < n; ++i, t = asNode(t->right)) {
            ExprNode* c = copyTerm(t);
            sop.termTail->right = asField(c);
            sop.termTail = c;
        }
    }
    sop.termCount = n * (sop.orCount + 1);
    ExprNode* block = sop.termHead;
    while (sop.ors) {
        ListCell* c = takeOr();
        orParts(asNode(c->item), true, [&](auto fill) {
            for (int i = 0; i < n && block; ++i, block = asNode(block->right)) {
                sop.current = block;
                fill();
            }
        });
        cellDelete(c);
    }
}

// Absorption keeps the terms that hold no other term, the earliest of
// equal ones, and drops the false ones: the terms are compared by their
// literal sets, equal sets found by hashing and a term tested only against
// the kept terms with fewer literals, so that terms of one length (a product
// of sums, an expanded exclusive-or) cost no comparisons at all. A chain
// holds each literal once (sopAddLiteral), so a term is a set.
void sopAbsorb() {
    struct Term {
        ExprNode* node;
        uint64_t hash = 0;  // the XOR of a mixed word per literal: equal sets hash alike
        uint64_t mask = 0;  // one bit per literal, to skip most tests
        uint32_t first = 0, length = 0;  // the literals in `literals`
    };
    std::vector<Term> terms;
    std::vector<uintptr_t> literals;  // each literal: the symbol, its flags in the low byte
    auto mixed = [](uintptr_t key) {
        uint64_t x = uint64_t(key) * 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 32)) * 0xd6e8feb86659fd93ull;
        return x ^ (x >> 32);
    };
    for (ExprNode* t = sop.termHead; t; t = asNode(t->right)) {
        if (chainIsFalse(t)) {
            markRemoved(t);
            continue;
        }
        Term term{t};
        term.first = uint32_t(literals.size());
        for (const ExprNode* l = chainOf(t); l; l = asNode(l->left)) {
            const uintptr_t key = (l->right << 8) | l->nflags;
            const uint64_t z = mixed(key);
            literals.push_back(key);
            term.hash ^= z;
            term.mask |= uint64_t(1) << (z >> 58);
        }
        term.length = uint32_t(literals.size()) - term.first;
        terms.push_back(term);
    }
    auto begin = [&](const Term& t) { return literals.begin() + t.first; };
    auto end = [&](const Term& t) { return literals.begin() + t.first + t.length; };
    auto sameSet = [&](const Term& a, const Term& b) {
        if (a.hash != b.hash || a.length != b.length) return false;
        for (auto l = begin(a); l != end(a); ++l)
            if (std::find(begin(b), end(b), *l) == end(b)) return false;
        return true;
    };
    // The first of each set, through a table of open addressing.
    size_t slots = 16;
    while (slots < 2 * terms.size()) slots *= 2;
    std::vector<int> table(slots, -1);
    std::vector<size_t> kept;
    bool oneLength = true;
    for (size_t i = 0; i < terms.size(); ++i) {
        errProgress();
        size_t at = size_t(terms[i].hash) & (slots - 1);
        bool equal = false;
        for (; table[at] >= 0; at = (at + 1) & (slots - 1)) {
            if (sameSet(terms[size_t(table[at])], terms[i])) {
                equal = true;
                break;
            }
        }
        if (equal) {
            markRemoved(terms[i].node);
            continue;
        }
        table[at] = int(i);
        if (!kept.empty() && terms[kept[0]].length != terms[i].length) oneLength = false;
        kept.push_back(i);
    }
    if (oneLength) return;
    for (const Term& t : terms) std::sort(begin(t), end(t));
    std::stable_sort(kept.begin(), kept.end(), [&](size_t a, size_t b) { return terms[a].length < terms[b].length; });
    // By length: a term is tested against the shorter kept terms only.
    std::vector<size_t> shorter;
    std::vector<uint64_t> shorterMasks;  // walked in a row
    for (size_t k = 0, lengthStart = 0; k < kept.size(); ++k) {
        const Term& u = terms[kept[k]];
        if (k > 0 && u.length != terms[kept[k - 1]].length) {
            for (size_t j = lengthStart; j < k; ++j) {
                if (removed(terms[kept[j]].node)) continue;
                shorter.push_back(kept[j]);
                shorterMasks.push_back(terms[kept[j]].mask);
            }
            lengthStart = k;
        }
        for (size_t j = 0; j < shorter.size(); ++j) {
            if (shorterMasks[j] & ~u.mask) continue;
            const Term& s = terms[shorter[j]];
            errProgress();
            if (std::includes(begin(u), end(u), begin(s), end(s))) {
                markRemoved(u.node);
                break;
            }
        }
    }
}

ExprNode* sopRebuild() {
    ExprNode* result = nullptr;
    for (ExprNode* t = sop.termHead; t; t = asNode(t->right)) {
        if (removed(t)) continue;
        ExprNode* tree = andTreeOf(chainOf(t));
        if (!tree) {  // the term 1, which absorbed every other term
            tree = nodeNew();
            tree->code = ncConst;
            tree->right = 1;
        }
        result = result ? dmMakeAnd(ncOr, tree, result) : tree;
    }
    if (!result) {
        result = nodeNew();
        result->code = ncConst;
    }
    return result;
}

void sopFlatten(ExprNode* p) {
    sop.termHead = sop.termTail = nullptr;
    sop.termCount = 0;
    ExprNode* left = nodeLeftChild(p);
    ExprNode* right = nodeRightChild(p);
    OpKind rk = ncRightKind(p->code), lk = ncLeftKind(p->code);
    bool isFalse = false;
    if (rk == okChild && lk == okChild) {                           // 1
        sopTerms(left);
        nodeFreeTree(left);
        if (sop.termHead) sopMultiply(right);
        else sopTerms(right);
        nodeFreeTree(right);
    } else if ((rk == okPos || rk == okNeg) && lk == okChild) {     // 2, 3
        sopTerms(left);
        nodeFreeTree(left);
        if (!sop.termHead) singleTerm();
        for (ExprNode* t = sop.termHead; t; t = asNode(t->right)) {
            sop.current = t;
            sopAddLiteral(asSymbol(p->right), rk == okNeg);
        }
    } else if (rk == okChild && (lk == okPos || lk == okNeg)) {     // 4, 5
        singleTerm();
        sopAddLiteral(asSymbol(p->left), lk == okNeg);
        sopMultiply(right);
        nodeFreeTree(right);
    } else if (rk == okTrue && lk == okChild) {                     // 23
        sopTerms(left);
        nodeFreeTree(left);
    } else if (rk == okChild && lk == okTrue) {                     // 25
        sopTerms(right);
        nodeFreeTree(right);
    } else {                                                        // 22, 24
        nodeFreeTree(left);
        nodeFreeTree(right);
        isFalse = true;
    }
    p->left = p->right = 0;
    if (isFalse) {
        p->code = ncConst;
        p->nflags = 0;
        p->right = 0;
        return;
    }
    if (!sop.termHead) {
        p->code = ncConst;
        p->nflags = 0;
        p->right = 1;
        return;
    }
    sopAbsorb();
    if (sop.cellLimit > 0) {
        int kept = 0;
        for (ExprNode* t = sop.termHead; t; t = asNode(t->right)) kept += removed(t) ? 0 : 1;
        if (kept > sop.cellLimit) {
            // Below the output's root the terms are not all made yet: the
            // count so far is not the output's.
            const std::string count = p == sop.root ? std::to_string(kept) : "more than " + std::to_string(sop.cellLimit);
            const std::string text = sop.output + ": " + count + " terms, its cell takes " +
                                     std::to_string(sop.cellLimit) + " at most";
            errFatal(codeTooManyTerms, text.c_str());
        }
    }
    ExprNode* result = sopRebuild();
    sopFreeTerms();
    if (nodeIsLeaf(result)) {
        p->code = result->code;
        p->nflags = result->nflags;
        p->right = result->right;
    } else {
        nodeCopy(p, result);
    }
    nodeDelete(result);
}
