// Sum-of-products flattening: an AND whose operands are already sums of
// products is multiplied out into a list of product terms, false and
// absorbed terms are removed, and the AND is rewritten in place as an OR
// tree of AND trees, a literal or a constant. The order of the terms is the
// order of the output's rows.
#pragma once

#include <string>

#include "reader/exprpool.h"
#include "library.h"

struct SymbolEntry;

void sopReset();

// A frame counts its rows in 16 bits: an output of more terms than this
// cannot be written, and a multiplication that would make more stops the
// pass (fatal 17 with the counts).
constexpr int sopTermLimit = 65535;
// The output being expanded, named in the messages, and the most terms its
// product-term cell takes (0: no bound); a flattening that leaves the
// output more terms than that stops the pass (fatal 28), since pass C could
// not place them. Callers give 0 where the terms are still to be minimized.
void sopSetOutput(const SymbolEntry* target, int cellTermLimit);
// The root of the output's expression: only its flattening knows the
// output's count of terms; a flattening below it that passes the cell's
// bound says "more than" the bound.
void sopSetRoot(const ExprNode* root);
// The most product terms the target's cell takes, the expander pool of the
// max5 family included: 0 when no bound holds (a PROM, the device-
// independent paths, no product-term cell, a cell without a bound).
int sopCellTermLimit(const DeviceRecord& device, const SymbolEntry& target, const std::string& part, bool modeOne);
// name.ext of a symbol as the messages print it.
std::string sopSymbolText(const SymbolEntry& symbol);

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
