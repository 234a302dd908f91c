// The node code tables, the predicates and the folding rule, and the tree
// utilities (free, copy, debug dump).
#include "nodecodes.h"

#include <cstdio>

#include "termframe.h"

// Pos and Neg swap, False and True swap; okChild and any other kind give okChild, so a child side
// stays a child when operands are complemented.
OpKind ncDualKind(OpKind k) {
    switch (k) {
    case okPos: return okNeg;
    case okNeg: return okPos;
    case okFalse: return okTrue;
    case okTrue: return okFalse;
    default: return okChild;
    }
}

namespace {

// The meaning of a 'T': false when (0, bit 0 clear) or (1, bit 0 set).
bool constIsFalse(const ExprNode* n) {
    // A 'T' keeps its value in `right` and its meaning may be flipped by nfNegated: right 0
    // unflagged or right 1 flagged is false, right 0 flagged is true, and any other value counts
    // as true.
    bool neg = n->nflags & nfNegated;
    return (n->right == 0 && !neg) || (n->right == 1 && neg);
}

// A code belongs to the family only inside base to base+24; "with child" means either side is
// okChild. Example: code 22 is AND offset 21 {okFalse, okChild}, so it counts as with child.
bool inFamily(const ExprNode* n, int base, bool child) {
    if (!n || ncFamily(n->code) != base) return false;
    const OffsetForm& f = ncForms[n->code - base];
    bool hasChild = f.right == okChild || f.left == okChild;
    return hasChild == child;
}

}  // namespace

// Only a 'T' can be false or true; a literal is neither.
bool nodeIsFalse(const ExprNode* n) { return nodeIsConst(n) && constIsFalse(n); }
bool nodeIsTrue(const ExprNode* n) { return nodeIsConst(n) && !constIsFalse(n); }
bool nodeIsAndWithChild(const ExprNode* n) { return inFamily(n, ncAnd, true); }
bool nodeIsOrWithChild(const ExprNode* n) { return inFamily(n, ncOr, true); }
bool nodeIsXorWithChild(const ExprNode* n) { return inFamily(n, ncXor, true); }
bool nodeIsAndFolded(const ExprNode* n) { return inFamily(n, ncAnd, false); }
bool nodeIsXorFolded(const ExprNode* n) { return inFamily(n, ncXor, false); }
bool nodeIsOrFolded(const ExprNode* n) { return inFamily(n, ncOr, false); }

// Expects a leaf: any code other than 'L' is read as a 'T'.
OpKind nodeLeafKind(const ExprNode* n) {
    if (n->code == ncLiteral) return (n->nflags & nfNegated) ? okNeg : okPos;
    return constIsFalse(n) ? okFalse : okTrue;
}

void foldOperands(ExprNode* op, ExprNode* right, ExprNode* left) {
    // Any NOT code is accepted, so a node already typed as a NOT can be folded again.
    if (op->code >= ncNot && op->code <= ncNotTrue) {
        if (nodeIsLeaf(right)) {
            // ncNot plus the kind picks the code: okPos gives 80, okNeg 81, okFalse 82, okTrue 83.
            // The leaf is deleted, so the caller must not use `right` afterwards.
            op->code = uint8_t(ncNot + nodeLeafKind(right));
            op->right = right->right;
            nodeDelete(right);
        } else {
            op->code = ncNot;
            op->right = asField(right);
        }
        return;
    }
    // The family is taken from op's current code, so op must already hold a family base or any
    // code of that family.
    int base = ncFamily(op->code);
    OpKind rk = okChild, lk = okChild;
    // Both sides are first stored as child pointers; a leaf side then overwrites its field with
    // the folded value.
    op->right = asField(right);
    op->left = asField(left);
    if (nodeIsLeaf(right)) {
        rk = nodeLeafKind(right);
        op->right = right->right;
        nodeDelete(right);
    }
    if (nodeIsLeaf(left)) {
        lk = nodeLeafKind(left);
        op->left = left->right;
        nodeDelete(left);
    }
    // Example: a positive literal on the right and a child on the left give
    // offsets[okPos][okChild] = 1, so an AND becomes code 2.
    op->code = uint8_t(ncCode(base, rk, lk));
}

ExprNode* dmMakeAnd(int base, ExprNode* left, ExprNode* right) {
    ExprNode* n = nodeNew();
    n->code = uint8_t(base);
    // The arguments are handed on in (right, left) order, as foldOperands expects.
    foldOperands(n, right, left);
    return n;
}

// Only child links are followed; folded fields hold values, not nodes, so they are never freed.
void nodeFreeTree(ExprNode* root) {
    if (!root) return;
    nodeFreeTree(nodeLeftChild(root));
    nodeFreeTree(nodeRightChild(root));
    nodeDelete(root);
}

// Shallow: dest shares src's children, so freeing both trees would free them twice.
void nodeCopy(ExprNode* dest, const ExprNode* src) {
    dest->code = src->code;
    dest->nflags = src->nflags;
    dest->left = src->left;
    dest->right = src->right;
}

ExprNode* nodeCopyTree(const ExprNode* root) {
    if (!root) return nullptr;
    ExprNode* n = nodeNew();
    nodeCopy(n, root);
    // A member's left field is treated as a node link and copied deeply, along with ordinary left
    // children.
    if (ncHasLeftChild(root->code) || root->code == ncMember) n->left = asField(nodeCopyTree(asNode(root->left)));
    if (ncHasRightChild(root->code)) n->right = asField(nodeCopyTree(asNode(root->right)));
    return n;
}

namespace {

bool leftIsLiteral(int code) {
    OpKind k = ncLeftKind(code);
    return ncFamily(code) && (k == okPos || k == okNeg);
}

// A literal side holds a symbol pointer and is printed by name; 'L', 'M' and NOT of a literal hold
// one on the right, while a 'T' prints as a number.
bool rightIsLiteral(int code) {
    OpKind k = ncRightKind(code);
    if (ncFamily(code)) return k == okPos || k == okNeg;
    return code == ncLiteral || code == ncMember || code == ncNotPos || code == ncNotNeg;
}

std::string fieldText(uintptr_t field, bool literal) {
    if (literal) return field ? asSymbol(field)->name : "";
    return std::to_string(field);
}

void dump(const ExprNode* n, std::string& out) {
    char head[64];
    // The node count is the pool's count at dump time, so it is repeated unchanged on every node's
    // line.
    std::snprintf(head, sizeof head, "tree type %d  node cnt = %d\n", n->code, nodesInUse());
    out += head;
    // A member's left is followed only when it is set; when it is zero, the field itself is
    // printed.
    bool leftChild = ncHasLeftChild(n->code) || (n->code == ncMember && n->left);
    if (leftChild && n->left) {
        out += "L\n";
        dump(asNode(n->left), out);
    } else {
        out += fieldText(n->left, leftIsLiteral(n->code)) + "\n";
    }
    if (ncHasRightChild(n->code) && n->right) {
        out += "R\n";
        dump(asNode(n->right), out);
    } else {
        out += fieldText(n->right, rightIsLiteral(n->code)) + "\n";
    }
    out += "G\n";
}

}  // namespace

// A null root gives an empty string.
std::string nodeDumpTree(const ExprNode* root) {
    std::string out;
    if (root) dump(root, out);
    return out;
}
