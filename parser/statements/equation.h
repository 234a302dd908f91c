// Equations and variable lists: the statement state, the variable-list
// actions (negation, brackets, extensions, index ranges, fields), and the
// equation and expression actions. The targets and the distribution of the
// expression over them are in targets.h; FUNCTION in function.h.
#pragma once

#include "reader/pools.h"

struct SymbolNode;

struct StatementState {
    bool pendingNegation = false;
    int8_t negatedBrackets = 0;
    bool fieldExpansion = true;
    int32_t bracketDepth = 0;
    int32_t parenDepth = 0;
    bool append = false;
    bool global = false;  // GLOBAL has no effect
    bool dontCareAssign = false;
    bool comparison = false;
    bool insideCall = false;
    int32_t braceDepth = 0;        // of the FUNCTION being defined
    SymbolNode* field = nullptr;   // the FIELD or GROUP being declared
    uint8_t fieldType = 0;         // the type it takes with its members
    TokenList generated = {};      // statements parsed after the current one
    // The start of an index range a0..7.
    long rangeIndex = -1;
    const char* rangeBase = nullptr;
    const char* rangeFirst = nullptr;  // its first name as written
    bool rangeNegatedFirst = false;     // a "!" stood directly before it
};
StatementState& stmtState();

void stmtReset();        // at the start of the parse, with the root block
void stmtCallReset();    // per call

// Variable lists.
void actMarker(TokenNode* token);
void varOpenBracket(TokenNode* token);
void varCloseBracket(TokenNode* token);
void varItem(TokenNode* token);
void varNumberItem(TokenNode* token);  // a number in a variable list
void varExtension(TokenNode* token);
void varRangeStart(TokenNode* token);
void varRangeEnd(TokenNode* token);
void varMergeList();
// FIELD and GROUP: the name, then its member list as the variables read.
void fldDeclareName(TokenNode* token, int type);
void fldDeclareList();

// Equations.
void stmtTargets();
void exprOperator(TokenNode* token);
void exprOperand(TokenNode* token);
void stmtEndExpression(TokenNode* token);
void stmtEnd(TokenNode* token);
void stmtEndNoExpr(TokenNode* token);
