// The grammar of the simulation language as data: 322 nodes in 32
// sub-grammars, interpreted by the parse engine. A sub-grammar is a head
// node followed by its nodes; positions and successors count from the head.
#pragma once

#include <cstdint>

#include "actions.h"

enum NodeKind : uint16_t {
    nkAlt = 0,       // token test; on a mismatch the next node
    nkCall = 1,      // sub-grammar; on failure the next node
    nkAccept = 2,    // no test: the token goes back, success
    nkFail = 3,      // no test: failure
    nkReject = 4,    // no test: invalid syntax, failure
    nkOptEnd = 5,    // token test; on a mismatch success
    nkLead = 6,      // token test; on a mismatch failure
    nkMust = 7,      // token test; on a mismatch invalid syntax, recovery, success
    nkRestart = 8,   // token test; on a mismatch invalid syntax, the action, the sub-grammar again
    nkEnd = 9,       // token test; success without a further token; on a mismatch as must
    nkHead = 10,
    nkMustCall = 11, // sub-grammar; on failure invalid syntax, recovery, success
    nkExpect = 12,   // token test; on a mismatch missing symbol, going on as if it were there
};

struct GrammarNode {
    uint8_t token;    // token code tested
    int16_t succ;     // position after a match (0 for end nodes)
    int16_t sub;      // call nodes: the called head; a head: its own index
    uint16_t kind;
    Act action;
};

// Heads of the sub-grammars.
enum SubGrammar : int16_t {
    sgStart = 0, sgVectors = 22, sgStatement = 53, sgList = 80, sgGroup = 99, sgMsg = 104, sgExit = 108,
    sgOrder = 112, sgBase = 121, sgField = 129, sgStuck = 138, sgVar = 144, sgCall = 151, sgSet = 170,
    sgComp = 185, sgOut = 204, sgFor = 207, sgEndf = 216, sgWhile = 219, sgIf = 237, sgUntil = 255,
    sgEndw = 273, sgElse = 277, sgEndif = 280, sgDo = 283, sgRepeat = 286, sgMacro = 290, sgMend = 302,
    sgTrace = 305, sgSimoff = 309, sgSimon = 312, sgPreload = 315,
};

// The position of the vectors grammar that reads the next item of a line.
constexpr int16_t prsVectorsLoop = 3;

constexpr int prsNodeCount = 322;
constexpr int prsSubGrammarCount = 32;

const GrammarNode* prsNodes();
// The head of the sub-grammar a node belongs to.
int prsHeadOf(int node);
// The position a node was written at in the table (its distance from its head).
int prsRowPosition(int node);
