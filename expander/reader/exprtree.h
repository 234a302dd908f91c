// The tree builder of pass B: an operator-precedence parser over an
// equation's token records with an operator stack and an operand stack,
// folding literal and constant operands into each operator it reduces.
#pragma once

#include <cstdint>

#include "exprpool.h"
#include "termframe.h"
#include "vbrecord.h"

constexpr int stkChunk = 200;      // entries of a new stack, and of each growth

// Operator-stack entry.
struct OpEntry {
    int32_t prec = 0;
    ExprNode* node = nullptr;
    uint8_t arity = 0;
};

// The section's symbol array, which variable tokens index. Allocates both
// parse stacks (fatal 17 "initialization"); called when a section's
// equations start.
void exprBeginSection(SymbolEntry* symbols, int nsym);
// Gives the stacks back (end of the call).
void exprReset();

// Starts an equation for the target: empties both stacks, depth 0, no root.
void exprStart(const SymbolEntry* target);
// One token of the equation: 1 go on, 0 the expression is complete (the
// root is then exprRoot()).
int exprToken(const TokenRecord& token);
ExprNode* exprRoot();
void exprSetRoot(ExprNode* root);
int exprFirstLine();  // line of the equation's first line record
int exprLineCount();  // line records of the equation

// The stacks (entry 0 of each is a sentinel of precedence 0).
void stkOpPush(ExprNode* node, int prec, int arity);
OpEntry stkOpPop();   // internal 1012 when empty (the sentinel is answered)
int stkOpPrec();
void stkValPush(ExprNode* node);
ExprNode* stkValPop();  // internal 1014 when empty (null is answered)
bool stkValEmpty();
void stkClear();
void stkCheckEmpty();   // 1015 an operand left over, 1016 an operator; then cleared
int stkOpCapacity();
int stkValCapacity();
