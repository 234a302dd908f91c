// The targets of the statement being read and the distribution of an
// expression over them: operators and parentheses go to every target, the
// i-th element of a vector operand to the i-th target, the bits of a number
// to the targets by their indexes. A vector comparison is rewritten into
// exclusive-or terms when its expression ends.
#pragma once

#include "reader/pools.h"

struct SymbolNode;

void tgtReset();
// Error 12 with the sizes of the two sides.
void tgtSizeMismatch(int lhs, int rhs);

// Each variable of the list (an extension marker after it gives its
// extension) is inserted into the current block and becomes a target; a
// negated variable gets `dpol` or `lpol` when asked, every one `lhsv` when
// asked. A number in the list is error 7 and no target.
void tgtSetTargets(const TokenList* list, bool quiet, bool setDpol, bool setLpol, bool setLhsv);
int tgtCount();
SymbolNode* tgtTarget(int i);

// The targets of an equation get their expressions: an empty one when they
// have none; one they already have is error 11 (a target named twice in the
// list as well), or with APPEND gets "#" so that the new expression is
// OR-ed to it. A target refused with error 11 takes no token of this
// equation.
void tgtBeginEquation(const TokenList* list, bool append);

// The end of an APPEND's expression: where the old expression or the new
// one has an exclusive-or outside its groups, that side is grouped, so that
// the two are OR-ed as wholes.
void tgtEndAppend();

// A copy of the token to every target that takes tokens.
void tgtAppendAll(const TokenNode* token);
// ".fdel": every target takes tokens again.
void tgtUnassignAll();

// A number operand: bit by bit to the targets, from the last to the first.
// With dontCare, a target that receives 0 takes no further token of the
// expression.
void tgtAssignNumber(const TokenNode* number, bool dontCare);
// A variable-list operand; in a comparison every element goes to the
// comparison's target.
void tgtAssignList(const TokenList* operand, bool comparison);

// The operand before "==" (or the "==" itself, after a group) begins a
// comparison: its result is one bit, so more than one target is error 12.
void tgtStartComparison();
// The end of an expression with "==": target.cmp hands the comparison to
// the declarations file; any other target gets the pairs of its left and
// right operands (variables, or a group as one) as !(right $ left) terms
// joined by "&".
void tgtCompleteComparison();
