// Variable lists and equations.
//
// Variable lists are built here in full on the work stack; FIELD and GROUP
// names keep their member lists. An equation hands its target list to the
// target array and then each operator and operand of its expression, as the
// grammar accepts them, to be distributed over the targets.
#include "equation.h"

#include <string>

#include "engine.h"
#include "errors.h"
#include "reader/keywords.h"
#include "reader/numbers.h"
#include "reader/symtab.h"
#include "targets.h"

namespace {

constexpr int codeInvalidNumber = 2;
constexpr int codeInvalidRange = 23;
constexpr int codeNegatedFirstOfRange = 54;
constexpr int codeEmptyTargets = 1026;
// A list counts its nodes in 16 bits: an index range cannot add more names.
constexpr long rangeNameLimit = 0xFFFF;

StatementState stmt;

// A "!" in front of a variable-list item, or an odd count of negated
// brackets around it, negates it; the "!" is used up.
bool takeNegation() {
    const bool negated = ((stmt.negatedBrackets + (stmt.pendingNegation ? 1 : 0)) & 1) != 0;
    stmt.pendingNegation = false;
    return negated;
}

// "!a3..0" negates a3 alone, as the language has it; written inside a
// list ("[!a3..0]") it reads as a negation of the whole range, so the user
// is told which name it takes and how to negate them all.
void warnNegatedFirst(const char* end) {
    const std::string first = stmt.rangeFirst ? stmt.rangeFirst : "";
    const std::string range = first + ".." + end;
    const std::string text = first + " of !" + range + " (to negate every name: ![" + range + "], or ! before each)";
    errQueueWarning(codeNegatedFirstOfRange, text.c_str());
}

}  // namespace

StatementState& stmtState() { return stmt; }

void stmtReset() {
    tokListClear(&stmt.generated);
    stmt = StatementState{};
}

void stmtCallReset() { stmt = StatementState{}; }

void actMarker(TokenNode* token) {
    switch (token->tok) {
    case tcNot: stmt.pendingNegation = true; break;
    case tcOpenBracket: ++stmt.bracketDepth; break;
    case tcCloseBracket: --stmt.bracketDepth; break;
    case tcAppend: stmt.append = true; break;
    case tcGlobal: stmt.global = true; break;
    case tcOpenBrace: ++stmt.braceDepth; break;
    case tcBinary:
    case tcDecimal:
    case tcHex:
    case tcOctal: numSetBase(token->tok); break;
    default: break;
    }
    tokFree(token);
}

void varOpenBracket(TokenNode* token) {
    ++stmt.bracketDepth;
    if (stmt.pendingNegation) {
        ++stmt.negatedBrackets;
        wsTop()->flags |= 1;
    }
    stmt.pendingNegation = false;
    tokFree(token);
}

void varCloseBracket(TokenNode* token) {
    --stmt.bracketDepth;
    if (wsTop()->flags & 1) --stmt.negatedBrackets;
    tokFree(token);
}

void varItem(TokenNode* token) {
    const bool negated = takeNegation();
    if (stmt.fieldExpansion) {
        SymbolTable* block = symCurrentBlock();
        SymbolNode* field = block ? symLookupTyped(tokText(token), nullptr, symField, block) : nullptr;
        if (field && field->expr) {
            // A negated reference negates every member; members negated in
            // the field stay negated.
            TokenList* members = tokListCopy(field->expr);
            if (negated)
                for (TokenNode* t = members->first; t; t = t->next) {
                    if (t->flags & tokNum)
                        numNegate(t);
                    else if (t->tok != tcExtMarker)
                        t->flags |= tokPol;
                }
            tokListJoin(wsTop(), members);
            tokListClearHead(members);
            tokListRelease(members);
            tokFree(token);
            return;
        }
    }
    if (negated) token->flags ^= tokPol;
    tokListAppend(token, wsTop());
}

void varNumberItem(TokenNode* token) {
    // The number takes the negation: it becomes its complement.
    const bool negated = takeNegation();
    numMakeItem(token);
    if (negated) numNegate(token);
    tokListAppend(token, wsTop());
}

void varExtension(TokenNode* token) {
    token->tok = tcExtMarker;
    tokListInsertAfterItems(token, tcExtMarker, wsTop());
    tokFree(token);
}

void varRangeStart(TokenNode* token) {
    const char* name = tokText(token);
    stmt.rangeFirst = name;
    stmt.rangeNegatedFirst = stmt.pendingNegation;
    stmt.rangeIndex = symIndexOf(name);
    if (stmt.rangeIndex < 0) errQueue(codeInvalidNumber, name);
    stmt.rangeBase = strIntern(symBaseName(name).c_str());
    token->tok = tcIndexed;
    varItem(token);
}

