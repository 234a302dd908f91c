// The grammar's actions in one table, in the order of the Act names. Each
// entry calls the module that owns the statement; the engine knows nothing
// of them but this table. An action owns the token it is given: it keeps
// it, gives it back to the pool, or puts it back in front of the parser.
#include "actions.h"

#include "declare.h"
#include "engine.h"
#include "equation.h"
#include "function.h"
#include "header.h"
#include "ranges.h"
#include "reader/keywords.h"
#include "reader/numbers.h"
#include "reader/symtab.h"
#include "sequence.h"
#include "signals.h"
#include "table.h"
#include "targets.h"

namespace {

using ActionFn = int (*)(TokenNode* token);

// One row of the action table: the Act it stands for, which must equal its index in the table, the
// name actName returns, and the routine. The routine is null only for Act::none, and actRun then
// answers 0.
struct ActionEntry {
    Act id;
    const char* name;
    ActionFn run;
};

// Adapters for the routines of the owning modules.
template <void (*F)(TokenNode*)>
int withToken(TokenNode* t) {
    // The wrapped routine takes ownership of the token. The answer is always 0, because only
    // predicate nodes read it.
    F(t);
    return 0;
}
// The token argument is ignored. These adapters suit call nodes, where the engine passes null, and
// heads, where the engine passes its current token but keeps it.
template <void (*F)()>
int withoutToken(TokenNode*) {
    F();
    return 0;
}
// The kind is fixed as a template argument, so one routine serves several rows. For example,
// seqNextIf runs seqNextKind(t, 2) and seqNextAlways runs seqNextKind(t, 1).
template <void (*F)(TokenNode*, int), int K>
int withKind(TokenNode* t) {
    F(t, K);
    return 0;
}

// Bit mode is a setting of the number reader that lasts past this token. Besides actBitModeOff,
// seqFinish and actStatementAbandoned also switch it off, so it cannot outlive the statement that
// turned it on.
int bitModeOn(TokenNode* t) {
    tokFree(t);
    numSetBitContext(true);
    return 0;
}
int bitModeOff(TokenNode* t) {
    tokFree(t);
    numSetBitContext(false);
    return 0;
}
// The base set here lasts only to the end of the statement. When a top-level statement ends,
// actStatementEnded calls actStatementAbandoned, which sets the base back to tcHex.
int decimalBase(TokenNode* t) {
    tokFree(t);
    numSetBase(34);
    return 0;
}
// Field and group names differ only in the symbol type recorded: symField (1) here, symGroup (14)
// in the next routine. The token goes on to fldDeclareName.
int fieldNameAction(TokenNode* t) {
    fldDeclareName(t, symField);
    return 0;
}
int groupNameAction(TokenNode* t) {
    fldDeclareName(t, symGroup);
    return 0;
}
// This routine and the next two write into the engine's pending list. prsFetchToken takes tokens
// from that list before it asks the lexer, so whatever the routine places there is parsed next.
int matchOperator(TokenNode* t) {
    rngMatchOperatorTo(prsPending(), t);
    return 0;
}
int matchValues(TokenNode*) {
    rngMatchValuesTo(prsPending());
    return 0;
}
int tableRowOutput(TokenNode*) {
    tblRowOutputTo(prsPending());
    return 0;
}

// The table is indexed by Act, so each row must sit at the position of its id, and the asserts
// below enforce this. The sequence rows map their Act names to the kind numbers the seq routines
// receive: Always is 1, If is 2, Default is 5, and 3, 4 and 6 keep their numbers.
constexpr ActionEntry actions[] = {
    {Act::none, "", nullptr},
    // header items
    {Act::hdrKeyword, "hdrKeyword", withToken<hdrKeyword>},
    {Act::hdrText, "hdrText", withToken<hdrText>},
    {Act::hdrName, "hdrName", withToken<hdrName>},
    {Act::hdrDevice, "hdrDevice", withToken<hdrDevice>},
    {Act::hdrFormat, "hdrFormat", withToken<hdrFormat>},
    // declarations
    {Act::pinKeyword, "pinKeyword", withToken<pinKeyword>},
    {Act::pinAssign, "pinAssign", withoutToken<pinAssign>},
    {Act::pinNodeAssign, "pinNodeAssign", withoutToken<pinNodeAssign>},
    {Act::nodeAssign, "nodeAssign", withoutToken<nodeAssign>},
    {Act::fieldName, "fieldName", fieldNameAction},
    {Act::fieldList, "fieldList", withoutToken<fldDeclareList>},
    {Act::groupName, "groupName", groupNameAction},
    {Act::groupList, "groupList", withoutToken<fldDeclareList>},
    {Act::actDecimalBase, "actDecimalBase", decimalBase},
    {Act::minAssign, "minAssign", withoutToken<minAssign>},
    {Act::demorganAssign, "demorganAssign", withoutToken<demorganAssign>},
    {Act::regSelectAssign, "regSelectAssign", withoutToken<regSelectAssign>},
    // work stack, markers and numbers
    {Act::wsPush, "wsPush", withoutToken<wsPush>},
    {Act::wsPop, "wsPop", withoutToken<wsPop>},
    {Act::actMarker, "actMarker", withToken<actMarker>},
    {Act::actBitModeOn, "actBitModeOn", bitModeOn},
    {Act::actBitModeOff, "actBitModeOff", bitModeOff},
    {Act::numBasePrefix, "numBasePrefix", withToken<numBasePrefix>},
    {Act::numListItem, "numListItem", withToken<numListItem>},
    {Act::numVarItem, "numVarItem", withToken<varNumberItem>},
    {Act::numListRange, "numListRange", withToken<numListRange>},
    // variable lists
    {Act::varOpenBracket, "varOpenBracket", withToken<varOpenBracket>},
    {Act::varCloseBracket, "varCloseBracket", withToken<varCloseBracket>},
    {Act::varItem, "varItem", withToken<varItem>},
    {Act::varExtension, "varExtension", withToken<varExtension>},
    {Act::varRangeStart, "varRangeStart", withToken<varRangeStart>},
    {Act::varRangeEnd, "varRangeEnd", withToken<varRangeEnd>},
    {Act::varMergeList, "varMergeList", withoutToken<varMergeList>},
    // equations and expressions
    {Act::stmtTargets, "stmtTargets", withoutToken<stmtTargets>},
    {Act::stmtEndExpression, "stmtEndExpression", withToken<stmtEndExpression>},
    {Act::stmtEnd, "stmtEnd", withToken<stmtEnd>},
    {Act::stmtEndNoExpr, "stmtEndNoExpr", withToken<stmtEndNoExpr>},
    {Act::exprOperator, "exprOperator", withToken<exprOperator>},
    {Act::exprOperand, "exprOperand", withToken<exprOperand>},
    // functions
    {Act::fnName, "fnName", withToken<fnName>},
    {Act::fnParams, "fnParams", withoutToken<fnParams>},
    {Act::fnOpenBrace, "fnOpenBrace", withToken<fnOpenBrace>},
    {Act::fnBodyIdent, "fnBodyIdent", withToken<fnBodyIdent>},
    {Act::fnBodyToken, "fnBodyToken", withToken<fnBodyToken>},
    {Act::fnCloseBrace, "fnCloseBrace", fnCloseBrace},
    {Act::fnCallOpen, "fnCallOpen", withToken<fnCallOpen>},
    {Act::fnCallArgs, "fnCallArgs", withoutToken<fnCallArgs>},
    {Act::fnCallClose, "fnCallClose", withToken<fnCallClose>},
    {Act::fnCall, "fnCall", withoutToken<fnCall>},
    // ranges and matches, TABLE
    {Act::rngMatchOperator, "rngMatchOperator", matchOperator},
    {Act::rngMatchValues, "rngMatchValues", matchValues},
    {Act::tblInputVars, "tblInputVars", withoutToken<tblInputVars>},
    {Act::tblOutputVars, "tblOutputVars", withoutToken<tblOutputVars>},
    {Act::tblRowInput, "tblRowInput", withoutToken<tblRowInput>},
    {Act::tblRowOutput, "tblRowOutput", tableRowOutput},
    {Act::tblEnd, "tblEnd", withToken<tblEnd>},
    // state machines
    {Act::seqBegin, "seqBegin", withToken<seqBegin>},
    {Act::seqBeginD, "seqBeginD", withToken<seqBeginD>},
    {Act::seqBeginJK, "seqBeginJK", withToken<seqBeginJK>},
    {Act::seqBeginRS, "seqBeginRS", withToken<seqBeginRS>},
    {Act::seqBeginT, "seqBeginT", withToken<seqBeginT>},
    {Act::seqBeginCondition, "seqBeginCondition", withToken<seqBeginCondition>},
    {Act::seqStateVars, "seqStateVars", withoutToken<seqStateVars>},
    {Act::seqPresentState, "seqPresentState", withoutToken<seqPresentState>},
    {Act::seqIfCondition, "seqIfCondition", withToken<seqIfCondition>},
    {Act::seqNextIf, "seqNextIf", withKind<seqNextKind, 2>},
    {Act::seqNextAlways, "seqNextAlways", withKind<seqNextKind, 1>},
    {Act::seqNextDefault, "seqNextDefault", withKind<seqNextKind, 5>},
    {Act::seqNextKind3, "seqNextKind3", withKind<seqNextKind, 3>},
    {Act::seqNextKind4, "seqNextKind4", withKind<seqNextKind, 4>},
    {Act::seqNextKind6, "seqNextKind6", withKind<seqNextKind, 6>},
    {Act::seqOutIf, "seqOutIf", withKind<seqOutKind, 2>},
    {Act::seqOutKind3, "seqOutKind3", withKind<seqOutKind, 3>},
    {Act::seqOutKind4, "seqOutKind4", withKind<seqOutKind, 4>},
    {Act::seqOutKind6, "seqOutKind6", withKind<seqOutKind, 6>},
    {Act::seqOutAlways, "seqOutAlways", withKind<seqOutKind, 1>},
    {Act::seqOutDefault, "seqOutDefault", withKind<seqOutKind, 5>},
    {Act::seqNextState, "seqNextState", withoutToken<seqNextState>},
    {Act::seqOutputVars, "seqOutputVars", withoutToken<seqOutputVars>},
    {Act::seqEndTransition, "seqEndTransition", withToken<seqEndTransition>},
    {Act::seqEndBlock, "seqEndBlock", withToken<seqEndBlock>},
    {Act::seqEmitNext, "seqEmitNext", withoutToken<seqEmitNext>},
    {Act::seqNextTransition, "seqNextTransition", withToken<seqNextTransition>},
    {Act::seqFinish, "seqFinish", withToken<seqFinish>},
    // DECLARE and PROPERTY
    {Act::dclEntity, "dclEntity", withToken<dclEntity>},
    {Act::dclInstance, "dclInstance", withToken<dclInstance>},
    {Act::dclVars, "dclVars", withoutToken<dclVars>},
    {Act::dclInitTo, "dclInitTo", withToken<dclInitTo>},
    {Act::dclOpenParen, "dclOpenParen", withToken<dclOpenParen>},
    {Act::dclInitToken, "dclInitToken", withToken<dclInitToken>},
    {Act::dclCloseParen, "dclCloseParen", withToken<dclCloseParen>},
    {Act::dclEnd, "dclEnd", withToken<dclEnd>},
    {Act::propName, "propName", withToken<propName>},
    {Act::propToken, "propToken", withToken<propToken>},
    {Act::propEnd, "propEnd", withToken<propEnd>},
};
// An Act added to the enum without a row, or a row without an Act, makes the count differ and
// stops the build.
static_assert(sizeof actions / sizeof actions[0] == static_cast<size_t>(Act::count), "one entry per action");

// The check runs at compile time and walks every row, comparing its id with its index. A row moved
// out of place fails the assert below, so actRun can index the table directly instead of searching
// it.
constexpr bool inOrder() {
    for (size_t i = 0; i < sizeof actions / sizeof actions[0]; ++i)
        if (static_cast<size_t>(actions[i].id) != i) return false;
    return true;
}
static_assert(inOrder(), "the table is indexed by the action");

}  // namespace

