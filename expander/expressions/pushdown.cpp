// Negation push-down, exclusive-or treatment and compaction over the
// expression trees, and dmExpand, which runs them for one output and hands
// every AND above an OR to the flattening, children before parents.
#include "pushdown.h"

#include "errors.h"
#include "reader/nodecodes.h"
#include "sop.h"

namespace {

struct PushdownState {
    ExprNode* root = nullptr;  // the tree the push-down compacts again
};
PushdownState dm;

bool isKind(OpKind k, OpKind a, OpKind b) { return k == a || k == b; }

// The leaf of a folded operand.
ExprNode* leafOf(OpKind kind, uintptr_t field) {
    // Builds a new leaf for an operand folded into its parent's code. A positive or negative
    // literal keeps its symbol field in right, with the complement flag for okNeg. Any other kind
    // becomes a constant, which is 1 only for okTrue; okFalse gives the constant 0.
    ExprNode* n = nodeNew();
    if (isKind(kind, okPos, okNeg)) {
        n->code = ncLiteral;
        n->nflags = kind == okNeg ? nfNegated : 0;
        n->right = field;
    } else {
        n->code = ncConst;
        n->right = kind == okTrue ? 1 : 0;
    }
    return n;
}

// DeMorgan on one complemented AND or OR: the other family, every folded
// operand complemented, every child marked complemented.
void dual(ExprNode* n) {
    // Codes are built with the right kind before the left, as in refold, so the operands keep
    // their sides. Folded constants are rewritten to the 0 or 1 of their dual kind. A child only
    // has its complement bit toggled, and the push-down then carries that into the child.
    int base = ncFamily(n->code);
    OpKind r = ncDualKind(ncRightKind(n->code));
    OpKind l = ncDualKind(ncLeftKind(n->code));
    n->code = uint8_t(ncCode(base == ncAnd ? ncOr : ncAnd, r, l));
    n->nflags &= uint8_t(~nfNegated);
    if (isKind(r, okFalse, okTrue)) n->right = r == okTrue;
    if (isKind(l, okFalse, okTrue)) n->left = l == okTrue;
    if (r == okChild && n->right) asNode(n->right)->nflags ^= nfNegated;
    if (l == okChild && n->left) asNode(n->left)->nflags ^= nfNegated;
}

// A NOT of a folded operand becomes the leaf it stands for.
void notToLeaf(ExprNode* n) {
    // The node's own complement bit cancels the NOT. For example, an uncomplemented ncNotPos gives
    // a complemented literal, while a complemented ncNotPos gives a positive literal. The symbol
    // stays in right, and left is cleared because a leaf has no left operand.
    bool neg = n->nflags & nfNegated;
    uint8_t code = n->code;
    n->left = 0;
    if (code == ncNotPos || code == ncNotNeg) {
        bool complemented = (code == ncNotPos) != neg;
        n->code = ncLiteral;
        n->nflags = complemented ? nfNegated : uint8_t(n->nflags & ~nfNegated);
    } else {
        bool isTrue = (code == ncNotFalse) != neg;
        n->code = ncConst;
        n->nflags = 0;
        n->right = isTrue ? 1 : 0;
    }
}

// Folds the leaf children of an AND or OR into it.
void refold(ExprNode* n) {
    // Runs after a child has turned into a leaf. The leaf's value moves into the parent's operand
    // field and the leaf is freed, so the parent's code again names folded operands.
    int base = ncFamily(n->code);
    OpKind r = ncRightKind(n->code), l = ncLeftKind(n->code);
    if (r == okChild && nodeIsLeaf(asNode(n->right))) {
        ExprNode* leaf = asNode(n->right);
        r = nodeLeafKind(leaf);
        n->right = leaf->right;
        nodeDelete(leaf);
    }
    if (l == okChild && nodeIsLeaf(asNode(n->left))) {
        ExprNode* leaf = asNode(n->left);
        l = nodeLeafKind(leaf);
        n->left = leaf->right;
        nodeDelete(leaf);
    }
    n->code = uint8_t(ncCode(base, r, l));
}

// The walk visits a parent before its descendants, and each AND found is pushed onto the front of
// the list. The list therefore ends with children before parents, which is the order dmExpand
// needs. Walks stop at positive literals and constants.
void collectAnds(ExprNode* n, ListCell** list) {
    if (!n || nodeIsPosLiteral(n) || nodeIsConst(n)) return;
    if (nodeIsAndWithChild(n)) {
        ListCell* c = cellNew();
        c->item = asField(n);
        c->next = *list;
        *list = c;
    }
    collectAnds(nodeRightChild(n), list);
    collectAnds(nodeLeftChild(n), list);
}

bool hasOrBelow(const ExprNode* n) {
    ExprNode* r = nodeRightChild(n);
    ExprNode* l = nodeLeftChild(n);
    return nodeIsOrWithChild(r) || nodeIsOrFolded(r) || nodeIsOrWithChild(l) || nodeIsOrFolded(l);
}

}  // namespace

void dmReset() { dm = PushdownState{}; }

bool dmKeepXor(const SymbolEntry& target, const DeviceRecord& device, bool mode1, bool xorKeep) {
    if (target.lptcell < 0) return false;
    if (mode1) return xorKeep;
    if (size_t(target.lptcell) >= device.cells.size()) return false;
    return device.cells[target.lptcell].xorterms != 0;
}