void varRangeEnd(TokenNode* token) {
    const char* name = tokText(token);
    long end = symIndexOf(name);
    if (stmt.rangeNegatedFirst) warnNegatedFirst(name);
    tokFree(token);
    if (end < 0 || stmt.rangeIndex < 0) {
        if (end < 0) errQueue(codeInvalidNumber, name);
        return;
    }
    const long span = end > stmt.rangeIndex ? end - stmt.rangeIndex : stmt.rangeIndex - end;
    if (span + wsTop()->count > rangeNameLimit) {
        errQueue(codeInvalidRange, name);
        return;
    }
    const uint8_t flags = (stmt.negatedBrackets & 1) ? tokPol : 0;
    TokenList* names = varRangeNames(stmt.rangeBase ? stmt.rangeBase : "", stmt.rangeIndex, end, tcIndexed, flags);
    if (!names) return;
    tokListJoin(wsTop(), names);
    tokListClearHead(names);
    tokListRelease(names);
}

void varMergeList() {
    TokenList* below = wsBelow();
    if (!below || wsDepth() < 2) errFatal(1020, nullptr);
    TokenList* top = wsTop();
    tokListJoin(below, top);
    tokListClearHead(top);
    wsPop();
}

void fldDeclareName(TokenNode* token, int type) {
    SymbolTable* block = symCurrentBlock();
    stmt.field = block ? symInsert(tokText(token), nullptr, false, block) : nullptr;
    stmt.fieldType = static_cast<uint8_t>(type);
    tokFree(token);
}

// The name becomes a FIELD or GROUP with its members only. One whose list
// error 7 refused (whole, or at the "]" of an empty "[]") stays a plain
// name: a field without members would read as an empty list, or as the
// expression an equation then gave its name.
void fldDeclareList() {
    TokenList* members = wsTop();
    if (stmt.field && members->first) {
        stmt.field->type = stmt.fieldType;
        tokListFree(stmt.field->expr);
        stmt.field->expr = tokListCopyHead(members);
        stmt.field->expr->flags = 0;
        tokListClearHead(members);
    }
    stmt.field = nullptr;
    wsDiscard();
}

// An empty target list is a "[]" whose "]" error 7 refused: the equation
// then assigns nothing. Without a refused token it is a fault of the program.
void stmtTargets() {
    if (!wsTop()->first && !prsStatementRefused()) errFatal(codeEmptyTargets, nullptr);
    tgtBeginEquation(wsTop(), stmt.append);
    wsDiscard();
}

void exprOperator(TokenNode* token) {
    switch (token->tok) {
    case tcOpenParen:
        // "!(" is a negated group.
        if (stmt.pendingNegation) token->flags |= tokPol;
        stmt.pendingNegation = false;
        ++stmt.parenDepth;
        tgtAppendAll(token);
        break;
    case tcCloseParen:
        --stmt.parenDepth;
        tgtAppendAll(token);
        break;
    case tcAnd:
    case tcOr:
    case tcXor:
        numSetBase(tcHex);
        tgtAppendAll(token);
        break;
    case tcCompare:
        // After a group the comparison begins here: the group went to the
        // targets as any operand does, and is one bit.
        if (!stmt.comparison) {
            stmt.comparison = true;
            tgtStartComparison();
        }
        tgtAppendAll(token);
        break;
    case tcOdel: stmt.dontCareAssign = true; break;
    case tcFdel:
        stmt.dontCareAssign = false;
        tgtUnassignAll();
        break;
    default: break;
    }
    stmt.pendingNegation = false;
    tokFree(token);
}

void exprOperand(TokenNode* token) {
    const TokenList* operand = wsTop();
    if (operand->count == 1 && (operand->first->flags & tokNum)) {
        tgtAssignNumber(operand->first, stmt.dontCareAssign);
    } else {
        // A comparison lasts from its left side to the end of the expression.
        if (token && token->tok == tcCompare && !stmt.comparison) {
            stmt.comparison = true;
            tgtStartComparison();
        }
        tgtAssignList(operand, stmt.comparison);
    }
    numListEmpty();
    wsDiscard();
    stmt.dontCareAssign = false;
    prsPutBack(token);
}

void stmtEndExpression(TokenNode* token) {
    stmt.append = false;
    stmt.global = false;
    // A "!" that nothing took (after a syntax error) ends with its statement.
    stmt.pendingNegation = false;
    stmt.negatedBrackets = 0;
    if (stmt.comparison) {
        stmt.comparison = false;
        tgtCompleteComparison();
    }
    tgtEndAppend();
    tokFree(token);
}

void stmtEnd(TokenNode* token) {
    tokFree(token);
    if (stmt.generated.first) {
        tokListJoin(prsPending(), &stmt.generated);
        tokListClearHead(&stmt.generated);
    }
}

void stmtEndNoExpr(TokenNode* token) {
    stmtEndExpression(nullptr);
    stmtEnd(token);
}
