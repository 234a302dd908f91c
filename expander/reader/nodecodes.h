// Node codes of the expression trees: the AND, XOR and OR families whose
// offset says how each operand is held (child, folded literal or folded
// constant), the NOT codes and the leaves; the predicates over them, the
// folding rule every tree transformation uses, and the tree utilities.
#pragma once

#include <cstdint>
#include <string>

#include "exprpool.h"

constexpr uint8_t ncAnd = 1;       // family bases
constexpr uint8_t ncXor = 26;
constexpr uint8_t ncOr = 51;
constexpr int ncFamilySize = 25;
constexpr uint8_t ncLiteral = 76;  // 'L'
constexpr uint8_t ncMember = 77;   // 'M': a member of a field or group chain
constexpr uint8_t ncNot = 79;      // NOT of a child
constexpr uint8_t ncNotPos = 80;   // NOT of a folded positive literal
constexpr uint8_t ncNotNeg = 81;   //   ... complemented literal
constexpr uint8_t ncNotFalse = 82; //   ... false
constexpr uint8_t ncNotTrue = 83;  //   ... true
constexpr uint8_t ncConst = 84;    // 'T'

// How one operand of a family node is held.
enum OpKind : uint8_t { okChild, okPos, okNeg, okFalse, okTrue };

// The two operands of a family offset: right first, as the codes are listed.
struct OffsetForm {
    OpKind right;
    OpKind left;
};
// Offsets 0 to 24 of a family: how the right and the left operand are held.
inline constexpr OffsetForm ncForms[ncFamilySize] = {
    {okChild, okChild}, {okPos, okChild},   {okNeg, okChild},   {okChild, okPos},   {okChild, okNeg},
    {okPos, okPos},     {okPos, okNeg},     {okNeg, okPos},     {okNeg, okNeg},     {okFalse, okFalse},
    {okFalse, okTrue},  {okTrue, okFalse},  {okTrue, okTrue},   {okPos, okFalse},   {okNeg, okFalse},
    {okPos, okTrue},    {okNeg, okTrue},    {okFalse, okPos},   {okFalse, okNeg},   {okTrue, okPos},
    {okTrue, okNeg},    {okFalse, okChild}, {okTrue, okChild},  {okChild, okFalse}, {okChild, okTrue},
};

// The offset of each pair of operand kinds (right, left): the first form
// that holds them, 0 for a pair none holds.
struct NcOffsetTable {
    int offset[5][5] = {};
    constexpr NcOffsetTable() {
        for (int i = ncFamilySize - 1; i >= 0; --i) offset[ncForms[i].right][ncForms[i].left] = i;
    }
};
inline constexpr NcOffsetTable ncOffsets;

// The family base of a code (1, 26, 51), 0 for any other code.
inline int ncFamily(int code) {
    if (code >= ncAnd && code < ncAnd + ncFamilySize) return ncAnd;
    if (code >= ncXor && code < ncXor + ncFamilySize) return ncXor;
    if (code >= ncOr && code < ncOr + ncFamilySize) return ncOr;
    return 0;
}
inline int ncOffset(int code) { return code - ncFamily(code); }
// The code of a family with operands held so; the dual kinds swap positive
// and complemented, false and true.
inline int ncCode(int base, OpKind right, OpKind left) { return base + ncOffsets.offset[right][left]; }
OpKind ncDualKind(OpKind k);
// okChild for codes outside the families.
inline OpKind ncRightKind(int code) {
    const int base = ncFamily(code);
    return base ? ncForms[code - base].right : okChild;
}
inline OpKind ncLeftKind(int code) {
    const int base = ncFamily(code);
    return base ? ncForms[code - base].left : okChild;
}

inline bool ncHasLeftChild(int code) { return ncFamily(code) && ncLeftKind(code) == okChild; }
// NOT 79 included.
inline bool ncHasRightChild(int code) { return code == ncNot || (ncFamily(code) && ncRightKind(code) == okChild); }

// Predicates over nodes.
inline bool nodeIsLeaf(const ExprNode* n) { return n && (n->code == ncLiteral || n->code == ncConst); }  // 'L' or 'T'
inline bool nodeIsPosLiteral(const ExprNode* n) { return n && n->code == ncLiteral && !(n->nflags & nfNegated); }
inline bool nodeIsNegLiteral(const ExprNode* n) { return n && n->code == ncLiteral && (n->nflags & nfNegated); }
inline bool nodeIsConst(const ExprNode* n) { return n && n->code == ncConst; }
bool nodeIsFalse(const ExprNode* n);
bool nodeIsTrue(const ExprNode* n);
bool nodeIsAndWithChild(const ExprNode* n);   // 1-5, 22-25
bool nodeIsOrWithChild(const ExprNode* n);    // 51-55, 72-75
bool nodeIsXorWithChild(const ExprNode* n);   // 26-30, 47-50
bool nodeIsAndFolded(const ExprNode* n);      // 6-21
bool nodeIsXorFolded(const ExprNode* n);      // 31-46
bool nodeIsOrFolded(const ExprNode* n);       // 56-71
// Null when the code has none.
inline ExprNode* nodeLeftChild(const ExprNode* n) { return n && ncHasLeftChild(n->code) ? asNode(n->left) : nullptr; }
inline ExprNode* nodeRightChild(const ExprNode* n) { return n && ncHasRightChild(n->code) ? asNode(n->right) : nullptr; }
// The kind a leaf folds into: okPos/okNeg for 'L', okFalse/okTrue for 'T'.
OpKind nodeLeafKind(const ExprNode* n);

// The folding rule: types the operator `op` (a family base or NOT 79) with
// its operands. A leaf operand is folded (its value into the field of its
// side, its polarity or meaning into the code) and given back; any other
// operand becomes the child of its side. `left` is unused for a NOT.
void foldOperands(ExprNode* op, ExprNode* right, ExprNode* left);
// A new AND (base 1) or OR (base 51) node over two operands.
ExprNode* dmMakeAnd(int base, ExprNode* left, ExprNode* right);

// Gives back every node reachable through child links, children first.
void nodeFreeTree(ExprNode* root);
// A deep copy.
ExprNode* nodeCopyTree(const ExprNode* root);
// Copies code, flags, folded values and children into an existing node.
void nodeCopy(ExprNode* dest, const ExprNode* src);

// The debug rendering of a tree: "tree type %d  node cnt = %d\n", then "L\n"
// and the left subtree or the left field, "R\n" and the right one, "G\n".
std::string nodeDumpTree(const ExprNode* root);
