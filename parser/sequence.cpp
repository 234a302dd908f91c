// State machines.
//
// What the parse needs is here: the base, the work stack, the number lists
// and the generator loop's markers, so that every form of the statement is
// read to its end. Recording the transitions and generating their
// statements is added in these same routines; until then the loop ends at
// once with ".esq".
#include "sequence.h"

#include "engine.h"
#include "keywords.h"
#include "numbers.h"
#include "ranges.h"

namespace {

void begin(TokenNode* token) {
    tokFree(token);
    numSetBase(tcHex);
}

void putInFront(int code) { prsPutBack(tokNewKeyword(code)); }

}  // namespace

void seqReset() {}

// Untyped SEQUENCE and CONDITION mark the run for the match warnings.
void seqBegin(TokenNode* token) {
    begin(token);
    rngNoteStateMachine();
}
void seqBeginD(TokenNode* token) { begin(token); }
void seqBeginJK(TokenNode* token) { begin(token); }
void seqBeginRS(TokenNode* token) { begin(token); }
void seqBeginT(TokenNode* token) { begin(token); }
void seqBeginCondition(TokenNode* token) {
    begin(token);
    rngNoteStateMachine();
}

void seqStateVars() { wsDiscard(); }
void seqPresentState() { numListEmpty(); }
void seqIfCondition(TokenNode* token) { tokFree(token); }
void seqNextKind(TokenNode* token, int) { tokFree(token); }
void seqOutKind(TokenNode* token, int) { tokFree(token); }
void seqNextState() { numListEmpty(); }
void seqOutputVars() { wsDiscard(); }
void seqEndTransition(TokenNode* token) { tokFree(token); }

void seqEndBlock(TokenNode* token) {
    tokFree(token);
    putInFront(tcEsq);
}

void seqEmitNext() {}

void seqNextTransition(TokenNode* token) {
    tokFree(token);
    putInFront(tcEsq);
}

void seqFinish(TokenNode* token) {
    tokFree(token);
    numSetBitContext(false);
}
