// State machines: SEQUENCE, SEQUENCED, SEQUENCEJK, SEQUENCERS, SEQUENCET and
// CONDITION. The transitions of a block are recorded while it is read and
// turned into generated statements at its closing brace.
#pragma once

#include "pools.h"

void seqReset();

void seqBegin(TokenNode* token);
void seqBeginD(TokenNode* token);
void seqBeginJK(TokenNode* token);
void seqBeginRS(TokenNode* token);
void seqBeginT(TokenNode* token);
void seqBeginCondition(TokenNode* token);
void seqStateVars();
void seqPresentState();
void seqIfCondition(TokenNode* token);
// The kinds of a transition's NEXT and OUT parts.
void seqNextKind(TokenNode* token, int kind);
void seqOutKind(TokenNode* token, int kind);
void seqNextState();
void seqOutputVars();
void seqEndTransition(TokenNode* token);
// The closing brace, and the generator loop it starts: one statement per
// seqEmitNext, ".nsq" after a transition's last, ".esq" after the last one.
void seqEndBlock(TokenNode* token);
void seqEmitNext();
void seqNextTransition(TokenNode* token);
void seqFinish(TokenNode* token);
