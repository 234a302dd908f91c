// Pass A's grammar as data: 302 nodes in 25 sub-grammars, interpreted by
// the parse engine. Each node names the token it accepts (or the
// sub-grammar it calls), its kind, its successor and its action.
#pragma once

#include <cstdint>

// The actions a node can name. Their routines are in the action table
// (actions.cpp); the names are those of the design language's description.
enum class Act : uint8_t {
    none,
    // header items
    hdrKeyword, hdrText, hdrName, hdrDevice, hdrFormat,
    // declarations
    pinKeyword, pinAssign, pinNodeAssign, nodeAssign, fieldName, fieldList, groupName, groupList,
    actDecimalBase, minAssign, demorganAssign, regSelectAssign,
    // work stack, markers and numbers
    wsPush, wsPop, actMarker, actBitModeOn, actBitModeOff,
    numBasePrefix, numListItem, numVarItem, numListRange,
    // variable lists
    varOpenBracket, varCloseBracket, varItem, varExtension, varRangeStart, varRangeEnd, varMergeList,
    // equations and expressions
    stmtTargets, stmtEndExpression, stmtEnd, stmtEndNoExpr, exprOperator, exprOperand,
    // functions
    fnName, fnParams, fnOpenBrace, fnBodyIdent, fnBodyToken, fnCloseBrace, fnCallOpen, fnCallArgs, fnCallClose, fnCall,
    // ranges and matches, TABLE
    rngMatchOperator, rngMatchValues, tblInputVars, tblOutputVars, tblRowInput, tblRowOutput, tblEnd,
    // state machines
    seqBegin, seqBeginD, seqBeginJK, seqBeginRS, seqBeginT, seqBeginCondition, seqStateVars,
    seqPresentState, seqIfCondition, seqNextIf, seqNextAlways, seqNextDefault, seqNextKind3,
    seqNextKind4, seqNextKind6, seqOutIf, seqOutKind3, seqOutKind4, seqOutKind6, seqOutAlways,
    seqOutDefault, seqNextState, seqOutputVars, seqEndTransition, seqEndBlock, seqEmitNext,
    seqNextTransition, seqFinish,
    // DECLARE and PROPERTY
    dclEntity, dclInstance, dclVars, dclInitTo, dclOpenParen, dclInitToken, dclCloseParen, dclEnd,
    propName, propToken, propEnd,
    count
};

// Node kinds.
enum NodeKind : uint16_t {
    nkToken = 0,          // token test; on failure the next node
    nkCall = 1,           // sub-grammar; on failure the next node
    nkEnd = 2,            // the token goes back, success
    nkFail = 3,           // failure
    nkSyntax = 4,         // invalid syntax, failure
    nkOptional = 5,       // token test; on failure success
    nkRequired = 6,       // token test; on failure failure
    nkMissing = 7,        // token test; on failure missing symbol and recovery
    nkAccept = 8,         // token test; on failure invalid syntax, accepted anyway
    nkLast = 9,           // as 7, and success at once without a further token
    nkHead = 10,          // marks the head of a sub-grammar
    nkCallRecover = 11,   // sub-grammar; on failure invalid syntax and recovery
    nkTokenSyntax = 12,   // token test; on failure invalid syntax, the next node
    nkCallSyntax = 13,    // sub-grammar; on failure invalid syntax, the next node
    nkPredicate = 14,     // token test and the action's answer
    nkAnyToken = 15,      // any token
};

struct GrammarNode {
    int16_t ptoken;   // token code, pseudo-token, or 103 for calls, ends and heads
    int16_t psucc;    // successor, counted from the head of the node's sub-grammar
    int16_t psub;     // called sub-grammar; a head's own index
    uint16_t pflags;  // kind
    Act action;
};

// Heads of the sub-grammars.
enum SubGrammar : int16_t {
    sgTop = 0, sgStatement = 40, sgField = 49, sgPin = 57, sgExternal = 63, sgNode = 72,
    sgPinNode = 76, sgSequence = 82, sgFunction = 137, sgVars = 152, sgVarObjects = 157,
    sgPrefix = 178, sgNumber = 182, sgCall = 195, sgRange = 200, sgExpression = 207,
    sgSubExpression = 216, sgTable = 225, sgMinimization = 239, sgGroup = 245, sgDeclare = 253,
    sgProperty = 265, sgCondition = 273, sgDemorgan = 290, sgRegisterSelect = 296,
};

constexpr int prsNodeCount = 302;
constexpr int prsSubGrammarCount = 25;

const GrammarNode* prsNodes();
bool prsIsHead(int node);
int prsHeadOf(int node);  // the head of the sub-grammar a node belongs to

struct SubGrammarName {
    const char* name;
    int head;
};
// The named sub-grammars (declare, property, demorgan and register_select
// have no name); for diagnostics only.
extern const SubGrammarName prsSubGrammarNames[21];