// The action must be below Act::count, since the index is not checked. Every row except Act::none
// returns 0 here, so only a routine that itself answers nonzero could make a predicate node
// succeed.
int actRun(Act action, TokenNode* token) {
    const ActionEntry& e = actions[static_cast<size_t>(action)];
    return e.run ? e.run(token) : 0;
}

// The name of Act::none is the empty text.
const char* actName(Act action) { return actions[static_cast<size_t>(action)].name; }

// The numbers an abandoned statement read (a PIN list's) must not reach the
// next statement's list.
void actStatementAbandoned() {
    // Each call clears one kind of state a statement may leave behind: the expression being built,
    // which is ended with no token, the number list, the bit context, and the number base, which
    // goes back to tcHex.
    stmtEndExpression(nullptr);
    numListEmpty();
    numSetBitContext(false);
    numSetBase(tcHex);
}

// A statement the grammar read on past a refused token leaves what its own
// action would have taken: the numbers of a PIN whose list was refused, the
// pin-number list of one whose numbers were, the decimal base.
void actStatementEnded() {
    // The engine calls this after each call node accepted at the top of the grammar. It also
    // empties the work stack, which prsRecover resets separately after calling
    // actStatementAbandoned.
    actStatementAbandoned();
    wsReset();
}

// The engine's own state (prsReset) and the symbol tables (symReset) are not among the modules
// reset here.
void actResetModules() {
    hdrReset();
    sigReset();
    stmtCallReset();
    tgtReset();
    fnReset();
    numReset();
    rngReset();
    tblReset();
    seqReset();
    dclReset();
}
