// Sum-of-products flattening: an AND whose operands are already sums of
// products is multiplied out into a list of product terms, false and
// absorbed terms are removed, and the AND is rewritten in place as an OR
// tree of AND trees, a literal or a constant. The order of the terms is the
// order of the output's rows.
#pragma once

#include "exprpool.h"

struct SymbolEntry;

void sopReset();

// Rewrites an AND with a child in place.
void sopFlatten(ExprNode* andNode);

// The steps, over the module's term list (terms are code-51 nodes: `left`
// the chain of literals, newest first, `right` the next term, bit 0 the
// removed mark; a chain headed by a 'T' is false, an empty one is 1).
void sopTerms(ExprNode* operand);
void sopMultiply(ExprNode* operand);
void sopNewTerm();
void sopAddLiteral(SymbolEntry* symbol, bool complemented);
void sopFalse();
void sopAddAnd(ExprNode* andTree);
void sopAbsorb();
ExprNode* sopRebuild();

ExprNode* sopTermHead();
int sopTermCount();
// Gives the term list back.
void sopFreeTerms();
