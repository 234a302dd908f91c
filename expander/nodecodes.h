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
extern const OffsetForm ncForms[ncFamilySize];

// The family base of a code (1, 26, 51), 0 for any other code.
int ncFamily(int code);
inline int ncOffset(int code) { return code - ncFamily(code); }
// The code of a family with operands held so; the dual kinds swap positive
// and complemented, false and true.
int ncCode(int base, OpKind right, OpKind left);
OpKind ncDualKind(OpKind k);
OpKind ncRightKind(int code);   // okChild for codes outside the families
OpKind ncLeftKind(int code);

bool ncHasLeftChild(int code);
bool ncHasRightChild(int code);  // NOT 79 included

// Predicates over nodes.
bool nodeIsLeaf(const ExprNode* n);           // 'L' or 'T'
bool nodeIsPosLiteral(const ExprNode* n);
bool nodeIsNegLiteral(const ExprNode* n);
bool nodeIsConst(const ExprNode* n);
bool nodeIsFalse(const ExprNode* n);
bool nodeIsTrue(const ExprNode* n);
bool nodeIsAndWithChild(const ExprNode* n);   // 1-5, 22-25
bool nodeIsOrWithChild(const ExprNode* n);    // 51-55, 72-75
bool nodeIsXorWithChild(const ExprNode* n);   // 26-30, 47-50
bool nodeIsAndFolded(const ExprNode* n);      // 6-21
bool nodeIsXorFolded(const ExprNode* n);      // 31-46
bool nodeIsOrFolded(const ExprNode* n);       // 56-71
ExprNode* nodeLeftChild(const ExprNode* n);   // null when the code has none
ExprNode* nodeRightChild(const ExprNode* n);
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