// A chain of NOTs over children is collapsed one link at a time. The operand's bit is toggled only
// when the NOT itself is uncomplemented, so a complemented NOT cancels out. Any unknown code
// reports 1021, but the walk still goes on to the children.
void dmPushNegation(ExprNode* n) {
    if (!n) return;
    while (n->code == ncNot && n->right) {
        ExprNode* operand = asNode(n->right);
        if (!(n->nflags & nfNegated)) operand->nflags ^= nfNegated;
        nodeCopy(n, operand);
        nodeDelete(operand);
    }
    int base = ncFamily(n->code);
    if (base == ncAnd || base == ncOr) {
        if (n->nflags & nfNegated) dual(n);
    } else if (n->code >= ncNotPos && n->code <= ncNotTrue) {
        notToLeaf(n);
        dmCompact(dm.root);  // may fold n into its parent: n is not read again
        return;
    } else if (base != ncXor && n->code != ncLiteral && n->code != ncMember && n->code != ncConst) {
        errReport(1021, nullptr);
    }
    dmPushNegation(nodeLeftChild(n));
    dmPushNegation(nodeRightChild(n));
}

ExprNode* dmToggle(ExprNode* n) {
    if (!n) return n;
    n->nflags ^= nfNegated;
    dmPushNegation(n);
    return n;
}

// Only the bit changes. The caller has to run the push-down before anything relies on the tree
// being free of complements.
void dmFlip(ExprNode* n) {
    if (n) n->nflags ^= nfNegated;
}

// An exclusive-or without the keep mark is expanded. A kept one that is complemented moves the
// complement to its left operand, because not(a xor b) equals (not a) xor b. The recursion then
// reaches the children built by the expansion, so nested exclusive-ors are expanded as well.
void dmXor(ExprNode* n) {
    if (!n) return;
    if (ncFamily(n->code) == ncXor) {
        if (!(n->nflags & nfKeepXor)) {
            dmExpandXor(n);
        } else if (n->nflags & nfNegated) {
            // The complement moves to the left operand.
            n->nflags &= uint8_t(~nfNegated);
            OpKind l = ncLeftKind(n->code);
            if (l == okChild) {
                dmToggle(asNode(n->left));
            } else {
                OpKind d = ncDualKind(l);
                n->code = uint8_t(ncCode(ncXor, ncRightKind(n->code), d));
                if (isKind(d, okFalse, okTrue)) n->left = d == okTrue;
            }
        }
    }
    dmXor(nodeLeftChild(n));
    dmXor(nodeRightChild(n));
}

// a xor b becomes a·¬b + ¬a·b. When the node is complemented it becomes a·b + ¬a·¬b instead.
// Folded operands are first turned into leaves, so that their copies can be complemented with
// dmToggle.
void dmExpandXor(ExprNode* n) {
    OpKind lk = ncLeftKind(n->code), rk = ncRightKind(n->code);
    ExprNode* a = lk == okChild ? asNode(n->left) : leafOf(lk, n->left);
    ExprNode* b = rk == okChild ? asNode(n->right) : leafOf(rk, n->right);
    ExprNode* notA = dmToggle(nodeCopyTree(a));
    ExprNode* notB = dmToggle(nodeCopyTree(b));
    ExprNode *left, *right;
    if (n->nflags & nfNegated) {
        left = dmMakeAnd(ncAnd, a, b);
        right = dmMakeAnd(ncAnd, notA, notB);
    } else {
        left = dmMakeAnd(ncAnd, a, notB);
        right = dmMakeAnd(ncAnd, notA, b);
    }
    n->code = ncOr;
    n->nflags &= uint8_t(~nfNegated);
    n->left = asField(left);
    n->right = asField(right);
}

// The walk is post-order, so each child is refolded before its parent folds it in turn.
void dmCompact(ExprNode* n) {
    errProgress();
    if (!n) return;
    dmCompact(nodeLeftChild(n));
    dmCompact(nodeRightChild(n));
    int base = ncFamily(n->code);
    if (base == ncAnd || base == ncOr) refold(n);
}

// dm.root is set only while this runs, so that notToLeaf can compact from the top. The keep mark
// goes on after the push-down; the exclusive-or treatment then sees it.
void dmTransform(ExprNode* root, bool keep) {
    if (!root) return;
    dm.root = root;
    dmPushNegation(root);
    if (keep && ncFamily(root->code) == ncXor) root->nflags |= nfKeepXor;
    dmXor(root);
    dm.root = nullptr;
}

// Each AND is flattened, children first, so a parent meets its children already as sums of
// products. A node is flattened again as long as it is still an AND over an OR. sopSetRoot lets
// the term-limit message tell whether its count belongs to the whole output.
void dmExpand(ExprNode* root, bool keep) {
    if (!root) return;
    dmTransform(root, keep);
    sopSetRoot(root);
    ListCell* list = nullptr;
    collectAnds(root, &list);
    while (list) {
        auto* n = asNode(list->item);
        while (nodeIsAndWithChild(n) && hasOrBelow(n)) {
            dmCompact(n);
            sopFlatten(n);
        }
        ListCell* next = list->next;
        cellDelete(list);
        list = next;
    }
}
